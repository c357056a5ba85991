/*
 * Computes what both renderers share: blend-mode names and cairo operators looked up by host mode,
 * file writing that reports the C library's reason, screen colours for process and tinted spot
 * colours, and the matrices for patterns, gradients and the page. Functions that return an
 * optional give nothing for missing or non-finite input, so callers skip that paint instead of
 * drawing garbage. solidColor follows a spot colour to its base at most one level deep, and
 * stopColour builds on it. renderPng draws the image with renderImage, then encodes it with
 * encodePng.
 */
#include "render_model.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <numbers>
#include <system_error>

#include "core/host_error.hpp"

#ifdef SIMHOST_HAVE_CAIRO
#include <cairo.h>
#endif

namespace simhost::render {

namespace {
constexpr std::string_view kSvgModes[16] = {
    "normal", "multiply", "screen",     "overlay",   "soft-light", "hard-light", "color-dodge", "color-burn",
    "darken", "lighten",  "difference", "exclusion", "hue",        "saturation", "color",       "luminosity"};
// cairo_operator_t values by host mode (CAIRO_OPERATOR_OVER, _MULTIPLY, _SCREEN, _OVERLAY, _SOFT_LIGHT,
// _HARD_LIGHT, _COLOR_DODGE, _COLOR_BURN, _DARKEN, _LIGHTEN, _DIFFERENCE, _EXCLUSION, _HSL_HUE,
// _HSL_SATURATION, _HSL_COLOR, _HSL_LUMINOSITY); written as numbers so hosts built without cairo agree.
constexpr int kCairoOperators[16] = {2, 14, 15, 16, 22, 21, 19, 20, 17, 18, 23, 24, 25, 26, 27, 28};
#ifdef SIMHOST_HAVE_CAIRO
// When cairo is present, the compiler checks the numeric table against cairo's own enumerators, so
// a drift fails the build.
static_assert(kCairoOperators[0] == CAIRO_OPERATOR_OVER && kCairoOperators[1] == CAIRO_OPERATOR_MULTIPLY &&
              kCairoOperators[2] == CAIRO_OPERATOR_SCREEN && kCairoOperators[3] == CAIRO_OPERATOR_OVERLAY &&
              kCairoOperators[4] == CAIRO_OPERATOR_SOFT_LIGHT && kCairoOperators[5] == CAIRO_OPERATOR_HARD_LIGHT &&
              kCairoOperators[6] == CAIRO_OPERATOR_COLOR_DODGE &&
              kCairoOperators[7] == CAIRO_OPERATOR_COLOR_BURN && kCairoOperators[8] == CAIRO_OPERATOR_DARKEN &&
              kCairoOperators[9] == CAIRO_OPERATOR_LIGHTEN && kCairoOperators[10] == CAIRO_OPERATOR_DIFFERENCE &&
              kCairoOperators[11] == CAIRO_OPERATOR_EXCLUSION && kCairoOperators[12] == CAIRO_OPERATOR_HSL_HUE &&
              kCairoOperators[13] == CAIRO_OPERATOR_HSL_SATURATION &&
              kCairoOperators[14] == CAIRO_OPERATOR_HSL_COLOR &&
              kCairoOperators[15] == CAIRO_OPERATOR_HSL_LUMINOSITY);
#endif
}  // namespace

// Any mode outside 0..15 falls back to entry 0: for example, -1 or 16 both give "normal".
std::string_view svgBlendMode(int32_t mode) {
    return mode >= 0 && mode < 16 ? kSvgModes[mode] : kSvgModes[0];
}

// Uses the same fallback as svgBlendMode, so an unknown mode draws with entry 0.
int cairoOperator(int32_t mode) {
    return mode >= 0 && mode < 16 ? kCairoOperators[mode] : kCairoOperators[0];
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    // Clearing errno first keeps a reason left over from an earlier call out of the message.
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The flush makes buffered write failures show here; otherwise they would surface only when
    // the stream closes in its destructor, where nothing reports them.
    if (!out || !out.flush()) {
        // The streams keep no reason of their own; the C library's, when it left one, is the useful part.
        const int reason = errno;
        throw HostError("cannot write \"" + file.string() + "\"" +
                        (reason != 0 ? ": " + std::generic_category().message(reason) : std::string()));
    }
}

void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    // Views the same bytes as chars, with the same length, and uses the string_view overload.
    writeFile(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<std::uint8_t> renderPng(const Document& document, const RenderOptions& options) {
    return encodePng(renderImage(document, options));
}

}  // namespace simhost::render

namespace simhost::render::detail {

namespace {
using geometry::radians;
double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
}  // namespace

std::optional<Rgb> solidColor(const Document& document, const AIColor& color) {
    // Colours that are not custom go straight to processColour; custom colours are resolved
    // through their base.
    if (color.kind != kCustomColor)
        return geometry::processColour(color);
    const CustomColor* custom = document.customColor(idOf(color.c.c.color));
    // A custom colour whose base is itself custom is refused, so the recursion below stops after
    // one level.
    if (custom == nullptr || custom->base.kind == kCustomColor || !std::isfinite(color.c.c.tint))
        return std::nullopt;
    auto base = solidColor(document, custom->base);
    if (!base)
        return std::nullopt;
    double t = clamp01(color.c.c.tint);
    // The tint mixes the base towards white: t = 0 gives white and t = 1 gives the base. For
    // example, base r = 0.2 with tint 0.5 gives 1 + 0.5 × (0.2 − 1) = 0.6.
    return Rgb{1.0 + t * (base->r - 1.0), 1.0 + t * (base->g - 1.0), 1.0 + t * (base->b - 1.0)};
}

std::optional<Affine> patternMatrix(const AIPatternStyle& p) {
    // Bounding the shear tangent to ±tan 89° turns a 90° shear, whose tangent is unbounded, into a
    // steep but finite one.
    const double tan89 = std::tan(radians(89.0));
    // Scale is given in percent: 100 gives a factor of 1.
    Affine scale = Affine::scale(p.scale.h / 100.0, p.scale.v / 100.0);
    Affine reflect;
    if (p.reflect) {
        double phi = radians(2.0 * p.reflectAngle);
        // Reflects across the line at reflectAngle; an angle of 0 gives (1, 0, 0, −1), which turns
        // the vertical axis over.
        reflect = {std::cos(phi), std::sin(phi), std::sin(phi), -std::cos(phi), 0, 0};
    }
    double t = std::clamp(std::tan(radians(p.shearAngle)), -tan89, tan89);
    // Rotates into the shear axis's frame, shears there, and rotates back, so the shear runs along
    // that axis.
    Affine shear = Affine::rotate(p.shearAxis) * Affine{1, 0, t, 1, 0, 0} * Affine::rotate(-p.shearAxis);
    Affine rotate = Affine::rotate(p.rotate);
    Affine shift = Affine::translate(p.shiftDist * std::cos(radians(p.shiftAngle)),
                                     p.shiftDist * std::sin(radians(p.shiftAngle)));
    const AIRealMatrix& m = p.transform;
    Affine own{m.a, m.b, m.c, m.d, m.tx, m.ty};
    Affine result = shift * rotate * shear * reflect * scale * own;
    // A non-finite input anywhere makes the product non-finite, so the whole matrix is refused
    // rather than partly used.
    if (!result.finite())
        return std::nullopt;
    return result;
}

Affine pageFrame(const Document& document, const RenderOptions& options) {
    // Puts the window's centre at the page centre, with y negated because artwork y points up. For
    // example, zoom 2, centre (100, 50) on 800×600 gives tx = 200 and ty = 400, which maps (100,
    // 50) to (400, 300).
    if (options.window && std::isfinite(options.window->zoom) && options.window->zoom > 0) {
        const auto& w = *options.window;
        return {w.zoom,
                0,
                0,
                -w.zoom,
                options.width / 2.0 - w.zoom * w.centerX,
                options.height / 2.0 + w.zoom * w.centerY};
    }
    // Without artwork bounds, a 500×500 square from the origin is framed.
    Bounds b = document.artworkBounds().value_or(Bounds{0, 0, 500, 500});
    // The 1e-3 floor keeps a point or a straight line from dividing by zero.
    double w = std::max(1e-3, static_cast<double>(b.width()));
    double h = std::max(1e-3, static_cast<double>(b.height()));
    // The margin fraction is capped at 0.45 of the shorter side, so at least a tenth of it stays
    // for the art. For example, 0.05 on 800×600 gives 30 px.
    double margin = std::clamp(options.margin, 0.0, 0.45) * std::min(options.width, options.height);
    // Takes the smaller of the two fits so the whole bounds show: 500×500 on 800×600 with a 30 px
    // margin gives min(740/500, 540/500) = 1.08.
    double s = std::min((options.width - 2 * margin) / w, (options.height - 2 * margin) / h);
    // A page too small for its margin gives a negative or infinite scale; 1 is used instead.
    if (!std::isfinite(s) || s <= 0)
        s = 1;
    double cx = (b.left + b.right) / 2.0, cy = (b.bottom + b.top) / 2.0;
    return {s, 0, 0, -s, options.width / 2.0 - s * cx, options.height / 2.0 + s * cy};
}

std::optional<double> fieldOpacity(const PaintField& field) {
    // A field without opacity is fully opaque; a NaN or infinite one makes the caller skip the
    // field.
    if (!field.opacity)
        return 1.0;
    if (!std::isfinite(*field.opacity))
        return std::nullopt;
    return clamp01(*field.opacity);
}

bool finiteGeometry(const Art& art) {
    for (const auto& s : art.segments)
        for (const AIRealPoint& p : {s.p, s.in, s.out})
            if (!std::isfinite(p.h) || !std::isfinite(p.v))
                return false;
    return true;
}

std::vector<const Art*> outlines(const Document& document, const Art& art) {
    std::vector<const Art*> result;
    if (art.kind == ArtKind::Path) {
        if (!art.segments.empty())
            result.push_back(&art);
    } else if (art.kind == ArtKind::CompoundPath) {
        // Compound parts that are missing or have no segments are left out; the rest are filled
        // together.
        for (ObjectId id : art.children)
            if (const Art* part = document.art(id); part != nullptr && !part->segments.empty())
                result.push_back(part);
    }
    // One part with a non-finite coordinate discards the whole shape, not just that part.
    for (const Art* a : result)
        if (!finiteGeometry(*a))
            return {};
    return result;
}

std::optional<GradientPlacement> gradientPlacement(const Document& document, const AIGradientStyle& style) {
    GradientPlacement g;
    g.gradient = document.gradient(idOf(style.gradient));
    if (g.gradient == nullptr || g.gradient->stops.empty())
        return std::nullopt;
    const AIRealMatrix& m = style.matrix;
    g.toArtwork = {m.a, m.b, m.c, m.d, m.tx, m.ty};
    // Only invertibility is checked here; a singular matrix would collapse the gradient's space.
    if (!g.toArtwork.inverse())
        return std::nullopt;
    const double ox = style.gradientOrigin.h, oy = style.gradientOrigin.v, length = style.gradientLength;
    if (g.gradient->kind == Gradient::Kind::Linear) {
        g.x1 = ox;
        g.y1 = oy;
        g.x2 = ox + length * std::cos(radians(style.gradientAngle));
        g.y2 = oy + length * std::sin(radians(style.gradientAngle));
    } else {
        // The focal point stays inside the circle, where a radial ramp is defined.
        const double focal = std::clamp(static_cast<double>(style.hiliteLength), 0.0, 0.999) * length;
        g.x1 = ox + focal * std::cos(radians(style.hiliteAngle));
        g.y1 = oy + focal * std::sin(radians(style.hiliteAngle));
        g.x2 = ox;
        g.y2 = oy;
        g.radius = length;
        // The negated test also refuses a NaN length.
        if (!(length > 0))
            return std::nullopt;
    }
    // For a linear gradient, radius stays 0, so this check covers only the ramp ends.
    for (double v : {g.x1, g.y1, g.x2, g.y2, g.radius})
        if (!std::isfinite(v))
            return std::nullopt;
    return g;
}

std::optional<StopColour> stopColour(const Document& document, const Gradient::Stop& stop) {
    auto rgb = solidColor(document, stop.color);
    if (!rgb || !std::isfinite(stop.opacity))
        return std::nullopt;
    // The stop's opacity is clamped into 0..1, with NaN or infinite values refused above.
    return StopColour{*rgb, clamp01(stop.opacity)};
}

}  // namespace simhost::render::detail
