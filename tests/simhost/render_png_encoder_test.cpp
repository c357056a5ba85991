/*
 * Checks render::encodePng against cairo and zlib. Pictures are premultiplied ARGB words in rows
 * with padded strides. Each encoded file is read back through cairo's PNG reader and compared with
 * what cairo's own writer makes of the same pixels. It is also taken apart chunk by chunk, its
 * IDAT data inflated and compared byte for byte with the unfiltered lines the pixels call for, and
 * its size is held to a bound set by zlib's fastest level. Further tests cover many small random
 * pictures, a forked child encoding a large picture, refusal of malformed input, and rows held
 * outside an Image with a wider stride.
 */
#include <gtest/gtest.h>

#ifdef SIMHOST_HAVE_CAIRO
#include <cairo.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/host_error.hpp"
#include "render/render.hpp"

namespace {

namespace render = simhost::render;

// Read cursor for cairo's stream reader: the vector is borrowed, not owned, and `at` counts the
// bytes already handed out.
struct Bytes {
    const std::vector<std::uint8_t>* data;
    std::size_t at = 0;
};

// cairo's read callback must fill the whole request, so a request longer than what remains is a
// read error rather than a short read. `at` only grows by lengths that fit, so `size() - at` never
// wraps below zero.
cairo_status_t readBytes(void* closure, unsigned char* out, unsigned int length) {
    auto* in = static_cast<Bytes*>(closure);
    if (in->data->size() - in->at < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, in->data->data() + in->at, length);
    in->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// cairo's write callback: each piece is appended in the order cairo hands it over, and writing
// never fails.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A PNG file read back by cairo (libpng), as premultiplied ARGB rows without padding.
std::vector<std::uint32_t> decode(const std::vector<std::uint8_t>& png, int& width, int& height) {
    Bytes in{&png};
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create_from_png_stream(readBytes, &in), cairo_surface_destroy);
    // A failed read is recorded without stopping the test, and the `data != nullptr` guard below
    // keeps the loop from copying out of a surface that has no pixels.
    EXPECT_EQ(cairo_surface_status(surface.get()), CAIRO_STATUS_SUCCESS);
    width = cairo_image_surface_get_width(surface.get());
    height = cairo_image_surface_get_height(surface.get());
    // Rows are packed at exactly `width` words, dropping cairo's stride, so two decodes compare
    // equal however cairo pads its rows.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    // Only `width * 4` bytes of each row are copied; the bytes between that and `stride` are
    // cairo's padding.
    for (int y = 0; y < height && data != nullptr; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                    data + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(width) * 4);
    return pixels;
}

// What cairo's own PNG writer makes of the same pixels, read back the same way.
std::vector<std::uint32_t> cairoRoundTrip(render::Image image) {
    // cairo wraps `image.pixels` without copying it, so the surface borrows the by-value
    // parameter, which outlives this local surface.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create_for_data(image.pixels.data(), CAIRO_FORMAT_ARGB32, image.width, image.height,
                                            image.stride),
        cairo_surface_destroy);
    std::vector<std::uint8_t> png;
    EXPECT_EQ(cairo_surface_write_to_png_stream(surface.get(), appendBytes, &png), CAIRO_STATUS_SUCCESS);
    int w = 0, h = 0;
    // Only the pixels matter to the callers; the dimensions read back are dropped.
    return decode(png, w, h);
}

enum class Content { Opaque, Translucent, Noise };

// Premultiplied pixels: every channel at most its alpha.
render::Image picture(int width, int height, Content content) {
    // The padding bytes are set to a non-zero filler, so an encoder that read past a row's `width
    // * 4` bytes would change its output.
    render::Image image{width, height, width * 4 + 8, {}};  // a padded stride, as cairo may use
    image.pixels.assign(static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(height), 0xee);
    // A fixed seed makes the Noise pictures the same on every run.
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t a = 255;
            if (content == Content::Translucent)
                a = static_cast<std::uint32_t>((x * 37 + y * 11) % 256);
            else if (content == Content::Noise)
                a = static_cast<std::uint32_t>(random() % 256);
            auto channel = [&](int k) {
                std::uint32_t v = content == Content::Noise ? static_cast<std::uint32_t>(random())
                                                            : static_cast<std::uint32_t>(x * k + y);
                // Taking the value modulo `a + 1` keeps the channel at most its alpha. For
                // example, with a = 3 and v = 10 the channel is 10 % 4 = 2.
                return a == 0 ? 0u : v % (a + 1);
            };
            // Alpha goes in the top byte, then red, green and blue. The memcpy below stores the
            // word in host order, the layout CAIRO_FORMAT_ARGB32 reads.
            std::uint32_t p = a << 24 | channel(3) << 16 | channel(5) << 8 | channel(7);
            std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * image.stride + x * 4, &p, 4);
        }
    return image;
}

struct EncodeCase {
    const char* what;
    int width, height;
    Content content;
};

TEST(EncodePng, ReadsBackAsCairosOwnWriterWould) {
    const EncodeCase cases[] = {
        {"opaque", 61, 17, Content::Opaque},
        {"one pixel", 1, 1, Content::Opaque},
        {"translucent, fully clear pixels too", 64, 40, Content::Translucent},
        // Noise hardly compresses: the data spans several IDAT chunks.
        {"noise", 700, 600, Content::Noise},
    };
    for (const EncodeCase& c : cases) {
        render::Image image = picture(c.width, c.height, c.content);
        std::vector<std::uint8_t> png = render::encodePng(image);
        int w = 0, h = 0;
        std::vector<std::uint32_t> ours = decode(png, w, h);
        ASSERT_EQ(w, c.width) << c.what;
        ASSERT_EQ(h, c.height) << c.what;
        // Translucent premultiplied pixels lose precision on the way to straight alpha and back.
        // The reference is therefore cairo's own write and read of the same pixels, not the source
        // pixels.
        EXPECT_TRUE(ours == cairoRoundTrip(image)) << c.what;
        // Opaque pixels survive unchanged, so they are also compared with the source, row by row,
        // skipping the source's stride padding.
        if (c.content == Content::Opaque) {
            for (int y = 0; y < h; ++y)
                ASSERT_EQ(std::memcmp(ours.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                                      image.pixels.data() + static_cast<std::size_t>(y) * image.stride,
                                      static_cast<std::size_t>(w) * 4),
                          0)
                    << c.what << ", row " << y;
        }
    }
}

// The lines a PNG file of the picture must inflate to: a filter byte (none) and the samples, RGB when every
// pixel is opaque, else straight RGBA rounded to nearest.
std::vector<std::uint8_t> expectedLines(const render::Image& image) {
    // The colour type is decided for the whole picture: one pixel below alpha 255 anywhere makes
    // every row RGBA.
    bool opaque = true;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            opaque = opaque && image.pixels[static_cast<std::size_t>(y) * image.stride + 4 * x + 3] == 255;
    std::vector<std::uint8_t> lines;
    for (int y = 0; y < image.height; ++y) {
        // Each line starts with filter type 0, so the inflated data must hold the samples
        // unfiltered.
        lines.push_back(0);
        for (int x = 0; x < image.width; ++x) {
            // Byte 3 is read as alpha and bytes 2, 1 and 0 as red, green and blue, which is how a
            // little-endian host stores the packed ARGB word.
            const std::uint8_t* p = image.pixels.data() + static_cast<std::size_t>(y) * image.stride + 4 * x;
            const unsigned a = p[3];
            // Un-premultiplying rounds to nearest through `+ a / 2`. For example, with a = 128 and
            // a stored channel of 64: (64 * 255 + 64) / 128 = 16384 / 128 = 128.
            for (int c : {2, 1, 0})
                lines.push_back(static_cast<std::uint8_t>(opaque || a == 255 ? p[c]
                                                          : a == 0           ? 0
                                                                             : (p[c] * 255 + a / 2) / a));
            // The alpha sample follows the colour only in RGBA pictures.
            if (!opaque)
                lines.push_back(static_cast<std::uint8_t>(a));
        }
    }
    return lines;
}

// PNG stores chunk lengths and CRCs most significant byte first.
std::uint32_t bigEndian(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The PNG file taken apart by hand: every chunk's CRC checked, the IDAT chunks joined and inflated by zlib
// (which checks the stream's own checksum). Fails the test on any fault; returns the lines and the size of
// the zlib stream.
std::vector<std::uint8_t> inflatePng(const std::vector<std::uint8_t>& png, std::size_t& streamSize,
                                     const std::string& what) {
    std::vector<std::uint8_t> stream;
    // The walk starts past the eight-byte PNG signature.
    std::size_t at = 8;
    bool ended = false;
    // Each chunk carries twelve bytes besides its data: a length, a type and a CRC. The walk stops
    // at IEND or when no whole frame is left.
    while (at + 12 <= png.size() && !ended) {
        const std::uint32_t length = bigEndian(png.data() + at);
        EXPECT_LE(at + 12 + length, png.size()) << what;
        // A length that runs past the file ends the walk here, so nothing beyond the buffer is
        // read.
        if (at + 12 + length > png.size())
            return {};
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                               png.begin() + static_cast<std::ptrdiff_t>(at) + 8);
        // zlib's crc32 runs over the type and the data (`length + 4` bytes from `at + 4`) and is
        // compared with the word after the data.
        EXPECT_EQ(crc32(0, png.data() + at + 4, length + 4), bigEndian(png.data() + at + 8 + length))
            << what << ", chunk " << type;
        // IDAT data is joined in file order, since the zlib stream may be cut at any byte between
        // chunks.
        if (type == "IDAT")
            stream.insert(stream.end(), png.data() + at + 8, png.data() + at + 8 + length);
        ended = type == "IEND";
        at += 12 + length;
    }
    // Besides reaching IEND, the file must end exactly there, with nothing trailing.
    EXPECT_TRUE(ended && at == png.size()) << what;
    streamSize = stream.size();
    // The output buffer starts at 1 MiB and grows fourfold after each Z_BUF_ERROR, and
    // `uncompress` starts over each time. The largest buffer tried is 256 MiB. For example, a 1000
    // × 1000 opaque picture inflates to 1000 × 3001 = 3,001,000 bytes, which fits on the second
    // try at 4 MiB.
    std::vector<std::uint8_t> lines(1 << 20);
    int status = Z_BUF_ERROR;
    while (status == Z_BUF_ERROR && lines.size() < (std::size_t{1} << 30)) {
        uLongf size = static_cast<uLongf>(lines.size());
        status = uncompress(lines.data(), &size, stream.data(), static_cast<uLong>(stream.size()));
        // The buffer is cut to the inflated size, so the callers' size and content comparisons see
        // exactly the stream's bytes.
        if (status == Z_OK)
            lines.resize(size);
        else if (status == Z_BUF_ERROR)
            lines.resize(lines.size() * 4);
    }
    // Any other zlib result, a bad stream or its checksum included, fails here.
    EXPECT_EQ(status, Z_OK) << what;
    return lines;
}

// ManySmallRandomPictures picks a fill as `random() % 7`, so it relies on exactly these seven
// enumerators in this order.
enum class Fill { Structured, Translucent, Noise, NoiseWithAlpha, Same, Stripes, AllPremultiplied };

// Pictures that reach the compressor's corners: repeats a row back and a pixel back, nothing repeating,
// every premultiplied pixel value there is.
render::Image filled(int width, int height, Fill fill, std::mt19937& random) {
    // The row padding is 0, 4 or 8 bytes, drawn from the caller's generator, so it varies from
    // picture to picture; the padding bytes get a non-zero filler.
    render::Image image{width, height, width * 4 + 4 * static_cast<int>(random() % 3), {}};
    image.pixels.assign(static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(height), 0xcd);
    int k = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, ++k) {
            std::uint32_t a = 255, r = 0, g = 0, b = 0;
            switch (fill) {
                case Fill::Structured:
                    // Opaque throughout: red steps in 7 × 5 pixel blocks, green varies
                    // quadratically along the row, and blue spikes every thirteenth column.
                    r = static_cast<std::uint32_t>((x / 7 + y / 5) % 4 * 60);
                    g = static_cast<std::uint32_t>((x * x + y) % 97);
                    b = static_cast<std::uint32_t>(x % 13 == 0 ? 250 : 20);
                    break;
                case Fill::Translucent:
                    // r = a * (x % 5) / 4 never exceeds a because x % 5 is at most 4, g is half of
                    // a, and b is reduced modulo a + 1, which gives 0 when a is 0.
                    a = static_cast<std::uint32_t>((x * 3 + y) % 256);
                    r = a * static_cast<std::uint32_t>(x % 5) / 4;
                    g = a / 2;
                    b = static_cast<std::uint32_t>(y) % (a + 1);
                    break;
                case Fill::Noise:
                case Fill::NoiseWithAlpha:
                    // The alpha and channel draws come from the same generator as the stride, so
                    // the stride choice and the pixel values interleave in one sequence.
                    if (fill == Fill::NoiseWithAlpha)
                        a = static_cast<std::uint32_t>(random() % 256);
                    r = static_cast<std::uint32_t>(random() % (a + 1));
                    g = static_cast<std::uint32_t>(random() % (a + 1));
                    b = static_cast<std::uint32_t>(random() % (a + 1));
                    break;
                case Fill::Same:
                    // One constant pixel: every byte equals the one a pixel back, the encoder's
                    // longest runs.
                    r = g = b = 0x40;
                    break;
                case Fill::Stripes:
                    // Every third row is white and the rest black, so rows 1 and 2 match the row
                    // above and row 3 matches row 0.
                    r = g = b = static_cast<std::uint32_t>(y % 3 == 0 ? 255 : 0);
                    break;
                case Fill::AllPremultiplied:
                    // Pixel k is alpha a with colour c <= a, for every such pair, in turn.
                    a = 0;
                    // For example, with k % 32896 = 4: left 4 > 0 gives a = 1 and left 3; 3 > 1
                    // gives a = 2 and left 1; 1 > 2 stops. Then r = 4 - 3 = 1, g = 1 and b = 0.
                    // All 256 × 257 / 2 = 32896 pairs of alpha and colour at most alpha come once
                    // per cycle.
                    for (int left = k % (256 * 257 / 2); left > static_cast<int>(a);
                         left -= static_cast<int>(a) + 1)
                        ++a;
                    r = static_cast<std::uint32_t>(k % (256 * 257 / 2)) - a * (a + 1) / 2;
                    g = a - r;
                    b = r / 2;
                    break;
            }
            const std::uint32_t p = a << 24 | r << 16 | g << 8 | b;
            std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * image.stride + 4 * x, &p, 4);
        }
    return image;
}

// zlib's fastest level on the same lines: what the writer's files are held to in size.
std::size_t zlibFastestSize(const std::vector<std::uint8_t>& lines) {
    // compressBound sizes the buffer so that compress2 at level 1 cannot run out of room.
    std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(lines.size())));
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(compress2(out.data(), &size, lines.data(), static_cast<uLong>(lines.size()), 1), Z_OK);
    return size;
}

TEST(EncodePng, InflatesToTheExpectedLines) {
    const struct {
        const char* what;
        int width, height;
        Fill fill;
    } cases[] = {
        {"one pixel", 1, 1, Fill::Structured},
        {"one column", 1, 300, Fill::Structured},
        {"one row", 2001, 1, Fill::Translucent},
        {"structured, odd size", 333, 77, Fill::Structured},
        {"translucent", 257, 129, Fill::Translucent},
        {"noise", 301, 211, Fill::Noise},
        {"noise with alpha", 199, 101, Fill::NoiseWithAlpha},
        {"all the same (repeats a byte back)", 640, 480, Fill::Same},
        {"stripes (repeats a row back)", 517, 300, Fill::Stripes},
        {"every premultiplied value", 257, 129, Fill::AllPremultiplied},
        // From 128 Ki pixels on, two threads compress a half each.
        {"two halves, structured", 513, 400, Fill::Structured},
        {"two halves, translucent", 700, 300, Fill::Translucent},
        {"two halves, noise", 400, 400, Fill::Noise},
        {"two halves, the same", 1000, 1000, Fill::Same},
    };
    // One generator serves every case, so each picture's stride and noise come from its place in
    // the sequence.
    std::mt19937 random(3);
    for (const auto& c : cases) {
        const render::Image image = filled(c.width, c.height, c.fill, random);
        const std::vector<std::uint8_t> png = render::encodePng(image);
        std::size_t streamSize = 0;
        const std::vector<std::uint8_t> lines = inflatePng(png, streamSize, c.what);
        const std::vector<std::uint8_t> expected = expectedLines(image);
        // The sizes are asserted first, so a truncated result stops this case before the full
        // comparison.
        ASSERT_EQ(lines.size(), expected.size()) << c.what;
        EXPECT_TRUE(lines == expected) << c.what;
        // The stream may be at most 130% of zlib level 1's size plus 64 bytes. For example,
        // against 10,000 bytes from zlib, up to 13,064 passes.
        EXPECT_LE(streamSize, zlibFastestSize(expected) * 13 / 10 + 64) << c.what;
        int w = 0, h = 0;
        EXPECT_TRUE(decode(png, w, h) == cairoRoundTrip(image)) << c.what;
    }
}

TEST(EncodePng, ManySmallRandomPictures) {
    // 300 pictures of at most 40 × 30 pixels, each with its size, fill and stride drawn from one
    // seeded generator.
    std::mt19937 random(19);
    for (int n = 0; n < 300; ++n) {
        const int width = 1 + static_cast<int>(random() % 40), height = 1 + static_cast<int>(random() % 30);
        const auto fill = static_cast<Fill>(random() % 7);
        const render::Image image = filled(width, height, fill, random);
        const std::string what = "picture " + std::to_string(n) + ", " + std::to_string(width) + " x " +
                                 std::to_string(height) + ", fill " + std::to_string(static_cast<int>(fill));
        std::size_t streamSize = 0;
        // The assertion stops at the first picture whose lines differ, and `what` names its
        // number, size and fill.
        ASSERT_TRUE(inflatePng(render::encodePng(image), streamSize, what) == expectedLines(image)) << what;
    }
}

TEST(EncodePng, AForkedProcessCompressesLargePicturesToo) {
    // The second thread that compresses half of a large picture is kept between pictures; a process forked
    // after it started has no such thread and must not wait for it.
    std::mt19937 random(23);
    const render::Image image = filled(600, 400, Fill::Structured, random);
    // 600 × 400 is 240,000 pixels, past the 128 Ki pixels at which the two-thread path starts, so
    // the parent has started its kept thread before forking.
    const std::vector<std::uint8_t> before = render::encodePng(image);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);  // a child waiting for a thread it does not have ends here, and the test fails
        // `_exit` leaves the child without running atexit handlers or gtest's teardown. The child
        // exits 0 only when its bytes equal the parent's.
        _exit(render::encodePng(image) == before ? 0 : 1);
    }
    int status = 0;
    // A child ended by the alarm's signal does not count as exited, so it fails the check below.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(EncodePng, RefusesAMissingPicture) {
    // A default Image, 40 bytes for 4 rows of 16, and a stride of 8 for a 4-pixel row needing 16
    // are each refused. So is a PixelRows whose pointer is null though its size is 64.
    render::Image empty;
    EXPECT_THROW(render::encodePng(empty), simhost::HostError);
    render::Image shortPixels{4, 4, 16, std::vector<std::uint8_t>(40)};
    EXPECT_THROW(render::encodePng(shortPixels), simhost::HostError);
    render::Image narrowStride{4, 1, 8, std::vector<std::uint8_t>(16)};
    EXPECT_THROW(render::encodePng(narrowStride), simhost::HostError);
    EXPECT_THROW(render::encodePng(render::PixelRows{nullptr, 64, 4, 4, 16}), simhost::HostError);
}

// A picture held elsewhere (the sheet of throws lives in memory shared between processes), its rows wider
// than its pixels: the file is the one its copy as an Image makes, whatever lies past each row's end.
TEST(EncodePng, RowsHeldElsewhereMakeTheImagesFile) {
    std::mt19937 random(5);
    for (const render::Image& picture :
         {filled(300, 200, Fill::Structured, random), filled(700, 300, Fill::Translucent, random)}) {
        // The held rows are 64 bytes wider than the Image's. The random filler past each copied
        // row differs from the Image's own padding, and the two files must still match.
        const int stride = picture.stride + 64;
        std::vector<std::uint8_t> held(static_cast<std::size_t>(stride) * picture.height);
        for (std::uint8_t& byte : held)
            byte = static_cast<std::uint8_t>(random());
        // Each row is copied with the Image's whole stride, its padding included, into the wider
        // rows.
        for (int y = 0; y < picture.height; ++y)
            std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.stride, picture.stride,
                        held.begin() + static_cast<std::ptrdiff_t>(y) * stride);
        // The pictures have 60,000 and 210,000 pixels, one on each side of the 128 Ki pixels at
        // which compression splits in two.
        EXPECT_TRUE(render::encodePng(render::PixelRows{held.data(), held.size(), picture.width, picture.height,
                                                        stride}) == render::encodePng(picture))
            << picture.width << "×" << picture.height;
    }
}

}  // namespace
#endif
