// `tesselwright batch FILE`: many commands in one process. Under an emulator every start of the program
// costs about a minute, so a list of runs shares one.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "commands.hpp"
#include "core/host_error.hpp"

namespace tesselwright_cli {

namespace {

// A line's words as a POSIX shell reads them: spaces part words, '...' keeps everything, "..." keeps all
// but a backslash before " or \, and a backslash outside quotes keeps the next character.
std::vector<std::string> splitWords(const std::string& line, const std::string& where) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else if (c == '\'' || c == '"') {
            std::size_t close = i + 1;
            for (; close < line.size() && line[close] != c; ++close) {
                if (c == '"' && line[close] == '\\' && close + 1 < line.size() &&
                    (line[close + 1] == '"' || line[close + 1] == '\\'))
                    ++close;
                word += line[close];
            }
            if (close >= line.size())
                throw simhost::InputError(where + ": a quotation mark " + std::string(1, c) + " is not closed");
            i = close;
            inWord = true;
        } else if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

struct BatchLine {
    int number;
    std::string text;
    std::vector<std::string> words;
};

// Every line is read before the first runs, so a mistyped line stops the batch before it spends anything.
std::vector<BatchLine> readBatch(const std::string& name, std::istream& in) {
    std::vector<BatchLine> lines;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        auto words = splitWords(text, name + " line " + std::to_string(number));
        if (words.empty() || words.front().starts_with("#"))
            continue;
        if (words.front() == "tesselwright")
            words.erase(words.begin());
        if (words.empty())
            throw simhost::InputError(name + " line " + std::to_string(number) + " names no command");
        if (words.front() == "batch")
            throw simhost::InputError(name + " line " + std::to_string(number) + ": a batch cannot run a batch");
        lines.push_back({number, text, std::move(words)});
    }
    if (in.bad())
        throw simhost::InputError("cannot read " + name);
    return lines;
}

void runBatch(const std::string& file, bool stopAtFailure) {
    std::vector<BatchLine> lines;
    if (file == "-") {
        lines = readBatch("standard input", std::cin);
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            throw simhost::InputError("cannot open the batch file " + file);
        lines = readBatch(file, in);
    }
    int failed = 0;
    std::size_t ran = 0;
    for (const auto& line : lines) {
        // Said before it runs: if the plug-in takes the process down, this is the last line written.
        std::cerr << "batch: [" << ran + 1 << "/" << lines.size() << "] line " << line.number << ": " << line.text
                  << std::endl;
        std::vector<const char*> argv{"tesselwright"};
        for (const auto& word : line.words)
            argv.push_back(word.c_str());
        ++ran;
        int code = runTesselwright(static_cast<int>(argv.size()), argv.data(), true);
        if (code != 0) {
            ++failed;
            std::cerr << "batch: line " << line.number << " failed with exit code " << code << std::endl;
            if (stopAtFailure)
                break;
        }
    }
    std::cerr << "batch: " << ran << " of " << lines.size() << " commands run, " << failed << " failed"
              << std::endl;
    setExitCode(failed == 0 ? 0 : 1);
}

}  // namespace

void addBatchCommand(CLI::App& app) {
    auto file = std::make_shared<std::string>();
    auto stop = std::make_shared<bool>(false);
    CLI::App* batch = app.add_subcommand(
        "batch",
        "Runs the commands of a file one after another in this one process: one command per line, its words "
        "quoted as in a shell (a leading \"tesselwright\" may be left out; blank lines and lines starting with # "
        "are skipped). Exits 0 only when every command did.");
    batch->add_option("FILE", *file, "The file of commands, or - for standard input")->required();
    batch->add_flag("--stop-at-failure", *stop, "Stops at the first command that fails");
    batch->callback([file, stop] { runBatch(*file, *stop); });
}

}  // namespace tesselwright_cli
