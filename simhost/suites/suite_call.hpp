#pragma once

#include <concepts>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "core/journal.hpp"
#include "hostapi/types.h"
#include "suite_context.hpp"

// The prologue every suite operation opens with, and the guard that keeps the host's exceptions out of the
// plug-in's frames.
namespace simhost {

// Journals the call and returns the code fault injection wants it to fail with (kNoErr for none).
ASErr recordCall(std::string_view operation, std::string arguments = {});

// The same, with the arguments rendered only when the journal keeps them: plug-ins call some operations
// hundreds of times a dialog.
template <std::invocable Describe>
ASErr recordCall(std::string_view operation, Describe&& describe) {
    const bool keeping = suiteContext().journal.keeping();
    return recordCall(operation, keeping ? std::string(describe()) : std::string());
}

// Arguments as the journal writes them: a pointer as its address ("null" for none), a number as the stream
// writes it, a text in quotes ("null" for none); journalArgs joins them with commas.
std::string journalText(const void* pointer);
std::string journalText(double value);
std::string journalText(const char* text);
// A handle as a stream writes it ("0x55…", "0" for none): how the suites of the architecture, the services
// and the toolkit have always named handles in the journal and the ledger.
std::string addressText(const void* pointer);
template <class... Parts>
std::string journalArgs(const Parts&... parts) {
    std::string result;
    ((result += (result.empty() ? "" : ", ") + parts), ...);
    return result;
}

// Records a contract violation of the plug-in's in the ledger and answers kBadParameterErr.
ASErr refuseArgument(std::string_view operation, std::string_view what);

// A plug-in may only pass the reference the host gave it in its messages; any other is recorded.
bool checkPluginRef(SPPluginRef plugin, std::string_view operation);

// Runs the body; an exception becomes a run failure and the neutral answer.
void recordFailure(const char* operation, const char* what);
template <typename Result, typename Body>
Result guarded(const char* operation, Result neutral, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& error) {
        recordFailure(operation, error.what());
    } catch (...) {
        recordFailure(operation, nullptr);
    }
    return neutral;
}

template <typename Body>
void guardedVoid(const char* operation, Body&& body) noexcept {
    guarded(operation, 0, [&] {
        body();
        return 0;
    });
}

}  // namespace simhost
