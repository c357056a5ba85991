/*
 * Shared helpers for the subcommands: they find the plug-in file relative to the program, register
 * the --plugin, --document and --current options, check numeric option text, load an SVG document
 * into a host, set record fields and hold the process's exit code. The option helpers bind
 * caller-owned variables that CLI11 fills while parsing. loadDocument and applyAssignments then
 * act on a host the caller has made, and the shown caller runs applyAssignments only after the
 * plug-in has started.
 */
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>

#include "commands.hpp"
#include "core/host_error.hpp"
#include "dialog/dialog_toolkit.hpp"
#include "dialog/user.hpp"
#include "document/document.hpp"
#include "host/host.hpp"
#include "product/parameter_record.hpp"
#include "product/settings_dialog.hpp"
#include "svg/svg_reader.hpp"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tesselwright_cli {

namespace {
// Read back through exitCode(); it stays 0 until setExitCode is called.
int g_exitCode = 0;

// Yields the folder holding the running program. On Linux, if the /proc link cannot be read, it
// falls back to the working directory, so the plug-in is then looked for there.
std::filesystem::path executableDirectory() {
#ifdef _WIN32
    wchar_t buffer[32768];
    DWORD length = GetModuleFileNameW(nullptr, buffer, 32768);
    return std::filesystem::path(std::wstring(buffer, length)).parent_path();
#else
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    // The error_code overload keeps read_symlink from throwing.
    return error ? std::filesystem::current_path() : self.parent_path();
#endif
}
}  // namespace

// The Windows build looks only beside the program.
std::filesystem::path defaultPluginPath() {
#ifdef _WIN32
    return executableDirectory() / "Vrom_Tesselwright.aip";
#else
    // Beside the program in a build; in lib/tesselwright of the prefix once installed.
    const auto here = executableDirectory();
    const auto beside = here / "Vrom_Tesselwright.so";
    const auto installed = here.parent_path() / "lib" / "tesselwright" / "Vrom_Tesselwright.so";
    std::error_code error;
    // The installed copy wins only when the copy beside the program is missing and the installed
    // one exists. When neither exists, the path beside the program is returned, so the later load
    // reports that path.
    if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error))
        return installed;
    return beside;
#endif
}

void addPluginOption(CLI::App& command, std::filesystem::path& plugin) {
    // The default is stored before the option is added, so it stays in place when --plugin is not
    // given.
    plugin = defaultPluginPath();
    command
        .add_option("--plugin", plugin,
                    "The plug-in file (default: the one built beside this program, or installed with it)")
        ->type_name("FILE");
}

void addDocumentOptions(CLI::App& command, DocumentOptions& options) {
    auto* document =
        command
            .add_option("--document", options.file,
                        "An SVG file to run on instead of the built-in sample: its <pattern> elements are the "
                        "pattern swatches, in the file's order, and its art outside <defs> the document's art")
            ->type_name("FILE.svg");
    command
        .add_option("--current", options.current,
                    "The id of the element of --document whose fill is the current fill, which \"Use swatch\" "
                    "takes (default: the first shape filled with a pattern)")
        ->type_name("ID")
        ->needs(document);
}

void loadDocument(simhost::Host& host, const DocumentOptions& options) {
    // Without --document, the host keeps whatever document it already holds.
    if (!options.file)
        return;
    simhost::svg::ReadOptions read;
    read.currentId = options.current;
    simhost::svg::ReadResult result = simhost::svg::readSvgFile(*options.file, read);
    for (const std::string& warning : result.warnings)
        std::cerr << "tesselwright: " << warning << "\n";
    // The parsed document replaces the host's document wholesale, after every warning has been
    // printed.
    host.document() = std::move(result.document);
}

CLI::Validator seedCheck() {
    return CLI::Validator(
        [](const std::string& text) {
            std::uint64_t value = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            // from_chars alone would accept a digit prefix such as "12abc" and still report
            // success. This check, together with the end-pointer test below, requires every
            // character to be a digit, and it also rejects the empty string.
            bool whole = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
            // An out-of-range value makes from_chars report an error, so a seed too large for 64
            // bits is refused.
            if (whole && error == std::errc() && end == text.data() + text.size())
                return std::string();
            return "the seed must be a whole number from 0 to 18446744073709551615, not \"" + text + "\"";
        },
        "");
}

CLI::Validator wholeNumberCheck(int lowest, int highest, const std::string& what) {
    return CLI::Validator(
        [lowest, highest, what](const std::string& text) {
            int value = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            // Unlike the seed check, this accepts a leading minus sign, which from_chars parses
            // for int. The range test then decides whether the value is allowed.
            if (error == std::errc() && end == text.data() + text.size() && value >= lowest && value <= highest)
                return std::string();
            return what + " must be a whole number from " + std::to_string(lowest) + " to " +
                   std::to_string(highest) + ", not \"" + text + "\"";
        },
        "");
}

void applyAssignments(simhost::Host& host, const std::vector<std::string>& assignments) {
    if (assignments.empty())
        return;
    // The dialog is scripted to cancel at once, so getParameters returns without any interaction
    // but still leaves the plug-in's parameter record in the host.
    host.dialogs().script(simhost::product::kSettingsDialogName, {simhost::UserAction::cancel()});
    host.getParameters();
    if (host.parameters() == nullptr)
        throw simhost::HostError("the plug-in made no parameter record");
    for (const auto& assignment : assignments)
        simhost::setParameter(host.parameters(), assignment);
}

bool stderrIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

void setExitCode(int code) {
    g_exitCode = code;
}
int exitCode() {
    return g_exitCode;
}

}  // namespace tesselwright_cli
