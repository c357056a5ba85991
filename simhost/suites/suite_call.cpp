/*
 * Journals each suite call and asks fault injection for its error code, renders arguments as
 * journal text, and records contract violations and run failures. Each function reaches the host
 * through suiteContext(), so a context must be set first. recordFailure alone checks for one,
 * because it runs inside the noexcept guard, where suiteContext's throw would end the program.
 */
#include "suite_call.hpp"

#include <cstdio>
#include <sstream>

#include "core/faults.hpp"
#include "core/ledger.hpp"
#include "core/run_record.hpp"

namespace simhost {

ASErr recordCall(std::string_view operation, std::string arguments) {
    SuiteContext& context = suiteContext();
    context.journal.record(operation, std::move(arguments));
    // An injected fault for this operation decides the answer; without one the call reports
    // success.
    return context.faults.onCall(operation).value_or(kNoErr);
}

std::string journalText(const void* pointer) {
    if (pointer == nullptr)
        return "null";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", pointer);
    return buffer;
}

std::string journalText(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string journalText(const char* text) {
    return text == nullptr ? "null" : "\"" + std::string(text) + "\"";
}

std::string addressText(const void* pointer) {
    std::ostringstream text;
    text << pointer;
    return text.str();
}

ASErr refuseArgument(std::string_view operation, std::string_view what) {
    suiteContext().ledger.violation(std::string(operation) + ": " + std::string(what));
    return kBadParameterErr;
}

bool checkPluginRef(SPPluginRef plugin, std::string_view operation) {
    SuiteContext& context = suiteContext();
    // Any other reference is recorded in the ledger, and the caller decides what to answer.
    if (plugin == context.pluginRef)
        return true;
    context.ledger.violation(std::string(operation) + ": foreign plug-in reference (" + addressText(plugin) + ")");
    return false;
}

void recordFailure(const char* operation, const char* what) {
    // With no host running there is no record to fail.
    if (!hasSuiteContext())
        return;
    std::string message = std::string(operation) + " failed";
    if (what != nullptr)
        message += std::string(": ") + what;
    suiteContext().record.fail(std::move(message));
}

}  // namespace simhost
