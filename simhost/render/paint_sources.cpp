/*
 * Sets a cairo context's source from a field's colour: solid colours directly, gradients as cairo
 * patterns placed through the device transform, and pattern fills from the tile cache's samplings.
 * setSource picks the path by the colour's kind and answers whether anything will draw.
 */
#ifdef SIMHOST_HAVE_CAIRO
#include "paint_sources.hpp"

#include <algorithm>

#include "cairo_handles.hpp"

namespace simhost::render::detail {

namespace {

bool setGradientSource(cairo_t* cr, const Document& document, const AIGradientStyle& style,
                       const Affine& toDevice) {
    auto g = detail::gradientPlacement(document, style);
    if (!g)
        return false;
    // cairo's pattern matrix maps user space into the pattern's space, so the gradient's placement
    // is inverted; a placement with no inverse draws nothing.
    auto toGradient = (toDevice * g->toArtwork).inverse();
    if (!toGradient)
        return false;
    Pattern pattern(g->gradient->kind == Gradient::Kind::Linear
                        ? cairo_pattern_create_linear(g->x1, g->y1, g->x2, g->y2)
                        : cairo_pattern_create_radial(g->x1, g->y1, 0, g->x2, g->y2, g->radius));
    // Stops whose colour cannot be resolved are skipped, and offsets are clamped into cairo's 0 to
    // 1.
    for (const Gradient::Stop& stop : g->gradient->stops)
        if (auto c = detail::stopColour(document, stop))
            cairo_pattern_add_color_stop_rgba(pattern.get(),
                                              std::clamp(static_cast<double>(stop.offset), 0.0, 1.0), c->rgb.r,
                                              c->rgb.g, c->rgb.b, c->opacity);
    // PAD carries each end stop's colour beyond the gradient's ends.
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    const Affine& m = *toGradient;
    cairo_matrix_t matrix = {m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    cairo_set_source(cr, pattern.get());
    // A pattern cairo failed to create counts as drawing nothing, though it is already the source.
    return cairo_pattern_status(pattern.get()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

void setSamplingSource(cairo_t* cr, TileCache& tiles, const TileCache::Sampling& s) {
    if (s.raster == nullptr) {
        // The average is premultiplied, alpha in avg[3], so each channel is divided by it for
        // cairo's straight colour.
        const auto& avg = s.average;
        cairo_set_source_rgba(cr, avg[0] / avg[3], avg[1] / avg[3], avg[2] / avg[3], avg[3]);
        return;
    }
    Pattern pattern(cairo_pattern_create_for_surface(tiles.sheet(s)));
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_BILINEAR);
    const Affine& m = s.toRaster;
    cairo_matrix_t matrix = {m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    cairo_set_source(cr, pattern.get());
}

bool setSource(cairo_t* cr, const Document& document, TileCache& tiles, const AIColor& color,
               const Affine& toDevice, bool insideTile) {
    if (color.kind == kGradient)
        return setGradientSource(cr, document, color.c.b, toDevice);
    if (color.kind == kPattern) {
        // Inside a tile no sampling is asked for, so nested patterns draw nothing.
        auto sampled = insideTile ? std::nullopt : tiles.sampling(color.c.p, toDevice);
        if (sampled)
            setSamplingSource(cr, tiles, *sampled);
        return sampled.has_value();
    }
    auto rgb = detail::solidColor(document, color);
    if (!rgb)
        return false;
    cairo_set_source_rgb(cr, rgb->r, rgb->g, rgb->b);
    return true;
}

}  // namespace simhost::render::detail
#endif
