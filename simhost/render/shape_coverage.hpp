#pragma once

// How much of each page pixel a shape covers, as an A8 mask: for the pattern layers the renderer composites
// itself (layer_compositor), and for fills of very many anchors, which coverage_raster draws faster than
// cairo's scan converter.

#include <cairo.h>

#include <vector>

#include "cairo_handles.hpp"
#include "render_model.hpp"

namespace simhost::render::detail {

// A shape's coverage over the pixels its outline spans; a style's many fills share one.
struct Coverage {
    const Art* art = nullptr;
    int left = 0, top = 0, width = 0, height = 0;
    Surface mask;  // A8; null when the shape covers no pixel
};

// `coverage` made the coverage of `art` (whose outlines are `shape`) on a page of `pageWidth` × `pageHeight`
// pixels, unless it already is. Throws HostError when there is no memory for the mask.
void coverShape(Coverage& coverage, const Art& art, const std::vector<const Art*>& shape, const Affine& toDevice,
                int pageWidth, int pageHeight);

// The current path filled through a mask of its coverage, over the pixels of the target it spans.
void fillByCoverage(cairo_t* cr, bool evenOdd, double opacity);

}  // namespace simhost::render::detail
