/*
 * Runs one validation case where its failure cannot end the validation: in a forked or freshly
 * started child whose outcome is read back from its standard output, or here under a watchdog and
 * crash handlers that print a sentence naming the case before the process dies. runIsolated
 * chooses the route. On the child's side caseProcessMain runs executeCase and writes
 * kOutcomeMarker followed by the outcome line. The parent reads lines until that marker or the
 * time limit, waits for the child's end, and turns a crash, a kill or a sanitizer's report on
 * standard error into a failure sentence. g_stopSentence is set before each in-process case
 * because the handlers may only write text that is already there.
 */
#include "case_runner.hpp"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "core/host_error.hpp"
#include "core/journal.hpp"
#include "core/sanitizers.hpp"
#include "process/child_process.hpp"
#include "suites/suite_context.hpp"

#include <csignal>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace simhost::validate {

namespace {

#if !defined(_WIN32) && !SIMHOST_ADDRESS_SANITIZER
// A plain crash says nothing of where it happened; the journal's last entry says which host call the
// plug-in made last. (Sanitizer builds print their own report with a stack.)
void sayLastHostCall(int signal) {
    // The crash may come before any host context exists; only when one does is its journal read.
    if (hasSuiteContext()) {
        const auto& entries = suiteContext().journal.entries();
        const char* intro = "last host call before the crash: ";
        // A signal handler writes with the raw descriptor call rather than a stream, whose buffers
        // may be mid-update; what it returns is of no use here.
        ssize_t ignored = write(2, intro, std::strlen(intro));
        if (!entries.empty())
            ignored = write(2, entries.back().operation.data(), entries.back().operation.size());
        else
            ignored = write(2, "none", 4);
        ignored = write(2, "\n", 1);
        (void)ignored;
    }
    // Restoring the default and raising again ends the process by the same signal, so its parent
    // still sees a crash of that kind.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void watchForCrashes() {
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, sayLastHostCall);
}
#else
void watchForCrashes() {}
#endif

// The sentence said when a case run in this process takes it down, made before the case starts: a crash
// handler may only write what is already there.
std::string g_stopSentence;

// The raw system write for the same reason as above: this runs inside crash handlers.
void writeError(const char* text, std::size_t length) {
#ifdef _WIN32
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(length), &written, nullptr);
#else
    ssize_t ignored = write(2, text, length);
    (void)ignored;
#endif
}

void sayStopped(const char* how) {
    // 20 is the length of the literal, counting its leading newline.
    writeError("\nvalidate: stopped: ", 20);
    writeError(g_stopSentence.data(), g_stopSentence.size());
    writeError(" ", 1);
    writeError(how, std::strlen(how));
    writeError("\n", 1);
}

#ifdef _WIN32
LONG WINAPI stopAtException(EXCEPTION_POINTERS* exception) {
    char how[96];
    std::snprintf(how, sizeof how, "(Windows exception 0x%08lX)",
                  static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode));
    sayStopped(how);
    // Returning this ends the process once the sentence is out, instead of showing the system's
    // crash handling.
    return EXCEPTION_EXECUTE_HANDLER;
}
#endif

// A sanitizer build leaves crashes to the sanitizer, whose report says more than this sentence could.
#if defined(_WIN32) || !SIMHOST_ADDRESS_SANITIZER
void stopAtSignal(int signal) {
    sayStopped(signal == SIGABRT ? "(it aborted)" : "(it crashed)");
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif

void stopAtCrashes() {
    // Installed once per process, however many cases run in it.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
#ifdef _WIN32
    SetUnhandledExceptionFilter(stopAtException);
    std::signal(SIGABRT, stopAtSignal);
#elif !SIMHOST_ADDRESS_SANITIZER
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, stopAtSignal);
#endif
}

// Runs the case here; a watchdog ends the process if the case outlives its time limit, since nothing can
// stop a hung plug-in from within.
CaseOutcome runInProcess(const Case& c, const RunnerOptions& options) {
    // Built before the case runs: the replay callback's command when given, else "--only" and the
    // case's id.
    g_stopSentence = "the case " + c.id() + " took this process down, so the cases after it were not run; " +
                     "replay it alone with: " + (options.replay ? options.replay(c.id()) : "--only " + c.id());
    stopAtCrashes();
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate makes the wait return false only when the limit passed with done still
        // false; _Exit(3) then ends at once, without destructors, since the hung case's thread can
        // never be joined. With 10000 ms the sentence reads "(it did not finish within 10 s)".
        if (!finished.wait_for(lock, options.timeLimit, [&] { return done; })) {
            char how[64];
            std::snprintf(how, sizeof how, "(it did not finish within %g s)",
                          static_cast<double>(options.timeLimit.count()) / 1000.0);
            sayStopped(how);
            std::_Exit(3);
        }
    });
    CaseOutcome outcome = executeCase(c, options.execution);
    {
        // Set under the mutex so the watchdog cannot test done and then sleep past this change.
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_one();
    // Joined before returning because the watchdog holds the mutex, flag and condition by
    // reference.
    watchdog.join();
    return outcome;
}

// The lines of a sanitizer's or the crash handler's report worth a sentence.
std::string reportSummary(const std::string& errorOutput) {
    // Keeps the first SUMMARY or runtime-error line and the last crash-handler line; both present
    // give "last host call …; SUMMARY: …".
    std::istringstream lines(errorOutput);
    std::string line, summary, lastCall;
    while (std::getline(lines, line)) {
        if (line.find("SUMMARY:") != std::string::npos || line.find("runtime error:") != std::string::npos) {
            if (summary.empty())
                summary = line;
        }
        if (line.starts_with("last host call before the crash: "))
            lastCall = line;
    }
    std::string text;
    if (!lastCall.empty())
        text = lastCall;
    if (!summary.empty())
        text += (text.empty() ? "" : "; ") + summary;
    return text;
}

}  // namespace

bool forksCases(int threads) {
    // Forks only where the platform can, and in sanitizer builds only when a single thread runs
    // cases.
    return ChildProcess::canFork() && (threads <= 1 || !kAddressSanitizer);
}

std::vector<std::string> caseProgramArguments(const std::filesystem::path& plugin, uint64_t seed,
                                              const std::optional<std::filesystem::path>& document,
                                              const std::string& current) {
    // The starting document and the current value are passed only when there is one.
    std::vector<std::string> arguments = {"validate", "--plugin", plugin.string(), "--seed", std::to_string(seed)};
    if (document)
        arguments.insert(arguments.end(), {"--document", document->string()});
    if (!current.empty())
        arguments.insert(arguments.end(), {"--current", current});
    return arguments;
}

std::string describeAbnormalEnd(const std::string& how, const std::string& errorOutput) {
    std::string text = "the case's process " + how;
    std::string summary = reportSummary(errorOutput);
    if (!summary.empty())
        text += " (" + summary + ")";
    return text;
}

// Returns 0 even for a failed case: its failures travel in the outcome line, and an abnormal exit
// means the process itself broke.
int caseProcessMain(const Case& c, const ExecutionOptions& options) {
    watchForCrashes();
    CaseOutcome outcome = executeCase(c, options);
    // endl flushes, so the parent has the line even if the process dies during teardown.
    std::cout << kOutcomeMarker << outcome.toLine() << std::endl;
    return 0;
}

CaseOutcome runIsolated(const Case& c, const RunnerOptions& options) {
    if (options.inProcess)
        return runInProcess(c, options);
    ChildProcess::Options childOptions;
    childOptions.collectErrorOutput = true;
    std::optional<ChildProcess> child;
    try {
        // A fork runs caseProcessMain directly; a fresh start gets the caller's arguments plus
        // --case-process and the case's id.
        if (options.fork) {
            child.emplace(ChildProcess::fork([&] { return caseProcessMain(c, options.execution); }, childOptions));
        } else {
            auto arguments = options.arguments;
            arguments.insert(arguments.end(), {"--case-process", c.id()});
            if (options.execution.keepJournal)
                arguments.push_back("--case-journal");
            child.emplace(ChildProcess::start(options.program, arguments, childOptions));
        }
    } catch (const HostError& error) {
        CaseOutcome outcome;
        outcome.failures.push_back(std::string("the case could not be started: ") + error.what());
        return outcome;
    }
    child->closeInput();

    // One deadline for the whole read, so a child printing many lines gets no fresh time with
    // each.
    const auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
    std::optional<CaseOutcome> outcome;
    while (!outcome) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // Waits at most the time left; an empty result ends the reading.
        auto line = child->receive(left);
        if (!line)
            break;
        // Lines without the marker, such as the plug-in's own printing, are skipped.
        if (line->starts_with(kOutcomeMarker))
            outcome = CaseOutcome::fromLine(std::string_view(*line).substr(std::strlen(kOutcomeMarker)));
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A child that closed its output has ended or is about to; one that ran out of time is killed now.
    bool outOfTime = !outcome && (child->timedOut() || left.count() <= 0);
    // Out of time, the wait is zero and the child is killed; otherwise it gets at least 2000 ms to
    // end, e.g. 300 ms left still waits up to 2000.
    ChildEnd end =
        child->wait(outOfTime ? std::chrono::milliseconds(0) : std::max(left, std::chrono::milliseconds(2000)));
    std::string errorOutput = child->errorOutput();

    if (!outcome) {
        CaseOutcome failed;
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", static_cast<double>(options.timeLimit.count()) / 1000.0);
        // A timeout names the limit; any other end uses the child's own description, such as a
        // signal or exit code.
        std::string how = end.kind == ChildEnd::Kind::TimedOut
                              ? "did not finish within " + std::string(limit) + " s and was killed"
                              : end.describe();
        failed.failures.push_back(describeAbnormalEnd(how, errorOutput));
        return failed;
    }
    // A sanitizer may report and let the process go on, or end it after the outcome was written.
    if (!end.succeeded())
        outcome->failures.push_back(describeAbnormalEnd(end.describe() + " after the case", errorOutput));
    else if (errorOutput.find("runtime error:") != std::string::npos ||
             errorOutput.find("ERROR: AddressSanitizer") != std::string::npos ||
             errorOutput.find("ERROR: LeakSanitizer") != std::string::npos)
        outcome->failures.push_back(describeAbnormalEnd("reported undefined or unsafe behaviour", errorOutput));
    // A sanitizer report with a clean exit still fails the case, alongside any failures the case
    // found itself.
    return std::move(*outcome);
}

}  // namespace simhost::validate
