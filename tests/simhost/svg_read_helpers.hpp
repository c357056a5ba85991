// Reading SVG text in the reader's tests: the result, the sentence a refused text gets, and the warnings as
// one text to search.
#pragma once

#include <string>

#include "core/host_error.hpp"
#include "svg/svg_reader.hpp"

namespace svg_read_helpers {

inline simhost::svg::ReadResult read(const std::string& text) {
    return simhost::svg::readSvgText(text, "test.svg");
}

// The refusal's sentence, or "(read)" when the text was read.
inline std::string refusal(const std::string& text) {
    try {
        read(text);
    } catch (const simhost::InputError& error) {
        return error.what();
    }
    return "(read)";
}

inline std::string allWarnings(const simhost::svg::ReadResult& result) {
    std::string all;
    for (const auto& w : result.warnings)
        all += w + "\n";
    return all;
}

}  // namespace svg_read_helpers
