#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace simhost {
class Host;
}

namespace tesselwright_cli {

// Each subcommand registers itself; its callback runs the command and may throw simhost::HostError,
// whose message main() prints as it is.
void addRunCommand(CLI::App& app);
void addInspectCommand(CLI::App& app);
void addDialogCommand(CLI::App& app);
void addFieldsCommand(CLI::App& app);
void addServeCommand(CLI::App& app);
void addValidateCommand(CLI::App& app);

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

// The exit code a command asks main() to return (0 unless set).
void setExitCode(int code);
int exitCode();

}  // namespace tesselwright_cli
