// `tesselwright validate --in-process`: every case in the validator's own process, for where a process start
// costs a minute (the 32-bit build under an emulator). Failures are gathered as before; the first case that
// hangs or crashes ends the validation with a line naming it and how to replay it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/command_runner.hpp"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class InProcess : public testing_support::ProgramTest {
  protected:
    static std::string broken(const std::string& name) {
        return " --plugin " + testing_support::shellQuoted(fs::path(TESSELWRIGHT_BROKEN_PLUGINS) / (name + ".so"));
    }
};

TEST_F(InProcess, LevelOnePassesOnTheBuiltPlugIn) {
    auto outcome = testing_support::runProgram("validate --level 1 --seed 4 --in-process");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr("groups passed (level 1, seed 4)"));
}

TEST_F(InProcess, AFaultThatLeavesTheProcessUpIsReportedAndTheCasesGoOn) {
    auto outcome =
        testing_support::runProgram("validate --level 1 --seed 4 --in-process" + broken("skips_release"));
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr("FAILED flow:startup-shutdown: after Shutdown the plug-in still holds"));
    EXPECT_THAT(outcome.output, HasSubstr("endurance"));
    EXPECT_THAT(outcome.output, Not(HasSubstr("stopped")));
}

TEST_F(InProcess, AHangEndsTheValidationNamingTheCaseAndItsReplay) {
    auto outcome = testing_support::runProgram("validate --seed 4 --in-process --timeout 1 --only flow:about" +
                                               broken("hangs_in_about"));
    EXPECT_NE(outcome.status, 0) << outcome.output;
    EXPECT_THAT(outcome.output,
                HasSubstr("validate: stopped: the case flow:about took this process down, so the cases after it "
                          "were not run; replay it alone with: tesselwright validate --only flow:about --seed 4"));
    // A sanitizer build gives each case five times as long.
    EXPECT_THAT(outcome.output, HasSubstr("(it did not finish within "));
}

TEST_F(InProcess, CannotBeAskedForWithSeveralJobs) {
    auto outcome = testing_support::runProgram("validate --in-process --jobs 2");
    EXPECT_EQ(outcome.status, 2) << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr("--jobs"));
}

}  // namespace
