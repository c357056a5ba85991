#include "hostile_records.hpp"

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <random>

#include "report/parameter_record.hpp"

namespace simhost::validate {

namespace {

uint32_t realBits(float value) {
    return std::bit_cast<uint32_t>(value);
}

uint32_t integerBits(int32_t value) {
    return static_cast<uint32_t>(value);
}

}  // namespace

const std::vector<WordRange>& controlRanges() {
    static const std::vector<WordRange> kRanges = {
        {"frontPatternIndex", 0, 5},
        {"behindPatternIndex", 0, 5},
        {"viewZoom", 1, 500},
        {"shapeWidth", 0, 4000},
        {"shapeHeight", 0, 4000},
        {"shapeX", -5000, 5000},
        {"shapeY", -5000, 5000},
        {"frontScaleH", 5, 1000},
        {"frontScaleV", 5, 1000},
        {"behindScaleH", 5, 1000},
        {"behindScaleV", 5, 1000},
        {"frontRotate", -360, 360},
        {"behindRotate", -360, 360},
        {"frontShiftAngle", -360, 360},
        {"behindShiftAngle", -360, 360},
        {"frontShiftDistance", -4000, 4000},
        {"behindShiftDistance", -4000, 4000},
        {"frontShearAngle", -360, 360},
        {"behindShearAngle", -360, 360},
        {"frontShearAxis", -360, 360},
        {"behindShearAxis", -360, 360},
        {"frontReflectAngle", -360, 360},
        {"behindReflectAngle", -4000, 4000},
        {"repeatCount", 1, 40},
        {"presetIndex", 0, 9},
        {"patternBlendMode", 0, 16},
        {"fillBlendMode", 0, 17},
        {"transformLinking", 0, 5},
        {"colorModification", 0, 13},
        {"baseShape", 0, 10},
        {"activePage", 1, 5},
    };
    return kRanges;
}

namespace {

// Values just outside a word's range, as the word's kind stores them.
std::vector<uint32_t> justOutside(std::size_t word) {
    const auto& layout = kParameterRecord[word];
    double minimum = 0, maximum = 1;  // check boxes and the words without a control
    for (const auto& range : controlRanges())
        if (layout.name == range.field)
            minimum = range.minimum, maximum = range.maximum;
    if (layout.kind == WordKind::Real) {
        auto low = static_cast<float>(minimum), high = static_cast<float>(maximum);
        return {realBits(std::nextafter(low, -INFINITY)), realBits(std::nextafter(high, INFINITY)),
                realBits(low - 1), realBits(high + 1)};
    }
    return {integerBits(static_cast<int32_t>(minimum) - 1), integerBits(static_cast<int32_t>(maximum) + 1)};
}

constexpr std::size_t kWords = kParameterWords;

}  // namespace

const std::vector<HostileWord>& hostileWords() {
    static const std::vector<HostileWord> kWordsList = {
        {"NaN", realBits(std::numeric_limits<float>::quiet_NaN())},
        {"-NaN", realBits(std::numeric_limits<float>::quiet_NaN()) | 0x80000000u},
        {"+infinity", realBits(std::numeric_limits<float>::infinity())},
        {"-infinity", realBits(-std::numeric_limits<float>::infinity())},
        {"+0", realBits(0.0f)},
        {"-0", realBits(-0.0f)},
        {"denormal", realBits(std::numeric_limits<float>::denorm_min())},
        {"-denormal", realBits(-std::numeric_limits<float>::denorm_min())},
        {"3.4e38", realBits(3.4e38f)},
        {"-3.4e38", realBits(-3.4e38f)},
        {"INT_MIN", integerBits(INT_MIN)},
        {"INT_MAX", integerBits(INT_MAX)},
        {"-1", integerBits(-1)},
    };
    return kWordsList;
}

int uniformHostileRecords() {
    return static_cast<int>(hostileWords().size());
}

int fixedHostileRecords() {
    int count = uniformHostileRecords();
    for (std::size_t word = 0; word < kWords; ++word)
        count += static_cast<int>(hostileWords().size() + justOutside(word).size());
    return count;
}

HostileRecord hostileRecord(HostileRecord::Route route, int index, uint64_t seed) {
    HostileRecord record;
    record.route = route;
    record.index = index;
    const auto& values = hostileWords();
    if (index < uniformHostileRecords()) {
        for (std::size_t word = 0; word < kWords; ++word)
            record.words.emplace_back(word, values[static_cast<std::size_t>(index)].bits);
        return record;
    }
    int rest = index - uniformHostileRecords();
    for (std::size_t word = 0; word < kWords; ++word) {
        auto outside = justOutside(word);
        int here = static_cast<int>(values.size() + outside.size());
        if (rest < here) {
            auto which = static_cast<std::size_t>(rest);
            record.words.emplace_back(word,
                                      which < values.size() ? values[which].bits : outside[which - values.size()]);
            return record;
        }
        rest -= here;
    }
    // A random mix: the same seed and index always give the same record.
    std::mt19937_64 draw(seed ^ (0x9E3779B97F4A7C15ull * static_cast<uint64_t>(index + 1)));
    for (std::size_t word = 0; word < kWords; ++word) {
        switch (draw() % 4) {
            case 0:
                record.words.emplace_back(word, values[draw() % values.size()].bits);
                break;
            case 1:
                record.words.emplace_back(word, static_cast<uint32_t>(draw()));
                break;
            case 2: {
                auto outside = justOutside(word);
                record.words.emplace_back(word, outside[draw() % outside.size()]);
                break;
            }
            default:
                break;  // the plug-in's own value stays
        }
    }
    return record;
}

std::string describeRecord(const HostileRecord& record) {
    std::string text;
    std::size_t shown = 0;
    for (const auto& [word, bits] : record.words) {
        if (shown == 6) {
            text += ", and " + std::to_string(record.words.size() - shown) + " more words";
            break;
        }
        std::string value;
        for (const auto& hostile : hostileWords())
            if (hostile.bits == bits && value.empty())
                value = hostile.name;
        if (value.empty()) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08X", bits);
            value = hex;
        }
        if (!text.empty())
            text += ", ";
        text += std::string(kParameterRecord[word].name) + "=" + value;
        ++shown;
    }
    if (record.words.size() == kWords && shown == 6 && !record.words.empty()) {
        // Every word the same: say so rather than listing six of them.
        bool same = true;
        for (const auto& [word, bits] : record.words)
            same = same && bits == record.words.front().second;
        if (same)
            text = "every word " + text.substr(text.find('=') + 1, text.find(',') - text.find('=') - 1);
    }
    return text.empty() ? "the plug-in's own record" : text;
}

}  // namespace simhost::validate
