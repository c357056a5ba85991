#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace simhost::validate {

struct CaseFailure {
    std::string caseId;
    std::string what;    // one sentence
    std::string replay;  // the command that runs this case alone
};

// One check group's figures.
struct GroupResult {
    std::string group;
    std::size_t runs = 0;
    std::size_t passed = 0;
    std::size_t failed = 0;
    double seconds = 0;
    std::vector<CaseFailure> failures;
    std::vector<std::string> notes;  // figures a group reports besides passing (endurance)
    std::string skipped;             // why the group ran no case, when it could not
};

struct ValidationReport {
    std::string plugin;
    int level = 1;
    uint64_t seed = 0;
    std::vector<GroupResult> groups;

    bool passed() const;
    std::size_t failures() const;
};

// The table per group, then every failure with its sentence and the command that replays it.
void printReport(std::ostream& out, const ValidationReport& report);

// {"plugin", "level", "seed", "groups": [{"group", "runs", "passed", "failed", "seconds", "failures": [{"case",
// "what", "replay"}]}]}
nlohmann::json reportJson(const ValidationReport& report);

// A word or path made safe for a shell: quoted when it holds anything but letters, digits and -_./:=#.
std::string shellWord(const std::string& word);

}  // namespace simhost::validate
