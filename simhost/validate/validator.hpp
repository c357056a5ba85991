#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "case.hpp"
#include "report.hpp"

namespace simhost {
class Document;
}

namespace simhost::validate {

// How deep a level goes. Level 1 runs every flow once with every check and takes seconds; each level
// above sweeps more of the host's calls, more hostile records and longer endurance.
struct LevelPlan {
    bool sweep = false;             // the fault sweep over every flow's journal
    std::size_t faultsPerFlow = 0;  // at most this many faulted calls per flow and code (0: every call)
    std::vector<ASErr> codes;       // the codes a faulted call fails with
    bool suites = false;            // each acquired suite unavailable, per flow
    int recordsPerRoute = 0;        // hostile records through Go and through the dialog, each
    int enduranceCycles = 0;
};
LevelPlan planFor(int level);

// The calls of a journal to fail, one case each: every call but the ones whose failure cannot be told
// (SPBasicSuite.IsEqual answers a truth value), numbered per operation. With a limit, the first and the
// last call of every operation whatever the limit, then calls evenly spread over the journal up to it.
std::vector<CallFault> sweepFaults(const std::vector<std::string>& journal, std::size_t limit, ASErr code);

struct ValidatorOptions {
    std::filesystem::path plugin;
    int level = 1;
    uint64_t seed = 1;
    std::chrono::milliseconds timeLimit{10000};
    double recordSeconds = 1.0;
    std::shared_ptr<const Document> document;  // every case's starting document; null for the sample
    std::optional<std::string> only;           // one case id
    int jobs = 1;                              // cases run at once, each in its own child
    // Every case in this process, one after another; the first crash or hang ends the validation.
    bool inProcess = false;
    // Where cases are not forked: this program and the arguments that make it run one case
    // (see caseProgramArguments; the runner appends the case).
    std::filesystem::path program;
    std::vector<std::string> caseArguments;
    // The command that replays a case alone.
    std::function<std::string(const std::string& caseId)> replay;
    // Where the progress line goes (null: nowhere), and whether it is a terminal (the line is redrawn).
    std::ostream* progress = nullptr;
    bool progressIsTerminal = false;
};

// Runs the level's cases (or the one case of `only`), each in a child process, and gathers the report.
// Throws HostError only for what keeps it from starting (a case id that names no case).
ValidationReport validate(const ValidatorOptions& options);

}  // namespace simhost::validate
