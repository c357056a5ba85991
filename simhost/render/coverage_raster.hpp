#pragma once

// The coverage of a filled outline of very many edges. cairo's scan converter keeps a row's edges in order
// along the row, and edges that cross each other make it reorder them: one path of 200,000 random points
// crosses itself billions of times and took minutes. Counting the winding at sample points needs no order:
// each edge adds its direction where it crosses a row of samples, and a running sum along the row gives
// the winding at every sample. The time goes with the rows each edge spans plus the samples of the box.

#include <cstddef>
#include <vector>

namespace simhost::render::detail {

struct Edge {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // device pixels, in the outline's direction
};

// Writes into `mask` (an A8 image of `width` × `height` pixels, `stride` bytes to a row, whose top left pixel
// is the device pixel (left, top)) how much of each pixel the outline covers, 0 to 255: 4 × 4 samples per
// pixel, each inside by the non-zero or the even-odd rule.
void rasterCoverage(std::vector<Edge> edges, bool evenOdd, int left, int top, int width, int height,
                    unsigned char* mask, std::ptrdiff_t stride);

}  // namespace simhost::render::detail
