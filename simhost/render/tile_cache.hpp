#pragma once

// Per-swatch rasters for pattern fills: each swatch's tile drawn once at the size its largest fill shows it,
// halved as often as smaller fills need (levels), repeated into sheets for cairo, padded and turned copies for
// the pattern shader (tile_walk.hpp), and its average colour for fills too small to show it.

#include <cairo.h>

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "cairo_handles.hpp"
#include "render_model.hpp"

namespace simhost::render::detail {

class TileCache {
  public:
    // Draws art inside a tile: `drawArt(cr, art, toRaster)`.
    using DrawArt = std::function<void(cairo_t*, ObjectId, const Affine&)>;

    TileCache(const Document& document, const RenderOptions& options, DrawArt drawArt)
        : doc_(document), options_(options), drawArt_(std::move(drawArt)) {}

    // First pass: how large each swatch's raster must be for its largest fill, over the art `id` and all
    // below it.
    void measure(ObjectId id, const Affine& toDevice);

  private:
    // A tile's raster halved `x` times across and `y` times down: each fill reads the level nearest its own
    // scale on both axes, so that a tile squeezed along one axis is not read by skipping pixels there.
    struct Level {
        int x = 0, y = 0;
        auto operator<=>(const Level&) const = default;
    };
    struct Tile;

  public:
    // How a pattern fill samples its tile: a level repeated under `toRaster`, mixed between its pixels; or,
    // where the tile is too small to show, its average colour.
    struct Sampling {
        cairo_surface_t* raster = nullptr;  // the level; null: the average colour
        Affine toRaster;
        std::array<double, 4> average{};  // premultiplied r, g, b, a
        // For cairo: the level repeated as often as the page's samples need (see sheet).
        Tile* tile = nullptr;
        Level level;
        int columns = 1, rows = 1;
    };

    // Nothing when the fill draws nothing.
    std::optional<Sampling> sampling(const AIPatternStyle& style, const Affine& toDevice);

    // The sampling's level repeated as often as its samples need, within a limit: pixman finds a repeating
    // source's pixel by stepping back one period at a time, so a small tile sampled across the whole page
    // costs many steps per pixel; over a sheet that spans the page's samples it costs none, and the samples
    // are the same.
    cairo_surface_t* sheet(const Sampling& s);

    // The sampling's level with its first column and row repeated after its last, and that turned, each
    // column a row (see TileWalk).
    const std::vector<std::uint32_t>& padded(const Sampling& s);
    const std::vector<std::uint32_t>& columns(const Sampling& s);

  private:
    struct Sheet {
        int columns = 1, rows = 1;
        Surface surface;
    };

    struct Tile {
        const PatternSwatch* swatch = nullptr;
        double needX = 1, needY = 1;      // the largest size any fill shows the tile at, in pixels
        std::map<Level, Surface> levels;  // {0, 0} is drawn from the art, the others halved from it
        std::map<Level, Sheet> sheets;
        std::map<Level, std::vector<std::uint32_t> > padded;
        std::map<Level, std::vector<std::uint32_t> > columns;
        std::optional<std::array<double, 4> > average;  // premultiplied r, g, b, a
    };

    Tile* tileOf(const AIPatternStyle& style);
    cairo_surface_t* level(Tile& t, Level k);
    std::array<double, 4> average(Tile& t);

    const Document& doc_;
    const RenderOptions& options_;
    DrawArt drawArt_;
    std::map<ObjectId, Tile> tiles_;
};

}  // namespace simhost::render::detail
