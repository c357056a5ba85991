/*
 * Holds the one global context the suite functions reach the host through; suiteContext throws
 * HostError until setSuiteContext supplies one.
 */
#include "suite_context.hpp"

#include "core/host_error.hpp"

namespace simhost {

namespace {
SuiteContext* g_context = nullptr;
}

SuiteContext& suiteContext() {
    if (g_context == nullptr)
        throw HostError("no stand-in host is running");
    return *g_context;
}

bool hasSuiteContext() {
    return g_context != nullptr;
}

void setSuiteContext(SuiteContext* context) {
    g_context = context;
}

}  // namespace simhost
