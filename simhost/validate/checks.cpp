#include "checks.hpp"

#include <cmath>
#include <cstring>

#include "case.hpp"
#include "core/ledger.hpp"
#include "hostile_records.hpp"
#include "report/parameter_record.hpp"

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

}  // namespace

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
        faults.push_back("after Shutdown the plug-in still holds " + std::to_string(count) + " " + kind +
                         (count == 1 ? "" : "s"));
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
        for (const auto& range : controlRanges())
            if (word.name == range.field)
                minimum = range.minimum, maximum = range.maximum, ranged = true;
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
    std::string list;
    for (std::size_t i = 0; i < outside.size() && i < 4; ++i)
        list += (i == 0 ? "" : ", ") + outside[i];
    if (outside.size() > 4)
        list += " and " + std::to_string(outside.size() - 4) + " more";
    return {"the dialog left " + std::to_string(outside.size()) + " word" + (outside.size() == 1 ? "" : "s") +
            " of the record outside their controls' ranges: " + list};
}

}  // namespace simhost::validate
