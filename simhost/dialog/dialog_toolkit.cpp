/*
 * Keeps the toolkit's registry of dialogs and resolves the handles the suites hand out. Every
 * dialog is owned by dialogs_ in order of opening, while open_ lists the open ones, innermost
 * last. Item, list and entry handles resolve only through open dialogs, so a handle of an ended
 * dialog gives null. Tracker and notifier handles are addresses of locals that are registered only
 * while a plug-in procedure runs, so they resolve only during that call.
 */
#include "dialog_toolkit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <limits>

#include "core/host_error.hpp"
#include "core/run_record.hpp"
#include "resources/resource_set.hpp"

namespace simhost {

DialogToolkit::DialogToolkit(DialogSurroundings surroundings) : surroundings_(std::move(surroundings)) {}
DialogToolkit::~DialogToolkit() = default;

void DialogToolkit::script(std::string dialogName, std::vector<UserAction> actions) {
    // Each name holds a first-in, first-out queue, and each call appends the script for one more
    // modal run.
    scripts_[std::move(dialogName)].push_back(std::move(actions));
}

std::size_t DialogToolkit::pendingScripts(const std::string& dialogName) const {
    auto it = scripts_.find(dialogName);
    return it == scripts_.end() ? 0 : it->second.size();
}

void DialogToolkit::provideTemplate(DialogTemplate dialogTemplate) {
    templates_.push_back(std::move(dialogTemplate));
}

const DialogTemplate* DialogToolkit::findTemplate(int32_t id) const {
    // A plug-in template wins over a provided one with the same id. The function may be empty when
    // no plug-in is loaded, so it is tested before the call.
    if (surroundings_.pluginTemplate)
        if (const DialogTemplate* found = surroundings_.pluginTemplate(id))
            return found;
    // When several provided templates share an id, the first one provided is used.
    for (const auto& provided : templates_)
        if (provided.resourceId == id)
            return &provided;
    return nullptr;
}

Dialog& DialogToolkit::openDialog(std::string name, ADMRect bounds, ADMUserData data) {
    // Resource id 0 marks a dialog not built from a template. The new dialog becomes the innermost
    // open one.
    dialogs_.push_back(std::make_unique<Dialog>(std::move(name), 0, bounds, data));
    open_.push_back(dialogs_.back().get());
    return *dialogs_.back();
}

void DialogToolkit::close(Dialog& dialog, int32_t result) {
    dialog.close(result);
    // The dialog leaves open_ but stays owned by dialogs_, so history() and last() still reach it.
    std::erase(open_, &dialog);
    // Ended dialogs stay in memory for a while, so a stale handle never aliases a new dialog's and tests
    // can look at what a run left; a long session keeps only the latest of them.
    std::size_t ended = dialogs_.size() - open_.size();
    // Erases the oldest ended dialogs first and skips open ones until at most kKeptEndedDialogs
    // remain. For example, with 66 ended dialogs, the first two in opening order are destroyed.
    for (auto it = dialogs_.begin(); ended > kKeptEndedDialogs && it != dialogs_.end();) {
        if ((*it)->open()) {
            ++it;
        } else {
            it = dialogs_.erase(it);
            --ended;
        }
    }
}

std::vector<Dialog*> DialogToolkit::openDialogs() const {
    return open_;
}

Dialog* DialogToolkit::innermost() const {
    return open_.empty() ? nullptr : open_.back();
}

Dialog* DialogToolkit::last(const std::string& name) const {
    // Searches newest first, so it returns the latest dialog of that name, whether open or ended
    // but still kept.
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it)
        if ((*it)->name() == name)
            return it->get();
    return nullptr;
}

Dialog* DialogToolkit::findDialog(ADMDialogRef ref) const {
    for (Dialog* dialog : open_)
        if (dialog->ref() == ref)
            return dialog;
    return nullptr;
}

Item* DialogToolkit::findItem(ADMItemRef ref) const {
    // The handle is taken as the item's address and is returned only when an open dialog claims
    // it. A stale or foreign handle therefore gives null.
    const Item* wanted = reinterpret_cast<const Item*>(ref);
    for (Dialog* dialog : open_)
        if (dialog->owns(wanted))
            return const_cast<Item*>(wanted);
    return nullptr;
}

ItemList* DialogToolkit::findList(ADMListRef ref) const {
    const ItemList* wanted = reinterpret_cast<const ItemList*>(ref);
    for (Dialog* dialog : open_)
        if (dialog->ownsList(wanted))
            return const_cast<ItemList*>(wanted);
    return nullptr;
}

ListEntry* DialogToolkit::findEntry(ADMEntryRef ref) const {
    const ListEntry* wanted = reinterpret_cast<const ListEntry*>(ref);
    for (Dialog* dialog : open_)
        if (dialog->ownsEntry(wanted))
            return const_cast<ListEntry*>(wanted);
    return nullptr;
}

const TrackEvent* DialogToolkit::findTracker(ADMTrackerRef ref) const {
    for (const TrackEvent* event : trackers_)
        if (reinterpret_cast<ADMTrackerRef>(const_cast<TrackEvent*>(event)) == ref)
            return event;
    return nullptr;
}

const std::string* DialogToolkit::findNotifier(ADMNotifierRef ref) const {
    for (const std::string* type : notifiers_)
        if (reinterpret_cast<ADMNotifierRef>(const_cast<std::string*>(type)) == ref)
            return type;
    return nullptr;
}

void DialogToolkit::notify(Item& item, const std::string& notifierType) {
    if (item.notifyProc == nullptr) {
        defaultNotify(item);
        return;
    }
    // The notifier handle is this local's address, so it is valid only during the call. It is
    // unregistered right after, so a kept handle then resolves to null.
    const std::string notifier = notifierType;
    notifiers_.push_back(&notifier);
    ADMNotifierRef ref = reinterpret_cast<ADMNotifierRef>(const_cast<std::string*>(&notifier));
    // What a notify procedure returns means nothing to the toolkit.
    (void)item.notifyProc(item.ref(), ref);
    std::erase(notifiers_, &notifier);
}

void DialogToolkit::defaultNotify(Item& item) {
    // Only push buttons with the OK or Cancel id end the dialog, with that id as the result. Any
    // other item is left alone.
    if (item.isPushButton() && (item.id() == kADMDefaultItemID || item.id() == kADMCancelItemID))
        item.dialog().end(item.id());
}

bool DialogToolkit::track(Item& item, TrackEvent event) {
    if (item.trackProc == nullptr)
        return defaultTrack(item, event);
    // The by-value event's address serves as the tracker handle while the track procedure runs.
    trackers_.push_back(&event);
    ASBoolean handled = item.trackProc(item.ref(), reinterpret_cast<ADMTrackerRef>(&event));
    std::erase(trackers_, &event);
    return handled != 0;
}

// A press needs the mouse button to come up again over the item, which a single tracking event never
// shows: the standard tracking takes the event (a button with the mouse down on it) without notifying.
bool DialogToolkit::defaultTrack(Item& item, const TrackEvent& event) const {
    return item.isPushButton() && item.enabled && (event.modifiers & kADMButtonDownModifier) != 0;
}

void DialogToolkit::tell(const Dialog& dialog, std::string notice) {
    notices_.push_back(std::move(notice));
    // The observer gets a reference to the stored copy in notices_.
    if (onNotice_)
        onNotice_(dialog, notices_.back());
}

void DialogToolkit::actionDone(const Dialog& dialog, const UserAction& action) {
    if (onAction_)
        onAction_(dialog, action);
}

}  // namespace simhost
