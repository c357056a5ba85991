#include "case_execution.hpp"

#include <chrono>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "checks.hpp"
#include "core/host.hpp"
#include "core/host_error.hpp"
#include "core/sanitizers.hpp"
#include "dialog/dialog_toolkit.hpp"
#include "document/document.hpp"
#include "flows.hpp"
#include "hostile_records.hpp"
#include "report/document_json.hpp"
#include "report/parameter_record.hpp"

#ifdef _WIN32
#include <windows.h>
// windows.h first: psapi.h needs its types.
#include <psapi.h>
#else
#include <unistd.h>
#endif

namespace simhost::validate {

namespace {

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
    return counters.WorkingSetSize;
#else
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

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
    return "a message";
}

// One case: a host of its own, the plug-in loaded into it, the flow sent, the checks made.
class CaseRun {
  public:
    CaseRun(const Case& c, const ExecutionOptions& options) : case_(c), options_(options) {}

    CaseOutcome run() {
        auto start = Clock::now();
        try {
            host_.random().reseed(options_.seed);
            host_.loadPlugin(options_.plugin);
            if (options_.document)
                host_.document() = *options_.document;
            if (case_.fault)
                host_.faults().failCall(case_.fault->operation, case_.fault->occurrence, case_.fault->code);
            if (case_.missing)
                host_.faults().makeUnavailable(case_.missing->name, case_.missing->version);
            if (case_.cycles > 0)
                endurance();
            else if (case_.record)
                hostileRecord();
            else if (const Flow* flow = findFlow(case_.flow))
                runFlow(*flow);
            else
                fail("there is no flow \"" + case_.flow + "\"");
            finalChecks();
        } catch (const HostError& error) {
            fail(std::string("the host could not go on: ") + error.what());
        } catch (const std::exception& error) {
            fail(std::string("the host could not go on: ") + error.what());
        }
        outcome_.seconds = secondsSince(start);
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
        return std::move(outcome_);
    }

  private:
    const Case& case_;
    const ExecutionOptions& options_;
    Host host_;
    CaseOutcome outcome_;
    std::vector<SentMessage> sent_;
    std::size_t nestedReports_ = 0;
    bool startupFailed_ = false;
    bool lastShutdownFailed_ = false;
    bool shutDown_ = false;
    std::set<AIMdMemoryHandle> keptHandles_;  // every record a filter message left with the host
    std::size_t designsAsked_ = 0;            // Go messages sent on a record
    bool checksPreview_ = false;              // a flow on a host that fails nothing: the preview must show

    // What the host's fault leaves with the plug-in without its doing: a refused release, or a Shutdown whose
    // acquisition of the suite that frees the globals block was refused.
    std::string refused() const {
        if (case_.fault && !refusedKind(case_.fault->operation).empty())
            return refusedKind(case_.fault->operation);
        return lastShutdownFailed_ && faulted() ? "block" : "";
    }

    bool faulted() const { return case_.fault.has_value() || case_.missing.has_value(); }

    void fail(std::string sentence) {
        // The same fault seen by several checks is said once.
        for (const auto& known : outcome_.failures)
            if (known == sentence)
                return;
        outcome_.failures.push_back(std::move(sentence));
    }
    void fail(const std::vector<std::string>& sentences) {
        for (const auto& sentence : sentences)
            fail(sentence);
    }

    ResultRule rule(Step::Kind kind) const {
        ResultRule rule;
        rule.mayCancel = kind == Step::Kind::GetParameters;
        if (case_.fault)
            rule.injected = case_.fault->code;
        rule.suiteMissing = case_.missing.has_value();
        rule.reportMayBeMissing =
            case_.missing.has_value() || (case_.fault && case_.fault->operation == "SPBasicSuite.AcquireSuite");
        return rule;
    }

    std::size_t errorReportsShown() const {
        std::size_t n = 0;
        for (const auto& shown : host_.shown())
            n += shown.name == kErrorDialog ? 1 : 0;
        return n;
    }

    // Sends one message and checks its answer.
    ASErr send(Step::Kind kind, const std::function<ASErr()>& message, bool nested = false) {
        std::size_t reportsBefore = errorReportsShown(), nestedBefore = nestedReports_;
        ASErr result = message();
        SentMessage sent{messageName(kind), result, errorReportsShown() - reportsBefore, nested};
        sent.errorReports -= nestedReports_ - nestedBefore;
        if (nested)
            nestedReports_ += errorReportsShown() - reportsBefore;
        fail(checkMessage(sent, rule(kind)));
        sent_.push_back(sent);
        return result;
    }

    nlohmann::json snapshot() {
        // Views and redraws are the host's window on the document, not its contents.
        nlohmann::json document = documentToJson(host_.document());
        document.erase("views");
        document.erase("redraws");
        return {{"document", document}, {"swatches", swatchColours(host_.document())}};
    }

    std::vector<UserAction> withNestedMessages(std::vector<UserAction> actions) {
        for (auto& action : actions)
            if (action.kind == UserAction::Kind::Run && !action.code)
                action.code = [this](Dialog&) {
                    send(
                        Step::Kind::About, [this] { return host_.about(); }, true);
                    sendGetParameters(true);
                };
        return actions;
    }

    // The record's words as they stand, or nothing when the host holds no record.
    std::vector<uint32_t> recordWords() {
        AIMdMemoryHandle record = host_.parameters();
        if (record == nullptr || !host_.memory().isHandle(record) ||
            host_.memory().handleSize(record) < kParameterWords * 4)
            return {};
        std::vector<uint32_t> words(kParameterWords);
        std::memcpy(words.data(), *record, kParameterWords * 4);
        return words;
    }

    // Sends a filter message. The host keeps the record's handle for the filter: a plug-in that puts a new one
    // in place of the one it was given loses the record and its settings.
    ASErr sendFilterMessage(Step::Kind kind, bool nested = false) {
        const AIMdMemoryHandle given = host_.parameters();
        const ASErr result = send(
            kind, [this, kind] { return kind == Step::Kind::Go ? host_.go() : host_.getParameters(); }, nested);
        if (given != nullptr && host_.parameters() != given)
            fail(messageName(kind) +
                 " put a new parameters handle in place of the record the host gave it, whose "
                 "settings are lost with it");
        keptHandles_.insert(host_.parameters());
        return result;
    }

    // Sends Get Parameters and holds its answer to what it did: the record it left, the settings dialog it
    // asked for and how the user closed it.
    ASErr sendGetParameters(bool nested) {
        const std::size_t journalAt = host_.journal().entries().size(), shownAt = host_.shown().size();
        ParametersRequest request;
        request.nested = nested;
        request.result = sendFilterMessage(Step::Kind::GetParameters, nested);
        const auto& entries = host_.journal().entries();
        const std::string settings = std::string("\"") + kSettingsDialog + "\"";
        for (std::size_t i = journalAt; i < entries.size(); ++i)
            request.dialogAsked = request.dialogAsked || (entries[i].operation == "ADMDialogSuite.Modal" &&
                                                          entries[i].arguments.starts_with(settings));
        // A nested dialog closes before the one it was opened from: the last one shown is this call's own.
        for (std::size_t i = shownAt; i < host_.shown().size(); ++i)
            if (host_.shown()[i].name == kSettingsDialog)
                request.dialogClosedWith = host_.shown()[i].result;
        AIMdMemoryHandle record = host_.parameters();
        request.recordMissing = record == nullptr;
        request.recordIsHandle = record != nullptr && host_.memory().isHandle(record);
        request.recordBytes = request.recordIsHandle ? host_.memory().handleSize(record) : 0;
        fail(checkParametersPromise(request));
        return request.result;
    }

    // Get Parameters with the user's actions; a failed or cancelled one must leave the document as it was,
    // and a cancelled one the record too.
    ASErr getParameters(const std::vector<UserAction>& actions) {
        nlohmann::json before = snapshot();
        const std::vector<uint32_t> recordBefore = recordWords();
        host_.dialogs().script(kSettingsDialog, withNestedMessages(actions));
        const std::size_t artBefore = host_.document().topLevelArt().size();
        ASErr result = sendGetParameters(false);
        // A dialog the host could not open leaves its user's actions unused; they are not the next dialog's.
        host_.dialogs().discardScripts(kSettingsDialog);
        // With Preview ticked the dialog shows its result in the document, and OK leaves it there for Go.
        const std::vector<uint32_t> record = recordWords();
        const std::size_t art = host_.document().topLevelArt().size() - artBefore;
        if (checksPreview_ && result == kNoErr && !record.empty() && record[*parameterWordIndex("preview")] == 1 &&
            !host_.document().patterns().empty() && art != 1)
            fail("Get Parameters answered 0 with Preview ticked but left " + std::to_string(art) +
                 " new pieces of art in the document where the preview is one");
        // The host's own undo failing is the one way the plug-in cannot take its preview back.
        bool undoFailed = case_.fault && case_.fault->operation == "AIUndoSuite.UndoChanges";
        if (result != kNoErr && !undoFailed)
            fail(checkDocumentUnchanged(before, snapshot(), "a Get Parameters that answered " + codeText(result)));
        if (result == kCanceledErr)
            fail(checkRecordRestored(recordBefore, recordWords().empty() ? nullptr : *host_.parameters()));
        return result;
    }

    // Handles the plug-in made that no filter message gave the host as its record. (A Get Parameters nested in
    // another is given no record, since the outer one has not handed its record back yet; the record it makes
    // is the host's to lose.)
    std::vector<std::string> strayHandles() {
        std::size_t kept = 0;
        for (AIMdMemoryHandle handle : keptHandles_)
            kept += handle != nullptr && host_.memory().isHandle(handle) ? 1 : 0;
        return checkHandlesHeld(host_.memory().handleCount() - kept);
    }

    void storedRecord() {
        AIMdMemoryHandle record = host_.memory().newHandle(kParameterWords * 4);
        std::memset(*record, 0, kParameterWords * 4);
        for (const char* assignment : kStoredRecord)
            setParameter(record, assignment);
        host_.parameters() = record;
        keptHandles_.insert(record);
    }

    // Sends the steps as a host would: nothing but Shutdown after a failed Startup, no Go after a Get
    // Parameters that did not answer 0.
    void runSteps(const std::vector<Step>& steps) {
        bool parametersConfirmed = true;
        for (const auto& step : steps) {
            if (startupFailed_ && step.kind != Step::Kind::Shutdown)
                continue;
            switch (step.kind) {
                case Step::Kind::Startup:
                    shutDown_ = false;
                    startupFailed_ = send(step.kind, [this] { return host_.startup(); }) != kNoErr;
                    break;
                case Step::Kind::Shutdown:
                    lastShutdownFailed_ = send(step.kind, [this] { return host_.shutdown(); }) != kNoErr;
                    shutDown_ = true;
                    startupFailed_ = false;
                    break;
                case Step::Kind::About:
                    send(step.kind, [this] { return host_.about(); });
                    break;
                case Step::Kind::GetParameters:
                    parametersConfirmed = getParameters(step.actions) == kNoErr;
                    break;
                case Step::Kind::Go:
                    if (!parametersConfirmed)
                        break;
                    // Go on no record (the host never asked for settings) has nothing to design from.
                    designsAsked_ += host_.parameters() != nullptr ? 1 : 0;
                    sendFilterMessage(step.kind);
                    break;
                case Step::Kind::StoredRecord:
                    storedRecord();
                    break;
                case Step::Kind::Reload:
                    // Neither message involves a host suite: they answer 0 whatever the host does.
                    if (ASErr r = host_.unload(); r != kNoErr)
                        fail("Unload answered " + codeText(r) + " instead of 0");
                    if (ASErr r = host_.reload(); r != kNoErr)
                        fail("Reload answered " + codeText(r) + " instead of 0");
                    break;
            }
        }
    }

    void runFlow(const Flow& flow) {
        const std::size_t artBefore = host_.document().topLevelArt().size();
        const std::size_t stylesBefore = host_.document().namedStyles().size();
        checksPreview_ = !faulted();
        runSteps(flow.steps);
        const std::size_t art = host_.document().topLevelArt().size() - artBefore;
        // However the host fails, each Go designs at most once: previews are taken back before the next is
        // built, and Go keeps a drawn preview as the result.
        // A preview the host's own undo failed to take back may stay beside them.
        const bool undoFailed = case_.fault && case_.fault->operation == "AIUndoSuite.UndoChanges";
        if (art > designsAsked_ + (undoFailed ? 1 : 0)) {
            const std::string n = std::to_string(designsAsked_);
            const std::string allowed = designsAsked_ == 0   ? "no Go on a record was sent, so none may stay"
                                        : designsAsked_ == 1 ? "one Go on a record makes at most one"
                                                             : n + " Go messages on a record make at most " + n;
            fail("the flow left " + std::to_string(art) + " new pieces of art where " + allowed +
                 " (previews piled up, or Go built beside one)");
        }
        if (faulted())
            return;
        // Without faults the flow must go exactly as scripted: each dialog the user cancels answers STOP.
        std::vector<bool> cancels;
        for (const auto& step : flow.steps)
            if (step.kind == Step::Kind::GetParameters)
                cancels.push_back(!step.actions.empty() && step.actions.back().kind == UserAction::Kind::Press &&
                                  step.actions.back().item == kADMCancelItemID);
        std::size_t dialogs = 0;
        for (const auto& m : sent_) {
            bool cancelled = false;
            if (m.name == "Get Parameters" && !m.nested && dialogs < cancels.size())
                cancelled = cancels[dialogs++];
            ASErr expected = cancelled ? kCanceledErr : kNoErr;
            if (m.result != expected)
                fail(std::string(m.nested ? "the nested " : "") + m.name + " answered " + codeText(m.result) +
                     " where a host that fails nothing expects " + codeText(expected));
        }
        // Without pattern swatches there is nothing to design from.
        if (!host_.document().patterns().empty() && art < designsAsked_)
            fail("the flow sent Go on a record " + std::to_string(designsAsked_) + " times but the plug-in made " +
                 (art == 0 ? std::string("no new art") : std::to_string(art) + " new pieces of art"));
        const std::size_t styles = host_.document().namedStyles().size() - stylesBefore;
        if (styles > designsAsked_)
            fail("the flow added " + std::to_string(styles) + " named styles where each design adds at most one");
        // What the user set in the dialog and confirmed is what the host keeps.
        const std::vector<uint32_t> record = recordWords();
        for (const auto& expected : flow.recordAfter) {
            auto word = parameterWordIndex(expected.substr(0, expected.find('=')));
            if (!word || record.empty())
                continue;
            if (std::string now = wordText(*word, record[*word]); now != expected)
                fail("after the flow the record holds " + now + " where the user left " + expected);
        }
    }

    void applyHostileWords() {
        auto* words = static_cast<unsigned char*>(*host_.parameters());
        for (const auto& [index, bits] : case_.record->words)
            std::memcpy(words + 4 * index, &bits, 4);
    }

    // The plug-in makes its record (the host closes the dialog at once), the host overwrites words of it,
    // then replays it through Go, or opens the dialog on it and goes through every handler.
    void hostileRecord() {
        runSteps({Step{Step::Kind::Startup, {}}, Step{Step::Kind::GetParameters, {UserAction::cancel()}}});
        if (host_.parameters() == nullptr || *host_.parameters() == nullptr) {
            fail("the plug-in made no parameter record to overwrite");
            return;
        }
        applyHostileWords();
        const std::string record = describeRecord(*case_.record);
        auto start = Clock::now();
        if (case_.record->route == HostileRecord::Route::Go) {
            const std::size_t artBefore = host_.document().topLevelArt().size();
            runSteps({Step{Step::Kind::Go, {}}});
            const std::size_t art = host_.document().topLevelArt().size() - artBefore;
            if (art > 1)
                fail("Go made " + std::to_string(art) + " pieces of art where it makes at most one (" + record +
                     ")");
        } else {
            // Opening the dialog is enough to bring the record inside the controls' ranges.
            if (getParameters({UserAction::ok()}) == kNoErr)
                for (const auto& fault :
                     checkRecordInRange(*host_.parameters(), host_.document().patterns().size()))
                    fail(fault + " (opened on " + record + ")");
            applyHostileWords();
            if (getParameters(handlerTour()) == kNoErr)
                for (const auto& fault :
                     checkRecordInRange(*host_.parameters(), host_.document().patterns().size()))
                    fail(fault + " (after every handler, on " + record + ")");
            runSteps({Step{Step::Kind::Go, {}}});
        }
        double seconds = secondsSince(start);
        if (seconds > options_.recordSeconds) {
            char text[64];
            std::snprintf(text, sizeof text, "%.2f s", seconds);
            fail(std::string("the record took ") + text + ", longer than " +
                 std::to_string(options_.recordSeconds).substr(0, 4) + " s (" + record + ")");
        }
        runSteps({Step{Step::Kind::Shutdown, {}}});
    }

    // Full cycles in one process: the host's live memory and this process's resident memory stay flat
    // after a warm-up. Each cycle must add one piece of art and at most one named style; the document is
    // then put back as it stood after the warm-up, as a user closing the result would, so that what the
    // design rightly keeps (and the host's copy of it for undo) does not hide a leak among its own growth.
    void endurance() {
        const int cycles = case_.cycles;
        const int warmUp = std::max(1, std::min(50, cycles / 10));
        std::size_t liveAtWarmUp = 0, residentAtWarmUp = 0;
        std::optional<Document> atWarmUp;
        const std::vector<Step> cycle = enduranceCycle();
        for (int i = 1; i <= cycles && outcome_.failures.empty(); ++i) {
            const std::size_t artBefore = host_.document().topLevelArt().size();
            const std::size_t stylesBefore = host_.document().namedStyles().size();
            runSteps(cycle);
            const std::string when = " (cycle " + std::to_string(i) + ")";
            for (const auto& fault : checkNothingHeld(host_.ledger()))
                fail(fault + when);
            for (const auto& fault : strayHandles())
                fail(fault + when);
            fail(checkViolations(host_.ledger()));
            const std::size_t art = host_.document().topLevelArt().size() - artBefore;
            const std::size_t styles = host_.document().namedStyles().size() - stylesBefore;
            if (art != 1)
                fail("a cycle made " + std::to_string(art) + " pieces of art where it makes one" + when);
            if (styles > 1)
                fail("a cycle added " + std::to_string(styles) + " named styles, more than one" + when);
            // The journal of every call and the list of messages would themselves grow without end.
            host_.journal().clear();
            host_.forgetHistory();
            if (i == warmUp) {
                liveAtWarmUp = host_.memory().blockCount() + host_.memory().handleCount();
                atWarmUp.emplace(host_.document());
                residentAtWarmUp = residentBytes();
            } else if (atWarmUp) {
                host_.document() = *atWarmUp;
            }
        }
        if (!outcome_.failures.empty())
            return;
        const std::size_t live = host_.memory().blockCount() + host_.memory().handleCount();
        const std::size_t resident = residentBytes();
        const auto later = static_cast<std::size_t>(cycles - warmUp);
        if (live != liveAtWarmUp)
            fail("the host's live memory blocks went from " + std::to_string(liveAtWarmUp) + " after " +
                 std::to_string(warmUp) + " cycles to " + std::to_string(live) + " after " +
                 std::to_string(cycles));
        // What stays is the allocator's slack: a leak of even a few hundred bytes a cycle exceeds it over the
        // cycles of level 3 and up.
        constexpr double kSlack = 4.0 * 1024 * 1024;
        const double grown = resident > residentAtWarmUp ? double(resident - residentAtWarmUp) : 0.0;
        // AddressSanitizer holds freed memory back in its quarantine, so resident memory grows by design;
        // its own leak and use-after-free checks stand in for this one.
        constexpr bool kResidentMeasurable = !kAddressSanitizer;
        if (kResidentMeasurable && resident != 0 && grown > kSlack)
            fail("resident memory grew by " + std::to_string(int(grown / 1024)) + " KiB over the last " +
                 std::to_string(later) + " cycles, while the document was put back after each");
        char note[200];
        std::snprintf(note, sizeof note, "%d cycles; live host blocks %zu after %d cycles and %zu at the end; ",
                      cycles, liveAtWarmUp, warmUp, live);
        outcome_.note = note;
        if (resident == 0 || residentAtWarmUp == 0) {
            outcome_.note += "resident memory could not be read";
        } else {
            std::snprintf(note, sizeof note, "resident memory %.1f MiB after warm-up, %.1f MiB at the end",
                          double(residentAtWarmUp) / 1048576.0, double(resident) / 1048576.0);
            outcome_.note += note;
        }
    }

    void finalChecks() {
        fail(checkViolations(host_.ledger()));
        if (shutDown_ && case_.cycles == 0) {
            fail(checkNothingHeld(host_.ledger(), refused()));
            fail(strayHandles());
        }
        if (host_.journal().entries().empty() && case_.cycles == 0)
            fail("the flow made no host call at all, so there was nothing to check");
        if (case_.fault && host_.journal().count(case_.fault->operation) < std::size_t(case_.fault->occurrence))
            fail("the flow called " + case_.fault->operation + " only " +
                 std::to_string(host_.journal().count(case_.fault->operation)) + " times, so call " +
                 std::to_string(case_.fault->occurrence) +
                 " never failed (the run went another way than the "
                 "flow's journal)");
        // A user action that could not be performed is a fault of the flow only when the host failed nothing.
        if (!faulted())
            for (const auto& failure : host_.failures())
                fail("the host reported: " + failure);
    }
};

}  // namespace

std::string CaseOutcome::toLine() const {
    nlohmann::json line = {{"failures", failures}, {"seconds", seconds}, {"note", note}, {"journal", journal}};
    nlohmann::json acquired = nlohmann::json::array();
    for (const auto& suite : suites)
        acquired.push_back({suite.name, suite.version});
    line["suites"] = acquired;
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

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

CaseOutcome executeCase(const Case& c, const ExecutionOptions& options) {
    try {
        return CaseRun(c, options).run();
    } catch (const std::exception& error) {
        CaseOutcome outcome;
        outcome.failures.push_back(std::string("the host could not be set up: ") + error.what());
        return outcome;
    }
}

}  // namespace simhost::validate
