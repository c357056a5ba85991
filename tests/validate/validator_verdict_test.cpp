// The validator's verdict on the built plug-in and on deliberately broken copies of it: each broken copy must
// fail with a sentence that names its fault, and the validator must stay up whatever the copy does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "core/sanitizers.hpp"
#include "product/parameter_record.hpp"
#include "support/command_runner.hpp"
#include "support/plugin_host.hpp"
#include "svg/svg_reader.hpp"
#include "validate/case_runner.hpp"
#include "validate/hostile_records.hpp"
#include "validate/validator.hpp"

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

// The index of level 2's hostile record that sets only this word to this value, or -1 when level 2 has none.
int levelTwoRecord(const std::string& word, uint32_t bits) {
    for (int i = 0; i < v::planFor(2).recordsPerRoute; ++i) {
        auto record = v::hostileRecord(v::HostileRecord::Route::Go, i, 3);
        if (record.words.size() == 1 && simhost::kParameterRecord[record.words[0].first].name == word &&
            record.words[0].second == bits)
            return i;
    }
    return -1;
}

// The fault cases level 2 makes of a flow: the flow's journal on the built plug-in, swept as level 2 sweeps.
std::set<std::string> levelTwoFaults(const std::string& flow) {
    v::RunnerOptions options;
    options.execution.plugin = testing_support::pluginPath();
    options.execution.seed = 3;
    options.execution.keepJournal = true;
    options.program = testing_support::tesselwrightProgram();
    options.arguments = v::caseProgramArguments(options.execution.plugin, 3, std::nullopt, "");
    auto baseline = v::runIsolated(v::parseCase("flow:" + flow, 3), options);
    std::set<std::string> ids;
    for (auto& fault : v::sweepFaults(baseline.journal, v::planFor(2).faultsPerFlow, v::kInjectedFault))
        ids.insert(v::faultCase(flow, fault).id());
    return ids;
}

// Each broken copy is caught by a case that level 2 runs, with a sentence that says what the copy did wrong.
TEST_F(Verdict, EachBrokenCopyIsToldWhatItDidWrongByACaseOfLevelTwo) {
    const std::string failedRecord = "fault:create-ok/AIMdMemorySuite.MdMemoryNewHandle#1";
    ASSERT_TRUE(levelTwoFaults("create-ok").count(failedRecord));
    // The undo that takes the preview back on Cancel is the flow's last.
    const std::string failedUndo = "fault:create-cancel/AIUndoSuite.UndoChanges#2";
    ASSERT_TRUE(levelTwoFaults("create-cancel").count(failedUndo));
    const int nanScaleRecord = levelTwoRecord("frontScaleH", 0x7FFFFFFFu);
    ASSERT_GE(nanScaleRecord, 0);
    const std::string nanScale = "record:go/" + std::to_string(nanScaleRecord);
    const std::string failedMenuItem = "fault:startup-shutdown/AIFilterSuite.GetFilterMenuItem#1";
    ASSERT_TRUE(levelTwoFaults("startup-shutdown").count(failedMenuItem));
    struct Row {
        const char* plugin;
        std::string id;
        std::vector<std::string> says;
    };
    const Row rows[] = {
        {"hides_failed_record", failedRecord, {"Get Parameters answered 0 but gave the host no parameter record"}},
        {"cancels_failed_record",
         failedRecord,
         {"Get Parameters answered STOP (the user cancelled) though no settings dialog was opened"}},
        // The dialog-cancel session starts on a new record and types a zoom of 150 first.
        {"cancel_keeps_edits",
         "flow:dialog-cancel",
         {"after Cancel the record is not the new record's defaults", "viewZoom=100 became 150"}},
        {"previews_pile_up",
         "flow:dialog-ok",
         {"new pieces of art where one Go on a record makes at most one (previews piled up"}},
        {"go_ignores_preview",
         "flow:dialog-ok",
         {"the flow left 2 new pieces of art where one Go on a record makes at most one"}},
        {"leaks_handle_per_go",
         "flow:create-ok",
         {"after Shutdown the plug-in still holds 1 memory handle besides its parameter record"}},
        // A record the host kept: the second dialog of the flow types a rotation, moves and cancels.
        {"cancel_keeps_edits",
         "flow:again",
         {"after Cancel the record is not what it was before the dialog", "frontRotate=0 became 45"}},
        {"hides_failed_undo",
         failedUndo,
         {"Get Parameters answered 0 though the user closed the settings dialog with item 2, not OK"}},
        {"ok_drops_edits",
         "flow:again",
         {"after the flow the record holds repeatCount=1 where the user left repeatCount=3"}},
        {"keeps_preview_flag",
         "flow:again",
         {"the flow sent Go on a record 2 times but the plug-in made 1 new pieces"}},
        // The sanitizers see the missing record before the processor does, and end the case with their report.
        {"go_trusts_record",
         "flow:go-first",
#if !SIMHOST_ADDRESS_SANITIZER
         {"the case's process crashed"}},
#else
         {"runtime error: member access within null pointer"}},
#endif
        {"recreates_record",
         "flow:again",
         {"Get Parameters put a new parameters handle in place of the record the host gave it"}},
        // The document held to the record: what Preview, the options and the scales leave in it.
        {"cancel_leaves_unticked_preview",
         "flow:unticked-cancel",
         {"after a Get Parameters that answered STOP the document differs from before it"}},
        {"ok_leaves_unticked_preview",
         "flow:unticked-ok",
         {"the flow left 2 new pieces of art where one Go on a record makes at most one"}},
        {"box_writes_wrong_word",
         "control:swapPatterns",
         {"changing item 69 on the Settings page alone left its word swapPatterns=0 as it was"}},
        {"symbol_every_run", "flow:create-ok", {"added 1 symbols though \"Create symbol\" was off"}},
        {"keeps_style_asked_not", "flow:options", {"kept 1 named styles though \"No permanent style\" was on"}},
        {"recolours_without_mode",
         "flow:create-ok",
         {"the flow changed the document's pattern swatches though no colour modification was chosen"}},
        // A scale that is not a number (INT_MAX's bits) reaches the pattern fills through the floor.
        {"nan_scale_passes_floor", nanScale, {"paintFields[1].colour.scaleH is not a finite number"}},
        {"startup_drops_failure",
         failedMenuItem,
         {"Startup answered 0 after the host failed AIFilterSuite.GetFilterMenuItem (call 1)"}},
    };
    for (const auto& row : rows) {
        auto outcome = runCase(brokenPlugin(row.plugin), row.id);
        for (const auto& sentence : row.says)
            EXPECT_THAT(failures(outcome), HasSubstr(sentence)) << row.plugin << " on " << row.id;
        // The same case passes on the built plug-in: the sentence is about the breakage, not the case.
        EXPECT_TRUE(runCase(testing_support::pluginPath(), row.id).failures.empty()) << row.id;
    }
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

// A record with the repeat count at INT_MAX: level 2 sends it through Go, and a copy that stacks that many
// layers hangs; the sentence names the record, though it comes from outside the case that hung.
TEST_F(ValidateCommand, AnUncappedRepeatCountHangsOnALevelTwoRecordThatIsNamed) {
    const int index = levelTwoRecord("repeatCount", 0x7FFFFFFFu);
    ASSERT_GE(index, 0);
    const std::string id = "record:go/" + std::to_string(index);
    const auto plugin = brokenPlugin("uncapped_repeats");
    auto hung = run("--seed 3 --timeout 2 --only " + id + " --plugin '" + plugin.string() + "'");
    EXPECT_EQ(hung.status, 1) << hung.output;
    EXPECT_THAT(hung.output, HasSubstr("FAILED " + id + ": "));
    EXPECT_THAT(hung.output, HasSubstr("was killed"));
    EXPECT_THAT(hung.output, HasSubstr("(on repeatCount=INT_MAX)"));
    auto good = run("--seed 3 --only " + id);
    EXPECT_EQ(good.status, 0) << good.output;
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
