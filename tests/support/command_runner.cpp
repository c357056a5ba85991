/*
 * Runs shell commands through popen and collects what they print and how they ended, finds the
 * program under test from the TESSELWRIGHT_BIN environment variable, quotes paths for the shell,
 * and reads files back as text or JSON. runProgram joins these steps: it quotes the program's path
 * and hands the whole line to runCommand. ProgramTest gives each test an empty folder in the
 * system temporary directory, named from the process id and the test's name, and removes that
 * folder afterwards.
 */
#include "command_runner.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace testing_support {

CommandOutcome runCommand(const std::string& commandLine) {
    CommandOutcome outcome;
    // Appending 2>&1 sends stderr into the same pipe, so output holds both streams. If popen
    // fails, the outcome keeps its status of -1 and its empty output.
    FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return outcome;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    // Reads in blocks of up to 4096 bytes until fread returns 0 at end of input.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        outcome.output.append(buffer.data(), n);
    int status = pclose(pipe);
    // pclose gives the wait status. A process ended by a signal is not WIFEXITED, so its status is
    // reported as -1.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

fs::path tesselwrightProgram() {
    const char* bin = std::getenv("TESSELWRIGHT_BIN");
    return bin ? fs::path(bin) : fs::path();
}

CommandOutcome runProgram(const std::string& arguments) {
    return runCommand(shellQuoted(tesselwrightProgram()) + " " + arguments);
}

// Each single quote in the path becomes '\'' (close the quote, an escaped quote, open it again).
// For example, it's becomes 'it'\''s'.
std::string shellQuoted(const fs::path& path) {
    std::string quoted = "'";
    for (char c : path.string())
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

nlohmann::json readJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

void ProgramTest::SetUp() {
    if (tesselwrightProgram().empty())
        GTEST_SKIP() << "TESSELWRIGHT_BIN is not set";
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // A parameterised test's name holds a '/', which would make a folder inside a folder.
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    std::replace(name.begin(), name.end(), '/', '-');
    // The process id in the folder's name keeps two runs of the test binary from sharing a folder.
    dir = fs::temp_directory_path() / ("tesselwright-" + std::to_string(::getpid()) + "-" + name);
    // Clears whatever an earlier run with the same process id and test name left behind.
    fs::remove_all(dir);
    fs::create_directories(dir);
}

void ProgramTest::TearDown() {
    // dir stays empty when SetUp skipped before setting it, so there is nothing to remove.
    if (!dir.empty())
        fs::remove_all(dir);
}

}  // namespace testing_support
