#include "checks.hpp"

#include <bit>
#include <cmath>
#include <cstring>

#include "case.hpp"
#include "core/ledger.hpp"
#include "hostile_records.hpp"
#include "product/parameter_record.hpp"
#include "product/settings_dialog.hpp"

namespace simhost::validate {

namespace {

bool allowed(ASErr result, const ResultRule& rule) {
    if (result == kNoErr)
        return true;
    if (result == kCanceledErr && rule.mayCancel)
        return true;
    if (rule.injected && result == *rule.injected)
        return true;
    return result == kSPSuiteNotFoundError && rule.suiteMissing;
}

std::string pluralTimes(std::size_t n) {
    return n == 1 ? "once" : std::to_string(n) + " times";
}

using product::kOkButton;
constexpr std::size_t kRecordBytes = kParameterWords * 4;

// The values a new record is given; the words not listed keep what the host's new handle holds.
struct DefaultWord {
    std::string_view field;
    double value;
};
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

std::string listed(const std::vector<std::string>& items, std::size_t shown) {
    std::string list;
    for (std::size_t i = 0; i < items.size() && i < shown; ++i)
        list += (i == 0 ? "" : ", ") + items[i];
    if (items.size() > shown)
        list += " and " + std::to_string(items.size() - shown) + " more";
    return list;
}

}  // namespace

std::string countOf(std::size_t count, const std::string& kind) {
    std::string plural = kind;
    if (count != 1)
        plural = kind.ends_with("y") ? kind.substr(0, kind.size() - 1) + "ies" : kind + "s";
    return std::to_string(count) + " " + plural;
}

namespace {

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

std::vector<std::string> checkParametersPromise(const ParametersRequest& request) {
    std::vector<std::string> faults;
    const std::string what = request.nested ? "the nested Get Parameters" : "Get Parameters";
    if (request.result == kNoErr) {
        if (request.recordMissing)
            faults.push_back(what +
                             " answered 0 but gave the host no parameter record: a failure reported as success, "
                             "told to no one, after which Go has nothing to build from");
        else if (!request.recordIsHandle)
            faults.push_back(what + " answered 0 but left a parameters handle the host never made");
        if (!request.dialogAsked)
            faults.push_back(what +
                             " answered 0 without opening the settings dialog: the user confirmed nothing, so "
                             "a failure was reported as success");
        else if (!request.dialogClosedWith)
            faults.push_back(what +
                             " answered 0 though the host could not open the settings dialog: a failure "
                             "reported as success");
        else if (*request.dialogClosedWith != kOkButton)
            faults.push_back(what + " answered 0 though the user closed the settings dialog with item " +
                             std::to_string(*request.dialogClosedWith) + ", not OK");
    }
    if (request.result == kCanceledErr) {
        if (!request.dialogAsked)
            faults.push_back(what +
                             " answered STOP (the user cancelled) though no settings dialog was opened: a "
                             "failure passed off as the user's choice and told to no one");
        else if (request.dialogClosedWith == kOkButton)
            faults.push_back(what + " answered STOP though the user closed the settings dialog with OK");
    }
    if (request.recordIsHandle && request.recordBytes != kRecordBytes)
        faults.push_back(what + " left a parameter record of " + std::to_string(request.recordBytes) +
                         " bytes where the record takes " + std::to_string(kRecordBytes));
    return faults;
}

std::vector<std::string> checkRecordRestored(const std::vector<uint32_t>& before, const void* after) {
    if (after == nullptr)
        return {"after Cancel there is no parameter record"};
    std::vector<std::string> kept;
    auto compare = [&](std::size_t word, uint32_t expected) {
        uint32_t now = wordBits(after, word);
        if (now != expected)
            kept.push_back(wordText(word, expected) + " became " + valueText(word, now));
    };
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
    return {std::string("after Cancel the record is not ") +
            (before.empty() ? "the new record's defaults" : "what it was before the dialog") + ": " +
            listed(kept, 4) + " (Cancel must take back everything the dialog wrote)"};
}

std::vector<std::string> checkHandlesHeld(std::size_t strayHandles) {
    if (strayHandles == 0)
        return {};
    return {"after Shutdown the plug-in still holds " + countOf(strayHandles, "memory handle") +
            " besides its parameter record (the host has no way to take one back)"};
}

std::vector<std::string> checkMessage(const SentMessage& message, const ResultRule& rule) {
    std::vector<std::string> faults;
    const std::string what = (message.nested ? "the nested " : "") + message.name;
    if (!allowed(message.result, rule)) {
        std::string expected = "0";
        if (rule.mayCancel)
            expected += ", STOP";
        if (rule.injected)
            expected += ", " + codeText(*rule.injected) + " (the injected fault)";
        if (rule.suiteMissing)
            expected += ", S!Fd";
        faults.push_back(what + " answered " + codeText(message.result) + " where only " + expected +
                         " fit what happened");
    }
    const bool reported =
        message.result != kNoErr && message.result != kCanceledErr && message.result != kSPSuiteNotFoundError;
    if (reported && message.errorReports != 1 && !(message.errorReports == 0 && rule.reportMayBeMissing))
        faults.push_back(what + " answered " + codeText(message.result) + " and showed the error report " +
                         (message.errorReports == 0 ? "not at all" : pluralTimes(message.errorReports)) +
                         " instead of once");
    if (!reported && message.errorReports != 0)
        faults.push_back(what + " answered " + codeText(message.result) + " but showed the error report " +
                         pluralTimes(message.errorReports));
    return faults;
}

std::vector<std::string> checkViolations(const Ledger& ledger) {
    std::vector<std::string> faults;
    for (const auto& violation : ledger.violations())
        faults.push_back("the host was given a bad handle: " + violation);
    return faults;
}

std::string refusedKind(const std::string& operation) {
    static const std::vector<std::pair<std::string, std::string>> kTakesBack = {
        {"SPBasicSuite.ReleaseSuite", "suite"},
        {"SPBlocksSuite.FreeBlock", "block"},
        {"AIArtStyleParserSuite.DisposeParser", "parser"},
        {"AIArtStyleParserSuite.InsertNthPaintField", "paint field"},
        {"AIDictionarySuite.ReleaseDictionary", "dictionary"},
    };
    for (const auto& [name, kind] : kTakesBack)
        if (name == operation)
            return kind;
    return {};
}

std::vector<std::string> checkNothingHeld(const Ledger& ledger, const std::string& refused) {
    std::vector<std::string> faults;
    for (const auto& [kind, count] : ledger.outstanding()) {
        if (kind == refused && count == 1)
            continue;
        faults.push_back("after Shutdown the plug-in still holds " + countOf(count, kind));
    }
    return faults;
}

std::string firstDifference(const nlohmann::json& a, const nlohmann::json& b, const std::string& path) {
    if (a.type() != b.type())
        return path.empty() ? "the whole document" : path;
    if (a.is_object()) {
        for (const auto& [key, value] : a.items()) {
            std::string here = path.empty() ? key : path + "." + key;
            if (!b.contains(key))
                return here;
            if (value != b[key])
                return firstDifference(value, b[key], here);
        }
        for (const auto& [key, value] : b.items())
            if (!a.contains(key))
                return path.empty() ? key : path + "." + key;
    } else if (a.is_array()) {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
                return firstDifference(a[i], b[i], path + "[" + std::to_string(i) + "]");
        if (a.size() != b.size())
            return path + " (" + std::to_string(a.size()) + " entries before, " + std::to_string(b.size()) +
                   " after)";
    }
    return path;
}

std::vector<std::string> checkDocumentUnchanged(const nlohmann::json& before, const nlohmann::json& after,
                                                const std::string& when) {
    auto contents = [](nlohmann::json document) {
        if (document.is_object()) {
            document.erase("views");
            document.erase("redraws");
        }
        return document;
    };
    nlohmann::json a = contents(before), b = contents(after);
    if (a == b)
        return {};
    return {"after " + when + " the document differs from before it at " + firstDifference(a, b)};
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
        std::memcpy(&integer, bytes + 4 * i, 4);
        std::memcpy(&real, bytes + 4 * i, 4);
        const double value = word.kind == WordKind::Real ? static_cast<double>(real) : integer;
        double minimum = 0, maximum = 1;
        bool ranged = word.kind == WordKind::Boolean;
        if (word.control)
            minimum = word.control->minimum, maximum = word.control->maximum, ranged = true;
        if (word.name == "frontPatternIndex" || word.name == "behindPatternIndex")
            maximum = patterns == 0 ? 0 : static_cast<double>(patterns - 1);
        // Words the dialog does not show, or keeps for its own use; and list positions, which the plug-in
        // keeps when no entry has them (a record of a later version) and checks wherever it uses them.
        for (std::string_view kept :
             {"finalRun", "previewDrawn", "dialogBoundsSaved", "presetIndex", "patternBlendMode", "fillBlendMode",
              "transformLinking", "colorModification", "baseShape"})
            if (word.name == kept)
                ranged = false;
        const bool bad = word.kind == WordKind::Real
                             ? !std::isfinite(real) || (ranged && !(value >= minimum && value <= maximum))
                             : ranged && !(value >= minimum && value <= maximum);
        if (!bad)
            continue;
        char text[96];
        std::snprintf(text, sizeof text, "%s=%.9g (%g to %g)", std::string(word.name).c_str(), value, minimum,
                      maximum);
        outside.emplace_back(text);
    }
    if (outside.empty())
        return {};
    const std::string list = listed(outside, 4);
    return {"the dialog left " + std::to_string(outside.size()) + " word" + (outside.size() == 1 ? "" : "s") +
            " of the record outside their controls' ranges: " + list};
}

}  // namespace simhost::validate
