#pragma once

#include <map>
#include <string>
#include <vector>

#include "hostapi/hostapi.h"

namespace simhost {

class Journal;
class FaultInjector;
class Ledger;
class HostMemory;
class RandomSource;
class SuiteRegistry;
class RunRecord;
class Document;
class DialogToolkit;
class PluginModule;

// A filter the plug-in registered with AddFilter.
struct RegisteredFilter {
    std::string name;
    std::string category;
    std::string title;
    AIFilterHandle handle = nullptr;
    AIMenuItemHandle menuItem = nullptr;
    bool autoEnabled = false;  // UpdateMenuItemAutomatically was called for its menu item
};

// The parts of the host the suites' C functions serve the plug-in from. The functions carry no user data,
// so they find these through suiteContext(); the host that assembles the parts sets it.
struct SuiteContext {
    Journal& journal;
    FaultInjector& faults;
    Ledger& ledger;
    HostMemory& memory;
    RandomSource& random;
    SuiteRegistry& suites;
    RunRecord& record;
    Document& document;
    DialogToolkit& dialogs;
    std::vector<RegisteredFilter>& filters;
    // Texts that replace entries of the plug-in's string lists, by string id.
    std::map<int32_t, std::string>& stringOverrides;
    // The reference the host gives the plug-in in its messages; the only one it may pass back.
    SPPluginRef pluginRef;
    // The loaded plug-in, whose resources hold its string lists; null before one is loaded.
    PluginModule* plugin = nullptr;
};

// The context of the host that is serving suites; throws HostError when none is.
SuiteContext& suiteContext();
bool hasSuiteContext();
// Makes `context` the one the suites use (null: none); the host calls it as it is made and ended.
void setSuiteContext(SuiteContext* context);

}  // namespace simhost
