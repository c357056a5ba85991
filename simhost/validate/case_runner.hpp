#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "case.hpp"
#include "case_execution.hpp"

namespace simhost::validate {

// Whether cases run in a forked copy of this process (cheap) rather than a fresh start of the program, when
// `threads` run cases at once. Windows has no fork. A fork from a process with several threads copies only
// the forking one, and AddressSanitizer's allocator may be locked by another at that moment: the copy then
// waits forever on its first allocation. So sanitizer builds fork only from a single thread.
bool forksCases(int threads = 1);

struct RunnerOptions {
    ExecutionOptions execution;
    std::chrono::milliseconds timeLimit{10000};
    bool fork = forksCases();
    // Without fork the runner starts this program with these arguments, then `--case-process` and the case's
    // id (and `--case-journal` when the journal is kept); it must run the one case and print its outcome
    // line (see caseProcessMain).
    std::filesystem::path program;
    std::vector<std::string> arguments;
    // Runs the case in this process instead, for where starting a process costs far more than a case (an
    // emulator). A crash or a hang then ends this process, after a line that names the case.
    bool inProcess = false;
    // The command that replays a case alone, for that line.
    std::function<std::string(const std::string& caseId)> replay;
};

// The arguments of `tesselwright validate` that make a fresh start of the program run its cases as this
// validation does: the same plug-in, seed and starting document.
std::vector<std::string> caseProgramArguments(const std::filesystem::path& plugin, uint64_t seed,
                                              const std::optional<std::filesystem::path>& document,
                                              const std::string& current);

// Runs the case in a child process, so that a crash, a hang or a sanitizer's report of the plug-in ends
// the child and becomes a failure with a sentence, never the validator's end; or, with `inProcess`, here,
// where the first crash or hang ends the validation with a sentence naming the case.
CaseOutcome runIsolated(const Case& c, const RunnerOptions& options);

// The child's side of a re-run: runs the case here and writes its outcome line on standard output.
int caseProcessMain(const Case& c, const ExecutionOptions& options);

// The line a case's process writes before its outcome, so that whatever else it prints is not mistaken for it.
inline constexpr const char* kOutcomeMarker = "tesselwright-validate-outcome ";

// Turns how a child ended, and what it wrote on standard error, into a sentence.
std::string describeAbnormalEnd(const std::string& how, const std::string& errorOutput);

}  // namespace simhost::validate
