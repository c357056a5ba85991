/*
 * Text helpers for user input and messages: trimming, ASCII lowercasing, strict parsing of whole
 * and real numbers that rejects anything left over, shortening and escaping text for messages, and
 * replacing invalid UTF-8 bytes.
 */
#include "text.hpp"

#include <charconv>
#include <cmath>
#include <string>

namespace simhost {

// Returns a view into text, valid only while text is; text made only of blanks gives an empty
// view.
std::string_view trimmed(std::string_view text, std::string_view blanks) {
    const std::size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

std::string trim(std::string_view text, std::string_view blanks) {
    return std::string(trimmed(text, blanks));
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<int32_t> wholeNumber(std::string_view text) {
    std::string digits = trim(text);
    int32_t value = 0;
    // Trailing text fails: "  42 " gives 42, but "42x" stops early and "+5" is refused by
    // from_chars. Values outside int32 fail with out of range.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    return value;
}

std::optional<double> realNumber(std::string_view text) {
    std::string digits = trim(text);
    if (digits.empty())
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars accepts "inf" and "nan", and isfinite turns them away.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string quotedForMessage(std::string_view text, std::size_t shown) {
    // Text at most 20 bytes longer than shown stays whole. With shown 40, a 55-byte text is kept,
    // while a 70-byte one is cut near 40 and ends with "…" (70 bytes).
    if (text.size() <= shown + 20)
        return "\"" + std::string(text) + "\"";
    std::size_t cut = shown;
    // Steps back over continuation bytes (10xxxxxx) so the cut never splits a multibyte character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return "\"" + std::string(text.substr(0, cut)) + "…\" (" + std::to_string(text.size()) + " bytes)";
}

std::string validUtf8(std::string_view text) {
    static const std::string kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    // Past the end this reads 0, which fails every continuation check, so a sequence truncated at
    // the end is replaced.
    auto byte = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    while (i < text.size()) {
        unsigned c = byte(i);
        std::size_t length = 0;
        // Narrowing the second byte rejects overlong forms (E0 below A0, F0 below 90), surrogates
        // (ED above 9F) and code points above U+10FFFF (F4 above 8F).
        unsigned low = 0x80, high = 0xBF;  // the range of the second byte
        if (c < 0x80)
            length = c >= 0x20 || c == '\t' || c == '\n' || c == '\r' ? 1 : 0;
        else if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
        bool valid = length > 0;
        for (std::size_t k = 1; valid && k < length; ++k) {
            unsigned next = byte(i + k);
            valid = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        }
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += kReplacement;
            // Only one byte is consumed, so the next byte is tried again as a lead: E2 41 becomes
            // a replacement character, then "A".
            ++i;
        }
    }
    return out;
}

std::string escapedForMessage(std::string_view text) {
    constexpr std::size_t kLongest = 60;
    std::string out;
    // Only the first 60 bytes are kept. Control bytes and DEL become \xNN, for example ESC becomes
    // \x1B, while bytes from 0x80 up are copied unchanged.
    for (std::size_t i = 0; i < text.size() && i < kLongest; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            static const char digits[] = "0123456789ABCDEF";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > kLongest)
        out += "...";
    return out;
}

}  // namespace simhost
