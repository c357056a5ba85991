// .svgz files: SVG packed with gzip, as editors save it, unpacked with zlib.
#include "read_context.hpp"

#include <array>

#include "core/host_error.hpp"

#ifdef SIMHOST_HAVE_PUGIXML
#include <zlib.h>

namespace simhost::svg::detail {

bool isGzip(std::string_view text) {
    return text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0x1F &&
           static_cast<unsigned char>(text[1]) == 0x8B;
}

// A gzip stream (an .svgz file, as editors save SVG packed) unpacked, but never past the size limit of a
// document: a few kilobytes can unpack to gigabytes.
std::string unpacked(std::string_view packed, const std::string& sourceName) {
    z_stream stream{};
    // 16 above the window size: a gzip header and trailer, not a bare zlib stream.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        throw InputError(sourceName + ": it is packed with gzip, and there was no memory to unpack it");
    struct End {
        z_stream& stream;
        ~End() { inflateEnd(&stream); }
    } end{stream};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    std::string out;
    std::array<char, 1 << 16> buffer;
    while (true) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = static_cast<uInt>(buffer.size());
        int status = inflate(&stream, Z_NO_FLUSH);
        std::size_t got = buffer.size() - stream.avail_out;
        if (out.size() + got > kMaxDocumentBytes)
            throw InputError(sourceName +
                             ": it is packed with gzip and unpacks to more than 50 MiB, more than a document of "
                             "swatches needs");
        out.append(buffer.data(), got);
        if (status == Z_STREAM_END)
            return out;
        if (status == Z_BUF_ERROR || (status == Z_OK && got == 0 && stream.avail_in == 0))
            throw InputError(sourceName + ": it is packed with gzip and ends before its packed data does");
        if (status != Z_OK)
            throw InputError(sourceName + ": it is packed with gzip and cannot be unpacked: " +
                             (stream.msg != nullptr ? std::string(stream.msg) : "the data is damaged"));
    }
}

}  // namespace simhost::svg::detail

#endif
