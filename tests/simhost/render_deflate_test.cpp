// The host's own deflate compressor, checked against zlib: its streams inflate to the input, its checksums
// are zlib's, and its Huffman codes stay within deflate's length limits.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "render/deflate.hpp"

namespace {

namespace deflate = simhost::render::deflate;
using Bytes = std::vector<std::uint8_t>;

// A bare deflate stream inflated by zlib, starting from `dictionary`; empty with a failure when zlib refuses it.
Bytes inflateRaw(const Bytes& stream, const Bytes& dictionary, std::string& failure) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) {
        failure = "inflateInit2";
        return {};
    }
    if (!dictionary.empty())
        inflateSetDictionary(&z, dictionary.data(), static_cast<uInt>(dictionary.size()));
    Bytes out(1 << 16);
    z.next_in = const_cast<Bytes::value_type*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    std::size_t got = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (out.size() - got < 4096)
            out.resize(out.size() * 2);
        z.next_out = out.data() + got;
        z.avail_out = static_cast<uInt>(out.size() - got);
        status = inflate(&z, Z_NO_FLUSH);
        got = out.size() - z.avail_out;
        if (status == Z_BUF_ERROR && z.avail_in == 0)
            break;
    }
    if (status != Z_STREAM_END)
        failure = "inflate ended with " + std::to_string(status) + (z.msg ? std::string(": ") + z.msg : "");
    else if (z.avail_in != 0)
        failure = std::to_string(z.avail_in) + " bytes after the final block";
    inflateEnd(&z);
    out.resize(got);
    return out;
}

// Compresses input[earlier, end) with input[0, earlier) as earlier input, handing it over in pieces of
// random sizes, as the PNG writer hands over rows.
Bytes compress(const Bytes& input, std::size_t earlier, bool last, std::mt19937& random) {
    deflate::Compressor compressor(input.size());
    std::copy(input.begin(), input.end(), compressor.input());
    compressor.skip(earlier);
    std::size_t ready = earlier;
    while (ready < input.size()) {
        ready = std::min(input.size(), ready + 1 + random() % 40000);
        compressor.advance(ready);
    }
    compressor.finish(input.size(), last);
    return Bytes(compressor.output(), compressor.output() + compressor.outputSize());
}

enum class Kind { Empty, Noise, Constant, FewValues, Period, SkewedBytes };

Bytes make(Kind kind, std::size_t size, std::size_t period, std::mt19937& random) {
    Bytes b(size);
    switch (kind) {
        case Kind::Empty:
            break;
        case Kind::Noise:
            for (auto& v : b)
                v = static_cast<std::uint8_t>(random());
            break;
        case Kind::Constant:
            std::fill(b.begin(), b.end(), std::uint8_t{0x5a});
            break;
        case Kind::FewValues:
            for (auto& v : b)
                v = static_cast<std::uint8_t>(random() % 3 * 40);
            break;
        case Kind::Period: {
            Bytes unit(period);
            for (auto& v : unit)
                v = static_cast<std::uint8_t>(random());
            for (std::size_t k = 0; k < size; ++k)
                b[k] = unit[k % period];
            break;
        }
        case Kind::SkewedBytes:
            // One byte nearly always, every other value once, and a few in between at doubling rates: the
            // literal codes' lengths want to pass the limit.
            for (std::size_t k = 0; k < size; ++k) {
                const auto r = static_cast<std::uint32_t>(random());
                b[k] = static_cast<std::uint8_t>(r % 1024 < 1000 ? 7 : 8 + std::countl_zero(r | 1u) % 20);
            }
            for (int v = 0; v < 256; ++v)
                b[random() % size] = static_cast<std::uint8_t>(v);
            break;
    }
    return b;
}

struct StreamCase {
    const char* what;
    Kind kind;
    std::size_t size;
    std::size_t period;  // for Kind::Period
    bool compresses;     // to under half its size
};

TEST(Deflate, StreamsInflateToTheirInputInOneOrTwoRuns) {
    const StreamCase cases[] = {
        {"nothing", Kind::Empty, 0, 0, false},
        {"one byte", Kind::Noise, 1, 0, false},
        {"noise, stored", Kind::Noise, 200000, 0, false},
        {"one byte repeated (distance 1)", Kind::Constant, 300000, 0, true},
        {"three values", Kind::FewValues, 100000, 0, true},
        {"a repeat at the window's far end", Kind::Period, 200000, 32768, true},
        {"a repeat just beyond the window", Kind::Period, 100000, 32769, false},
        {"a repeat of an odd length", Kind::Period, 150000, 1001, true},
        {"skewed literals", Kind::SkewedBytes, 300000, 0, true},
    };
    std::mt19937 random(11);
    for (const StreamCase& c : cases) {
        const Bytes input = make(c.kind, c.size, c.period, random);
        // One run, the whole stream.
        std::string failure;
        const Bytes whole = compress(input, 0, true, random);
        EXPECT_TRUE(inflateRaw(whole, {}, failure) == input) << c.what << " " << failure;
        EXPECT_EQ(failure, "") << c.what;
        if (c.compresses) {
            EXPECT_LT(whole.size(), input.size() / 2) << c.what;
        }
        // Stored blocks where nothing repeats: hardly more than the input.
        EXPECT_LE(whole.size(), input.size() + input.size() / 1000 + 16) << c.what;

        // Two runs joined, the second referring back into the first's input, as the PNG writer's halves.
        const std::size_t split = input.size() / 3;
        Bytes first = compress(Bytes(input.begin(), input.begin() + split), 0, false, random);
        const Bytes second = compress(input, split, true, random);
        first.insert(first.end(), second.begin(), second.end());
        EXPECT_TRUE(inflateRaw(first, {}, failure) == input) << c.what << " in two runs " << failure;
        EXPECT_EQ(failure, "") << c.what << " in two runs";
        // The second run alone is a stream whose dictionary is the first's last 32 KiB.
        const std::size_t from = split > 32768 ? split - 32768 : 0;
        const Bytes secondInput(input.begin() + split, input.end());
        EXPECT_TRUE(inflateRaw(second, Bytes(input.begin() + from, input.begin() + split), failure) == secondInput)
            << c.what << " second run " << failure;
    }
}

TEST(Deflate, ChecksumsAreZlibs) {
    std::mt19937 random(5);
    Bytes data(200000);
    for (auto& v : data)
        v = static_cast<std::uint8_t>(random() % 7 == 0 ? 255 : random());
    // Lengths around the vector width and the reduction interval, at odd starting points, and a run of
    // 255s, where the sums grow fastest.
    const std::size_t lengths[] = {0, 1, 15, 16, 17, 31, 5551, 5552, 5553, 5552 * 3 + 17, 100000, 199990};
    for (std::size_t start : {0, 3}) {
        for (std::size_t length : lengths) {
            const std::uint32_t expected =
                static_cast<std::uint32_t>(adler32(1, data.data() + start, static_cast<uInt>(length)));
            EXPECT_EQ(deflate::adler32(1, data.data() + start, length), expected) << start << "+" << length;
            const std::size_t cut = length / 3;
            const std::uint32_t head = deflate::adler32(1, data.data() + start, cut);
            const std::uint32_t tail = deflate::adler32(1, data.data() + start + cut, length - cut);
            EXPECT_EQ(deflate::adler32Combine(head, tail, length - cut), expected) << start << "+" << length;
            EXPECT_EQ(deflate::adler32(head, data.data() + start + cut, length - cut), expected);
        }
    }
    const Bytes ones(70000, 255);
    EXPECT_EQ(deflate::adler32(1, ones.data(), ones.size()),
              adler32(1, ones.data(), static_cast<uInt>(ones.size())));
}

// Frequencies that push Huffman codes deepest: rising like Fibonacci numbers, or one symbol dominating.
std::vector<std::uint32_t> frequencies(const std::string& shape, int count) {
    std::vector<std::uint32_t> f(static_cast<std::size_t>(count), 0);
    if (shape == "fibonacci") {
        std::uint64_t a = 1, b = 1;
        for (auto& v : f) {
            v = static_cast<std::uint32_t>(std::min<std::uint64_t>(a, 1u << 30));
            std::uint64_t next = a + b;
            a = b;
            b = next;
        }
    } else if (shape == "one dominates") {
        std::fill(f.begin(), f.end(), 1u);
        f[static_cast<std::size_t>(count) / 2] = 65000;
    } else if (shape == "halving") {
        for (std::size_t k = 0; k < f.size(); ++k)
            f[k] = 1u << (31 - std::min<std::size_t>(k, 31)) >> 1 | 1u;
    } else if (shape == "one used") {
        f[3] = 10;
    } else if (shape == "two used, far apart") {
        f[0] = 1;
        f[static_cast<std::size_t>(count) - 1] = 1000000;
    }  // "none used": all zero
    return f;
}

TEST(Deflate, CodeLengthsStayWithinTheLimitAndMakeACompleteCode) {
    const struct { int count, limit; } alphabets[] = {{286, 15}, {30, 15}, {19, 7}};
    for (const auto& alphabet : alphabets) {
        for (const std::string shape :
             {"fibonacci", "one dominates", "halving", "one used", "two used, far apart", "none used"}) {
            const std::vector<std::uint32_t> f = frequencies(shape, alphabet.count);
            std::vector<std::uint8_t> lengths(static_cast<std::size_t>(alphabet.count), 99);
            deflate::codeLengths(f.data(), alphabet.count, alphabet.limit, lengths.data());
            const std::string what = shape + " of " + std::to_string(alphabet.count);
            double kraft = 0;
            int given = 0;
            for (int s = 0; s < alphabet.count; ++s) {
                EXPECT_LE(lengths[s], alphabet.limit) << what;
                if (f[s] > 0) {
                    EXPECT_GT(lengths[s], 0) << what << ", symbol " << s;
                }
                if (lengths[s] > 0) {
                    kraft += 1.0 / static_cast<double>(1u << lengths[s]);
                    ++given;
                }
                // A rarer symbol never has the shorter code.
                for (int t = 0; t < alphabet.count; ++t) {
                    if (f[s] > 0 && f[t] > f[s]) {
                        EXPECT_LE(lengths[t], lengths[s]) << what << ", symbols " << t << " and " << s;
                    }
                }
            }
            EXPECT_EQ(kraft, 1.0) << what;
            EXPECT_GE(given, 2) << what;
        }
    }
}

}  // namespace
