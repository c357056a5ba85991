// The validator's checks as one list: each a named unit with the level whose cases first reach it and the
// moment it is made at, and the runner making each at its moment and reporting what it says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "support/plugin_host.hpp"
#include "validate/case_execution.hpp"
#include "validate/checks.hpp"
#include "validate/level_plan.hpp"

namespace v = simhost::validate;
using M = v::Moment;

namespace {

// Holds all ten moments. The first test requires each of them to have a check, and probes makes
// one check for each entry.
constexpr M kMoments[] = {M::AfterMessage,   M::AfterReload,     M::AfterGetParameters, M::AfterHostileDialog,
                          M::AfterFlow,      M::AfterRecordMade, M::AfterHostileRoute,  M::AfterEnduranceCycle,
                          M::AfterEndurance, M::AfterCase};

TEST(CheckList, EveryCheckIsNamedOnceWithALevelAndEveryMomentHasChecks) {
    std::set<std::string> names;
    std::set<M> moments;
    for (const auto& check : v::allChecks()) {
        EXPECT_FALSE(check.name.empty());
        // set::insert returns false in .second for a name already seen, so a repeated name fails
        // here and the message names it.
        EXPECT_TRUE(names.insert(std::string(check.name)).second) << check.name;
        EXPECT_GE(check.level, 1) << check.name;
        EXPECT_LE(check.level, 5) << check.name;
        EXPECT_TRUE(check.fn) << check.name;
        moments.insert(check.moment);
    }
    for (M moment : kMoments)
        EXPECT_TRUE(moments.count(moment)) << "no check at moment " << static_cast<int>(moment);
}

// A check's level is the first whose cases reach it: the check of a planned fault belongs to the first level
// that plans faults.
TEST(CheckList, TheCheckOfAPlannedFaultHasTheFirstLevelThatPlansFaults) {
    // Walks the levels upward from 1 until planFor reports a sweep. The first such level is the
    // one the planned-fault check must carry.
    int sweeping = 1;
    while (!v::planFor(sweeping).sweep)
        ++sweeping;
    const v::Check* planned = nullptr;
    for (const auto& check : v::allChecks())
        if (check.name == "the planned fault struck")
            planned = &check;
    ASSERT_NE(planned, nullptr);
    EXPECT_EQ(planned->level, sweeping);
    EXPECT_EQ(planned->moment, M::AfterCase);
}

// A probe at every moment that notes when it is made, and says a sentence at the one moment asked of it.
std::vector<v::Check> probes(std::vector<M>& made, M speaking = M::AfterCase, const char* sentence = nullptr) {
    std::vector<v::Check> checks;
    for (M moment : kMoments)
        checks.push_back({"probe", 1, moment, [&made, moment, speaking, sentence](const v::CheckView&) {
                              made.push_back(moment);
                              if (moment == speaking && sentence != nullptr)
                                  return std::vector<std::string>{sentence};
                              return std::vector<std::string>{};
                          }});
    return checks;
}

TEST(CheckList, RunChecksMakesOnlyTheMomentsChecksInTheirOrder) {
    std::vector<std::string> order;
    // Each check built by saying logs its text in order and also returns that text as its
    // sentence. This lets the test see both which checks ran and what runChecks gathered.
    auto saying = [&order](std::string text) {
        return [&order, text](const v::CheckView&) {
            order.push_back(text);
            return std::vector<std::string>{text};
        };
    };
    const std::vector<v::Check> checks = {{"first", 1, M::AfterFlow, saying("first")},
                                          {"elsewhere", 1, M::AfterCase, saying("elsewhere")},
                                          {"second", 1, M::AfterFlow, saying("second")}};
    simhost::Host host;
    const v::Case c = v::flowCase("about");
    const v::RunSoFar run;
    const v::CheckView view(c, host, run);
    // Only the two AfterFlow checks run, in list order; elsewhere belongs to AfterCase and is
    // skipped. AfterReload has no checks at all, so it yields nothing.
    EXPECT_THAT(v::runChecks(checks, M::AfterFlow, view), testing::ElementsAre("first", "second"));
    EXPECT_THAT(order, testing::ElementsAre("first", "second"));
    EXPECT_TRUE(v::runChecks(checks, M::AfterReload, view).empty());
}

// The moments a case on the built plug-in reaches, in order: each message, each stretch the case drives,
// and its end.
TEST(CheckList, TheRunnerMakesEachCheckAtItsMoment) {
    // One endurance cycle is four messages with a reload after each of the first three, one Get
    // Parameters stretch, and the cycle's own moment. Two cycles are followed by the endurance end
    // and the case end.
    const std::vector<M> cycle = {M::AfterMessage,       M::AfterReload,  M::AfterMessage,
                                  M::AfterGetParameters, M::AfterReload,  M::AfterMessage,
                                  M::AfterReload,        M::AfterMessage, M::AfterEnduranceCycle};
    std::vector<M> twoCycles = cycle;
    twoCycles.insert(twoCycles.end(), cycle.begin(), cycle.end());
    twoCycles.insert(twoCycles.end(), {M::AfterEndurance, M::AfterCase});
    struct Row {
        std::string id;
        std::vector<M> moments;
    };
    const Row rows[] = {
        {"flow:about", {M::AfterMessage, M::AfterMessage, M::AfterMessage, M::AfterFlow, M::AfterCase}},
        {"flow:create-cancel",
         {M::AfterMessage, M::AfterMessage, M::AfterGetParameters, M::AfterMessage, M::AfterFlow, M::AfterCase}},
        {"record:go/0",
         {M::AfterMessage, M::AfterMessage, M::AfterGetParameters, M::AfterRecordMade, M::AfterMessage,
          M::AfterHostileRoute, M::AfterMessage, M::AfterCase}},
        {"record:dialog/0",
         {M::AfterMessage, M::AfterMessage, M::AfterGetParameters, M::AfterRecordMade, M::AfterMessage,
          M::AfterGetParameters, M::AfterHostileDialog, M::AfterMessage, M::AfterGetParameters,
          M::AfterHostileDialog, M::AfterMessage, M::AfterHostileRoute, M::AfterMessage, M::AfterCase}},
        {"endurance:cycles-2", twoCycles},
    };
    v::ExecutionOptions options;
    options.plugin = testing_support::pluginPath();
    options.recordSeconds = 60;
    for (const auto& row : rows) {
        std::vector<M> made;
        // Every moment has a probe, so made records each moment the case reaches, in the order it
        // reaches them.
        const v::CaseOutcome outcome = v::executeCase(v::parseCase(row.id, 1), options, probes(made));
        // gtest evaluates the streamed message only when the expectation fails, so front() is read
        // only when failures is not empty.
        EXPECT_TRUE(outcome.failures.empty()) << row.id << ": " << outcome.failures.front();
        // Moments are compared as plain numbers so that a mismatch prints readable values.
        std::vector<int> madeNumbers, expectedNumbers;
        for (M moment : made)
            madeNumbers.push_back(static_cast<int>(moment));
        for (M moment : row.moments)
            expectedNumbers.push_back(static_cast<int>(moment));
        EXPECT_EQ(madeNumbers, expectedNumbers) << row.id;
    }
}

TEST(CheckList, WhatACheckSaysIsTheCasesFailureAndAFailedRecordEndsARecordCase) {
    v::ExecutionOptions options;
    options.plugin = testing_support::pluginPath();
    std::vector<M> made;
    auto outcome = v::executeCase(v::parseCase("flow:about", 1), options,
                                  probes(made, M::AfterFlow, "the probe found a fault"));
    // The sentence the probe says at AfterFlow becomes the case's only failure.
    EXPECT_THAT(outcome.failures, testing::ElementsAre("the probe found a fault"));
    // Without a record to overwrite the case goes no further than saying so.
    made.clear();
    outcome = v::executeCase(v::parseCase("record:go/0", 1), options,
                             probes(made, M::AfterRecordMade, "no record to overwrite"));
    EXPECT_THAT(outcome.failures, testing::ElementsAre("no record to overwrite"));
    // Once the record check has spoken, the case still reaches AfterCase as its last moment but
    // never reaches AfterHostileRoute.
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.back(), M::AfterCase);
    EXPECT_EQ(std::count(made.begin(), made.end(), M::AfterHostileRoute), 0);
}

}  // namespace
