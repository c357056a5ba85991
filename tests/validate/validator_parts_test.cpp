// The validator's parts on their own: case ids, the fault sweep's choice of calls, hostile records, the
// checks' sentences and the outcome line a case's process writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <set>

#include "core/host_error.hpp"
#include "core/ledger.hpp"
#include "report/parameter_record.hpp"
#include "validate/case.hpp"
#include "validate/case_execution.hpp"
#include "validate/checks.hpp"
#include "validate/flows.hpp"
#include "validate/hostile_records.hpp"
#include "validate/report.hpp"
#include "validate/validator.hpp"

namespace v = simhost::validate;
using ::testing::HasSubstr;

namespace {

TEST(CaseIds, EveryKindOfCaseReadsBackAsItsOwnId) {
    const std::vector<v::Case> cases = {
        v::flowCase("dialog-ok"),
        v::faultCase("dialog-ok", {"AIArtSuite.GetArtFirstChild", 3, v::kInjectedFault}),
        v::faultCase("about", {"ADMDialogSuite.Modal", 1, kOutOfMemoryErr}),
        v::suiteCase("nested", {"ADM Item Suite", 4}),
        v::recordCase(v::hostileRecord(v::HostileRecord::Route::Dialog, 12345, 9)),
        v::enduranceCase(1000),
    };
    for (const auto& c : cases) {
        v::Case read = v::parseCase(c.id(), 9);
        EXPECT_EQ(read.id(), c.id());
        EXPECT_EQ(read.flow, c.flow);
        if (c.fault) {
            ASSERT_TRUE(read.fault);
            EXPECT_EQ(read.fault->operation, c.fault->operation);
            EXPECT_EQ(read.fault->occurrence, c.fault->occurrence);
            EXPECT_EQ(read.fault->code, c.fault->code);
        }
        if (c.record) {
            EXPECT_EQ(read.record->words, c.record->words);
        }
    }
    EXPECT_EQ(cases[2].id(), "fault:about/ADMDialogSuite.Modal#1=!MEM");
}

TEST(CaseIds, WhatIsNoCaseIsSaidWithTheShapesOfCases) {
    for (const char* id :
         {"", "flow", "flow:no-such-flow", "fault:dialog-ok/AIArtSuite.NewArt", "fault:dialog-ok/X#0",
          "fault:dialog-ok/X#-2", "suite:dialog-ok/ADM Item Suite", "record:sideways/3", "record:go/many",
          "endurance:cycles-0", "endurance:forever", "nonsense:x"}) {
        try {
            v::parseCase(id, 1);
            ADD_FAILURE() << "\"" << id << "\" was taken for a case";
        } catch (const simhost::HostError& error) {
            EXPECT_THAT(error.what(), HasSubstr(id)) << id;
        }
    }
}

TEST(FaultSweep, EveryCallButTruthTestsNumberedPerOperation) {
    const std::vector<std::string> journal = {"A.X", "SPBasicSuite.IsEqual", "A.Y", "A.X", "A.X"};
    auto faults = v::sweepFaults(journal, 0, 7);
    ASSERT_EQ(faults.size(), 4u);
    EXPECT_EQ(faults[0].operation, "A.X");
    EXPECT_EQ(faults[0].occurrence, 1);
    EXPECT_EQ(faults[1].operation, "A.Y");
    EXPECT_EQ(faults[3].operation, "A.X");
    EXPECT_EQ(faults[3].occurrence, 3);
    EXPECT_EQ(faults[3].code, 7);
}

TEST(FaultSweep, ALimitKeepsTheFirstCallOfEveryOperationAndSpreadsTheRest) {
    std::vector<std::string> journal;
    for (int i = 0; i < 1000; ++i)
        journal.push_back(i % 100 == 0 ? "Rare.Op" + std::to_string(i / 100) : "Common.Op");
    auto faults = v::sweepFaults(journal, 40, 1);
    EXPECT_EQ(faults.size(), 40u);
    std::set<std::string> operations;
    std::set<std::pair<std::string, int>> distinct;
    for (const auto& fault : faults) {
        operations.insert(fault.operation);
        distinct.insert({fault.operation, fault.occurrence});
    }
    EXPECT_EQ(operations.size(), 11u);  // ten rare ones and the common one
    EXPECT_EQ(distinct.size(), faults.size());
    EXPECT_GT(faults.back().occurrence, 800);  // the spread reaches the journal's end
}

TEST(HostileRecords, TheSeriesIsFixedFirstThenDrawnFromTheSeed) {
    const int fixed = v::fixedHostileRecords();
    // Every word NaN first; then one word at a time.
    auto first = v::hostileRecord(v::HostileRecord::Route::Go, 0, 1);
    ASSERT_EQ(first.words.size(), simhost::kParameterWords);
    EXPECT_TRUE(std::isnan(std::bit_cast<float>(first.words[0].second)));
    EXPECT_EQ(v::hostileRecord(v::HostileRecord::Route::Go, v::uniformHostileRecords(), 1).words.size(), 1u);
    EXPECT_EQ(v::hostileRecord(v::HostileRecord::Route::Go, fixed - 1, 1).words,
              v::hostileRecord(v::HostileRecord::Route::Go, fixed - 1, 2).words);
    // Random mixes: the same seed gives the same record, another seed another.
    EXPECT_EQ(v::hostileRecord(v::HostileRecord::Route::Go, fixed + 5, 1).words,
              v::hostileRecord(v::HostileRecord::Route::Dialog, fixed + 5, 1).words);
    EXPECT_NE(v::hostileRecord(v::HostileRecord::Route::Go, fixed + 5, 1).words,
              v::hostileRecord(v::HostileRecord::Route::Go, fixed + 5, 2).words);
    EXPECT_EQ(v::describeRecord(first), "every word NaN");
}

TEST(MessageCheck, ResultsAndErrorReports) {
    const v::ResultRule plain;
    v::ResultRule dialog;
    dialog.mayCancel = true;
    v::ResultRule injected;
    injected.injected = v::kInjectedFault;
    v::ResultRule acquisition = injected;
    acquisition.reportMayBeMissing = true;
    struct Row {
        v::SentMessage message;
        const v::ResultRule& rule;
        const char* fault;  // a part of the sentence, or null when all is well
    };
    const Row rows[] = {
        {{"Go", 0, 0, false}, plain, nullptr},
        {{"Get Parameters", kCanceledErr, 0, false}, dialog, nullptr},
        {{"About", kCanceledErr, 0, false}, plain, "About answered STOP where only 0 fit"},
        {{"Go", 0, 1, false}, plain, "answered 0 but showed the error report once"},
        {{"Startup", v::kInjectedFault, 1, false}, injected, nullptr},
        {{"Startup", v::kInjectedFault, 0, false}, injected, "showed the error report not at all instead of once"},
        {{"Startup", v::kInjectedFault, 2, false}, injected, "showed the error report 2 times"},
        {{"Startup", v::kInjectedFault, 0, false}, acquisition, nullptr},
        {{"Startup", kOutOfMemoryErr, 1, false},
         injected,
         "answered !MEM where only 0, FLT! (the injected fault)"},
        {{"Get Parameters", 0, 0, true}, plain, nullptr},
        {{"About", 5, 1, true}, plain, "the nested About answered 5"},
    };
    for (const auto& row : rows) {
        auto faults = v::checkMessage(row.message, row.rule);
        if (row.fault == nullptr) {
            EXPECT_TRUE(faults.empty()) << row.message.name << " " << (faults.empty() ? "" : faults[0]);
        } else {
            EXPECT_THAT(faults, testing::Contains(HasSubstr(row.fault))) << row.message.name;
        }
    }
}

TEST(HeldCheck, OnlyWhatTheHostRefusedToTakeBackMayStay) {
    simhost::Ledger ledger;
    int a = 0, b = 0;
    EXPECT_TRUE(v::checkNothingHeld(ledger).empty());
    ledger.take("suite", &a);
    EXPECT_THAT(v::checkNothingHeld(ledger),
                testing::ElementsAre("after Shutdown the plug-in still holds 1 suite"));
    EXPECT_TRUE(v::checkNothingHeld(ledger, v::refusedKind("SPBasicSuite.ReleaseSuite")).empty());
    EXPECT_FALSE(v::checkNothingHeld(ledger, v::refusedKind("SPBlocksSuite.FreeBlock")).empty());
    ledger.take("suite", &b);
    EXPECT_THAT(v::checkNothingHeld(ledger, "suite"), testing::ElementsAre(HasSubstr("holds 2 suites")));
    EXPECT_EQ(v::refusedKind("AIArtSuite.NewArt"), "");
}

TEST(DocumentCheck, NamesWhereTheDocumentChanged) {
    nlohmann::json before = {{"document", {{"art", {{{"kind", "path"}, {"closed", true}}}}}},
                             {"swatches", {1, 2}}};
    nlohmann::json after = before;
    EXPECT_TRUE(v::checkDocumentUnchanged(before, after, "Cancel").empty());
    after["document"]["art"][0]["closed"] = false;
    EXPECT_THAT(
        v::checkDocumentUnchanged(before, after, "Cancel"),
        testing::ElementsAre("after Cancel the document differs from before it at document.art[0].closed"));
    after = before;
    after["swatches"].push_back(3);
    EXPECT_THAT(v::firstDifference(before, after), HasSubstr("swatches (2 entries before, 3 after)"));
}

TEST(RecordCheck, WordsOutsideTheirControlsAreNamed) {
    std::vector<uint32_t> words(simhost::kParameterWords, 0);
    auto set = [&](const char* field, auto value) {
        std::memcpy(&words[*simhost::parameterWordIndex(field)], &value, 4);
    };
    set("viewZoom", 100.0f);
    set("frontScaleH", 100.0f);
    set("frontScaleV", 100.0f);
    set("behindScaleH", 100.0f);
    set("behindScaleV", 100.0f);
    set("repeatCount", 1);
    set("activePage", 1);
    set("dialogLeft", -5000);  // the dialog's place has no control
    EXPECT_TRUE(v::checkRecordInRange(words.data(), 6).empty());
    set("frontRotate", NAN);
    set("frontPatternIndex", 6);  // six swatches: 0 to 5
    set("useSwatch", 2);
    auto faults = v::checkRecordInRange(words.data(), 6);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_THAT(faults[0], HasSubstr("3 words of the record outside their controls' ranges"));
    EXPECT_THAT(faults[0], HasSubstr("frontPatternIndex=6 (0 to 5)"));
    EXPECT_THAT(faults[0], HasSubstr("frontRotate=nan"));
}

TEST(OutcomeLine, ReadsBackAndGarbageIsAFailure) {
    v::CaseOutcome outcome;
    outcome.failures = {"one", "two \"quoted\"\nline"};
    outcome.journal = {"A.B"};
    outcome.suites = {{"ADM Item Suite", 4}};
    outcome.seconds = 0.25;
    outcome.note = "figures";
    std::string line = outcome.toLine();
    EXPECT_EQ(line.find('\n'), std::string::npos);
    v::CaseOutcome read = v::CaseOutcome::fromLine(line);
    EXPECT_EQ(read.failures, outcome.failures);
    EXPECT_EQ(read.journal, outcome.journal);
    EXPECT_EQ(read.suites[0].name, "ADM Item Suite");
    EXPECT_EQ(read.note, "figures");
    auto garbage = v::CaseOutcome::fromLine("{\"half\": ");
    ASSERT_EQ(garbage.failures.size(), 1u);
    EXPECT_THAT(garbage.failures[0], HasSubstr("not a case's outcome"));
}

TEST(Report, ShellWordsAndJsonShape) {
    EXPECT_EQ(v::shellWord("fault:dialog-ok/AIArtSuite.NewArt#3"), "fault:dialog-ok/AIArtSuite.NewArt#3");
    EXPECT_EQ(v::shellWord("suite:about/ADM Item Suite v4"), "'suite:about/ADM Item Suite v4'");
    EXPECT_EQ(v::shellWord("it's"), "'it'\\''s'");
    v::ValidationReport report;
    report.plugin = "p.so";
    report.level = 2;
    report.groups.push_back({"fault", 3, 2, 1, 0.5, {{"fault:x/A.B#1", "it broke", "replay"}}, {}});
    auto json = v::reportJson(report);
    EXPECT_EQ(json["plugin"], "p.so");
    EXPECT_EQ(json["groups"][0]["failures"][0]["case"], "fault:x/A.B#1");
    EXPECT_FALSE(report.passed());
}

TEST(Flows, EveryFlowIsNamedOnceAndTheFullSessionTouchesEveryKindOfAction) {
    std::set<std::string> names;
    for (const auto& flow : v::standardFlows())
        EXPECT_TRUE(names.insert(flow.name).second) << flow.name;
    std::set<simhost::UserAction::Kind> kinds;
    for (const auto& action : v::fullSession())
        kinds.insert(action.kind);
    for (auto kind :
         {simhost::UserAction::Kind::Press, simhost::UserAction::Kind::Type, simhost::UserAction::Kind::Tick,
          simhost::UserAction::Kind::Choose, simhost::UserAction::Kind::ChooseIndex,
          simhost::UserAction::Kind::Drag, simhost::UserAction::Kind::Move, simhost::UserAction::Kind::Page})
        EXPECT_TRUE(kinds.count(kind)) << static_cast<int>(kind);
    auto reloads = v::withReloads(v::findFlow("dialog-ok")->steps);
    EXPECT_EQ(reloads.size(), 2 * v::findFlow("dialog-ok")->steps.size() - 1);
}

}  // namespace
