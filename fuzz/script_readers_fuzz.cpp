// Fuzz target: the readers of a person's script of user actions and of a file of random numbers. Every
// input either reads or is refused with a HostError that names the line; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/host_error.hpp"
#include "dialog/script_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        simhost::parseScript(text, "fuzzed-script.txt");
    } catch (const simhost::HostError&) {
    }
    try {
        simhost::parseRandomNumbers(text, "fuzzed-numbers.txt");
    } catch (const simhost::HostError&) {
    }
    return 0;
}
