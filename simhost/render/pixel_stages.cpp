// The pixel stages (pixel_stages.hpp), compiled once per instruction set by Highway's foreach_target and
// chosen when the program runs. The Windows builds have no renderer, and so no Highway.
#ifdef SIMHOST_HAVE_CAIRO

// The stages work a pixel's channels in 16-bit halves of its lane, which Highway's one-lane fallback cannot
// hold. With GCC before 12.3 Highway takes that fallback rather than its plain 128-bit code (EMU128), which a
// compiler fault could miscompile on some architectures (GCC bug 106322, in vectorised high multiplies); the
// stage tests hold EMU128's results to every other instruction set's, bit for bit, on this one.
#define HWY_BROKEN_EMU128 0
// Processors with SSSE3 but no SSE4 (a few of 2006 to 2011) take EMU128: one compilation the fewer.
#define HWY_DISABLED_TARGETS HWY_SSSE3

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "render/pixel_stages.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>

#include "render/pixel_lanes-inl.hpp"
#include "render/pixel_stages.hpp"

HWY_BEFORE_NAMESPACE();
namespace simhost::render::HWY_NAMESPACE {

using detail::Coordinate;
using detail::RowUse;

// lanes() positions of a coordinate, one pixel apart.
struct CoordinateLanes {
    Places at, step, period, last;

    // Starts at `c` and leaves `c` lanes() pixels on.
    explicit CoordinateLanes(Coordinate& c) {
        const PlaceTag di;
        HWY_ALIGN std::int32_t first[kMostLanes];
        for (std::size_t k = 0; k < lanes(); ++k) {
            first[k] = static_cast<std::int32_t>(c.at);
            c.next();
        }
        at = hn::Load(di, first);
        step = hn::Set(di, static_cast<std::int32_t>(static_cast<std::int64_t>(lanes()) * c.step % c.period));
        period = hn::Set(di, static_cast<std::int32_t>(c.period));
        last = hn::Set(di, static_cast<std::int32_t>(c.period - 1));
    }

    HWY_INLINE void next() {
        at = hn::Add(at, step);
        at = hn::IfThenElse(hn::Gt(at, last), hn::Sub(at, period), at);
    }
};

// What a walk does with a group's samples, `cover` not all zero.
template <RowUse kUse>
HWY_INLINE void finish(Pixels samples, const unsigned char* cover, std::uint32_t* to) {
    const PixelTag d;
    if constexpr (kUse == RowUse::Multiply)
        hn::StoreU(multiplied(coveredPart(samples, cover), hn::LoadU(d, to)), d, to);
    else
        hn::StoreU(samples, d, to);
}

template <RowUse kUse>
void planeRowOf(const std::uint32_t* pixels, std::int64_t stride, Coordinate u, Coordinate v, int width,
                const unsigned char* cover, std::uint32_t* to) {
    CoordinateLanes us(u), vs(v);
    const Places strides = hn::Set(PlaceTag(), static_cast<std::int32_t>(stride));
    const std::uint32_t* below = pixels + stride;
    eachGroup(width, cover, to, [&](const unsigned char* c, std::uint32_t* out) SIMHOST_INLINE_STEP {
        if (!allCovers(c, 0)) {
            const Places index = hn::Add(hn::ShiftRight<16>(us.at), hn::Mul(hn::ShiftRight<16>(vs.at), strides));
            Pixels topLeft, topRight, bottomLeft, bottomRight;
            pairs(pixels, index, topLeft, topRight);
            pairs(below, index, bottomLeft, bottomRight);
            const Channels fx = weights(us.at), fy = weights(vs.at);
            finish<kUse>(mixed(mixed(topLeft, topRight, fx), mixed(bottomLeft, bottomRight, fx), fy), c, out);
        }
        us.next();
        vs.next();
    });
}

void planeRow(RowUse use, const std::uint32_t* pixels, std::int64_t stride, Coordinate u, Coordinate v, int width,
              const unsigned char* cover, std::uint32_t* to) {
    if (use == RowUse::Multiply)
        planeRowOf<RowUse::Multiply>(pixels, stride, u, v, width, cover, to);
    else
        planeRowOf<RowUse::Sample>(pixels, stride, u, v, width, cover, to);
}

template <RowUse kUse, bool kBetween>
void lineRowOf(const std::uint32_t* line, Coordinate along, int width, const unsigned char* cover,
               std::uint32_t* to) {
    CoordinateLanes at(along);
    eachGroup(width, cover, to, [&](const unsigned char* c, std::uint32_t* out) SIMHOST_INLINE_STEP {
        if (!allCovers(c, 0)) {
            const Places index = hn::ShiftRight<16>(at.at);
            if constexpr (kBetween) {
                Pixels left, right;
                pairs(line, index, left, right);
                finish<kUse>(mixed(left, right, weights(at.at)), c, out);
            } else {
                finish<kUse>(hn::GatherIndex(PixelTag(), line, index), c, out);
            }
        }
        at.next();
    });
}

void lineRow(RowUse use, bool between, const std::uint32_t* line, Coordinate at, int width,
             const unsigned char* cover, std::uint32_t* to) {
    if (use == RowUse::Multiply) {
        if (between)
            lineRowOf<RowUse::Multiply, true>(line, at, width, cover, to);
        else
            lineRowOf<RowUse::Multiply, false>(line, at, width, cover, to);
    } else {
        if (between)
            lineRowOf<RowUse::Sample, true>(line, at, width, cover, to);
        else
            lineRowOf<RowUse::Sample, false>(line, at, width, cover, to);
    }
}

void mixLines(const std::uint32_t* first, const std::uint32_t* second, std::uint32_t f, std::int64_t from,
              std::int64_t to, std::uint32_t* out) {
    const PixelTag d;
    const Channels weight = hn::Set(ChannelTag(), static_cast<std::uint16_t>(f));
    eachGroup(
        static_cast<int>(to - from), nullptr, out + from,
        [&](const unsigned char*, std::uint32_t* mix, const std::uint32_t* a, const std::uint32_t* b)
            SIMHOST_INLINE_STEP { hn::StoreU(mixed(hn::LoadU(d, a), hn::LoadU(d, b), weight), d, mix); },
        first + from, second + from);
}

// `d` multiplied by `s` `times` over. Once both sides are opaque they stay so, and the channels are multiplied
// as they are, split once.
HWY_INLINE Pixels multipliedOver(Pixels s, Pixels d, int times) {
    int done = 0;
    for (; done < times && !(opaque(d) && opaque(s)); ++done)
        d = multiplied(s, d);
    if (done == times)
        return d;
    const Split ss = split(s);
    Split ds = split(d);
    for (; done < times; ++done) {
        ds.low = product(ds.low, ss.low);
        ds.high = product(ds.high, ss.high);
    }
    return joined(ds.low, ds.high);
}

// kChains groups side by side, where all are covered whole and the samples opaque, over art that is all
// opaque or all clear (after the first layer it is opaque too): each layer's product waits for the one
// before, and several chains at once keep the processor busy. Answers false, leaving `to` as it was, when
// the groups are not so.
constexpr int kChains = 4;

HWY_INLINE bool multiplyChains(const std::uint32_t* from, const unsigned char* cover, int times,
                               std::uint32_t* to) {
    const PixelTag d;
    const std::size_t n = lanes();
    Pixels s[kChains], p[kChains];
    int clear = 0;
    HWY_UNROLL(kChains)
    for (int k = 0; k < kChains; ++k) {
        if (!allCovers(cover + k * n, 0xFF))
            return false;
        s[k] = hn::LoadU(d, from + k * n);
        p[k] = hn::LoadU(d, to + k * n);
        if (!opaque(s[k]))
            return false;
        clear += opaque(p[k]) ? 0 : 1;
    }
    if (clear != 0 && clear != kChains)
        return false;
    int done = 0;
    if (clear == kChains) {
        HWY_UNROLL(kChains)
        for (int k = 0; k < kChains; ++k) {
            p[k] = multiplied(s[k], p[k]);
            if (!opaque(p[k]))
                return false;
        }
        done = 1;
    }
    Split ss[kChains], ps[kChains];
    HWY_UNROLL(kChains)
    for (int k = 0; k < kChains; ++k) {
        ss[k] = split(s[k]);
        ps[k] = split(p[k]);
    }
    for (; done < times; ++done) {
        HWY_UNROLL(kChains)
        for (int k = 0; k < kChains; ++k) {
            ps[k].low = product(ps[k].low, ss[k].low);
            ps[k].high = product(ps[k].high, ss[k].high);
        }
    }
    HWY_UNROLL(kChains)
    for (int k = 0; k < kChains; ++k)
        hn::StoreU(joined(ps[k].low, ps[k].high), d, to + k * n);
    return true;
}

void multiplyRun(const std::uint32_t* from, int width, const unsigned char* cover, int times, std::uint32_t* to) {
    const PixelTag d;
    auto group = [&](const unsigned char* c, std::uint32_t* out,
                     const std::uint32_t* samples) SIMHOST_INLINE_STEP {
        if (!allCovers(c, 0))
            hn::StoreU(multipliedOver(coveredPart(hn::LoadU(d, samples), c), hn::LoadU(d, out), times), d, out);
    };
    const auto block = static_cast<int>(lanes()) * kChains;
    int x = 0;
    for (; x + block <= width; x += block)
        if (!multiplyChains(from + x, cover + x, times, to + x))
            eachGroup(block, cover + x, to + x, group, from + x);
    eachGroup(width - x, cover + x, to + x, group, from + x);
}

void multiplyAndClear(std::uint32_t* from, std::uint32_t* to, int count) {
    const PixelTag d;
    eachGroup(
        count, nullptr, to,
        [&](const unsigned char*, std::uint32_t* out, const std::uint32_t* s)
            SIMHOST_INLINE_STEP { hn::StoreU(multiplied(hn::LoadU(d, s), hn::LoadU(d, out)), d, out); },
        static_cast<const std::uint32_t*>(from));
    std::fill(from, from + count, 0u);
}

void layOnWhite(std::uint32_t* row, int width) {
    const PixelTag d;
    eachGroup(width, nullptr, row, [&](const unsigned char*, std::uint32_t* out) SIMHOST_INLINE_STEP {
        // A channel is at most its pixel's alpha, so the sums never carry into the next channel.
        const Pixels p = hn::LoadU(d, out);
        const Pixels uncovered = hn::Sub(hn::Set(d, 0xFFu), hn::ShiftRight<24>(p));
        const Pixels spread = hn::Or(uncovered, hn::Or(hn::ShiftLeft<8>(uncovered), hn::ShiftLeft<16>(uncovered)));
        hn::StoreU(hn::Or(hn::Add(p, spread), hn::Set(d, 0xFF000000u)), d, out);
    });
}

int pixelsAtOnce() {
    return static_cast<int>(lanes());
}

}  // namespace simhost::render::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <cpuid.h>

#include <atomic>

#include "core/host_error.hpp"

// The instruction set is chosen here, not by Highway's library: that library times its clock when it is
// loaded, which made every start of the program 4 ms slower. Only Highway's headers are used.
namespace simhost::render::detail {

namespace {

// One instruction set's stages, and whether this processor has every extension its code was compiled for
// (Highway's lists for the target).
struct Stages {
    const char* name;
    bool (*runsHere)();
    decltype(&N_EMU128::planeRow) planeRow;
    decltype(&N_EMU128::lineRow) lineRow;
    decltype(&N_EMU128::mixLines) mixLines;
    decltype(&N_EMU128::multiplyRun) multiplyRun;
    decltype(&N_EMU128::multiplyAndClear) multiplyAndClear;
    decltype(&N_EMU128::layOnWhite) layOnWhite;
    decltype(&N_EMU128::pixelsAtOnce) pixelsAtOnce;
};

#define SIMHOST_STAGES_OF(ns)                                                                             \
    &ns::planeRow, &ns::lineRow, &ns::mixLines, &ns::multiplyRun, &ns::multiplyAndClear, &ns::layOnWhite, \
        &ns::pixelsAtOnce

bool hasSse4() {
    return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1") &&
           __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("aes");
}

// Asked of the processor itself: clang before 15 has no "f16c" for __builtin_cpu_supports.
bool hasF16c() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_F16C) != 0;
}

bool hasAvx2() {
    return hasSse4() && __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") &&
           __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("fma") &&
           hasF16c();
}

bool hasAvx3() {
    return hasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
}

bool everywhere() {
    return true;
}

// The best first.
const Stages kStages[] = {
#if HWY_TARGETS & HWY_AVX3
    {"AVX3", hasAvx3, SIMHOST_STAGES_OF(N_AVX3)},
#endif
#if HWY_TARGETS & HWY_AVX2
    {"AVX2", hasAvx2, SIMHOST_STAGES_OF(N_AVX2)},
#endif
#if HWY_TARGETS & HWY_SSE4
    {"SSE4", hasSse4, SIMHOST_STAGES_OF(N_SSE4)},
#endif
    {"EMU128", everywhere, SIMHOST_STAGES_OF(N_EMU128)},
};

const Stages* widest() {
    for (const Stages& s : kStages)
        if (s.runsHere())
            return &s;
    return &kStages[std::size(kStages) - 1];
}

std::atomic<const Stages*> chosen{nullptr};

const Stages& stages() {
    const Stages* s = chosen.load(std::memory_order_acquire);
    if (s == nullptr) {
        s = widest();
        chosen.store(s, std::memory_order_release);
    }
    return *s;
}

}  // namespace

void planeRow(RowUse use, const std::uint32_t* pixels, std::int64_t stride, Coordinate u, Coordinate v, int width,
              const unsigned char* cover, std::uint32_t* to) {
    stages().planeRow(use, pixels, stride, u, v, width, cover, to);
}

void lineRow(RowUse use, bool between, const std::uint32_t* line, Coordinate at, int width,
             const unsigned char* cover, std::uint32_t* to) {
    stages().lineRow(use, between, line, at, width, cover, to);
}

void mixLines(const std::uint32_t* first, const std::uint32_t* second, std::uint32_t f, std::int64_t from,
              std::int64_t to, std::uint32_t* out) {
    stages().mixLines(first, second, f, from, to, out);
}

void multiplyRun(const std::uint32_t* from, int width, const unsigned char* cover, int times, std::uint32_t* to) {
    stages().multiplyRun(from, width, cover, times, to);
}

void multiplyAndClear(std::uint32_t* from, std::uint32_t* to, int count) {
    stages().multiplyAndClear(from, to, count);
}

void layOnWhite(std::uint32_t* row, int width) {
    stages().layOnWhite(row, width);
}

std::vector<VectorTarget> vectorTargets() {
    std::vector<VectorTarget> out;
    for (const Stages& s : kStages)
        if (s.runsHere())
            out.push_back({s.name, s.pixelsAtOnce()});
    return out;
}

void useVectorTarget(std::string_view name) {
    if (name.empty()) {
        chosen.store(widest(), std::memory_order_release);
        return;
    }
    for (const Stages& s : kStages)
        if (s.runsHere() && name == s.name) {
            chosen.store(&s, std::memory_order_release);
            return;
        }
    throw HostError("this processor cannot draw with the instruction set \"" + std::string(name) + "\"");
}

}  // namespace simhost::render::detail
#endif
#endif
