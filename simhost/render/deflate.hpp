#pragma once

// The compressor PNG pictures are written with: deflate blocks and the zlib stream's checksum, made for
// pictures whose rows repeat a lot, a good deal faster than zlib's fastest level. Greedy matching over a
// hash table of one position per bucket, and each block gets Huffman codes built from its own symbols.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace simhost::render::deflate {

// The zlib stream's checksum of `size` bytes, going on from `adler` (1 for none yet).
std::uint32_t adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t size);

// The checksum of two runs of bytes one after the other, from the checksum of each and the second's length.
std::uint32_t adler32Combine(std::uint32_t first, std::uint32_t second, std::size_t secondLength);

// Code lengths of at most `limit` bits for `count` symbols of the given frequencies (0 for none) into
// `lengths`: a complete prefix code, as short as the limit allows. A lone symbol, or none, is given a
// partner, since decoders want a complete code.
void codeLengths(const std::uint32_t* frequencies, int count, int limit, std::uint8_t* lengths);

// One run of deflate blocks over input that the caller lays down a piece at a time into the compressor's
// buffer. The buffer may begin with earlier input (see skip()), which matches may reach back into (up to
// 32 KiB) but which is not compressed again. Buffers and tables are taken from a few kept for the next
// compressor, so that a picture after a picture touches no fresh memory.
class Compressor {
  public:
    // Room for `size` bytes of input, earlier input included.
    explicit Compressor(std::size_t size);
    ~Compressor();
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // Where the input goes; it may be written up to 16 bytes past `size`, which are not read.
    std::uint8_t* input();
    // The first `earlier` bytes of the input, already there, are earlier input. Before advance().
    void skip(std::size_t earlier);
    // The input is there up to (not including) `ready`: compresses what it can without looking past it.
    void advance(std::size_t ready);
    // Compresses the rest up to `ready` and ends the run: with the stream's final block when `last`,
    // otherwise on a byte boundary (an empty stored block), so that another run's blocks can follow.
    void finish(std::size_t ready, bool last);

    // The compressed bytes, complete after finish(); valid while the compressor is.
    const std::uint8_t* output() const;
    std::size_t outputSize() const;

    struct State;  // tables and buffers, kept between compressors

  private:
    void run(std::size_t stop, bool final);
    void writeBlock(bool final);
    void reserveOutput(std::size_t more);

    std::unique_ptr<State> state_;
    std::size_t position_ = 0;
};

}  // namespace simhost::render::deflate
