#include <iostream>
#include <string>

#include "commands.hpp"
#include "core/host.hpp"
#include "document/document.hpp"
#include "svg/svg_reader.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tesselwright_cli {

namespace {
int g_exitCode = 0;

std::filesystem::path executableDirectory() {
#ifdef _WIN32
    wchar_t buffer[32768];
    DWORD length = GetModuleFileNameW(nullptr, buffer, 32768);
    return std::filesystem::path(std::wstring(buffer, length)).parent_path();
#else
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path();
#endif
}
}  // namespace

std::filesystem::path defaultPluginPath() {
#ifdef _WIN32
    return executableDirectory() / "Vrom_Tesselwright.aip";
#else
    return executableDirectory() / "Vrom_Tesselwright.so";
#endif
}

void addPluginOption(CLI::App& command, std::filesystem::path& plugin) {
    plugin = defaultPluginPath();
    command.add_option("--plugin", plugin, "The plug-in file (default: the one built beside this program)")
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
    if (!options.file)
        return;
    simhost::svg::ReadOptions read;
    read.currentId = options.current;
    simhost::svg::ReadResult result = simhost::svg::readSvgFile(*options.file, read);
    for (const std::string& warning : result.warnings)
        std::cerr << "tesselwright: " << warning << "\n";
    host.document() = std::move(result.document);
}

void setExitCode(int code) {
    g_exitCode = code;
}
int exitCode() {
    return g_exitCode;
}

}  // namespace tesselwright_cli
