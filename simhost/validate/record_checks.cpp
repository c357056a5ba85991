/*
 * Checks the parameter record the settings dialog leaves: that Cancel put every word back, and
 * that the words the dialog shows lie inside their controls' ranges. The record is read as raw
 * 4-byte words at offset 4×index. kParameterRecord says whether each word reads as a real or an
 * integer and which control bounds it. The text helpers render a word by that kind, so each fault
 * names a word with its value, as in "repeatCount=6".
 */
#include "record_checks.hpp"

#include <bit>
#include <cmath>
#include <cstring>

#include "hostile_records.hpp"
#include "product/parameter_record.hpp"

namespace simhost::validate {

namespace {

// The values a new record is given; the words not listed keep what the host's new handle holds.
struct DefaultWord {
    std::string_view field;
    double value;
};
// Defaults are given by name, and names that parameterWordIndex does not find are skipped. bitsOf
// turns each value into bits by the word's kind, so 100 becomes a float's bits for a real word and
// the integer 100 for any other.
const std::vector<DefaultWord>& recordDefaults() {
    static const std::vector<DefaultWord> kDefaults = {
        {"frontPatternIndex", 0},
        {"viewZoom", 100},
        {"shapeWidth", 500},
        {"shapeHeight", 500},
        {"shapeX", 0},
        {"shapeY", 0},
        {"frontScaleH", 100},
        {"behindScaleH", 100},
        {"frontScaleV", 100},
        {"behindScaleV", 100},
        {"frontRotate", 0},
        {"behindRotate", 90},
        {"frontShiftAngle", 0},
        {"behindShiftAngle", 0},
        {"frontShiftDistance", 0},
        {"behindShiftDistance", 0},
        {"frontShearAngle", 0},
        {"behindShearAngle", 0},
        {"frontShearAxis", 0},
        {"behindShearAxis", 0},
        {"frontReflectAngle", 0},
        {"behindReflectAngle", 0},
        {"behindPatternIndex", 0},
        {"repeatCount", 1},
        {"colorModification", 0},
        {"patternBlendMode", 1},
        {"baseShape", 0},
        {"transformLinking", 0},
        {"activePage", 1},
        {"fillBlendMode", 17},
        {"preview", 1},
        {"previewDrawn", 0},
        {"dialogBoundsSaved", 0},
    };
    return kDefaults;
}

// memcpy reads the word whatever the buffer's alignment. The record must hold at least 4×(word+1)
// bytes.
uint32_t wordBits(const void* record, std::size_t word) {
    uint32_t bits = 0;
    std::memcpy(&bits, static_cast<const unsigned char*>(record) + 4 * word, 4);
    return bits;
}

uint32_t bitsOf(std::size_t word, double value) {
    if (kParameterRecord[word].kind == WordKind::Real)
        return std::bit_cast<uint32_t>(static_cast<float>(value));
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

// Joins at most `shown` items and counts the rest, so six items with shown 4 give "a, b, c, d and
// 2 more".
std::string listed(const std::vector<std::string>& items, std::size_t shown) {
    std::string list;
    for (std::size_t i = 0; i < items.size() && i < shown; ++i)
        list += (i == 0 ? "" : ", ") + items[i];
    if (items.size() > shown)
        list += " and " + std::to_string(items.size() - shown) + " more";
    return list;
}

// %.9g prints enough digits to tell any two floats apart. Integer words print as signed.
std::string valueText(std::size_t word, uint32_t bits) {
    char value[48];
    if (kParameterRecord[word].kind == WordKind::Real)
        std::snprintf(value, sizeof value, "%.9g", static_cast<double>(std::bit_cast<float>(bits)));
    else
        std::snprintf(value, sizeof value, "%d", static_cast<int32_t>(bits));
    return value;
}

}  // namespace

std::string wordText(std::size_t word, uint32_t bits) {
    return std::string(kParameterRecord[word].name) + "=" + valueText(word, bits);
}

// A `before` of exactly kParameterWords words is compared word by word. Any other size, empty
// included, falls back to the defaults. previewDrawn must be 0 either way, since its default is 0
// too.
std::vector<std::string> checkRecordRestored(const std::vector<uint32_t>& before, const void* after) {
    if (after == nullptr)
        return {"after Cancel there is no parameter record"};
    std::vector<std::string> kept;
    auto compare = [&](std::size_t word, uint32_t expected) {
        uint32_t now = wordBits(after, word);
        if (now != expected)
            kept.push_back(wordText(word, expected) + " became " + valueText(word, now));
    };
    // This is an optional index. Comparing a word with it is false when the name is not found, so
    // then no word is exempted.
    const auto previewDrawn = parameterWordIndex("previewDrawn");
    if (before.size() == kParameterWords) {
        for (std::size_t word = 0; word < kParameterWords; ++word)
            compare(word, word == previewDrawn ? 0u : before[word]);
    } else {
        for (const auto& [field, value] : recordDefaults())
            if (auto word = parameterWordIndex(field))
                compare(*word, bitsOf(*word, value));
    }
    if (kept.empty())
        return {};
    // All the differences fold into one sentence that shows at most four words.
    return {std::string("after Cancel the record is not ") +
            (before.empty() ? "the new record's defaults" : "what it was before the dialog") + ": " +
            listed(kept, 4) + " (Cancel must take back everything the dialog wrote)"};
}

std::vector<std::string> checkRecordInRange(const void* record, std::size_t patterns) {
    if (record == nullptr)
        return {"the dialog left no parameter record"};
    const auto* bytes = static_cast<const unsigned char*>(record);
    std::vector<std::string> outside;
    for (std::size_t i = 0; i < kParameterWords; ++i) {
        const auto& word = kParameterRecord[i];
        int32_t integer = 0;
        float real = 0;
        // The same bytes are read both as int32 and as float, and the word's kind picks which one
        // is judged.
        std::memcpy(&integer, bytes + 4 * i, 4);
        std::memcpy(&real, bytes + 4 * i, 4);
        const double value = word.kind == WordKind::Real ? static_cast<double>(real) : integer;
        double minimum = 0, maximum = 1;
        // A word with neither a control nor the Boolean kind is unranged. A Boolean without a
        // control keeps the 0 to 1 bounds set above, so it must hold 0 or 1.
        bool ranged = word.kind == WordKind::Boolean;
        if (word.control)
            minimum = word.control->minimum, maximum = word.control->maximum, ranged = true;
        // Pattern indices are bounded by the document's swatches instead: 5 patterns allow 0 to 4,
        // and no patterns allow only 0.
        if (word.name == "frontPatternIndex" || word.name == "behindPatternIndex")
            maximum = patterns == 0 ? 0 : static_cast<double>(patterns - 1);
        // Words the dialog does not show, or keeps for its own use; and list positions, which the plug-in
        // keeps when no entry has them (a record of a later version) and checks wherever it uses them.
        for (std::string_view kept :
             {"finalRun", "previewDrawn", "dialogBoundsSaved", "presetIndex", "patternBlendMode", "fillBlendMode",
              "transformLinking", "colorModification", "baseShape"})
            if (word.name == kept)
                ranged = false;
        // Real words must be finite even when unranged. NaN also fails the range test, because
        // every comparison with it is false.
        const bool bad = word.kind == WordKind::Real
                             ? !std::isfinite(real) || (ranged && !(value >= minimum && value <= maximum))
                             : ranged && !(value >= minimum && value <= maximum);
        if (!bad)
            continue;
        char text[96];
        // snprintf cuts the text at the buffer's 96 bytes, so a long name shortens the line rather
        // than overrunning it.
        std::snprintf(text, sizeof text, "%s=%.9g (%g to %g)", std::string(word.name).c_str(), value, minimum,
                      maximum);
        outside.emplace_back(text);
    }
    if (outside.empty())
        return {};
    const std::string list = listed(outside, 4);
    // The count covers every word outside its range, even though the list names at most four.
    return {"the dialog left " + std::to_string(outside.size()) + " word" + (outside.size() == 1 ? "" : "s") +
            " of the record outside their controls' ranges: " + list};
}

}  // namespace simhost::validate
