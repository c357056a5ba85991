// The coverage of outlines of very many edges, counted at sample points: it must match what cairo's own
// scan converter draws for the same outline, under both fill rules, edges crossing or not.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "render/coverage_raster.hpp"

namespace {

using simhost::render::detail::Edge;
using Outline = std::vector<std::vector<std::pair<double, double>>>;  // closed subpaths

std::vector<Edge> edgesOf(const Outline& outline) {
    std::vector<Edge> edges;
    for (const auto& points : outline)
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto& [x0, y0] = points[i];
            const auto& [x1, y1] = points[(i + 1) % points.size()];
            edges.push_back({x0, y0, x1, y1});
        }
    return edges;
}

// cairo's coverage of the outline over the box.
std::vector<unsigned char> cairoCoverage(const Outline& outline, bool evenOdd, int left, int top, int width,
                                         int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, -left, -top);
    for (const auto& points : outline) {
        cairo_move_to(cr, points[0].first, points[0].second);
        for (std::size_t i = 1; i < points.size(); ++i)
            cairo_line_to(cr, points[i].first, points[i].second);
        cairo_close_path(cr);
    }
    cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::vector<unsigned char> out(static_cast<std::size_t>(width * height));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[static_cast<std::size_t>(y * width + x)] = data[y * stride + x];
    cairo_surface_destroy(surface);
    return out;
}

TEST(CoverageRaster, MatchesCairoUnderBothFillRules) {
    // A star that crosses itself: its middle is wound twice (filled under non-zero, empty under even-odd).
    std::vector<std::pair<double, double>> star;
    for (int i = 0; i < 5; ++i) {
        const double angle = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
        star.emplace_back(50 + 40 * std::cos(angle), 50 + 40 * std::sin(angle));
    }
    // A square with a square hole wound the other way: a hole under both rules.
    const Outline framed = {{{10, 10}, {90, 10}, {90, 90}, {10, 90}}, {{30, 30}, {30, 70}, {70, 70}, {70, 30}}};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-10, 110);
    std::vector<std::pair<double, double>> scribble;
    for (int i = 0; i < 300; ++i)
        scribble.emplace_back(coordinate(random), coordinate(random));
    // Sampling differs only along edges: the mean difference allowed goes with how much edge there is.
    struct Case {
        const char* what;
        Outline outline;
        int left, top, width, height;
        double meanDifference;
        double areaDifference;  // of the whole: a sliver half a pixel high is a few samples
    };
    const Case cases[] = {
        {"star", {star}, 0, 0, 100, 100, 3.0, 0.02},
        {"framed square", framed, 0, 0, 100, 100, 3.0, 0.02},
        {"random scribble past the box's edges", {scribble}, 5, 7, 90, 80, 12.0, 0.02},
        {"a thin sliver", {{{10.2, 10.2}, {90.7, 10.6}, {90.7, 11.1}}}, 0, 0, 100, 20, 3.0, 0.05},
    };
    for (const Case& c : cases)
        for (bool evenOdd : {false, true}) {
            const std::string what = std::string(c.what) + (evenOdd ? ", even-odd" : ", non-zero");
            std::vector<unsigned char> ours(static_cast<std::size_t>(c.width * c.height));
            simhost::render::detail::rasterCoverage(edgesOf(c.outline), evenOdd, c.left, c.top, c.width, c.height,
                                                    ours.data(), c.width);
            const auto theirs = cairoCoverage(c.outline, evenOdd, c.left, c.top, c.width, c.height);
            double total = 0, covered = 0, coveredHere = 0;
            int worst = 0;
            for (std::size_t i = 0; i < ours.size(); ++i) {
                const int difference = std::abs(ours[i] - theirs[i]);
                total += difference;
                covered += theirs[i];
                coveredHere += ours[i];
                worst = std::max(worst, difference);
            }
            EXPECT_GT(covered, 0) << what;
            EXPECT_LT(total / static_cast<double>(ours.size()), c.meanDifference) << what;
            // Never a pixel wholly in where cairo has it out, and the same area on the whole.
            EXPECT_LE(worst, 128) << what;
            EXPECT_NEAR(coveredHere / covered, 1.0, c.areaDifference) << what;
        }
}

TEST(CoverageRaster, EdgesOutsideTheBoxOrNotFiniteCoverNothing) {
    std::vector<unsigned char> mask(100, 0xAA);
    // Below and right of the box; far above it; not finite; a thin shape left of it, whose two edges cancel.
    simhost::render::detail::rasterCoverage(
        {{200, 200, 300, 300}, {0, -1e308, 5, -1e300}, {NAN, 0, 5, 5}, {-50, 0, -50, 10}, {-40, 10, -40, 0}},
        false, 0, 0, 10, 10, mask.data(), 10);
    for (unsigned char v : mask)
        EXPECT_EQ(v, 0);
}

}  // namespace
