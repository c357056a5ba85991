#include "explore/throws.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <thread>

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

nlohmann::json readRecord(const std::filesystem::path& report) {
    std::ifstream in(report, std::ios::binary);
    nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.contains("parameters"))
        throw HostError("the report " + report.string() + " holds no record");
    return json["parameters"];
}

// One throw under way: its child and when it started.
struct RunningThrow {
    ThrowOutcome outcome;
    std::filesystem::path stem;
    ChildProcess child;
    std::chrono::steady_clock::time_point started;
};

RunningThrow startOne(const StartingSettings& settings, const ThrowRun& run, int number) {
    ThrowOutcome outcome;
    outcome.number = number;
    outcome.seed = throwSeed(run.sheetSeed, number);
    std::vector<std::string> arguments = runArguments(settings, outcome.seed);
    outcome.command = "tesselwright " + commandLine(arguments);
    const std::filesystem::path stem = run.folder / throwName(number, run.count);
    arguments.insert(arguments.end(), {"--out", stem.string(), "--size", std::to_string(run.size)});
    ChildProcess child = run.start(arguments);
    child.closeInput();
    return RunningThrow{std::move(outcome), stem, std::move(child), std::chrono::steady_clock::now()};
}

std::string which(const ThrowOutcome& outcome) {
    return "throw " + std::to_string(outcome.number) + " (seed " + std::to_string(outcome.seed) + ")";
}

// The throw's record and files, once its run has ended well.
ThrowOutcome finish(RunningThrow& running) {
    ChildEnd end = running.child.wait(std::chrono::milliseconds(1000));
    if (!end.succeeded()) {
        std::string said = lastWords(running.child.errorOutput());
        throw HostError(which(running.outcome) + " " + end.describe() + (said.empty() ? "" : ": " + said));
    }
    ThrowOutcome outcome = std::move(running.outcome);
    std::filesystem::path report = running.stem;
    report += ".json";
    outcome.record = readRecord(report);
    std::error_code ignored;
    std::filesystem::remove(report,
                            ignored);  // the record is in the sheet's own file; the command remakes the rest
    outcome.png = running.stem;
    outcome.png += ".png";
    outcome.svg = running.stem;
    outcome.svg += ".svg";
    return outcome;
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
    std::vector<RunningThrow> running;
    const auto jobs = static_cast<std::size_t>(std::max(run.jobs, 1u));
    int next = 1;
    while (next <= run.count || !running.empty()) {
        while (running.size() < jobs && next <= run.count)
            running.push_back(startOne(settings, run, next++));
        bool ended = false;
        for (auto it = running.begin(); it != running.end();) {
            // Reading what it says on stderr keeps a talkative child from blocking on a full pipe.
            it->child.errorOutput();
            if (it->child.running()) {
                if (std::chrono::steady_clock::now() - it->started > run.timeLimit)
                    throw HostError(which(it->outcome) + " did not finish within " +
                                    std::to_string(run.timeLimit.count()) + " s");
                ++it;
                continue;
            }
            done.push_back(finish(*it));  // the children still running are killed if this throws
            it = running.erase(it);
            ended = true;
            if (run.progress)
                run.progress(static_cast<int>(done.size()));
        }
        if (!ended)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::sort(done.begin(), done.end(),
              [](const ThrowOutcome& a, const ThrowOutcome& b) { return a.number < b.number; });
    return done;
}

}  // namespace simhost::explore
