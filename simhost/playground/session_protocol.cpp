/*
 * Turns the page's JSON actions into the one-line script commands the worker reads, and encodes or
 * decodes Base64 for binary results such as the PNG. actionLine dispatches on "kind" and builds
 * each line with helpers that each check one field. Item ids must name an item in the dialog's
 * current "items", numbers must be whole and in range, text must be short and free of control
 * characters, and artwork coordinates must fit a float. Each rejection is a HostError whose
 * sentence reaches the page, and sheetCommand and sheetCommandCount write and read the "sheet N"
 * line.
 */
#include "session_protocol.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace simhost::playground {

namespace {
// The standard Base64 alphabet: a character's index is its 6-bit value.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string base64(std::string_view bytes) {
    std::string out;
    // Four characters for every three bytes, a partial group rounded up: 5 bytes need 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Each whole three-byte group becomes 24 bits split into four 6-bit digits. E.g. "Man" is
    // 0x4D616E, which gives digits 19, 22, 5 and 46, "TWFu".
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                     static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += kAlphabet[n >> 6 & 63];
        out += kAlphabet[n & 63];
    }
    // One or two leftover bytes are padded with zero bits to 24; two bytes give three digits and
    // one '=', one byte gives two digits and "==".
    std::size_t left = bytes.size() - i;
    if (left > 0) {
        uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (left == 2)
            n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += left == 2 ? kAlphabet[n >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

bool fromBase64(std::string_view text, std::string& bytes) {
    // Reverse table, -1 for every character outside the alphabet; it is rebuilt on each call.
    std::array<int, 256> value{};
    value.fill(-1);
    for (int i = 0; i < 64; ++i)
        value[static_cast<unsigned char>(kAlphabet[i])] = i;
    // Only padded input is accepted, so the length must be a multiple of four; empty text decodes
    // to no bytes and succeeds.
    if (text.size() % 4 != 0)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int digits[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            // '=' is allowed only in the last group's third or fourth place, and nothing may
            // follow it, so "TQ==" decodes to "M" while "T=Q=" fails.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                digits[k] = 0;
                ++padding;
            } else if (padding > 0 || value[static_cast<unsigned char>(c)] < 0) {
                return false;
            } else {
                digits[k] = value[static_cast<unsigned char>(c)];
            }
        }
        // Padding digits count as zero, and each '=' drops one of the group's three bytes.
        uint32_t n = static_cast<uint32_t>(digits[0] << 18 | digits[1] << 12 | digits[2] << 6 | digits[3]);
        bytes += static_cast<char>(n >> 16 & 0xFF);
        if (padding < 2)
            bytes += static_cast<char>(n >> 8 & 0xFF);
        if (padding < 1)
            bytes += static_cast<char>(n & 0xFF);
    }
    return true;
}

}  // namespace simhost::playground

#include <charconv>
#include <system_error>

#include "core/host_error.hpp"

namespace simhost::playground {

namespace {

// kLongestText bounds a text field's size in bytes; kFarthestPoint bounds drag and move offsets in
// both directions.
constexpr std::size_t kLongestText = 200;
constexpr int64_t kFarthestPoint = 1000000;

// Returns a required member of the action, or throws a sentence naming the action's kind and the
// missing field.
const nlohmann::json& field(const nlohmann::json& action, const char* name, const std::string& kind) {
    auto found = action.find(name);
    if (found == action.end())
        throw HostError("the action \"" + kind + "\" needs \"" + name + "\"");
    return *found;
}

int64_t wholeNumber(const nlohmann::json& action, const char* name, const std::string& kind, int64_t lowest,
                    int64_t highest) {
    const nlohmann::json& value = field(action, name, kind);
    if (!value.is_number_integer())
        throw HostError("\"" + std::string(name) + "\" of the action \"" + kind + "\" must be a whole number");
    // An unsigned value above INT64_MAX is clamped to INT64_MAX so that get<int64_t> cannot wrap
    // it to a negative number; the range check below then rejects it.
    int64_t number = value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX)
                         ? INT64_MAX
                         : value.get<int64_t>();
    if (number < lowest || number > highest)
        throw HostError("\"" + std::string(name) + "\" of the action \"" + kind + "\" must lie between " +
                        std::to_string(lowest) + " and " + std::to_string(highest));
    return number;
}

std::string text(const nlohmann::json& action, const char* name, const std::string& kind) {
    const nlohmann::json& value = field(action, name, kind);
    std::string out;
    // A number is accepted as text in its JSON form, so 250 becomes "250".
    if (value.is_string())
        out = value.get<std::string>();
    else if (value.is_number())
        out = value.dump();
    else
        throw HostError("\"" + std::string(name) + "\" of the action \"" + kind + "\" must be text");
    if (out.size() > kLongestText)
        throw HostError("\"" + std::string(name) + "\" of the action \"" + kind + "\" is longer than " +
                        std::to_string(kLongestText) + " characters");
    // Control characters (below 0x20, and DEL) are refused because a line break would end the
    // script line early and start another.
    for (char c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            throw HostError("\"" + std::string(name) + "\" of the action \"" + kind +
                            "\" holds a line break or another control character");
    return out;
}

// A coordinate of the artwork, written as the shortest text that reads back as the same float.
std::string artworkCoordinate(const nlohmann::json& action, const char* name, const std::string& kind) {
    const nlohmann::json& value = field(action, name, kind);
    constexpr double kLargest = std::numeric_limits<float>::max();
    // The negated comparison also rejects NaN, for which every comparison is false; infinities
    // exceed the float maximum.
    if (!value.is_number() || !(std::abs(value.get<double>()) <= kLargest))
        throw HostError("\"" + std::string(name) + "\" of the action \"" + kind +
                        "\" must be a number the document's reals hold");
    char digits[32];
    // to_chars of a float writes the shortest text that reads back as that float, so 0.1 gives
    // "0.1" rather than the digits of the double.
    auto end = std::to_chars(digits, digits + sizeof digits, static_cast<float>(value.get<double>())).ptr;
    return std::string(digits, end);
}

int64_t item(const nlohmann::json& action, const std::string& kind, const nlohmann::json& dialog) {
    // The id must fit in 32 bits and equal the "id" of an entry in the dialog's "items"; an entry
    // without an id reads as INT64_MIN, which no checked id can equal.
    int64_t id = wholeNumber(action, "item", kind, INT32_MIN, INT32_MAX);
    if (dialog.contains("items"))
        for (const auto& present : dialog["items"])
            if (present.value("id", int64_t{INT64_MIN}) == id)
                return id;
    throw HostError("the dialog has no item " + std::to_string(id));
}

}  // namespace

// A line is the kind, a space and its operands. E.g. {"kind": "type", "item": 10, "text": "250"}
// becomes "type 10=250".
std::string actionLine(const nlohmann::json& action, const nlohmann::json& dialog) {
    if (!action.is_object())
        throw HostError("an action is a JSON object such as {\"kind\": \"press\", \"item\": 81}");
    auto kindField = action.find("kind");
    if (kindField == action.end() || !kindField->is_string())
        throw HostError("the action has no \"kind\"");
    const std::string kind = kindField->get<std::string>();
    const std::string prefix = kind + " ";
    if (kind == "press")
        return prefix + std::to_string(item(action, kind, dialog));
    if (kind == "tick" || kind == "untick")
        return prefix + std::to_string(item(action, kind, dialog));
    if (kind == "type")
        return prefix + std::to_string(item(action, kind, dialog)) + "=" + text(action, "text", kind);
    if (kind == "choose") {
        std::string id = std::to_string(item(action, kind, dialog));
        // With "index" the choice is made by position ("choose 5#2"), otherwise by its text
        // ("choose 5=Large").
        if (action.contains("index"))
            return prefix + id + "#" + std::to_string(wholeNumber(action, "index", kind, 0, INT32_MAX));
        return prefix + id + "=" + text(action, "text", kind);
    }
    if (kind == "drag") {
        std::string line = prefix + std::to_string(item(action, kind, dialog)) + "=" +
                           std::to_string(wholeNumber(action, "h", kind, -kFarthestPoint, kFarthestPoint)) + "," +
                           std::to_string(wholeNumber(action, "v", kind, -kFarthestPoint, kFarthestPoint));
        // An absent or true "button" leaves the line as it is; false adds " modifiers=0x0".
        auto button = action.find("button");
        if (button != action.end() && !button->is_boolean())
            throw HostError("\"button\" of the action \"drag\" must be true or false");
        if (button != action.end() && !button->get<bool>())
            line += " modifiers=0x0";
        return line;
    }
    if (kind == "move")
        return prefix + std::to_string(wholeNumber(action, "dx", kind, -kFarthestPoint, kFarthestPoint)) + "," +
               std::to_string(wholeNumber(action, "dy", kind, -kFarthestPoint, kFarthestPoint));
    if (kind == "page")
        return prefix + text(action, "name", kind);
    if (kind == "pan")
        return prefix + artworkCoordinate(action, "h", kind) + "," + artworkCoordinate(action, "v", kind);
    if (kind == "throw") {
        // The seed arrives as text so every 64-bit value can pass. It must be digits only and
        // parse completely, which rejects signs and overflow such as 18446744073709551616.
        const std::string seed = text(action, "seed", kind);
        uint64_t value = 0;
        auto [end, error] = std::from_chars(seed.data(), seed.data() + seed.size(), value);
        if (seed.empty() || seed.find_first_not_of("0123456789") != std::string::npos || error != std::errc() ||
            end != seed.data() + seed.size())
            throw HostError(
                "\"seed\" of the action \"throw\" must be a whole number from 0 to "
                "18446744073709551615");
        return prefix + seed;
    }
    // OK and Cancel take no operands; the line is the bare kind.
    if (kind == "ok" || kind == "cancel")
        return kind;
    // For an unknown kind, text() reads "kind" again to put it in the sentence; it is already
    // known to be a string here.
    throw HostError(
        "there is no action \"" + text(action, "kind", "") +
        "\"; the actions are press, type, tick, untick, choose, drag, move, page, throw, pan, ok and cancel");
}

// Reads a "sheet N" line back: "sheet 12" gives 12, while "sheet 0", "sheet 3x" or another verb
// give nothing. N must lie from 1 to kMostThrowsOnASheet.
std::optional<int> sheetCommandCount(std::string_view line) {
    constexpr std::string_view verb = "sheet ";
    if (!line.starts_with(verb))
        return std::nullopt;
    line.remove_prefix(verb.size());
    int count = 0;
    auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), count);
    if (error != std::errc() || end != line.data() + line.size() || count < 1 || count > kMostThrowsOnASheet)
        return std::nullopt;
    return count;
}

std::string sheetCommand(int count) {
    return "sheet " + std::to_string(count);
}

}  // namespace simhost::playground
