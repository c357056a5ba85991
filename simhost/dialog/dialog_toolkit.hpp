#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dialog_model.hpp"
#include "hostapi/adm_suites.h"
#include "user.hpp"

namespace simhost {

class RandomSource;
class RunRecord;
struct DocumentView;
struct DialogTemplate;

// The dialog toolkit: builds dialogs from templates, runs them modally with a scripted user in front of
// them, and answers the toolkit suites' handles.
//
// Modal runs: the dialog opens at the host's default place (kDefaultLeft, kDefaultTop), sized from its
// template (dialog units to pixels with the base units of the 8 point MS Sans Serif font: x × 6 / 4,
// y × 13 / 8), the init procedure runs, then the user performs the script queued for the dialog's name.
// Without a script the user presses OK at once; when a script ends without closing the dialog, the user
// presses OK. An action the user cannot perform (a hidden, disabled, missing or unfitting item) is
// recorded as a run failure (RunRecord::fail) and the dialog is closed with Cancel.
//
// What the toolkit needs of the host around it is handed in at construction, so that it reaches nothing above
// its floor: where the run is recorded, the random numbers a throw starts again, the document's views that
// drags and pans use, and the plug-in's own dialog templates.
struct DialogSurroundings {
    RunRecord& record;
    RandomSource& random;
    std::vector<DocumentView>& views;
    // The loaded plug-in's template with that resource id, or null (no plug-in, or none of that id).
    std::function<const DialogTemplate*(int32_t)> pluginTemplate;
};

class DialogToolkit {
  public:
    static constexpr int32_t kDefaultLeft = 100;
    static constexpr int32_t kDefaultTop = 80;
    // How many ended dialogs history() keeps.
    static constexpr std::size_t kKeptEndedDialogs = 64;

    explicit DialogToolkit(DialogSurroundings surroundings);
    ~DialogToolkit();
    DialogToolkit(const DialogToolkit&) = delete;
    DialogToolkit& operator=(const DialogToolkit&) = delete;

    // Queues the user's actions for the next modal run of the dialog with that name (one script per run,
    // first queued, first used).
    void script(std::string dialogName, std::vector<UserAction> actions);
    std::size_t pendingScripts(const std::string& dialogName) const;
    // Forgets the scripts no modal run of that dialog has taken yet.
    void discardScripts(const std::string& dialogName) { scripts_.erase(dialogName); }

    // A person at the dialog instead of a script, for a front end that takes actions as they come (the
    // playground). A modal run of the dialog with that name for which no script is queued asks `next` for
    // each action until the dialog ends; nothing from `next` means the person went away, which cancels
    // the dialog. `performed` hears how each action went: an empty refusal when it was done, otherwise the
    // sentence saying why not, and the dialog stays open (a person who clicks a greyed item is not thrown
    // out of the dialog, unlike a script that cannot go on).
    struct LiveUser {
        std::function<std::optional<UserAction>(Dialog&)> next;
        std::function<void(Dialog&, const UserAction&, const std::string& refusal)> performed;
    };
    void liveUser(std::string dialogName, LiveUser user) { liveUsers_[std::move(dialogName)] = std::move(user); }

    // Observers (setting one replaces the previous): after the init procedure of every modal run, and after
    // every action of the user.
    void onOpen(std::function<void(const Dialog&)> observer) { onOpen_ = std::move(observer); }
    void onAction(std::function<void(const Dialog&, const UserAction&)> observer) {
        onAction_ = std::move(observer);
    }

    // What the user should know about an action that went ahead all the same (a typed value the spin edit
    // rounded or held within its range, a drag outside the document view): kept in notices() and passed
    // to the observer (setting one replaces the previous), for whichever front end shows it.
    void tell(const Dialog& dialog, std::string notice);
    void onNotice(std::function<void(const Dialog&, const std::string&)> observer) {
        onNotice_ = std::move(observer);
    }
    const std::vector<std::string>& notices() const { return notices_; }
    void forgetNotices() { notices_.clear(); }

    // Templates the host knows besides the plug-in's (the plug-in's come first); lets tests run dialogs
    // with no plug-in loaded.
    void provideTemplate(DialogTemplate dialogTemplate);

    // The modal run behind the Dialog Suite's Modal. Never throws: whatever goes wrong is recorded with
    // RunRecord::fail and answered as the suite would (-1 when no dialog could be made, Cancel when the user
    // could not go on).
    int32_t modal(const char* name, int32_t dialogId, int32_t style, ADMDialogInitProc initProc,
                  ADMUserData data) noexcept;

    // A dialog opened without a modal run, for code that drives the toolkit directly (tests). It stays open
    // until close() is called.
    Dialog& openDialog(std::string name,
                       ADMRect bounds = {kDefaultLeft, kDefaultTop, kDefaultLeft + 300, kDefaultTop + 200},
                       ADMUserData data = nullptr);
    void close(Dialog& dialog, int32_t result);

    // Open dialogs, innermost last; and the dialogs made so far (all open ones and the latest ended ones),
    // in order of opening.
    std::vector<Dialog*> openDialogs() const;
    Dialog* innermost() const;
    const std::vector<std::unique_ptr<Dialog>>& history() const { return dialogs_; }
    Dialog* last(const std::string& name) const;  // the dialog of that name opened last, or null

    // Handle checks for the suites: the object behind a live handle, or null (a stale or foreign handle).
    Dialog* findDialog(ADMDialogRef ref) const;
    Item* findItem(ADMItemRef ref) const;
    ItemList* findList(ADMListRef ref) const;
    ListEntry* findEntry(ADMEntryRef ref) const;
    const TrackEvent* findTracker(ADMTrackerRef ref) const;
    const std::string* findNotifier(ADMNotifierRef ref) const;

    // Runs an item's notify procedure (the toolkit's default reaction when it has none) with a notifier of
    // that type; returns once it has returned.
    void notify(Item& item, const std::string& notifierType);
    // The toolkit's standard reaction: OK and Cancel push buttons end the modal run with their id.
    void defaultNotify(Item& item);
    // Runs an item's track procedure (the toolkit's standard tracking when it has none) for one event.
    bool track(Item& item, TrackEvent event);
    bool defaultTrack(Item& item, const TrackEvent& event) const;

    // Called by the user after each action.
    void actionDone(const Dialog& dialog, const UserAction& action);

    // The push button a throw presses (the product's Tumble button; its front ends name it).
    void throwWith(int32_t button) { throwButton_ = button; }
    int32_t throwButton() const { return throwButton_; }

    // The surroundings the user's actions reach: the random numbers, the document's views, the run.
    RandomSource& random() { return surroundings_.random; }
    std::vector<DocumentView>& views() { return surroundings_.views; }
    RunRecord& record() { return surroundings_.record; }

  private:
    const DialogTemplate* findTemplate(int32_t id) const;
    Dialog& build(const DialogTemplate& dialogTemplate, std::string name, ADMUserData data);
    int32_t runModal(Dialog& dialog, ADMDialogInitProc initProc);
    void playScript(Dialog& dialog, const std::vector<UserAction>& actions);
    void playLive(Dialog& dialog, const LiveUser& user);

    DialogSurroundings surroundings_;
    int32_t throwButton_ = 0;
    std::vector<std::unique_ptr<Dialog>> dialogs_;
    std::vector<Dialog*> open_;
    std::map<std::string, std::deque<std::vector<UserAction>>> scripts_;
    std::map<std::string, LiveUser> liveUsers_;
    std::vector<DialogTemplate> templates_;
    std::vector<const TrackEvent*> trackers_;
    std::vector<const std::string*> notifiers_;
    std::function<void(const Dialog&)> onOpen_;
    std::function<void(const Dialog&, const UserAction&)> onAction_;
    std::function<void(const Dialog&, const std::string&)> onNotice_;
    std::vector<std::string> notices_;
};

}  // namespace simhost
