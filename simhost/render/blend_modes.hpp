#pragma once

// Blend modes worked out here rather than by cairo. cairo composites a pattern in any mode but multiply (and
// normal) through pixman's general path, which fetches and blends one pixel at a time: a random design's
// fill in the hue mode took longer than all the rest of its picture. The renderer samples the tile itself
// and blends the samples into the page with these, using pixman's arithmetic, so that a picture looks the
// same whichever way a fill went.

#include <cstdint>

namespace simhost::render::detail {

// x / 255 rounded as pixman rounds it, for x up to 255 · 255.
inline std::uint32_t divideBy255(std::uint32_t x) {
    x += 0x80;
    return (x + (x >> 8)) >> 8;
}

// Every channel of a premultiplied ARGB pixel times a / 255, rounded as pixman rounds: two channels at a
// time, in the 16-bit halves of a word.
inline std::uint32_t scaled(std::uint32_t pixel, std::uint32_t a) {
    std::uint32_t rb = (pixel & 0x00FF00FFu) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((pixel >> 8) & 0x00FF00FFu) * a + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// The modes a document's fill can take, in the document's numbering: normal, multiply, screen, overlay,
// soft light, hard light, colour dodge, colour burn, darken, lighten, difference, exclusion, hue, saturation,
// colour, luminosity. Other numbers draw as normal.
constexpr int kBlendModes = 16;

// `to[x]` = `from[x]`, scaled by `cover[x]` and then by `alpha` (both out of 255), blended onto `to[x]` in
// `mode`, for x below `width`; premultiplied ARGB pixels. Pixels whose cover is 0 are left as they are, and
// `from` is not read there.
void blendRow(int mode, const std::uint32_t* from, const unsigned char* cover, std::uint32_t alpha, int width,
              std::uint32_t* to);

}  // namespace simhost::render::detail
