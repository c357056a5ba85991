/*
 * Turns the layer's matrix into 16.16 steps per page pixel, wrapped into the raster's period, and
 * uses them to decide once whether a page row runs along raster rows, along raster columns or
 * across the plane. Each row call maps its first pixel centre and passes it to the routine for
 * that case. Line walks blend the two straddling raster lines only over the span the row's samples
 * can reach.
 */
#ifdef SIMHOST_HAVE_CAIRO
#include "tile_walk.hpp"

#include <cmath>
#include <cstdlib>

namespace simhost::render::detail {

namespace {

// For example, 1.5 becomes 98304.
std::int64_t fixed(double value) {
    return static_cast<std::int64_t>(std::llround(value * 65536.0));
}

std::int64_t wrapped(std::int64_t position, std::int64_t period) {
    position %= period;
    // C++ % keeps the sign of the dividend, so a negative remainder is moved up one period: -3 in
    // a period of 10 becomes 7. The period must be above zero.
    return position < 0 ? position + period : position;
}

}  // namespace

TileWalk::TileWalk(const std::uint32_t* padded, const std::uint32_t* columns, int width, int height,
                   const Affine& toRaster)
    : pixels_(padded),
      columns_(columns),
      width_(width),
      height_(height),
      stepU_(wrapped(fixed(toRaster.a), periodU())),
      stepV_(wrapped(fixed(toRaster.b), periodV())),
      way_(wayOf(stepU_, stepV_)),
      toRaster_(toRaster) {}

bool TileWalk::readsColumns(int width, int height, const Affine& toRaster) {
    return wayOf(wrapped(fixed(toRaster.a), static_cast<std::int64_t>(width) << 16),
                 wrapped(fixed(toRaster.b), static_cast<std::int64_t>(height) << 16)) == Way::AlongColumns;
}

// Matrices are compared exactly, and the rasters are compared by their padded pointer.
bool TileWalk::sameSamplesAs(const TileWalk& other) const {
    const Affine& m = toRaster_;
    const Affine& o = other.toRaster_;
    return pixels_ == other.pixels_ && width_ == other.width_ && height_ == other.height_ && m.a == o.a &&
           m.b == o.b && m.c == o.c && m.d == o.d && m.tx == o.tx && m.ty == o.ty;
}

void TileWalk::row(RowUse use, int y, int left, int width, const unsigned char* cover, std::uint32_t* to) const {
    double startU, startV;
    toRaster_.apply(left + 0.5, y + 0.5, startU, startV);
    // Positions are kept half a pixel back: they then name the upper left of the four pixels mixed.
    Coordinate u{wrapped(fixed(startU) - 0x8000, periodU()), stepU_, periodU()};
    Coordinate v{wrapped(fixed(startV) - 0x8000, periodV()), stepV_, periodV()};
    switch (way_) {
        case Way::AlongRows:
            // A zero v step keeps v fixed along the row, so one row of the padded raster, width +
            // 1 pixels long, is read.
            alongLine(use, pixels_, width_ + 1, v.at, u, width, cover, to);
            return;
        case Way::AlongColumns:
            alongLine(use, columns_, height_ + 1, u.at, v, width, cover, to);
            return;
        case Way::Plane:
            planeRow(use, pixels_, width_ + 1, u, v, width, cover, to);
            return;
    }
}

TileWalk::Way TileWalk::wayOf(std::int64_t stepU, std::int64_t stepV) {
    // When both steps are zero, the position never changes, and the walk is treated as a row walk.
    if (stepV == 0)
        return Way::AlongRows;
    return stepU == 0 ? Way::AlongColumns : Way::Plane;
}

// A row's walk along the line at `across` of `lines` (`stride` pixels each, the last a copy of the first),
// `along` being the position on it.
void TileWalk::alongLine(RowUse use, const std::uint32_t* lines, std::int64_t stride, std::int64_t across,
                         Coordinate along, int width, const unsigned char* cover, std::uint32_t* to) {
    alignas(64) std::uint32_t mixedLine[kMaxTileSide + 1];
    // The padded raster's extra line makes first + stride valid even at the last line.
    const std::uint32_t* first = lines + (across >> 16) * stride;
    // The top 8 bits of the fraction across are the mixing weight. When they are zero, the row
    // lies on a raster line and no mix is needed.
    const auto f = static_cast<std::uint32_t>((across >> 8) & 0xFF);
    const std::uint32_t* line = first;
    if (f != 0) {
        mixSpan(first, first + stride, f, along, width, mixedLine);
        line = mixedLine;
    }
    // Samples fall exactly on pixel centres only when the step is whole and the start's fraction
    // is below 1/256.
    const bool between = (along.step & 0xFFFF) != 0 || (along.at & 0xFF00) != 0;
    lineRow(use, between, line, along, width, cover, to);
}

// Mixes the two lines into `out` wherever `count` steps from `along` read it: from the lowest position to the
// highest and its right neighbour, wrapped around the period.
void TileWalk::mixSpan(const std::uint32_t* first, const std::uint32_t* second, std::uint32_t f,
                       const Coordinate& along, int count, std::uint32_t* out) {
    const std::int64_t length = along.period >> 16;
    // Steps above half the period are read as backward steps. For example, a step of 99 on a
    // period of 100 is treated as -1.
    const std::int64_t back = along.step > along.period / 2 ? along.step - along.period : along.step;
    const std::int64_t travel = std::abs(back) * (count - 1);
    const std::int64_t lowest = back < 0 ? wrapped(along.at - travel, along.period) : along.at;
    // The span covers the pixels the row travels, plus margin for the starting fraction and each
    // sample's right neighbour.
    const std::int64_t from = lowest >> 16, span = (travel >> 16) + 3;
    if (span > length) {
        mixLines(first, second, f, 0, length + 1, out);
    } else if (from + span <= length + 1) {
        mixLines(first, second, f, from, from + span, out);
    } else {
        mixLines(first, second, f, from, length + 1, out);
        mixLines(first, second, f, 0, from + span - length, out);
    }
}

}  // namespace simhost::render::detail
#endif
