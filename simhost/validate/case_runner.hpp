#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "case.hpp"
#include "case_execution.hpp"

namespace simhost::validate {

struct RunnerOptions {
    ExecutionOptions execution;
    std::chrono::milliseconds timeLimit{10000};
    // Where fork() is not available the runner starts this program again with these arguments and the
    // case's id appended; it must run the one case and print its outcome line (see caseProcessMain).
    std::filesystem::path program;
    std::vector<std::string> arguments;
};

// Runs the case in a child process, so that a crash, a hang or a sanitizer's report of the plug-in ends
// the child and becomes a failure with a sentence, never the validator's end.
CaseOutcome runIsolated(const Case& c, const RunnerOptions& options);

// The child's side of a re-run: runs the case here and writes its outcome line on standard output.
int caseProcessMain(const Case& c, const ExecutionOptions& options);

// The line a case's process writes before its outcome, so that whatever else it prints is not mistaken for it.
inline constexpr const char* kOutcomeMarker = "tesselwright-validate-outcome ";

// Turns how a child ended, and what it wrote on standard error, into a sentence.
std::string describeAbnormalEnd(const std::string& how, const std::string& errorOutput);

}  // namespace simhost::validate
