/*
 * Runs one validator case in a fresh Host and reports its CaseOutcome. CaseRun seeds the host,
 * loads the plug-in and plants the case's fault or missing suite. It then runs an endurance
 * series, a hostile-record route or a named flow. Every message goes through send(), which records
 * a SentMessage and makes the AfterMessage checks. Each stage makes the checks of its Moment on a
 * CheckView prepared before the stage begins. A failure sentence is kept once, and an exception
 * from the host ends the case as a failure. CaseOutcome converts to and from one JSON line, which
 * is how a case run in its own process reports back.
 */
#include "case_execution.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <fstream>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "checks.hpp"
#include "core/host_error.hpp"
#include "dialog/dialog_toolkit.hpp"
#include "document/document.hpp"
#include "flows.hpp"
#include "host/host.hpp"
#include "product/parameter_record.hpp"

#ifdef _WIN32
#include <windows.h>
// windows.h first: psapi.h needs its types.
#include <psapi.h>
#else
#include <unistd.h>
#endif

namespace simhost::validate {

namespace {

// errorReportsShown counts the dialogs shown under this title.
constexpr const char* kErrorDialog = "Error Dialog";

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What a host kept from an earlier session: a record it replays without asking the plug-in first.
const std::vector<const char*> kStoredRecord = {
    "frontPatternIndex=1", "behindPatternIndex=3", "viewZoom=100",       "shapeWidth=400",     "shapeHeight=300",
    "frontScaleH=120",     "frontScaleV=80",       "behindScaleH=100",   "behindScaleV=100",   "behindRotate=45",
    "repeatCount=6",       "baseShape=6",          "transformLinking=4", "patternBlendMode=2", "fillBlendMode=3",
    "colorModification=2", "presetIndex=0",        "activePage=2",       "preview=1"};

// Resident memory of this process in bytes, or 0 where it cannot be read.
std::size_t residentBytes() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    // On Windows, the working set is the resident figure.
    return counters.WorkingSetSize;
#else
    // The second field of /proc/self/statm counts resident pages, which are multiplied by the page
    // size.
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// Gives the name a message bears in SentMessage and in failure sentences. The two pseudo-steps
// have names too, so deliver's refusal can name them.
std::string messageName(Step::Kind kind) {
    switch (kind) {
        case Step::Kind::Startup:
            return "Startup";
        case Step::Kind::Shutdown:
            return "Shutdown";
        case Step::Kind::About:
            return "About";
        case Step::Kind::GetParameters:
            return "Get Parameters";
        case Step::Kind::Go:
            return "Go";
        case Step::Kind::StoredRecord:
            return "the stored record";
        case Step::Kind::Reload:
            return "Unload and Reload";
    }
    // Reached only for a value outside the enumeration.
    return "a message";
}

// One case: a host of its own, the plug-in loaded into it, the flow's steps sent, and the checks made at
// their moments.
class CaseRun {
  public:
    // Only references are kept, so the case, options and checks must outlive the run. executeCase
    // meets this by building and running the object in one expression.
    CaseRun(const Case& c, const ExecutionOptions& options, const std::vector<Check>& checks)
        : case_(c), options_(options), checks_(checks) {}

    CaseOutcome run() {
        auto start = Clock::now();
        try {
            // Reseeded first, so each case's host starts its random numbers from the options'
            // seed.
            host_.random().reseed(options_.seed);
            host_.loadPlugin(options_.plugin);
            if (options_.document)
                host_.document() = *options_.document;
            // Faults and missing suites are planted before any step, so Startup itself can meet
            // them.
            if (case_.fault)
                host_.faults().failCall(case_.fault->operation, case_.fault->occurrence, case_.fault->code);
            if (case_.missing)
                host_.faults().makeUnavailable(case_.missing->name, case_.missing->version);
            // Cycles take precedence over a record, and a record over a plain flow.
            if (case_.cycles > 0)
                endurance();
            else if (case_.record)
                hostileRecord();
            else if (const Flow* flow = findFlow(case_.flow))
                runFlow(*flow);
            else
                fail("there is no flow \"" + case_.flow + "\"");
            // The AfterCase checks are made only when no exception ended the case first.
            check(Moment::AfterCase, view());
        } catch (const HostError& error) {
            fail(std::string("the host could not go on: ") + error.what());
        } catch (const std::exception& error) {
            fail(std::string("the host could not go on: ") + error.what());
        }
        outcome_.seconds = secondsSince(start);
        // The journal gives every operation's name. For each distinct AcquireSuite, the arguments
        // "NAME, VERSION" are split at the last ", ", so "AIArtSuite, 12" gives AIArtSuite v12.
        // atoi yields 0 for a version it cannot read.
        if (options_.keepJournal) {
            std::set<std::pair<std::string, int32_t>> seen;
            for (const auto& entry : host_.journal().entries()) {
                outcome_.journal.push_back(entry.operation);
                if (entry.operation != "SPBasicSuite.AcquireSuite")
                    continue;
                auto comma = entry.arguments.rfind(", ");
                if (comma == std::string::npos)
                    continue;
                MissingSuite suite{entry.arguments.substr(0, comma),
                                   std::atoi(entry.arguments.c_str() + comma + 2)};
                if (seen.insert({suite.name, suite.version}).second)
                    outcome_.suites.push_back(suite);
            }
        }
        // Moves the outcome out, so a CaseRun serves a single run.
        return std::move(outcome_);
    }

  private:
    const Case& case_;
    const ExecutionOptions& options_;
    const std::vector<Check>& checks_;
    Host host_;
    CaseOutcome outcome_;
    // What the checks see of the run so far: the messages sent, the handles kept, the design start
    // and the shutdown state.
    RunSoFar run_;
    // Error reports shown during nested messages, which are subtracted from the count of the
    // message that enclosed them.
    std::size_t nestedReports_ = 0;
    // Set when Startup answers non-zero. runSteps then skips every step but Shutdown, which clears
    // it.
    bool startupFailed_ = false;

    // A sentence with the exact text of an earlier one is dropped, and failures keep the order in
    // which they first appeared.
    void fail(std::string sentence) {
        // The same fault seen by several checks is said once.
        for (const auto& known : outcome_.failures)
            if (known == sentence)
                return;
        outcome_.failures.push_back(std::move(sentence));
    }

    CheckView view() { return CheckView(case_, host_, run_); }

    // Makes the checks of the moment; returns what they found, already among the failures.
    std::vector<std::string> check(Moment moment, const CheckView& view) {
        std::vector<std::string> found = runChecks(checks_, moment, view);
        for (const auto& sentence : found)
            fail(sentence);
        return found;
    }

    // Top-level art and named styles before a stage, for checks that compare what the stage added.
    void countBefore(CheckView& view) {
        view.artBefore = host_.document().topLevelArt().size();
        view.stylesBefore = host_.document().namedStyles().size();
    }

    std::size_t errorReportsShown() const {
        std::size_t n = 0;
        for (const auto& shown : host_.shown())
            n += shown.name == kErrorDialog ? 1 : 0;
        return n;
    }

    // Only the five real messages are sent here. StoredRecord and Reload are handled in runSteps
    // and throw if they reach this point.
    ASErr deliver(Step::Kind kind) {
        switch (kind) {
            case Step::Kind::Startup:
                return host_.startup();
            case Step::Kind::Shutdown:
                return host_.shutdown();
            case Step::Kind::About:
                return host_.about();
            case Step::Kind::GetParameters:
                return host_.getParameters();
            case Step::Kind::Go:
                return host_.go();
            case Step::Kind::StoredRecord:
            case Step::Kind::Reload:
                break;
        }
        throw HostError(messageName(kind) + " is not one message the host sends");
    }

    // Sends one message and makes the checks of its answer. The host keeps the record a filter message
    // leaves with it.
    ASErr send(Step::Kind kind, bool nested = false) {
        // The record handed over and the lengths of the journal and the shown list are taken
        // before delivery, so checks can look at just what this message did.
        CheckView after = view();
        after.message.kind = kind;
        after.message.recordGiven = host_.parameters();
        after.message.journalAt = host_.journal().entries().size();
        after.message.shownAt = host_.shown().size();
        const std::size_t reportsBefore = errorReportsShown(), nestedBefore = nestedReports_;
        const ASErr result = deliver(kind);
        // For example, Go shows one report and its nested About shows one: the difference is 2,
        // the nested count rises by 1, and Go is charged with 1.
        SentMessage sent{messageName(kind), result, errorReportsShown() - reportsBefore, nested};
        sent.errorReports -= nestedReports_ - nestedBefore;
        if (nested)
            nestedReports_ += errorReportsShown() - reportsBefore;
        // `sent` is a local, so the pointer is valid only for the check on the next line. run_
        // keeps a copy.
        after.message.sent = &sent;
        check(Moment::AfterMessage, after);
        run_.sent.push_back(sent);
        // Records left after Go and Get Parameters are remembered as kept by the host.
        if (kind == Step::Kind::Go || kind == Step::Kind::GetParameters)
            run_.keptHandles.insert(host_.parameters());
        return result;
    }

    // Run actions that have no code of their own send About and then Get Parameters from inside
    // the open dialog, marked as nested.
    std::vector<UserAction> withNestedMessages(std::vector<UserAction> actions) {
        for (auto& action : actions)
            if (action.kind == UserAction::Kind::Run && !action.code)
                action.code = [this](Dialog&, DialogToolkit&) {
                    send(Step::Kind::About, true);
                    send(Step::Kind::GetParameters, true);
                };
        return actions;
    }

    // Get Parameters with the user's actions, checked against the document and record it began on.
    ASErr getParameters(const std::vector<UserAction>& actions) {
        // The design start, document and record words are captured before the dialog, so the
        // AfterGetParameters checks can compare against them.
        run_.design = designStart(host_);
        CheckView after = view();
        after.dialog.documentBefore = documentSnapshot(host_);
        after.dialog.recordBefore = recordWords(host_);
        host_.dialogs().script(kSettingsDialogName, withNestedMessages(actions));
        countBefore(after);
        after.dialog.result = send(Step::Kind::GetParameters);
        // A dialog the host could not open leaves its user's actions unused; they are not the next dialog's.
        host_.dialogs().discardScripts(kSettingsDialogName);
        check(Moment::AfterGetParameters, after);
        return after.dialog.result;
    }

    void storedRecord() {
        // A fresh record of kParameterWords 4-byte words is zeroed, set from each "name=value" in
        // kStoredRecord, and installed as the host's record without any message being sent.
        AIMdMemoryHandle record = host_.memory().newHandle(kParameterWords * 4);
        std::memset(*record, 0, kParameterWords * 4);
        for (const char* assignment : kStoredRecord)
            setParameter(record, assignment);
        host_.parameters() = record;
        run_.keptHandles.insert(record);
    }

    // Sends the steps as a host would: nothing but Shutdown after a failed Startup, no Go after a Get
    // Parameters that did not answer 0.
    void runSteps(const std::vector<Step>& steps) {
        // Starts true, so a Go with no Get Parameters before it is still sent. Only a Get
        // Parameters answering other than kNoErr holds back Go, until a later one answers 0.
        bool parametersConfirmed = true;
        for (const auto& step : steps) {
            if (startupFailed_ && step.kind != Step::Kind::Shutdown)
                continue;
            switch (step.kind) {
                case Step::Kind::Startup:
                    // shutDown is cleared by Startup and set by Shutdown whatever Shutdown
                    // answered.
                    run_.shutDown = false;
                    startupFailed_ = send(step.kind) != kNoErr;
                    break;
                case Step::Kind::Shutdown:
                    run_.lastShutdownFailed = send(step.kind) != kNoErr;
                    run_.shutDown = true;
                    startupFailed_ = false;
                    break;
                case Step::Kind::About:
                    send(step.kind);
                    break;
                case Step::Kind::GetParameters:
                    parametersConfirmed = getParameters(step.actions) == kNoErr;
                    break;
                case Step::Kind::Go:
                    if (!parametersConfirmed)
                        break;
                    // Go on no record (the host never asked for settings) has nothing to design from.
                    run_.designsAsked += host_.parameters() != nullptr ? 1 : 0;
                    send(step.kind);
                    // The design start is taken again after Go, so the next Go is measured from
                    // here.
                    run_.design = designStart(host_);
                    break;
                case Step::Kind::StoredRecord:
                    storedRecord();
                    break;
                // Neither result comes from a message: both go on the view for the AfterReload
                // checks.
                case Step::Kind::Reload: {
                    CheckView after = view();
                    after.unloadResult = host_.unload();
                    after.reloadResult = host_.reload();
                    check(Moment::AfterReload, after);
                    break;
                }
            }
        }
    }

    void runFlow(const Flow& flow) {
        CheckView after = view();
        countBefore(after);
        run_.flow = &flow;
        run_.design = designStart(host_);
        runSteps(flow.steps);
        check(Moment::AfterFlow, after);
    }

    void applyHostileWords() {
        // Each pair writes 4 bytes at byte offset 4·index in the host's byte order. For example,
        // (2, bits) fills bytes 8 to 11.
        auto* words = static_cast<unsigned char*>(*host_.parameters());
        for (const auto& [index, bits] : case_.record->words)
            std::memcpy(words + 4 * index, &bits, 4);
    }

    // The plug-in makes its record (the host closes the dialog at once), the host overwrites words of it,
    // then replays it through Go, or opens the dialog on it and goes through every handler.
    void hostileRecord() {
        // The cancel action closes the dialog at once, after the plug-in has made its record.
        runSteps({Step{Step::Kind::Startup, {}}, Step{Step::Kind::GetParameters, {UserAction::cancel()}}});
        // When the record fails its checks, the route is skipped and no Shutdown is sent.
        if (!check(Moment::AfterRecordMade, view()).empty())
            return;
        applyHostileWords();
        CheckView after = view();
        auto start = Clock::now();
        // Go replays the overwritten record. The dialog route opens it with OK, overwrites the
        // words again, tours every handler on it, then sends Go.
        if (case_.record->route == HostileRecord::Route::Go) {
            countBefore(after);
            runSteps({Step{Step::Kind::Go, {}}});
        } else {
            hostileDialog({UserAction::ok()}, "opened on");
            applyHostileWords();
            hostileDialog(handlerTour(), "after every handler, on");
            runSteps({Step{Step::Kind::Go, {}}});
        }
        // The time covers the whole route and is checked against options_.recordSeconds.
        after.seconds = secondsSince(start);
        after.secondsAllowed = options_.recordSeconds;
        check(Moment::AfterHostileRoute, after);
        runSteps({Step{Step::Kind::Shutdown, {}}});
    }

    void hostileDialog(const std::vector<UserAction>& actions, std::string_view stage) {
        CheckView after = view();
        after.dialog.result = getParameters(actions);
        after.dialog.stage = stage;
        check(Moment::AfterHostileDialog, after);
    }

    // Full cycles in one process. After the warm-up the document is put back as it stood then after each
    // cycle, as a user closing the result would, so that what the design rightly keeps (and the host's copy
    // of it for undo) does not hide a leak among its own growth.
    void endurance() {
        EnduranceFigures figures;
        figures.cycles = case_.cycles;
        // A tenth of the cycles, at least 1 and at most 50: 5 cycles give 1, 30 give 3, and 1000
        // give 50.
        figures.warmUp = std::max(1, std::min(50, figures.cycles / 10));
        std::optional<Document> atWarmUp;
        const std::vector<Step> cycle = enduranceCycle();
        // The loop stops at the first cycle that adds a failure.
        for (int i = 1; i <= figures.cycles && outcome_.failures.empty(); ++i) {
            CheckView after = view();
            countBefore(after);
            after.cycle = i;
            runSteps(cycle);
            check(Moment::AfterEnduranceCycle, after);
            // The journal of every call and the list of messages would themselves grow without end.
            host_.journal().clear();
            host_.forgetHistory();
            // The warm-up cycle records the live count, the document and the resident memory.
            // Every later cycle restores that document.
            if (i == figures.warmUp) {
                figures.liveAtWarmUp = host_.memory().blockCount() + host_.memory().handleCount();
                atWarmUp.emplace(host_.document());
                figures.residentAtWarmUp = residentBytes();
            } else if (atWarmUp) {
                host_.document() = *atWarmUp;
            }
        }
        if (!outcome_.failures.empty())
            return;
        // The AfterEndurance checks compare these counts with the warm-up figures.
        figures.live = host_.memory().blockCount() + host_.memory().handleCount();
        figures.resident = residentBytes();
        CheckView after = view();
        after.endurance = figures;
        check(Moment::AfterEndurance, after);
        // snprintf truncates at 200 bytes rather than overflowing the buffer.
        char note[200];
        std::snprintf(note, sizeof note, "%d cycles; live host blocks %zu after %d cycles and %zu at the end; ",
                      figures.cycles, figures.liveAtWarmUp, figures.warmUp, figures.live);
        outcome_.note = note;
        // A reading of 0 from either moment means residentBytes could not read it.
        if (figures.resident == 0 || figures.residentAtWarmUp == 0) {
            outcome_.note += "resident memory could not be read";
        } else {
            std::snprintf(note, sizeof note, "resident memory %.1f MiB after warm-up, %.1f MiB at the end",
                          double(figures.residentAtWarmUp) / 1048576.0, double(figures.resident) / 1048576.0);
            outcome_.note += note;
        }
    }
};

}  // namespace

// Written on one line with no indent. Invalid UTF-8, for example in a journal entry, becomes
// U+FFFD instead of throwing.
std::string CaseOutcome::toLine() const {
    nlohmann::json line = {{"failures", failures}, {"seconds", seconds}, {"note", note}, {"journal", journal}};
    nlohmann::json acquired = nlohmann::json::array();
    for (const auto& suite : suites)
        acquired.push_back({suite.name, suite.version});
    line["suites"] = acquired;
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A missing key or a wrong type replaces the whole outcome with one failure that quotes the first
// 120 characters of the line.
CaseOutcome CaseOutcome::fromLine(std::string_view line) {
    CaseOutcome outcome;
    try {
        auto json = nlohmann::json::parse(line);
        outcome.failures = json.at("failures").get<std::vector<std::string>>();
        outcome.seconds = json.at("seconds").get<double>();
        outcome.note = json.at("note").get<std::string>();
        outcome.journal = json.at("journal").get<std::vector<std::string>>();
        for (const auto& suite : json.at("suites"))
            outcome.suites.push_back({suite.at(0).get<std::string>(), suite.at(1).get<int32_t>()});
    } catch (const nlohmann::json::exception&) {
        outcome = CaseOutcome{};
        std::string shown(line.substr(0, 120));
        outcome.failures.push_back("the case's process answered \"" + shown + "\", which is not a case's outcome");
    }
    return outcome;
}

// Makes every check from allChecks().
CaseOutcome executeCase(const Case& c, const ExecutionOptions& options) {
    return executeCase(c, options, allChecks());
}

// Catches what escapes run(), which here means mainly a Host that failed during construction, and
// reports it as a failure.
CaseOutcome executeCase(const Case& c, const ExecutionOptions& options, const std::vector<Check>& checks) {
    try {
        return CaseRun(c, options, checks).run();
    } catch (const std::exception& error) {
        CaseOutcome outcome;
        outcome.failures.push_back(std::string("the host could not be set up: ") + error.what());
        return outcome;
    }
}

}  // namespace simhost::validate
