#pragma once

// The PNG renderer's pixel stages: the loops over rows of premultiplied ARGB pixels that draw pattern layers
// onto the page, each written once over the vector types of pixel_lanes-inl.hpp and run at the widest vectors
// the processor has. Every width draws the same picture, bit for bit: the arithmetic is pixman's, lane by lane.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace simhost::render::detail {

// One coordinate of a walk through a tile raster, in 16.16 fixed point, kept within one period of the
// raster: each step is less than a period, so one subtraction brings a position back.
struct Coordinate {
    std::int64_t at, step, period;

    void next() {
        at += step;
        if (at >= period)
            at -= period;
    }
};

// What a row's walk does with its samples: multiplies them into the page (pixman's multiply, each sample
// scaled by the shape's coverage first), or writes them out where the shape covers the pixel at all (the
// other pixels of the row may be left as they were or get samples too).
enum class RowUse { Multiply, Sample };

// A row of `width` samples of a padded raster (`stride` pixels to a row, its first column repeated after its
// last and its first row after its last), each mixed from the four pixels right of and below its position
// by the position's fraction. `u` and `v` step along the row; `cover` is the shape's coverage of each pixel,
// and `to` the row of pixels.
void planeRow(RowUse use, const std::uint32_t* pixels, std::int64_t stride, Coordinate u, Coordinate v, int width,
              const unsigned char* cover, std::uint32_t* to);

// A row of samples along one line of pixels, `line[period]` a copy of `line[0]`: mixed between neighbours by
// the positions' fractions when `between`, else read as they are (the positions then fall on pixels).
void lineRow(RowUse use, bool between, const std::uint32_t* line, Coordinate at, int width,
             const unsigned char* cover, std::uint32_t* to);

// `out[k]` = `first[k]` mixed with `second[k]` by f / 256, for k from `from` to `to`.
void mixLines(const std::uint32_t* first, const std::uint32_t* second, std::uint32_t f, std::int64_t from,
              std::int64_t to, std::uint32_t* out);

// Multiplies the samples `from` into `to` `times` over, as that many layers showing the same samples one
// after the other would, `width` pixels, each sample scaled by `cover` first. The samples are read once and
// the page's pixels stay in the processor's registers between the layers.
void multiplyRun(const std::uint32_t* from, int width, const unsigned char* cover, int times, std::uint32_t* to);

// `to[k]` = `from[k]` multiply `to[k]` for k below `count`; `from` is cleared.
void multiplyAndClear(std::uint32_t* from, std::uint32_t* to, int count);

// Premultiplied art over white: every colour channel gains what the art's coverage leaves of the page.
void layOnWhite(std::uint32_t* row, int width);

// The instruction sets the stages can run with on this processor, widest first, and how many pixels each
// works at a time. Tests draw with each in turn to compare them (useVectorTarget); "" is the widest.
struct VectorTarget {
    std::string name;
    int pixels = 0;
};
std::vector<VectorTarget> vectorTargets();
// Throws HostError for a name that vectorTargets does not list.
void useVectorTarget(std::string_view name);

}  // namespace simhost::render::detail
