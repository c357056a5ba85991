#pragma once

// cairo sources for a field's paint: solid colours, gradients, and pattern tiles sampled from the tile cache
// (like tiny-skia's shaders, for what cairo draws itself).

#include <cairo.h>

#include "render_model.hpp"
#include "tile_cache.hpp"

namespace simhost::render::detail {

// The sampling's sheet repeated under its matrix and mixed between pixels, or its average colour.
void setSamplingSource(cairo_t* cr, TileCache& tiles, const TileCache::Sampling& s);

// Whether the colour draws anything; if so, it is now the source. Patterns inside a tile draw nothing.
bool setSource(cairo_t* cr, const Document& document, TileCache& tiles, const AIColor& color,
               const Affine& toDevice, bool insideTile);

}  // namespace simhost::render::detail
