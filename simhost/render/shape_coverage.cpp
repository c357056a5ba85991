/*
 * Makes A8 coverage masks of filled shapes and draws through them, and is built only with cairo.
 * coverShape caches one mask per art in a Coverage and rebuilds it only when asked for different
 * art. It bounds the mask by the device-space control points, clipped to the page, and fills it
 * with cairo or, above kManyAnchors, with rasterCoverage over flattened edges. fillByCoverage
 * instead takes cairo's current path, clears it, rasterises its coverage over the part of the
 * target it spans, and paints the source through that mask. Both throw HostError when the mask
 * surface cannot be made.
 */
#ifdef SIMHOST_HAVE_CAIRO
#include "shape_coverage.hpp"

#include <algorithm>
#include <cmath>

#include "core/host_error.hpp"
#include "coverage_raster.hpp"
#include "outline_paths.hpp"

namespace simhost::render::detail {

void coverShape(Coverage& coverage, const Art& a, const std::vector<const Art*>& shape, const Affine& toDevice,
                int pageWidth, int pageHeight) {
    // The cache is keyed on the art's address, so every fill of one style reuses a single mask.
    if (coverage.art == &a)
        return;
    // Art is set before any early return, so a shape off the page is remembered as covering
    // nothing and the mask stays null.
    coverage = Coverage{};
    coverage.art = &a;
    // A curve lies within its control points.
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const Art* outline : shape)
        for (const PathSegment& segment : outline->segments)
            for (AIRealPoint p : {segment.in, segment.p, segment.out}) {
                double x, y;
                toDevice.apply(p.h, p.v, x, y);
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // Clamping to −1 and 1e9 before converting keeps huge or infinite coordinates from overflowing
    // int; floor and ceil include partly covered pixels. For example, x from 10.3 to 20.2 gives
    // left 10, right 21 and a width of 11.
    const int left = std::max(0, static_cast<int>(std::floor(std::max(minX, -1.0))));
    const int top = std::max(0, static_cast<int>(std::floor(std::max(minY, -1.0))));
    const int right = std::min(pageWidth, static_cast<int>(std::ceil(std::min(maxX, 1e9))));
    const int bottom = std::min(pageHeight, static_cast<int>(std::ceil(std::min(maxY, 1e9))));
    if (left >= right || top >= bottom)
        return;
    Surface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, right - left, bottom - top));
    if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS)
        throw HostError("there is not enough memory to draw the picture");
    Context cr(cairo_create(mask.get()));
    // Shifts device space so that mask pixel (0, 0) is device pixel (left, top).
    appendPath(cr.get(), shape, Affine::translate(-left, -top) * toDevice);
    if (anchorCount(shape) > kManyAnchors) {
        std::vector<Edge> edges = flattenedEdges(cr.get());
        // Releases the context before writing pixels directly; flush before the write and
        // mark_dirty after keep cairo's view of the data in step.
        cr.reset();
        cairo_surface_flush(mask.get());
        // Passes origin 0, 0 because the path was already shifted into mask coordinates.
        rasterCoverage(std::move(edges), a.pathStyle.evenodd != 0, 0, 0, right - left, bottom - top,
                       cairo_image_surface_get_data(mask.get()), cairo_image_surface_get_stride(mask.get()));
        cairo_surface_mark_dirty(mask.get());
    } else {
        cairo_set_fill_rule(cr.get(), a.pathStyle.evenodd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr.get());
    }
    // Releasing the context and flushing makes the filled pixels final before the mask is handed
    // over.
    cr.reset();
    cairo_surface_flush(mask.get());
    coverage.left = left;
    coverage.top = top;
    coverage.width = right - left;
    coverage.height = bottom - top;
    coverage.mask = std::move(mask);
}

void fillByCoverage(cairo_t* cr, bool evenOdd, double opacity) {
    std::vector<Edge> edges = flattenedEdges(cr);
    // Clears the path so that a later fill or stroke on this context does not draw it again.
    cairo_new_path(cr);
    cairo_surface_t* target = cairo_get_target(cr);
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const Edge& e : edges) {
        minX = std::min({minX, e.x0, e.x1});
        maxX = std::max({maxX, e.x0, e.x1});
        minY = std::min({minY, e.y0, e.y1});
        maxY = std::max({maxY, e.y0, e.y1});
    }
    const int left = std::max(0, static_cast<int>(std::floor(std::max(minX, -1.0))));
    const int top = std::max(0, static_cast<int>(std::floor(std::max(minY, -1.0))));
    // The target is read as an image surface; the span is clipped to its size.
    const int right =
        std::min(cairo_image_surface_get_width(target), static_cast<int>(std::ceil(std::min(maxX, 1e9))));
    const int bottom =
        std::min(cairo_image_surface_get_height(target), static_cast<int>(std::ceil(std::min(maxY, 1e9))));
    if (left >= right || top >= bottom)
        return;
    Surface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, right - left, bottom - top));
    if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS)
        throw HostError("there is not enough memory to draw the picture");
    cairo_surface_flush(mask.get());
    // Passes origin left, top because the edges are still in target coordinates.
    rasterCoverage(std::move(edges), evenOdd, left, top, right - left, bottom - top,
                   cairo_image_surface_get_data(mask.get()), cairo_image_surface_get_stride(mask.get()));
    cairo_surface_mark_dirty(mask.get());
    cairo_save(cr);
    // With the identity matrix, the mask's offset left, top is in target pixels.
    cairo_identity_matrix(cr);
    // cairo_mask_surface takes no alpha, so for partial opacity the masked paint goes into a group
    // that is then painted with that alpha.
    if (opacity < 1.0) {
        cairo_push_group(cr);
        cairo_mask_surface(cr, mask.get(), left, top);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, opacity);
    } else {
        cairo_mask_surface(cr, mask.get(), left, top);
    }
    cairo_restore(cr);
}

}  // namespace simhost::render::detail
#endif
