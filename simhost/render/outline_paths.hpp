#pragma once

// A shape's outlines as cairo paths, and those paths flattened into edges for coverage_raster.

#include <cairo.h>

#include <cstddef>
#include <vector>

#include "coverage_raster.hpp"
#include "render_model.hpp"

namespace simhost::render::detail {

// A shape's outlines (see outlines) as the current path.
void appendPath(cairo_t* cr, const std::vector<const Art*>& shape, const Affine& m);

// Outlines of more anchors than this are filled by counting windings at sample points (coverage_raster)
// rather than by cairo's scan converter, whose time grows with how often the edges cross each other.
constexpr std::size_t kManyAnchors = 2000;

std::size_t anchorCount(const std::vector<const Art*>& shape);

// The current path of `cr`, flattened into straight edges in device pixels, every subpath closed as a fill
// closes it. Throws HostError when cairo has no memory for it.
std::vector<Edge> flattenedEdges(cairo_t* cr);

}  // namespace simhost::render::detail
