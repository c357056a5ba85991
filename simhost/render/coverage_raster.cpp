#include "coverage_raster.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace simhost::render::detail {

namespace {

constexpr int kSamples = 4;  // per pixel along each axis

struct Crossing {
    long firstRow = 0, endRow = 0;  // the sample rows the edge crosses, [first, end)
    double x = 0, step = 0;         // its sample column at the first of them, and how far it moves per row
    int direction = 0;
};

// The first sample row (or column) at or after `v` device pixels, counted from `origin`: samples lie at
// the centres of the sample cells.
long firstSampleAtOrAfter(double v, int origin) {
    const double cell = (v - origin) * kSamples - 0.5;
    return static_cast<long>(std::ceil(std::clamp(cell, -1e15, 1e15)));
}

}  // namespace

void rasterCoverage(std::vector<Edge> edges, bool evenOdd, int left, int top, int width, int height,
                    unsigned char* mask, std::ptrdiff_t stride) {
    if (width <= 0 || height <= 0)
        return;
    const long rows = static_cast<long>(height) * kSamples;
    const long columns = static_cast<long>(width) * kSamples;
    std::vector<Crossing> crossings;
    crossings.reserve(edges.size());
    for (const Edge& e : edges) {
        if (!std::isfinite(e.x0) || !std::isfinite(e.y0) || !std::isfinite(e.x1) || !std::isfinite(e.y1) ||
            e.y0 == e.y1)
            continue;
        const bool down = e.y1 > e.y0;
        const double xa = down ? e.x0 : e.x1, ya = down ? e.y0 : e.y1;
        const double xb = down ? e.x1 : e.x0, yb = down ? e.y1 : e.y0;
        Crossing c;
        c.firstRow = std::max(0L, firstSampleAtOrAfter(ya, top));
        c.endRow = std::min(rows, firstSampleAtOrAfter(yb, top));
        if (c.firstRow >= c.endRow)
            continue;
        const double slope = (xb - xa) / (yb - ya);
        const double firstY = top + (static_cast<double>(c.firstRow) + 0.5) / kSamples;
        c.x = (xa + (firstY - ya) * slope - left) * kSamples - 0.5;
        c.step = slope;
        c.direction = down ? 1 : -1;
        crossings.push_back(c);
    }
    edges = {};
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.firstRow < b.firstRow; });

    std::vector<int> delta(static_cast<std::size_t>(columns) + 1, 0);
    std::vector<int> inside(static_cast<std::size_t>(width), 0);
    std::vector<Crossing> active;
    std::size_t next = 0;
    for (long row = 0; row < rows; ++row) {
        while (next < crossings.size() && crossings[next].firstRow == row)
            active.push_back(crossings[next++]);
        for (std::size_t i = 0; i < active.size();) {
            Crossing& c = active[i];
            if (c.endRow <= row) {
                c = active.back();
                active.pop_back();
                continue;
            }
            // The first sample column at or right of the crossing; beyond the box it counts for no sample.
            const double at = std::ceil(std::clamp(c.x, -1.0, static_cast<double>(columns)));
            delta[static_cast<std::size_t>(std::max(0.0, at))] += c.direction;
            c.x += c.step;
            ++i;
        }
        int winding = 0;
        for (long column = 0; column < columns; ++column) {
            winding += delta[static_cast<std::size_t>(column)];
            delta[static_cast<std::size_t>(column)] = 0;
            const bool in = evenOdd ? (winding & 1) != 0 : winding != 0;
            inside[static_cast<std::size_t>(column / kSamples)] += in ? 1 : 0;
        }
        delta[static_cast<std::size_t>(columns)] = 0;
        if ((row + 1) % kSamples == 0) {
            unsigned char* out = mask + (row / kSamples) * stride;
            for (int x = 0; x < width; ++x) {
                out[x] = static_cast<unsigned char>((inside[static_cast<std::size_t>(x)] * 255 + 8) /
                                                    (kSamples * kSamples));
                inside[static_cast<std::size_t>(x)] = 0;
            }
        }
    }
}

}  // namespace simhost::render::detail
