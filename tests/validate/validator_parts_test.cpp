// The validator's parts on their own: case ids, the cases each level makes, the fault sweep's choice of calls,
// hostile records, the checks' sentences and the outcome line a case's process writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <set>
#include <sstream>

#include "core/host_error.hpp"
#include "core/ledger.hpp"
#include "product/parameter_record.hpp"
#include "validate/case.hpp"
#include "validate/case_execution.hpp"
#include "validate/document_checks.hpp"
#include "validate/flows.hpp"
#include "validate/held_checks.hpp"
#include "validate/hostile_records.hpp"
#include "validate/level_plan.hpp"
#include "validate/message_checks.hpp"
#include "validate/record_checks.hpp"
#include "validate/report.hpp"

namespace v = simhost::validate;
using ::testing::HasSubstr;

namespace {

// Covers one case of each kind: built, written as an id, and parsed back. The id, flow, fault and
// record words must all match.
TEST(CaseIds, EveryKindOfCaseReadsBackAsItsOwnId) {
    const std::vector<v::Case> cases = {
        v::flowCase("dialog-ok"),
        v::controlCase("frontRotate"),
        v::faultCase("dialog-ok", {"AIArtSuite.GetArtFirstChild", 3, v::kInjectedFault}),
        v::faultCase("about", {"ADMDialogSuite.Modal", 1, kOutOfMemoryErr}),
        v::suiteCase("nested", {"ADM Item Suite", 4}),
        v::recordCase(v::hostileRecord(v::HostileRecord::Route::Dialog, 12345, 9)),
        v::enduranceCase(1000),
    };
    for (const auto& c : cases) {
        // The 9 passed here is the same 9 the hostile record was made with, and the record's words
        // are expected to come back equal.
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
    EXPECT_EQ(cases[1].id(), "control:frontRotate");
    // A fault id has the form flow/operation#occurrence=code. kOutOfMemoryErr is written as !MEM.
    EXPECT_EQ(cases[3].id(), "fault:about/ADMDialogSuite.Modal#1=!MEM");
}

TEST(CaseIds, WhatIsNoCaseIsSaidWithTheShapesOfCases) {
    // Each string is malformed in a different way. They include an empty id, an unknown flow, a
    // fault with no occurrence or with an occurrence of 0 or -2, a suite with no version, an
    // unknown route, a non-numeric record index, zero or non-numeric cycles, an unknown kind,
    // viewZoom as a control, and a control with an extra part.
    for (const char* id :
         {"", "flow", "flow:no-such-flow", "fault:dialog-ok/AIArtSuite.NewArt", "fault:dialog-ok/X#0",
          "fault:dialog-ok/X#-2", "suite:dialog-ok/ADM Item Suite", "record:sideways/3", "record:go/many",
          "endurance:cycles-0", "endurance:forever", "nonsense:x", "control:viewZoom", "control:frontRotate/1"}) {
        try {
            v::parseCase(id, 1);
            // Reaching ADD_FAILURE means parseCase accepted the id. A rejection must throw a
            // HostError whose text quotes the id.
            ADD_FAILURE() << "\"" << id << "\" was taken for a case";
        } catch (const simhost::HostError& error) {
            EXPECT_THAT(error.what(), HasSubstr(id)) << id;
        }
    }
}

// Each level makes the cases of its groups, in their order; the fault and suite groups only from the flows
// whose own run left a journal.
TEST(Levels, EachLevelMakesItsGroupsCases) {
    v::Baselines baselines;
    // This journal has four calls. Leaving out the IsEqual truth test gives three faults at level
    // 2: AcquireSuite#1, A.B#1 and A.B#2. Level 3 uses two codes, so it makes 3 × 2 = 6.
    baselines["about"].journal = {"SPBasicSuite.AcquireSuite", "A.B", "SPBasicSuite.IsEqual", "A.B"};
    baselines["about"].suites = {{"ADM Dialog Suite", 3}};
    struct Row {
        int level;
        std::vector<v::CaseGroup> groups;
        std::size_t faults;
        int cycles;
    };
    using G = v::CaseGroup;
    // Level 1 makes no fault or suite cases. The endurance case's cycles grow from 10 to 100, then
    // 300, then 1000 at level 9.
    const Row rows[] = {
        {1, {G::Flow, G::Control, G::Record, G::Endurance}, 0, 10},
        {2, {G::Flow, G::Control, G::Fault, G::Suite, G::Record, G::Endurance}, 3, 100},
        {3, {G::Flow, G::Control, G::Fault, G::Suite, G::Record, G::Endurance}, 6, 300},  // two codes
        {9, {G::Flow, G::Control, G::Fault, G::Suite, G::Record, G::Endurance}, 3, 1000},
    };
    for (const auto& row : rows) {
        const v::LevelPlan plan = v::planFor(row.level);
        std::vector<G> groups;
        for (const auto& group : v::kCaseGroups) {
            const auto cases = v::casesAtLevel(group.group, plan, baselines, 1);
            // A group the level does not make gives no value at all, not an empty list, and is
            // left out of the groups that level made.
            if (!cases)
                continue;
            groups.push_back(group.group);
            for (const auto& c : *cases) {
                EXPECT_EQ(c.group, group.group) << c.id();
                EXPECT_TRUE(c.id().starts_with(std::string(group.name) + ":")) << c.id();
                // Fault and suite cases are expected to come only from flows that have a baseline,
                // and here that is only about.
                if (group.group == G::Fault || group.group == G::Suite) {
                    EXPECT_EQ(c.flow, "about") << c.id();
                }
            }
            if (group.group == G::Fault) {
                EXPECT_EQ(cases->size(), row.faults) << row.level;
            }
            if (group.group == G::Suite) {
                // Exactly one suite case is expected, one for each suite in about's baseline.
                EXPECT_EQ(cases->size(), 1u) << row.level;
            }
            if (group.group == G::Control) {
                // Every control the dialog reads back, each changed alone in a flow of its own.
                EXPECT_EQ(cases->size(), 51u) << row.level;
            }
            if (group.group == G::Endurance) {
                EXPECT_THAT(*cases, testing::ElementsAre(testing::Field(&v::Case::cycles, row.cycles)));
            }
        }
        EXPECT_EQ(groups, row.groups) << row.level;
    }
    for (const auto& group : v::kCaseGroups)
        EXPECT_EQ(v::findGroup(group.name), group.group) << group.name;
    // findGroup turns each group's name back into its group. A name that is no group, such as
    // check, gives nullopt.
    EXPECT_EQ(v::findGroup("check"), std::nullopt);
}

TEST(FaultSweep, EveryCallButTruthTestsNumberedPerOperation) {
    // Occurrences are counted per operation. The A.X at position five is that operation's third
    // call, so it becomes faults[3] with occurrence 3. A limit of 0 keeps every non-truth call,
    // here four of them, and each fault carries the code 7.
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
    // Every hundredth call is a distinct Rare.OpN that appears once (ten of them). The other 990
    // calls are Common.Op.
    for (int i = 0; i < 1000; ++i)
        journal.push_back(i % 100 == 0 ? "Rare.Op" + std::to_string(i / 100) : "Common.Op");
    auto faults = v::sweepFaults(journal, 40, 1);
    EXPECT_EQ(faults.size(), 40u);
    // More operations than the limit: the first and last call of each are still faulted.
    EXPECT_EQ(v::sweepFaults(journal, 5, 1).size(), 12u);
    std::set<std::string> operations;
    std::set<std::pair<std::string, int>> distinct;
    for (const auto& fault : faults) {
        operations.insert(fault.operation);
        distinct.insert({fault.operation, fault.occurrence});
    }
    EXPECT_EQ(operations.size(), 11u);  // ten rare ones and the common one
    EXPECT_EQ(distinct.size(), faults.size());
    EXPECT_TRUE(distinct.count({"Common.Op", 990}));  // the last call of an operation
    // Common.Op's last call is occurrence 990, so an occurrence above 800 shows that the picks run
    // into the journal's final stretch.
    EXPECT_GT(faults.back().occurrence, 800);         // the spread reaches the journal's end
}

TEST(HostileRecords, TheSeriesIsFixedFirstThenDrawnFromTheSeed) {
    const int fixed = v::fixedHostileRecords();
    const int uniform = v::uniformHostileRecords();
    // Every word NaN first; then every word one value again, in records Go builds from; then one word at a time.
    auto first = v::hostileRecord(v::HostileRecord::Route::Go, 0, 1);
    ASSERT_EQ(first.words.size(), simhost::kParameterWords);
    EXPECT_TRUE(std::isnan(std::bit_cast<float>(first.words[0].second)));
    auto building = v::hostileRecord(v::HostileRecord::Route::Go, uniform, 1);
    ASSERT_EQ(building.words.size(), simhost::kParameterWords);
    EXPECT_EQ(building.words[*simhost::parameterWordIndex("previewDrawn")].second, 0u);
    EXPECT_EQ(building.words[*simhost::parameterWordIndex("useSwatch")].second, 0u);
    EXPECT_TRUE(std::isnan(std::bit_cast<float>(building.words[0].second)));
    EXPECT_EQ(v::describeRecord(building), "every word NaN but useSwatch=0, baseShape=0, previewDrawn=0");
    EXPECT_EQ(v::hostileRecord(v::HostileRecord::Route::Go, 2 * uniform, 1).words.size(), 1u);
    // Index fixed - 1 is still in the fixed part of the series, so the seed does not change it.
    EXPECT_EQ(v::hostileRecord(v::HostileRecord::Route::Go, fixed - 1, 1).words,
              v::hostileRecord(v::HostileRecord::Route::Go, fixed - 1, 2).words);
    // Random mixes: the same seed gives the same record, another seed another.
    EXPECT_EQ(v::hostileRecord(v::HostileRecord::Route::Go, fixed + 5, 1).words,
              v::hostileRecord(v::HostileRecord::Route::Dialog, fixed + 5, 1).words);
    EXPECT_NE(v::hostileRecord(v::HostileRecord::Route::Go, fixed + 5, 1).words,
              v::hostileRecord(v::HostileRecord::Route::Go, fixed + 5, 2).words);
    EXPECT_EQ(v::describeRecord(first), "every word NaN");
}

// Level 2's share of the series sets every word of the record on its own to a value that hurts, in records
// Go builds from: a word the plug-in reads without a guard (the repeat count) is reached there, not at level 3.
TEST(HostileRecords, LevelTwoSetsEveryWordAloneToNaNAndToIntMax) {
    // Only the single-word records among level 2's records are collected. Every parameter word
    // must appear among them both as NaN and as INT_MAX.
    const int records = v::planFor(2).recordsPerRoute;
    std::set<std::pair<std::size_t, std::string>> reached;
    for (int i = 0; i < records; ++i) {
        auto record = v::hostileRecord(v::HostileRecord::Route::Go, i, 7);
        if (record.words.size() == 1)
            reached.insert({record.words[0].first, v::describeRecord(record)});
    }
    for (std::size_t word = 0; word < simhost::kParameterWords; ++word) {
        const std::string name(simhost::kParameterRecord[word].name);
        EXPECT_TRUE(reached.count({word, name + "=NaN"})) << name;
        EXPECT_TRUE(reached.count({word, name + "=INT_MAX"})) << name;
    }
}

TEST(MessageCheck, ResultsAndErrorReports) {
    // plain allows only 0. dialog also allows a cancel. injected expects the injected fault
    // together with exactly one error report. acquisition accepts that same fault even when the
    // report is missing.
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
    // Each message gives its name, its answer, how many times the error report showed, and whether
    // it came nested. This reading follows from the sentences the rows expect.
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

// Get Parameters keeps its promise: 0 means a record and a dialog the user confirmed, STOP a dialog the user
// cancelled; anything else is a failure, and the check says which.
TEST(PromiseCheck, AnAnswerMustMatchWhatGetParametersDid) {
    // This is the confirmed request: the dialog was asked for and closed with item 1, and the
    // record is a host handle of kParameterWords × 4 bytes. Each row changes one or two of these
    // facts.
    v::ParametersRequest confirmed;
    confirmed.dialogAsked = true;
    confirmed.dialogClosedWith = 1;
    confirmed.recordMissing = false;
    confirmed.recordIsHandle = true;
    confirmed.recordBytes = simhost::kParameterWords * 4;
    struct Row {
        const char* what;
        v::ParametersRequest request;
        const char* fault;  // a part of the sentence, or null when all is well
    };
    // with copies confirmed and applies a single change to the copy, so each row differs from the
    // confirmed request only where its lambda says.
    auto with = [&](void (*change)(v::ParametersRequest&)) {
        v::ParametersRequest request = confirmed;
        change(request);
        return request;
    };
    const Row rows[] = {
        {"confirmed", confirmed, nullptr},
        {"cancelled", with([](v::ParametersRequest& r) {
             r.result = kCanceledErr;
             r.dialogClosedWith = 2;
         }),
         nullptr},
        {"the host refused the dialog", with([](v::ParametersRequest& r) {
             r.result = kCanceledErr;
             r.dialogClosedWith.reset();
         }),
         nullptr},
        {"a failure told", with([](v::ParametersRequest& r) {
             r.result = v::kInjectedFault;
             r.dialogAsked = false;
         }),
         nullptr},
        {"no record", with([](v::ParametersRequest& r) {
             r.recordMissing = true;
             r.recordIsHandle = false;
             r.dialogAsked = false;
         }),
         "answered 0 but gave the host no parameter record"},
        {"a handle not the host's", with([](v::ParametersRequest& r) { r.recordIsHandle = false; }),
         "the host never made"},
        {"no dialog", with([](v::ParametersRequest& r) {
             r.dialogAsked = false;
             r.dialogClosedWith.reset();
         }),
         "answered 0 without opening the settings dialog"},
        {"the dialog refused", with([](v::ParametersRequest& r) { r.dialogClosedWith.reset(); }),
         "answered 0 though the host could not open the settings dialog"},
        {"cancelled but 0", with([](v::ParametersRequest& r) { r.dialogClosedWith = 2; }),
         "closed the settings dialog with item 2"},
        {"STOP unasked", with([](v::ParametersRequest& r) {
             r.result = kCanceledErr;
             r.dialogAsked = false;
         }),
         "answered STOP (the user cancelled) though no settings dialog was opened"},
        {"STOP after OK", with([](v::ParametersRequest& r) { r.result = kCanceledErr; }),
         "answered STOP though the user closed"},
        {"a short record", with([](v::ParametersRequest& r) { r.recordBytes = 244; }),
         "a parameter record of 244 bytes"},
    };
    for (const auto& row : rows) {
        auto faults = v::checkParametersPromise(row.request);
        if (row.fault == nullptr)
            EXPECT_TRUE(faults.empty()) << row.what << ": " << (faults.empty() ? "" : faults[0]);
        else
            EXPECT_THAT(faults, testing::Contains(HasSubstr(row.fault))) << row.what;
    }
}

TEST(RestoreCheck, CancelTakesBackEveryWordAndANewRecordKeepsItsDefaults) {
    std::vector<uint32_t> before(simhost::kParameterWords, 0);
    auto index = [](const char* field) { return *simhost::parameterWordIndex(field); };
    before[index("repeatCount")] = 1;
    // Only repeatCount and previewDrawn are nonzero before. Cancel may clear previewDrawn, so the
    // first check passes.
    before[index("previewDrawn")] = 1;
    std::vector<uint32_t> after = before;
    after[index("previewDrawn")] = 0;  // Cancel clears it
    EXPECT_TRUE(v::checkRecordRestored(before, after.data()).empty());
    after[index("repeatCount")] = 6;
    after[index("dialogLeft")] = 30;
    // The changed words are named together in one sentence, each with its old and new value.
    EXPECT_THAT(v::checkRecordRestored(before, after.data()),
                testing::ElementsAre(HasSubstr("repeatCount=1 became 6, dialogLeft=0 became 30")));
    // A record the cancelled call made: the words with a default hold it, the others what they may.
    std::vector<uint32_t> made(simhost::kParameterWords, 0xCDCDCDCD);
    for (const auto& [field, value] : std::vector<std::pair<const char*, float>>{{"viewZoom", 100},
                                                                                 {"shapeWidth", 500},
                                                                                 {"shapeHeight", 500},
                                                                                 {"shapeX", 0},
                                                                                 {"shapeY", 0},
                                                                                 {"frontScaleH", 100},
                                                                                 {"behindScaleH", 100},
                                                                                 {"frontScaleV", 100},
                                                                                 {"behindScaleV", 100},
                                                                                 {"frontRotate", 0},
                                                                                 {"behindRotate", 90},
                                                                                 {"frontShiftAngle", 0},
                                                                                 {"behindShiftAngle", 0},
                                                                                 {"frontShiftDistance", 0},
                                                                                 {"behindShiftDistance", 0},
                                                                                 {"frontShearAngle", 0},
                                                                                 {"behindShearAngle", 0},
                                                                                 {"frontShearAxis", 0},
                                                                                 {"behindShearAxis", 0},
                                                                                 {"frontReflectAngle", 0},
                                                                                 {"behindReflectAngle", 0}})
        std::memcpy(&made[index(field)], &value, 4);
    for (const auto& [field, value] : std::vector<std::pair<const char*, int32_t>>{{"frontPatternIndex", 0},
                                                                                   {"behindPatternIndex", 0},
                                                                                   {"repeatCount", 1},
                                                                                   {"colorModification", 0},
                                                                                   {"patternBlendMode", 1},
                                                                                   {"baseShape", 0},
                                                                                   {"transformLinking", 0},
                                                                                   {"activePage", 1},
                                                                                   {"fillBlendMode", 17},
                                                                                   {"preview", 1},
                                                                                   {"previewDrawn", 0},
                                                                                   {"dialogBoundsSaved", 0}})
        made[index(field)] = static_cast<uint32_t>(value);
    EXPECT_TRUE(v::checkRecordRestored({}, made.data()).empty());
    // Stores 12.5 in behindRotate, whose default is 90, so the check names it against the new
    // record's defaults.
    made[index("behindRotate")] = std::bit_cast<uint32_t>(12.5f);
    EXPECT_THAT(v::checkRecordRestored({}, made.data()),
                testing::ElementsAre(HasSubstr("not the new record's defaults: behindRotate=90 became 12.5")));
}

TEST(HeldCheck, KindsAreCountedInWords) {
    // countOf writes the count and a plural. A noun ending in y takes ies, as in dictionaries, and
    // others take s.
    EXPECT_EQ(v::countOf(1, "dictionary"), "1 dictionary");
    EXPECT_EQ(v::countOf(2, "dictionary"), "2 dictionaries");
    EXPECT_EQ(v::countOf(3, "memory handle"), "3 memory handles");
    EXPECT_TRUE(v::checkHandlesHeld(0).empty());
    EXPECT_THAT(v::checkHandlesHeld(2),
                testing::ElementsAre(HasSubstr("still holds 2 memory handles besides its parameter record")));
}

TEST(HeldCheck, OnlyWhatTheHostRefusedToTakeBackMayStay) {
    simhost::Ledger ledger;
    int a = 0, b = 0;
    EXPECT_TRUE(v::checkNothingHeld(ledger).empty());
    // take marks one suite as held, so with nothing excused the check reports it.
    ledger.take("suite", &a);
    EXPECT_THAT(v::checkNothingHeld(ledger),
                testing::ElementsAre("after Shutdown the plug-in still holds 1 suite"));
    EXPECT_TRUE(v::checkNothingHeld(ledger, v::refusedKind("SPBasicSuite.ReleaseSuite")).empty());
    // The kind that FreeBlock's refusal excuses is not suite, so the held suite is still reported.
    EXPECT_FALSE(v::checkNothingHeld(ledger, v::refusedKind("SPBlocksSuite.FreeBlock")).empty());
    ledger.take("suite", &b);
    // With two suites held, naming the suite kind does not clear the report, which counts both.
    EXPECT_THAT(v::checkNothingHeld(ledger, "suite"), testing::ElementsAre(HasSubstr("holds 2 suites")));
    EXPECT_EQ(v::refusedKind("AIArtSuite.NewArt"), "");
}

TEST(DocumentCheck, NamesWhereTheDocumentChanged) {
    nlohmann::json before = {{"document", {{"art", {{{"kind", "path"}, {"closed", true}}}}}},
                             {"swatches", {1, 2}}};
    nlohmann::json after = before;
    EXPECT_TRUE(v::checkDocumentUnchanged(before, after, "Cancel").empty());
    after["document"]["art"][0]["closed"] = false;
    // The sentence names the path to the first value that differs, in this case
    // document.art[0].closed.
    EXPECT_THAT(
        v::checkDocumentUnchanged(before, after, "Cancel"),
        testing::ElementsAre("after Cancel the document differs from before it at document.art[0].closed"));
    after = before;
    after["swatches"].push_back(3);
    // When an array's length changes, the difference is given as the entry counts before and
    // after.
    EXPECT_THAT(v::firstDifference(before, after), HasSubstr("swatches (2 entries before, 3 after)"));
}

TEST(RecordCheck, WordsOutsideTheirControlsAreNamed) {
    std::vector<uint32_t> words(simhost::kParameterWords, 0);
    // memcpy copies the 4 bytes of whatever type is passed, so floats and ints can both be stored
    // as words.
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
    // The second argument is the swatch count, so pattern indices run from 0 to 5. dialogLeft of
    // -5000 passes because no control bounds it.
    EXPECT_TRUE(v::checkRecordInRange(words.data(), 6).empty());
    set("frontRotate", NAN);
    set("frontPatternIndex", 6);  // six swatches: 0 to 5
    set("useSwatch", 2);
    // Three words are out of range (frontRotate, frontPatternIndex and useSwatch), and together
    // they make a single sentence that counts them.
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
    // The newline inside a failure must be escaped, because the outcome travels as exactly one
    // line.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    v::CaseOutcome read = v::CaseOutcome::fromLine(line);
    EXPECT_EQ(read.failures, outcome.failures);
    EXPECT_EQ(read.journal, outcome.journal);
    EXPECT_EQ(read.suites[0].name, "ADM Item Suite");
    EXPECT_EQ(read.note, "figures");
    // Text that is not a whole outcome is not thrown back. It becomes an outcome with one failure.
    auto garbage = v::CaseOutcome::fromLine("{\"half\": ");
    ASSERT_EQ(garbage.failures.size(), 1u);
    EXPECT_THAT(garbage.failures[0], HasSubstr("not a case's outcome"));
}

TEST(Report, ShellWordsAndJsonShape) {
    // A word the shell takes as it is stays bare. A word with spaces is single-quoted, and an
    // inner quote becomes '\''.
    EXPECT_EQ(v::shellWord("fault:dialog-ok/AIArtSuite.NewArt#3"), "fault:dialog-ok/AIArtSuite.NewArt#3");
    EXPECT_EQ(v::shellWord("suite:about/ADM Item Suite v4"), "'suite:about/ADM Item Suite v4'");
    EXPECT_EQ(v::shellWord("it's"), "'it'\\''s'");
    v::ValidationReport report;
    report.plugin = "p.so";
    report.level = 2;
    report.groups.push_back({"fault", 3, 2, 1, 0.5, {{"fault:x/A.B#1", "it broke", "replay"}}, {}, {}});
    auto json = v::reportJson(report);
    EXPECT_EQ(json["plugin"], "p.so");
    EXPECT_EQ(json["groups"][0]["failures"][0]["case"], "fault:x/A.B#1");
    // A group with a failure makes the whole report not passed.
    EXPECT_FALSE(report.passed());
    // A group that had nothing to run says it was skipped rather than showing empty figures.
    v::GroupResult skipped{"suite", 0, 0, 0, 0, {}, {"skipped: every flow failed"}, "every flow failed"};
    report.groups.push_back(skipped);
    std::ostringstream printed;
    v::printReport(printed, report);
    // The skipped group's reason appears in the printed table as skipped and in the JSON under
    // skipped.
    EXPECT_THAT(printed.str(), testing::ContainsRegex("suite +skipped"));
    EXPECT_EQ(v::reportJson(report)["groups"][1]["skipped"], "every flow failed");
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
    // withReloads places a reload between each pair of steps, so n steps become 2n - 1 entries.
    auto reloads = v::withReloads(v::findFlow("dialog-ok")->steps);
    EXPECT_EQ(reloads.size(), 2 * v::findFlow("dialog-ok")->steps.size() - 1);
}

}  // namespace
