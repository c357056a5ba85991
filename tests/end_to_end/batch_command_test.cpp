// `tesselwright batch`: many commands in one process, each as it would run alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "support/command_runner.hpp"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class Batch : public testing_support::ProgramTest {
  protected:
    // Writes the text to commands.txt in binary mode, so a "\r\n" reaches the batch reader as
    // written, and returns the path shell-quoted so it can be appended to "batch ". Each call
    // writes over the same file, so a second call in one test replaces the first one's lines.
    std::string write(const std::string& text) {
        auto file = dir / "commands.txt";
        std::ofstream(file, std::ios::binary) << text;
        return testing_support::shellQuoted(file);
    }
};

// The batch file mixes a comment, a blank line, a leading program name, single quotes around a
// path with a space, a CRLF ending, double quotes and a backslash-escaped space; every command
// must still run exactly as the lone run does.
TEST_F(Batch, RunsEveryLineAsAloneWithQuotedWordsAndTheSameResults) {
    const std::string alone = (dir / "alone").string(), inBatch = (dir / "in batch").string();
    auto single = testing_support::runProgram("run --seed 9 --size 32 --preset 'Multiple fills' --tumble --out " +
                                              testing_support::shellQuoted(alone));
    ASSERT_EQ(single.status, 0) << single.output;
    auto outcome = testing_support::runProgram(
        "batch " + write("# a comment, then a blank line\n\n"
                         "tesselwright run --seed 9 --size 32 --preset \"Multiple fills\" --tumble --out '" +
                         inBatch +
                         "'\r\n"
                         "fields\n"
                         "run --seed 9 --size 32 --preset Multiple\\ fills --tumble --out \"" +
                         inBatch + "-2\"\n"));
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr("batch: [2/3] line 4: fields"));
    EXPECT_THAT(outcome.output, HasSubstr("batch: 3 of 3 commands run, 0 failed"));
    // Only the document and the messages are compared, since the rest of a report can name its own
    // files, which differ here.
    auto expected = testing_support::readJson(alone + ".json");
    for (const std::string& stem : {inBatch, inBatch + "-2"}) {
        auto report = testing_support::readJson(stem + ".json");
        EXPECT_EQ(report["document"], expected["document"]) << stem;
        EXPECT_EQ(report["messages"], expected["messages"]) << stem;
    }
}

TEST_F(Batch, AFailedLineIsNamedAndTheRestRunUnlessAskedToStop) {
    const std::string text = "run --preset 'No such preset' --size 16 --out " + out("a") + "\ninspect --json " +
                             testing_support::shellQuoted(dir / "missing.aip") +
                             "\nrun --seed 1 --size 16 --out " + out("b") + "\n";
    auto outcome = testing_support::runProgram("batch " + write(text));
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr("batch: line 1 failed with exit code 1"));
    EXPECT_THAT(outcome.output, HasSubstr("batch: line 2 failed"));
    EXPECT_THAT(outcome.output, HasSubstr("batch: 3 of 3 commands run, 2 failed"));
    EXPECT_TRUE(fs::exists(dir / "b.json"));

    // With --stop-at-failure the first failure ends the batch, so only one of the three commands
    // runs.
    auto stopped = testing_support::runProgram("batch --stop-at-failure " + write(text));
    EXPECT_EQ(stopped.status, 1) << stopped.output;
    EXPECT_THAT(stopped.output, HasSubstr("batch: 1 of 3 commands run, 1 failed"));
}

TEST_F(Batch, ALineThatCannotBeReadStopsItBeforeAnythingRuns) {
    struct Case {
        std::string text, said;
    };
    for (const Case& c :
         {Case{"run --size 16 --out " + out("x") + "\nrun --preset 'Color mix\n",
               "line 2: a quotation mark ' is not closed"},
          Case{"run --size 16 --out " + out("x") + "\nbatch other.txt\n", "a batch cannot run a batch"},
          Case{"run --size 16 --out " + out("x") + "\ntesselwright\n", "line 2 names no command"}}) {
        auto outcome = testing_support::runProgram("batch " + write(c.text));
        EXPECT_NE(outcome.status, 0) << c.text;
        EXPECT_THAT(outcome.output, HasSubstr(c.said)) << outcome.output;
    }
    EXPECT_FALSE(fs::exists(dir / "x.json"));
    auto missing = testing_support::runProgram("batch " + testing_support::shellQuoted(dir / "none.txt"));
    // A batch file that cannot be opened ends with status 2, unlike the status 1 of a batch whose
    // commands fail.
    EXPECT_EQ(missing.status, 2);
    EXPECT_THAT(missing.output, HasSubstr("cannot open the batch file"));
}

}  // namespace
