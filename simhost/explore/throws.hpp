#pragma once

// Throws of Tumble side by side. A throw is an ordinary `tesselwright run` from the starting settings with
// Tumble pressed and a seed of its own, derived from the sheet's seed, so the command line that made it
// remakes it exactly. Each throw is a run of its own, as if this program were started for it, and a few run
// at once in worker processes.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace simhost::explore {

// What every throw starts from, as `tesselwright run` takes it: the record's fields set first, then the
// preset chosen in the dialog, then Tumble.
struct StartingSettings {
    std::optional<std::filesystem::path> plugin;  // nothing: the one beside the program
    std::optional<std::filesystem::path> document;
    std::string current;
    std::vector<std::string> assignments;  // FIELD=VALUE
    std::optional<std::string> preset;
};

// The largest seed a throw gets: seeds stay below 2^53, so that a page's script reads them exactly.
inline constexpr std::uint64_t kLargestThrowSeed = (std::uint64_t{1} << 53) - 1;

// The seed of throw `number` (1, 2, ...) of the sheet drawn from `sheetSeed`: well mixed, so that
// neighbouring sheets share no throws, and at most kLargestThrowSeed.
std::uint64_t throwSeed(std::uint64_t sheetSeed, int number);

// The arguments of `tesselwright run` (after the program's name) that make the throw with that seed.
std::vector<std::string> runArguments(const StartingSettings& settings, std::uint64_t seed);

// The arguments as one line a POSIX shell reads back as the same words, after "tesselwright".
std::string commandLine(const std::vector<std::string>& arguments);

struct ThrowOutcome {
    int number = 0;
    std::uint64_t seed = 0;
    std::string command;    // the `tesselwright run` line that remakes it
    nlohmann::json record;  // the record after the throw, as the run's report holds it
    std::filesystem::path png;
    std::filesystem::path svg;
};

struct ThrowRun {
    // Makes the throw in this process, as its command would: runs the filter, writes the throw's files
    // (`png` and `svg`) and gives the record. Throws HostError with a sentence when it cannot.
    std::function<nlohmann::json(const ThrowOutcome& throwToMake)> makeHere;
    std::filesystem::path folder;  // where throw-NN.{png,svg} go (it must exist)
    std::uint64_t sheetSeed = 0;
    int count = 12;
    unsigned jobs = 1;                    // worker processes
    std::chrono::seconds timeLimit{120};  // for each throw
    // Called on the caller's thread once the throws are under way, for work to do meanwhile.
    std::function<void()> started;
    // Told on the caller's thread after each throw ends, in the order they end, with how many have ended.
    std::function<void(const ThrowOutcome&, int done)> ended;
};

// Throw-NN's files for throw `number` of a sheet of `count` ("throw-07" of 12, "throw-007" of 100).
std::string throwName(int number, int count);

// Runs every throw and gives them in order. Where the system can fork, `jobs` workers (copies of this
// process, made before anything else happens here) take the throws one after another as they finish the
// last, each throw a fresh run; elsewhere the throws run here, one after another. Throws HostError with a
// sentence naming the first throw that failed (and what its run said), after ending the workers; files made
// stay in the folder.
std::vector<ThrowOutcome> runThrows(const StartingSettings& settings, const ThrowRun& run);

}  // namespace simhost::explore
