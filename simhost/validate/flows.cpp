/*
 * Builds the scripted host sessions the validator runs. standardFlows holds hand-written message
 * sequences, controlFlows derives one flow per dialogControls entry, and findFlow looks up a name
 * across both. Dialog steps carry UserAction lists built from the page table, typedValue's inputs,
 * and wrappers such as ifOperable and changed that act on the dialog as it stands when the step
 * runs. Both flow lists are function-local statics built once by a lambda, so pointers into them
 * stay valid for the program's life.
 */
#include "flows.hpp"

#include <algorithm>

#include "dialog/dialog_toolkit.hpp"
#include "dialog_controls.hpp"
#include "product/settings_dialog.hpp"

namespace simhost::validate {

namespace {

using A = UserAction;

using product::kFrontRotateDrag;
using product::kFrontRotateField;
using product::kPatternBlendPopup;
using product::kPresetsPopup;
using product::kPreviewBox;
using product::kRepeatCountField;
using product::kShapeWidthField;
using product::kShuffleButton;
using product::kTumbleButton;
using product::kZoomField;

// The Settings page's check boxes of what a design leaves besides its shape, and the popup of the colour
// modification.
constexpr int32_t kCreateSymbolBox = 67, kNoPermanentStyleBox = 68, kColourPopup = 94;

// The items of every page a user can type into, tick or choose from, by page.
struct PageItems {
    const char* page;
    std::vector<int32_t> spinEdits;
    std::vector<int32_t> checkBoxes;
    std::vector<int32_t> popups;
    // Each drag button item paired with the point it is dragged to.
    std::vector<std::pair<int32_t, ADMPoint>> drags;
};

// Page order is the order in which fullSession and handlerTour visit pages, and each list's order
// is the order its actions are made. fullSession uses only the first spin edit and the last check
// box of each page.
const std::vector<PageItems>& pages() {
    static const std::vector<PageItems> kPages = {
        {"Front",
         {8, 9, 10, 11, 12, 13, 14, 15, 16},
         {54},
         {},
         {{160, {420, 250}}, {161, {380, 330}}, {164, {300, 200}}, {166, {520, 410}}}},
        {"Behind",
         {30, 31, 32, 33, 34, 35, 36, 37, 38},
         {62},
         {},
         {{162, {410, 260}}, {163, {350, 310}}, {165, {280, 190}}, {167, {600, 450}}}},
        {"Size", {4, 5, 6, 7, 39}, {}, {91}, {}},
        {"Tweak", {}, {}, {90, 93, 94, 96}, {}},
        {"Settings", {}, {50, 58, 51, 59, 57, 65, 56, 64, 55, 63, 52, 60, 53, 61, 66, 68, 67, 69, 70, 71}, {}, {}},
    };
    return kPages;
}

// A value typed into a spin edit: within every control's range, and not the default.
std::string typedValue(int32_t item) {
    // Items 8 and 30 get 3, item 39 gets 4, and items 4 and 5 get 320. Every other item gets 17
    // plus the item modulo 7, a value from 17 to 23: item 9 gives "19" and item 12 gives "22".
    switch (item) {
        case 8:
        case 30:
            return "3";
        case 39:
            return "4";
        case 4:
        case 5:
            return "320";
        default:
            return std::to_string(17 + item % 7);
    }
}

// Flows start with no recordAfter and no writes; callers set these on the returned Flow where
// needed.
Flow flow(std::string name, std::string description, std::vector<Step> steps, bool nested = false) {
    return Flow{std::move(name), std::move(description), std::move(steps), nested, {}};
}

Step message(Step::Kind kind) {
    return Step{kind, {}};
}

Step dialog(std::vector<UserAction> actions) {
    return Step{Step::Kind::GetParameters, std::move(actions)};
}

// The actions are taken by value and returned with last appended, so a shared vector such as
// unticked stays as it was.
std::vector<UserAction> ending(std::vector<UserAction> actions, UserAction last) {
    actions.push_back(std::move(last));
    return actions;
}

}  // namespace

// Every page, every kind of action, every popup and drag button; one spin edit and one check box per page
// is enough to run their handlers, and keeps the sweep, which repeats the session once per host call, short.
std::vector<UserAction> fullSession() {
    std::vector<UserAction> actions;
    actions.push_back(A::tick(kPreviewBox, true));
    actions.push_back(A::type(kZoomField, "150"));
    actions.push_back(A::choose(kPresetsPopup, "Color mix"));
    actions.push_back(A::press(kTumbleButton));
    actions.push_back(A::press(kShuffleButton));
    for (const auto& page : pages()) {
        actions.push_back(A::page(page.page));
        // Pages without spin edits or check boxes, such as Tweak, get only their popups and drags.
        if (!page.spinEdits.empty())
            actions.push_back(A::type(page.spinEdits.front(), typedValue(page.spinEdits.front())));
        if (!page.checkBoxes.empty())
            actions.push_back(A::tick(page.checkBoxes.back(), true));
        for (int32_t item : page.popups)
            actions.push_back(A::chooseIndex(item, 1 + item % 5));
        for (const auto& [item, point] : page.drags)
            actions.push_back(A::drag(item, point));
    }
    // Unticks item 71, the last Settings check box, which the page loop ticked, so this session
    // both sets and clears one box.
    actions.push_back(A::tick(pages().back().checkBoxes.back(), false));
    actions.push_back(A::move(30, 20));
    actions.push_back(A::page("Size"));
    return actions;
}

namespace {

// The record decides which items are enabled; a person operates only those.
UserAction ifOperable(UserAction action) {
    // The wrapped action is copied into the closure, and its item is looked up again when the step
    // runs. Enablement is therefore judged on the dialog as earlier actions left it. A missing,
    // hidden or disabled item is skipped without any sentence.
    return A::runWithToolkit([action](Dialog& dialog, DialogToolkit& toolkit) {
        const Item* item = dialog.item(action.item);
        if (item != nullptr && item->visible && item->enabled)
            action.perform(dialog, toolkit);
    });
}

}  // namespace

std::vector<UserAction> handlerTour() {
    std::vector<UserAction> actions;
    actions.push_back(A::tick(kPreviewBox, true));
    for (const auto& page : pages()) {
        actions.push_back(A::page(page.page));
        for (int32_t item : page.spinEdits)
            actions.push_back(ifOperable(A::type(item, typedValue(item))));
        for (int32_t item : page.checkBoxes)
            actions.push_back(ifOperable(A::tick(item, true)));
        // Popups are set to their first entry here, unlike the 1 plus item modulo 5 that
        // fullSession uses.
        for (int32_t item : page.popups)
            actions.push_back(ifOperable(A::chooseIndex(item, 0)));
        for (const auto& [item, point] : page.drags)
            actions.push_back(ifOperable(A::drag(item, point)));
    }
    actions.push_back(A::press(kShuffleButton));
    actions.push_back(A::ok());
    return actions;
}

std::vector<Step> withReloads(const std::vector<Step>& steps) {
    std::vector<Step> result;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // A Reload goes before every step except the first and any StoredRecord step. Example:
        // Startup, GetParameters, Go, Shutdown becomes Startup, Reload, GetParameters, Reload, Go,
        // Reload, Shutdown.
        if (i > 0 && steps[i].kind != Step::Kind::StoredRecord)
            result.push_back(message(Step::Kind::Reload));
        result.push_back(steps[i]);
    }
    return result;
}

std::vector<Step> enduranceCycle() {
    const std::vector<UserAction> session = {A::tick(kPreviewBox, true),
                                             A::choose(kPresetsPopup, "Color mix"),
                                             A::press(kTumbleButton),
                                             A::page("Size"),
                                             A::type(kRepeatCountField, "3"),
                                             A::page("Front"),
                                             A::drag(kFrontRotateDrag, {300, 200}),
                                             A::page("Tweak"),
                                             A::chooseIndex(kPatternBlendPopup, 2),
                                             A::move(4, -3),
                                             A::ok()};
    return withReloads(
        {message(Step::Kind::Startup), dialog(session), message(Step::Kind::Go), message(Step::Kind::Shutdown)});
}

const std::vector<Flow>& standardFlows() {
    using K = Step::Kind;
    // Built once on first call by an immediately invoked lambda; the push_back order is the order
    // in which the flows run.
    static const std::vector<Flow> kFlows = [] {
        std::vector<Flow> flows;
        flows.push_back(
            flow("startup-shutdown", "Startup, then Shutdown", {message(K::Startup), message(K::Shutdown)}));
        flows.push_back(flow("startup-twice", "Startup sent twice, then Shutdown",
                             {message(K::Startup), message(K::Startup), message(K::Shutdown)}));
        flows.push_back(
            flow("about", "the About box", {message(K::Startup), message(K::About), message(K::Shutdown)}));
        flows.push_back(flow("create-ok", "Get Parameters closed at once with OK (the record is made), then Go",
                             {message(K::Startup), dialog({A::ok()}), message(K::Go), message(K::Shutdown)}));
        flows.push_back(flow("create-cancel", "Get Parameters closed at once with Cancel",
                             {message(K::Startup), dialog({A::cancel()}), message(K::Shutdown)}));
        // dialog-ok uses this step list directly, and reloads uses it through withReloads, so both
        // run the same actions.
        std::vector<Step> session = {message(K::Startup), dialog(ending(fullSession(), A::ok())), message(K::Go),
                                     message(K::Shutdown)};
        flows.push_back(
            flow("dialog-ok", "a dialog session with Preview and actions of every kind, then OK and Go", session));
        flows.push_back(
            flow("dialog-cancel", "the same dialog session ending in Cancel",
                 {message(K::Startup), dialog(ending(fullSession(), A::cancel())), message(K::Shutdown)}));
        flows.push_back(flow("go-first", "Go before any Get Parameters, on no record",
                             {message(K::Startup), message(K::Go), message(K::Shutdown)}));
        Flow again =
            flow("again",
                 "Get Parameters with edits and OK, Go, Go again (the last filter repeated), then Get "
                 "Parameters on the record the host kept, edited and cancelled",
                 {message(K::Startup),
                  dialog({A::page("Size"), A::type(kRepeatCountField, "3"), A::page("Tweak"), A::move(-20, 10),
                          A::ok()}),
                  message(K::Go), message(K::Go),
                  dialog({A::page("Front"), A::type(kFrontRotateField, "45"), A::move(12, 8), A::cancel()}),
                  message(K::Shutdown)});
        // repeatCount=3 comes from the first dialog, which ends in OK. frontRotate=0 follows
        // because the 45 typed in the second dialog is cancelled.
        again.recordAfter = {"repeatCount=3", "activePage=4", "frontRotate=0", "previewDrawn=0",
                             "dialogBoundsSaved=1"};
        flows.push_back(std::move(again));
        flows.push_back(
            flow("replay-go", "Go on a stored record without a dialog (a replayed action)",
                 {message(K::Startup), message(K::StoredRecord), message(K::Go), message(K::Shutdown)}));
        flows.push_back(flow("reloads",
                             "the dialog session, OK and Go with Unload and Reload between every two messages",
                             withReloads(session)));
        flows.push_back(flow("nested",
                             "About and Get Parameters sent while the settings dialog is open, then OK and Go",
                             {message(K::Startup),
                              dialog({A::tick(kPreviewBox, true), A::press(kTumbleButton), A::page("Size"),
                                      A::type(kRepeatCountField, "3"), A::run({}) /* the nested messages */,
                                      A::type(kShapeWidthField, "250"), A::ok()}),
                              message(K::Go), message(K::Shutdown)},
                             true));
        // Unticking Preview leaves the last preview in sight; neither OK and Go nor Cancel may leave it
        // beside what they leave.
        const std::vector<UserAction> unticked = {A::tick(kPreviewBox, true), A::page("Size"),
                                                  A::type(kRepeatCountField, "3"), A::tick(kPreviewBox, false)};
        flows.push_back(
            flow("unticked-ok", "Preview ticked, a change, Preview unticked, then OK and Go",
                 {message(K::Startup), dialog(ending(unticked, A::ok())), message(K::Go), message(K::Shutdown)}));
        flows.push_back(flow("unticked-cancel", "Preview ticked, a change, Preview unticked, then Cancel",
                             {message(K::Startup), dialog(ending(unticked, A::cancel())), message(K::Shutdown)}));
        // What a design leaves besides its shape, each as its option asks: a symbol, no kept style,
        // recoloured swatches.
        flows.push_back(flow("options", "a symbol, no permanent style and a colour modification asked for, OK, Go",
                             {message(K::Startup),
                              dialog({A::tick(kPreviewBox, true), A::page("Settings"),
                                      A::tick(kCreateSymbolBox, true), A::tick(kNoPermanentStyleBox, true),
                                      A::page("Tweak"), A::chooseIndex(kColourPopup, 5), A::ok()}),
                              message(K::Go), message(K::Shutdown)}));
        return flows;
    }();
    return kFlows;
}

namespace {

// Changes a control to a value it does not hold, as a person would: a check box toggled, the popup's next
// entry, a spin edit typed.
UserAction changed(const DialogControl& control) {
    const int32_t item = control.item;
    // The Popup case leaves the switch for the return below, which also serves any Kind the switch
    // does not list.
    switch (control.kind) {
        case DialogControl::Kind::SpinEdit:
            return A::type(item, typedValue(item));
        case DialogControl::Kind::CheckBox:
            return A::runWithToolkit([item](Dialog& dialog, DialogToolkit& toolkit) {
                const Item* box = dialog.item(item);
                // The box is read when the step runs and ticked to the opposite value; a missing
                // box is ticked true.
                A::tick(item, box == nullptr || !box->booleanValue()).perform(dialog, toolkit);
            });
        case DialogControl::Kind::Popup:
            break;
    }
    return A::runWithToolkit([item](Dialog& dialog, DialogToolkit& toolkit) {
        const Item* popup = dialog.item(item);
        const ItemList* list = popup == nullptr ? nullptr : popup->list();
        // The next index wraps: active 2 in a three-entry list gives 0, and active 0 gives 1. A
        // missing popup, a missing list or an empty list gives 0.
        const int32_t next = list == nullptr || list->size() == 0 ? 0 : (list->activeIndex() + 1) % list->size();
        A::chooseIndex(item, next).perform(dialog, toolkit);
    });
}

}  // namespace

const std::vector<Flow>& controlFlows() {
    using K = Step::Kind;
    static const std::vector<Flow> kFlows = [] {
        std::vector<Flow> flows;
        // One flow per control, in dialogControls order, named "control-" plus the word (e.g.
        // "control-repeatCount"), so findFlow finds it by word.
        for (const auto& control : dialogControls()) {
            // The first dialog ends in OK so the record holds what the dialog reads before the
            // single change. The second dialog opens the control's page first, so the control is
            // on screen when changed.
            const std::string page(control.page), word(control.word);
            // Preview unticked keeps the second dialog to reading controls, without a preview to build.
            Flow f =
                flow("control-" + word,
                     "changing item " + std::to_string(control.item) + " on the " + page + " page alone",
                     {message(K::Startup), dialog({A::tick(kPreviewBox, false), A::ok()}), message(K::Go),
                      dialog({A::page(page), changed(control), A::ok()}), message(K::Go), message(K::Shutdown)});
            // The one record word the second dialog may change besides the bookkeeping words.
            f.writes = word;
            flows.push_back(std::move(f));
        }
        return flows;
    }();
    return kFlows;
}

const Flow* findFlow(std::string_view name) {
    // Standard flows are searched before control flows, and the first name match wins. The result
    // points into the static vectors and is null when no flow has the name.
    for (const auto* flows : {&standardFlows(), &controlFlows()})
        for (const auto& f : *flows)
            if (f.name == name)
                return &f;
    return nullptr;
}

}  // namespace simhost::validate
