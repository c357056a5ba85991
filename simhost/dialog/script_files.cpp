/*
 * Reads user-action scripts and the host's random numbers, from files or from text already in
 * memory. Every route ends in forEachLine, which drops a byte-order mark, rejects NUL bytes, skips
 * blank and "#" lines, trims each remaining line and hands it to a Take. A Take made by
 * actionTaker or numberTaker appends to a vector it holds by reference, here always a local of the
 * public function that returns it. The file route first checks that the path is a plain file.
 */
#include "script_files.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <istream>
#include <sstream>
#include <system_error>

#include "core/host_error.hpp"

namespace simhost {

namespace {

using Take = std::function<void(const std::string&)>;

// Calls `take` with the text of every line that is neither blank nor a comment ("#..."); an error it throws
// gains the origin and line number.
void forEachLine(std::istream& in, const std::string& origin, const Take& take) {
    std::string line;
    // number counts every physical line, skipped ones too, so messages name the line as an editor
    // shows it.
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Some editors begin a UTF-8 file with an invisible byte-order mark.
        if (number == 1 && line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3);
        if (std::any_of(line.begin(), line.end(), [](char c) { return c == '\0'; }))
            throw HostError(origin + ", line " + std::to_string(number) +
                            ": the file holds binary data, not lines of text");
        auto begin = line.find_first_not_of(" \t\r");
        // A "#" counts as a comment only as the first non-blank character, so "  # note" is
        // skipped but "ok # note" is not.
        if (begin == std::string::npos || line[begin] == '#')
            continue;
        auto end = line.find_last_not_of(" \t\r");
        try {
            take(line.substr(begin, end - begin + 1));
        } catch (const HostError& error) {
            throw HostError(origin + ", line " + std::to_string(number) + ": " + error.what());
        }
    }
}

void forEachFileLine(const std::filesystem::path& file, const char* what, const Take& take) {
    const std::string name = std::string(what) + " " + file.string();
    std::error_code statusError;
    const auto status = std::filesystem::status(file, statusError);
    if (statusError)
        throw HostError("cannot read " + name + ": " + statusError.message());
    // Folders and devices are no scripts: a folder reads as empty, a device may never end.
    if (!std::filesystem::is_regular_file(status))
        throw HostError("cannot read " + name + ": it is " +
                        (std::filesystem::is_directory(status) ? "a folder" : "not a plain file"));
    std::ifstream in(file);
    // The reason is taken from errno as the failed open left it.
    if (!in)
        throw HostError("cannot read " + name + ": " + std::generic_category().message(errno));
    forEachLine(in, file.string(), take);
}

Take numberTaker(std::vector<float>& values) {
    return [&values](const std::string& text) {
        double value = 0;
        auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The negated range test also rejects NaN, which from_chars accepts; "1" and "-0.5" fail,
        // as does any text with something after the number.
        if (error != std::errc() || stop != text.data() + text.size() || !(value >= 0.0 && value < 1.0))
            throw HostError("\"" + text + "\" is not a number in [0, 1)");
        // The host hands out single-precision numbers: one just below 1 stays below 1.
        values.push_back(std::min(static_cast<float>(value), std::nextafter(1.0f, 0.0f)));
    };
}

Take actionTaker(std::vector<UserAction>& actions) {
    return [&actions](const std::string& text) { actions.push_back(UserAction::parse(text)); };
}

}  // namespace

std::vector<UserAction> readScript(const std::filesystem::path& file) {
    std::vector<UserAction> actions;
    // The label makes messages read "cannot read the script <path>: ...".
    forEachFileLine(file, "the script", actionTaker(actions));
    return actions;
}

std::vector<float> readRandomNumbers(const std::filesystem::path& file) {
    std::vector<float> values;
    forEachFileLine(file, "the random numbers in", numberTaker(values));
    return values;
}

std::vector<UserAction> parseScript(std::string_view text, const std::string& origin) {
    std::vector<UserAction> actions;
    std::istringstream in{std::string(text)};
    forEachLine(in, origin, actionTaker(actions));
    return actions;
}

std::vector<float> parseRandomNumbers(std::string_view text, const std::string& origin) {
    std::vector<float> values;
    std::istringstream in{std::string(text)};
    forEachLine(in, origin, numberTaker(values));
    return values;
}

}  // namespace simhost
