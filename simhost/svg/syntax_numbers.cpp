// Numbers, lengths and lists of numbers as SVG writes them, and the declarations of a style attribute.
#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

#include "syntax_detail.hpp"

namespace simhost::svg {

namespace detail {

// Reads SVG numbers, lengths, number lists and style declarations. readNumber is the shared
// scanner: it reads a sign, digits and a fraction, and needs at least one digit, so "." and "-"
// fail while ".5" and "5." pass. It takes an exponent only when digits follow, so "2em" stops
// after 2 and leaves "em" for a unit. On failure it leaves pos unchanged, and from_chars overflow
// such as "1e999" is rejected. parseNumber and parseLength build on readNumber. parseNumberList
// scans with from_chars itself. withoutCssComments runs before parseDeclarationBlock, whose output
// parseStyleDeclarations reduces to name and value pairs.
std::optional<double> readNumber(std::string_view s, std::size_t& pos) {
    std::size_t start = pos, i = pos;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-'))
            ++e;
        if (e < s.size() && s[e] >= '0' && s[e] <= '9') {
            while (e < s.size() && s[e] >= '0' && s[e] <= '9')
                ++e;
            i = e;
        }
    }
    std::string_view text = s.substr(start, i - start);
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    pos = i;
    return value;
}

// Allows only one comma, so in "1 , , 2" the second comma is left for the next number read to fail
// on.
void skipSeparators(std::string_view s, std::size_t& pos) {
    while (pos < s.size() && isSpace(s[pos]))
        ++pos;
    if (pos < s.size() && s[pos] == ',')
        ++pos;
    while (pos < s.size() && isSpace(s[pos]))
        ++pos;
}

}  // namespace detail

using detail::isSpace;
using detail::readNumber;
using detail::trim;

// The whole trimmed text must be one number, so "12px" gives nullopt.
std::optional<double> parseNumber(std::string_view text) {
    text = trim(text);
    std::size_t pos = 0;
    auto value = readNumber(text, pos);
    if (!value || pos != text.size())
        return std::nullopt;
    return value;
}

std::optional<double> parseLength(std::string_view text, double percentOf) {
    text = trim(text);
    std::size_t pos = 0;
    auto value = readNumber(text, pos);
    if (!value)
        return std::nullopt;
    // The unit is everything after the number. In "12 pt" the unit is " pt", which matches nothing
    // and gives nullopt.
    std::string unit = lower(text.substr(pos));
    if (unit.empty() || unit == "px")
        return value;
    // A percentage is taken of the reference length the caller passes: "50%" with percentOf 200
    // gives 100.
    if (unit == "%")
        return *value / 100.0 * percentOf;
    // 96 user units to the inch, as CSS counts.
    if (unit == "pt")
        return *value * 96.0 / 72.0;
    if (unit == "pc")
        return *value * 16.0;
    if (unit == "mm")
        return *value * 96.0 / 25.4;
    if (unit == "cm")
        return *value * 96.0 / 2.54;
    if (unit == "in")
        return *value * 96.0;
    return std::nullopt;
}

// Numbers may run together without separators: "1-2" gives {1, -2} and "0.5.5" gives {0.5, 0.5}.
// Any bad entry empties the whole result.
std::vector<double> parseNumberList(std::string_view text) {
    std::vector<double> out;
    std::size_t at = 0;
    auto separator = [](char c) { return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (true) {
        while (at < text.size() && separator(text[at]))
            ++at;
        if (at == text.size())
            return out;
        // A leading '+' is skipped because from_chars does not accept one.
        const char* begin = text.data() + at + (text[at] == '+' ? 1 : 0);
        double value = 0;
        auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
        // The letter check rejects "inf" and "nan", which from_chars would otherwise read.
        if (error != std::errc() || !std::isfinite(value) || std::isalpha(static_cast<unsigned char>(*begin)))
            return {};
        out.push_back(value);
        at = static_cast<std::size_t>(end - text.data());
    }
}

std::string withoutCssComments(std::string_view text, std::string_view inPlaceOfEach) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            auto end = text.find("*/", i + 2);
            if (end == std::string_view::npos)
                break;
            i = end + 1;
            out += inPlaceOfEach;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::vector<StyleDeclaration> parseDeclarationBlock(std::string_view text) {
    // CSS comments may sit anywhere between declarations.
    const std::string cleaned = withoutCssComments(text, "");
    std::vector<StyleDeclaration> out;
    std::string_view rest = cleaned;
    while (!rest.empty()) {
        // Splits on every ';', and a declaration without a ':' is skipped.
        auto semicolon = rest.find(';');
        std::string_view declaration = rest.substr(0, semicolon);
        rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        auto colon = declaration.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string name = lower(trim(declaration.substr(0, colon)));
        std::string_view value = trim(declaration.substr(colon + 1));
        bool important = false;
        // Takes the last '!'. Both case and spaces around the word are ignored, so "red !
        // IMPORTANT" gives value "red" with important set.
        if (auto bang = value.rfind('!');
            bang != std::string_view::npos && lower(trim(value.substr(bang + 1))) == "important") {
            value = trim(value.substr(0, bang));
            important = true;
        }
        // An empty value is kept. Repeated names are all kept, in the order written.
        if (!name.empty())
            out.push_back({name, std::string(value), important});
    }
    return out;
}

// Discards the important flag, so "a: 1 !important" gives the pair ("a", "1").
std::vector<std::pair<std::string, std::string>> parseStyleDeclarations(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    for (StyleDeclaration& d : parseDeclarationBlock(text))
        out.emplace_back(std::move(d.name), std::move(d.value));
    return out;
}

}  // namespace simhost::svg
