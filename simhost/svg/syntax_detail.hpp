#pragma once

// What the readers of svg_syntax.hpp share, one file to each concern: SVG's white space and numbers
// (syntax_numbers.cpp), and colours (syntax_colours.cpp), which paints and colour markers are read with.

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/text.hpp"
#include "svg_syntax.hpp"

namespace simhost::svg::detail {

inline bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// SVG's white space, which takes the form feed too.
constexpr std::string_view kSvgSpace = " \t\n\r\f";

inline std::string_view trim(std::string_view s) {
    return trimmed(s, kSvgSpace);
}

// Reads a number at `pos` in SVG's grammar (sign, digits, fraction, exponent); advances `pos` past it.
// from_chars alone would also take "inf" and "nan", which no SVG number is.
std::optional<double> readNumber(std::string_view s, std::size_t& pos);

// Skips white space with at most one comma in it.
void skipSeparators(std::string_view s, std::size_t& pos);

// An RGB colour of channels 0 to 1.
AIColor rgbColour(double r, double g, double b);

// A colour alone (#hex, a colour function, a keyword, transparent), as a paint of kind Color.
std::optional<Paint> parseColour(std::string_view text);

}  // namespace simhost::svg::detail
