/*
 * Turns a finished ValidationReport into text or JSON for whoever ran the validation. printReport
 * writes a fixed-width table with one row per group, then every group's notes, then each failure
 * with its replay command, then a one-line verdict. reportJson carries the same figures plus each
 * group's notes and skip reason. passed and failures both read only the per-group failed counts,
 * so a report with no groups, or only skipped groups, passes.
 */
#include "report.hpp"

#include <algorithm>
#include <cstdio>

namespace simhost::validate {

bool ValidationReport::passed() const {
    return failures() == 0;
}

// Sums GroupResult::failed over the groups rather than counting failure entries, so the verdict
// follows the counters that runGroup keeps.
std::size_t ValidationReport::failures() const {
    std::size_t n = 0;
    for (const auto& group : groups)
        n += group.failed;
    return n;
}

// A word is left bare only when it is non-empty and every character is a letter, a digit or one of
// -_./:=#, (comma included); an empty word becomes ''.
std::string shellWord(const std::string& word) {
    bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("-_./:=#,").find(c) != std::string_view::npos;
    });
    if (plain)
        return word;
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

void printReport(std::ostream& out, const ValidationReport& report) {
    char line[160];
    // The header and the rows share widths so the columns line up; a row prints its time 9 wide
    // and appends s to fill the header's 10.
    std::snprintf(line, sizeof line, "%-10s %8s %8s %8s %10s\n", "group", "runs", "passed", "failed", "time");
    out << line;
    for (const auto& group : report.groups) {
        // A group with a non-empty skip reason shows "skipped" and dashes in place of its counts
        // and time.
        if (!group.skipped.empty())
            std::snprintf(line, sizeof line, "%-10s %8s %8s %8s %10s\n", group.group.c_str(), "skipped", "-", "-",
                          "-");
        else
            std::snprintf(line, sizeof line, "%-10s %8zu %8zu %8zu %9.1fs\n", group.group.c_str(), group.runs,
                          group.passed, group.failed, group.seconds);
        out << line;
    }
    for (const auto& group : report.groups)
        for (const auto& note : group.notes)
            out << group.group << ": " << note << "\n";
    // Failures come after every note, each set off by a blank line, with the replay command
    // indented beneath its sentence.
    for (const auto& group : report.groups)
        for (const auto& failure : group.failures)
            out << "\nFAILED " << failure.caseId << ": " << failure.what << "\n  replay: " << failure.replay
                << "\n";
    if (report.passed())
        out << "\nAll " << report.groups.size() << " groups passed (level " << report.level << ", seed "
            << report.seed << ").\n";
    else
        out << "\n"
            << report.failures() << " case" << (report.failures() == 1 ? "" : "s") << " failed (level "
            << report.level << ", seed " << report.seed << ").\n";
}

nlohmann::json reportJson(const ValidationReport& report) {
    nlohmann::json groups = nlohmann::json::array();
    for (const auto& group : report.groups) {
        nlohmann::json failures = nlohmann::json::array();
        for (const auto& failure : group.failures)
            failures.push_back({{"case", failure.caseId}, {"what", failure.what}, {"replay", failure.replay}});
        // notes and skipped are always present; skipped is an empty string for a group that ran.
        groups.push_back({{"group", group.group},
                          {"runs", group.runs},
                          {"passed", group.passed},
                          {"failed", group.failed},
                          {"seconds", group.seconds},
                          {"notes", group.notes},
                          {"skipped", group.skipped},
                          {"failures", failures}});
    }
    return {{"plugin", report.plugin}, {"level", report.level}, {"seed", report.seed}, {"groups", groups}};
}

}  // namespace simhost::validate
