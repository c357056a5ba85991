// The whole command line: every command registered, the arguments read, and every failure turned into a
// sentence and an exit code. `batch` runs it again for each of its lines.
#include <algorithm>
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "commands.hpp"
#include "core/host_error.hpp"
#include "loader/plugin_module.hpp"

#ifndef TESSELWRIGHT_VERSION
#error "TESSELWRIGHT_VERSION comes from the project's version in CMake"
#endif

namespace tesselwright_cli {

namespace {

// The program's version and the version resource of the plug-in it runs by default: the two ship together,
// and a report of a fault needs both.
std::string versionText() {
    std::string text = "tesselwright " TESSELWRIGHT_VERSION "\n";
    const auto plugin = defaultPluginPath();
    try {
        auto resources = simhost::readPluginResources(plugin);
        std::string version = resources.fileVersion.empty() ? "without a version resource" : resources.fileVersion;
        text += "plug-in " + plugin.filename().string() + " " + version + " (" + plugin.string() + ")";
    } catch (const std::exception& error) {
        text += "plug-in: none readable beside this program (" + std::string(error.what()) + ")";
    }
    return text;
}

// Every failure said as a sentence on stderr; 2 marks a command line or input file that could not be used.
int parseAndRun(CLI::App& app, int argc, const char* const* argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& request) {
        return app.exit(request);
    } catch (const CLI::CallForAllHelp& request) {
        return app.exit(request);
    } catch (const CLI::CallForVersion& request) {
        return app.exit(request);
    } catch (const CLI::ParseError& error) {
        std::string command = "tesselwright";
        for (const CLI::App* parsed : app.get_subcommands())
            command += " " + parsed->get_name();
        std::cerr << "tesselwright: " << error.what() << " (" << command << " --help lists what it takes)\n";
        return 2;
    } catch (const simhost::InputError& error) {
        std::cerr << "tesselwright: " << error.what() << "\n";
        return 2;
    } catch (const simhost::HostError& error) {
        std::cerr << "tesselwright: " << error.what() << "\n";
        return 1;
    } catch (const std::bad_alloc&) {
        // Said without building a longer text: there may be no memory for one. 2, like any input too large
        // for this machine.
        std::cerr << "tesselwright: out of memory: the document or the design is too large for the memory this "
                     "program may use; nothing was written\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "tesselwright: unexpected failure: " << error.what() << "\n";
        return 1;
    }
    return exitCode();
}

}  // namespace

int runTesselwright(int argc, const char* const* argv, bool inBatch) {
    setExitCode(0);
    CLI::App app{"Runs the Tesselwright filter plug-in in a stand-in host and shows what it makes.",
                 "tesselwright"};
    app.require_subcommand(1);
    // A Windows build would otherwise read a path such as /tmp/commands.txt (under wine) as an option "/tmp".
    app.allow_windows_style_options(false);
#if !defined(SIMHOST_HAVE_CAIRO) || !defined(SIMHOST_HAVE_PUGIXML) || !defined(TESSELWRIGHT_HAVE_PLAYGROUND)
    // The cross builds lack some libraries; a person reading --help should not find out by failing.
    std::string missing;
#ifndef SIMHOST_HAVE_CAIRO
    missing += "\n  - PNG pictures (no cairo): run and dialog write SVG only";
#endif
#ifndef SIMHOST_HAVE_PUGIXML
    missing += "\n  - SVG documents (no pugixml): --document is refused";
#endif
#ifndef TESSELWRIGHT_HAVE_PLAYGROUND
    missing += "\n  - the playground (serve), which needs POSIX processes and a web server";
#endif
    app.footer("This build leaves out:" + missing);
#endif
    app.set_version_flag("--version", versionText, "Prints this program's version and its plug-in's");
    addRunCommand(app);
    addInspectCommand(app);
    addDialogCommand(app);
    addFieldsCommand(app);
    addServeCommand(app);
    addValidateCommand(app);
    addExploreCommand(app);
    if (!inBatch)
        addBatchCommand(app);
    addHelpCommand(app);
    // A mistyped command would otherwise be told only that a command is required.
    if (argc > 1 && argv[1][0] != '-') {
        std::string word = argv[1];
        auto commands = app.get_subcommands([](const CLI::App*) { return true; });
        bool known = std::any_of(commands.begin(), commands.end(),
                                 [&](const CLI::App* command) { return command->check_name(word); });
        if (!known) {
            const std::vector<const CLI::App*> offered = personsCommands(app);
            std::string names;
            for (std::size_t i = 0; i < offered.size(); ++i)
                names += (i == 0 ? "" : i + 1 == offered.size() ? " and " : ", ") + offered[i]->get_name();
            std::cerr << "tesselwright: there is no command \"" << word << "\"; the commands are " << names
                      << " (see tesselwright --help)\n";
            return 2;
        }
    }
    return parseAndRun(app, argc, argv);
}

}  // namespace tesselwright_cli
