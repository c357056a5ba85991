// tesselwright: runs the Tesselwright plug-in in the stand-in host, inspects plug-in files and draws the
// settings dialog.
#include <algorithm>
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "commands.hpp"
#include "core/host_error.hpp"

namespace tesselwright_cli {

int runTesselwright(int argc, const char* const* argv) {
    CLI::App app{"Runs the Tesselwright filter plug-in in a stand-in host and shows what it makes.",
                 "tesselwright"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "tesselwright 1.0.0");
    tesselwright_cli::addRunCommand(app);
    tesselwright_cli::addInspectCommand(app);
    tesselwright_cli::addDialogCommand(app);
    tesselwright_cli::addFieldsCommand(app);
    tesselwright_cli::addServeCommand(app);
    tesselwright_cli::addValidateCommand(app);
    tesselwright_cli::addExploreCommand(app);
    // A mistyped command would otherwise be told only that a command is required.
    if (argc > 1 && argv[1][0] != '-') {
        std::string word = argv[1];
        auto commands = app.get_subcommands([](const CLI::App*) { return true; });
        bool known = std::any_of(commands.begin(), commands.end(),
                                 [&](const CLI::App* command) { return command->check_name(word); });
        if (!known) {
            // Commands without a group (the playground's session worker) are started by programs, not people.
            std::erase_if(commands, [](const CLI::App* command) { return command->get_group().empty(); });
            std::string names;
            for (std::size_t i = 0; i < commands.size(); ++i)
                names += (i == 0 ? "" : i + 1 == commands.size() ? " and " : ", ") + commands[i]->get_name();
            std::cerr << "tesselwright: there is no command \"" << word << "\"; the commands are " << names
                      << " (see tesselwright --help)\n";
            return 2;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& request) {
        return app.exit(request);
    } catch (const CLI::CallForAllHelp& request) {
        return app.exit(request);
    } catch (const CLI::CallForVersion& request) {
        return app.exit(request);
    } catch (const CLI::ParseError& error) {
        // Said like every other failure, with where to look; 2 marks a command line that could not be read.
        std::string command = "tesselwright";
        for (const CLI::App* parsed : app.get_subcommands())
            command += " " + parsed->get_name();
        std::cerr << "tesselwright: " << error.what() << " (" << command << " --help lists what it takes)\n";
        return 2;
    } catch (const simhost::InputError& error) {
        // A file the user gave cannot be used: like a command line that cannot be read.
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
    return tesselwright_cli::exitCode();
}

}  // namespace tesselwright_cli

int main(int argc, char** argv) {
    return tesselwright_cli::runTesselwright(argc, argv);
}
