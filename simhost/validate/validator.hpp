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

#include "level_plan.hpp"
#include "report.hpp"

namespace simhost {
class Document;
}

namespace simhost::validate {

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
