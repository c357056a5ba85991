#include "hostile_records.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <random>

#include "product/parameter_record.hpp"

namespace simhost::validate {

namespace {

uint32_t realBits(float value) {
    return std::bit_cast<uint32_t>(value);
}

uint32_t integerBits(int32_t value) {
    return static_cast<uint32_t>(value);
}

}  // namespace

namespace {

// Values just outside a word's range, as the word's kind stores them.
std::vector<uint32_t> justOutside(std::size_t word) {
    const auto& layout = kParameterRecord[word];
    double minimum = 0, maximum = 1;  // check boxes and the words without a control
    if (layout.control)
        minimum = layout.control->minimum, maximum = layout.control->maximum;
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

namespace {

std::size_t hostileIndex(std::string_view name) {
    const auto& values = hostileWords();
    for (std::size_t i = 0; i < values.size(); ++i)
        if (name == values[i].name)
            return i;
    return 0;
}

// The records that change one word each, round by round: first every word NaN, then every word INT_MAX, and
// so on, so that even a short series has reached every word of the record (one at a time, Go builds: the
// rest is the plug-in's own record). The values most likely to hurt come first.
const std::vector<std::pair<std::size_t, uint32_t>>& singleWordRecords() {
    static const std::vector<std::pair<std::size_t, uint32_t>> kRecords = [] {
        const auto& values = hostileWords();
        const std::vector<std::size_t> first = {hostileIndex("NaN"), hostileIndex("INT_MAX"),
                                                hostileIndex("-infinity"), hostileIndex("INT_MIN")};
        std::vector<std::vector<uint32_t>> perWord(kWords);
        std::size_t longest = 0;
        for (std::size_t word = 0; word < kWords; ++word) {
            auto& list = perWord[word];
            for (std::size_t i : first)
                list.push_back(values[i].bits);
            for (uint32_t bits : justOutside(word))
                list.push_back(bits);
            for (std::size_t i = 0; i < values.size(); ++i)
                if (std::find(first.begin(), first.end(), i) == first.end())
                    list.push_back(values[i].bits);
            longest = std::max(longest, list.size());
        }
        std::vector<std::pair<std::size_t, uint32_t>> records;
        for (std::size_t round = 0; round < longest; ++round)
            for (std::size_t word = 0; word < kWords; ++word)
                if (round < perWord[word].size())
                    records.emplace_back(word, perWord[word][round]);
        return records;
    }();
    return kRecords;
}

}  // namespace

int fixedHostileRecords() {
    return 2 * uniformHostileRecords() + static_cast<int>(singleWordRecords().size());
}

HostileRecord hostileRecord(HostileRecord::Route route, int index, uint64_t seed) {
    HostileRecord record;
    record.route = route;
    record.index = index;
    const auto& values = hostileWords();
    const int uniform = uniformHostileRecords();
    if (index < 2 * uniform) {
        const auto value = static_cast<std::size_t>(index % uniform);
        for (std::size_t word = 0; word < kWords; ++word)
            record.words.emplace_back(word, values[value].bits);
        // The second round holds the same values in records Go builds a design from: no drawn preview to
        // take, the patterns by index rather than from the current fill, a shape that exists.
        if (index >= uniform) {
            record.words[*parameterWordIndex("previewDrawn")].second = 0;
            record.words[*parameterWordIndex("useSwatch")].second = 0;
            record.words[*parameterWordIndex("baseShape")].second = static_cast<uint32_t>(value % 11);
        }
        return record;
    }
    const auto single = static_cast<std::size_t>(index - 2 * uniform);
    if (single < singleWordRecords().size()) {
        record.words.push_back(singleWordRecords()[single]);
        return record;
    }
    // A random mix: the same seed and index always give the same record.
    std::mt19937_64 draw(seed ^ (0x9E3779B97F4A7C15ull * static_cast<uint64_t>(index + 1)));
    for (std::size_t word = 0; word < kWords; ++word) {
        switch (draw() % 4) {
            case 0:
                record.words.emplace_back(word, values[static_cast<std::size_t>(draw() % values.size())].bits);
                break;
            case 1:
                record.words.emplace_back(word, static_cast<uint32_t>(draw()));
                break;
            case 2: {
                auto outside = justOutside(word);
                record.words.emplace_back(word, outside[static_cast<std::size_t>(draw() % outside.size())]);
                break;
            }
            default:
                break;  // the plug-in's own value stays
        }
    }
    return record;
}

namespace {

std::string valueName(std::size_t word, uint32_t bits) {
    const bool real = kParameterRecord[word].kind == WordKind::Real;
    for (const auto& hostile : hostileWords())
        if (hostile.bits == bits && (real || bits != 0))
            return hostile.name;
    char text[32];
    if (!real)
        std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(bits));
    else if (std::isfinite(std::bit_cast<float>(bits)))
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(std::bit_cast<float>(bits)));
    else
        std::snprintf(text, sizeof text, "0x%08X", bits);
    return text;
}

}  // namespace

std::string describeRecord(const HostileRecord& record) {
    if (record.words.empty())
        return "the plug-in's own record";
    // A record that is mostly one value says so, then names the words that differ.
    std::map<uint32_t, std::size_t> counts;
    for (const auto& [word, bits] : record.words)
        ++counts[bits];
    auto common = std::max_element(counts.begin(), counts.end(),
                                   [](const auto& a, const auto& b) { return a.second < b.second; });
    const bool mostly = record.words.size() == kWords && common->second + 8 >= kWords;
    std::string text;
    std::size_t shown = 0, others = 0;
    for (const auto& [word, bits] : record.words) {
        if (mostly && bits == common->first)
            continue;
        ++others;
        if (shown == 6)
            continue;
        text +=
            (text.empty() ? "" : ", ") + std::string(kParameterRecord[word].name) + "=" + valueName(word, bits);
        ++shown;
    }
    if (others > shown)
        text += ", and " + std::to_string(others - shown) + " more words";
    if (!mostly)
        return text;
    // Named as a real word names it, so that the bits of 0 read "+0" as in the list of hostile values.
    const std::string every = "every word " + valueName(*parameterWordIndex("viewZoom"), common->first);
    return text.empty() ? every : every + " but " + text;
}

}  // namespace simhost::validate
