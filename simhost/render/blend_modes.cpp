/*
 * Blends one row of premultiplied ARGB source pixels into a page row in one of the document's
 * sixteen modes. blendRow picks a per-channel part or a whole-pixel blend by mode number, and
 * blendPixels then runs it over the row. blendPixels first scales each source pixel by its cover
 * and by the row's alpha, and it leaves the page alone where that cover is 0 or the scaled source
 * is clear. The separable modes are worked in integers in units of 1/65025, while soft light and
 * the four non-separable modes are worked in floating point. Any mode outside 1 to 15 draws as
 * source over page.
 */
#include "blend_modes.hpp"

#include <algorithm>
#include <cmath>

namespace simhost::render::detail {

namespace {

// The 8-bit channel at bit offset `shift` of an ARGB word: 0 blue, 8 green, 16 red, 24 alpha.
inline std::uint32_t channel(std::uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

// Each colour channel of a separable mode: d · (1 − αs) + s · (1 − αd) + B, where B(d, αd, s, αs) is the
// mode's own part, all in units of 1/(255 · 255), clamped and rounded as pixman does.
template <class Part>
inline std::uint32_t separable(std::uint32_t s, std::uint32_t d, Part part) {
    // Most of a page is opaque on both sides, where the "1 − α" terms are zero.
    if ((s & d) >= 0xFF000000u) {
        // `s & d` reaches 0xFF000000 only when both alpha bytes are 0xFF, so alpha stays 255 and
        // each channel is its part alone; for example, multiply of channels 128 and 255 gives
        // 32640, and divideBy255 of that gives 128.
        std::uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::int32_t sum = part(static_cast<std::int32_t>(channel(d, shift)), 255,
                                          static_cast<std::int32_t>(channel(s, shift)), 255);
            // The clamp keeps the sum within divideBy255's range, so each channel ends within 0 to
            // 255.
            out |= divideBy255(static_cast<std::uint32_t>(std::clamp(sum, 0, 65025))) << shift;
        }
        return out;
    }
    const auto sa = static_cast<std::int32_t>(s >> 24), da = static_cast<std::int32_t>(d >> 24);
    // Result alpha αs + αd − αs·αd in 1/65025 units; for example, sa 128 over da 255 gives 65025 +
    // 32640 − 32640, which is alpha 255.
    std::uint32_t out =
        divideBy255(static_cast<std::uint32_t>(std::clamp(da * 255 + sa * 255 - sa * da, 0, 65025))) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const auto sc = static_cast<std::int32_t>(channel(s, shift)),
                   dc = static_cast<std::int32_t>(channel(d, shift));
        // The first term shows the backdrop where the source is clear, and the second shows the
        // source where the backdrop is clear.
        const std::int32_t sum = (255 - sa) * dc + (255 - da) * sc + part(dc, da, sc, sa);
        out |= divideBy255(static_cast<std::uint32_t>(std::clamp(sum, 0, 65025))) << shift;
    }
    return out;
}

// The mode's own part for soft light, worked in floating point as pixman works it.
std::int32_t softLight(std::int32_t dc, std::int32_t da, std::int32_t sc, std::int32_t sa) {
    // Channels and alphas as fractions of 1.
    const float d = static_cast<float>(dc) / 255.0f, ad = static_cast<float>(da) / 255.0f,
                s = static_cast<float>(sc) / 255.0f, as = static_cast<float>(sa) / 255.0f;
    float r;
    // A darkening source (2s below αs) scales the backdrop down; when ad is 0 every branch falls
    // back to d·as, which keeps the divisions by ad from seeing zero.
    if (2 * s < as) {
        r = ad == 0 ? d * as : d * as - d * (ad - d) * (as - 2 * s) / ad;
    } else if (ad == 0) {
        r = d * as;
    } else if (4 * d <= ad) {
        // A dark backdrop (4d at most ad) takes the polynomial, and a lighter one takes the square
        // root.
        r = d * as + (2 * s - as) * d * ((16 * d / ad - 12) * d / ad + 3);
    } else {
        r = d * as + (std::sqrt(d * ad) - d) * (2 * s - as);
    }
    // Back to 1/65025 units, rounded to the nearest.
    return static_cast<std::int32_t>(r * 65025 + 0.5f);
}

// The non-separable modes work on a pixel's colour as a whole, premultiplied: r, g, b in 0 to 1 times an
// alpha.
struct Colour {
    // Premultiplied red, green and blue, in that order.
    float c[3];
};

float luminosity(const Colour& x) {
    return 0.3f * x.c[0] + 0.59f * x.c[1] + 0.11f * x.c[2];
}

float saturation(const Colour& x) {
    return std::max({x.c[0], x.c[1], x.c[2]}) - std::min({x.c[0], x.c[1], x.c[2]});
}

// `x` moved to luminosity `l`, then brought back within 0 to `alpha` along the line through grey.
void setLuminosity(Colour& x, float alpha, float l) {
    // Every channel moves by the same amount, so the luminosity becomes `l`; the two clips below
    // then pull any channel outside 0 to `alpha` back towards that luminosity.
    const float delta = l - luminosity(x);
    for (float& v : x.c)
        v += delta;
    const float lum = luminosity(x);
    const float low = std::min({x.c[0], x.c[1], x.c[2]}), high = std::max({x.c[0], x.c[1], x.c[2]});
    // The lowest channel is brought to 0 by scaling towards `lum`; when every channel equals `lum`
    // the guard sets them to 0 instead of dividing by zero.
    if (low < 0) {
        for (float& v : x.c)
            v = lum - low == 0 ? 0 : lum + (v - lum) * lum / (lum - low);
    }
    // The highest channel is brought to `alpha` in the same way.
    if (high > alpha) {
        for (float& v : x.c)
            v = high - lum == 0 ? alpha : lum + (v - lum) * (alpha - lum) / (high - lum);
    }
}

// `x` given saturation `s`, keeping which channel is largest, middle and smallest.
void setSaturation(Colour& x, float s) {
    // Three compare-and-swaps order the pointers so that *low ≤ *middle ≤ *high, while the
    // channels themselves stay in place.
    float* low = &x.c[0];
    float* middle = &x.c[1];
    float* high = &x.c[2];
    if (*middle < *low)
        std::swap(low, middle);
    if (*high < *middle)
        std::swap(middle, high);
    if (*middle < *low)
        std::swap(low, middle);
    // A grey colour (all channels equal) has no hue to keep, so every channel becomes 0.
    if (*high > *low) {
        *middle = (*middle - *low) * s / (*high - *low);
        *high = s;
    } else {
        *middle = *high = 0;
    }
    *low = 0;
}

template <int kMode>
std::uint32_t nonSeparable(std::uint32_t s, std::uint32_t d) {
    // Alphas as fractions of 1.
    const float sa = static_cast<float>(s >> 24) / 255.0f, da = static_cast<float>(d >> 24) / 255.0f;
    Colour sc{}, dc{};
    for (int k = 0; k < 3; ++k) {
        // k = 0 reads red (shift 16), 1 green, 2 blue.
        sc.c[k] = static_cast<float>(channel(s, 16 - 8 * k)) / 255.0f;
        dc.c[k] = static_cast<float>(channel(d, 16 - 8 * k)) / 255.0f;
    }
    Colour blend{};
    // Each side's colour is scaled by the other's alpha, so the blend is in units of sa·da and may
    // reach at most `sa * da` in any channel.
    auto scaledBy = [](const Colour& x, float a) { return Colour{{x.c[0] * a, x.c[1] * a, x.c[2] * a}}; };
    if constexpr (kMode == 12) {  // hue: the source's hue, the backdrop's saturation and luminosity
        blend = scaledBy(sc, da);
        setSaturation(blend, saturation(dc) * sa);
        setLuminosity(blend, sa * da, luminosity(dc) * sa);
    } else if constexpr (kMode == 13) {  // saturation: the source's
        blend = scaledBy(dc, sa);
        setSaturation(blend, saturation(sc) * da);
        setLuminosity(blend, sa * da, luminosity(dc) * sa);
    } else if constexpr (kMode == 14) {  // colour: the source's hue and saturation
        blend = scaledBy(sc, da);
        setLuminosity(blend, sa * da, luminosity(dc) * sa);
    } else {  // luminosity: the source's
        blend = scaledBy(dc, sa);
        setLuminosity(blend, sa * da, luminosity(sc) * da);
    }
    auto toByte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v * 255 + 0.5f, 0.0f, 255.0f)); };
    // The same formula as the separable modes, in floats: source times (1 − da), plus backdrop
    // times (1 − sa), plus the blend, each rounded and clamped to a byte.
    std::uint32_t out = toByte(sa + da - sa * da) << 24;
    for (int k = 0; k < 3; ++k)
        out |= toByte(sc.c[k] * (1 - da) + dc.c[k] * (1 - sa) + blend.c[k]) << (16 - 8 * k);
    return out;
}

// s over d: s + d · (1 − αs), each channel saturated.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
    // The backdrop is scaled by 1 − αs with pixman's rounding, and every channel, alpha included,
    // is then added to the source's and saturated at 255.
    const std::uint32_t under = scaled(d, 255 - (s >> 24));
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::min(255u, channel(s, shift) + channel(under, shift)) << shift;
    return out;
}

template <class Blend>
void blendPixels(const std::uint32_t* from, const unsigned char* cover, std::uint32_t alpha, int width,
                 std::uint32_t* to, Blend blend) {
    for (int x = 0; x < width; ++x) {
        if (cover[x] == 0)
            continue;
        // The cover and the row alpha are combined into one mask; for example, cover 128 with
        // alpha 128 gives divideBy255(16384) = 64, and an alpha of 255 skips the division.
        const std::uint32_t m = alpha == 255 ? cover[x] : divideBy255(cover[x] * alpha);
        // A full mask takes the pixel as it is.
        const std::uint32_t s = m == 255 ? from[x] : scaled(from[x], m);
        // A clear source leaves the page as it is in every mode.
        if (s != 0)
            to[x] = blend(s, to[x]);
    }
}

template <class Part>
void blendSeparable(const std::uint32_t* from, const unsigned char* cover, std::uint32_t alpha, int width,
                    std::uint32_t* to, Part part) {
    blendPixels(from, cover, alpha, width, to,
                [&](std::uint32_t s, std::uint32_t d) { return separable(s, d, part); });
}

// Hard light's part, which overlay also is with source and backdrop swapped.
inline std::int32_t hardLight(std::int32_t dc, std::int32_t da, std::int32_t sc, std::int32_t sa) {
    // Below half the source's alpha the part is 2·sc·dc (a doubled multiply), and above it the
    // part is a doubled screen. Case 3 calls this with source and backdrop swapped to get overlay.
    return 2 * sc < sa ? 2 * sc * dc : sa * da - 2 * (da - dc) * (sa - sc);
}

}  // namespace

void blendRow(int mode, const std::uint32_t* from, const unsigned char* cover, std::uint32_t alpha, int width,
              std::uint32_t* to) {
    using I = std::int32_t;
    switch (mode) {
        case 1:
            // Multiply.
            return blendSeparable(from, cover, alpha, width, to, [](I dc, I, I sc, I) { return sc * dc; });
        case 2:
            return blendSeparable(from, cover, alpha, width, to,
                                  [](I dc, I da, I sc, I sa) { return sc * da + dc * sa - sc * dc; });
        case 3:
            return blendSeparable(from, cover, alpha, width, to,
                                  [](I dc, I da, I sc, I sa) { return hardLight(sc, sa, dc, da); });
        case 4:
            return blendSeparable(from, cover, alpha, width, to,
                                  [](I dc, I da, I sc, I sa) { return softLight(dc, da, sc, sa); });
        case 5:
            return blendSeparable(from, cover, alpha, width, to,
                                  [](I dc, I da, I sc, I sa) { return hardLight(dc, da, sc, sa); });
        case 6:
            return blendSeparable(from, cover, alpha, width, to, [](I dc, I da, I sc, I sa) {
                // Colour dodge. A black backdrop stays black, and the part saturates at sa·da once
                // the source reaches full dodge; the `sa == sc` test also keeps the division off
                // zero.
                if (dc == 0)
                    return 0;
                if (sa * dc >= da * (sa - sc) || sa == sc)
                    return sa * da;
                return sa * (dc * sa / (sa - sc));
            });
        case 7:
            return blendSeparable(from, cover, alpha, width, to, [](I dc, I da, I sc, I sa) {
                // Colour burn. A full backdrop stays full, and the part is 0 once the source burns
                // it out; the `sc == 0` test keeps the division off zero.
                if (dc >= da)
                    return sa * da;
                if (sa * da - sa * dc >= da * sc || sc == 0)
                    return 0;
                return sa * (da - (da - dc) * sa / sc);
            });
        case 8:
            return blendSeparable(from, cover, alpha, width, to,
                                  [](I dc, I da, I sc, I sa) { return std::min(sc * da, dc * sa); });
        case 9:
            return blendSeparable(from, cover, alpha, width, to,
                                  [](I dc, I da, I sc, I sa) { return std::max(sc * da, dc * sa); });
        case 10:
            // Difference.
            return blendSeparable(from, cover, alpha, width, to,
                                  [](I dc, I da, I sc, I sa) { return std::abs(dc * sa - sc * da); });
        case 11:
            return blendSeparable(from, cover, alpha, width, to,
                                  [](I dc, I da, I sc, I sa) { return sc * da + dc * sa - 2 * sc * dc; });
        case 12:
            // Hue, saturation, colour and luminosity blend the pixel as a whole rather than
            // channel by channel.
            return blendPixels(from, cover, alpha, width, to, nonSeparable<12>);
        case 13:
            return blendPixels(from, cover, alpha, width, to, nonSeparable<13>);
        case 14:
            return blendPixels(from, cover, alpha, width, to, nonSeparable<14>);
        case 15:
            return blendPixels(from, cover, alpha, width, to, nonSeparable<15>);
        default:
            // Mode 0 and any unknown number draw as source over page.
            return blendPixels(from, cover, alpha, width, to, over);
    }
}

}  // namespace simhost::render::detail
