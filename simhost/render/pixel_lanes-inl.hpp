// The PNG renderer's vector types: as many premultiplied ARGB pixels as the processor's widest registers hold,
// and the arithmetic on them, written once for every width. pixel_stages.cpp compiles this header once per
// instruction set (Highway's foreach_target) and picks the widest the processor has when the program runs.
//
// Every operation is pixman's integer arithmetic, lane by lane: no lane depends on another, so every width
// draws the same picture, bit for bit. Each pixel's channels are worked two at a time in the 16-bit halves of
// its lane (blue and red in one word, green and alpha in the other), where a product of two channels, or of a
// channel and a weight up to 256, fits.

// eachGroup's steps are lambdas marked so, to be inlined into its loop: a walk's positions then stay in the
// processor's registers from one group to the next.
#ifndef SIMHOST_INLINE_STEP
#define SIMHOST_INLINE_STEP __attribute__((always_inline))
#endif

// Highway's per-target include guard: the header is read again for each instruction set.
#if defined(SIMHOST_RENDER_PIXEL_LANES_INL_HPP) == defined(HWY_TARGET_TOGGLE)
#ifdef SIMHOST_RENDER_PIXEL_LANES_INL_HPP
#undef SIMHOST_RENDER_PIXEL_LANES_INL_HPP
#else
#define SIMHOST_RENDER_PIXEL_LANES_INL_HPP
#endif

#include <hwy/highway.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

HWY_BEFORE_NAMESPACE();
namespace simhost::render::HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

using PixelTag = hn::ScalableTag<std::uint32_t>;
using Pixels = hn::Vec<PixelTag>;
// The same bits as 16-bit lanes, two channels to a pixel.
using ChannelTag = hn::Repartition<std::uint16_t, PixelTag>;
using Channels = hn::Vec<ChannelTag>;
// One coverage byte to a pixel.
using CoverTag = hn::Rebind<std::uint8_t, PixelTag>;
// Fixed-point positions and raster indices, one to a pixel.
using PlaceTag = hn::Rebind<std::int32_t, PixelTag>;
using Places = hn::Vec<PlaceTag>;

// Pixels in one vector, at most: what a group of pixels held outside the registers is sized by.
constexpr std::size_t kMostLanes = hn::MaxLanes(PixelTag());

HWY_INLINE std::size_t lanes() {
    return hn::Lanes(PixelTag());
}

// A pixel's blue and red (`low`) and green and alpha (`high`), each channel in the low byte of a 16-bit half.
struct Split {
    Channels low, high;
};

HWY_INLINE Split split(Pixels p) {
    const PixelTag d;
    const ChannelTag dc;
    return {hn::BitCast(dc, hn::And(p, hn::Set(d, 0x00FF00FFu))), hn::ShiftRight<8>(hn::BitCast(dc, p))};
}

// The pixels again from channels of at most 255.
HWY_INLINE Pixels joined(Channels low, Channels high) {
    const PixelTag d;
    return hn::BitCast(d, hn::Or(low, hn::ShiftLeft<8>(high)));
}

// Each pixel's alpha in both halves of its lane.
HWY_INLINE Channels alphas(Pixels p) {
    const Pixels a = hn::ShiftRight<24>(p);
    return hn::BitCast(ChannelTag(), hn::Or(a, hn::ShiftLeft<16>(a)));
}

// x · a / 255 on every channel, rounded as pixman rounds it: (t + t / 256) / 256 with t = x · a + 128, which
// is the high half of t · 257.
HWY_INLINE Channels product(Channels x, Channels a) {
    const ChannelTag dc;
    return hn::MulHigh(hn::Add(hn::Mul(x, a), hn::Set(dc, std::uint16_t{0x80})),
                       hn::Set(dc, std::uint16_t{0x0101}));
}

HWY_INLINE bool opaque(Pixels p) {
    const PixelTag d;
    const Pixels alpha = hn::Set(d, 0xFF000000u);
    return hn::AllTrue(d, hn::Eq(hn::And(p, alpha), alpha));
}

// Every channel scaled by `cover` (0 to 255 in both halves of each lane), as detail::scaled does.
HWY_INLINE Pixels scaled(Pixels p, Channels cover) {
    const Split s = split(p);
    return joined(product(s.low, cover), product(s.high, cover));
}

// s multiply d, premultiplied: s · (1 − αd) + d · (1 − αs) + s · d, each product rounded and each sum
// saturated as pixman does. Where both sides are opaque, as most pixels of a page are, the "1 − α" terms are
// zero and one product per channel gives the same result.
HWY_INLINE Pixels multiplied(Pixels s, Pixels d) {
    const ChannelTag dc;
    const Split ss = split(s), ds = split(d);
    if (opaque(s) && opaque(d))
        return joined(product(ds.low, ss.low), product(ds.high, ss.high));
    const Channels full = hn::Set(dc, std::uint16_t{255});
    const Channels sInverse = hn::Sub(full, alphas(s)), dInverse = hn::Sub(full, alphas(d));
    auto blend = [&](Channels sc, Channels dch) {
        const Channels sum = hn::Min(hn::Add(product(sc, dInverse), product(dch, sInverse)), full);
        return hn::Min(hn::Add(sum, product(dch, sc)), full);
    };
    return joined(blend(ss.low, ds.low), blend(ss.high, ds.high));
}

// a + (b − a) · f / 256 on every channel, `f` each lane's weight (0 to 256) in both halves. a · (256 − f) +
// b · f is 256 · a + (b − a) · f, which lies within 0 to 65280: 16-bit arithmetic that wraps gives it exactly.
HWY_INLINE Pixels mixed(Pixels a, Pixels b, Channels f) {
    const PixelTag d;
    const ChannelTag dc;
    const Pixels high = hn::Set(d, 0xFF00FF00u);
    const Split as = split(a), bs = split(b);
    const Channels rb = hn::ShiftRight<8>(hn::Add(hn::Mul(hn::Sub(bs.low, as.low), f), hn::ShiftLeft<8>(as.low)));
    const Channels ag = hn::Add(hn::Mul(hn::Sub(bs.high, as.high), f), hn::BitCast(dc, hn::And(a, high)));
    return hn::Or(hn::BitCast(d, rb), hn::And(hn::BitCast(d, ag), high));
}

// The weights of 16.16 positions (8 bits of their fraction), each in both halves of its lane.
HWY_INLINE Channels weights(Places positions) {
    const PlaceTag di;
    const Places f = hn::And(hn::ShiftRight<8>(positions), hn::Set(di, 0xFF));
    return hn::BitCast(ChannelTag(), hn::Or(f, hn::ShiftLeft<16>(f)));
}

// 64-bit loads at 32-bit indices counted in pixels. Highway 1.0.3 gathers 64-bit lanes only at 64-bit offsets,
// which costs each gather a widening of its indices; AVX2 and AVX-512 take 32-bit indices themselves, and a
// picture's large tiles wait on these loads more than on anything else.
template <class D64>
HWY_INLINE hn::Vec<D64> pixelPairsAt(D64 d64, const std::uint32_t* pixels,
                                     hn::Vec<hn::Rebind<std::int32_t, D64> > index) {
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    return hn::Vec<D64>{_mm512_i32gather_epi64(index.raw, pixels, 4)};
#elif HWY_TARGET == HWY_AVX2
    return hn::Vec<D64>{_mm256_i32gather_epi64(reinterpret_cast<const long long*>(pixels), index.raw, 4)};
#else
    const hn::RebindToSigned<D64> di64;
    return hn::GatherOffset(d64, reinterpret_cast<const std::uint64_t*>(pixels),
                            hn::ShiftLeft<2>(hn::PromoteTo(di64, index)));
#endif
}

// The pixel at each index and its right neighbour, as the left pixels and the right ones: each pair is one
// 64-bit load.
HWY_INLINE void pairs(const std::uint32_t* pixels, Places index, Pixels& left, Pixels& right) {
    const PixelTag d;
    const hn::Repartition<std::uint64_t, PixelTag> d64;
    const hn::Half<PlaceTag> dh;
    const auto first = pixelPairsAt(d64, pixels, hn::LowerHalf(dh, index));
    const auto second = pixelPairsAt(d64, pixels, hn::UpperHalf(dh, index));
    left = hn::ConcatEven(d, hn::BitCast(d, second), hn::BitCast(d, first));
    right = hn::ConcatOdd(d, hn::BitCast(d, second), hn::BitCast(d, first));
}

// Each pixel's coverage byte, 0 to 255, in both halves of its lane.
HWY_INLINE Channels covers(const unsigned char* cover) {
    const PixelTag d;
    const Pixels c = hn::PromoteTo(d, hn::LoadU(CoverTag(), cover));
    return hn::BitCast(ChannelTag(), hn::Or(c, hn::ShiftLeft<16>(c)));
}

// Whether a group's coverage bytes are all `value`.
HWY_INLINE bool allCovers(const unsigned char* cover, unsigned char value) {
    const CoverTag d8;
    return hn::AllTrue(d8, hn::Eq(hn::LoadU(d8, cover), hn::Set(d8, value)));
}

// Samples scaled by their pixels' coverage where the shape does not cover them whole.
HWY_INLINE Pixels coveredPart(Pixels samples, const unsigned char* cover) {
    return allCovers(cover, 0xFF) ? samples : scaled(samples, covers(cover));
}

// eachGroup's last group, shorter than the others.
template <class Step, class... From, std::size_t... kRow>
HWY_INLINE void lastGroup(std::size_t count, const unsigned char* cover, std::uint32_t* to, Step& step,
                          std::index_sequence<kRow...>, From... from) {
    HWY_ALIGN std::uint32_t pixels[kMostLanes] = {};
    [[maybe_unused]] HWY_ALIGN std::uint32_t rows[sizeof...(From) + 1][kMostLanes] = {};
    unsigned char coverage[kMostLanes] = {};
    std::memcpy(pixels, to, count * 4);
    if (cover != nullptr)
        std::memcpy(coverage, cover, count);
    (std::memcpy(rows[kRow], from, count * 4), ...);
    step(cover == nullptr ? nullptr : coverage, pixels, static_cast<const std::uint32_t*>(rows[kRow])...);
    std::memcpy(to, pixels, count * 4);
}

// `step(cover, to, from...)` for the groups of lanes() pixels of a row, from its start on as far as `width`
// goes: every pixel through the same vector code. `cover` may be null, for rows that have none, and `from...`
// are rows read alongside `to`. The last group, when the row is no multiple of it, is worked in copies of the
// rows, clear and uncovered beyond the row, so that nothing past the row is read or written.
template <class Step, class... From>
HWY_INLINE void eachGroup(int width, const unsigned char* cover, std::uint32_t* to, Step step, From... from) {
    const auto n = static_cast<int>(lanes());
    int x = 0;
    for (; x + n <= width; x += n)
        step(cover == nullptr ? nullptr : cover + x, to + x, (from + x)...);
    if (x < width)
        lastGroup(static_cast<std::size_t>(width - x), cover == nullptr ? nullptr : cover + x, to + x, step,
                  std::index_sequence_for<From...>(), (from + x)...);
}

}  // namespace simhost::render::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
