#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hostapi/types.h"

namespace simhost {
class Ledger;
}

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

// The record after a cancelled Get Parameters: as it was before the call (`before`, 62 words), with
// previewDrawn 0; or, for a record the call made (`before` empty), every word with a default at its default.
std::vector<std::string> checkRecordRestored(const std::vector<uint32_t>& before, const void* after);

// The record's words by name with their values as their kinds read: "repeatCount=6".
std::string wordText(std::size_t word, uint32_t bits);

// Stale, foreign or null handles the host was given.
std::vector<std::string> checkViolations(const Ledger& ledger);

// Nothing held after Shutdown. When the host refused to take one thing back (a release, a free, a disposal,
// or taking a paint field into a parser, after which no operation can free the field), that one thing of
// that kind ("suite", "block", "parser", "paint field", "dictionary") may stay.
std::vector<std::string> checkNothingHeld(const Ledger& ledger, const std::string& refusedKind = {});

// Memory handles the plug-in made and never gave to the host (the host keeps only the parameter record's
// handle; the MdMemory suite has no way to dispose of one, so every other handle is lost for good).
std::vector<std::string> checkHandlesHeld(std::size_t strayHandles);

// "1 suite", "2 suites", "2 dictionaries", "3 memory handles".
std::string countOf(std::size_t count, const std::string& kind);

// The kind of thing a failure of this host operation leaves with the plug-in, or "" for an operation that
// takes nothing back.
std::string refusedKind(const std::string& operation);

// The document (art, styles, symbols, swatches and their colours) as it was; views and redraws are not
// document contents and may differ.
std::vector<std::string> checkDocumentUnchanged(const nlohmann::json& before, const nlohmann::json& after,
                                                const std::string& when);

// The record's words lie inside the spin edits' ranges (finite reals among them) and check boxes hold 0 or
// 1. List positions are not held to their lists. `patterns` is the number of pattern swatches of the document.
std::vector<std::string> checkRecordInRange(const void* record, std::size_t patterns);

// A readable path to the first place two JSON values differ ("art[3].paintFields[2].Opacity").
std::string firstDifference(const nlohmann::json& a, const nlohmann::json& b, const std::string& path = "");

}  // namespace simhost::validate
