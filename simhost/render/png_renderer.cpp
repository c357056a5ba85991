#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "blend_modes.hpp"
#include "core/host_error.hpp"
#include "coverage_raster.hpp"
#include "render.hpp"
#include "render_model.hpp"

#ifdef SIMHOST_HAVE_CAIRO
#include <cairo.h>
#endif
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define SIMHOST_RENDER_AVX2 1
#endif

namespace simhost::render {

#ifndef SIMHOST_HAVE_CAIRO

Image renderImage(const Document&, const RenderOptions&) {
    throw HostError("this build of the host has no cairo, so it cannot draw PNG pictures (SVG works)");
}

void detail::limitVectorWidth(int) {}

#else

namespace {

using detail::Affine;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct PatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

// The largest raster a tile gets, per side and in all.
constexpr int kMaxTileSide = 2048;
constexpr double kMaxTilePixels = 4.0 * 1024 * 1024;
// The largest sheet of repeated tiles, per side and in all. Larger sheets were slower: a turned tile is read
// across its rows, which wants the sheet in the processor's cache, and fresh memory is costly to touch.
constexpr int kMaxSheetSide = 2048;
constexpr double kMaxSheetPixels = 512.0 * 512;
// Pixman computes sample positions in 16.16 fixed point; transforms that would overflow it are drawn as the
// tile's average colour instead.
constexpr double kFixedPointLimit = 30000.0;
// Multiplying fewer pixels than this (summed over the layers) is left to one thread: starting a second
// costs more than it saves.
constexpr double kWorkWorthAThread = 256.0 * 1024;

double length(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// One outline as a subpath of the current path.
void appendSubpath(cairo_t* cr, const Art& art, const Affine& m) {
    const auto& s = art.segments;
    if (s.empty())
        return;
    auto to = [&](AIRealPoint p, double& x, double& y) { m.apply(p.h, p.v, x, y); };
    double x, y;
    to(s[0].p, x, y);
    cairo_move_to(cr, x, y);
    std::size_t n = s.size();
    std::size_t count = art.closed ? n : n - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const PathSegment& from = s[i];
        const PathSegment& next = s[(i + 1) % n];
        double x1, y1, x2, y2, x3, y3;
        to(from.out, x1, y1);
        to(next.in, x2, y2);
        to(next.p, x3, y3);
        cairo_curve_to(cr, x1, y1, x2, y2, x3, y3);
    }
    if (art.closed)
        cairo_close_path(cr);
}

// A shape's outlines (see detail::outlines) as the current path.
void appendPath(cairo_t* cr, const std::vector<const Art*>& shape, const Affine& m) {
    cairo_new_path(cr);
    for (const Art* outline : shape)
        appendSubpath(cr, *outline, m);
}

// Outlines of more anchors than this are filled by counting windings at sample points (coverage_raster)
// rather than by cairo's scan converter, whose time grows with how often the edges cross each other.
constexpr std::size_t kManyAnchors = 2000;

std::size_t anchorCount(const std::vector<const Art*>& shape) {
    std::size_t count = 0;
    for (const Art* outline : shape)
        count += outline->segments.size();
    return count;
}

// The current path of `cr`, flattened into straight edges in device pixels, every subpath closed as a fill
// closes it.
std::vector<detail::Edge> flattenedEdges(cairo_t* cr) {
    std::vector<detail::Edge> edges;
    cairo_path_t* path = cairo_copy_path_flat(cr);
    if (path == nullptr || path->status != CAIRO_STATUS_SUCCESS) {
        cairo_path_destroy(path);
        throw HostError("there is not enough memory to draw the picture");
    }
    double startX = 0, startY = 0, x = 0, y = 0;
    bool open = false;
    auto lineTo = [&](double tx, double ty) {
        edges.push_back({x, y, tx, ty});
        x = tx, y = ty;
    };
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t& d = path->data[i];
        if (d.header.type == CAIRO_PATH_MOVE_TO || d.header.type == CAIRO_PATH_LINE_TO) {
            double px = path->data[i + 1].point.x;
            double py = path->data[i + 1].point.y;
            cairo_user_to_device(cr, &px, &py);
            if (d.header.type == CAIRO_PATH_MOVE_TO) {
                if (open)
                    lineTo(startX, startY);
                startX = x = px, startY = y = py;
                open = true;
            } else {
                lineTo(px, py);
            }
        } else if (d.header.type == CAIRO_PATH_CLOSE_PATH && open) {
            lineTo(startX, startY);
        }
    }
    if (open)
        lineTo(startX, startY);
    cairo_path_destroy(path);
    return edges;
}

// s multiply d, premultiplied, channel by channel: s·(1 − αd) + d·(1 − αs) + s·d, each product rounded and
// each sum saturated as pixman does (a clear source leaves d as it is).
std::uint32_t multiplied(std::uint32_t s, std::uint32_t d) {
    auto mul = [](std::uint32_t x, std::uint32_t a) { return detail::divideBy255(x * a); };
    const std::uint32_t sInverse = 255 - (s >> 24), dInverse = 255 - (d >> 24);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
        std::uint32_t sum = std::min(255u, mul(sc, dInverse) + mul(dc, sInverse));
        out |= std::min(255u, sum + mul(dc, sc)) << shift;
    }
    return out;
}

#ifdef __SSE2__
// The same for four pixels at once. Where a side is opaque its "1 − α" terms are zero, and most pixels of
// a page are: the work for them is one product per channel instead of three, with the same result.
[[gnu::always_inline]] inline __m128i multipliedFour(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), half = _mm_set1_epi16(0x80),
                  spread = _mm_set1_epi16(0x0101), alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    auto mul16 = [&](__m128i x, __m128i a) {
        return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(x, a), half), spread);
    };
    auto alphas = [](__m128i x) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    };
    auto opaque = [&](__m128i x) {
        return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(x, alpha), alpha)) == 0xFFFF;
    };
    const __m128i sLow = _mm_unpacklo_epi8(s, zero), sHigh = _mm_unpackhi_epi8(s, zero);
    const __m128i dLow = _mm_unpacklo_epi8(d, zero), dHigh = _mm_unpackhi_epi8(d, zero);
    if (opaque(d)) {
        if (opaque(s))
            return _mm_packus_epi16(mul16(dLow, sLow), mul16(dHigh, sHigh));
        auto blend = [&](__m128i sw, __m128i dw) {
            __m128i sInverse = _mm_sub_epi16(full, alphas(sw));
            return _mm_min_epi16(_mm_add_epi16(mul16(dw, sInverse), mul16(dw, sw)), full);
        };
        return _mm_packus_epi16(blend(sLow, dLow), blend(sHigh, dHigh));
    }
    auto blend = [&](__m128i sw, __m128i dw) {
        __m128i sInverse = _mm_sub_epi16(full, alphas(sw)), dInverse = _mm_sub_epi16(full, alphas(dw));
        __m128i sum = _mm_min_epi16(_mm_add_epi16(mul16(sw, dInverse), mul16(dw, sInverse)), full);
        return _mm_min_epi16(_mm_add_epi16(sum, mul16(dw, sw)), full);
    };
    return _mm_packus_epi16(blend(sLow, dLow), blend(sHigh, dHigh));
}
#endif

using detail::scaled;

// Each of `count` samples scaled by its pixel's coverage, where the shape does not cover it whole.
inline void scaleByCover(std::uint32_t* samples, const unsigned char* cover, int count) {
    for (int k = 0; k < count; ++k)
        if (cover[k] != 0xFF)
            samples[k] = scaled(samples[k], cover[k]);
}

// a + (b − a) · f / 256 on every channel of a premultiplied pixel; most neighbours inside a tile are equal.
std::uint32_t mixed(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
    if (a == b || f == 0)
        return a;
    const std::uint32_t g = 256 - f;
    const std::uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
    return rb | ag;
}

#ifdef __SSE2__
// The same for four pairs of pixels at once: each pixel's red and blue (and alpha and green) sit in the two
// 16-bit halves of a lane, where a product with a weight up to 256 fits. `f` holds each lane's weight in
// both halves, `g` 256 minus it.
[[gnu::always_inline]] inline __m128i mixedFour(__m128i a, __m128i b, __m128i g, __m128i f) {
    const __m128i low = _mm_set1_epi32(0x00FF00FF), high = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i rb =
        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(a, low), g), _mm_mullo_epi16(_mm_and_si128(b, low), f));
    const __m128i ag = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi32(a, 8), low), g),
                                     _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi32(b, 8), low), f));
    return _mm_or_si128(_mm_srli_epi16(rb, 8), _mm_and_si128(ag, high));
}

// The weights of four 16.16 positions (8 bits of their fraction), each in both halves of its lane.
[[gnu::always_inline]] inline __m128i weightsFour(__m128i positions) {
    const __m128i f = _mm_and_si128(_mm_srli_epi32(positions, 8), _mm_set1_epi32(0xFF));
    return _mm_or_si128(f, _mm_slli_epi32(f, 16));
}

// The pixel at each index and its right neighbour, sorted into the left pixels and the right ones: each
// pair is one 8-byte load.
[[gnu::always_inline]] inline void pairsFour(const std::uint32_t* pixels, const std::int32_t (&index)[4],
                                             __m128i& left, __m128i& right) {
    const __m128i p0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + index[0]));
    const __m128i p1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + index[1]));
    const __m128i p2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + index[2]));
    const __m128i p3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + index[3]));
    const __m128 low = _mm_castsi128_ps(_mm_unpacklo_epi64(p0, p1));
    const __m128 high = _mm_castsi128_ps(_mm_unpacklo_epi64(p2, p3));
    left = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
    right = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
}
#endif

// One coordinate of a walk through a tile raster, in 16.16 fixed point, kept within one period of the
// raster: each step is less than a period, so one subtraction brings a position back.
struct Coordinate {
    Coordinate(std::int64_t start, std::int64_t stepSize, std::int64_t periodLength)
        : at(start), step(stepSize), period(periodLength) {}

    std::int64_t at, step, period;

    void next() {
        at += step;
        if (at >= period)
            at -= period;
    }
#ifdef __SSE2__
    // Four positions at a time; `at` follows again after endFour.
    __m128i lanes{}, stepFour{}, periods{}, last{};

    void startFour() {
        alignas(16) std::int32_t first[4];
        for (std::int32_t& lane : first) {
            lane = static_cast<std::int32_t>(at);
            next();
        }
        lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(first));
        stepFour = _mm_set1_epi32(static_cast<std::int32_t>(4 * step % period));
        periods = _mm_set1_epi32(static_cast<std::int32_t>(period));
        last = _mm_set1_epi32(static_cast<std::int32_t>(period - 1));
    }
    void nextFour() {
        lanes = _mm_add_epi32(lanes, stepFour);
        lanes = _mm_sub_epi32(lanes, _mm_and_si128(_mm_cmpgt_epi32(lanes, last), periods));
    }
    void endFour() {
        at = _mm_cvtsi128_si32(lanes);
    }
#endif
};

// Samples anywhere in the raster: the four pixels right of and below the position, mixed by its fraction.
struct PlaneWalk {
    const std::uint32_t* pixels;  // padded (see TileWalk)
    std::int64_t stride;
    Coordinate u, v;

    std::uint32_t one() const {
        const std::uint32_t* top = pixels + (v.at >> 16) * stride + (u.at >> 16);
        const std::uint32_t* bottom = top + stride;
        const auto fx = static_cast<std::uint32_t>((u.at >> 8) & 0xFF),
                   fy = static_cast<std::uint32_t>((v.at >> 8) & 0xFF);
        return mixed(mixed(top[0], top[1], fx), mixed(bottom[0], bottom[1], fx), fy);
    }
    void next() {
        u.next();
        v.next();
    }
#ifdef __SSE2__
    [[gnu::always_inline]] inline __m128i four() const {
        // Row and column fit one 16-bit half of a lane each; one multiply-add gives the pixel's index.
        const __m128i toIndex = _mm_set1_epi32(static_cast<std::int32_t>(1 | (stride << 16)));
        const __m128i place = _mm_or_si128(_mm_srli_epi32(u.lanes, 16),
                                           _mm_and_si128(v.lanes, _mm_set1_epi32(static_cast<int>(0xFFFF0000u))));
        alignas(16) std::int32_t index[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_madd_epi16(place, toIndex));
        __m128i topLeft, topRight, bottomLeft, bottomRight;
        pairsFour(pixels, index, topLeft, topRight);
        pairsFour(pixels + stride, index, bottomLeft, bottomRight);
        const __m128i fx = weightsFour(u.lanes), fy = weightsFour(v.lanes), whole = _mm_set1_epi32(0x01000100);
        const __m128i gx = _mm_sub_epi16(whole, fx), gy = _mm_sub_epi16(whole, fy);
        return mixedFour(mixedFour(topLeft, topRight, gx, fx), mixedFour(bottomLeft, bottomRight, gx, fx), gy, fy);
    }
    void startFour() {
        u.startFour();
        v.startFour();
    }
    void nextFour() {
        u.nextFour();
        v.nextFour();
    }
    void endFour() {
        u.endFour();
        v.endFour();
    }
#endif
};

// Samples along one line of pixels, `line[period]` a copy of `line[0]`: mixed between neighbours where
// the positions fall between pixels, else read as they are.
template <bool kBetween>
struct LineWalk {
    const std::uint32_t* line;
    Coordinate at;

    std::uint32_t one() const {
        const std::uint32_t* p = line + (at.at >> 16);
        if constexpr (kBetween)
            return mixed(p[0], p[1], static_cast<std::uint32_t>((at.at >> 8) & 0xFF));
        else
            return p[0];
    }
    void next() { at.next(); }
#ifdef __SSE2__
    [[gnu::always_inline]] inline __m128i four() const {
        alignas(16) std::int32_t index[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_srli_epi32(at.lanes, 16));
        if constexpr (kBetween) {
            __m128i left, right;
            pairsFour(line, index, left, right);
            const __m128i f = weightsFour(at.lanes);
            return mixedFour(left, right, _mm_sub_epi16(_mm_set1_epi32(0x01000100), f), f);
        } else {
            // Gathered lane by lane: a wide load of four narrow stores would wait for all of them.
            return _mm_set_epi32(static_cast<int>(line[index[3]]), static_cast<int>(line[index[2]]),
                                 static_cast<int>(line[index[1]]), static_cast<int>(line[index[0]]));
        }
    }
    void startFour() {
        at.startFour();
    }
    void nextFour() {
        at.nextFour();
    }
    void endFour() {
        at.endFour();
    }
#endif
};

// Multiplies a walk's samples into `to`, `width` pixels, each sample scaled by `cover`, the shape's coverage
// there, with pixman's multiply arithmetic. Uncovered pixels are stepped over unread.
template <class Walk>
void multiplyWalk(Walk& walk, int width, const unsigned char* cover, std::uint32_t* to) {
    int x = 0;
#ifdef __SSE2__
    walk.startFour();
    for (; x + 4 <= width; x += 4) {
        std::uint32_t coverage;
        std::memcpy(&coverage, cover + x, 4);
        if (coverage != 0) {
            __m128i sources = walk.four();
            if (coverage != 0xFFFFFFFFu) {
                alignas(16) std::uint32_t p[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(p), sources);
                scaleByCover(p, cover + x, 4);
                sources = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
            }
            auto* at = reinterpret_cast<__m128i*>(to + x);
            _mm_storeu_si128(at, multipliedFour(sources, _mm_loadu_si128(at)));
        }
        walk.nextFour();
    }
    walk.endFour();
#endif
    for (; x < width; ++x) {
        if (cover[x] != 0)
            to[x] = multiplied(cover[x] == 0xFF ? walk.one() : scaled(walk.one(), cover[x]), to[x]);
        walk.next();
    }
}

#ifdef SIMHOST_RENDER_AVX2
// Most processors of today draw eight pixels at a time (AVX2); the code for them is compiled for it alone and
// chosen at run time, so that the program still runs on processors without it. The arithmetic is the same as
// four at a time, so every processor draws the same picture.
#define SIMHOST_AVX2 __attribute__((target("avx2")))

std::atomic<int> vectorWidthLimit{16};

bool hasAvx2() {
    static const bool answer = __builtin_cpu_supports("avx2") != 0;
    return answer && vectorWidthLimit.load(std::memory_order_relaxed) >= 8;
}

// Processors with AVX-512 (its byte and word instructions) multiply runs of layers, and sample turned tiles,
// sixteen pixels at a time.
#define SIMHOST_AVX512 __attribute__((target("avx512f,avx512bw")))

bool hasAvx512() {
    static const bool answer = __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
    return answer && hasAvx2() && vectorWidthLimit.load(std::memory_order_relaxed) >= 16;
}

// mixedFour for eight pairs (see there), with one product per pair of channels: a · g + b · f is
// 256 · a + (b − a) · f, which lies within 0 to 65280, so 16-bit arithmetic that wraps gives it exactly.
SIMHOST_AVX2 inline __m256i mixedEight(__m256i a, __m256i b, __m256i f) {
    const __m256i low = _mm256_set1_epi32(0x00FF00FF), high = _mm256_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m256i aLow = _mm256_and_si256(a, low);
    const __m256i rb =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_and_si256(b, low), aLow), f),
                                           _mm256_slli_epi16(aLow, 8)),
                          8);
    const __m256i ag =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_srli_epi16(b, 8), _mm256_srli_epi16(a, 8)), f),
                         _mm256_and_si256(a, high));
    return _mm256_or_si256(rb, _mm256_and_si256(ag, high));
}

// x · a / 255 on 16-bit channels, rounded as pixman rounds.
SIMHOST_AVX2 inline __m256i productEight(__m256i x, __m256i a) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(x, a), _mm256_set1_epi16(0x80)),
                              _mm256_set1_epi16(0x0101));
}

// Each pixel's alpha in all four of its 16-bit channels.
SIMHOST_AVX2 inline __m256i alphasEight(__m256i x) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

SIMHOST_AVX2 inline bool opaqueEight(__m256i x) {
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(x, alpha), alpha)) == -1;
}

// One half of multipliedEight's general case: channels widened to 16 bits.
SIMHOST_AVX2 inline __m256i blendWide(__m256i sw, __m256i dw) {
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i sInverse = _mm256_sub_epi16(full, alphasEight(sw)),
                  dInverse = _mm256_sub_epi16(full, alphasEight(dw));
    const __m256i sum =
        _mm256_min_epi16(_mm256_add_epi16(productEight(sw, dInverse), productEight(dw, sInverse)), full);
    return _mm256_min_epi16(_mm256_add_epi16(sum, productEight(dw, sw)), full);
}

// multipliedFour for eight pixels (see there).
SIMHOST_AVX2 inline __m256i multipliedEight(__m256i s, __m256i d) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i sLow = _mm256_unpacklo_epi8(s, zero), sHigh = _mm256_unpackhi_epi8(s, zero);
    const __m256i dLow = _mm256_unpacklo_epi8(d, zero), dHigh = _mm256_unpackhi_epi8(d, zero);
    if (opaqueEight(d) && opaqueEight(s))
        return _mm256_packus_epi16(productEight(dLow, sLow), productEight(dHigh, sHigh));
    return _mm256_packus_epi16(blendWide(sLow, dLow), blendWide(sHigh, dHigh));
}

// Eight positions of a coordinate, one pixel apart, kept within its period.
struct CoordinateEight {
    __m256i lanes, step, period, last;

    explicit SIMHOST_AVX2 CoordinateEight(Coordinate& c) {
        alignas(32) std::int32_t first[8];
        for (std::int32_t& lane : first) {
            lane = static_cast<std::int32_t>(c.at);
            c.next();
        }
        lanes = _mm256_load_si256(reinterpret_cast<const __m256i*>(first));
        step = _mm256_set1_epi32(static_cast<std::int32_t>(8 * c.step % c.period));
        period = _mm256_set1_epi32(static_cast<std::int32_t>(c.period));
        last = _mm256_set1_epi32(static_cast<std::int32_t>(c.period - 1));
    }
    SIMHOST_AVX2 void next() {
        lanes = _mm256_add_epi32(lanes, step);
        lanes = _mm256_sub_epi32(lanes, _mm256_and_si256(_mm256_cmpgt_epi32(lanes, last), period));
    }
    // The weights of the positions' fractions, as weightsFour.
    SIMHOST_AVX2 __m256i weights() const {
        const __m256i f = _mm256_and_si256(_mm256_srli_epi32(lanes, 8), _mm256_set1_epi32(0xFF));
        return _mm256_or_si256(f, _mm256_slli_epi32(f, 16));
    }
    SIMHOST_AVX2 std::int64_t first() const { return _mm256_cvtsi256_si32(lanes); }
};

// The pixel at each of eight indices and its right neighbour, as the left pixels and the right ones in the
// order of the indices: `order` holds the indices of pixels 0, 1, 4, 5, 2, 3, 6, 7, so that one gather of
// pairs for each half and one shuffle of both sort them.
SIMHOST_AVX2 inline void pairsEight(const std::uint32_t* pixels, __m256i order, __m256i& left, __m256i& right) {
    const auto* base = reinterpret_cast<const long long*>(pixels);
    const __m256 first = _mm256_castsi256_ps(_mm256_i32gather_epi64(base, _mm256_castsi256_si128(order), 4));
    const __m256 second = _mm256_castsi256_ps(_mm256_i32gather_epi64(base, _mm256_extracti128_si256(order, 1), 4));
    left = _mm256_castps_si256(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
    right = _mm256_castps_si256(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
}

// PlaneWalk and multiplyWalk (or sampleWalk) together, eight pixels at a time: samples of the padded raster
// (`stride` pixels to a row) mixed from the four pixels around each position, multiplied into `to` (or
// written there). Does the pixels of whole groups of eight and answers how many, `u` and `v` then at the
// first pixel left.
template <bool kMultiply>
SIMHOST_AVX2 int planeEight(const std::uint32_t* pixels, std::int64_t stride, Coordinate& u, Coordinate& v,
                            int width, const unsigned char* cover, std::uint32_t* to) {
    if (width < 8)
        return 0;
    CoordinateEight us(u), vs(v);
    // Row and column fit one 16-bit half of a lane each; one multiply-add gives the pixel's index.
    const __m256i toIndex = _mm256_set1_epi32(static_cast<std::int32_t>(1 | (stride << 16)));
    const __m256i rows = _mm256_set1_epi32(static_cast<int>(0xFFFF0000u));
    const std::uint32_t* below = pixels + stride;
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        std::uint64_t coverage;
        std::memcpy(&coverage, cover + x, 8);
        if (coverage != 0) {
            const __m256i place =
                _mm256_or_si256(_mm256_srli_epi32(us.lanes, 16), _mm256_and_si256(vs.lanes, rows));
            const __m256i order =
                _mm256_permute4x64_epi64(_mm256_madd_epi16(place, toIndex), _MM_SHUFFLE(3, 1, 2, 0));
            __m256i topLeft, topRight, bottomLeft, bottomRight;
            pairsEight(pixels, order, topLeft, topRight);
            pairsEight(below, order, bottomLeft, bottomRight);
            const __m256i fx = us.weights(), fy = vs.weights();
            __m256i sources =
                mixedEight(mixedEight(topLeft, topRight, fx), mixedEight(bottomLeft, bottomRight, fx), fy);
            if constexpr (kMultiply) {
                if (coverage != ~std::uint64_t{0}) {
                    alignas(32) std::uint32_t p[8];
                    _mm256_store_si256(reinterpret_cast<__m256i*>(p), sources);
                    scaleByCover(p, cover + x, 8);
                    sources = _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
                }
                auto* at = reinterpret_cast<__m256i*>(to + x);
                _mm256_storeu_si256(at, multipliedEight(sources, _mm256_loadu_si256(at)));
            } else {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x), sources);
            }
        }
        us.next();
        vs.next();
    }
    u.at = us.first();
    v.at = vs.first();
    return x;
}

// Multiplies eight pixels `times` over with the same samples, as multiplyRun does.
SIMHOST_AVX2 inline __m256i multipliedOver(__m256i sources, __m256i d, int times) {
    const __m256i zero = _mm256_setzero_si256();
    int done = 0;
    for (; done < times && !(opaqueEight(d) && opaqueEight(sources)); ++done)
        d = multipliedEight(sources, d);
    if (done == times)
        return d;
    // Both sides are opaque now, and stay so: the channels are multiplied as they are, widened once.
    const __m256i sLow = _mm256_unpacklo_epi8(sources, zero), sHigh = _mm256_unpackhi_epi8(sources, zero);
    __m256i dLow = _mm256_unpacklo_epi8(d, zero), dHigh = _mm256_unpackhi_epi8(d, zero);
    for (; done < times; ++done) {
        dLow = productEight(dLow, sLow);
        dHigh = productEight(dHigh, sHigh);
    }
    return _mm256_packus_epi16(dLow, dHigh);
}

// multiplyRun's pixels (see there) in whole groups of eight; answers how many it did. Where 32 pixels are
// covered whole and opaque on both sides, as most of a page is, their four groups are multiplied side by
// side: each layer's product waits for the one before, and four chains at once keep the processor busy.
SIMHOST_AVX2 int multiplyRunEight(const std::uint32_t* from, int width, const unsigned char* cover, int times,
                                  std::uint32_t* to) {
    constexpr int kChains = 4;
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    while (x + 8 <= width) {
        if (x + 8 * kChains <= width) {
            bool whole = true;
            for (int k = 0; k < kChains && whole; ++k) {
                std::uint64_t coverage;
                std::memcpy(&coverage, cover + x + 8 * k, 8);
                whole = coverage == ~std::uint64_t{0};
            }
            // Over clear art the first layer is mixed in the general way, and the art is opaque after it:
            // the four groups go side by side when all of them, or none, are clear.
            __m256i s[kChains], d[kChains];
            int clear = 0;
            for (int k = 0; k < kChains && whole; ++k) {
                s[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x + 8 * k));
                d[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to + x + 8 * k));
                whole = opaqueEight(s[k]);
                clear += opaqueEight(d[k]) ? 0 : 1;
            }
            whole = whole && (clear == 0 || clear == kChains);
            int done = 0;
            if (whole && clear == kChains) {
                for (int k = 0; k < kChains && whole; ++k) {
                    d[k] = multipliedEight(s[k], d[k]);
                    whole = opaqueEight(d[k]);
                }
                done = 1;
            }
            if (whole) {
                __m256i sLow[kChains], sHigh[kChains], dLow[kChains], dHigh[kChains];
                for (int k = 0; k < kChains; ++k) {
                    sLow[k] = _mm256_unpacklo_epi8(s[k], zero);
                    sHigh[k] = _mm256_unpackhi_epi8(s[k], zero);
                    dLow[k] = _mm256_unpacklo_epi8(d[k], zero);
                    dHigh[k] = _mm256_unpackhi_epi8(d[k], zero);
                }
                for (; done < times; ++done)
                    for (int k = 0; k < kChains; ++k) {
                        dLow[k] = productEight(dLow[k], sLow[k]);
                        dHigh[k] = productEight(dHigh[k], sHigh[k]);
                    }
                for (int k = 0; k < kChains; ++k)
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x + 8 * k),
                                        _mm256_packus_epi16(dLow[k], dHigh[k]));
                x += 8 * kChains;
                continue;
            }
        }
        std::uint64_t coverage;
        std::memcpy(&coverage, cover + x, 8);
        if (coverage != 0) {
            __m256i sources = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x));
            if (coverage != ~std::uint64_t{0}) {
                alignas(32) std::uint32_t p[8];
                _mm256_store_si256(reinterpret_cast<__m256i*>(p), sources);
                scaleByCover(p, cover + x, 8);
                sources = _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
            }
            auto* at = reinterpret_cast<__m256i*>(to + x);
            _mm256_storeu_si256(at, multipliedOver(sources, _mm256_loadu_si256(at), times));
        }
        x += 8;
    }
    return x;
}

SIMHOST_AVX512 inline bool opaqueSixteen(__m512i x) {
    const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    return _mm512_cmpeq_epi32_mask(_mm512_and_si512(x, alpha), alpha) == 0xFFFF;
}

// productEight on sixteen pixels' worth of 16-bit channels.
SIMHOST_AVX512 inline __m512i productSixteen(__m512i x, __m512i a) {
    return _mm512_mulhi_epu16(_mm512_add_epi16(_mm512_mullo_epi16(x, a), _mm512_set1_epi16(0x80)),
                              _mm512_set1_epi16(0x0101));
}

// multiplyRunEight's side-by-side groups sixteen pixels wide, where 64 pixels are covered whole and opaque on
// both sides; the rest is left to multiplyRunEight. The channels are multiplied as productEight does.
SIMHOST_AVX512 int multiplyRunSixteen(const std::uint32_t* from, int width, const unsigned char* cover, int times,
                                      std::uint32_t* to) {
    constexpr int kChains = 4, kBlock = 16 * kChains;
    const __m512i zero = _mm512_setzero_si512();
    int x = 0;
    for (; x + kBlock <= width; x += kBlock) {
        bool whole = true;
        for (int k = 0; k < kBlock / 8 && whole; ++k) {
            std::uint64_t coverage;
            std::memcpy(&coverage, cover + x + 8 * k, 8);
            whole = coverage == ~std::uint64_t{0};
        }
        // Over clear art (all zero) the first layer leaves its samples as they are; after it, or over opaque
        // art, both sides are opaque. The four groups go side by side when all are clear or all opaque.
        __m512i s[kChains], d[kChains];
        int clear = 0, opaque = 0;
        for (int k = 0; k < kChains && whole; ++k) {
            s[k] = _mm512_loadu_si512(from + x + 16 * k);
            d[k] = _mm512_loadu_si512(to + x + 16 * k);
            whole = opaqueSixteen(s[k]);
            clear += _mm512_test_epi32_mask(d[k], d[k]) == 0 ? 1 : 0;
            opaque += opaqueSixteen(d[k]) ? 1 : 0;
        }
        whole = whole && (clear == kChains || opaque == kChains);
        if (!whole) {
            multiplyRunEight(from + x, kBlock, cover + x, times, to + x);
            continue;
        }
        int done = 0;
        if (clear == kChains) {
            for (int k = 0; k < kChains; ++k)
                d[k] = s[k];
            done = 1;
        }
        __m512i sLow[kChains], sHigh[kChains], dLow[kChains], dHigh[kChains];
        for (int k = 0; k < kChains; ++k) {
            sLow[k] = _mm512_unpacklo_epi8(s[k], zero);
            sHigh[k] = _mm512_unpackhi_epi8(s[k], zero);
            dLow[k] = _mm512_unpacklo_epi8(d[k], zero);
            dHigh[k] = _mm512_unpackhi_epi8(d[k], zero);
        }
        for (; done < times; ++done)
            for (int k = 0; k < kChains; ++k) {
                dLow[k] = productSixteen(dLow[k], sLow[k]);
                dHigh[k] = productSixteen(dHigh[k], sHigh[k]);
            }
        for (int k = 0; k < kChains; ++k)
            _mm512_storeu_si512(to + x + 16 * k, _mm512_packus_epi16(dLow[k], dHigh[k]));
    }
    return x + multiplyRunEight(from + x, width - x, cover + x, times, to + x);
}

// GCC 12 takes the unset first operand that several AVX-512 intrinsics pass to their masked builtins (with
// a mask that selects none of it) for a variable used uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Sixteen positions of a coordinate, one pixel apart, kept within its period (see CoordinateEight).
struct CoordinateSixteen {
    __m512i lanes, step, period, last;

    explicit SIMHOST_AVX512 CoordinateSixteen(Coordinate& c) {
        alignas(64) std::int32_t first[16];
        for (std::int32_t& lane : first) {
            lane = static_cast<std::int32_t>(c.at);
            c.next();
        }
        lanes = _mm512_load_si512(first);
        step = _mm512_set1_epi32(static_cast<std::int32_t>(16 * c.step % c.period));
        period = _mm512_set1_epi32(static_cast<std::int32_t>(c.period));
        last = _mm512_set1_epi32(static_cast<std::int32_t>(c.period - 1));
    }
    SIMHOST_AVX512 void next() {
        lanes = _mm512_add_epi32(lanes, step);
        lanes = _mm512_mask_sub_epi32(lanes, _mm512_cmpgt_epi32_mask(lanes, last), lanes, period);
    }
    SIMHOST_AVX512 __m512i weights() const {
        const __m512i f = _mm512_and_si512(_mm512_srli_epi32(lanes, 8), _mm512_set1_epi32(0xFF));
        return _mm512_or_si512(f, _mm512_slli_epi32(f, 16));
    }
    SIMHOST_AVX512 std::int64_t first() const { return _mm_cvtsi128_si32(_mm512_castsi512_si128(lanes)); }
};

// multipliedEight for sixteen pixels: where both sides are opaque, one product per channel here; elsewhere
// multipliedEight on each half.
SIMHOST_AVX512 inline __m512i multipliedSixteen(__m512i s, __m512i d) {
    if (opaqueSixteen(d) && opaqueSixteen(s)) {
        const __m512i zero = _mm512_setzero_si512();
        return _mm512_packus_epi16(productSixteen(_mm512_unpacklo_epi8(d, zero), _mm512_unpacklo_epi8(s, zero)),
                                   productSixteen(_mm512_unpackhi_epi8(d, zero), _mm512_unpackhi_epi8(s, zero)));
    }
    const __m256i low = multipliedEight(_mm512_castsi512_si256(s), _mm512_castsi512_si256(d));
    const __m256i high = multipliedEight(_mm512_extracti64x4_epi64(s, 1), _mm512_extracti64x4_epi64(d, 1));
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// mixedEight for sixteen pairs.
SIMHOST_AVX512 inline __m512i mixedSixteen(__m512i a, __m512i b, __m512i f) {
    const __m512i low = _mm512_set1_epi32(0x00FF00FF), high = _mm512_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m512i aLow = _mm512_and_si512(a, low);
    const __m512i rb =
        _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_sub_epi16(_mm512_and_si512(b, low), aLow), f),
                                           _mm512_slli_epi16(aLow, 8)),
                          8);
    const __m512i ag =
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_sub_epi16(_mm512_srli_epi16(b, 8), _mm512_srli_epi16(a, 8)), f),
                         _mm512_and_si512(a, high));
    return _mm512_ternarylogic_epi32(rb, ag, high, 0xF8);  // rb | (ag & high)
}

// The pixel at each of sixteen indices and its right neighbour, as the left pixels and the right ones.
SIMHOST_AVX512 inline void pairsSixteen(const std::uint32_t* pixels, __m512i index, __m512i& left,
                                        __m512i& right) {
    const __m512i first = _mm512_i32gather_epi64(_mm512_castsi512_si256(index), pixels, 4);
    const __m512i second = _mm512_i32gather_epi64(_mm512_extracti64x4_epi64(index, 1), pixels, 4);
    const __m512i evens = _mm512_set_epi32(30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i odds = _mm512_set_epi32(31, 29, 27, 25, 23, 21, 19, 17, 15, 13, 11, 9, 7, 5, 3, 1);
    left = _mm512_permutex2var_epi32(first, evens, second);
    right = _mm512_permutex2var_epi32(first, odds, second);
}

// planeEight sixteen pixels at a time.
template <bool kMultiply>
SIMHOST_AVX512 int planeSixteen(const std::uint32_t* pixels, std::int64_t stride, Coordinate& u, Coordinate& v,
                                int width, const unsigned char* cover, std::uint32_t* to) {
    if (width < 16)
        return 0;
    CoordinateSixteen us(u), vs(v);
    const __m512i toIndex = _mm512_set1_epi32(static_cast<std::int32_t>(1 | (stride << 16)));
    const __m512i rows = _mm512_set1_epi32(static_cast<int>(0xFFFF0000u));
    const std::uint32_t* below = pixels + stride;
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i coverage = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cover + x));
        if (!_mm_testz_si128(coverage, coverage)) {
            const __m512i place = _mm512_ternarylogic_epi32(_mm512_srli_epi32(us.lanes, 16), vs.lanes, rows, 0xF8);
            const __m512i index = _mm512_madd_epi16(place, toIndex);
            __m512i topLeft, topRight, bottomLeft, bottomRight;
            pairsSixteen(pixels, index, topLeft, topRight);
            pairsSixteen(below, index, bottomLeft, bottomRight);
            const __m512i fx = us.weights(), fy = vs.weights();
            __m512i sources =
                mixedSixteen(mixedSixteen(topLeft, topRight, fx), mixedSixteen(bottomLeft, bottomRight, fx), fy);
            if constexpr (kMultiply) {
                if (_mm_movemask_epi8(_mm_cmpeq_epi8(coverage, _mm_set1_epi8(-1))) != 0xFFFF) {
                    alignas(64) std::uint32_t p[16];
                    _mm512_store_si512(p, sources);
                    scaleByCover(p, cover + x, 16);
                    sources = _mm512_load_si512(p);
                }
                _mm512_storeu_si512(to + x, multipliedSixteen(sources, _mm512_loadu_si512(to + x)));
            } else {
                _mm512_storeu_si512(to + x, sources);
            }
        }
        us.next();
        vs.next();
    }
    u.at = us.first();
    v.at = vs.first();
    return x;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

// Multiplies the samples `from` into `to` `times` over, as that many layers showing the same samples one
// after the other would, `width` pixels, each sample scaled by `cover` first. The samples are read once and
// the page's pixels stay in the processor's registers between the layers.
void multiplyRun(const std::uint32_t* from, int width, const unsigned char* cover, int times, std::uint32_t* to) {
    int x = 0;
#ifdef SIMHOST_RENDER_AVX2
    if (hasAvx512())
        x = multiplyRunSixteen(from, width, cover, times, to);
    else if (hasAvx2())
        x = multiplyRunEight(from, width, cover, times, to);
#endif
#ifdef __SSE2__
    for (; x + 4 <= width; x += 4) {
        std::uint32_t coverage;
        std::memcpy(&coverage, cover + x, 4);
        if (coverage == 0)
            continue;
        __m128i sources = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        if (coverage != 0xFFFFFFFFu) {
            alignas(16) std::uint32_t p[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(p), sources);
            scaleByCover(p, cover + x, 4);
            sources = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
        }
        auto* at = reinterpret_cast<__m128i*>(to + x);
        __m128i d = _mm_loadu_si128(at);
        for (int done = 0; done < times; ++done)
            d = multipliedFour(sources, d);
        _mm_storeu_si128(at, d);
    }
    // The last pixels of the row go through the same code as eight, cleared beyond the row: one at a time,
    // all the layers of a long run took as long as a hundred pixels.
    if (x < width) {
        const auto rest = static_cast<std::size_t>(width - x);
        alignas(32) std::uint32_t samples[8] = {}, pixels[8] = {};
        unsigned char coverage[8] = {};
        std::memcpy(samples, from + x, rest * 4);
        std::memcpy(pixels, to + x, rest * 4);
        std::memcpy(coverage, cover + x, rest);
        multiplyRun(samples, 8, coverage, times, pixels);
        std::memcpy(to + x, pixels, rest * 4);
    }
#else
    for (; x < width; ++x) {
        if (cover[x] == 0)
            continue;
        const std::uint32_t source = cover[x] == 0xFF ? from[x] : scaled(from[x], cover[x]);
        for (int done = 0; done < times; ++done)
            to[x] = multiplied(source, to[x]);
    }
#endif
}

// A walk's samples into `out` wherever `cover` is not zero (elsewhere `out` is left as it was).
template <class Walk>
void sampleWalk(Walk& walk, int width, const unsigned char* cover, std::uint32_t* out) {
    int x = 0;
#ifdef __SSE2__
    walk.startFour();
    for (; x + 4 <= width; x += 4) {
        std::uint32_t coverage;
        std::memcpy(&coverage, cover + x, 4);
        if (coverage != 0)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), walk.four());
        walk.nextFour();
    }
    walk.endFour();
#endif
    for (; x < width; ++x) {
        if (cover[x] != 0)
            out[x] = walk.one();
        walk.next();
    }
}

// What a row's walk does with its samples: multiplies them into the page, or writes them out.
template <bool kMultiply, class Walk>
void finishWalk(Walk& walk, int width, const unsigned char* cover, std::uint32_t* to) {
    if constexpr (kMultiply)
        multiplyWalk(walk, width, cover, to);
    else
        sampleWalk(walk, width, cover, to);
}

// `out[k]` = `first[k]` mixed with `second[k]` by f / 256, for k from `from` to `to`.
void mixLines(const std::uint32_t* first, const std::uint32_t* second, std::uint32_t f, std::int64_t from,
              std::int64_t to, std::uint32_t* out) {
    std::int64_t k = from;
#ifdef __SSE2__
    const __m128i fs = _mm_set1_epi16(static_cast<short>(f)), gs = _mm_set1_epi16(static_cast<short>(256 - f));
    for (; k + 4 <= to; k += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         mixedFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + k)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + k)), gs, fs));
#endif
    for (; k < to; ++k)
        out[k] = mixed(first[k], second[k], f);
}

// One pattern layer's walk through its tile raster: each page pixel's centre is taken to the raster in
// 16.16 fixed point and the four raster pixels around it are mixed by their distance (bilinear, as
// cairo's filters do), so that edges inside a tile come out smooth as in a browser. Positions are kept
// within one period of the raster as they step along a row, so that the small raster, not a page-sized
// sheet of it, is read: it stays in the processor's cache.
//
// Most layers are not turned, or turned by right angles: a row of the page then runs along one row (or
// column) of the raster, at the same place across it. That pair of raster lines is mixed once for the
// row, and the page's pixels need only read the mix; where they also fall on the raster's pixel centres,
// as at the raster's own scale on a whole-pixel offset, each reads one pixel, with no mixing at all.
class TileWalk {
  public:
    // `padded` is the raster (at most kMaxTileSide pixels a side) with its first column repeated after its
    // last and its first row after its last, `width` + 1 pixels to a row: the four pixels around any
    // position are then two neighbouring pairs, one row apart, and no sample needs to wrap. `columns` is
    // the padded raster turned, its columns as rows of `height` + 1 pixels; it is read only where
    // readsColumns says so, and may be null elsewhere.
    TileWalk(const std::uint32_t* padded, const std::uint32_t* columns, int width, int height,
             const Affine& toRaster)
        : pixels_(padded),
          columns_(columns),
          width_(width),
          height_(height),
          stepU_(wrapped(fixed(toRaster.a), periodU())),
          stepV_(wrapped(fixed(toRaster.b), periodV())),
          way_(wayOf(stepU_, stepV_)),
          toRaster_(toRaster) {}

    // Whether a walk under `toRaster` runs along the columns of a raster of that size.
    static bool readsColumns(int width, int height, const Affine& toRaster) {
        return wayOf(wrapped(fixed(toRaster.a), static_cast<std::int64_t>(width) << 16),
                     wrapped(fixed(toRaster.b), static_cast<std::int64_t>(height) << 16)) == Way::AlongColumns;
    }

    // Multiplies the layer into `to`, the page's pixels `left` to `left + width` of row `y`, each sample
    // scaled by `cover`, the shape's coverage there, with pixman's multiply arithmetic.
    void multiplyRow(int y, int left, int width, const unsigned char* cover, std::uint32_t* to) const {
        row<true>(y, left, width, cover, to);
    }

    // The layer's samples of the same pixels, where `cover` is not zero, into `out` (see multiplyRun).
    void sampleRow(int y, int left, int width, const unsigned char* cover, std::uint32_t* out) const {
        row<false>(y, left, width, cover, out);
    }

    // Whether the other layer shows the same raster under the same matrix, and so the same samples.
    bool sameSamplesAs(const TileWalk& other) const {
        const Affine& m = toRaster_;
        const Affine& o = other.toRaster_;
        return pixels_ == other.pixels_ && width_ == other.width_ && height_ == other.height_ && m.a == o.a &&
               m.b == o.b && m.c == o.c && m.d == o.d && m.tx == o.tx && m.ty == o.ty;
    }

  private:
    template <bool kMultiply>
    void row(int y, int left, int width, const unsigned char* cover, std::uint32_t* to) const {
        double startU, startV;
        toRaster_.apply(left + 0.5, y + 0.5, startU, startV);
        // Positions are kept half a pixel back: they then name the upper left of the four pixels mixed.
        Coordinate u{wrapped(fixed(startU) - 0x8000, periodU()), stepU_, periodU()};
        Coordinate v{wrapped(fixed(startV) - 0x8000, periodV()), stepV_, periodV()};
        switch (way_) {
            case Way::AlongRows:
                alongLine<kMultiply>(pixels_, width_ + 1, v.at, u, width, cover, to);
                return;
            case Way::AlongColumns:
                alongLine<kMultiply>(columns_, height_ + 1, u.at, v, width, cover, to);
                return;
            case Way::Plane:
                break;
        }
        int done = 0;
#ifdef SIMHOST_RENDER_AVX2
        if (hasAvx512())
            done = planeSixteen<kMultiply>(pixels_, width_ + 1, u, v, width, cover, to);
        if (hasAvx2())
            done += planeEight<kMultiply>(pixels_, width_ + 1, u, v, width - done, cover + done, to + done);
#endif
        PlaneWalk walk{pixels_, width_ + 1, u, v};
        finishWalk<kMultiply>(walk, width - done, cover + done, to + done);
    }

    enum class Way { Plane, AlongRows, AlongColumns };

    static Way wayOf(std::int64_t stepU, std::int64_t stepV) {
        if (stepV == 0)
            return Way::AlongRows;
        return stepU == 0 ? Way::AlongColumns : Way::Plane;
    }

    // A row's walk along the line at `across` of `lines` (`stride` pixels each, the last a copy of the
    // first), `along` being the position on it.
    template <bool kMultiply>
    static void alongLine(const std::uint32_t* lines, std::int64_t stride, std::int64_t across, Coordinate along,
                          int width, const unsigned char* cover, std::uint32_t* to) {
        alignas(16) std::uint32_t mixedLine[kMaxTileSide + 1];
        const std::uint32_t* first = lines + (across >> 16) * stride;
        const auto f = static_cast<std::uint32_t>((across >> 8) & 0xFF);
        const std::uint32_t* line = first;
        if (f != 0) {
            mixSpan(first, first + stride, f, along, width, mixedLine);
            line = mixedLine;
        }
        if ((along.step & 0xFFFF) == 0 && (along.at & 0xFF00) == 0) {
            LineWalk<false> walk{line, along};
            finishWalk<kMultiply>(walk, width, cover, to);
        } else {
            LineWalk<true> walk{line, along};
            finishWalk<kMultiply>(walk, width, cover, to);
        }
    }

    // Mixes the two lines into `out` wherever `count` steps from `along` read it: from the lowest position
    // to the highest and its right neighbour, wrapped around the period.
    static void mixSpan(const std::uint32_t* first, const std::uint32_t* second, std::uint32_t f,
                        const Coordinate& along, int count, std::uint32_t* out) {
        const std::int64_t length = along.period >> 16;
        const std::int64_t back = along.step > along.period / 2 ? along.step - along.period : along.step;
        const std::int64_t travel = std::abs(back) * (count - 1);
        const std::int64_t lowest = back < 0 ? wrapped(along.at - travel, along.period) : along.at;
        const std::int64_t from = lowest >> 16, span = (travel >> 16) + 3;
        if (span > length) {
            mixLines(first, second, f, 0, length + 1, out);
        } else if (from + span <= length + 1) {
            mixLines(first, second, f, from, from + span, out);
        } else {
            mixLines(first, second, f, from, length + 1, out);
            mixLines(first, second, f, 0, from + span - length, out);
        }
    }

    std::int64_t periodU() const {
        return static_cast<std::int64_t>(width_) << 16;
    }
    std::int64_t periodV() const {
        return static_cast<std::int64_t>(height_) << 16;
    }

    static std::int64_t fixed(double value) {
        return static_cast<std::int64_t>(std::llround(value * 65536.0));
    }
    static std::int64_t wrapped(std::int64_t position, std::int64_t period) {
        position %= period;
        return position < 0 ? position + period : position;
    }

    const std::uint32_t* pixels_;
    const std::uint32_t* columns_;
    int width_, height_;
    std::int64_t stepU_, stepV_;
    Way way_;
    Affine toRaster_;
};

// The multiply sheet of the last picture drawn on this thread, clear, for the next picture of its size:
// fresh memory is costly to touch, and a preview draws the same size again and again. Only sheets up to
// kMaxKeptScratchPixels are kept.
constexpr double kMaxKeptScratchPixels = 4096.0 * 4096;
thread_local Surface keptScratch;

class PngRenderer {
  public:
    PngRenderer(const Document& document, const RenderOptions& options) : doc_(document), options_(options) {}
    ~PngRenderer() {
        if (scratch_ && cairo_surface_status(scratch_.get()) == CAIRO_STATUS_SUCCESS &&
            static_cast<double>(options_.width) * options_.height <= kMaxKeptScratchPixels)
            keptScratch = std::move(scratch_);
    }
    PngRenderer(const PngRenderer&) = delete;
    PngRenderer& operator=(const PngRenderer&) = delete;

    Image render() {
        if (options_.width <= 0 || options_.height <= 0 || options_.width > 16384 || options_.height > 16384)
            throw HostError("a picture must be 1 to 16384 pixels wide and high, not " +
                            std::to_string(options_.width) + "×" + std::to_string(options_.height));
        page_ = detail::pageFrame(doc_, options_);
        // Drawn straight into the image's own pixels: a page is megabytes, not worth a second copy.
        Image image;
        image.width = options_.width;
        image.height = options_.height;
        image.stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, options_.width);
        try {
            // The art is drawn on a clear backdrop and laid on the white page at the end: the page is paper, not
            // art, so blend modes mix art with the art beneath it only.
            image.pixels.assign(static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height),
                                0x00);
        } catch (const std::bad_alloc&) {
            throw HostError("there is not enough memory for a picture of " + std::to_string(options_.width) + "×" +
                            std::to_string(options_.height) + " pixels");
        }
        Surface surface(cairo_image_surface_create_for_data(image.pixels.data(), CAIRO_FORMAT_ARGB32, image.width,
                                                            image.height, image.stride));
        Context cr(cairo_create(surface.get()));
        pageSurface_ = surface.get();
        for (ObjectId id : doc_.topLevelArt())
            measure(id, page_);
        for (ObjectId id : doc_.topLevelArt())
            draw(cr.get(), id, page_, false);
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            throw HostError(std::string("drawing the picture failed: ") +
                            cairo_status_to_string(cairo_status(cr.get())));
        cairo_surface_flush(surface.get());
        cr.reset();
        surface.reset();
        layOnWhitePage(image);
        return image;
    }

  private:
    // Premultiplied art over white: every colour channel gains what the art's coverage leaves of the page.
    static void layOnWhitePage(Image& image) {
        for (int y = 0; y < image.height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(
                image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.stride));
            int x = 0;
#ifdef __SSE2__
            // A channel is at most its pixel's alpha, so the sums never carry into the next channel.
            const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u)), full = _mm_set1_epi32(0xFF);
            for (; x + 4 <= image.width; x += 4) {
                auto* at = reinterpret_cast<__m128i*>(row + x);
                const __m128i pixel = _mm_loadu_si128(at);
                const __m128i uncovered = _mm_sub_epi32(full, _mm_srli_epi32(pixel, 24));
                const __m128i spread = _mm_or_si128(
                    uncovered, _mm_or_si128(_mm_slli_epi32(uncovered, 8), _mm_slli_epi32(uncovered, 16)));
                _mm_storeu_si128(at, _mm_or_si128(_mm_add_epi32(pixel, spread), opaque));
            }
#endif
            for (; x < image.width; ++x) {
                std::uint32_t pixel = row[x];
                std::uint32_t uncovered = 0xFFu - (pixel >> 24);
                row[x] =
                    0xFF000000u | ((pixel & 0x00FFFFFFu) + ((uncovered << 16) | (uncovered << 8) | uncovered));
            }
        }
    }

    // A level repeated `columns` × `rows` times. Pixman finds a repeating source's pixel by stepping back one
    // period at a time, so a small tile sampled across the whole page costs many steps per pixel; over a
    // sheet that spans the page's samples it costs none, and the samples are the same.
    struct Sheet {
        int columns = 1, rows = 1;
        Surface surface;
    };

    // A tile's raster halved `x` times across and `y` times down: each fill reads the level nearest its own
    // scale on both axes, so that a tile squeezed along one axis is not read by skipping pixels there.
    struct Level {
        int x = 0, y = 0;
        auto operator<=>(const Level&) const = default;
    };

    struct Tile {
        const PatternSwatch* swatch = nullptr;
        double needX = 1, needY = 1;      // the largest size any fill shows the tile at, in pixels
        std::map<Level, Surface> levels;  // {0, 0} is drawn from the art, the others halved from it
        std::map<Level, Sheet> sheets;
        std::map<Level, std::vector<std::uint32_t> > padded;   // for TileWalk
        std::map<Level, std::vector<std::uint32_t> > columns;  // padded turned, for TileWalk
        std::optional<std::array<double, 4> > average;         // premultiplied r, g, b, a
    };

    // The tile's size on the page under `toDevice`.
    static void extent(const Tile& t, const Affine& toDevice, double& x, double& y) {
        x = length(toDevice.a, toDevice.b) * t.swatch->tile.width();
        y = length(toDevice.c, toDevice.d) * t.swatch->tile.height();
    }

    Tile* tileOf(const AIPatternStyle& style) {
        const PatternSwatch* p = doc_.pattern(idOf(style.pattern));
        if (p == nullptr || !(p->tile.width() > 0) || !(p->tile.height() > 0) || !std::isfinite(p->tile.width()) ||
            !std::isfinite(p->tile.height()))
            return nullptr;
        Tile& t = tiles_[p->id];
        t.swatch = p;
        return &t;
    }

    // First pass: how large each swatch's raster must be for its largest fill.
    void measure(ObjectId id, const Affine& toDevice) {
        const Art* a = doc_.art(id);
        if (a == nullptr)
            return;
        for (ObjectId child : a->children)
            measure(child, toDevice);
        for (const PaintField& f : doc_.effectiveFields(*a)) {
            const AIColor& c = f.kind == PaintField::Kind::Fill ? f.color : f.stroke.color;
            if (c.kind != kPattern)
                continue;
            Tile* t = tileOf(c.c.p);
            auto m = detail::patternMatrix(c.c.p);
            if (t == nullptr || !m)
                continue;
            double x, y;
            extent(*t, toDevice * *m, x, y);
            if (std::isfinite(x) && std::isfinite(y)) {
                t->needX = std::max(t->needX, x);
                t->needY = std::max(t->needY, y);
            }
        }
    }

    cairo_surface_t* level(Tile& t, Level k) {
        auto known = t.levels.find(k);
        if (known != t.levels.end())
            return known->second.get();
        if (k == Level{}) {
            double nx = std::clamp(std::ceil(t.needX), 1.0, static_cast<double>(kMaxTileSide));
            double ny = std::clamp(std::ceil(t.needY), 1.0, static_cast<double>(kMaxTileSide));
            double shrink = std::sqrt(std::max(1.0, nx * ny / kMaxTilePixels));
            int w = std::max(1, static_cast<int>(nx / shrink)), h = std::max(1, static_cast<int>(ny / shrink));
            Surface top(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
            Context cr(cairo_create(top.get()));
            const Bounds& b = t.swatch->tile;
            Affine toRaster =
                Affine::scale(w / static_cast<double>(b.width()), -h / static_cast<double>(b.height())) *
                Affine::translate(-b.left, -b.top);
            draw(cr.get(), t.swatch->art, toRaster, true);
            cairo_surface_flush(top.get());
            return t.levels.emplace(k, std::move(top)).first->second.get();
        }
        // Halved along one axis from the level before it on that axis.
        const bool across = k.x > 0;
        cairo_surface_t* from = level(t, across ? Level{k.x - 1, k.y} : Level{k.x, k.y - 1});
        int fw = cairo_image_surface_get_width(from), fh = cairo_image_surface_get_height(from);
        int w = across ? std::max(1, (fw + 1) / 2) : fw, h = across ? fh : std::max(1, (fh + 1) / 2);
        Surface half(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
        Context cr(cairo_create(half.get()));
        cairo_scale(cr.get(), w / static_cast<double>(fw), h / static_cast<double>(fh));
        cairo_set_source_surface(cr.get(), from, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_BILINEAR);
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr.get());
        cairo_surface_flush(half.get());
        return t.levels.emplace(k, std::move(half)).first->second.get();
    }

    // The level repeated at least `columns` × `rows` times, within kMaxSheetPixels.
    cairo_surface_t* sheet(Tile& t, Level k, int columns, int rows) {
        cairo_surface_t* s = level(t, k);
        int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        columns = std::clamp(columns, 1, std::max(1, kMaxSheetSide / w));
        rows = std::clamp(rows, 1, std::max(1, kMaxSheetSide / h));
        while (static_cast<double>(columns) * w * rows * h > kMaxSheetPixels && (columns > 1 || rows > 1)) {
            // Halve the longer side of the sheet, or the only side that can still shrink.
            if (rows == 1 || (columns > 1 && columns * w >= rows * h))
                columns /= 2;
            else
                rows /= 2;
        }
        if (columns == 1 && rows == 1)
            return s;
        Sheet& sheet = t.sheets[k];
        if (sheet.surface && sheet.columns >= columns && sheet.rows >= rows)
            return sheet.surface.get();
        columns = std::max(columns, sheet.columns);
        rows = std::max(rows, sheet.rows);
        Surface big(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, columns * w, rows * h));
        if (cairo_surface_status(big.get()) != CAIRO_STATUS_SUCCESS)
            return s;
        // Plain copies: each of the level's rows repeated along the sheet's row, then whole bands of rows.
        cairo_surface_flush(big.get());
        const unsigned char* from = cairo_image_surface_get_data(s);
        unsigned char* to = cairo_image_surface_get_data(big.get());
        const std::ptrdiff_t fromStride = cairo_image_surface_get_stride(s);
        const std::ptrdiff_t toStride = cairo_image_surface_get_stride(big.get());
        const auto rowBytes = static_cast<std::ptrdiff_t>(w) * 4;
        for (int y = 0; y < h; ++y)
            for (int c = 0; c < columns; ++c)
                std::memcpy(to + y * toStride + c * rowBytes, from + y * fromStride,
                            static_cast<std::size_t>(rowBytes));
        for (int y = h; y < rows * h; ++y)
            std::memcpy(to + y * toStride, to + (y - h) * toStride, static_cast<std::size_t>(rowBytes * columns));
        cairo_surface_mark_dirty(big.get());
        sheet = Sheet{columns, rows, std::move(big)};
        return sheet.surface.get();
    }

    // The level with its first column and row repeated after its last (see TileWalk).
    const std::vector<std::uint32_t>& padded(Tile& t, Level k) {
        auto known = t.padded.find(k);
        if (known != t.padded.end())
            return known->second;
        cairo_surface_t* s = level(t, k);
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const std::ptrdiff_t stride = cairo_image_surface_get_stride(s);
        std::vector<std::uint32_t>& out = t.padded[k];
        out.resize(static_cast<std::size_t>(w + 1) * static_cast<std::size_t>(h + 1));
        for (int y = 0; y <= h; ++y) {
            const auto* from = reinterpret_cast<const std::uint32_t*>(data + (y == h ? 0 : y) * stride);
            std::uint32_t* to = out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w + 1);
            std::memcpy(to, from, static_cast<std::size_t>(w) * 4);
            to[w] = from[0];
        }
        return out;
    }

    // The padded level turned, each column a row (see TileWalk).
    const std::vector<std::uint32_t>& columns(Tile& t, Level k) {
        auto known = t.columns.find(k);
        if (known != t.columns.end())
            return known->second;
        const std::vector<std::uint32_t>& rows = padded(t, k);
        cairo_surface_t* s = level(t, k);
        const auto w = static_cast<std::size_t>(cairo_image_surface_get_width(s)) + 1;
        const auto h = static_cast<std::size_t>(cairo_image_surface_get_height(s)) + 1;
        std::vector<std::uint32_t>& out = t.columns[k];
        out.resize(w * h);
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = 0; x < w; ++x)
                out[x * h + y] = rows[y * w + x];
        return out;
    }

    std::array<double, 4> average(Tile& t) {
        if (!t.average) {
            cairo_surface_t* s = level(t, Level{});
            int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
            int stride = cairo_image_surface_get_stride(s);
            const unsigned char* data = cairo_image_surface_get_data(s);
            double sum[4] = {0, 0, 0, 0};
            for (int y = 0; y < h; ++y) {
                const auto* row =
                    reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
                for (int x = 0; x < w; ++x) {
                    std::uint32_t p = row[x];
                    sum[0] += (p >> 16) & 0xff;
                    sum[1] += (p >> 8) & 0xff;
                    sum[2] += p & 0xff;
                    sum[3] += p >> 24;
                }
            }
            double n = 255.0 * w * h;
            t.average = std::array<double, 4>{sum[0] / n, sum[1] / n, sum[2] / n, sum[3] / n};
        }
        return *t.average;
    }

    // How a pattern fill samples its tile: a level repeated under `toRaster`, mixed between its pixels;
    // or, where the tile is too small to show, its average colour.
    struct Sampling {
        cairo_surface_t* raster = nullptr;  // the level; null: the average colour
        Affine toRaster;
        std::array<double, 4> average{};  // premultiplied r, g, b, a
        // For cairo: the level repeated as often as the page's samples need (see Sheet).
        Tile* tile = nullptr;
        Level level;
        int columns = 1, rows = 1;
    };

    // Nothing when the fill draws nothing.
    std::optional<Sampling> sampling(const AIPatternStyle& style, const Affine& toDevice) {
        Tile* t = tileOf(style);
        auto m = detail::patternMatrix(style);
        if (t == nullptr || !m)
            return std::nullopt;
        Affine tileToDevice = toDevice * *m;
        if (!tileToDevice.inverse())
            return std::nullopt;
        double ex, ey;
        extent(*t, tileToDevice, ex, ey);
        auto useAverage = [&]() -> std::optional<Sampling> {
            Sampling result;
            result.average = average(*t);
            if (result.average[3] <= 0)
                return std::nullopt;
            return result;
        };
        if (ex < 2 || ey < 2)
            return useAverage();
        // On each axis the smallest level that still shows the tile at least as large as the page does.
        Level k;
        cairo_surface_t* top = level(*t, k);
        for (int w = cairo_image_surface_get_width(top); w > 1 && (w + 1) / 2 >= ex; w = (w + 1) / 2)
            ++k.x;
        for (int h = cairo_image_surface_get_height(top); h > 1 && (h + 1) / 2 >= ey; h = (h + 1) / 2)
            ++k.y;
        cairo_surface_t* s = level(*t, k);
        int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const Bounds& b = t->swatch->tile;
        Affine rasterToTile{b.width() / static_cast<double>(w),   0,      0,
                            -b.height() / static_cast<double>(h), b.left, b.top};
        auto toRaster = (tileToDevice * rasterToTile).inverse();
        if (!toRaster)
            return std::nullopt;
        double largest =
            std::max({std::abs(toRaster->a), std::abs(toRaster->b), std::abs(toRaster->c), std::abs(toRaster->d)});
        if (largest * (options_.width + options_.height) > kFixedPointLimit)
            return useAverage();
        // The tiling repeats every raster period, so the offset can be moved by whole periods: the page's
        // samples then start in the first period, and a sheet spanning them needs no repeating at all.
        toRaster->tx = std::fmod(toRaster->tx, static_cast<double>(w));
        toRaster->ty = std::fmod(toRaster->ty, static_cast<double>(h));
        double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
        for (double px : {0.0, static_cast<double>(options_.width)})
            for (double py : {0.0, static_cast<double>(options_.height)}) {
                double rx, ry;
                toRaster->apply(px, py, rx, ry);
                minX = std::min(minX, rx);
                maxX = std::max(maxX, rx);
                minY = std::min(minY, ry);
                maxY = std::max(maxY, ry);
            }
        toRaster->tx -= std::floor(minX / w) * w;
        toRaster->ty -= std::floor(minY / h) * h;
        Sampling result;
        result.raster = s;
        result.toRaster = *toRaster;
        result.tile = t;
        result.level = k;
        result.columns = static_cast<int>(std::ceil((maxX - minX) / w)) + 1;
        result.rows = static_cast<int>(std::ceil((maxY - minY) / h)) + 1;
        return result;
    }

    void setSamplingSource(cairo_t* cr, const Sampling& s) {
        if (s.raster == nullptr) {
            const auto& avg = s.average;
            cairo_set_source_rgba(cr, avg[0] / avg[3], avg[1] / avg[3], avg[2] / avg[3], avg[3]);
            return;
        }
        Pattern pattern(cairo_pattern_create_for_surface(sheet(*s.tile, s.level, s.columns, s.rows)));
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_BILINEAR);
        const Affine& m = s.toRaster;
        cairo_matrix_t matrix = {m.a, m.b, m.c, m.d, m.tx, m.ty};
        cairo_pattern_set_matrix(pattern.get(), &matrix);
        cairo_set_source(cr, pattern.get());
    }

    bool setGradientSource(cairo_t* cr, const AIGradientStyle& style, const Affine& toDevice) {
        auto g = detail::gradientPlacement(doc_, style);
        if (!g)
            return false;
        auto toGradient = (toDevice * g->toArtwork).inverse();
        if (!toGradient)
            return false;
        Pattern pattern(g->gradient->kind == Gradient::Kind::Linear
                            ? cairo_pattern_create_linear(g->x1, g->y1, g->x2, g->y2)
                            : cairo_pattern_create_radial(g->x1, g->y1, 0, g->x2, g->y2, g->radius));
        for (const Gradient::Stop& stop : g->gradient->stops)
            if (auto c = detail::stopColour(doc_, stop))
                cairo_pattern_add_color_stop_rgba(pattern.get(),
                                                  std::clamp(static_cast<double>(stop.offset), 0.0, 1.0), c->rgb.r,
                                                  c->rgb.g, c->rgb.b, c->opacity);
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
        const Affine& m = *toGradient;
        cairo_matrix_t matrix = {m.a, m.b, m.c, m.d, m.tx, m.ty};
        cairo_pattern_set_matrix(pattern.get(), &matrix);
        cairo_set_source(cr, pattern.get());
        return cairo_pattern_status(pattern.get()) == CAIRO_STATUS_SUCCESS;
    }

    bool setSource(cairo_t* cr, const AIColor& color, const Affine& toDevice, bool insideTile) {
        if (color.kind == kGradient)
            return setGradientSource(cr, color.c.b, toDevice);
        if (color.kind == kPattern) {
            auto sampled = insideTile ? std::nullopt : sampling(color.c.p, toDevice);
            if (sampled)
                setSamplingSource(cr, *sampled);
            return sampled.has_value();
        }
        auto rgb = detail::solidColor(doc_, color);
        if (!rgb)
            return false;
        cairo_set_source_rgb(cr, rgb->r, rgb->g, rgb->b);
        return true;
    }

    // Art below full opacity is drawn on a clear sheet of its own and laid down at its opacity, so that
    // its parts do not show through each other.
    void draw(cairo_t* cr, ObjectId id, const Affine& toDevice, bool insideTile) {
        const Art* a = doc_.art(id);
        if (a == nullptr || !std::isfinite(a->opacity) || a->opacity <= 0)
            return;
        if (a->opacity >= 1) {
            drawOpaque(cr, *a, toDevice, insideTile);
            return;
        }
        layPendingTiles();
        cairo_push_group(cr);
        drawOpaque(cr, *a, toDevice, insideTile);
        layPendingTiles();
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, a->opacity);
    }

    void drawOpaque(cairo_t* cr, const Art& art, const Affine& toDevice, bool insideTile) {
        const Art* a = &art;
        if (a->kind == ArtKind::Group) {
            for (ObjectId child : a->children)
                draw(cr, child, toDevice, insideTile);
            return;
        }
        auto shape = detail::outlines(doc_, *a);
        if (shape.empty())
            return;
        auto fields = doc_.effectiveFields(*a);
        for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
            const PaintField& f = *it;
            auto opacity = detail::fieldOpacity(f);
            if (!opacity || *opacity <= 0)
                continue;
            auto op = static_cast<cairo_operator_t>(cairoOperator(f.mode.value_or(0)));
            cairo_save(cr);
            if (f.kind == PaintField::Kind::Fill) {
                fill(cr, *a, shape, f, op, *opacity, toDevice, insideTile);
            } else {
                stroke(cr, shape, f, op, *opacity, toDevice, insideTile);
            }
            cairo_restore(cr);
        }
        layPendingTiles();
    }

    void fill(cairo_t* cr, const Art& a, const std::vector<const Art*>& shape, const PaintField& f,
              cairo_operator_t op, double opacity, const Affine& toDevice, bool insideTile) {
        const bool patternOntoPage =
            !insideTile && f.color.kind == kPattern && cairo_get_group_target(cr) == pageSurface_;
        const bool multiplyOntoPage = patternOntoPage && op == CAIRO_OPERATOR_MULTIPLY && opacity >= 1.0;
        if (f.color.kind == kPattern) {
            auto sampled = insideTile ? std::nullopt : sampling(f.color.c.p, toDevice);
            if (!sampled)
                return;
            if (patternOntoPage && sampled->raster != nullptr) {
                shapeCoverage(a, shape, toDevice);
                const int w = cairo_image_surface_get_width(sampled->raster);
                const int h = cairo_image_surface_get_height(sampled->raster);
                const std::uint32_t* turned = TileWalk::readsColumns(w, h, sampled->toRaster)
                                                  ? columns(*sampled->tile, sampled->level).data()
                                                  : nullptr;
                const int mode = f.mode.value_or(0);
                pendingLayers_.push_back(
                    {TileWalk(padded(*sampled->tile, sampled->level).data(), turned, w, h, sampled->toRaster),
                     mode >= 0 && mode < detail::kBlendModes ? mode : 0,
                     static_cast<std::uint32_t>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255))});
                return;
            }
            layPendingTiles();
            setSamplingSource(cr, *sampled);
        } else {
            layPendingTiles();
            if (!setSource(cr, f.color, toDevice, insideTile))
                return;
        }
        appendPath(cr, shape, toDevice);
        cairo_set_fill_rule(cr, a.pathStyle.evenodd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_set_operator(cr, op);
        const bool drawsOnImage = cairo_get_group_target(cr) == cairo_get_target(cr) &&
                                  cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE;
        if (!multiplyOntoPage && drawsOnImage && anchorCount(shape) > kManyAnchors) {
            fillByCoverage(cr, a.pathStyle.evenodd != 0, opacity);
        } else if (multiplyOntoPage) {
            multiplyFill(cr);
        } else if (opacity >= 1.0) {
            cairo_fill(cr);
        } else {
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, opacity);
        }
    }

    // The current path filled through a mask of its coverage, over the pixels of the target it spans.
    void fillByCoverage(cairo_t* cr, bool evenOdd, double opacity) {
        std::vector<detail::Edge> edges = flattenedEdges(cr);
        cairo_new_path(cr);
        cairo_surface_t* target = cairo_get_target(cr);
        double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
        for (const detail::Edge& e : edges) {
            minX = std::min({minX, e.x0, e.x1});
            maxX = std::max({maxX, e.x0, e.x1});
            minY = std::min({minY, e.y0, e.y1});
            maxY = std::max({maxY, e.y0, e.y1});
        }
        const int left = std::max(0, static_cast<int>(std::floor(std::max(minX, -1.0))));
        const int top = std::max(0, static_cast<int>(std::floor(std::max(minY, -1.0))));
        const int right =
            std::min(cairo_image_surface_get_width(target), static_cast<int>(std::ceil(std::min(maxX, 1e9))));
        const int bottom =
            std::min(cairo_image_surface_get_height(target), static_cast<int>(std::ceil(std::min(maxY, 1e9))));
        if (left >= right || top >= bottom)
            return;
        Surface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, right - left, bottom - top));
        if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS)
            throw HostError("there is not enough memory to draw the picture");
        cairo_surface_flush(mask.get());
        detail::rasterCoverage(std::move(edges), evenOdd, left, top, right - left, bottom - top,
                               cairo_image_surface_get_data(mask.get()),
                               cairo_image_surface_get_stride(mask.get()));
        cairo_surface_mark_dirty(mask.get());
        cairo_save(cr);
        cairo_identity_matrix(cr);
        if (opacity < 1.0) {
            cairo_push_group(cr);
            cairo_mask_surface(cr, mask.get(), left, top);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, opacity);
        } else {
            cairo_mask_surface(cr, mask.get(), left, top);
        }
        cairo_restore(cr);
    }

    // A pattern fill waiting to go onto the page (see layPendingTiles).
    struct PendingLayer {
        TileWalk walk;
        int mode = 0;             // the document's blend mode (see detail::blendRow)
        std::uint32_t alpha = 0;  // the fill's opacity, out of 255

        // Whether the layer is a multiply at full opacity, which the renderer's own vector code draws.
        bool multipliesWhole() const { return mode == 1 && alpha == 255; }
    };

    // How much of each page pixel a shape covers, over the pixels its outline spans; a style's many fills
    // share one.
    struct Coverage {
        const Art* art = nullptr;
        int left = 0, top = 0, width = 0, height = 0;
        Surface mask;  // A8; null when the shape covers no pixel
    };

    const Coverage& shapeCoverage(const Art& a, const std::vector<const Art*>& shape, const Affine& toDevice) {
        if (coverage_.art == &a)
            return coverage_;
        coverage_ = Coverage{};
        coverage_.art = &a;
        // A curve lies within its control points.
        double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
        for (const Art* outline : shape)
            for (const PathSegment& segment : outline->segments)
                for (AIRealPoint p : {segment.in, segment.p, segment.out}) {
                    double x, y;
                    toDevice.apply(p.h, p.v, x, y);
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        const int left = std::max(0, static_cast<int>(std::floor(std::max(minX, -1.0))));
        const int top = std::max(0, static_cast<int>(std::floor(std::max(minY, -1.0))));
        const int right = std::min(options_.width, static_cast<int>(std::ceil(std::min(maxX, 1e9))));
        const int bottom = std::min(options_.height, static_cast<int>(std::ceil(std::min(maxY, 1e9))));
        if (left >= right || top >= bottom)
            return coverage_;
        Surface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, right - left, bottom - top));
        if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS)
            throw HostError("there is not enough memory to draw the picture");
        Context cr(cairo_create(mask.get()));
        appendPath(cr.get(), shape, Affine::translate(-left, -top) * toDevice);
        if (anchorCount(shape) > kManyAnchors) {
            std::vector<detail::Edge> edges = flattenedEdges(cr.get());
            cr.reset();
            cairo_surface_flush(mask.get());
            detail::rasterCoverage(std::move(edges), a.pathStyle.evenodd != 0, 0, 0, right - left, bottom - top,
                                   cairo_image_surface_get_data(mask.get()),
                                   cairo_image_surface_get_stride(mask.get()));
            cairo_surface_mark_dirty(mask.get());
        } else {
            cairo_set_fill_rule(cr.get(),
                                a.pathStyle.evenodd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_fill(cr.get());
        }
        cr.reset();
        cairo_surface_flush(mask.get());
        coverage_.left = left;
        coverage_.top = top;
        coverage_.width = right - left;
        coverage_.height = bottom - top;
        coverage_.mask = std::move(mask);
        return coverage_;
    }

    // Pattern fills of the shape being drawn wait here, in drawing order, and go onto the page together: row
    // by row, every layer in turn, so that each row of the page is read and written while it is in the
    // processor's cache.
    void layPendingTiles() {
        if (pendingLayers_.empty())
            return;
        const Coverage& shape = coverage_;
        if (shape.mask) {
            cairo_surface_flush(pageSurface_);
            const unsigned char* mask = cairo_image_surface_get_data(shape.mask.get());
            const std::ptrdiff_t maskStride = cairo_image_surface_get_stride(shape.mask.get());
            unsigned char* page = cairo_image_surface_get_data(pageSurface_);
            const std::ptrdiff_t pageStride = cairo_image_surface_get_stride(pageSurface_);
            // Multiplied layers one after the other that show the same raster under the same matrix (a
            // design's repeats often do) are sampled once per row and multiplied in together.
            std::vector<std::size_t> runs;
            bool needsSamples = false;
            for (std::size_t i = 0; i < pendingLayers_.size(); ++i) {
                const PendingLayer& layer = pendingLayers_[i];
                if (i > 0 && layer.multipliesWhole() && pendingLayers_[i - 1].multipliesWhole() &&
                    layer.walk.sameSamplesAs(pendingLayers_[i - 1].walk)) {
                    ++runs.back();
                    needsSamples = true;
                } else {
                    runs.push_back(1);
                    needsSamples = needsSamples || !layer.multipliesWhole();
                }
            }
            std::vector<std::uint32_t> samples[2];
            for (std::vector<std::uint32_t>& row : samples)
                if (needsSamples)
                    row.resize(static_cast<std::size_t>(shape.width));
            const auto band = [&](int firstRow, int endRow, std::uint32_t* sampled) {
                for (int row = firstRow; row < endRow; ++row) {
                    const int y = shape.top + row;
                    auto* to = reinterpret_cast<std::uint32_t*>(page + y * pageStride) + shape.left;
                    const unsigned char* cover = mask + row * maskStride;
                    std::size_t first = 0;
                    for (std::size_t count : runs) {
                        const PendingLayer& layer = pendingLayers_[first];
                        if (count > 1) {
                            layer.walk.sampleRow(y, shape.left, shape.width, cover, sampled);
                            multiplyRun(sampled, shape.width, cover, static_cast<int>(count), to);
                        } else if (layer.multipliesWhole()) {
                            layer.walk.multiplyRow(y, shape.left, shape.width, cover, to);
                        } else {
                            layer.walk.sampleRow(y, shape.left, shape.width, cover, sampled);
                            detail::blendRow(layer.mode, sampled, cover, layer.alpha, shape.width, to);
                        }
                        first += count;
                    }
                }
            };
            // Rows are independent: a large job is shared with a second thread, as a host's renderer would
            // use the processor's other core. A thread that cannot be started leaves the work to this one.
            const double work =
                static_cast<double>(shape.width) * shape.height * static_cast<double>(pendingLayers_.size());
            const int split = work >= kWorkWorthAThread ? shape.height / 2 : shape.height;
            std::optional<std::thread> helper;
            if (split < shape.height) {
                try {
                    helper.emplace(band, split, shape.height, samples[1].data());
                } catch (const std::system_error&) {
                    band(split, shape.height, samples[1].data());
                }
            }
            band(0, split, samples[0].data());
            if (helper)
                helper->join();
            cairo_surface_mark_dirty_rectangle(pageSurface_, shape.left, shape.top, shape.width, shape.height);
        }
        pendingLayers_.clear();
    }

    // Smoothed tiles and other sources take cairo's way to a clear sheet first.
    // cairo's own multiply runs pixman's general path, blending one pixel at a time: the costliest step of a
    // picture with many layers. Here the source, already clipped to the shape, is drawn onto a clear sheet
    // (cairo's quick paths) and multiplied in with pixman's own arithmetic, four pixels at a time.
    void multiplyFill(cairo_t* cr) {
        double x1, y1, x2, y2;
        cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
        const int left = std::max(0, static_cast<int>(std::floor(x1)));
        const int top = std::max(0, static_cast<int>(std::floor(y1)));
        const int right = std::min(options_.width, static_cast<int>(std::ceil(x2)));
        const int bottom = std::min(options_.height, static_cast<int>(std::ceil(y2)));
        if (left >= right || top >= bottom) {
            cairo_new_path(cr);
            return;
        }
        if (!scratch_ && keptScratch && cairo_image_surface_get_width(keptScratch.get()) == options_.width &&
            cairo_image_surface_get_height(keptScratch.get()) == options_.height)
            scratch_ = std::move(keptScratch);
        if (!scratch_)
            scratch_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, options_.width, options_.height));
        if (cairo_surface_status(scratch_.get()) != CAIRO_STATUS_SUCCESS) {
            cairo_fill(cr);  // no memory for the sheet: cairo's slower way still draws it
            return;
        }
        {
            Context sc(cairo_create(scratch_.get()));
            cairo_set_source(sc.get(), cairo_get_source(cr));
            cairo_path_t* path = cairo_copy_path(cr);
            cairo_append_path(sc.get(), path);
            cairo_path_destroy(path);
            cairo_set_fill_rule(sc.get(), cairo_get_fill_rule(cr));
            cairo_fill(sc.get());
        }
        cairo_new_path(cr);
        cairo_surface_flush(scratch_.get());
        cairo_surface_flush(pageSurface_);
        unsigned char* from = cairo_image_surface_get_data(scratch_.get());
        unsigned char* to = cairo_image_surface_get_data(pageSurface_);
        const std::ptrdiff_t fromStride = cairo_image_surface_get_stride(scratch_.get());
        const std::ptrdiff_t toStride = cairo_image_surface_get_stride(pageSurface_);
        for (int y = top; y < bottom; ++y) {
            auto* src = reinterpret_cast<std::uint32_t*>(from + y * fromStride) + left;
            auto* dst = reinterpret_cast<std::uint32_t*>(to + y * toStride) + left;
            multiplyRow(src, dst, right - left);
        }
        cairo_surface_mark_dirty_rectangle(pageSurface_, left, top, right - left, bottom - top);
        cairo_surface_mark_dirty_rectangle(scratch_.get(), left, top, right - left, bottom - top);
    }

    // dst = src multiply dst over a row; src is cleared.
    static void multiplyRow(std::uint32_t* src, std::uint32_t* dst, int count) {
        int i = 0;
#ifdef __SSE2__
        for (; i + 4 <= count; i += 4) {
            __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), multipliedFour(s, d));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(src + i), _mm_setzero_si128());
        }
#endif
        for (; i < count; ++i) {
            dst[i] = multiplied(src[i], dst[i]);
            src[i] = 0;
        }
    }

    void stroke(cairo_t* cr, const std::vector<const Art*>& shape, const PaintField& f, cairo_operator_t op,
                double opacity, const Affine& toDevice, bool insideTile) {
        const AIStrokeStyle& s = f.stroke;
        double scale = std::sqrt(std::abs(toDevice.determinant()));
        if (!std::isfinite(s.width) || s.width <= 0)
            return;
        layPendingTiles();
        if (opacity < 1.0)
            cairo_push_group(cr);
        if (!setSource(cr, s.color, toDevice, insideTile)) {
            if (opacity < 1.0)
                cairo_pattern_destroy(cairo_pop_group(cr));
            return;
        }
        appendPath(cr, shape, toDevice);
        cairo_set_line_width(cr, s.width * scale);
        static const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
        static const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND,
                                                  CAIRO_LINE_JOIN_BEVEL};
        cairo_set_line_cap(cr, s.cap >= 0 && s.cap < 3 ? caps[s.cap] : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, s.join >= 0 && s.join < 3 ? joins[s.join] : CAIRO_LINE_JOIN_MITER);
        if (std::isfinite(s.miterLimit) && s.miterLimit >= 1)
            cairo_set_miter_limit(cr, s.miterLimit);
        if (s.dash.length > 0 && s.dash.length <= kMaxDashComponents) {
            double dashes[kMaxDashComponents];
            bool usable = std::isfinite(s.dash.offset);
            double total = 0;
            for (int32_t i = 0; i < s.dash.length; ++i) {
                dashes[i] = s.dash.array[i] * scale;
                usable = usable && std::isfinite(dashes[i]) && dashes[i] >= 0;
                total += dashes[i];
            }
            if (usable && total > 0)
                cairo_set_dash(cr, dashes, s.dash.length, s.dash.offset * scale);
        }
        if (opacity < 1.0) {
            cairo_stroke(cr);
            cairo_pop_group_to_source(cr);
            cairo_set_operator(cr, op);
            cairo_paint_with_alpha(cr, opacity);
        } else {
            cairo_set_operator(cr, op);
            cairo_stroke(cr);
        }
    }

    const Document& doc_;
    const RenderOptions& options_;
    Affine page_;
    std::map<ObjectId, Tile> tiles_;
    cairo_surface_t* pageSurface_ = nullptr;
    Surface scratch_;    // clear outside multiplyFill
    Coverage coverage_;  // of the shape being drawn
    std::vector<PendingLayer> pendingLayers_;
};

}  // namespace

Image renderImage(const Document& document, const RenderOptions& options) {
    return PngRenderer(document, options).render();
}

void detail::limitVectorWidth(int pixels) {
#ifdef SIMHOST_RENDER_AVX2
    vectorWidthLimit.store(pixels, std::memory_order_relaxed);
#else
    (void)pixels;
#endif
}

#endif

}  // namespace simhost::render
