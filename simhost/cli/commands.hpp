#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "dialog/user.hpp"
#include "host/host.hpp"
#include "render/render.hpp"
#include "report/run_report.hpp"

namespace tesselwright_cli {

// The whole program: reads the command line (argv[0] is the program's name), runs the command and returns
// the exit code, having said any failure on stderr. A forked copy of the program runs a command with it, and
// `batch` each of its lines (`inBatch`: the batch command itself is then not offered).
int runTesselwright(int argc, const char* const* argv, bool inBatch = false);

// Each subcommand registers itself; its callback runs the command and may throw simhost::HostError,
// whose message main() prints as it is.
void addRunCommand(CLI::App& app);
void addInspectCommand(CLI::App& app);
void addDialogCommand(CLI::App& app);
void addFieldsCommand(CLI::App& app);
void addServeCommand(CLI::App& app);
void addValidateCommand(CLI::App& app);
void addExploreCommand(CLI::App& app);
void addBatchCommand(CLI::App& app);
// Registered last: it reads the others.
void addHelpCommand(CLI::App& app);
// The commands a person runs, in the order they were added (the playground's worker, started by the server,
// has no group and is left out).
std::vector<const CLI::App*> personsCommands(const CLI::App& app);

// The plug-in built beside this program (Vrom_Tesselwright.so on Linux, Vrom_Tesselwright.aip on Windows).
std::filesystem::path defaultPluginPath();
// --plugin FILE, the same in every command; `plugin` starts as defaultPluginPath().
void addPluginOption(CLI::App& command, std::filesystem::path& plugin);

// The document a command runs the plug-in on: --document FILE.svg (the built-in sample without it) and
// --current ID (whose fill "Use swatch" takes). Every command that runs the plug-in adds these two options
// and loads the document into its host with loadDocument before the first message.
struct DocumentOptions {
    std::optional<std::filesystem::path> file;
    std::string current;
};
void addDocumentOptions(CLI::App& command, DocumentOptions& options);
// Reads the file into the host's document and prints one line per kind of thing left out on stderr;
// throws simhost::InputError (exit code 2) for a file that cannot be used. Nothing to do without --document.
void loadDocument(simhost::Host& host, const DocumentOptions& options);

// What `tesselwright run` is told on its command line.
struct RunOptions {
    std::filesystem::path plugin;
    std::string out = "out/tesselwright";
    std::optional<uint64_t> seed;
    std::optional<std::filesystem::path> randomFile;
    std::vector<std::string> assignments;
    std::optional<std::filesystem::path> framesDir;
    int size = 1000;
    std::vector<simhost::UserAction> actions;
    DocumentOptions document;
    // Whether a report will tell of the run. Without one (explore's throws) the host keeps no journal of its
    // calls, and nothing of the document before the run is kept.
    bool reported = true;
};

// The filter as `tesselwright run` runs it, up to its files: the document loaded, the plug-in started, the
// record's fields set, the settings dialog operated by the actions, Go, Shutdown. `explore` makes each throw
// with it, so that the throw's command remakes the throw.
struct FilterRun {
    std::unique_ptr<simhost::Host> host;
    simhost::DocumentBefore before;  // when reported
    uint64_t seed = 0;
    ASErr started = kNoErr;
    ASErr parameters = kCanceledErr;
    ASErr went = kNoErr;
    bool ran = false;  // Go was sent
};
// Throws HostError with what the host saw go wrong, as `run` reports it.
FilterRun runTheFilter(const RunOptions& options);
// The pictures' size and the rest of what the run's pictures are drawn with.
simhost::render::RenderOptions renderOptions(const RunOptions& options);

// A host's random seed as people give it: a whole number from 0 to 18446744073709551615.
CLI::Validator seedCheck();
// A whole number from `lowest` to `highest`; `what` names it in the sentence ("the picture size").
CLI::Validator wholeNumberCheck(int lowest, int highest, const std::string& what);

// Sets the record's fields as a host replaying a recorded action does: the plug-in makes its record in a
// Get Parameters whose dialog the user closes at once, then each FIELD=VALUE is written into it. Nothing
// to do without assignments; throws HostError for a field or value that does not fit.
void applyAssignments(simhost::Host& host, const std::vector<std::string>& assignments);

// Whether standard error is a terminal, where a progress line is redrawn in place.
bool stderrIsTerminal();

// The exit code a command asks main() to return (0 unless set).
void setExitCode(int code);
int exitCode();

}  // namespace tesselwright_cli
