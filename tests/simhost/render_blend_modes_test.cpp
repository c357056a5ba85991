// Pattern fills in every blend mode are blended into the page by the renderer's own arithmetic rather than
// by cairo: each mode must give what cairo's compositing gives for the same source, backdrop, coverage and
// opacity, pixel by pixel.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "render/blend_modes.hpp"
#include "render/render.hpp"

namespace {

using simhost::render::detail::blendRow;
using simhost::render::detail::kBlendModes;

// A premultiplied pixel: opaque, clear, or of any alpha, in about equal shares, with colour within its alpha.
std::uint32_t randomPixel(std::mt19937& random) {
    const int kind = static_cast<int>(random() % 3);
    const std::uint32_t alpha = kind == 0 ? 255u : kind == 1 ? 0u : static_cast<std::uint32_t>(random() % 256);
    std::uint32_t pixel = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8)
        pixel |= (alpha == 0 ? 0u : static_cast<std::uint32_t>(random() % (alpha + 1))) << shift;
    return pixel;
}

// The cover of a shape's pixel: mostly whole or none, as inside and outside a shape, else any.
unsigned char randomCover(std::mt19937& random) {
    const int kind = static_cast<int>(random() % 4);
    return static_cast<unsigned char>(kind == 0 ? 0 : kind == 1 ? 255 : random() % 256);
}

// cairo's drawing of `from` onto `to` in the mode, each source pixel first scaled by its `cover` (already
// scaled by the opacity): what a clip and a paint with alpha make of a pattern.
std::vector<std::uint32_t> cairoBlend(int mode, const std::vector<std::uint32_t>& from,
                                      const std::vector<unsigned char>& cover, std::vector<std::uint32_t> to) {
    const int width = static_cast<int>(to.size());
    std::vector<std::uint32_t> source(from.size());
    for (std::size_t x = 0; x < from.size(); ++x)
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t t = ((from[x] >> shift) & 0xFF) * cover[x] + 0x80;
            source[x] |= ((t + (t >> 8)) >> 8) << shift;
        }
    cairo_surface_t* target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(to.data()),
                                                                  CAIRO_FORMAT_ARGB32, width, 1, width * 4);
    cairo_surface_t* sourceSurface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(source.data()), CAIRO_FORMAT_ARGB32, width, 1, width * 4);
    cairo_t* cr = cairo_create(target);
    cairo_set_operator(cr, static_cast<cairo_operator_t>(simhost::render::cairoOperator(mode)));
    cairo_set_source_surface(cr, sourceSurface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(sourceSurface);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    return to;
}

bool premultiplied(std::uint32_t pixel) {
    const std::uint32_t alpha = pixel >> 24;
    return ((pixel >> 16) & 0xFF) <= alpha && ((pixel >> 8) & 0xFF) <= alpha && (pixel & 0xFF) <= alpha;
}

std::string hex(std::uint32_t pixel) {
    std::ostringstream out;
    out << std::hex << pixel;
    return out.str();
}

TEST(BlendModes, EveryModeBlendsAsCairoDoes) {
    constexpr int kPixels = 20000;
    for (int mode = 0; mode < kBlendModes; ++mode) {
        std::mt19937 random(static_cast<std::uint32_t>(mode) + 1);
        for (std::uint32_t alpha : {255u, 128u, 13u}) {
            std::vector<std::uint32_t> from(kPixels), to(kPixels);
            std::vector<unsigned char> cover(kPixels), scaledCover(kPixels);
            for (int x = 0; x < kPixels; ++x) {
                from[static_cast<std::size_t>(x)] = randomPixel(random);
                to[static_cast<std::size_t>(x)] = randomPixel(random);
                cover[static_cast<std::size_t>(x)] = randomCover(random);
                const std::uint32_t t = cover[static_cast<std::size_t>(x)] * alpha + 0x80;
                scaledCover[static_cast<std::size_t>(x)] = static_cast<unsigned char>((t + (t >> 8)) >> 8);
            }
            const std::vector<std::uint32_t> expected = cairoBlend(mode, from, scaledCover, to);
            std::vector<std::uint32_t> ours = to;
            blendRow(mode, from.data(), cover.data(), alpha, kPixels, ours.data());
            int worst = 0, worstAt = 0, invalid = 0;
            for (int x = 0; x < kPixels; ++x) {
                if (!premultiplied(ours[static_cast<std::size_t>(x)]))
                    ++invalid;
                for (int shift = 0; shift < 32; shift += 8) {
                    const int difference =
                        std::abs(static_cast<int>((ours[static_cast<std::size_t>(x)] >> shift) & 0xFF) -
                                 static_cast<int>((expected[static_cast<std::size_t>(x)] >> shift) & 0xFF));
                    if (difference > worst) {
                        worst = difference;
                        worstAt = x;
                    }
                }
            }
            EXPECT_EQ(invalid, 0) << "mode " << mode << ": pixels with more colour than alpha";
            const auto at = static_cast<std::size_t>(worstAt);
            // Colour dodge and burn divide, and pixman rounds the quotient a little differently.
            const int tolerance = mode == 6 || mode == 7 ? 2 : 1;
            EXPECT_LE(worst, tolerance) << "mode " << mode << ", opacity " << alpha << ": source " << hex(from[at])
                                        << " onto " << hex(to[at]) << " with cover " << int{cover[at]} << " gives "
                                        << hex(ours[at]) << ", cairo " << hex(expected[at]);
        }
    }
}

}  // namespace
