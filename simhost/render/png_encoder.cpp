// PNG files: 8-bit RGB or RGBA rows, unfiltered, deflated by our own compressor (deflate.hpp), which is
// several times as fast as zlib's fastest level on these pictures and makes files of about the same size.
// cairo's own writer compresses at zlib's default level through libpng, which took longer than drawing the
// picture; a live preview wants the file within a frame. Each few rows are unpacked, summed and compressed
// while they are in the processor's cache. A large picture is deflated in two halves on two threads, as
// one stream: the first half ends on a byte boundary without ending the stream, the second may refer back
// into the first's last 32 KiB (so it finds the same repeats across the seam), and the checksums of the
// halves are joined.
#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#endif

#include "core/host_error.hpp"
#include "deflate.hpp"
#include "render.hpp"

#ifdef SIMHOST_HAVE_CAIRO
#include <unistd.h>
#include <zlib.h>
#endif

namespace simhost::render {

#ifndef SIMHOST_HAVE_CAIRO

std::vector<std::uint8_t> encodePng(const PixelRows&) {
    throw HostError("this build of the host has no cairo, so it cannot write PNG pictures (SVG works)");
}

std::vector<std::uint8_t> encodePng(const Image& image) {
    return encodePng(PixelRows{image.pixels.data(), image.pixels.size(), image.width, image.height, image.stride});
}

#else

namespace {

bool opaque(const PixelRows& image) {
    // All of a row's pixels and-ed together, without stopping at the first clear one: the loop runs as
    // vector code, and almost every picture is opaque.
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.pixels + static_cast<std::size_t>(y) * image.stride;
        std::uint32_t all = 0xffffffff;
        for (int x = 0; x < image.width; ++x) {
            std::uint32_t p;
            std::memcpy(&p, row + 4 * x, 4);
            all &= p;
        }
        if ((all >> 24) != 0xff)
            return false;
    }
    return true;
}

// 2^32 / a, rounded up, for each alpha: (c * 255 + a / 2) * this >> 32 is (c * 255 + a / 2) / a exactly for
// every c <= 255 (the error stays below 1 / a), and a multiplication is far cheaper than a division.
struct Reciprocals {
    std::array<std::uint64_t, 256> of{};
    Reciprocals() {
        for (unsigned a = 1; a < 256; ++a)
            of[a] = ((std::uint64_t{1} << 32) + a - 1) / a;
    }
};

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define SIMHOST_SSSE3 __attribute__((target("ssse3")))

bool hasSsse3() {
    static const bool answer = __builtin_cpu_supports("ssse3") != 0;
    return answer;
}

// Four opaque pixels a step by one byte shuffle (processors with SSSE3, nearly all of today's): sixteen
// bytes stored, twelve kept. Answers how many pixels it did.
SIMHOST_SSSE3 int unpackOpaqueFours(const std::uint8_t* row, int width, std::uint8_t* out) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    for (; x + 4 <= width; x += 4, out += 12)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x)), order));
    return x;
}
#endif

// One row as PNG samples: RGB, or straight (not premultiplied) RGBA rounded as cairo rounds it. The
// samples are stored by whole words past the row's end: `out` has 16 bytes to spare beyond the row.
void unpack(const std::uint8_t* row, int width, bool withAlpha, std::uint8_t* out) {
    if (!withAlpha) {
        int x = 0;
#ifdef SIMHOST_SSSE3
        if (hasSsse3()) {
            x = unpackOpaqueFours(row, width, out);
            out += 3 * x;
        }
#endif
        for (; x < width; ++x) {
            std::uint32_t p;
            std::memcpy(&p, row + 4 * x, 4);
            // B, G, R, A in memory to R, G, B.
            const std::uint32_t rgb = (p >> 16 & 0xff) | (p & 0xff00) | (p & 0xff) << 16;
            std::memcpy(out, &rgb, 4);
            out += 3;
        }
        return;
    }
    static const Reciprocals reciprocal;
    for (int x = 0; x < width; ++x) {
        std::uint32_t p;
        std::memcpy(&p, row + 4 * x, 4);
        unsigned a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        if (a == 0) {
            r = g = b = 0;
        } else if (a != 0xff) {
            const std::uint64_t m = reciprocal.of[a];
            r = static_cast<unsigned>((r * 255 + a / 2) * m >> 32);
            g = static_cast<unsigned>((g * 255 + a / 2) * m >> 32);
            b = static_cast<unsigned>((b * 255 + a / 2) * m >> 32);
        }
        const std::uint32_t rgba = r | g << 8 | b << 16 | a << 24;
        std::memcpy(out, &rgba, 4);
        out += 4;
    }
}

// Pictures of fewer pixels are deflated on one thread. Halving costs about a tenth of a millisecond of
// processor time more (measured at 500 by 500): for the drag's preview the turned picture's file then comes a
// third sooner, the straight one's (which compresses fastest) about as soon, and smaller pictures gain less.
constexpr double kPixelsWorthAThread = 128.0 * 1024;
// The window of deflate, which a half carries over from the one before it.
constexpr std::size_t kWindow = 32 * 1024;
// IDAT chunks of at most this many bytes.
constexpr std::size_t kChunk = 1024 * 1024;
// Rows are unpacked, summed and handed to the compressor this many bytes or so at a time: they are still
// in the processor's cache when it reads them.
constexpr std::size_t kRowsBytes = 16 * 1024;

[[noreturn]] void fail(const std::string& what) {
    throw HostError("writing the PNG picture failed: " + what);
}

// The rows as PNG's filtered lines: a filter byte (none) and the samples.
class Lines {
  public:
    Lines(const PixelRows& image, bool withAlpha)
        : image_(image),
          withAlpha_(withAlpha),
          length_(1 + (withAlpha ? 4u : 3u) * static_cast<std::size_t>(image.width)) {}

    std::size_t length() const { return length_; }

    // Row y's line into `out` (length() bytes).
    void line(int y, std::uint8_t* out) const {
        out[0] = 0;
        unpack(image_.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.stride), image_.width,
               withAlpha_, out + 1);
    }

  private:
    const PixelRows& image_;
    bool withAlpha_;
    std::size_t length_;
};

// One part of the stream: the deflated lines of rows `first` to `end`, their checksum and length.
struct Part {
    std::vector<std::uint8_t> bytes;
    std::uint32_t adler = 1;
    std::size_t length = 0;
    std::string failure;  // empty when it worked
};

void deflatePart(const Lines& lines, int first, int end, bool last, Part& part) {
    try {
        const std::size_t lineLength = lines.length();
        // The lines of the part before this one, as far back as deflate's window reaches, go first: the
        // compressor may refer back into them but does not compress them again.
        const int back =
            first > 0 ? static_cast<int>(std::min<std::size_t>(first, (kWindow + lineLength - 1) / lineLength))
                      : 0;
        const std::size_t start = static_cast<std::size_t>(back) * lineLength;
        part.length = static_cast<std::size_t>(end - first) * lineLength;
        deflate::Compressor compressor(start + part.length);
        std::uint8_t* buffer = compressor.input();
        for (int k = 0; k < back; ++k)
            lines.line(first - back + k, buffer + static_cast<std::size_t>(k) * lineLength);
        compressor.skip(start);
        const int rowsAtOnce = static_cast<int>(std::max<std::size_t>(1, kRowsBytes / lineLength));
        std::size_t ready = start;
        for (int y = first; y < end; y += rowsAtOnce) {
            const int count = std::min(rowsAtOnce, end - y);
            for (int k = 0; k < count; ++k)
                lines.line(y + k, buffer + ready + static_cast<std::size_t>(k) * lineLength);
            const std::size_t size = static_cast<std::size_t>(count) * lineLength;
            part.adler = deflate::adler32(part.adler, buffer + ready, size);
            ready += size;
            compressor.advance(ready);
        }
        compressor.finish(ready, last);
        part.bytes.assign(compressor.output(), compressor.output() + compressor.outputSize());
    } catch (const std::bad_alloc&) {
        part.failure = "there is not enough memory to compress it";
    }
}

// A part to deflate, as handed to the helper thread.
struct Job {
    const Lines* lines;
    int first, end;
    bool last;
    Part* part;

    void run() const { deflatePart(*lines, first, end, last, *part); }
};

// The second thread large pictures are compressed on, kept from one picture to the next: starting a
// thread for each picture cost about a tenth of a millisecond of processor time, as much as compressing
// half of a simple 500 by 500 picture. It serves one picture at a time; another thread's picture meanwhile
// is compressed without it. A process forked from one with a helper has no such thread, and starts its own.
class Helper {
  public:
    // This process's helper, or none when no thread can be had.
    static Helper* get() {
        static std::mutex making;
        static std::vector<Helper*> made;  // never ended nor freed: the thread waits until the process ends
        std::lock_guard<std::mutex> hold(making);
        if (made.empty() || made.back()->owner_ != ::getpid()) {
            try {
                made.reserve(made.size() + 1);
                made.push_back(new Helper);
            } catch (const std::exception&) {
                return nullptr;
            }
        }
        return made.back();
    }

    // Hands the job over; false when the helper is busy with another picture's.
    bool post(const Job& job) {
        std::lock_guard<std::mutex> hold(lock_);
        if (busy_)
            return false;
        job_ = job;
        busy_ = true;
        done_ = false;
        changed_.notify_all();
        return true;
    }

    // Waits until the job posted is done.
    void wait() {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return done_; });
        busy_ = false;
    }

  private:
    Helper() : owner_(::getpid()) {
        std::thread([this] { serve(); }).detach();
    }

    void serve() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            changed_.wait(hold, [this] { return busy_ && !done_; });
            const Job job = job_;
            hold.unlock();
            job.run();
            hold.lock();
            done_ = true;
            changed_.notify_all();
        }
    }

    const pid_t owner_;
    std::mutex lock_;
    std::condition_variable changed_;
    Job job_{};
    bool busy_ = false;
    bool done_ = false;
};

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

std::vector<std::uint8_t> encodePng(const Image& image) {
    return encodePng(PixelRows{image.pixels.data(), image.pixels.size(), image.width, image.height, image.stride});
}

std::vector<std::uint8_t> encodePng(const PixelRows& image) {
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 ||
        image.stride < std::int64_t{image.width} * 4 ||
        image.bytes < static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height))
        throw HostError("there is no picture to write as PNG");
    const bool withAlpha = !opaque(image);
    const Lines lines(image, withAlpha);
    // The compressor counts its input's bytes in 32 bits.
    if (static_cast<double>(lines.length()) * image.height >= 4e9)
        fail("the picture is too large for one PNG file here");

    const bool halves =
        static_cast<double>(image.width) * image.height >= kPixelsWorthAThread && image.height >= 2;
    const int split = halves ? image.height / 2 : image.height;
    std::array<Part, 2> parts;
    // The helper takes the first half: it starts a little later, being woken, and this thread meanwhile reads
    // in the window of lines the second half refers back to, which the first half has no need of.
    const Job first{&lines, 0, split, !halves, &parts[0]};
    Helper* helper = halves ? Helper::get() : nullptr;
    const bool handed = helper != nullptr && helper->post(first);
    if (!handed)
        first.run();  // no second half, or no thread to be had: one after the other
    if (halves) {
        // The helper's part refers to what lives here: it is waited for however this part ends.
        struct Waiting {
            Helper* helper;
            ~Waiting() {
                if (helper != nullptr)
                    helper->wait();
            }
        } waiting{handed ? helper : nullptr};
        deflatePart(lines, split, image.height, true, parts[1]);
    }
    for (const Part& part : parts)
        if (!part.failure.empty())
            fail(part.failure);

    // The zlib stream: its header (deflate, 32 KiB window, fastest), the parts, the checksum of all lines.
    std::vector<std::uint8_t> stream{0x78, 0x01};
    std::uint32_t adler = parts[0].adler;
    for (std::size_t k = 0; k < (halves ? 2u : 1u); ++k) {
        stream.insert(stream.end(), parts[k].bytes.begin(), parts[k].bytes.end());
        if (k > 0)
            adler = deflate::adler32Combine(adler, parts[k].adler, parts[k].length);
    }
    putBigEndian(stream, adler);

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

#endif

}  // namespace simhost::render
