#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace testing_support {

// What a finished process printed and how it ended.
struct CommandOutcome {
    int status = -1;     // the exit status, or -1 when the process did not exit normally
    std::string output;  // stdout and stderr together
};

// Runs a shell command line and waits for it.
CommandOutcome runCommand(const std::string& commandLine);

// The tesselwright program under test (the TESSELWRIGHT_BIN environment variable), or an empty path.
std::filesystem::path tesselwrightProgram();

// Runs the program under test with arguments as a shell reads them.
CommandOutcome runProgram(const std::string& arguments);

// One word for the shell, whatever the path holds.
std::string shellQuoted(const std::filesystem::path& path);

// A file's whole content: a missing file is empty text, and JSON that cannot be parsed throws (failing the
// test that reads it).
std::string readText(const std::filesystem::path& file);
nlohmann::json readJson(const std::filesystem::path& file);

// Tests that run the program as a user does: each test gets an empty folder of its own, removed afterwards,
// and is skipped when the program is not known.
class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The --out argument for OUT files in the test's folder.
    std::string out(const std::string& stem = "result") const { return shellQuoted(dir / stem); }

    std::filesystem::path dir;
};

}  // namespace testing_support
