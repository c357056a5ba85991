#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hostapi/types.h"

namespace simhost::validate {

// One message a case sent and what came of it.
struct SentMessage {
    std::string name;  // "Startup", "Get Parameters", ...
    ASErr result = 0;
    std::size_t errorReports = 0;  // error dialogs shown while it ran (nested messages' own not counted)
    bool nested = false;
};

// What a message's result may be in a case: 0, the code of the path the design names (STOP for a
// cancelled dialog), the code injected into the host, and "S!Fd" when a suite is missing.
struct ResultRule {
    bool mayCancel = false;         // Get Parameters
    std::optional<ASErr> injected;  // a host call failed with this code
    bool suiteMissing = false;
    // The report's own suites may be the ones that failed to load, so the report cannot be shown.
    bool reportMayBeMissing = false;
};

// Each returns a sentence per fault found, nothing when all is well.

// The result is one the rule allows; a non-zero result other than STOP and S!Fd was shown in the error
// report exactly once, and other results not at all.
std::vector<std::string> checkMessage(const SentMessage& message, const ResultRule& rule);

// What a Get Parameters did, for holding its answer to its promise: an answer of 0 says the record is there
// and the user confirmed the settings dialog; STOP says the user cancelled a dialog that was open.
struct ParametersRequest {
    ASErr result = 0;
    bool nested = false;
    bool dialogAsked = false;                 // the settings dialog was asked of the host (Modal called)
    std::optional<int32_t> dialogClosedWith;  // the item that ended it, when the host showed it
    bool recordMissing = true;                // the host's parameters handle is null
    bool recordIsHandle = false;              // it is a live handle the host made
    std::size_t recordBytes = 0;
};
std::vector<std::string> checkParametersPromise(const ParametersRequest& request);

}  // namespace simhost::validate
