#pragma once

// Throws of Tumble side by side. A throw is an ordinary `tesselwright run` from the starting settings with
// Tumble pressed and a seed of its own, derived from the sheet's seed, so the command line that made it
// remakes it exactly. The throws run as fresh starts of this program, a few at once.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "process/child_process.hpp"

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
    // Starts `tesselwright` with these arguments (after the program's name) in a child process: a copy of
    // this process where it can be forked, this program started again elsewhere.
    std::function<ChildProcess(const std::vector<std::string>& arguments)> start;
    std::filesystem::path folder;  // where throw-NN.{png,svg} go (it must exist)
    std::uint64_t sheetSeed = 0;
    int count = 12;
    int size = 240;
    unsigned jobs = 1;  // throws running at once
    std::chrono::seconds timeLimit{120};
    // Told after each throw ends: how many have ended. Called on the caller's thread, like `start`.
    std::function<void(int done)> progress;
};

// Throw-NN's files for throw `number` of a sheet of `count` ("throw-07" of 12, "throw-007" of 100).
std::string throwName(int number, int count);

// Runs every throw and gives them in order. Only the calling thread runs (so that a child forked from it is
// a copy of a process with one thread). Throws HostError with a sentence naming the first throw that failed
// (and what its run said) when any did, after ending the others; files made stay in the folder.
std::vector<ThrowOutcome> runThrows(const StartingSettings& settings, const ThrowRun& run);

}  // namespace simhost::explore
