#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace simhost {
class Ledger;
}

namespace simhost::validate {

// Checks of what the plug-in holds of the host's; each returns a sentence per fault found, nothing when all
// is well.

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

}  // namespace simhost::validate
