// Fuzz target: the compiled resource file (.res) and PE file readers, which read files a user names. Every
// input either gives a resource set or is refused with a HostError; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/host_error.hpp"
#include "resources/resource_readers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::span<const uint8_t> bytes(data, size);
    // The first byte picks the reader, so that one corpus grows inputs for both.
    if (size == 0)
        return 0;
    try {
        if (data[0] & 1)
            simhost::readPeBytes(bytes.subspan(1), "fuzzed.aip");
        else
            simhost::readResourceBytes(bytes.subspan(1), "fuzzed.res");
    } catch (const simhost::HostError&) {
        // A refusal with a sentence is the right answer to a malformed file.
    }
    return 0;
}
