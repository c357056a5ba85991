#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "case.hpp"

namespace simhost {
class Document;
}

namespace simhost::validate {

struct Check;

// What one case found, as the process that ran it tells the validator.
struct CaseOutcome {
    std::vector<std::string> failures;  // one sentence each; none when the case passed
    std::vector<std::string> journal;   // the operations called, in order (when asked for)
    std::vector<MissingSuite> suites;   // the suites acquired, each once (when asked for)
    double seconds = 0;
    std::string note;  // figures worth showing (endurance)

    std::string toLine() const;
    // Reads what toLine wrote; a line that is not one becomes a failure saying so.
    static CaseOutcome fromLine(std::string_view line);
};

struct ExecutionOptions {
    std::filesystem::path plugin;
    uint64_t seed = 1;
    bool keepJournal = false;
    // The longest a hostile record may take through its route.
    double recordSeconds = 1.0;
    // The document every case starts from (the built-in sample when null).
    std::shared_ptr<const Document> document;
};

// Runs the case in this process with a host of its own and checks what it left behind. A fault of the
// plug-in that takes the process down takes this call down with it: the case runner puts it in a child.
// Never throws: a host error becomes a failure.
CaseOutcome executeCase(const Case& c, const ExecutionOptions& options);
// The same with checks of the caller's in place of the validator's own list.
CaseOutcome executeCase(const Case& c, const ExecutionOptions& options, const std::vector<Check>& checks);

}  // namespace simhost::validate
