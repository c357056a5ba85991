#include "checks.hpp"

#include <algorithm>
#include <cstdio>

#include "core/sanitizers.hpp"
#include "dialog/dialog_toolkit.hpp"
#include "dialog_controls.hpp"
#include "document/document.hpp"
#include "document_checks.hpp"
#include "held_checks.hpp"
#include "host/host.hpp"
#include "hostile_records.hpp"
#include "product/parameter_record.hpp"
#include "record_checks.hpp"
#include "report/document_json.hpp"

namespace simhost::validate {

namespace {

using Sentences = std::vector<std::string>;

bool faulted(const Case& c) {
    return c.fault.has_value() || c.missing.has_value();
}

// The host's own undo failing is the one way the plug-in cannot take its preview back.
bool undoFailed(const Case& c) {
    return c.fault && c.fault->operation == "AIUndoSuite.UndoChanges";
}

std::size_t artMade(const CheckView& view) {
    return view.host.document().topLevelArt().size() - view.artBefore;
}

std::size_t stylesAdded(const CheckView& view) {
    return view.host.document().namedStyles().size() - view.stylesBefore;
}

ResultRule ruleFor(const Case& c, Step::Kind kind) {
    ResultRule rule;
    rule.mayCancel = kind == Step::Kind::GetParameters;
    if (c.fault)
        rule.injected = c.fault->code;
    rule.suiteMissing = c.missing.has_value();
    rule.reportMayBeMissing =
        c.missing.has_value() || (c.fault && c.fault->operation == "SPBasicSuite.AcquireSuite");
    return rule;
}

// What the host's fault leaves with the plug-in without its doing: a refused release, or a Shutdown whose
// acquisition of the suite that frees the globals block was refused.
std::string refused(const CheckView& view) {
    if (view.c.fault && !refusedKind(view.c.fault->operation).empty())
        return refusedKind(view.c.fault->operation);
    return view.run.lastShutdownFailed && faulted(view.c) ? "block" : "";
}

// Handles the plug-in made that no filter message gave the host as its record. (A Get Parameters nested in
// another is given no record, since the outer one has not handed its record back yet; the record it makes
// is the host's to lose.)
Sentences strayHandles(const CheckView& view) {
    std::size_t kept = 0;
    for (AIMdMemoryHandle handle : view.run.keptHandles)
        kept += handle != nullptr && view.host.memory().isHandle(handle) ? 1 : 0;
    return checkHandlesHeld(view.host.memory().handleCount() - kept);
}

Sentences during(Sentences faults, const std::string& when) {
    for (auto& fault : faults)
        fault += when;
    return faults;
}

std::string cycleText(const CheckView& view) {
    return " (cycle " + std::to_string(view.cycle) + ")";
}

// Get Parameters and the record it leaves: the answer must keep the promise it makes about both.
Sentences parametersPromise(const CheckView& view) {
    if (view.message.kind != Step::Kind::GetParameters)
        return {};
    ParametersRequest request;
    request.nested = view.message.sent->nested;
    request.result = view.message.sent->result;
    const auto& entries = view.host.journal().entries();
    const std::string settings = std::string("\"") + kSettingsDialogName + "\"";
    for (std::size_t i = view.message.journalAt; i < entries.size(); ++i)
        request.dialogAsked = request.dialogAsked || (entries[i].operation == "ADMDialogSuite.Modal" &&
                                                      entries[i].arguments.starts_with(settings));
    // A nested dialog closes before the one it was opened from: the last one shown is this call's own.
    const auto& shown = view.host.shown();
    for (std::size_t i = view.message.shownAt; i < shown.size(); ++i)
        if (shown[i].name == kSettingsDialogName)
            request.dialogClosedWith = shown[i].result;
    AIMdMemoryHandle record = view.host.parameters();
    request.recordMissing = record == nullptr;
    request.recordIsHandle = record != nullptr && view.host.memory().isHandle(record);
    request.recordBytes = request.recordIsHandle ? view.host.memory().handleSize(record) : 0;
    return checkParametersPromise(request);
}

// Without faults the flow must go exactly as scripted: each dialog the user cancels answers STOP.
Sentences answersAsScripted(const CheckView& view) {
    if (faulted(view.c))
        return {};
    std::vector<bool> cancels;
    for (const auto& step : view.run.flow->steps)
        if (step.kind == Step::Kind::GetParameters)
            cancels.push_back(!step.actions.empty() && step.actions.back().kind == UserAction::Kind::Press &&
                              step.actions.back().item == kADMCancelItemID);
    Sentences faults;
    std::size_t dialogs = 0;
    for (const auto& m : view.run.sent) {
        bool cancelled = false;
        if (m.name == "Get Parameters" && !m.nested && dialogs < cancels.size())
            cancelled = cancels[dialogs++];
        ASErr expected = cancelled ? kCanceledErr : kNoErr;
        if (m.result != expected)
            faults.push_back(std::string(m.nested ? "the nested " : "") + m.name + " answered " +
                             codeText(m.result) + " where a host that fails nothing expects " +
                             codeText(expected));
    }
    return faults;
}

// What the user set in the dialog and confirmed is what the host keeps.
Sentences recordAsLeft(const CheckView& view) {
    if (faulted(view.c))
        return {};
    Sentences faults;
    const std::vector<uint32_t> record = recordWords(view.host);
    for (const auto& expected : view.run.flow->recordAfter) {
        auto word = parameterWordIndex(expected.substr(0, expected.find('=')));
        if (!word || record.empty())
            continue;
        if (std::string now = wordText(*word, record[*word]); now != expected)
            faults.push_back("after the flow the record holds " + now + " where the user left " + expected);
    }
    return faults;
}

uint32_t wordOf(const std::vector<uint32_t>& record, std::string_view name) {
    return record[*parameterWordIndex(name)];
}

// A Go's design against the options of the record it was made from: a symbol only when asked, a kept style
// unless asked not to, swatches recoloured only with a colour modification.
Sentences designAsAsked(const CheckView& view) {
    if (view.message.kind != Step::Kind::Go || view.message.sent->nested || view.message.sent->result != kNoErr ||
        view.run.flow == nullptr || faulted(view.c))
        return {};
    const std::vector<uint32_t> record = recordWords(view.host);
    if (record.empty())
        return {};
    const Document& document = view.host.document();
    const DesignStart& start = view.run.design;
    auto added = [](std::size_t now, std::size_t before) { return now > before ? now - before : 0; };
    DesignLeftovers left;
    left.designs = added(document.topLevelArt().size(), start.art);
    left.symbols = added(document.symbols().size(), start.symbols);
    left.styles = added(document.namedStyles().size(), start.styles);
    left.swatchesChanged = swatchColours(document) != start.swatches;
    left.createSymbol = wordOf(record, "createSymbol") != 0;
    left.noPermanentStyle = wordOf(record, "noPermanentStyle") != 0;
    left.colorModification = static_cast<int32_t>(wordOf(record, "colorModification"));
    return checkDesignLeftovers(left);
}

// The one control a control flow's dialog touched changes its own word and, besides the dialog's
// bookkeeping, no other.
Sentences controlWritesItsWord(const CheckView& view) {
    const Flow* flow = view.run.flow;
    if (flow == nullptr || flow->writes.empty() || faulted(view.c) || view.dialog.result != kNoErr ||
        view.dialog.recordBefore.empty())
        return {};
    const std::vector<uint32_t>& before = view.dialog.recordBefore;
    const std::vector<uint32_t> after = recordWords(view.host);
    if (after.size() != before.size())
        return {};
    const std::size_t own = *parameterWordIndex(flow->writes);
    Sentences faults;
    if (after[own] == before[own])
        faults.push_back(flow->description + " left its word " + wordText(own, after[own]) + " as it was");
    for (std::size_t i = 0; i < after.size(); ++i)
        if (i != own && after[i] != before[i] && !dialogBookkeeping(kParameterRecord[i].name))
            faults.push_back(flow->description + " changed " + std::string(kParameterRecord[i].name) +
                             ", another control's word, too: " + wordText(i, before[i]) + " became " +
                             wordText(i, after[i]));
    return faults;
}

// Host calls whose failure leaves the message nothing to do but answer with it: the suites of its bracket,
// Startup's block and registration, the record's making, and the undo a confirmed or cancelled dialog asks
// after it closed. (A preview's failures stay in the dialog, and Go answers 0 whatever its build met.)
bool mustPassOn(Step::Kind kind, std::string_view operation, bool afterDialog) {
    if (operation == "SPBasicSuite.AcquireSuite")
        return true;
    switch (kind) {
        case Step::Kind::Startup:
            return operation == "SPBlocksSuite.AllocateBlock" || operation == "AIFilterSuite.AddFilter" ||
                   operation == "AIFilterSuite.GetFilterMenuItem" ||
                   operation == "AIMenuSuite.UpdateMenuItemAutomatically";
        case Step::Kind::GetParameters:
            return operation == "AIMdMemorySuite.MdMemoryNewHandle" ||
                   (operation == "AIUndoSuite.UndoChanges" && afterDialog);
        default:
            return false;
    }
}

Sentences failurePassedOn(const CheckView& view) {
    const SentMessage& sent = *view.message.sent;
    if (!view.c.fault || sent.result != kNoErr || sent.nested || (view.run.flow && view.run.flow->nested))
        return {};
    const PlannedFault& fault = *view.c.fault;
    const auto& entries = view.host.journal().entries();
    std::optional<std::size_t> struck;
    int seen = 0;
    for (std::size_t i = 0; i < entries.size() && !struck; ++i)
        if (entries[i].operation == fault.operation && ++seen == fault.occurrence)
            struck = i;
    if (!struck || *struck < view.message.journalAt)
        return {};
    const auto& ends = view.host.record().modalEnds();
    const bool afterDialog = std::any_of(
        ends.begin(), ends.end(), [&](std::size_t end) { return end > view.message.journalAt && end <= *struck; });
    if (!mustPassOn(view.message.kind, fault.operation, afterDialog))
        return {};
    return {sent.name + " answered 0 after the host failed " + fault.operation + " (call " +
            std::to_string(fault.occurrence) + ") with " + codeText(fault.code) +
            ": a failure reported as success and told to no one"};
}

Sentences residentMemoryFlat(const CheckView& view) {
    const EnduranceFigures& e = view.endurance;
    // What stays is the allocator's slack: a leak of even a few hundred bytes a cycle exceeds it over the
    // cycles of level 3 and up.
    constexpr double kSlack = 4.0 * 1024 * 1024;
    const double grown = e.resident > e.residentAtWarmUp ? double(e.resident - e.residentAtWarmUp) : 0.0;
    // AddressSanitizer holds freed memory back in its quarantine, so resident memory grows by design;
    // its own leak and use-after-free checks stand in for this one.
    constexpr bool kResidentMeasurable = !kAddressSanitizer;
    if (!kResidentMeasurable || e.resident == 0 || grown <= kSlack)
        return {};
    return {"resident memory grew by " + std::to_string(int(grown / 1024)) + " KiB over the last " +
            std::to_string(static_cast<std::size_t>(e.cycles - e.warmUp)) +
            " cycles, while the document was put back after each"};
}

Sentences none() {
    return {};
}

Sentences when(bool found, std::string sentence) {
    if (!found)
        return none();
    return {std::move(sentence)};
}

}  // namespace

const std::vector<Check>& allChecks() {
    using M = Moment;
    static const std::vector<Check> kChecks = {
        // Each message.
        {"answer and error report", 1, M::AfterMessage,
         [](const CheckView& v) { return checkMessage(*v.message.sent, ruleFor(v.c, v.message.kind)); }},
        // The host keeps the record's handle for the filter: a plug-in that puts a new one in place of the one
        // it was given loses the record and its settings.
        {"the record's handle stays", 1, M::AfterMessage,
         [](const CheckView& v) {
             const bool filter = v.message.kind == Step::Kind::Go || v.message.kind == Step::Kind::GetParameters;
             const AIMdMemoryHandle given = v.message.recordGiven;
             return when(filter && given != nullptr && v.host.parameters() != given,
                         v.message.sent->name +
                             " put a new parameters handle in place of the record the host gave it, whose "
                             "settings are lost with it");
         }},
        {"Get Parameters keeps its promise", 1, M::AfterMessage, parametersPromise},
        {"a failed host call is passed on", 2, M::AfterMessage, failurePassedOn},
        {"a design leaves what its options ask", 1, M::AfterMessage, designAsAsked},
        // Neither message involves a host suite: they answer 0 whatever the host does.
        {"Unload answers 0", 1, M::AfterReload,
         [](const CheckView& v) {
             return when(v.unloadResult != kNoErr,
                         "Unload answered " + codeText(v.unloadResult) + " instead of 0");
         }},
        {"Reload answers 0", 1, M::AfterReload,
         [](const CheckView& v) {
             return when(v.reloadResult != kNoErr,
                         "Reload answered " + codeText(v.reloadResult) + " instead of 0");
         }},

        // A Get Parameters the user operated.
        // With Preview ticked the dialog shows its result in the document, and OK leaves it there for Go.
        {"the preview is one design", 1, M::AfterGetParameters,
         [](const CheckView& v) {
             if (v.run.flow == nullptr || faulted(v.c) || v.dialog.result != kNoErr)
                 return none();
             const std::vector<uint32_t> record = recordWords(v.host);
             const std::size_t art = artMade(v);
             return when(!record.empty() && record[*parameterWordIndex("preview")] == 1 &&
                             !v.host.document().patterns().empty() && art != 1,
                         "Get Parameters answered 0 with Preview ticked but left " + std::to_string(art) +
                             " new pieces of art in the document where the preview is one");
         }},
        {"a failed Get Parameters leaves the document", 1, M::AfterGetParameters,
         [](const CheckView& v) {
             if (v.dialog.result == kNoErr || undoFailed(v.c))
                 return none();
             return checkDocumentUnchanged(v.dialog.documentBefore, documentSnapshot(v.host),
                                           "a Get Parameters that answered " + codeText(v.dialog.result));
         }},
        {"Cancel restores the record", 1, M::AfterGetParameters,
         [](const CheckView& v) {
             if (v.dialog.result != kCanceledErr)
                 return none();
             return checkRecordRestored(v.dialog.recordBefore,
                                        recordWords(v.host).empty() ? nullptr : *v.host.parameters());
         }},
        {"each control writes its own word", 1, M::AfterGetParameters, controlWritesItsWord},
        // Opening the dialog is enough to bring a hostile record inside the controls' ranges.
        {"the dialog brings a record in range", 1, M::AfterHostileDialog,
         [](const CheckView& v) {
             if (v.dialog.result != kNoErr)
                 return none();
             return during(checkRecordInRange(*v.host.parameters(), v.host.document().patterns().size()),
                           " (" + std::string(v.dialog.stage) + " " + describeRecord(*v.c.record) + ")");
         }},

        // A flow. However the host fails, each Go designs at most once: previews are taken back before the
        // next is built, and Go keeps a drawn preview as the result. A preview the host's own undo failed to
        // take back may stay beside them.
        {"no design piles up", 1, M::AfterFlow,
         [](const CheckView& v) {
             const std::size_t art = artMade(v), designs = v.run.designsAsked;
             if (art <= designs + (undoFailed(v.c) ? 1 : 0))
                 return none();
             const std::string n = std::to_string(designs);
             const std::string allowed = designs == 0   ? "no Go on a record was sent, so none may stay"
                                         : designs == 1 ? "one Go on a record makes at most one"
                                                        : n + " Go messages on a record make at most " + n;
             return Sentences{"the flow left " + std::to_string(art) + " new pieces of art where " + allowed +
                              " (previews piled up, or Go built beside one)"};
         }},
        {"answers as scripted", 1, M::AfterFlow, answersAsScripted},
        // However the host failed, what the plug-in wrote into the document is a number in its place.
        {"the document's numbers in place", 1, M::AfterFlow,
         [](const CheckView& v) { return checkDocumentNumbers(documentSnapshot(v.host), " after the flow"); }},
        // Without pattern swatches there is nothing to design from.
        {"every Go designs", 1, M::AfterFlow,
         [](const CheckView& v) {
             const std::size_t art = artMade(v), designs = v.run.designsAsked;
             return when(!faulted(v.c) && !v.host.document().patterns().empty() && art < designs,
                         "the flow sent Go on a record " + std::to_string(designs) +
                             " times but the plug-in made " +
                             (art == 0 ? std::string("no new art") : std::to_string(art) + " new pieces of art"));
         }},
        {"a named style per design at most", 1, M::AfterFlow,
         [](const CheckView& v) {
             const std::size_t styles = stylesAdded(v);
             return when(
                 !faulted(v.c) && styles > v.run.designsAsked,
                 "the flow added " + std::to_string(styles) + " named styles where each design adds at most one");
         }},
        {"the record as the user left it", 1, M::AfterFlow, recordAsLeft},

        // A hostile record.
        {"a record to overwrite", 1, M::AfterRecordMade,
         [](const CheckView& v) {
             return when(v.host.parameters() == nullptr || *v.host.parameters() == nullptr,
                         "the plug-in made no parameter record to overwrite");
         }},
        {"Go designs once on a hostile record", 1, M::AfterHostileRoute,
         [](const CheckView& v) {
             const std::size_t art = artMade(v);
             return when(v.c.record->route == HostileRecord::Route::Go && art > 1,
                         "Go made " + std::to_string(art) + " pieces of art where it makes at most one (" +
                             describeRecord(*v.c.record) + ")");
         }},
        {"a hostile record designs in place", 1, M::AfterHostileRoute,
         [](const CheckView& v) {
             return checkDocumentNumbers(documentSnapshot(v.host), " (" + describeRecord(*v.c.record) + ")");
         }},
        {"a hostile record is quick", 1, M::AfterHostileRoute,
         [](const CheckView& v) {
             if (v.seconds <= v.secondsAllowed)
                 return none();
             char text[64];
             std::snprintf(text, sizeof text, "%.2f s", v.seconds);
             return Sentences{std::string("the record took ") + text + ", longer than " +
                              std::to_string(v.secondsAllowed).substr(0, 4) + " s (" +
                              describeRecord(*v.c.record) + ")"};
         }},

        // Endurance: each cycle must leave nothing held, add one piece of art and at most one named style.
        {"nothing held after a cycle", 1, M::AfterEnduranceCycle,
         [](const CheckView& v) { return during(checkNothingHeld(v.host.ledger()), cycleText(v)); }},
        {"no stray handle after a cycle", 1, M::AfterEnduranceCycle,
         [](const CheckView& v) { return during(strayHandles(v), cycleText(v)); }},
        {"no bad handle in a cycle", 1, M::AfterEnduranceCycle,
         [](const CheckView& v) { return checkViolations(v.host.ledger()); }},
        {"one design per cycle", 1, M::AfterEnduranceCycle,
         [](const CheckView& v) {
             const std::size_t art = artMade(v);
             return when(art != 1, "a cycle made " + std::to_string(art) + " pieces of art where it makes one" +
                                       cycleText(v));
         }},
        {"a named style per cycle at most", 1, M::AfterEnduranceCycle,
         [](const CheckView& v) {
             const std::size_t styles = stylesAdded(v);
             return when(styles > 1, "a cycle added " + std::to_string(styles) + " named styles, more than one" +
                                         cycleText(v));
         }},
        // After the warm-up the host's live memory and this process's resident memory stay flat.
        {"live host memory flat", 1, M::AfterEndurance,
         [](const CheckView& v) {
             const EnduranceFigures& e = v.endurance;
             return when(e.live != e.liveAtWarmUp,
                         "the host's live memory blocks went from " + std::to_string(e.liveAtWarmUp) + " after " +
                             std::to_string(e.warmUp) + " cycles to " + std::to_string(e.live) + " after " +
                             std::to_string(e.cycles));
         }},
        {"resident memory flat", 1, M::AfterEndurance, residentMemoryFlat},

        // The case's end.
        {"no bad handle", 1, M::AfterCase, [](const CheckView& v) { return checkViolations(v.host.ledger()); }},
        {"nothing held after Shutdown", 1, M::AfterCase,
         [](const CheckView& v) {
             if (!v.run.shutDown || v.c.cycles != 0)
                 return none();
             return checkNothingHeld(v.host.ledger(), refused(v));
         }},
        {"no stray handle after Shutdown", 1, M::AfterCase,
         [](const CheckView& v) { return v.run.shutDown && v.c.cycles == 0 ? strayHandles(v) : none(); }},
        {"host calls made", 1, M::AfterCase,
         [](const CheckView& v) {
             return when(v.host.journal().entries().empty() && v.c.cycles == 0,
                         "the flow made no host call at all, so there was nothing to check");
         }},
        // Fault cases begin at level 2.
        {"the planned fault struck", 2, M::AfterCase,
         [](const CheckView& v) {
             if (!v.c.fault)
                 return none();
             const std::size_t calls = v.host.journal().count(v.c.fault->operation);
             return when(calls < std::size_t(v.c.fault->occurrence),
                         "the flow called " + v.c.fault->operation + " only " + std::to_string(calls) +
                             " times, so call " + std::to_string(v.c.fault->occurrence) +
                             " never failed (the run went another way than the flow's journal)");
         }},
        // A user action that could not be performed is a fault of the flow only when the host failed nothing.
        {"the host reported nothing", 1, M::AfterCase,
         [](const CheckView& v) {
             Sentences faults;
             if (!faulted(v.c))
                 for (const auto& failure : v.host.failures())
                     faults.push_back("the host reported: " + failure);
             return faults;
         }},
    };
    return kChecks;
}

std::vector<std::string> runChecks(const std::vector<Check>& checks, Moment moment, const CheckView& view) {
    Sentences found;
    for (const auto& check : checks)
        if (check.moment == moment)
            for (auto& sentence : check.fn(view))
                found.push_back(std::move(sentence));
    return found;
}

}  // namespace simhost::validate
