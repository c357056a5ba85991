// PNG files through libspng. cairo's own writer compresses at zlib's default level through libpng, which
// took longer than drawing the picture; a live preview wants the file within a frame, so the file is
// written at zlib's fastest level: the pixels come out the same, only the file is somewhat larger.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/host_error.hpp"
#include "render.hpp"

#ifdef SIMHOST_HAVE_CAIRO
#include <spng.h>
#endif

namespace simhost::render {

#ifndef SIMHOST_HAVE_CAIRO

std::vector<std::uint8_t> encodePng(const Image&) {
    throw HostError("this build of the host has no cairo, so it cannot write PNG pictures (SVG works)");
}

#else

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

[[noreturn]] void fail(const char* step, int error) {
    throw HostError(std::string("writing the PNG picture failed: ") + step + ": " + spng_strerror(error));
}

void check(int error, const char* step) {
    if (error != 0)
        fail(step, error);
}

}  // namespace

std::vector<std::uint8_t> encodePng(const Image& image) {
    if (image.width <= 0 || image.height <= 0 || image.stride < image.width * 4 ||
        image.pixels.size() < static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height))
        throw HostError("there is no picture to write as PNG");
    const bool withAlpha = !opaque(image);
    const std::size_t rowBytes = (withAlpha ? 4u : 3u) * static_cast<std::size_t>(image.width);

    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> context(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    if (!context)
        throw HostError("writing the PNG picture failed: there is not enough memory to start the encoder");
    spng_ctx* png = context.get();
    check(spng_set_option(png, SPNG_ENCODE_TO_BUFFER, 1), "choosing a memory buffer");
    // The fastest level: the pictures repeat tiles along their rows, which even its short search finds.
    check(spng_set_option(png, SPNG_IMG_COMPRESSION_LEVEL, 1), "choosing the compression level");
    // Rows go unfiltered: tiled pictures repeat themselves along a row, which deflate's matching finds
    // anyway; measured, filtering made the files no smaller and the writing slower.
    check(spng_set_option(png, SPNG_FILTER_CHOICE, SPNG_DISABLE_FILTERING), "choosing the row filter");

    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(image.width);
    header.height = static_cast<std::uint32_t>(image.height);
    header.bit_depth = 8;
    header.color_type = withAlpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    check(spng_set_ihdr(png, &header), "writing the header");

    // Row by row, so that only one row of samples exists beside the picture.
    check(spng_encode_image(png, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE),
          "starting the image");
    std::vector<std::uint8_t> row(rowBytes);
    for (int y = 0; y < image.height; ++y) {
        unpack(image.pixels.data() + static_cast<std::size_t>(y) * image.stride, image.width, withAlpha,
               row.data());
        int status = spng_encode_row(png, row.data(), row.size());
        // The last row ends the image.
        if (status != 0 && !(status == SPNG_EOI && y + 1 == image.height))
            fail("writing a row", status);
    }

    std::size_t size = 0;
    int error = 0;
    std::unique_ptr<void, decltype(&std::free)> buffer(spng_get_png_buffer(png, &size, &error), std::free);
    if (!buffer)
        fail("taking the finished file", error);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer.get());
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

#endif

}  // namespace simhost::render
