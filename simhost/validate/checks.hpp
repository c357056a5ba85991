#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "check_view.hpp"

namespace simhost::validate {

// When a check is made. The runner drives a case's steps and, at each of these moments, makes every check of
// the moment, in the order of the list.
enum class Moment {
    AfterMessage,         // each message and its answer, a nested one before the message it arrived in
    AfterReload,          // Unload and Reload, sent between two messages
    AfterGetParameters,   // a Get Parameters the user operated (not one nested in another)
    AfterHostileDialog,   // a Get Parameters the user operated on a hostile record
    AfterFlow,            // a flow's last step
    AfterRecordMade,      // the plug-in made the record a hostile record case overwrites
    AfterHostileRoute,    // a hostile record through Go, or through the dialog and then Go
    AfterEnduranceCycle,  // each full cycle of an endurance case
    AfterEndurance,       // the last endurance cycle, when every cycle passed
    AfterCase,            // the case's last step, Shutdown as a rule
};

// One check: a named judgement on what the plug-in did, made at its moment. It observes through the view and
// says each fault it finds in a sentence; it changes nothing.
struct Check {
    std::string_view name;
    // The first level whose cases reach it. A level chooses cases, never checks: every case makes every check
    // of the moments it reaches, and a case run alone with --only does too.
    int level = 1;
    Moment moment = Moment::AfterCase;
    std::function<std::vector<std::string>(const CheckView&)> fn;
};

// Every check of the validator, in the order each moment makes them.
const std::vector<Check>& allChecks();

// The sentences of the checks of `checks` made at `moment`, in their order.
std::vector<std::string> runChecks(const std::vector<Check>& checks, Moment moment, const CheckView& view);

}  // namespace simhost::validate
