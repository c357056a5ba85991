// The dialog toolkit's suites (ADM Basic, Dialog, Item, Icon, Notifier, List, Entry, Tracker): C tables over the
// DialogToolkit model and the plug-in's string lists. Every operation journals its call,
// checks the handles it is given (a stale or foreign one is a ledger violation answered with a neutral
// value), and lets no exception into the plug-in's frames.
#include <algorithm>
#include <concepts>
#include <cstring>
#include <exception>
#include <sstream>
#include <string>
#include <utility>

#include "core/ledger.hpp"
#include "core/run_record.hpp"
#include "core/suite_registry.hpp"
#include "dialog/dialog_toolkit.hpp"
#include "loader/plugin_module.hpp"
#include "resources/resource_set.hpp"
#include "suite_call.hpp"
#include "suites.hpp"

namespace simhost {

namespace {

// Every suite function reaches the dialog model through the shared suite context, so dialogs,
// items, lists, entries and trackers made by one call are found by the next.
DialogToolkit& toolkit() {
    return suiteContext().dialogs;
}

// The ledger message tells a null handle from a non-null one the toolkit did not know, e.g.
// "ADMDialogSuite.GetItem: null dialog (…)" against "…: stale or foreign dialog (…)", followed by
// the handle's address text.
void violation(const char* operation, const char* kind, const void* handle) {
    suiteContext().ledger.violation(std::string(operation) + ": " + (handle ? "stale or foreign " : "null ") +
                                    kind + " (" + addressText(handle) + ")");
}

// What the toolkit found for a reference, with a violation recorded when it found nothing.
template <typename Found, typename Ref>
Found* checked(Found* found, const char* operation, const char* kind, Ref ref) {
    // The lookup result passes through unchanged, and callers test it for null and answer with
    // their neutral value. One helper therefore records the violation for every kind of handle.
    if (found == nullptr)
        violation(operation, kind, ref);
    return found;
}

// These five lookups differ only in the toolkit table they search and the kind named in a
// violation. Each returns null, after recording the violation, for a handle its table does not
// hold.
Dialog* dialogOf(ADMDialogRef ref, const char* operation) {
    return checked(toolkit().findDialog(ref), operation, "dialog", ref);
}

Item* itemOf(ADMItemRef ref, const char* operation) {
    return checked(toolkit().findItem(ref), operation, "dialog item", ref);
}

ItemList* listOf(ADMListRef ref, const char* operation) {
    return checked(toolkit().findList(ref), operation, "list", ref);
}

ListEntry* entryOf(ADMEntryRef ref, const char* operation) {
    return checked(toolkit().findEntry(ref), operation, "list entry", ref);
}

const TrackEvent* trackerOf(ADMTrackerRef ref, const char* operation) {
    return checked(toolkit().findTracker(ref), operation, "tracker", ref);
}

// Journal arguments name items by id ("8"); a handle the toolkit does not know shows as "?".
std::string itemText(ADMItemRef ref) {
    // Unlike the checked lookups above, the journal helpers look the handle up without recording
    // anything. The operation's own check then records a bad handle once.
    Item* item = toolkit().findItem(ref);
    return item ? std::to_string(item->id()) : std::string("?");
}

std::string dialogText(ADMDialogRef ref) {
    Dialog* dialog = toolkit().findDialog(ref);
    return dialog ? "\"" + dialog->name() + "\"" : std::string("?");
}

// Stream formatting writes six significant digits without trailing zeros, e.g. 2.5 rather than
// to_string's "2.500000", so float arguments stay short in the journal.
std::string number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Edges are written in left, top, right, bottom order, e.g. "10 20 110 80". A missing rectangle
// shows as "null" so the call can still be journalled before it is refused.
std::string rectText(const ADMRect* r) {
    if (r == nullptr)
        return "null";
    return std::to_string(r->left) + " " + std::to_string(r->top) + " " + std::to_string(r->right) + " " +
           std::to_string(r->bottom);
}

// ---- ADM Basic Suite

// Tests vary the string lists through the overrides; everything else comes from the plug-in's resources.
std::string indexString(SuiteContext& context, int32_t listID, int32_t index) {
    // Overrides are keyed by the sum of list and index, so list 16000 with index 3 looks up 16003.
    // Any list and index adding up to the same key get the same override.
    const int32_t id = listID + index;
    if (auto it = context.stringOverrides.find(id); it != context.stringOverrides.end())
        return it->second;
    // With no override and no plug-in loaded, the string is empty rather than an error.
    if (context.plugin == nullptr)
        return {};
    return context.plugin->resources().indexString(listID, index);
}

ASErr HOSTAPI GetIndexString(SPPluginRef plugin, int32_t listID, int32_t index, char* buffer, int32_t maxLength) {
    SuiteContext& context = suiteContext();
    // A non-zero result from recordCall is an injected fault, returned before any argument is
    // examined.
    if (ASErr fault =
            recordCall("ADMBasicSuite.GetIndexString",
                       std::to_string(listID) + ", " + std::to_string(index) + ", " + std::to_string(maxLength)))
        return fault;
    // The plug-in reference is checked only after journalling, so a call with a bad reference
    // still appears in the journal.
    if (!checkPluginRef(plugin, "ADMBasicSuite.GetIndexString"))
        return kBadParameterErr;
    if (buffer == nullptr || maxLength < 0) {
        context.ledger.violation("ADMBasicSuite.GetIndexString: null buffer or negative length");
        return kBadParameterErr;
    }
    const std::string text = indexString(context, listID, index);
    // Text longer than maxLength is cut. For example, "Hello" with maxLength 3 copies "Hel" and
    // writes the terminator at buffer[3], while maxLength 0 yields an empty string.
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(maxLength));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return kNoErr;
}

void HOSTAPI MessageAlert(const char* text) {
    SuiteContext& context = suiteContext();
    // A null text becomes an empty alert rather than a violation.
    std::string shown = text ? text : "";
    recordCall("ADMBasicSuite.MessageAlert", shown);
    // The alert is added to the run record as a shown dialog of kind "alert" that carries its
    // text, so reports list it among the dialogs.
    context.record.show(ShownDialog{"alert", 0, {shown}, kADMDefaultItemID});
}

// Functions in each table follow the suite structure's member order. Reordering the entries would
// bind the plug-in's calls to the wrong functions.
constexpr ADMBasicSuite kToolkitBasicSuite = {GetIndexString, MessageAlert};

// ---- ADM Dialog Suite

int32_t HOSTAPI Modal(SPPluginRef plugin, const char* name, int32_t dialogID, int32_t style,
                      ADMDialogInitProc initProc, ADMUserData data) {
    constexpr const char* op = "ADMDialogSuite.Modal";
    // The answer is -1 when the call is faulted or when anything throws inside the body.
    return guarded(op, int32_t{-1}, [&]() -> int32_t {
        std::string arguments = (name ? "\"" + std::string(name) + "\"" : std::string("null")) + ", " +
                                std::to_string(dialogID) + ", " + std::to_string(style);
        if (recordCall(op, arguments) != kNoErr)
            return -1;
        const SuiteContext& context = suiteContext();
        // A foreign plug-in reference is only recorded, and the dialog still runs. With no plug-in
        // loaded there is nothing to compare against, so the check is skipped.
        if (context.plugin != nullptr && plugin != context.pluginRef)
            context.ledger.violation(std::string(op) + ": foreign plug-in reference");
        // The toolkit runs the dialog with the plug-in's init procedure and data, and its result
        // is passed back to the plug-in unchanged.
        const int32_t closedBy = toolkit().modal(name, dialogID, style, initProc, data);
        // The run record is given the journal's length at the moment the dialog returns, which
        // marks where the dialog's calls end in the journal.
        context.record.modalEnded(context.journal.entries().size());
        return closedBy;
    });
}

ADMItemRef HOSTAPI CreateItem(ADMDialogRef dialogRef, int32_t itemID, const char* itemType, const ADMRect* bounds,
                              ADMItemInitProc initProc, ADMUserData data) {
    constexpr const char* op = "ADMDialogSuite.CreateItem";
    return guarded(op, ADMItemRef{nullptr}, [&]() -> ADMItemRef {
        // The fault result is kept rather than returned at once. The dialog is still looked up, so
        // a stale handle is recorded even on a faulted call, and either condition then ends the
        // call with null.
        ASErr fault = recordCall(op, [&] {
            return dialogText(dialogRef) + ", " + std::to_string(itemID) + ", " + (itemType ? itemType : "null") +
                   ", " + rectText(bounds);
        });
        Dialog* dialog = dialogOf(dialogRef, op);
        if (fault != kNoErr || dialog == nullptr)
            return nullptr;
        if (bounds == nullptr) {
            suiteContext().ledger.violation(std::string(op) + ": null bounds");
            return nullptr;
        }
        // A null or unrecognised item type is refused with null and no violation.
        auto kind = itemType ? itemKindFromType(itemType) : std::nullopt;
        // An id of -1 skips the duplicate check, so any number of items may share it. Any other id
        // already in the dialog makes the call return null and leaves the existing item alone.
        if (!kind || (itemID != -1 && dialog->item(itemID) != nullptr))
            return nullptr;
        Item& item = dialog->createItem(itemID, *kind, *bounds);
        // The item is complete, user data included, before the plug-in's init procedure sees it.
        // The procedure's result is discarded, and the item is returned either way.
        item.userData = data;
        if (initProc != nullptr)
            (void)initProc(item.ref());
        return item.ref();
    });
}

ADMItemRef HOSTAPI GetItem(ADMDialogRef dialogRef, int32_t itemID) {
    constexpr const char* op = "ADMDialogSuite.GetItem";
    return guarded(op, ADMItemRef{nullptr}, [&]() -> ADMItemRef {
        recordCall(op, [&] { return dialogText(dialogRef) + ", " + std::to_string(itemID); });
        Dialog* dialog = dialogOf(dialogRef, op);
        // A missing item id answers null without a violation; only a bad dialog handle is
        // recorded.
        Item* item = dialog ? dialog->item(itemID) : nullptr;
        return item ? item->ref() : nullptr;
    });
}

ADMUserData HOSTAPI GetUserData(ADMDialogRef dialogRef) {
    constexpr const char* op = "ADMDialogSuite.GetUserData";
    return guarded(op, ADMUserData{nullptr}, [&]() -> ADMUserData {
        recordCall(op, [&] { return dialogText(dialogRef); });
        Dialog* dialog = dialogOf(dialogRef, op);
        return dialog ? dialog->userData() : nullptr;
    });
}

void HOSTAPI GetBoundsRect(ADMDialogRef dialogRef, ADMRect* bounds) {
    constexpr const char* op = "ADMDialogSuite.GetBoundsRect";
    guardedVoid(op, [&] {
        recordCall(op, [&] { return dialogText(dialogRef); });
        Dialog* dialog = dialogOf(dialogRef, op);
        // The dialog is looked up before the rectangle is checked, so a stale dialog with a null
        // rectangle records two violations. A stale dialog with a valid rectangle receives all
        // zeros.
        if (bounds == nullptr) {
            suiteContext().ledger.violation(std::string(op) + ": null rectangle");
            return;
        }
        *bounds = dialog ? dialog->bounds() : ADMRect{0, 0, 0, 0};
    });
}

void HOSTAPI SetBoundsRect(ADMDialogRef dialogRef, const ADMRect* bounds) {
    constexpr const char* op = "ADMDialogSuite.SetBoundsRect";
    guardedVoid(op, [&] {
        recordCall(op, dialogText(dialogRef) + ", " + rectText(bounds));
        Dialog* dialog = dialogOf(dialogRef, op);
        if (bounds == nullptr) {
            suiteContext().ledger.violation(std::string(op) + ": null rectangle");
            return;
        }
        // A stale dialog leaves nothing to change, and its violation was already recorded by
        // dialogOf.
        if (dialog)
            dialog->setBounds(*bounds);
    });
}

void HOSTAPI Size(ADMDialogRef dialogRef, int32_t width, int32_t height) {
    constexpr const char* op = "ADMDialogSuite.Size";
    guardedVoid(op, [&] {
        recordCall(op, dialogText(dialogRef) + ", " + std::to_string(width) + ", " + std::to_string(height));
        // Width and height go straight to the toolkit; no range is checked here.
        if (Dialog* dialog = dialogOf(dialogRef, op))
            dialog->resize(width, height);
    });
}

// ---- ADM Item Suite

// The common shape of the item operations that change or read one thing of a live item.
template <typename Result, typename Body>
Result onItem(const char* op, ADMItemRef ref, std::string arguments, Result neutral, Body&& body) {
    // The journal text leads with the item's id and then the extra arguments, e.g. "8, true" for
    // Show. With no extra arguments only the id is written, e.g. "8".
    return guarded(op, neutral, [&]() -> Result {
        recordCall(op, [&] {
            std::string text = itemText(ref);
            return arguments.empty() ? text : text + ", " + arguments;
        });
        Item* item = itemOf(ref, op);
        // The body runs only on a live item. Otherwise the neutral value (0, false or null) is
        // returned and nothing is touched.
        return item ? body(*item) : neutral;
    });
}

template <typename Body>
void onItemVoid(const char* op, ADMItemRef ref, std::string arguments, Body&& body) {
    // Void operations reuse onItem with a dummy int result of 0, which the body always returns and
    // the wrapper drops.
    onItem(op, ref, std::move(arguments), 0, [&](Item& item) {
        body(item);
        return 0;
    });
}

void HOSTAPI SetNotifyProc(ADMItemRef ref, ADMItemNotifyProc proc) {
    // The journal shows only whether a procedure was given, so entries carry no address.
    onItemVoid("ADMItemSuite.SetNotifyProc", ref, proc ? "procedure" : "null",
               [&](Item& item) { item.notifyProc = proc; });
}

void HOSTAPI SetTrackProc(ADMItemRef ref, ADMItemTrackProc proc) {
    onItemVoid("ADMItemSuite.SetTrackProc", ref, proc ? "procedure" : "null",
               [&](Item& item) { item.trackProc = proc; });
}

void HOSTAPI DefaultNotify(ADMItemRef ref, ADMNotifierRef notifier) {
    constexpr const char* op = "ADMItemSuite.DefaultNotify";
    onItemVoid(op, ref, "", [&](Item& item) {
        // An unknown notifier is recorded but does not stop the default notification, and the
        // notifier itself is not passed on.
        if (toolkit().findNotifier(notifier) == nullptr)
            violation(op, "notifier", notifier);
        toolkit().defaultNotify(item);
    });
}

ASBoolean HOSTAPI DefaultTrack(ADMItemRef ref, ADMTrackerRef tracker) {
    constexpr const char* op = "ADMItemSuite.DefaultTrack";
    return onItem(op, ref, "", ASBoolean{kASFalse}, [&](Item& item) -> ASBoolean {
        const TrackEvent* event = trackerOf(tracker, op);
        // Without a live tracker event there is nothing to track, so the answer is false.
        if (event == nullptr)
            return kASFalse;
        return toolkit().defaultTrack(item, *event) ? kASTrue : kASFalse;
    });
}

void HOSTAPI SendNotify(ADMItemRef ref, const char* notifierType) {
    constexpr const char* op = "ADMItemSuite.SendNotify";
    // A null notifier type is journalled as "null" but sent as kADMUserChangedNotifier.
    onItemVoid(op, ref, notifierType ? notifierType : "null",
               [&](Item& item) { toolkit().notify(item, notifierType ? notifierType : kADMUserChangedNotifier); });
}

ADMDialogRef HOSTAPI GetDialog(ADMItemRef ref) {
    return onItem("ADMItemSuite.GetDialog", ref, "", ADMDialogRef{nullptr},
                  [](Item& item) { return item.dialog().ref(); });
}

ADMListRef HOSTAPI GetList(ADMItemRef ref) {
    return onItem("ADMItemSuite.GetList", ref, "", ADMListRef{nullptr},
                  [](Item& item) { return item.list() ? item.list()->ref() : nullptr; });
}

void HOSTAPI Show(ADMItemRef ref, ASBoolean show) {
    // Any non-zero ASBoolean counts as true.
    onItemVoid("ADMItemSuite.Show", ref, show ? "true" : "false", [&](Item& item) { item.visible = show != 0; });
}

void HOSTAPI Enable(ADMItemRef ref, ASBoolean enable) {
    onItemVoid("ADMItemSuite.Enable", ref, enable ? "true" : "false",
               [&](Item& item) { item.enabled = enable != 0; });
}

void HOSTAPI SetFont(ADMItemRef ref, int32_t font) {
    onItemVoid("ADMItemSuite.SetFont", ref, std::to_string(font), [&](Item& item) { item.font = font; });
}

void HOSTAPI SetText(ADMItemRef ref, const char* text) {
    // A null text clears the item's text to empty.
    onItemVoid("ADMItemSuite.SetText", ref, text ? "\"" + std::string(text) + "\"" : "null",
               [&](Item& item) { item.setText(text ? text : ""); });
}

void HOSTAPI SetUnits(ADMItemRef ref, int32_t units) {
    onItemVoid("ADMItemSuite.SetUnits", ref, std::to_string(units), [&](Item& item) { item.units = units; });
}

void HOSTAPI SetPrecision(ADMItemRef ref, int32_t precision) {
    onItemVoid("ADMItemSuite.SetPrecision", ref, std::to_string(precision),
               [&](Item& item) { item.precision = precision; });
}

int32_t HOSTAPI GetIntValue(ADMItemRef ref) {
    return onItem("ADMItemSuite.GetIntValue", ref, "", int32_t{0}, [](Item& item) { return item.intValue(); });
}

void HOSTAPI SetIntValue(ADMItemRef ref, int32_t value) {
    onItemVoid("ADMItemSuite.SetIntValue", ref, std::to_string(value), [&](Item& item) { item.setValue(value); });
}

void HOSTAPI SetMinIntValue(ADMItemRef ref, int32_t value) {
    onItemVoid("ADMItemSuite.SetMinIntValue", ref, std::to_string(value), [&](Item& item) { item.setMin(value); });
}

void HOSTAPI SetMaxIntValue(ADMItemRef ref, int32_t value) {
    onItemVoid("ADMItemSuite.SetMaxIntValue", ref, std::to_string(value), [&](Item& item) { item.setMax(value); });
}

AIReal HOSTAPI GetFloatValue(ADMItemRef ref) {
    return onItem("ADMItemSuite.GetFloatValue", ref, "", AIReal{0}, [](Item& item) { return item.floatValue(); });
}

void HOSTAPI SetFloatValue(ADMItemRef ref, AIReal value) {
    onItemVoid("ADMItemSuite.SetFloatValue", ref, number(value), [&](Item& item) { item.setValue(value); });
}

void HOSTAPI SetMinFloatValue(ADMItemRef ref, AIReal value) {
    onItemVoid("ADMItemSuite.SetMinFloatValue", ref, number(value), [&](Item& item) { item.setMin(value); });
}

void HOSTAPI SetMaxFloatValue(ADMItemRef ref, AIReal value) {
    onItemVoid("ADMItemSuite.SetMaxFloatValue", ref, number(value), [&](Item& item) { item.setMax(value); });
}

ASBoolean HOSTAPI GetBooleanValue(ADMItemRef ref) {
    return onItem("ADMItemSuite.GetBooleanValue", ref, "", ASBoolean{kASFalse},
                  [](Item& item) -> ASBoolean { return item.booleanValue() ? kASTrue : kASFalse; });
}

void HOSTAPI SetBooleanValue(ADMItemRef ref, ASBoolean value) {
    // Booleans are stored through the numeric value, as 1.0 or 0.0.
    onItemVoid("ADMItemSuite.SetBooleanValue", ref, value ? "true" : "false",
               [&](Item& item) { item.setValue(value != 0 ? 1.0 : 0.0); });
}

// ---- ADM List Suite

ADMEntryRef HOSTAPI InsertEntry(ADMListRef ref, int32_t index) {
    constexpr const char* op = "ADMListSuite.InsertEntry";
    return guarded(op, ADMEntryRef{nullptr}, [&]() -> ADMEntryRef {
        // List operations journal only the index. The list handle reaches the ledger only when it
        // is bad.
        recordCall(op, std::to_string(index));
        ItemList* list = listOf(ref, op);
        // An index the list does not accept gives a null entry and no violation.
        ListEntry* entry = list ? list->insert(index) : nullptr;
        return entry ? entry->ref() : nullptr;
    });
}

ADMEntryRef HOSTAPI IndexEntry(ADMListRef ref, int32_t index) {
    constexpr const char* op = "ADMListSuite.IndexEntry";
    return guarded(op, ADMEntryRef{nullptr}, [&]() -> ADMEntryRef {
        recordCall(op, std::to_string(index));
        ItemList* list = listOf(ref, op);
        ListEntry* entry = list ? list->entry(index) : nullptr;
        return entry ? entry->ref() : nullptr;
    });
}

ADMEntryRef HOSTAPI GetActiveEntry(ADMListRef ref) {
    constexpr const char* op = "ADMListSuite.GetActiveEntry";
    return guarded(op, ADMEntryRef{nullptr}, [&]() -> ADMEntryRef {
        recordCall(op, "");
        ItemList* list = listOf(ref, op);
        ListEntry* entry = list ? list->active() : nullptr;
        return entry ? entry->ref() : nullptr;
    });
}

// ---- ADM Entry Suite

template <typename Result, typename Body>
Result onEntry(const char* op, ADMEntryRef ref, std::string arguments, Result neutral, Body&& body) {
    return guarded(op, neutral, [&]() -> Result {
        // Entry operations journal their arguments without naming the entry, unlike item
        // operations, which lead with the item's id.
        recordCall(op, std::move(arguments));
        ListEntry* entry = entryOf(ref, op);
        return entry ? body(*entry) : neutral;
    });
}

void HOSTAPI EntrySetText(ADMEntryRef ref, const char* text) {
    onEntry("ADMEntrySuite.SetText", ref, text ? "\"" + std::string(text) + "\"" : "null", 0, [&](ListEntry& e) {
        // A null text clears the entry's text to empty.
        e.text = text ? text : "";
        return 0;
    });
}

void HOSTAPI SetID(ADMEntryRef ref, int32_t entryID) {
    onEntry("ADMEntrySuite.SetID", ref, std::to_string(entryID), 0, [&](ListEntry& e) {
        e.id = entryID;
        return 0;
    });
}

int32_t HOSTAPI GetID(ADMEntryRef ref) {
    return onEntry("ADMEntrySuite.GetID", ref, "", int32_t{0}, [](ListEntry& e) { return e.id; });
}

void HOSTAPI Select(ADMEntryRef ref, ASBoolean select) {
    onEntry("ADMEntrySuite.Select", ref, select ? "true" : "false", 0, [&](ListEntry& e) {
        // Selection is changed on the entry's owning list, which is passed both the entry and the
        // flag.
        e.list().select(e, select != 0);
        return 0;
    });
}

// ---- ADM Tracker Suite

uint32_t HOSTAPI GetModifiers(ADMTrackerRef ref) {
    constexpr const char* op = "ADMTrackerSuite.GetModifiers";
    return guarded(op, uint32_t{0}, [&]() -> uint32_t {
        recordCall(op, "");
        const TrackEvent* event = trackerOf(ref, op);
        // A stale tracker answers 0, meaning no modifiers.
        return event ? event->modifiers : 0u;
    });
}

void HOSTAPI GetPoint(ADMTrackerRef ref, ADMPoint* point) {
    constexpr const char* op = "ADMTrackerSuite.GetPoint";
    guardedVoid(op, [&] {
        recordCall(op, "");
        const TrackEvent* event = trackerOf(ref, op);
        // As in GetBoundsRect, a stale tracker with a null point records two violations. A stale
        // tracker alone yields the origin (0, 0).
        if (point == nullptr) {
            suiteContext().ledger.violation(std::string(op) + ": null point");
            return;
        }
        *point = event ? event->point : ADMPoint{0, 0};
    });
}

const ADMDialogSuite kDialogSuite = {Modal, CreateItem, GetItem, GetUserData, GetBoundsRect, SetBoundsRect, Size};

const ADMItemSuite kItemSuite = {SetNotifyProc,    SetTrackProc,    DefaultNotify,  DefaultTrack,
                                 SendNotify,       GetDialog,       GetList,        Show,
                                 Enable,           SetFont,         SetText,        SetUnits,
                                 SetPrecision,     GetIntValue,     SetIntValue,    SetMinIntValue,
                                 SetMaxIntValue,   GetFloatValue,   SetFloatValue,  SetMinFloatValue,
                                 SetMaxFloatValue, GetBooleanValue, SetBooleanValue};

// The icon and notifier suites hold one null entry each, so they are registered but offer nothing
// to call.
const ADMIconSuite kIconSuite = {nullptr};
const ADMNotifierSuite kNotifierSuite = {nullptr};
const ADMListSuite kListSuite = {InsertEntry, IndexEntry, GetActiveEntry};
const ADMEntrySuite kEntrySuite = {EntrySetText, SetID, GetID, Select};
const ADMTrackerSuite kTrackerSuite = {GetModifiers, GetPoint};

}  // namespace

void registerAdmSuites(SuiteRegistry& registry) {
    // The tables live for the whole program, so the registry may keep pointers to them. Each suite
    // is registered under its name and version constant.
    registry.add(kADMBasicSuite, kADMBasicSuiteVersion, &kToolkitBasicSuite);
    registry.add(kADMDialogSuite, kADMDialogSuiteVersion, &kDialogSuite);
    registry.add(kADMItemSuite, kADMItemSuiteVersion, &kItemSuite);
    registry.add(kADMIconSuite, kADMIconSuiteVersion, &kIconSuite);
    registry.add(kADMNotifierSuite, kADMNotifierSuiteVersion, &kNotifierSuite);
    registry.add(kADMListSuite, kADMListSuiteVersion, &kListSuite);
    registry.add(kADMEntrySuite, kADMEntrySuiteVersion, &kEntrySuite);
    registry.add(kADMTrackerSuite, kADMTrackerSuiteVersion, &kTrackerSuite);
}

}  // namespace simhost
