// Throws made by worker processes: every throw's record comes back in order, and a throw that fails, or a
// worker that crashes, is named with what went wrong.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "core/host_error.hpp"
#include "explore/throws.hpp"

namespace {

using simhost::explore::ThrowOutcome;

// Sheet seed 5 is what throwSeed is checked against below; the 20 s limit lies far above what
// these throws take, so only the test that lowers it meets it.
simhost::explore::ThrowRun throwRun(int count, unsigned jobs) {
    simhost::explore::ThrowRun run;
    run.folder = "/nonexistent";  // nothing here writes files
    run.sheetSeed = 5;
    run.count = count;
    run.jobs = jobs;
    run.timeLimit = std::chrono::seconds(20);
    return run;
}

// Returns the HostError message; "no failure" makes a comparison with an expected message fail
// visibly when nothing was thrown.
std::string failureOf(const simhost::explore::ThrowRun& run) {
    try {
        simhost::explore::runThrows({}, run);
    } catch (const simhost::HostError& error) {
        return error.what();
    }
    return "no failure";
}

TEST(Throws, EveryRecordComesBackInOrderWhateverWorkerMadeIt) {
    // The same seven throws over one, two and three workers must come back identically, so the
    // order never depends on which worker finished first.
    for (unsigned jobs : {1u, 2u, 3u}) {
        SCOPED_TRACE(std::to_string(jobs) + " workers");
        simhost::explore::ThrowRun run = throwRun(7, jobs);
        run.makeHere = [](const ThrowOutcome& toMake) {
            return nlohmann::json{{"number", toMake.number}, {"seed", toMake.seed}};
        };
        int started = 0;
        std::set<int> ended;
        // These counters are read after runThrows returns, so both callbacks have to run in this
        // process: started once per run, ended once per throw with done counting the throws
        // finished so far.
        run.started = [&] { ++started; };
        run.ended = [&](const ThrowOutcome& one, int done) {
            // A set, so a throw reported twice would leave its size behind done.
            ended.insert(one.number);
            EXPECT_EQ(static_cast<int>(ended.size()), done);
        };
        const auto throws = simhost::explore::runThrows({}, run);
        ASSERT_EQ(throws.size(), 7u);
        for (int number = 1; number <= 7; ++number) {
            const ThrowOutcome& one = throws[static_cast<std::size_t>(number - 1)];
            EXPECT_EQ(one.number, number);
            // Each throw's seed comes from the sheet seed and its number, and the record must
            // carry the very pair its own throw was given.
            EXPECT_EQ(one.seed, simhost::explore::throwSeed(5, number));
            EXPECT_EQ(one.record["number"], number) << "the record made for this throw, not another's";
            EXPECT_EQ(one.record["seed"], one.seed);
            EXPECT_EQ(one.png.filename(), simhost::explore::throwName(number, 7) + ".png");
        }
        EXPECT_EQ(started, 1);
        EXPECT_EQ(ended.size(), 7u);
    }
}

TEST(Throws, AFailedThrowIsNamedWithWhatWentWrong) {
    simhost::explore::ThrowRun run = throwRun(6, 2);
    run.makeHere = [](const ThrowOutcome& toMake) {
        if (toMake.number == 4)
            throw simhost::HostError("the plug-in did not start");
        return nlohmann::json{{"number", toMake.number}};
    };
    const std::string said = failureOf(run);
    // The message names the throw and its seed, then the text the worker's error carried.
    EXPECT_EQ(said, "throw 4 (seed " + std::to_string(simhost::explore::throwSeed(5, 4)) +
                        ") failed: the plug-in did not start");
}

TEST(Throws, AWorkerThatCrashesIsNamedByItsThrow) {
    simhost::explore::ThrowRun run = throwRun(5, 2);
    run.makeHere = [](const ThrowOutcome& toMake) {
        if (toMake.number == 3)
            std::abort();
        return nlohmann::json{{"number", toMake.number}};
    };
    const std::string said = failureOf(run);
    EXPECT_NE(said.find("throw 3 (seed "), std::string::npos) << said;
    EXPECT_NE(said.find("signal 6"), std::string::npos) << said;
}

TEST(Throws, AThrowPastItsTimeIsNamed) {
    simhost::explore::ThrowRun run = throwRun(2, 2);
    run.timeLimit = std::chrono::seconds(1);
    run.makeHere = [](const ThrowOutcome& toMake) {
        // Throw 2 sleeps far past the 1 s limit, so it is the throw named as not finishing.
        if (toMake.number == 2)
            std::this_thread::sleep_for(std::chrono::seconds(30));
        return nlohmann::json{{"number", toMake.number}};
    };
    const std::string said = failureOf(run);
    EXPECT_NE(said.find("throw 2 (seed "), std::string::npos) << said;
    EXPECT_NE(said.find("did not finish within 1 s"), std::string::npos) << said;
}

}  // namespace
