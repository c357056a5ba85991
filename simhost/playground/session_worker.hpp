#pragma once

// The worker side of a playground session: one process, one host, one plug-in instance. It loads the
// plug-in, starts it, opens the settings dialog and lets a person operate it through its input, one line
// per action, answering each line with one line of JSON on its output (see session_protocol.hpp).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>

namespace simhost {
class Host;
}

namespace simhost::playground {

struct WorkerOptions {
    std::filesystem::path plugin;
    uint64_t seed = 0;
    int resultSize = 1000;  // width and height of the PNG offered after OK
    // Puts the person's document into the new host before the plug-in starts (the sample stays without
    // it); what it throws ends the session before its dialog opens, its message said to the page.
    std::function<void(Host&)> loadDocument;
};

// Runs the session to its end: returns 0 when the plug-in's messages could be sent (whatever the person
// chose), 1 when the plug-in could not be loaded or started. The end of `in` cancels the dialog.
int runSessionWorker(const WorkerOptions& options, std::istream& in, std::ostream& out);

}  // namespace simhost::playground
