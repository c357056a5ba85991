#include "explore/throws.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>

#include "process/child_process.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/host_error.hpp"

namespace simhost::explore {

namespace {

// splitmix64's finaliser: every input bit moves every output bit, so sheets with neighbouring seeds, and
// neighbouring throws of one sheet, draw unrelated numbers.
std::uint64_t mixed(std::uint64_t value) {
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31);
}

bool plainWord(const std::string& word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '/' || c == '=' || c == ',' ||
               c == '+' || c == ':' || c == '@' || c == '%';
    });
}

std::string quoted(const std::string& word) {
    if (plainWord(word))
        return word;
    std::string text = "'";
    for (char c : word)
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// The last line the run wrote on stderr that says something, for a sentence about its failure.
std::string lastWords(const std::string& errorOutput) {
    std::string text = errorOutput;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    std::size_t start = text.find_last_of('\n');
    text = start == std::string::npos ? text : text.substr(start + 1);
    const std::string prefix = "tesselwright: ";
    return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

std::string which(const ThrowOutcome& outcome) {
    return "throw " + std::to_string(outcome.number) + " (seed " + std::to_string(outcome.seed) + ")";
}

ThrowOutcome outcomeOf(const StartingSettings& settings, const ThrowRun& run, int number) {
    ThrowOutcome outcome;
    outcome.number = number;
    outcome.seed = throwSeed(run.sheetSeed, number);
    outcome.command = "tesselwright " + commandLine(runArguments(settings, outcome.seed));
    const std::filesystem::path stem = run.folder / throwName(number, run.count);
    outcome.png = stem;
    outcome.png += ".png";
    outcome.svg = stem;
    outcome.svg += ".svg";
    return outcome;
}

// Makes throw `number` in this process. Throws HostError.
ThrowOutcome makeThrow(const StartingSettings& settings, const ThrowRun& run, int number) {
    ThrowOutcome outcome = outcomeOf(settings, run, number);
    try {
        outcome.record = run.makeHere(outcome);
    } catch (const HostError& error) {
        throw HostError(which(outcome) + " failed: " + error.what());
    }
    return outcome;
}

// A worker: reads throw numbers, one a line, makes each and answers "NUMBER RECORD" on a line of its own.
// What the runs say about their files is not the worker's to say, so standard output carries only answers.
int serveThrows(const StartingSettings& settings, const ThrowRun& run) {
    std::cout.rdbuf(nullptr);
    // The memory a throw frees is the next throw's: returned to the system, every throw would take it
    // back a page fault at a time.
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    char line[32];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        const int number = std::atoi(line);
        try {
            const ThrowOutcome outcome = makeThrow(settings, run, number);
            const std::string answer = std::to_string(number) + " " + outcome.record.dump() + "\n";
            if (std::fwrite(answer.data(), 1, answer.size(), stdout) != answer.size() || std::fflush(stdout) != 0)
                return 1;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "tesselwright: %s\n", error.what());
            return 1;
        }
    }
    return 0;
}

// A worker seen from here: the throws it was given and has not answered yet, oldest first.
struct Worker {
    ChildProcess child;
    std::deque<int> given;
    std::chrono::steady_clock::time_point since;  // when it began the oldest of them
};

// Enough throws queued that a worker never waits for the next while this process is busy with another's.
constexpr std::size_t kQueued = 2;

std::vector<ThrowOutcome> runInWorkers(const StartingSettings& settings, const ThrowRun& run) {
    const int count = run.count;
    const auto jobs = static_cast<int>(std::clamp(run.jobs, 1u, static_cast<unsigned>(count)));
    std::vector<Worker> workers;
    workers.reserve(static_cast<std::size_t>(jobs));
    std::cout.flush();
    for (int i = 0; i < jobs; ++i)
        workers.push_back(Worker{ChildProcess::fork([&] { return serveThrows(settings, run); }), {}, {}});

    std::vector<ThrowOutcome> done;
    int next = 1;
    // One more throw for the worker, when there is one; the input closes after the last.
    auto giveOne = [&](Worker& worker) {
        if (next > count)
            return;
        if (worker.given.empty())
            worker.since = std::chrono::steady_clock::now();
        worker.given.push_back(next);
        worker.child.send(std::to_string(next++));  // when it has ended, the next look at it says why
        if (next > count)
            for (Worker& any : workers)
                any.child.closeInput();
    };
    // Dealt round, so that the first rows of the sheet are done first.
    for (std::size_t round = 0; round < kQueued; ++round)
        for (Worker& worker : workers)
            giveOne(worker);
    if (run.started)
        run.started();

    while (static_cast<int>(done.size()) < count) {
        for (Worker& worker : workers) {
            if (worker.given.empty())
                continue;
            std::optional<std::string> answer = worker.child.receive(std::chrono::milliseconds(1));
            if (!answer && worker.child.timedOut() &&
                std::chrono::steady_clock::now() - worker.since <= run.timeLimit)
                continue;
            ThrowOutcome expected = outcomeOf(settings, run, worker.given.front());
            if (!answer) {
                if (!worker.child.timedOut()) {
                    // A worker names the throw that failed before it ends; one that crashed says nothing of it.
                    ChildEnd end = worker.child.wait(std::chrono::milliseconds(1000));
                    std::string said = lastWords(worker.child.errorOutput());
                    if (said.starts_with(which(expected)))
                        throw HostError(said);
                    throw HostError(which(expected) + " " +
                                    (end.succeeded() ? "ended without its record" : end.describe()) +
                                    (said.empty() ? "" : ": " + said));
                }
                throw HostError(which(expected) + " did not finish within " +
                                std::to_string(run.timeLimit.count()) + " s");
            }
            const std::size_t space = answer->find(' ');
            nlohmann::json record = space == std::string::npos
                                        ? nlohmann::json()
                                        : nlohmann::json::parse(answer->substr(space + 1), nullptr, false);
            if (std::atoi(answer->c_str()) != expected.number || record.is_discarded() || record.is_null())
                throw HostError(which(expected) +
                                " gave an answer that is not its record: " + answer->substr(0, 80));
            expected.record = std::move(record);
            worker.given.pop_front();
            worker.since = std::chrono::steady_clock::now();
            giveOne(worker);
            done.push_back(std::move(expected));
            if (run.ended)
                run.ended(done.back(), static_cast<int>(done.size()));
        }
    }
    for (Worker& worker : workers) {
        ChildEnd end = worker.child.wait(std::chrono::milliseconds(5000));
        if (!end.succeeded())
            throw HostError("a worker that made throws " + end.describe() + ": " +
                            lastWords(worker.child.errorOutput()));
    }
    return done;
}

}  // namespace

std::uint64_t throwSeed(std::uint64_t sheetSeed, int number) {
    return mixed(sheetSeed + 0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(number)) >> 11;
}

std::vector<std::string> runArguments(const StartingSettings& settings, std::uint64_t seed) {
    std::vector<std::string> arguments{"run"};
    if (settings.plugin)
        arguments.insert(arguments.end(), {"--plugin", settings.plugin->string()});
    if (settings.document) {
        arguments.insert(arguments.end(), {"--document", settings.document->string()});
        if (!settings.current.empty())
            arguments.insert(arguments.end(), {"--current", settings.current});
    }
    for (const std::string& assignment : settings.assignments)
        arguments.insert(arguments.end(), {"--set", assignment});
    if (settings.preset)
        arguments.insert(arguments.end(), {"--preset", *settings.preset});
    arguments.insert(arguments.end(), {"--tumble", "--seed", std::to_string(seed)});
    return arguments;
}

std::string commandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& word : arguments)
        line += (line.empty() ? "" : " ") + quoted(word);
    return line;
}

std::string throwName(int number, int count) {
    char name[32];
    std::snprintf(name, sizeof name, "throw-%0*d", count >= 100 ? 3 : 2, number);
    return name;
}

std::vector<ThrowOutcome> runThrows(const StartingSettings& settings, const ThrowRun& run) {
    std::vector<ThrowOutcome> done;
    if constexpr (ChildProcess::canFork()) {
        done = runInWorkers(settings, run);
    } else {
        if (run.started)
            run.started();
        for (int number = 1; number <= run.count; ++number) {
            done.push_back(makeThrow(settings, run, number));
            if (run.ended)
                run.ended(done.back(), number);
        }
    }
    std::sort(done.begin(), done.end(),
              [](const ThrowOutcome& a, const ThrowOutcome& b) { return a.number < b.number; });
    return done;
}

}  // namespace simhost::explore
