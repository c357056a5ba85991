// Basic shapes and paths: lengths and transforms of an element, each shape's outline as path data in its own
// user space, and a shape with its fill and stroke as the document's art.
#include "read_context.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "hostapi/ai_style.h"

#ifdef SIMHOST_HAVE_PUGIXML

namespace simhost::svg::detail {

std::string numberText(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

namespace {

// Whether every point of the outline, placed in artwork, is a real the document can hold.
bool fitsTheDocument(const std::vector<Subpath>& subpaths, const Affine& m) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    for (const Subpath& s : subpaths)
        for (const auto& a : s.anchors)
            for (auto [x, y] : {std::pair{a.x, a.y}, std::pair{a.inX, a.inY}, std::pair{a.outX, a.outY}}) {
                double px, py;
                m.apply(x, y, px, py);
                if (!(std::abs(px) <= kLargest) || !(std::abs(py) <= kLargest))
                    return false;
            }
    return true;
}

// A shape blended with what lies below it: the document holds a blend mode in the paint fields of an art style,
// each field laid down at its own opacity. A shape's opacity goes into its fields with the mode, since a whole
// object's opacity would first lay it on nothing, where every mode is normal. Swatches hold plain art only.
void blendArt(ReadContext& context, Art& art, int32_t mode, bool insideSwatch) {
    if (insideSwatch) {
        context.leave("blend", "blend mode inside a pattern swatch", "blend modes inside pattern swatches",
                      "a swatch holds plain art; drawn normally");
        return;
    }
    std::vector<PaintField> fields = Document::plainFields(art.pathStyle);
    for (PaintField& f : fields) {
        f.mode = mode;
        float own = art.opacity * (f.kind == PaintField::Kind::Fill ? art.fillOpacity : art.strokeOpacity);
        if (own != 1.0f)
            f.opacity = own;
    }
    art.artStyle = context.result.document.newStyle(std::move(fields));
    art.opacity = 1.0f;
}

}  // namespace

Affine ownTransform(ReadContext& context, pugi::xml_node node, const char* attributeName) {
    const char* text = node.attribute(attributeName).value();
    if (*text == 0)
        return {};
    TransformResult t = parseTransform(text);
    if (!t.error.empty())
        context.fail("the " + std::string(attributeName) + " of " + describe(context, node) +
                     " cannot be read: " + t.error);
    return t.matrix;
}

double lengthOf(ReadContext& context, pugi::xml_node node, const char* name, double percentOf, double otherwise) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return otherwise;
    auto v = parseLength(a.value(), percentOf);
    if (!v)
        context.fail("the " + std::string(name) + " of " + describe(context, node) +
                     " is no length: " + inQuotes(a.value()));
    return *v;
}

// The outline of a basic shape or a path, in the element's own user space.
// A basic shape whose corners do not fit in a double (a circle at 1e308 of radius 1e308) sets `tooLarge`
// and has no outline.
std::vector<Subpath> shapeSubpaths(ReadContext& context, pugi::xml_node node, const std::string& kind,
                                   std::string& error, bool* tooLarge) {
    std::string d;
    double w = context.viewportWidth, h = context.viewportHeight, diagonal = std::hypot(w, h) / std::sqrt(2.0);
    bool overflow = false;
    auto n = [&overflow](double v) {
        overflow = overflow || !std::isfinite(v);
        return numberText(v);
    };
    if (kind == "path") {
        d = node.attribute("d").value();
    } else if (kind == "rect") {
        double x = lengthOf(context, node, "x", w), y = lengthOf(context, node, "y", h);
        double width = lengthOf(context, node, "width", w), height = lengthOf(context, node, "height", h);
        if (!(width > 0) || !(height > 0))
            return {};
        bool hasRx = static_cast<bool>(node.attribute("rx")), hasRy = static_cast<bool>(node.attribute("ry"));
        double rx = lengthOf(context, node, "rx", w), ry = lengthOf(context, node, "ry", h);
        if (hasRx && !hasRy)
            ry = rx;
        if (hasRy && !hasRx)
            rx = ry;
        rx = std::clamp(rx, 0.0, width / 2);
        ry = std::clamp(ry, 0.0, height / 2);
        if (rx > 0 && ry > 0) {
            std::string arc = "A" + n(rx) + " " + n(ry) + " 0 0 1 ";
            d = "M" + n(x + rx) + " " + n(y) + "H" + n(x + width - rx) + arc + n(x + width) + " " + n(y + ry) +
                "V" + n(y + height - ry) + arc + n(x + width - rx) + " " + n(y + height) + "H" + n(x + rx) + arc +
                n(x) + " " + n(y + height - ry) + "V" + n(y + ry) + arc + n(x + rx) + " " + n(y) + "Z";
        } else {
            d = "M" + n(x) + " " + n(y) + "H" + n(x + width) + "V" + n(y + height) + "H" + n(x) + "Z";
        }
    } else if (kind == "circle" || kind == "ellipse") {
        double cx = lengthOf(context, node, "cx", w), cy = lengthOf(context, node, "cy", h);
        double rx = kind == "circle" ? lengthOf(context, node, "r", diagonal) : lengthOf(context, node, "rx", w);
        double ry = kind == "circle" ? rx : lengthOf(context, node, "ry", h);
        if (!(rx > 0) || !(ry > 0))
            return {};
        std::string arc = "A" + n(rx) + " " + n(ry) + " 0 0 1 ";
        d = "M" + n(cx + rx) + " " + n(cy) + arc + n(cx) + " " + n(cy + ry) + arc + n(cx - rx) + " " + n(cy) +
            arc + n(cx) + " " + n(cy - ry) + arc + n(cx + rx) + " " + n(cy) + "Z";
    } else if (kind == "line") {
        d = "M" + n(lengthOf(context, node, "x1", w)) + " " + n(lengthOf(context, node, "y1", h)) + "L" +
            n(lengthOf(context, node, "x2", w)) + " " + n(lengthOf(context, node, "y2", h));
    } else if (kind == "polyline" || kind == "polygon") {
        std::vector<double> points = parseNumberList(node.attribute("points").value());
        if (points.size() < 4)
            return {};
        d = "M";
        for (std::size_t i = 0; i + 1 < points.size(); i += 2)
            d += n(points[i]) + " " + n(points[i + 1]) + " ";
        if (kind == "polygon")
            d += "Z";
    } else {
        return {};
    }
    if (overflow) {
        if (tooLarge != nullptr)
            *tooLarge = true;
        return {};
    }
    PathDataResult parsed = parsePathData(d);
    if (!parsed.error.empty()) {
        error = parsed.error + " at character " + std::to_string(parsed.position + 1);
        // Path data draws up to its first error; the rest is lost, which the caller reports.
    }
    return std::move(parsed.subpaths);
}

// A basic shape or a path as art: its outline, fill and stroke, and one path for each subpath.
ObjectId shapeArt(ReadContext& context, pugi::xml_node node, const std::string& kind, const Affine& toArtwork,
                  const Affine& m, const Style& style, bool insideSwatch) {
    std::string error;
    bool tooLarge = false;
    std::vector<Subpath> subpaths = shapeSubpaths(context, node, kind, error, &tooLarge);
    if (!error.empty())
        context.fail("the path data of " + describe(context, node) + " is broken: " + error);
    if (tooLarge || !fitsTheDocument(subpaths, m)) {
        context.leave("too large", "shape whose coordinates are too large to hold",
                      "shapes whose coordinates are too large to hold",
                      "the document holds reals up to about 3.4e38");
        return 0;
    }
    if (subpaths.empty())
        return 0;

    AIPathStyle pathStyle{};
    pathStyle.resolution = 800.0f;
    pathStyle.evenodd = style.evenOdd ? kASTrue : kASFalse;
    // Without a stroke of its own the current style must not lend the result one.
    pathStyle.stroke = Document::strokeStyle(Document::none(), 1.0f);
    PaintPlace place{m, {}};
    for (const Subpath& sp : subpaths)
        for (const auto& a : sp.anchors)
            place.box.add(a.x, a.y);
    Affine patternTransform;
    ObjectId pattern = 0;
    auto fill = colourOf(context, style.fill, style, insideSwatch, &patternTransform, &pattern, &place);
    if (fill) {
        pathStyle.fillPaint = kASTrue;
        pathStyle.fill.color = *fill;
        if (fill->kind == kPattern) {
            // The tile lies in the user space of the shape it fills, under the pattern's own transform.
            Affine t = toArtwork * ownTransform(context, node) * patternTransform * kFlip;
            pathStyle.fill.color.c.p.transform = {static_cast<AIReal>(t.a),  static_cast<AIReal>(t.b),
                                                  static_cast<AIReal>(t.c),  static_cast<AIReal>(t.d),
                                                  static_cast<AIReal>(t.tx), static_cast<AIReal>(t.ty)};
        }
    }
    auto stroke = colourOf(context, style.stroke, style, insideSwatch, nullptr, nullptr, &place);
    if (stroke && style.strokeWidth > 0) {
        if (stroke->kind == kPattern) {
            context.leave("pattern stroke", "stroke painted with a pattern", "strokes painted with a pattern",
                          "drawn without them");
        } else {
            // Widths and dashes are lengths of the shape's own user space; a shape scaled unevenly
            // gets the mean of its two scales.
            const double scale = std::sqrt(std::abs(m.determinant()));
            pathStyle.strokePaint = kASTrue;
            AIStrokeStyle& s = pathStyle.stroke;
            s = Document::strokeStyle(*stroke, static_cast<float>(style.strokeWidth * scale));
            s.cap = style.cap;
            s.join = style.join;
            s.miterLimit = static_cast<float>(style.miterLimit);
            if (style.dashes.size() > kMaxDashComponents)
                context.leave("long dash", "dash pattern of more than six lengths",
                              "dash patterns of more than six lengths",
                              "each keeps its first " + std::to_string(kMaxDashComponents) + " lengths");
            s.dash.length = static_cast<int32_t>(std::min<std::size_t>(style.dashes.size(), kMaxDashComponents));
            for (int32_t k = 0; k < s.dash.length; ++k)
                s.dash.array[k] = static_cast<AIReal>(style.dashes[static_cast<std::size_t>(k)] * scale);
            s.dash.offset = static_cast<AIReal>(style.dashOffset * scale);
        }
    }
    std::vector<ObjectId> paths;
    for (const Subpath& s : subpaths) {
        std::vector<PathSegment> segments;
        segments.reserve(s.anchors.size());
        for (const auto& a : s.anchors) {
            PathSegment seg;
            auto put = [&](double x, double y, AIRealPoint& out) {
                double px, py;
                m.apply(x, y, px, py);
                out = {static_cast<AIReal>(px), static_cast<AIReal>(py)};
            };
            put(a.x, a.y, seg.p);
            put(a.inX, a.inY, seg.in);
            put(a.outX, a.outY, seg.out);
            segments.push_back(seg);
        }
        ObjectId id = context.result.document.addPath(std::move(segments), pathStyle);
        context.result.document.art(id)->closed = s.closed;
        paths.push_back(id);
    }
    // Several subpaths are one shape, as an illustration host holds them: a compound path.
    ObjectId made =
        paths.size() == 1 ? paths.front() : context.result.document.addCompoundPath(std::move(paths), pathStyle);
    Art& art = *context.result.document.art(made);
    art.opacity = static_cast<float>(style.opacity);
    art.fillOpacity = static_cast<float>(style.fillOpacity * style.fill.alpha);
    art.strokeOpacity = static_cast<float>(style.strokeOpacity * style.stroke.alpha);
    if (style.blendMode != kAINormalBlendMode)
        blendArt(context, art, style.blendMode, insideSwatch);
    if (!insideSwatch) {
        context.shapes.emplace_back(node, made);
        if (fill && fill->kind == kPattern && context.firstPatternShape == 0)
            context.firstPatternShape = made;
    }
    return made;
}

}  // namespace simhost::svg::detail

#endif
