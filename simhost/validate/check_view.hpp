#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "case.hpp"
#include "flows.hpp"
#include "message_checks.hpp"

namespace simhost {
class Host;
}

namespace simhost::validate {

// What the document held as the design now being made began (the flow's start, the dialog before a Go, or
// the Go before it): what a Go leaves is held to the options of the record it designed from.
struct DesignStart {
    std::size_t art = 0, symbols = 0, styles = 0;
    nlohmann::json swatches;  // the colours of the swatches' art, as swatchColours gives them
};

// What the runner keeps of a case's run, for the checks that look back over it.
struct RunSoFar {
    const Flow* flow = nullptr;              // the flow being run (flow, fault and suite cases)
    std::vector<SentMessage> sent;           // every message and its answer, nested ones included
    std::size_t designsAsked = 0;            // Go messages sent on a record
    std::set<AIMdMemoryHandle> keptHandles;  // every record a filter message left with the host
    bool shutDown = false;                   // Shutdown was the last of Startup and Shutdown sent
    bool lastShutdownFailed = false;
    DesignStart design;
};

// The facts of one message, as it began and as it ended.
struct MessageFacts {
    Step::Kind kind = Step::Kind::Startup;
    const SentMessage* sent = nullptr;
    AIMdMemoryHandle recordGiven = nullptr;  // the record the host held when the message began
    std::size_t journalAt = 0;               // the message's first host call in the journal
    std::size_t shownAt = 0;                 // the first dialog shown while it ran
};

// A Get Parameters the user operated, and the record and document it began on.
struct DialogFacts {
    ASErr result = 0;
    nlohmann::json documentBefore;       // as documentSnapshot gives it
    std::vector<uint32_t> recordBefore;  // as recordWords gives it
    std::string_view stage;              // on a hostile record: "opened on", "after every handler, on"
};

// The figures of an endurance case: the host's live blocks and handles, and this process's resident bytes
// (0 where they cannot be read), after the warm-up and after the last cycle.
struct EnduranceFigures {
    int cycles = 0;
    int warmUp = 0;
    std::size_t liveAtWarmUp = 0;
    std::size_t live = 0;
    std::size_t residentAtWarmUp = 0;
    std::size_t resident = 0;
};

// What a check sees: the case, the host it runs on (to read, never to change), the run so far, and the facts
// of its moment. The runner fills only the facts of the moment at hand; the others keep their defaults.
struct CheckView {
    CheckView(const Case& viewed, Host& on, const RunSoFar& soFar) : c(viewed), host(on), run(soFar) {}

    const Case& c;
    Host& host;
    const RunSoFar& run;

    MessageFacts message;                         // after a message
    ASErr unloadResult = 0, reloadResult = 0;     // after Unload and Reload
    DialogFacts dialog;                           // after a Get Parameters the user operated
    std::size_t artBefore = 0, stylesBefore = 0;  // as the dialog, flow, route or cycle began
    double seconds = 0, secondsAllowed = 0;       // a hostile record's route
    int cycle = 0;                                // an endurance cycle, from 1
    EnduranceFigures endurance;                   // after the last endurance cycle
};

// The document as a Get Parameters must leave it when it fails: its contents and swatches, without the
// views and redraws that are the host's window on it.
nlohmann::json documentSnapshot(Host& host);

// The document's counts and swatches now, as a design starts from them.
DesignStart designStart(Host& host);

// The record's words as they stand, or nothing when the host holds no record.
std::vector<uint32_t> recordWords(Host& host);

}  // namespace simhost::validate
