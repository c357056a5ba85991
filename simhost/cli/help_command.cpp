// tesselwright help [COMMAND] and tesselwright help --man: the same option definitions the commands parse
// with, read back, so that the help and the manual page cannot drift from the program.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "commands.hpp"
#include "core/host_error.hpp"

namespace tesselwright_cli {

// Subcommands in an empty group are left out, which is how CLI11 hides a command, so hidden
// commands show in neither the help nor the manual page.
std::vector<const CLI::App*> personsCommands(const CLI::App& app) {
    std::vector<const CLI::App*> commands;
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
        if (!command->get_group().empty())
            commands.push_back(command);
    return commands;
}

namespace {

// Text for roff: backslashes doubled, hyphens kept as hyphens, and no line taken for a request.
std::string roff(const std::string& text) {
    // A line that starts with '.' or '\'' would be read as a request, so a zero-width \& goes
    // before it. A backslash becomes \e so it prints rather than escapes. '-' becomes \- so
    // options print as minus signs that can be copied: "--man" gives "\-\-man".
    std::string out;
    bool lineStart = true;
    for (char c : text) {
        if (lineStart && (c == '.' || c == '\''))
            out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        // The text's first character counts as a line start because lineStart begins true.
        lineStart = c == '\n';
    }
    return out;
}

// Short names come first, then long ones, joined by ", ": an option with short name o and long
// name out gives "-o, --out".
std::string optionNames(const CLI::Option& option) {
    std::string names;
    for (const auto& name : option.get_snames())
        names += (names.empty() ? "-" : ", -") + name;
    for (const auto& name : option.get_lnames())
        names += (names.empty() ? "--" : ", --") + name;
    return names;
}

void writeManPage(const CLI::App& app, std::ostream& out) {
    out << ".TH TESSELWRIGHT 1 \"\" \"tesselwright " << TESSELWRIGHT_VERSION << "\" \"User Commands\"\n"
        << ".SH NAME\ntesselwright \\- " << roff(app.get_description()) << "\n"
        << ".SH SYNOPSIS\n.B tesselwright\n.I command\n[\\fIoptions\\fR]\n.br\n.B tesselwright help\n"
        << "[\\fIcommand\\fR]\n"
        << ".SH DESCRIPTION\nTesselwright is a filter plug-in for a vector illustration host; "
           "\\fBtesselwright\\fR "
           "runs the real plug-in file in a stand-in host, over an in-memory document, and writes what it makes "
           "as SVG, PNG and JSON.\n"
        << ".SH COMMANDS\n";
    for (const CLI::App* command : personsCommands(app)) {
        if (command->get_name() == "help")
            continue;  // the page itself
        out << ".SS \"tesselwright " << roff(command->get_name()) << " [options]\"\n"
            << roff(command->get_description()) << "\n";
        for (const CLI::Option* option : command->get_options()) {
            // Positional arguments, which have no dashed names, and each command's own --help flag
            // are left off the page.
            if ((option->get_lnames().empty() && option->get_snames().empty()) || option->check_lname("help"))
                continue;
            out << ".TP\n.B " << roff(optionNames(*option));
            // A type size of 0 marks a flag, which takes no value, so only options that take one
            // show a type name such as FILE. It goes as a second, quoted argument of .B.
            if (option->get_type_size() != 0 && !option->get_type_name().empty())
                out << " \" " << roff(option->get_type_name()) << "\"";
            out << "\n" << roff(option->get_description()) << "\n";
        }
    }
    out << ".SH EXIT STATUS\n0 when the command did what it was asked; 1 when it failed, with a sentence on "
           "standard error; 2 for a command line or an input file that cannot be used.\n"
        << ".SH SEE ALSO\nThe guides in the source tree's \\fIdocs/\\fR folder.\n";
}

}  // namespace

void addHelpCommand(CLI::App& app) {
    // Both values live on the heap because CLI11 writes into *topic and *man when it parses, after
    // this function has returned; the callback's copies keep them alive.
    auto topic = std::make_shared<std::string>();
    auto man = std::make_shared<bool>(false);
    CLI::App* help = app.add_subcommand("help", "Says what the commands do: all of them, or the one named.");
    help->add_option("command", *topic, "The command to tell about");
    help->add_flag("--man", *man, "Writes the manual page (roff) to standard output");
    // app is captured by reference, so it must outlive parsing and the callback.
    help->callback([&app, topic, man] {
        if (*man) {
            writeManPage(app, std::cout);
            return;
        }
        // Asked of the formatter: the program's own help() shows the command being run, this one.
        if (topic->empty()) {
            std::cout << app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal);
            return;
        }
        // Only the commands that help lists can be asked about, and check_name applies CLI11's own
        // rules for matching a command's name.
        for (const CLI::App* command : personsCommands(app))
            if (command->check_name(*topic)) {
                std::cout << command->get_formatter()->make_help(
                    command, app.get_name() + " " + command->get_name(), CLI::AppFormatMode::Normal);
                return;
            }
        // An unknown topic prints nothing and ends the command with an InputError.
        throw simhost::InputError("help: there is no command \"" + *topic + "\" (see tesselwright help)");
    });
}

}  // namespace tesselwright_cli
