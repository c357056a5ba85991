// The validator's verdict on the built plug-in and on deliberately broken copies of it: each broken copy must
// fail with a sentence that names its fault, and the validator must stay up whatever the copy does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/sanitizers.hpp"
#include "support/command_runner.hpp"
#include "support/plugin_host.hpp"
#include "svg/svg_reader.hpp"
#include "validate/case_runner.hpp"
#include "validate/hostile_records.hpp"

namespace v = simhost::validate;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// The broken copies the test build makes beside itself.
fs::path brokenPlugin(const std::string& name) {
    return fs::path(TESSELWRIGHT_BROKEN_PLUGINS) / (name + ".so");
}

v::CaseOutcome runCase(const fs::path& plugin, const std::string& id,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
    v::RunnerOptions options;
    options.execution.plugin = plugin;
    options.execution.seed = 3;
    options.execution.recordSeconds = 5;
    options.timeLimit = limit;
    // Builds that do not fork start the program, as the validate command does.
    options.program = testing_support::tesselwrightProgram();
    options.arguments = v::caseProgramArguments(plugin, 3, std::nullopt, "");
    return v::runIsolated(v::parseCase(id, 3), options);
}

std::string failures(const v::CaseOutcome& outcome) {
    std::string text;
    for (const auto& f : outcome.failures)
        text += f + "\n";
    return text;
}

class Verdict : public ::testing::Test {};

TEST_F(Verdict, TheBuiltPlugInPassesEveryKindOfCase) {
    const std::vector<std::string> ids = {"flow:nested",
                                          "flow:reloads",
                                          "fault:dialog-ok/AIUndoSuite.UndoChanges#2",
                                          "fault:dialog-cancel/SPBasicSuite.ReleaseSuite#40",
                                          "suite:about/ADM Dialog Suite v3",
                                          "record:dialog/0",
                                          "record:go/700",
                                          "endurance:cycles-5"};
    for (const auto& id : ids) {
        auto outcome = runCase(testing_support::pluginPath(), id);
        EXPECT_TRUE(outcome.failures.empty()) << id << ": " << failures(outcome);
    }
}

// Regressions of the plug-in faults the validator found, each as the case that found it.
TEST_F(Verdict, MendedFaultsStayMended) {
    const std::vector<std::string> ids = {
        "flow:startup-twice",                                  // a second Startup lost the first globals block
        "fault:startup-shutdown/SPBasicSuite.ReleaseSuite#3",  // one refused release kept 27 suites held
        "record:dialog/" + std::to_string(v::uniformHostileRecords() - 1),  // every word -1 stayed in the record
        "record:dialog/0",                                                  // NaN words stayed in the record
    };
    for (const auto& id : ids) {
        auto outcome = runCase(testing_support::pluginPath(), id);
        EXPECT_TRUE(outcome.failures.empty()) << id << ": " << failures(outcome);
    }
}

TEST_F(Verdict, ACopyThatSkipsAReleaseIsToldItStillHoldsASuite) {
    auto outcome = runCase(brokenPlugin("skips_release"), "flow:startup-shutdown");
    // Each message's bracket keeps one more: Startup's and Shutdown's.
    EXPECT_THAT(failures(outcome), HasSubstr("after Shutdown the plug-in still holds 2 suites"));
}

TEST_F(Verdict, ACopyThatIgnoresAFailedAcquisitionCrashesInItsOwnProcessAndTheCallIsNamed) {
    auto outcome = runCase(brokenPlugin("ignores_failed_acquisition"), "suite:about/ADM Dialog Suite v3");
    ASSERT_EQ(outcome.failures.size(), 1u) << failures(outcome);
#if !SIMHOST_ADDRESS_SANITIZER
    EXPECT_THAT(outcome.failures[0], HasSubstr("the case's process crashed"));
    EXPECT_THAT(outcome.failures[0], HasSubstr("last host call before the crash: SPBasicSuite.IsEqual"));
#else
    // The sanitizers see the null suite before the processor does: the case ends with their report.
    EXPECT_THAT(outcome.failures[0],
                ::testing::AnyOf(HasSubstr("AddressSanitizer"),
                                 HasSubstr("runtime error: member access within null pointer")));
#endif
}

TEST_F(Verdict, ACopyThatHangsIsKilledAtTheTimeLimit) {
    auto outcome = runCase(brokenPlugin("hangs_in_about"), "flow:about", std::chrono::milliseconds(1500));
    ASSERT_EQ(outcome.failures.size(), 1u) << failures(outcome);
    EXPECT_THAT(outcome.failures[0], HasSubstr("did not finish within 1.5 s and was killed"));
}

TEST_F(Verdict, ACopyThatFreesAParserTwiceIsToldItGaveTheHostABadHandle) {
    auto outcome = runCase(brokenPlugin("uses_disposed_parser"), "flow:create-ok");
    EXPECT_THAT(failures(outcome), HasSubstr("the host was given a bad handle"));
    EXPECT_THAT(failures(outcome), HasSubstr("parser"));
}

class ValidateCommand : public Verdict {
  protected:
    testing_support::CommandOutcome run(const std::string& arguments) {
        return testing_support::runCommand("'" + testing_support::tesselwrightProgram().string() + "' validate " +
                                           arguments);
    }
    fs::path folder = fs::path(::testing::TempDir()) / "validate_command";
    void SetUp() override {
        if (testing_support::tesselwrightProgram().empty())
            GTEST_SKIP() << "TESSELWRIGHT_BIN is not set";
        fs::create_directories(folder);
    }
};

// Where cases cannot be forked (Windows, sanitizer builds) each starts as a fresh program: it must find the
// same document and hand back the same journal, or the sweep has nothing to sweep.
TEST_F(ValidateCommand, ACaseStartedAsAFreshProgramSeesWhatAForkedOneSees) {
    const fs::path sample = fs::path(TESSELWRIGHT_SOURCE_DIR) / "samples" / "tiles.svg";
    for (const std::optional<fs::path>& document : {std::optional<fs::path>(), std::optional<fs::path>(sample)}) {
        SCOPED_TRACE(document ? document->string() : "the built-in sample");
        v::RunnerOptions options;
        options.execution.plugin = testing_support::pluginPath();
        options.execution.seed = 3;
        options.execution.keepJournal = true;
        if (document)
            options.execution.document =
                std::make_shared<const simhost::Document>(simhost::svg::readSvgFile(*document).document);
        options.program = testing_support::tesselwrightProgram();
        options.arguments = v::caseProgramArguments(options.execution.plugin, 3, document, "");
        std::vector<v::CaseOutcome> outcomes;
        for (bool fork : {true, false}) {
            options.fork = fork;
            outcomes.push_back(v::runIsolated(v::parseCase("flow:dialog-ok", 3), options));
            EXPECT_TRUE(outcomes.back().failures.empty()) << failures(outcomes.back());
        }
        EXPECT_FALSE(outcomes[0].journal.empty());
        EXPECT_EQ(outcomes[0].journal, outcomes[1].journal);
    }
}

TEST_F(ValidateCommand, LevelOnePassesAndWritesItsReport) {
    auto json = folder / "level1.json";
    auto outcome = run("--level 1 --seed 5 --json '" + json.string() + "'");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr("groups passed (level 1, seed 5)"));
    std::ifstream in(json);
    auto report = nlohmann::json::parse(in);
    EXPECT_EQ(report["level"], 1);
    ASSERT_GE(report["groups"].size(), 3u);
    for (const auto& group : report["groups"]) {
        EXPECT_GT(group["runs"].get<int>(), 0) << group["group"];
        EXPECT_EQ(group["failed"], 0) << group["group"];
    }
}

TEST_F(ValidateCommand, ABrokenCopyFailsWithASentenceAndACommandThatReplaysIt) {
    auto json = folder / "broken.json";
    const auto plugin = brokenPlugin("skips_release");
    auto outcome = run("--level 1 --seed 5 --plugin '" + plugin.string() + "' --json '" + json.string() + "'");
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_THAT(outcome.output,
                HasSubstr("FAILED flow:startup-shutdown: after Shutdown the plug-in still holds 2 suites"));
    std::ifstream in(json);
    auto report = nlohmann::json::parse(in);
    std::string replay = report["groups"][0]["failures"][0]["replay"];
    EXPECT_THAT(replay, HasSubstr("--only flow:"));
    EXPECT_THAT(replay, HasSubstr("--seed 5 --plugin"));
    // The replay command runs that one case alone, with the same verdict.
    auto again = testing_support::runCommand("'" + testing_support::tesselwrightProgram().string() + "'" +
                                             replay.substr(std::string("tesselwright").size()));
    EXPECT_EQ(again.status, 1) << again.output;
    EXPECT_THAT(again.output, HasSubstr("still holds 2 suites"));
    EXPECT_THAT(again.output, HasSubstr("1 case failed"));
}

TEST_F(ValidateCommand, WhatIsNoPlugInOrNoCaseIsSaidOnce) {
    auto missing = run("--plugin '" + (folder / "none.so").string() + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.output, HasSubstr("none.so"));
    EXPECT_THAT(missing.output, ::testing::Not(HasSubstr("FAILED")));
    auto badCase = run("--only 'flow:no-such-flow'");
    EXPECT_EQ(badCase.status, 1);
    EXPECT_THAT(badCase.output, HasSubstr("names no flow of the validator"));
    auto badLevel = run("--level 6");
    EXPECT_EQ(badLevel.status, 2);
}

}  // namespace

namespace {

// `tesselwright run` says on stderr what the plug-in still holds after Shutdown, not only in the report.
TEST(RunCommand, SaysWhatThePlugInStillHoldsAfterShutdown) {
    if (testing_support::tesselwrightProgram().empty())
        GTEST_SKIP() << "TESSELWRIGHT_BIN is not set";
    const auto out = fs::path(::testing::TempDir()) / "held-run" / "result";
    const std::string program =
        "'" + testing_support::tesselwrightProgram().string() + "' run --seed 2 --size 16 ";
    auto broken = testing_support::runCommand(program + "--plugin '" + brokenPlugin("skips_release").string() +
                                              "' --out '" + out.string() + "'");
    EXPECT_THAT(broken.output, HasSubstr("tesselwright: after Shutdown the plug-in still holds"));
    auto good = testing_support::runCommand(program + "--out '" + out.string() + "'");
    EXPECT_EQ(good.status, 0) << good.output;
    EXPECT_THAT(good.output, ::testing::Not(HasSubstr("still holds")));
}

}  // namespace
