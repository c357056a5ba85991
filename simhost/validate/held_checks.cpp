/*
 * Turns the host's ledger and handle counts into report sentences about what the plug-in still
 * holds, with an empty vector when there is nothing to report. refusedKind maps a failed take-back
 * operation to the kind of thing it leaves behind, and checkNothingHeld excuses a single leftover
 * of that kind.
 */
#include "held_checks.hpp"

#include "core/ledger.hpp"

namespace simhost::validate {

std::string countOf(std::size_t count, const std::string& kind) {
    std::string plural = kind;
    if (count != 1)
        plural = kind.ends_with("y") ? kind.substr(0, kind.size() - 1) + "ies" : kind + "s";
    return std::to_string(count) + " " + plural;
}

std::vector<std::string> checkHandlesHeld(std::size_t strayHandles) {
    if (strayHandles == 0)
        return {};
    return {"after Shutdown the plug-in still holds " + countOf(strayHandles, "memory handle") +
            " besides its parameter record (the host has no way to take one back)"};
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
    // Exact match on the full suite-and-function name; any other operation gives an empty string.
    for (const auto& [name, kind] : kTakesBack)
        if (name == operation)
            return kind;
    return {};
}

std::vector<std::string> checkNothingHeld(const Ledger& ledger, const std::string& refused) {
    std::vector<std::string> faults;
    for (const auto& [kind, count] : ledger.outstanding()) {
        // Only one leftover of the refused kind is excused; two parsers left after a refused
        // disposal are still reported as "2 parsers".
        if (kind == refused && count == 1)
            continue;
        faults.push_back("after Shutdown the plug-in still holds " + countOf(count, kind));
    }
    return faults;
}

}  // namespace simhost::validate
