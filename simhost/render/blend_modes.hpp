#pragma once

// Blend modes worked out here rather than by cairo. cairo composites a pattern in any mode but multiply (and
// normal) through pixman's general path, which fetches and blends one pixel at a time: a random design's
// fill in the hue mode took longer than all the rest of its picture. The renderer samples the tile itself
// and blends the samples into the page with these, using pixman's arithmetic, so that a picture looks the
// same whichever way a fill went.

#include <cstdint>

namespace simhost::render::detail {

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
