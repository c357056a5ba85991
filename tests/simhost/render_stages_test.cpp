/*
 * Compares the vectorised pixel stages in render::detail with scalar reference arithmetic written
 * here, one pixel at a time. Each check runs under every instruction set that vectorTargets lists,
 * selected through useVectorTarget. Row widths sit around each vector width, so rows ending inside
 * a vector group are exercised. Inputs are deterministic premultiplied pixels and coverage runs.
 * The tests cover the listing of targets, multiplyRun with repeated layers, tile sampling along
 * planes and lines with fixed-point 16.16 coordinates, and the whole-pixel, mixLines, layOnWhite
 * and multiplyAndClear helpers.
 */
#include <gtest/gtest.h>

#ifdef SIMHOST_HAVE_CAIRO
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/host_error.hpp"
#include "render/blend_modes.hpp"
#include "render/pixel_stages.hpp"

namespace {

namespace detail = simhost::render::detail;
using detail::Coordinate;
using detail::RowUse;

// The reference arithmetic, one pixel at a time, channel by channel, as pixman writes it.
std::uint32_t multipliedOne(std::uint32_t s, std::uint32_t d) {
    // All four channels, alpha included, get min(255, s·(255−da)/255 + d·(255−sa)/255) + s·d/255,
    // clamped again to 255. When both pixels are opaque the inverses are zero, so each channel is
    // the product term alone.
    const std::uint32_t sInverse = 255 - (s >> 24), dInverse = 255 - (d >> 24);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
        const std::uint32_t sum =
            std::min(255u, detail::divideBy255(sc * dInverse) + detail::divideBy255(dc * sInverse));
        out |= std::min(255u, sum + detail::divideBy255(dc * sc)) << shift;
    }
    return out;
}

// Each channel is a linear mix weighted `f` out of 256, floored. For example, with 10 and 20 at f
// = 128: (10·128 + 20·128) >> 8 = 3840 >> 8 = 15.
std::uint32_t mixedOne(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t ac = (a >> shift) & 0xff, bc = (b >> shift) & 0xff;
        out |= ((ac * (256 - f) + bc * f) >> 8) << shift;
    }
    return out;
}

// Premultiplied pixels of every kind a page holds: opaque runs (long enough for the widest chains), clear
// runs, and pixels half covered, with channels up to their alpha and at the extremes.
std::vector<std::uint32_t> pixelsOf(std::size_t count, std::uint32_t seed, bool opaqueOnly = false) {
    std::vector<std::uint32_t> out(count);
    // The seed is spread by a multiply, and each `next` takes a multiply-add step and returns the
    // top 24 bits of the state.
    std::uint32_t state = seed * 2654435761u + 1;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (std::size_t i = 0; i < count; ++i) {
        // The kind changes every 70 pixels, cycling opaque, clear and partial from a point set by
        // the seed. For example, seed 1 gives clear pixels for 0..69 and partial ones for 70..139.
        // `opaqueOnly` forces the opaque kind everywhere.
        const auto kind = opaqueOnly ? 0 : static_cast<std::uint32_t>((i / 70 + seed) % 3);
        const std::uint32_t alpha = kind == 0 ? 255 : kind == 1 ? 0 : next() % 256;
        std::uint32_t p = alpha << 24;
        for (int shift = 0; shift < 24; shift += 8)
            p |= (alpha == 0 ? 0 : next() % (alpha + 1)) << shift;
        out[i] = p;
    }
    return out;
}

// Coverage in runs: whole, none, and partial values including 1 and 254.
std::vector<unsigned char> coverOf(std::size_t count, std::uint32_t seed) {
    std::vector<unsigned char> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The run changes every 80 pixels among whole, none and partial. For example, seed 8
        // starts partial, with 8 at pixel 0 and 45 at pixel 1.
        const std::size_t run = (i / 80 + seed) % 3;
        out[i] = run == 0 ? 255 : run == 1 ? 0 : static_cast<unsigned char>((i * 37 + seed) % 256);
    }
    return out;
}

// Row lengths around every vector width (4, 8 and 16 pixels, and the four-group chains of each), so that
// every width meets rows that end inside a group.
constexpr int kWidths[] = {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 65, 127, 200};

// Runs `check` once with each instruction set this processor has, widest first, then goes back to the widest.
template <class Check>
void withEveryTarget(Check check) {
    for (const detail::VectorTarget& target : detail::vectorTargets()) {
        SCOPED_TRACE(target.name + ", " + std::to_string(target.pixels) + " pixels at a time");
        // The target is selected before `check` runs, so the stages it calls dispatch through that
        // instruction set.
        detail::useVectorTarget(target.name);
        check();
    }
    detail::useVectorTarget("");
}

TEST(PixelStages, TheProcessorsInstructionSetsAreListedWidestFirst) {
    const std::vector<detail::VectorTarget> targets = detail::vectorTargets();
    ASSERT_FALSE(targets.empty());
    // The plain 128-bit code runs anywhere, so every processor can compare it with its own.
    EXPECT_EQ(targets.back().name, "EMU128");
    EXPECT_EQ(targets.back().pixels, 4);
    for (std::size_t i = 1; i < targets.size(); ++i)
        EXPECT_GE(targets[i - 1].pixels, targets[i].pixels) << targets[i].name;
    EXPECT_THROW(detail::useVectorTarget("NEON"), simhost::HostError);
}

TEST(PixelStages, MultiplyRunsGiveThePixmanResultAtEveryWidth) {
    struct Case {
        const char* what;
        bool opaqueSamples, opaquePage, clearPage, wholeCover;
    };
    const Case cases[] = {
        {"opaque over opaque, covered whole (the side-by-side chains)", true, true, false, true},
        {"opaque over clear, covered whole", true, false, true, true},
        {"opaque over a mixed page, covered in part", true, false, false, false},
        {"mixed samples over a mixed page, covered in part", false, false, false, false},
    };
    for (const Case& c : cases)
        for (int width : kWidths)
            for (int times : {1, 2, 9}) {
                SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(width) + " pixels, " +
                             std::to_string(times) + " layers");
                const auto samples = pixelsOf(static_cast<std::size_t>(width), 1, c.opaqueSamples);
                auto page = c.clearPage ? std::vector<std::uint32_t>(static_cast<std::size_t>(width), 0)
                                        : pixelsOf(static_cast<std::size_t>(width), 2, c.opaquePage);
                const auto cover = c.wholeCover ? std::vector<unsigned char>(static_cast<std::size_t>(width), 255)
                                                : coverOf(static_cast<std::size_t>(width), 3);
                // In the reference, uncovered pixels keep their page value and covered ones
                // multiply `scaled(sample, cover)` into the page `times` times.
                std::vector<std::uint32_t> expected = page;
                for (int x = 0; x < width; ++x) {
                    if (cover[x] == 0)
                        continue;
                    // The scaling is the library's own, so only the multiplying chains are
                    // compared with the reference.
                    const std::uint32_t s = detail::scaled(samples[x], cover[x]);
                    for (int k = 0; k < times; ++k)
                        expected[x] = multipliedOne(s, expected[x]);
                }
                withEveryTarget([&] {
                    std::vector<std::uint32_t> to = page;
                    detail::multiplyRun(samples.data(), width, cover.data(), times, to.data());
                    EXPECT_EQ(to, expected);
                });
            }
}

// A raster of `width` × `height` pixels, padded as TileWalk pads it: first column after the last, first row
// after the last.
struct Raster {
    int width, height;
    std::vector<std::uint32_t> padded;

    // The pitch is `w + 1`, and the extra column and row repeat column 0 and row 0. For example,
    // 37 × 23 becomes 38 × 24 = 912 words, with padded(37, y) equal to pixel (0, y).
    Raster(int w, int h) : width(w), height(h) {
        const auto pixels = pixelsOf(static_cast<std::size_t>(w * h), 5);
        for (int y = 0; y <= h; ++y) {
            for (int x = 0; x <= w; ++x)
                padded.push_back(pixels[static_cast<std::size_t>((y % h) * w + x % w)]);
        }
    }
    // `x` may reach `width` and `y` may reach `height`, the padding, but no further.
    std::uint32_t at(std::int64_t x, std::int64_t y) const {
        return padded[static_cast<std::size_t>(y * (width + 1) + x)];
    }
};

TEST(PixelStages, TileWalksSampleAsTheReferenceAtEveryWidth) {
    const Raster raster(37, 23);
    // Periods are in 16.16 fixed point: 37 pixels is 37 << 16.
    const std::int64_t periodU = std::int64_t{raster.width} << 16, periodV = std::int64_t{raster.height} << 16;
    struct Steps {
        const char* what;
        std::int64_t startU, startV, stepU, stepV;
    };
    // Steps up to a period minus a little: a period wrapped is a step backwards.
    const Steps steps[] = {
        {"turned, between pixels", 0x12345, 0x3456, 0x9A00, 0x5300},
        {"turned backwards, wrapping", periodU - 0x100, 0x10000, periodU - 0x17000, periodV - 0x2480},
        {"squeezed, several pixels a step", 0x7F00, periodV - 1, 0x3C000, 0x10080},
    };
    for (const Steps& s : steps)
        for (int width : kWidths)
            for (RowUse use : {RowUse::Multiply, RowUse::Sample}) {
                SCOPED_TRACE(std::string(s.what) + ", " + std::to_string(width) + " pixels");
                const auto page = pixelsOf(static_cast<std::size_t>(width), 7);
                const auto cover = coverOf(static_cast<std::size_t>(width), 8);
                std::vector<std::uint32_t> expected = page;
                Coordinate u{s.startU, s.stepU, periodU}, v{s.startV, s.stepV, periodV};
                for (int x = 0; x < width; ++x, u.next(), v.next()) {
                    // The whole pixel is `at >> 16` and the weight is the top eight bits of the
                    // fraction. For example, at = 0x12345 gives pixel 1 and weight 0x23 = 35.
                    const std::int64_t cx = u.at >> 16, cy = v.at >> 16;
                    const auto fx = static_cast<std::uint32_t>((u.at >> 8) & 0xFF),
                               fy = static_cast<std::uint32_t>((v.at >> 8) & 0xFF);
                    // Bilinear: two mixes along x in rows cy and cy + 1, then one along y. The
                    // raster's padding supplies cx + 1 and cy + 1 at the right and bottom edges.
                    const std::uint32_t sample =
                        mixedOne(mixedOne(raster.at(cx, cy), raster.at(cx + 1, cy), fx),
                                 mixedOne(raster.at(cx, cy + 1), raster.at(cx + 1, cy + 1), fx), fy);
                    if (cover[x] != 0)
                        expected[x] = use == RowUse::Sample
                                          ? sample
                                          : multipliedOne(detail::scaled(sample, cover[x]), page[x]);
                }
                withEveryTarget([&] {
                    std::vector<std::uint32_t> to = page;
                    // The pitch passed is `width + 1`, the padded row length.
                    detail::planeRow(use, raster.padded.data(), raster.width + 1, {s.startU, s.stepU, periodU},
                                     {s.startV, s.stepV, periodV}, width, cover.data(), to.data());
                    // Multiplying leaves uncovered pixels as they were; samples may go anywhere there.
                    for (int x = 0; x < width; ++x) {
                        if (cover[x] != 0 || use == RowUse::Multiply) {
                            ASSERT_EQ(to[x], expected[x]) << "plane, pixel " << x;
                        }
                    }
                    // The first row of the raster as a line: the same samples with v held at zero.
                    to = page;
                    detail::lineRow(use, true, raster.padded.data(), {s.startU, s.stepU, periodU}, width,
                                    cover.data(), to.data());
                    // The line's reference mixes two neighbours of row 0 along u alone.
                    Coordinate along{s.startU, s.stepU, periodU};
                    for (int x = 0; x < width; ++x, along.next()) {
                        const std::int64_t cx = along.at >> 16;
                        const std::uint32_t sample = mixedOne(raster.at(cx, 0), raster.at(cx + 1, 0),
                                                              static_cast<std::uint32_t>((along.at >> 8) & 0xFF));
                        const std::uint32_t want = use == RowUse::Sample
                                                       ? sample
                                                       : multipliedOne(detail::scaled(sample, cover[x]), page[x]);
                        if (cover[x] != 0 || use == RowUse::Multiply) {
                            ASSERT_EQ(to[x], want) << "line, pixel " << x;
                        }
                    }
                });
            }
}

TEST(PixelStages, RowsOfWholePixelsMixesAndTheWhitePageAtEveryWidth) {
    const Raster raster(29, 2);
    for (int width : kWidths) {
        SCOPED_TRACE(std::to_string(width) + " pixels");
        const auto page = pixelsOf(static_cast<std::size_t>(width), 11);
        const std::vector<unsigned char> whole(static_cast<std::size_t>(width), 255);
        const std::int64_t period = std::int64_t{raster.width} << 16;
        std::vector<std::uint32_t> read(static_cast<std::size_t>(width)), white(page), multipliedPage(page);
        // The start and step have zero fraction, so each pixel read is one raster pixel unmixed.
        // This is the reference for the whole-pixel walk: 3, 8, 13 and on along row 0.
        Coordinate along{3 << 16, 5 << 16, period};
        for (int x = 0; x < width; ++x, along.next())
            read[x] = raster.at(along.at >> 16, 0);
        for (int x = 0; x < width; ++x) {
            // Laying a pixel on opaque white adds 255 − alpha to each colour channel and sets
            // alpha to 255. A channel never exceeds its alpha, so no sum carries into the next
            // byte. For example, alpha 0x80 with red 0x40 gives red 0xBF.
            const std::uint32_t uncovered = 255 - (page[x] >> 24);
            white[x] = 0xFF000000u | (page[x] + (uncovered << 16 | uncovered << 8 | uncovered));
            multipliedPage[x] = multipliedOne(page[x], page[x]);
        }
        withEveryTarget([&] {
            std::vector<std::uint32_t> to(static_cast<std::size_t>(width), 0);
            detail::lineRow(RowUse::Sample, false, raster.padded.data(), {3 << 16, 5 << 16, period}, width,
                            whole.data(), to.data());
            EXPECT_EQ(to, read);
            // Only the range is written, and the rows are read no further than it.
            std::vector<std::uint32_t> mixedOut(static_cast<std::size_t>(width), 0xDEADBEEFu);
            // The second row is the page shifted by one, with weight 77 over [1, width − 1). Pixel
            // x mixes page[x] with page[x + 1], and at width 1 the range is empty, so nothing is
            // written.
            detail::mixLines(page.data(), page.data() + 1, 77, 1, width - 1, mixedOut.data());
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(mixedOut[x], x >= 1 && x < width - 1 ? mixedOne(page[x], page[x + 1], 77) : 0xDEADBEEFu)
                    << "pixel " << x;
            to = page;
            detail::layOnWhite(to.data(), width);
            EXPECT_EQ(to, white);
            std::vector<std::uint32_t> from = page;
            to = page;
            // `to` receives `from` multiplied into it, and `from` must be zeroed afterwards.
            detail::multiplyAndClear(from.data(), to.data(), width);
            EXPECT_EQ(to, multipliedPage);
            EXPECT_EQ(from, std::vector<std::uint32_t>(static_cast<std::size_t>(width), 0));
        });
    }
}

}  // namespace
#endif
