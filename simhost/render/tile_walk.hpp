#pragma once

// The pattern shader: one pattern layer's walk through its tile raster. Each page pixel's centre is taken to
// the raster in 16.16 fixed point and the four raster pixels around it are mixed by their distance (bilinear,
// as cairo's filters do), so that edges inside a tile come out smooth as in a browser. Positions are kept
// within one period of the raster as they step along a row, so that the small raster, not a page-sized sheet
// of it, is read: it stays in the processor's cache.
//
// Most layers are not turned, or turned by right angles: a row of the page then runs along one row (or
// column) of the raster, at the same place across it. That pair of raster lines is mixed once for the row,
// and the page's pixels need only read the mix; where they also fall on the raster's pixel centres, as at the
// raster's own scale on a whole-pixel offset, each reads one pixel, with no mixing at all.

#include <cstdint>

#include "pixel_stages.hpp"
#include "render_model.hpp"

namespace simhost::render::detail {

// The largest raster a tile gets, per side.
constexpr int kMaxTileSide = 2048;

class TileWalk {
  public:
    // `padded` is the raster (at most kMaxTileSide pixels a side) with its first column repeated after its
    // last and its first row after its last, `width` + 1 pixels to a row: the four pixels around any
    // position are then two neighbouring pairs, one row apart, and no sample needs to wrap. `columns` is
    // the padded raster turned, its columns as rows of `height` + 1 pixels; it is read only where
    // readsColumns says so, and may be null elsewhere.
    TileWalk(const std::uint32_t* padded, const std::uint32_t* columns, int width, int height,
             const Affine& toRaster);

    // Whether a walk under `toRaster` runs along the columns of a raster of that size.
    static bool readsColumns(int width, int height, const Affine& toRaster);

    // Multiplies the layer into `to`, the page's pixels `left` to `left + width` of row `y`, each sample
    // scaled by `cover`, the shape's coverage there, with pixman's multiply arithmetic.
    void multiplyRow(int y, int left, int width, const unsigned char* cover, std::uint32_t* to) const {
        row(RowUse::Multiply, y, left, width, cover, to);
    }

    // The layer's samples of the same pixels, where `cover` is not zero, into `out` (see multiplyRun).
    void sampleRow(int y, int left, int width, const unsigned char* cover, std::uint32_t* out) const {
        row(RowUse::Sample, y, left, width, cover, out);
    }

    // Whether the other layer shows the same raster under the same matrix, and so the same samples.
    bool sameSamplesAs(const TileWalk& other) const;

  private:
    enum class Way { Plane, AlongRows, AlongColumns };

    void row(RowUse use, int y, int left, int width, const unsigned char* cover, std::uint32_t* to) const;
    static Way wayOf(std::int64_t stepU, std::int64_t stepV);
    static void alongLine(RowUse use, const std::uint32_t* lines, std::int64_t stride, std::int64_t across,
                          Coordinate along, int width, const unsigned char* cover, std::uint32_t* to);
    static void mixSpan(const std::uint32_t* first, const std::uint32_t* second, std::uint32_t f,
                        const Coordinate& along, int count, std::uint32_t* out);

    std::int64_t periodU() const { return static_cast<std::int64_t>(width_) << 16; }
    std::int64_t periodV() const { return static_cast<std::int64_t>(height_) << 16; }

    const std::uint32_t* pixels_;
    const std::uint32_t* columns_;
    int width_, height_;
    std::int64_t stepU_, stepV_;
    Way way_;
    Affine toRaster_;
};

}  // namespace simhost::render::detail
