// Fuzz target: the PNG writer's own compressor (render/deflate.hpp) and the PNG file around its stream.
// Every input is deflated as the writer deflates (in one run, or in two halves where the second refers back
// into the first, handed over in pieces) and zlib must inflate it back to the same bytes; the checksums must
// be zlib's; the Huffman code lengths must make a complete code within the limit; and a picture made of the
// input must come back from its PNG file, chunk by chunk and CRC by CRC, as the same pixels.
//
// The first byte chooses how the rest is used, so that one corpus grows inputs for every part:
//   bits 0-1  the bytes to deflate: as given, tiled out to a larger run, noise seeded by them, or both mixed
//             (the next two bytes give the length)
//   bits 2-3  the size of the pieces handed to the compressor (whole, a row's worth, a few bytes, one byte)
//   bit 4     deflated in two runs, as a large picture's halves
//   bit 5     a picture large enough that the writer deflates it on two threads (with bit 7, and the next
//             byte a multiple of 16; otherwise a small one, the next two bytes giving its size)
//   bit 6     a picture with transparent pixels
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/deflate.hpp"
#include "render/render.hpp"

namespace {

namespace deflate = simhost::render::deflate;
using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void fault(const char* what, std::size_t a = 0, std::size_t b = 0) {
    std::fprintf(stderr, "png_deflate_fuzz: %s (%zu, %zu)\n", what, a, b);
    std::abort();
}

void check(bool holds, const char* what, std::size_t a = 0, std::size_t b = 0) {
    if (!holds)
        fault(what, a, b);
}

// A small generator for noise: the same input always makes the same bytes.
struct Noise {
    std::uint64_t state;
    std::uint8_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint8_t>(state >> 32);
    }
};

std::uint64_t seedOf(const std::uint8_t* data, std::size_t size) {
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    for (std::size_t k = 0; k < size; ++k)
        seed = (seed ^ data[k]) * 0x100000001B3ull;
    return seed | 1;
}

// The bytes to deflate. Inputs that libFuzzer keeps short still reach past a block (65536 symbols) and past
// the longest stored block (65535 bytes) this way: most expand to at most 4 KiB, one in sixty-four to 64 KiB
// and up to 64 KiB more, so that the fuzzer keeps its pace.
Bytes material(unsigned mode, const std::uint8_t* data, std::size_t size) {
    if (mode == 0 || size < 3)
        return Bytes(data, data + size);
    const std::size_t base = std::size_t{data[0]} << 8 | data[1];
    const std::size_t length = base < 0xFC00 ? base / 16 : 65536 + (base - 0xFC00) * 64;
    const std::uint8_t* body = data + 2;
    const std::size_t bodySize = size - 2;
    Noise noise{seedOf(data, size)};
    Bytes out;
    out.reserve(length);
    if (mode == 1) {
        // The input over and over, each copy with one byte changed: rows of a picture, nearly alike.
        for (std::size_t copy = 0; out.size() < length; ++copy) {
            const std::size_t at = out.size();
            out.insert(out.end(), body, body + std::min(bodySize, length - at));
            out[at + copy % std::min(bodySize, length - at)] ^= static_cast<std::uint8_t>(copy);
        }
    } else if (mode == 2) {
        while (out.size() < length)
            out.push_back(noise.next());
    } else {
        // Runs of the input between runs of noise, each as long as the byte before it says.
        for (std::size_t k = 0; out.size() < length; ++k) {
            const std::size_t run = 1 + body[k % bodySize] * 4u;
            for (std::size_t r = 0; r < run && out.size() < length; ++r)
                out.push_back(k % 2 == 0 ? body[(k + r) % bodySize] : noise.next());
        }
    }
    return out;
}

// A bare deflate stream inflated by zlib from `dictionary`; `ended` tells whether it reached its final block.
Bytes inflateRaw(const Bytes& stream, const std::uint8_t* dictionary, std::size_t dictionarySize,
                 std::size_t expected, bool& ended) {
    z_stream z{};
    check(inflateInit2(&z, -15) == Z_OK, "inflateInit2 failed");
    if (dictionarySize > 0)
        check(inflateSetDictionary(&z, dictionary, static_cast<uInt>(dictionarySize)) == Z_OK,
              "inflateSetDictionary failed");
    // One byte more than expected, so that a stream that makes too much is caught.
    Bytes out(expected + 1);
    z.next_in = const_cast<std::uint8_t*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_FINISH);
    if (status != Z_STREAM_END && status != Z_BUF_ERROR) {
        std::fprintf(stderr, "zlib: %s\n", z.msg != nullptr ? z.msg : "(no message)");
        fault("zlib refused the stream", static_cast<std::size_t>(-status), stream.size());
    }
    ended = status == Z_STREAM_END;
    if (ended)
        check(z.avail_in == 0, "bytes after the final block", z.avail_in);
    out.resize(out.size() - z.avail_out);
    inflateEnd(&z);
    return out;
}

// Compresses input[earlier, end) after input[0, earlier) as the PNG writer does: the earlier bytes laid
// down first and skipped, the rest handed over `piece` bytes at a time.
Bytes compress(const Bytes& input, std::size_t earlier, std::size_t end, std::size_t piece, bool last) {
    deflate::Compressor compressor(end);
    std::uint8_t* buffer = compressor.input();
    if (earlier > 0)
        std::memcpy(buffer, input.data(), earlier);
    // The writer may write past what it hands over; the compressor must not read it.
    std::memset(buffer + earlier, 0xA5, end - earlier + 16);
    compressor.skip(earlier);
    std::size_t ready = earlier;
    while (ready < end) {
        const std::size_t count = std::min(piece, end - ready);
        std::memcpy(buffer + ready, input.data() + ready, count);
        ready += count;
        compressor.advance(ready);
    }
    compressor.finish(end, last);
    return Bytes(compressor.output(), compressor.output() + compressor.outputSize());
}

void checkDeflate(unsigned selector, const Bytes& input) {
    static constexpr std::size_t kPieces[] = {0, 16 * 1024, 7, 1};
    const std::size_t piece =
        std::max<std::size_t>(1, kPieces[(selector >> 2) & 3] != 0 ? kPieces[(selector >> 2) & 3] : input.size());
    const bool halves = (selector & 16) != 0 && input.size() >= 2;
    Bytes stream;
    if (!halves) {
        stream = compress(input, 0, input.size(), piece, true);
    } else {
        // Halves as the writer makes them: the first ends on a byte boundary without ending the stream, the
        // second starts with the end of the first as earlier input.
        const std::size_t split = std::min(input.size() - 1, input.size() / 2 + input.size() % 7);
        stream = compress(input, 0, split, piece, false);
        bool ended = false;
        Bytes firstHalf = inflateRaw(stream, nullptr, 0, split, ended);
        check(!ended, "the first half ended the stream");
        check(firstHalf.size() == split && std::equal(firstHalf.begin(), firstHalf.end(), input.begin()),
              "the first half does not inflate to its input", firstHalf.size(), split);
        const std::size_t back = std::min<std::size_t>(split, 32 * 1024 + (input.size() % 5) * 300);
        Bytes tail(input.begin() + static_cast<std::ptrdiff_t>(split - back), input.end());
        Bytes second = compress(tail, back, tail.size(), piece, true);
        // The second half alone, from the window it refers back into.
        Bytes secondHalf = inflateRaw(second, tail.data(), back, tail.size() - back, ended);
        check(ended, "the second half does not end the stream");
        check(
            secondHalf.size() == tail.size() - back &&
                std::equal(secondHalf.begin(), secondHalf.end(), tail.begin() + static_cast<std::ptrdiff_t>(back)),
            "the second half does not inflate to its input", secondHalf.size(), tail.size() - back);
        stream.insert(stream.end(), second.begin(), second.end());
    }
    bool ended = false;
    Bytes back = inflateRaw(stream, nullptr, 0, input.size(), ended);
    check(ended, "the stream has no final block");
    check(back.size() == input.size(), "the stream inflates to another length", back.size(), input.size());
    for (std::size_t k = 0; k < back.size(); ++k)
        check(back[k] == input[k], "the stream inflates to other bytes", k, input.size());

    // As the writer frames it: zlib's header and the checksum, which uncompress checks.
    Bytes framed{0x78, 0x01};
    framed.insert(framed.end(), stream.begin(), stream.end());
    const std::uint32_t adler = deflate::adler32(1, input.data(), input.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        framed.push_back(static_cast<std::uint8_t>(adler >> shift));
    Bytes unpacked(input.size() + 1);
    uLongf unpackedSize = static_cast<uLongf>(unpacked.size());
    check(uncompress(unpacked.data(), &unpackedSize, framed.data(), static_cast<uLong>(framed.size())) == Z_OK,
          "uncompress refused the framed stream", framed.size());
    check(unpackedSize == input.size(), "uncompress made another length", unpackedSize, input.size());
}

void checkChecksums(const Bytes& input) {
    const std::uint32_t ours = deflate::adler32(1, input.data(), input.size());
    const uLong theirs = ::adler32(1, input.data(), static_cast<uInt>(input.size()));
    check(ours == theirs, "adler32 differs from zlib's", ours, theirs);
    for (std::size_t split : {input.size() / 3, input.size() / 2, input.size()}) {
        const std::uint32_t first = deflate::adler32(1, input.data(), split);
        const std::uint32_t second = deflate::adler32(1, input.data() + split, input.size() - split);
        check(deflate::adler32Combine(first, second, input.size() - split) == ours, "adler32Combine is wrong",
              split, input.size());
    }
    // Going on from a checksum in odd steps must come to the same.
    std::uint32_t stepped = 1;
    for (std::size_t at = 0, step = 1; at < input.size(); at += step, step = step * 3 + 1)
        stepped = deflate::adler32(stepped, input.data() + at, std::min(step, input.size() - at));
    check(stepped == ours, "adler32 in steps differs", stepped, ours);
}

void checkCodeLengths(const std::uint8_t* data, std::size_t size) {
    // Frequencies that grow as powers of two push a Huffman code past its length limit, where it is cut.
    for (auto [count, limit] : {std::pair{19, 7}, std::pair{30, 15}, std::pair{286, 15}}) {
        std::vector<std::uint32_t> frequencies(static_cast<std::size_t>(count));
        int used = 0;
        for (int s = 0; s < count && static_cast<std::size_t>(s) < size; ++s) {
            const std::uint8_t b = data[s];
            frequencies[static_cast<std::size_t>(s)] = (b & 0x80) != 0 ? std::uint32_t{1} << (b % 26)
                                                       : b % 3 == 0    ? 0u
                                                                       : b;
            used += frequencies[static_cast<std::size_t>(s)] > 0;
        }
        std::vector<std::uint8_t> lengths(static_cast<std::size_t>(count));
        deflate::codeLengths(frequencies.data(), count, limit, lengths.data());
        std::uint64_t kraft = 0;
        int coded = 0;
        for (int s = 0; s < count; ++s) {
            const int length = lengths[static_cast<std::size_t>(s)];
            check(length <= limit, "a code longer than the limit", static_cast<std::size_t>(s),
                  static_cast<std::size_t>(length));
            if (frequencies[static_cast<std::size_t>(s)] > 0)
                check(length > 0, "a used symbol without a code", static_cast<std::size_t>(s));
            if (length > 0) {
                kraft += std::uint64_t{1} << (limit - length);
                ++coded;
            }
        }
        check(kraft == std::uint64_t{1} << limit, "the code is not complete", kraft, std::uint64_t{1} << limit);
        check(used >= 2 ? coded == used : coded == 2, "codes for unused symbols", static_cast<std::size_t>(coded),
              static_cast<std::size_t>(used));
        // A rarer symbol never gets a shorter code: in rising frequency, each group of equal frequencies has
        // no code longer than the shortest of the rarer symbols before it.
        std::vector<int> order;
        for (int s = 0; s < count; ++s)
            if (frequencies[static_cast<std::size_t>(s)] > 0)
                order.push_back(s);
        std::sort(order.begin(), order.end(), [&](int x, int y) {
            return frequencies[static_cast<std::size_t>(x)] < frequencies[static_cast<std::size_t>(y)];
        });
        int shortestBefore = limit;
        for (std::size_t k = 0; k < order.size();) {
            std::size_t end = k;
            int shortest = limit;
            const std::uint32_t frequency = frequencies[static_cast<std::size_t>(order[k])];
            for (; end < order.size() && frequencies[static_cast<std::size_t>(order[end])] == frequency; ++end) {
                const int length = lengths[static_cast<std::size_t>(order[end])];
                check(length <= shortestBefore, "a rarer symbol has a shorter code",
                      static_cast<std::size_t>(order[end]), static_cast<std::size_t>(length));
                shortest = std::min(shortest, length);
            }
            shortestBefore = std::min(shortestBefore, shortest);
            k = end;
        }
    }
}

std::uint32_t bigEndian(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// A picture of the input's bytes, as cairo holds pixels (premultiplied: no colour above its alpha),
// written as PNG and read back by hand and by zlib.
void checkPng(unsigned selector, bool large, const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return;
    const bool transparent = (selector & 64) != 0;
    // Large: over 128 Ki pixels, which the writer deflates in two halves on two threads.
    const int width = large ? 512 + data[0] % 64 : 1 + data[0] % 48;
    const int height = large ? 256 + data[1] % 8 : 1 + data[1] % 40;
    const int stride = width * 4 + (data[0] & 3) * 4;
    const std::uint8_t* body = data + 2;
    const std::size_t bodySize = size - 2;
    Bytes pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0x5A);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = pixels.data() + static_cast<std::size_t>(y) * stride + 4 * x;
            // Rows of a large picture repeat with a shift, as a pattern's do.
            const std::size_t at = 4 * (static_cast<std::size_t>(x) + static_cast<std::size_t>(y % 13) * 3);
            const std::uint8_t alpha = transparent && bodySize > 0 ? body[(at + 3) % bodySize] : 255;
            for (int c = 0; c < 3; ++c)
                p[c] = bodySize > 0 ? std::min(body[(at + static_cast<std::size_t>(c)) % bodySize], alpha) : 0;
            p[3] = alpha;
        }
    const std::vector<std::uint8_t> png = simhost::render::encodePng(
        simhost::render::PixelRows{pixels.data(), pixels.size(), width, height, stride});

    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    check(png.size() >= 8 && std::memcmp(png.data(), kSignature, 8) == 0, "no PNG signature");
    Bytes stream;
    bool sawHeader = false, sawEnd = false, withAlpha = false;
    for (std::size_t at = 8; at < png.size();) {
        check(!sawEnd, "chunks after IEND", at);
        check(png.size() - at >= 12, "a chunk cut short", at, png.size());
        const std::size_t length = bigEndian(png.data() + at);
        check(png.size() - at - 12 >= length, "a chunk longer than the file", at, length);
        const std::uint8_t* type = png.data() + at + 4;
        const std::uint8_t* chunk = type + 4;
        const uLong crc = crc32(0, type, static_cast<uInt>(length + 4));
        check(bigEndian(chunk + length) == crc, "a chunk's CRC is wrong", at, length);
        if (std::memcmp(type, "IHDR", 4) == 0) {
            check(at == 8 && length == 13, "IHDR not first or not 13 bytes", at, length);
            check(bigEndian(chunk) == static_cast<std::uint32_t>(width) &&
                      bigEndian(chunk + 4) == static_cast<std::uint32_t>(height),
                  "IHDR names another size", bigEndian(chunk), bigEndian(chunk + 4));
            check(chunk[8] == 8 && (chunk[9] == 2 || chunk[9] == 6) && chunk[10] == 0 && chunk[11] == 0 &&
                      chunk[12] == 0,
                  "IHDR is not 8-bit RGB or RGBA, deflated, unfiltered, not interlaced", chunk[8], chunk[9]);
            withAlpha = chunk[9] == 6;
            sawHeader = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            check(sawHeader, "IDAT before IHDR", at);
            stream.insert(stream.end(), chunk, chunk + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            check(length == 0, "IEND with data", length);
            sawEnd = true;
        } else {
            fault("a chunk of another type", at, length);
        }
        at += 12 + length;
    }
    check(sawEnd, "no IEND");
    bool anyClear = false;
    for (std::size_t k = 3; k < pixels.size(); k += 4)
        if (static_cast<int>(k % static_cast<std::size_t>(stride)) < width * 4 && pixels[k] != 255)
            anyClear = true;
    check(withAlpha == anyClear, "RGBA for an opaque picture, or RGB for a clear one", withAlpha, anyClear);

    const std::size_t channels = withAlpha ? 4 : 3;
    const std::size_t lineLength = 1 + channels * static_cast<std::size_t>(width);
    Bytes lines(lineLength * static_cast<std::size_t>(height) + 1);
    uLongf linesSize = static_cast<uLongf>(lines.size());
    check(uncompress(lines.data(), &linesSize, stream.data(), static_cast<uLong>(stream.size())) == Z_OK,
          "zlib cannot unpack the IDAT stream", stream.size());
    check(linesSize == lineLength * static_cast<std::size_t>(height), "the IDAT stream holds another length",
          linesSize, lineLength * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* line = lines.data() + static_cast<std::size_t>(y) * lineLength;
        check(line[0] == 0, "a row filtered", static_cast<std::size_t>(y), line[0]);
        for (int x = 0; x < width; ++x) {
            // cairo's ARGB32 is B, G, R, A in memory; PNG wants R, G, B (and straight alpha).
            const std::uint8_t* p = pixels.data() + static_cast<std::size_t>(y) * stride + 4 * x;
            const unsigned a = p[3];
            const unsigned premultiplied[3] = {p[2], p[1], p[0]};
            const std::uint8_t* sample = line + 1 + channels * static_cast<std::size_t>(x);
            for (int c = 0; c < 3; ++c) {
                const unsigned straight = !withAlpha || a == 255 ? premultiplied[c]
                                          : a == 0               ? 0
                                                                 : (premultiplied[c] * 255 + a / 2) / a;
                check(sample[c] == straight, "a sample differs", static_cast<std::size_t>(y * width + x),
                      static_cast<std::size_t>(c));
            }
            if (withAlpha)
                check(sample[3] == a, "an alpha differs", static_cast<std::size_t>(y * width + x));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        checkDeflate(0, {});
        checkChecksums({});
        return 0;
    }
    const unsigned selector = data[0];
    const Bytes input = material(selector & 3, data + 1, size - 1);
    checkChecksums(input);
    checkDeflate(selector, input);
    checkCodeLengths(data + 1, size - 1);
    // Large pictures take milliseconds each: only inputs with the top bit set too, and a second byte that
    // is a multiple of sixteen, draw one.
    const bool large = (selector & 0xA0) == 0xA0 && size > 1 && data[1] % 16 == 0;
    checkPng(selector, large, data + 1, size - 1);
    return 0;
}
