#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/user.hpp"
#include "product/settings_dialog.hpp"

namespace simhost::validate {

// The settings dialog, which a Get Parameters step's actions operate.
using product::kSettingsDialogName;

// One thing a host does to the plug-in in a flow.
struct Step {
    enum class Kind {
        Startup,
        Shutdown,
        About,
        GetParameters,  // the settings dialog, operated by `actions` (the user presses OK when they end)
        Go,
        StoredRecord,  // the host puts a record it kept from an earlier session in place, without the plug-in
        Reload,        // "Unload" then "Reload"
    };
    Kind kind = Kind::Startup;
    std::vector<UserAction> actions;
};

// A named program of host messages and user actions, run the way a host would run it. Names are what
// a failure is reported under and what `--only` finds again.
struct Flow {
    std::string name;
    std::string description;
    std::vector<Step> steps;
    // Messages that a second message arrives in the middle of (a nested About or Get Parameters).
    bool nested = false;
    // Words of the record as the flow leaves them on a host that fails nothing ("repeatCount=3").
    std::vector<std::string> recordAfter = {};
    // A control flow's one record word: its last dialog touches one control, which must change this word
    // and, besides the dialog's own bookkeeping, no other.
    std::string writes = {};
};

// Every flow the validator drives, in the order they run.
const std::vector<Flow>& standardFlows();
// A flow per control of the settings dialog: a dialog that leaves the record as the dialog reads it, Go,
// then a dialog that changes that one control, and Go again.
const std::vector<Flow>& controlFlows();

// The flow with that name, standard or control flow, or null.
const Flow* findFlow(std::string_view name);

// The dialog session of a full flow: preview ticked, every page, typing, ticking, every popup, a preset,
// Tumble, Shuffle, a drag on every drag button, a move of the dialog. OK or Cancel is not included.
std::vector<UserAction> fullSession();
// User actions on every control in turn, for a record the dialog has never seen: every page, every
// handler once, every drag button. Ends with OK.
std::vector<UserAction> handlerTour();

// Inserts "Unload"/"Reload" between every two messages of the steps.
std::vector<Step> withReloads(const std::vector<Step>& steps);

// One cycle of an endurance case: Startup, a short dialog session that still builds a preview, OK, Go and
// Shutdown, with Unload and Reload between every two messages.
std::vector<Step> enduranceCycle();

}  // namespace simhost::validate
