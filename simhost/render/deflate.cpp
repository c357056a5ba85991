// Deflate as the PNG pictures want it. What a picture of repeated tiles looks like to a compressor: long
// runs that repeat a row or a tile's width back, and at the edges of turned tiles short runs and literals.
// So: one candidate per hash bucket and the first match taken (a second look seldom finds a longer one
// here), a match skipped over with only its last position entered in the table, literals taken a few at a
// time where nothing repeats, and Huffman codes per block of symbols, since a picture's colours change from
// one part to the next. A block is stored instead where that is smaller (noise).
#include "deflate.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace simhost::render::deflate {

static_assert(std::endian::native == std::endian::little,
              "the bit writer and the matcher read little-endian words");

namespace {

constexpr std::uint32_t kModulus = 65521;
// The most bytes whose sums fit 32 bits before the checksum must be reduced.
constexpr std::size_t kMostUnreduced = 5552;

constexpr std::size_t kWindow = 32768;
constexpr std::size_t kShortestMatch = 5;  // the hash's key: shorter matches seldom pay for their codes
constexpr std::size_t kLongestMatch = 258;
// How far the matcher may read past a position it matches at, before the input that far is there.
constexpr std::size_t kLookahead = kLongestMatch + 8;
constexpr int kHashBits = 16;
// Symbols a block collects before its codes are built: enough to make the codes' cost small, few enough
// that a block follows the picture's changes.
constexpr std::size_t kBlockSymbols = 1 << 16;
// After 2^kMissesPerSkip misses in a row, two bytes are taken as literals at once, and so on up to
// kLongestSkip. Looking up fewer positions where nothing repeats made the sheet of throws (turned tiles at
// small sizes, hardly repeating) a tenth faster and a twentieth larger; pictures that repeat seldom get here.
constexpr int kMissesPerSkip = 2;
constexpr std::size_t kLongestSkip = 4;
// Symbols a block may take beyond kBlockSymbols: a run of literals, or the last few bytes of the input.
constexpr std::size_t kBlockOverrun = 16;
static_assert(kBlockOverrun >= kLongestSkip && kBlockOverrun >= 8);

constexpr int kLiteralLengthSymbols = 286;
constexpr int kDistanceSymbols = 30;
constexpr int kCodeLengthSymbols = 19;
constexpr int kEndOfBlock = 256;

struct Tables {
    // Length code (0 for symbol 257) of lengths 3 to 258, the first length of each code and its extra bits.
    std::array<std::uint8_t, 256> lengthCode{};
    std::array<std::uint16_t, 29> lengthBase{};
    std::array<std::uint8_t, 29> lengthExtra{};
    // Distance code of distances 1 to 256 (by distance - 1), and of longer ones by (distance - 1) >> 7.
    std::array<std::uint8_t, 256> nearDistanceCode{};
    std::array<std::uint8_t, 256> farDistanceCode{};
    std::array<std::uint16_t, 30> distanceBase{};
    std::array<std::uint8_t, 30> distanceExtra{};

    Tables() {
        int length = 3;
        for (int code = 0; code < 28; ++code) {
            lengthExtra[code] = static_cast<std::uint8_t>(code < 8 ? 0 : code / 4 - 1);
            lengthBase[code] = static_cast<std::uint16_t>(length);
            for (int k = 0; k < (1 << lengthExtra[code]); ++k)
                lengthCode[length++ - 3] = static_cast<std::uint8_t>(code);
        }
        // 258 has a code of its own, though the one before could reach it with its extra bits.
        lengthBase[28] = 258;
        lengthExtra[28] = 0;
        lengthCode[255] = 28;
        int distance = 1;
        for (int code = 0; code < 30; ++code) {
            distanceExtra[code] = static_cast<std::uint8_t>(code < 2 ? 0 : code / 2 - 1);
            distanceBase[code] = static_cast<std::uint16_t>(distance);
            for (int k = 0; k < (1 << distanceExtra[code]); ++k, ++distance) {
                if (distance <= 256)
                    nearDistanceCode[distance - 1] = static_cast<std::uint8_t>(code);
                else
                    farDistanceCode[(distance - 1) >> 7] = static_cast<std::uint8_t>(code);
            }
        }
    }

    int distanceCode(std::uint32_t distance) const {
        return distance <= 256 ? nearDistanceCode[distance - 1] : farDistanceCode[(distance - 1) >> 7];
    }
};

const Tables& tables() {
    static const Tables instance;
    return instance;
}

std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The key of a position: its first kShortestMatch bytes (8 must be readable there).
std::uint64_t keyAt(const std::uint8_t* p) {
    return load64(p) << (64 - 8 * kShortestMatch);
}

std::uint32_t hashOf(std::uint64_t key) {
    return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kHashBits));
}

// How many bytes a and b have alike, up to `most`.
std::size_t alike(const std::uint8_t* a, const std::uint8_t* b, std::size_t most) {
    std::size_t k = 0;
    for (; k + 8 <= most; k += 8) {
        const std::uint64_t differ = load64(a + k) ^ load64(b + k);
        if (differ != 0)
            return k + static_cast<std::size_t>(std::countr_zero(differ)) / 8;
    }
    while (k < most && a[k] == b[k])
        ++k;
    return k;
}

// Bits, first bit lowest, into a byte buffer with 8 bytes of room beyond what is written.
struct BitWriter {
    std::uint8_t* at = nullptr;
    std::uint64_t bits = 0;
    int count = 0;  // at most 7 after flush()

    // Up to 57 bits in all between flushes.
    void put(std::uint64_t value, int length) {
        bits |= value << count;
        count += length;
    }

    // Writes the whole bytes held.
    void flush() {
        std::memcpy(at, &bits, 8);
        at += count >> 3;
        bits >>= count & ~7;
        count &= 7;
    }

    // Pads with zero bits to a whole byte and writes it.
    void align() {
        flush();
        if (count > 0) {
            *at++ = static_cast<std::uint8_t>(bits);
            bits = 0;
            count = 0;
        }
    }
};

// Canonical codes of the lengths, bit-reversed as deflate sends them (first bit of the code lowest).
void codesOf(const std::uint8_t* lengths, int count, std::uint16_t* codes) {
    std::array<int, 16> perLength{};
    for (int s = 0; s < count; ++s)
        ++perLength[lengths[s]];
    perLength[0] = 0;
    std::array<int, 16> next{};
    int code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + perLength[bits - 1]) << 1;
        next[bits] = code;
    }
    for (int s = 0; s < count; ++s) {
        const int length = lengths[s];
        if (length == 0) {
            codes[s] = 0;
            continue;
        }
        const int forward = next[length]++;
        int reversed = 0;
        for (int k = 0; k < length; ++k)
            reversed |= ((forward >> k) & 1) << (length - 1 - k);
        codes[s] = static_cast<std::uint16_t>(reversed);
    }
}

}  // namespace

std::uint32_t adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t size) {
    std::uint64_t a = adler & 0xffff, b = adler >> 16;
    while (size > 0) {
        std::size_t chunk = std::min(size, kMostUnreduced);
        size -= chunk;
#if defined(__SSE2__)
        // Sixteen bytes a step: their sum, and their sum weighted 16 down to 1 (what b gains from them
        // beyond 16 times the a before them), in lanes that are added up once per chunk.
        const std::size_t steps = chunk / 16;
        if (steps > 0) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i firstWeights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
            const __m128i secondWeights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
            __m128i sums = zero, sumsBefore = zero, weighted = zero;
            for (std::size_t k = 0; k < steps; ++k) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
                data += 16;
                sumsBefore = _mm_add_epi32(sumsBefore, sums);
                sums = _mm_add_epi32(sums, _mm_sad_epu8(v, zero));
                weighted = _mm_add_epi32(weighted,
                                         _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(v, zero), firstWeights),
                                                       _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), secondWeights)));
            }
            std::array<std::uint32_t, 4> s{}, before{}, w{};
            _mm_storeu_si128(reinterpret_cast<__m128i*>(s.data()), sums);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(before.data()), sumsBefore);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(w.data()), weighted);
            auto total = [](const std::array<std::uint32_t, 4>& lanes) {
                return std::uint64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
            };
            b += 16 * steps * a + 16 * total(before) + total(w);
            a += total(s);
            chunk -= 16 * steps;
        }
#endif
        for (; chunk >= 4; chunk -= 4, data += 4) {
            a += data[0];
            b += a;
            a += data[1];
            b += a;
            a += data[2];
            b += a;
            a += data[3];
            b += a;
        }
        for (; chunk > 0; --chunk) {
            a += *data++;
            b += a;
        }
        a %= kModulus;
        b %= kModulus;
    }
    return static_cast<std::uint32_t>(b << 16 | a);
}

std::uint32_t adler32Combine(std::uint32_t first, std::uint32_t second, std::size_t secondLength) {
    // Each byte of the second run adds the first run's sum (a less its starting 1) to b once more.
    const std::uint64_t a1 = first & 0xffff, b1 = first >> 16, a2 = second & 0xffff, b2 = second >> 16;
    const std::uint64_t length = secondLength % kModulus;
    const std::uint64_t a = (a1 + a2 + kModulus - 1) % kModulus;
    const std::uint64_t b = (b1 + b2 + length * ((a1 + kModulus - 1) % kModulus)) % kModulus;
    return static_cast<std::uint32_t>(b << 16 | a);
}

void codeLengths(const std::uint32_t* frequencies, int count, int limit, std::uint8_t* lengths) {
    std::fill(lengths, lengths + count, std::uint8_t{0});
    std::array<int, kLiteralLengthSymbols + 2> used{};
    int n = 0;
    for (int s = 0; s < count; ++s)
        if (frequencies[s] > 0)
            used[n++] = s;
    if (n < 2) {
        // One symbol of one bit; the partner's bit pattern is never sent.
        const int only = n == 1 ? used[0] : 0;
        lengths[only] = 1;
        lengths[only == 0 ? 1 : 0] = 1;
        return;
    }
    std::sort(used.begin(), used.begin() + n, [&](int x, int y) {
        return frequencies[x] != frequencies[y] ? frequencies[x] < frequencies[y] : x < y;
    });

    // Huffman's tree by two queues: the leaves in rising weight, and the joined nodes, which are made in
    // rising weight too. Node n + k is the k-th joined; every node's parent comes after it.
    std::array<std::uint64_t, 2 * (kLiteralLengthSymbols + 2)> weight{};
    std::array<int, 2 * (kLiteralLengthSymbols + 2)> parent{};
    for (int k = 0; k < n; ++k)
        weight[k] = frequencies[used[k]];
    int leaf = 0, joined = n;
    for (int next = n; next < 2 * n - 1; ++next) {
        auto lightest = [&] {
            if (leaf < n && (joined >= next || weight[leaf] <= weight[joined]))
                return leaf++;
            return joined++;
        };
        const int x = lightest(), y = lightest();
        weight[next] = weight[x] + weight[y];
        parent[x] = parent[y] = next;
    }
    std::array<int, 2 * (kLiteralLengthSymbols + 2)> depth{};
    depth[2 * n - 2] = 0;
    std::array<int, 64> perLength{};  // leaves deeper than the limit are counted at the limit
    for (int k = 2 * n - 3; k >= 0; --k) {
        depth[k] = depth[parent[k]] + 1;
        if (k < n)
            ++perLength[std::min(depth[k], limit)];
    }

    // Leaves pulled up to the limit overfill the code (the sum of 2^-length over leaves passes 1). Push
    // the deepest leaf above the limit down a level until it fits; that may underfill it, and then the
    // deepest leaves are raised a level while that still fits, since decoders want the code complete.
    const std::uint64_t full = std::uint64_t{1} << limit;
    std::uint64_t kraft = 0;
    for (int bits = 1; bits <= limit; ++bits)
        kraft += static_cast<std::uint64_t>(perLength[bits]) << (limit - bits);
    while (kraft > full) {
        int bits = limit - 1;
        while (perLength[bits] == 0)
            --bits;
        --perLength[bits];
        ++perLength[bits + 1];
        kraft -= std::uint64_t{1} << (limit - bits - 1);
    }
    while (kraft < full) {
        int bits = limit;
        while (bits > 1 && (perLength[bits] == 0 || (std::uint64_t{1} << (limit - bits)) > full - kraft))
            --bits;
        --perLength[bits];
        ++perLength[bits - 1];
        kraft += std::uint64_t{1} << (limit - bits);
    }
    // The longest codes to the rarest symbols.
    int k = 0;
    for (int bits = limit; bits >= 1; --bits)
        for (int c = 0; c < perLength[bits]; ++c)
            lengths[used[k++]] = static_cast<std::uint8_t>(bits);
}

// Slack past the input and the output that word-sized stores may write into.
constexpr std::size_t kSlack = 16;

struct Compressor::State {
    std::vector<std::uint32_t> table = std::vector<std::uint32_t>(std::size_t{1} << kHashBits);
    // A literal, or length << 16 | distance.
    std::unique_ptr<std::uint32_t[]> symbols =
        std::make_unique_for_overwrite<std::uint32_t[]>(kBlockSymbols + kBlockOverrun);
    std::unique_ptr<std::uint8_t[]> input;
    std::size_t inputRoom = 0;
    std::unique_ptr<std::uint8_t[]> output;
    std::size_t outputRoom = 0;

    std::size_t symbolCount = 0;
    std::size_t misses = 0;      // positions looked up in a row without a match
    std::size_t blockStart = 0;  // the input the pending symbols stand for begins here
    std::array<std::uint32_t, kLiteralLengthSymbols> literalLengthCounts{};
    std::array<std::uint32_t, kDistanceSymbols> distanceCounts{};
    std::size_t written = 0;
    BitWriter bits;
};

namespace {

// States kept for the next compressors: a picture's two halves are compressed at once, so two. Buffers
// over 4 MiB are let go rather than kept (half of a 1000 by 1000 picture with alpha takes 2 MiB), so that
// at most about 17 MiB stays between pictures.
constexpr std::size_t kStatesKept = 2;
constexpr std::size_t kLargestBufferKept = 4 << 20;

std::mutex keptLock;
std::vector<std::unique_ptr<Compressor::State>>& keptStates() {
    static std::vector<std::unique_ptr<Compressor::State>> states;
    return states;
}

}  // namespace

Compressor::Compressor(std::size_t size) {
    {
        std::lock_guard<std::mutex> hold(keptLock);
        auto& kept = keptStates();
        if (!kept.empty()) {
            state_ = std::move(kept.back());
            kept.pop_back();
        }
    }
    if (!state_)
        state_ = std::make_unique<State>();
    State& s = *state_;
    std::fill(s.table.begin(), s.table.end(), 0u);
    if (s.inputRoom < size + kSlack) {
        s.input.reset();  // the old buffer goes before the new one comes
        s.input = std::make_unique_for_overwrite<std::uint8_t[]>(size + kSlack);
        s.inputRoom = size + kSlack;
    }
    s.symbolCount = 0;
    s.misses = 0;
    s.blockStart = 0;
    s.literalLengthCounts.fill(0);
    s.distanceCounts.fill(0);
    s.written = 0;
    s.bits = BitWriter{};
}

Compressor::~Compressor() {
    State& s = *state_;
    if (s.inputRoom > kLargestBufferKept) {
        s.input.reset();
        s.inputRoom = 0;
    }
    if (s.outputRoom > kLargestBufferKept) {
        s.output.reset();
        s.outputRoom = 0;
    }
    std::lock_guard<std::mutex> hold(keptLock);
    auto& kept = keptStates();
    if (kept.size() < kStatesKept)
        kept.push_back(std::move(state_));
}

std::uint8_t* Compressor::input() {
    return state_->input.get();
}

const std::uint8_t* Compressor::output() const {
    return state_->output.get();
}

std::size_t Compressor::outputSize() const {
    return state_->written;
}

void Compressor::skip(std::size_t earlier) {
    State& s = *state_;
    position_ = earlier;
    s.blockStart = earlier;
    // The earlier input is matched against as if it had just been compressed.
    const std::uint8_t* in = s.input.get();
    for (std::size_t p = earlier > kWindow ? earlier - kWindow : 0; p + 8 <= earlier; ++p)
        s.table[hashOf(keyAt(in + p))] = static_cast<std::uint32_t>(p);
}

void Compressor::reserveOutput(std::size_t more) {
    State& s = *state_;
    if (s.written + more + kSlack <= s.outputRoom)
        return;
    const std::size_t room = std::max(2 * s.outputRoom, s.written + more + kSlack);
    auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(room);
    if (s.written > 0)
        std::memcpy(larger.get(), s.output.get(), s.written);
    s.output = std::move(larger);
    s.outputRoom = room;
}

void Compressor::advance(std::size_t ready) {
    if (ready >= kLookahead)
        run(ready - kLookahead, false);
}

void Compressor::run(std::size_t stop, bool final) {
    // Without `final`, `stop` is kLookahead short of the input there is, so a match may run its full length.
    State& s = *state_;
    const Tables& t = tables();
    const std::uint8_t* in = s.input.get();
    const std::size_t ready = final ? stop : stop + kLookahead;
    std::uint32_t* table = s.table.data();
    std::uint32_t* symbols = s.symbols.get();
    std::uint32_t* literalLengthCounts = s.literalLengthCounts.data();
    std::uint32_t* distanceCounts = s.distanceCounts.data();
    std::size_t count = s.symbolCount;
    std::size_t misses = s.misses;
    std::size_t p = position_;
    // Positions whose key (eight bytes read) is there; the last few bytes after them are literals.
    const std::size_t keyed = ready > 8 ? std::min(stop, ready - 8) : 0;
    while (p < keyed) {
        const std::uint64_t key = keyAt(in + p);
        std::uint32_t& slot = table[hashOf(key)];
        const std::size_t candidate = slot;
        slot = static_cast<std::uint32_t>(p);
        if (candidate < p && p - candidate <= kWindow && keyAt(in + candidate) == key) {
            const std::size_t length =
                kShortestMatch + alike(in + candidate + kShortestMatch, in + p + kShortestMatch,
                                       std::min(kLongestMatch, ready - p) - kShortestMatch);
            const auto distance = static_cast<std::uint32_t>(p - candidate);
            symbols[count++] = static_cast<std::uint32_t>(length) << 16 | distance;
            ++literalLengthCounts[257 + t.lengthCode[length - 3]];
            ++distanceCounts[t.distanceCode(distance)];
            misses = 0;
            p += length;
            // The match's last position, so that the next match may start from within it (a repeat of a
            // row often continues at another distance).
            if (p + 8 <= ready) {
                table[hashOf(keyAt(in + p - 1))] = static_cast<std::uint32_t>(p - 1);
            }
        } else if (misses < (std::size_t{1} << kMissesPerSkip)) {
            ++literalLengthCounts[in[p]];
            symbols[count++] = in[p];
            ++misses;
            ++p;
        } else {
            // Where nothing has repeated for a while, bytes are taken as literals a few at a time without
            // looking them up: the more misses, the more at once.
            const std::size_t literals = std::min<std::size_t>(
                std::min<std::size_t>(1 + (misses >> kMissesPerSkip), kLongestSkip), stop - p);
            for (std::size_t k = 0; k < literals; ++k) {
                ++literalLengthCounts[in[p + k]];
                symbols[count++] = in[p + k];
            }
            ++misses;
            p += literals;
        }
        if (count >= kBlockSymbols) {
            s.symbolCount = count;
            position_ = p;
            writeBlock(false);
            count = 0;
        }
    }
    // At most eight bytes, which the symbols' room beyond a block takes.
    for (; p < stop; ++p) {
        ++literalLengthCounts[in[p]];
        symbols[count++] = in[p];
    }
    s.symbolCount = count;
    s.misses = misses;
    position_ = p;
}

void Compressor::finish(std::size_t ready, bool last) {
    run(ready, true);
    State& s = *state_;
    if (s.symbolCount > 0 || last)
        writeBlock(last);
    // A whole byte at the end: the next run's blocks, or the stream's checksum, follow.
    reserveOutput(16);
    s.bits.at = s.output.get() + s.written;
    if (!last) {
        s.bits.put(0, 3);  // an empty stored block, not the last
        s.bits.align();
        for (int byte : {0x00, 0x00, 0xff, 0xff})
            *s.bits.at++ = static_cast<std::uint8_t>(byte);
    }
    s.bits.align();
    s.written = static_cast<std::size_t>(s.bits.at - s.output.get());
}

void Compressor::writeBlock(bool final) {
    State& s = *state_;
    const Tables& t = tables();
    s.literalLengthCounts[kEndOfBlock] = 1;

    std::array<std::uint8_t, kLiteralLengthSymbols> literalLengthBits{};
    std::array<std::uint8_t, kDistanceSymbols> distanceBits{};
    codeLengths(s.literalLengthCounts.data(), kLiteralLengthSymbols, 15, literalLengthBits.data());
    codeLengths(s.distanceCounts.data(), kDistanceSymbols, 15, distanceBits.data());
    int literalLengthsSent = kLiteralLengthSymbols;
    while (literalLengthsSent > 257 && literalLengthBits[literalLengthsSent - 1] == 0)
        --literalLengthsSent;
    int distancesSent = kDistanceSymbols;
    while (distancesSent > 1 && distanceBits[distancesSent - 1] == 0)
        --distancesSent;

    // Both lists of lengths as one, run-length coded: 16 repeats the length before 3 to 6 times, 17 and
    // 18 are runs of zeros of 3 to 10 and 11 to 138.
    std::array<std::uint8_t, kLiteralLengthSymbols + kDistanceSymbols> all{};
    std::copy_n(literalLengthBits.begin(), literalLengthsSent, all.begin());
    std::copy_n(distanceBits.begin(), distancesSent, all.begin() + literalLengthsSent);
    const int allCount = literalLengthsSent + distancesSent;
    struct Run {
        std::uint8_t symbol, extra;
    };
    std::array<Run, kLiteralLengthSymbols + kDistanceSymbols> runs{};
    int runCount = 0;
    std::array<std::uint32_t, kCodeLengthSymbols> runCounts{};
    auto emit = [&](int symbol, int extra) {
        runs[runCount++] = Run{static_cast<std::uint8_t>(symbol), static_cast<std::uint8_t>(extra)};
        ++runCounts[symbol];
    };
    for (int i = 0; i < allCount;) {
        const int value = all[i];
        int same = 1;
        while (i + same < allCount && all[i + same] == value)
            ++same;
        i += same;
        if (value == 0) {
            for (; same >= 11; same -= std::min(same, 138))
                emit(18, std::min(same, 138) - 11);
            if (same >= 3) {
                emit(17, same - 3);
                same = 0;
            }
        } else {
            emit(value, 0);
            --same;
            for (; same >= 3; same -= std::min(same, 6))
                emit(16, std::min(same, 6) - 3);
        }
        for (; same > 0; --same)
            emit(value, 0);
    }
    std::array<std::uint8_t, kCodeLengthSymbols> runBits{};
    codeLengths(runCounts.data(), kCodeLengthSymbols, 7, runBits.data());
    static constexpr std::array<std::uint8_t, kCodeLengthSymbols> kOrder{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                         11, 4,  12, 3, 13, 2, 14, 1, 15};
    int runLengthsSent = kCodeLengthSymbols;
    while (runLengthsSent > 4 && runBits[kOrder[runLengthsSent - 1]] == 0)
        --runLengthsSent;

    // What the block costs in bits, coded so and stored.
    static constexpr std::array<int, kCodeLengthSymbols> kRunExtra{0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                   0, 0, 0, 0, 0, 0, 2, 3, 7};
    std::uint64_t coded = 3 + 14 + 3 * static_cast<std::uint64_t>(runLengthsSent);
    for (int k = 0; k < kCodeLengthSymbols; ++k)
        coded += static_cast<std::uint64_t>(runCounts[k]) * (runBits[k] + kRunExtra[k]);
    for (int k = 0; k < kLiteralLengthSymbols; ++k)
        coded += static_cast<std::uint64_t>(s.literalLengthCounts[k]) *
                 (literalLengthBits[k] + (k > kEndOfBlock ? t.lengthExtra[k - 257] : 0));
    for (int k = 0; k < kDistanceSymbols; ++k)
        coded += static_cast<std::uint64_t>(s.distanceCounts[k]) * (distanceBits[k] + t.distanceExtra[k]);
    const std::size_t inputBytes = position_ - s.blockStart;
    const std::size_t storedBlocks = std::max<std::size_t>(1, (inputBytes + 65534) / 65535);
    const std::uint64_t stored = 8 * (static_cast<std::uint64_t>(inputBytes) + 5 * storedBlocks) + 10;

    // Room for the block: at most 6 bytes a symbol, or the bytes stored, and the header.
    reserveOutput(std::max<std::size_t>(6 * s.symbolCount, inputBytes + 5 * storedBlocks) + 512);
    BitWriter& w = s.bits;
    w.at = s.output.get() + s.written;
    const std::uint32_t finalBit = final ? 1 : 0;

    if (stored < coded) {
        for (std::size_t at = s.blockStart, k = 0; k < storedBlocks; ++k) {
            const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(65535, position_ - at));
            w.put(k + 1 == storedBlocks ? finalBit : 0, 3);
            w.align();
            const std::uint32_t header = length | (~length & 0xffff) << 16;
            std::memcpy(w.at, &header, 4);
            std::memcpy(w.at + 4, s.input.get() + at, length);
            w.at += 4 + length;
            at += length;
        }
    } else {
        std::array<std::uint16_t, kLiteralLengthSymbols> literalLengthCodes{};
        std::array<std::uint16_t, kDistanceSymbols> distanceCodes{};
        std::array<std::uint16_t, kCodeLengthSymbols> runCodes{};
        codesOf(literalLengthBits.data(), kLiteralLengthSymbols, literalLengthCodes.data());
        codesOf(distanceBits.data(), kDistanceSymbols, distanceCodes.data());
        codesOf(runBits.data(), kCodeLengthSymbols, runCodes.data());

        w.put(finalBit | 2 << 1, 3);  // dynamic codes
        w.put(static_cast<std::uint32_t>(literalLengthsSent - 257), 5);
        w.put(static_cast<std::uint32_t>(distancesSent - 1), 5);
        w.put(static_cast<std::uint32_t>(runLengthsSent - 4), 4);
        w.flush();
        for (int k = 0; k < runLengthsSent; ++k) {
            w.put(runBits[kOrder[k]], 3);
            w.flush();
        }
        for (int k = 0; k < runCount; ++k) {
            const Run r = runs[k];
            w.put(runCodes[r.symbol], runBits[r.symbol]);
            w.put(r.extra, kRunExtra[r.symbol]);
            w.flush();
        }

        // Each literal's code and its length in one word, for the commonest symbols.
        std::array<std::uint32_t, 256> literal{};
        for (int k = 0; k < 256; ++k)
            literal[k] = literalLengthCodes[k] | static_cast<std::uint32_t>(literalLengthBits[k]) << 16;
        const std::uint32_t* symbols = s.symbols.get();
        for (std::size_t k = 0; k < s.symbolCount; ++k) {
            const std::uint32_t symbol = symbols[k];
            if (symbol < 256) {
                w.put(literal[symbol] & 0xffff, static_cast<int>(literal[symbol] >> 16));
                // Two literals fit between flushes (7 + 2 * 15 bits).
                if (k + 1 < s.symbolCount && symbols[k + 1] < 256) {
                    const std::uint32_t next = literal[symbols[++k]];
                    w.put(next & 0xffff, static_cast<int>(next >> 16));
                }
                w.flush();
                continue;
            }
            const std::uint32_t length = symbol >> 16, distance = symbol & 0xffff;
            const int lengthCode = t.lengthCode[length - 3];
            const int lengthSymbol = 257 + lengthCode;
            w.put(literalLengthCodes[lengthSymbol] | (length - t.lengthBase[lengthCode])
                                                         << literalLengthBits[lengthSymbol],
                  literalLengthBits[lengthSymbol] + t.lengthExtra[lengthCode]);
            const int distanceCode = t.distanceCode(distance);
            w.put(distanceCodes[distanceCode] | (distance - t.distanceBase[distanceCode])
                                                    << distanceBits[distanceCode],
                  distanceBits[distanceCode] + t.distanceExtra[distanceCode]);
            w.flush();
        }
        w.put(literalLengthCodes[kEndOfBlock], literalLengthBits[kEndOfBlock]);
        w.flush();
    }
    // Whole bytes went out; the rest waits in the writer for the next block.
    s.written = static_cast<std::size_t>(w.at - s.output.get());
    s.symbolCount = 0;
    s.blockStart = position_;
    s.literalLengthCounts.fill(0);
    s.distanceCounts.fill(0);
}

}  // namespace simhost::render::deflate
