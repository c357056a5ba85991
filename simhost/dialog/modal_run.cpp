// The modal run: the dialog opens, its init procedure runs, and the user in front of it (a script or a person
// at the playground) acts until it ends. Whatever goes wrong is recorded in the run's record.
#include <exception>
#include <iterator>
#include <string>

#include "core/run_record.hpp"
#include "dialog_toolkit.hpp"
#include "resources/resource_set.hpp"

namespace simhost {

namespace {

// Gives a possibly null C string its message form: null becomes the bare word null and anything
// else is wrapped in double quotes, so a missing name can be told apart from an empty one.
std::string quoted(const char* text) {
    return text == nullptr ? std::string("null") : "\"" + std::string(text) + "\"";
}

}  // namespace

// Being noexcept, it turns every exception into a failure in the run's record and a result of -1,
// so nothing thrown inside the dialog code leaves through this call; the style argument is not
// used.
int32_t DialogToolkit::modal(const char* name, int32_t dialogId, int32_t /*style*/, ADMDialogInitProc initProc,
                             ADMUserData data) noexcept {
    RunRecord& record = surroundings_.record;
    try {
        std::string dialogName = name != nullptr ? name : "";
        const DialogTemplate* dialogTemplate = findTemplate(dialogId);
        // An id with no template is recorded and answered with -1 before any dialog is built.
        if (dialogTemplate == nullptr) {
            record.fail("the dialog " + quoted(name) + " cannot open: the plug-in has no dialog template " +
                        std::to_string(dialogId));
            return -1;
        }
        Dialog& dialog = build(*dialogTemplate, dialogName, data);
        return runModal(dialog, initProc);
    } catch (const std::exception& error) {
        record.fail(std::string("the modal dialog ") + quoted(name) + " failed: " + error.what());
    } catch (...) {
        record.fail(std::string("the modal dialog ") + quoted(name) + " failed");
    }
    return -1;
}

// Chooses who drives the dialog, runs the init procedure and the open hook, lets that user act
// unless the dialog already ended, then closes the dialog and records what was shown with its
// result.
int32_t DialogToolkit::runModal(Dialog& dialog, ADMDialogInitProc initProc) {
    RunRecord& record = surroundings_.record;
    std::vector<UserAction> actions;
    bool scripted = false;
    // scripts_ holds, per dialog name, a queue of action lists; each modal run takes the front
    // list, so the second opening of a name replays the second script, and an empty queue falls
    // through to a live user.
    auto queued = scripts_.find(dialog.name());
    if (queued != scripts_.end() && !queued->second.empty()) {
        actions = std::move(queued->second.front());
        queued->second.pop_front();
        scripted = true;
    }
    // A taken script wins: the live user registered under the same name is skipped for this run.
    auto live = scripted ? liveUsers_.end() : liveUsers_.find(dialog.name());

    // If init or the open hook throws, the failure is recorded and the dialog is ended with
    // Cancel, so the play step below is skipped.
    try {
        if (initProc != nullptr)
            (void)initProc(dialog.ref());
        if (onOpen_)
            onOpen_(dialog);
    } catch (const std::exception& error) {
        record.fail("the dialog \"" + dialog.name() + "\" could not open: " + error.what());
        dialog.end(kADMCancelItemID);
    }

    // The texts are read after init and before any action, so the record shows the dialog as it
    // first appeared.
    std::vector<std::string> texts;
    for (const auto& item : dialog.items())
        texts.push_back(item->displayText());

    if (!dialog.endRequest()) {
        if (live != liveUsers_.end())
            playLive(dialog, live->second);
        else
            playScript(dialog, actions);
    }

    // Falls back to Cancel when nothing asked the dialog to end.
    int32_t result = dialog.endRequest().value_or(kADMCancelItemID);
    close(dialog, result);
    record.show(ShownDialog{dialog.name(), dialog.resourceId(), std::move(texts), result});
    return result;
}

// Performs the actions in order and stops at the first one that throws, which is recorded and ends
// the dialog with Cancel.
void DialogToolkit::playScript(Dialog& dialog, const std::vector<UserAction>& actions) {
    RunRecord& record = surroundings_.record;
    auto attempt = [&](const UserAction& action) {
        try {
            action.perform(dialog, *this);
            actionDone(dialog, action);
            return true;
        } catch (const std::exception& error) {
            record.fail(std::string(error.what()) + " (dialog \"" + dialog.name() + "\", action \"" +
                        action.describe() + "\")");
            dialog.end(kADMCancelItemID);
            return false;
        }
    };
    for (auto action = actions.begin(); action != actions.end(); ++action) {
        if (dialog.endRequest()) {
            // What the user meant to do after the dialog closed was never done: say so rather than
            // report a run that did less than asked.
            const auto left = std::distance(action, actions.end());
            record.fail("the dialog \"" + dialog.name() + "\" closed before the action \"" + action->describe() +
                        "\"" + (left > 1 ? " and " + std::to_string(left - 1) + " more" : std::string()) +
                        ": nothing after OK or Cancel is done");
            return;
        }
        if (!attempt(*action))
            return;
    }
    if (dialog.endRequest())
        return;
    // The script is done and the dialog is still open: the user confirms it.
    if (attempt(UserAction::ok()) && !dialog.endRequest()) {
        record.fail("the dialog \"" + dialog.name() + "\" did not close when the user pressed OK");
        dialog.end(kADMCancelItemID);
    }
}

// Asks the user for actions until the dialog ends; no next action means the user gives up with
// Cancel. A refused action is not fatal here: its message, empty on success, goes back to the
// user, who may try something else.
void DialogToolkit::playLive(Dialog& dialog, const LiveUser& user) {
    while (!dialog.endRequest()) {
        std::optional<UserAction> action = user.next(dialog);
        if (!action) {
            dialog.end(kADMCancelItemID);
            return;
        }
        std::string refusal;
        try {
            action->perform(dialog, *this);
            actionDone(dialog, *action);
        } catch (const std::exception& error) {
            refusal = error.what();
        }
        user.performed(dialog, *action, refusal);
    }
}

}  // namespace simhost
