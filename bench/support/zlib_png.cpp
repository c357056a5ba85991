#include "zlib_png.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "core/host_error.hpp"

namespace bench_support {

using simhost::HostError;
using simhost::render::Image;

namespace {

bool opaque(const Image& image) {
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.stride;
        for (int x = 0; x < image.width; ++x) {
            std::uint32_t p;
            std::memcpy(&p, row + 4 * x, 4);
            if ((p >> 24) != 0xff)
                return false;
        }
    }
    return true;
}

// One row as PNG samples: RGB, or straight (not premultiplied) RGBA rounded as cairo rounds it.
void unpack(const std::uint8_t* row, int width, bool withAlpha, std::uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        std::uint32_t p;
        std::memcpy(&p, row + 4 * x, 4);
        unsigned a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        if (!withAlpha) {
            out[0] = static_cast<std::uint8_t>(r);
            out[1] = static_cast<std::uint8_t>(g);
            out[2] = static_cast<std::uint8_t>(b);
            out += 3;
            continue;
        }
        if (a == 0) {
            r = g = b = 0;
        } else if (a != 0xff) {
            r = (r * 255 + a / 2) / a;
            g = (g * 255 + a / 2) / a;
            b = (b * 255 + a / 2) / a;
        }
        out[0] = static_cast<std::uint8_t>(r);
        out[1] = static_cast<std::uint8_t>(g);
        out[2] = static_cast<std::uint8_t>(b);
        out[3] = static_cast<std::uint8_t>(a);
        out += 4;
    }
}

// Pictures of fewer pixels are deflated on one thread: a second one costs more to start than it saves.
constexpr double kPixelsWorthAThread = 128.0 * 1024;
// The window of deflate, which a half carries over from the one before it.
constexpr std::size_t kWindow = 32 * 1024;
// IDAT chunks of at most this many bytes.
constexpr std::size_t kChunk = 1024 * 1024;

[[noreturn]] void fail(const std::string& what) {
    throw HostError("writing the PNG picture failed: " + what);
}

// The rows first to end (not included) as PNG's filtered lines: a filter byte (none) and the samples.
class Lines {
  public:
    Lines(const Image& image, bool withAlpha)
        : image_(image),
          withAlpha_(withAlpha),
          length_(1 + (withAlpha ? 4u : 3u) * static_cast<std::size_t>(image.width)) {}

    std::size_t length() const { return length_; }

    // Row y's line into `out` (length() bytes).
    void line(int y, std::uint8_t* out) const {
        out[0] = 0;
        unpack(image_.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.stride),
               image_.width, withAlpha_, out + 1);
    }

  private:
    const Image& image_;
    bool withAlpha_;
    std::size_t length_;
};

// One part of the stream: the deflated lines of rows `first` to `end`, their checksum and length.
struct Part {
    std::vector<std::uint8_t> bytes;
    uLong adler = adler32(0, nullptr, 0);
    std::size_t length = 0;
    std::string failure;  // empty when it worked
};

void deflatePart(const Lines& lines, int first, int end, bool last, Part& part) {
    z_stream stream{};
    // Negative window bits: a bare deflate stream, whose header and checksum are written around the parts.
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        part.failure = "there is not enough memory to start the compressor";
        return;
    }
    std::unique_ptr<z_stream, int (*)(z_stream*)> owner(&stream, deflateEnd);
    const std::size_t lineLength = lines.length();
    // The lines of the part before this one, as far back as deflate's window reaches.
    if (first > 0) {
        const int back =
            static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(first), kWindow / lineLength + 1));
        std::vector<std::uint8_t> before(static_cast<std::size_t>(back) * lineLength);
        for (int k = 0; k < back; ++k)
            lines.line(first - back + k, before.data() + static_cast<std::size_t>(k) * lineLength);
        const std::size_t kept = std::min(before.size(), kWindow);
        if (deflateSetDictionary(&stream, before.data() + before.size() - kept, static_cast<uInt>(kept)) != Z_OK) {
            part.failure = "the compressor refused the dictionary";
            return;
        }
    }
    // Lines go to the compressor some rows at a time, so that only those exist beside the picture.
    const int rowsAtOnce = static_cast<int>(std::max<std::size_t>(1, 64 * 1024 / lineLength));
    std::vector<std::uint8_t> input(static_cast<std::size_t>(rowsAtOnce) * lineLength);
    part.bytes.resize(
        deflateBound(&stream, static_cast<uLong>(static_cast<std::size_t>(end - first) * lineLength)) + 64);
    std::size_t written = 0;
    for (int y = first; y < end || y == first; y += rowsAtOnce) {
        const int count = std::min(rowsAtOnce, end - y);
        for (int k = 0; k < count; ++k)
            lines.line(y + k, input.data() + static_cast<std::size_t>(k) * lineLength);
        const std::size_t size = static_cast<std::size_t>(std::max(count, 0)) * lineLength;
        part.adler = adler32(part.adler, input.data(), static_cast<uInt>(size));
        part.length += size;
        const bool final = y + rowsAtOnce >= end;
        stream.next_in = input.data();
        stream.avail_in = static_cast<uInt>(size);
        const int flush = !final ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        do {
            if (part.bytes.size() - written < 64)
                part.bytes.resize(part.bytes.size() * 2);
            stream.next_out = part.bytes.data() + written;
            stream.avail_out = static_cast<uInt>(part.bytes.size() - written);
            const int status = deflate(&stream, flush);
            written = part.bytes.size() - stream.avail_out;
            if (status == Z_STREAM_END)
                break;
            if (status != Z_OK && status != Z_BUF_ERROR) {
                part.failure = "the compressor failed";
                return;
            }
        } while (stream.avail_in > 0 || stream.avail_out == 0 || (final && last));
        if (final)
            break;
    }
    part.bytes.resize(written);
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t size) {
    putBigEndian(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(size + 4));
    putBigEndian(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> zlibPng(const Image& image) {
    if (image.width <= 0 || image.height <= 0 || image.stride < image.width * 4 ||
        image.pixels.size() < static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height))
        throw HostError("there is no picture to write as PNG");
    const bool withAlpha = !opaque(image);
    const Lines lines(image, withAlpha);

    const bool halves =
        static_cast<double>(image.width) * image.height >= kPixelsWorthAThread && image.height >= 2;
    const int split = halves ? image.height / 2 : image.height;
    std::array<Part, 2> parts;
    std::optional<std::thread> helper;
    if (halves) {
        try {
            helper.emplace(deflatePart, std::cref(lines), split, image.height, true, std::ref(parts[1]));
        } catch (const std::system_error&) {
            deflatePart(lines, split, image.height, true, parts[1]);  // no thread to be had: one after the other
        }
    }
    deflatePart(lines, 0, split, !halves, parts[0]);
    if (helper)
        helper->join();
    for (const Part& part : parts)
        if (!part.failure.empty())
            fail(part.failure);

    // The zlib stream: its header (deflate, 32 KiB window, fastest), the parts, the checksum of all lines.
    std::vector<std::uint8_t> stream{0x78, 0x01};
    uLong adler = parts[0].adler;
    for (std::size_t k = 0; k < (halves ? 2u : 1u); ++k) {
        stream.insert(stream.end(), parts[k].bytes.begin(), parts[k].bytes.end());
        if (k > 0)
            adler = adler32_combine(adler, parts[k].adler, static_cast<z_off_t>(parts[k].length));
    }
    putBigEndian(stream, static_cast<std::uint32_t>(adler));

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.reserve(stream.size() + stream.size() / kChunk * 12 + 64);
    std::vector<std::uint8_t> header;
    putBigEndian(header, static_cast<std::uint32_t>(image.width));
    putBigEndian(header, static_cast<std::uint32_t>(image.height));
    // 8 bits a sample, RGB or RGBA, deflate, no filtering beyond the per-row byte, not interlaced.
    header.insert(header.end(), {8, static_cast<std::uint8_t>(withAlpha ? 6 : 2), 0, 0, 0});
    putChunk(png, "IHDR", header.data(), header.size());
    for (std::size_t at = 0; at < stream.size(); at += kChunk)
        putChunk(png, "IDAT", stream.data() + at, std::min(kChunk, stream.size() - at));
    putChunk(png, "IEND", nullptr, 0);
    return png;
}

}  // namespace bench_support
