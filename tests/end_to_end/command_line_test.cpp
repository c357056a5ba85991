// The command line as a user meets it: real processes, real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "support/command_runner.hpp"

namespace fs = std::filesystem;

namespace {

using testing_support::CommandOutcome;
using testing_support::readJson;
using testing_support::runProgram;
using testing_support::shellQuoted;

class CommandLine : public testing_support::ProgramTest {};

// The two --set values must show up both in the pictures' existence and in the report's
// parameters.
TEST_F(CommandLine, RunWritesPicturesAndAReportThatMatchesTheRecord) {
    CommandOutcome run = runProgram("run --seed 5 --set repeatCount=3 --set baseShape=1 --out " + out());
    ASSERT_EQ(run.status, 0) << run.output;
    // fs::file_size throws when the file is missing, so a missing picture fails the test through
    // the exception rather than through this check.
    EXPECT_TRUE(fs::file_size(dir / "result.svg") > 0);
    EXPECT_TRUE(fs::file_size(dir / "result.png") > 0);
    EXPECT_NE(run.output.find("result.svg"), std::string::npos) << "the run says where the pictures are";

    nlohmann::json report = readJson(dir / "result.json");
    EXPECT_EQ(report["parameters"]["repeatCount"], 3);
    EXPECT_EQ(report["parameters"]["baseShape"], 1);
    // With baseShape=1 the run adds exactly one piece of art.
    ASSERT_EQ(report["document"]["art"].size(), 1u);
    // Stroke, front fill and three repeats; no random colour fill with the default fill mode.
    EXPECT_EQ(report["document"]["art"][0]["paintFields"].size(), 5u);
}

// Two runs with the same seed must give equal reports once "outputs", which names the files a.*
// and b.*, is removed.
TEST_F(CommandLine, SameSeedGivesTheSameReport) {
    ASSERT_EQ(runProgram("run --seed 9 --tumble --out " + out("a")).status, 0);
    ASSERT_EQ(runProgram("run --seed 9 --tumble --out " + out("b")).status, 0);
    nlohmann::json a = readJson(dir / "a.json"), b = readJson(dir / "b.json");
    a.erase("outputs");
    b.erase("outputs");
    EXPECT_EQ(a, b);
}

// Only two numbers are given, but the settings ask for random front rotation, front scaling and
// behind scaling over five repeats, which need more, so the run must stop with an error rather
// than make up numbers.
TEST_F(CommandLine, ScriptedRandomNumbersThatRunOutAreAClearError) {
    std::ofstream(dir / "numbers.txt") << "0.5\n0.25\n";
    CommandOutcome run = runProgram("run --random " + shellQuoted(dir / "numbers.txt") +
                                    " --set randomFrontRotate=1 --set randomFrontScale=1 --set repeatCount=5"
                                    " --set randomBehindScale=1 --out " +
                                    out());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("ran out"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir / "result.json")) << "a failed run leaves no half-written report";
}

// A numbers file as editors write it: a byte-order mark, CRLF line ends; and a number just below 1 that
// single precision would round up to 1.
TEST_F(CommandLine, ScriptedRandomNumbersAreReadAsEditorsWriteThem) {
    {
        // Binary mode keeps "\r\n" as written; the first three bytes are the UTF-8 byte-order
        // mark.
        std::ofstream numbers(dir / "numbers.txt", std::ios::binary);
        numbers << "\xEF\xBB\xBF"
                << "0.99999999\r\n";
        // Two hundred more numbers, so the run cannot run out; i * 37 % 100 gives varied
        // fractions, for example i = 1 writes "0.37" and i = 3 writes "0.11".
        for (int i = 0; i < 200; ++i)
            numbers << "0." << (i * 37 % 100) << "\r\n";
    }
    CommandOutcome run = runProgram("run --random " + shellQuoted(dir / "numbers.txt") +
                                    " --set randomFrontRotate=1 --set repeatCount=5 --out " + out());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("random numbers came from"), std::string::npos) << run.output;
}

// One frame per action; frames of an earlier run in the folder go, anything else stays.
TEST_F(CommandLine, FramesShowEveryActionAndReplaceAnEarlierRunsFrames) {
    // frame-009.png stands for a frame left by an earlier run, and notes.txt for a user's own
    // file, which must survive.
    fs::create_directories(dir / "frames");
    std::ofstream(dir / "frames" / "frame-009.png") << "old";
    std::ofstream(dir / "frames" / "notes.txt") << "mine";
    // Two actions, page Size and type 39=2, give frames 001 and 002, each named after its action
    // in lower case.
    CommandOutcome run = runProgram("run --seed 3 --page Size --type 39=2 --frames " +
                                    shellQuoted(dir / "frames") + " --out " + out());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(dir / "frames" / "frame-001-page-size.png"));
    EXPECT_TRUE(fs::exists(dir / "frames" / "frame-002-type-39=2.png"));
    // The old frame goes even though this run makes no frame numbered 009.
    EXPECT_FALSE(fs::exists(dir / "frames" / "frame-009.png")) << "an earlier run's frame";
    EXPECT_TRUE(fs::exists(dir / "frames" / "notes.txt"));
}

// One bad command line: name becomes the test's name through the lambda at the instantiation, and
// message need only appear somewhere in the output.
struct BadInvocation {
    const char* name;
    const char* arguments;
    const char* message;  // a part of the error text
};

// Names the case by its command line in test listings.
void PrintTo(const BadInvocation& invocation, std::ostream* os) {
    *os << invocation.arguments;
}

// Each parameter runs in a fresh CommandLine folder, so a file written by one case cannot hide
// another case's failure.
class BadInvocations : public CommandLine, public ::testing::WithParamInterface<BadInvocation> {};

TEST_P(BadInvocations, EndWithAClearMessageAndWriteNothing) {
    // --out is appended to every case, even "frobnicate", so every refusal is also checked to
    // write nothing.
    CommandOutcome run = runProgram(std::string(GetParam().arguments) + " --out " + out());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir / "result.svg"));
    EXPECT_FALSE(fs::exists(dir / "result.json"));
}

// Some cases check exact limits: 18446744073709551616 is 2^64 and the message must name the
// largest seed, 2^64 - 1; the preset list begins with " Reset", leading space included; --ok
// closes the dialog, so the later page action has no dialog to act on.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadInvocations,
    ::testing::Values(
        BadInvocation{"UnknownOption", "run --no-such-option", "no-such-option"},
        BadInvocation{"MissingPlugin", "run --plugin /nonexistent/plugin.so", "/nonexistent/plugin.so"},
        BadInvocation{"UnknownField", "run --set noSuchField=1", "noSuchField"},
        BadInvocation{"MalformedValue", "run --set repeatCount=many", "many"},
        BadInvocation{"NegativeSeed", "run --seed -3", "seed"},
        BadInvocation{"MissingItem", "run --type 999=5", "999"},
        BadInvocation{"UnknownPage", "run --page Nowhere", "Nowhere"},
        BadInvocation{"HiddenItem", "run --tick 69", "hidden"},
        BadInvocation{"MissingRandomFile", "run --random /nonexistent/numbers.txt", "numbers.txt"},
        BadInvocation{"WholeNumberOutOfRange", "run --set repeatCount=99999999999", "out of the field's range"},
        BadInvocation{"RealNumberOutOfRange", "run --set shapeWidth=1e308", "too large or too small"},
        BadInvocation{"UnknownCommand", "frobnicate", "there is no command \"frobnicate\""},
        BadInvocation{"SeedOutOfRange", "run --seed 18446744073709551616", "18446744073709551615"},
        BadInvocation{"SeedAndRandomNumbers", "run --seed 3 --random /dev/null", "excludes"},
        BadInvocation{"ScriptIsAFolder", "run --script /", "it is a folder"},
        BadInvocation{"ScriptIsBinary", "run --script /bin/sh", "binary data"},
        BadInvocation{"FramesIntoAFile", "run --frames /bin/sh", "cannot make the folder /bin/sh"},
        BadInvocation{"UnreadableCommandLine", "run --size 9", "tesselwright: --size: the picture size must be"},
        BadInvocation{"UnknownPreset", "run --preset Nope", "its entries are \" Reset\""},
        BadInvocation{"ActionAfterTheDialogClosed", "run --ok --page Tweak",
                      "closed before the action \"page Tweak\""}),
    [](const ::testing::TestParamInfo<BadInvocation>& invocation) { return std::string(invocation.param.name); });

// A name of the set already taken by a folder is refused before any file of the set is written.
TEST_F(CommandLine, AnOutputNameTakenByAFolderWritesNothing) {
    // A folder named result.json makes one name of the output set unusable, so the refusal must
    // come before the pictures or any ".part" file is written.
    fs::create_directories(dir / "result.json");
    CommandOutcome run = runProgram("run --seed 2 --out " + out());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("result.json: a folder has that name"), std::string::npos) << run.output;
    for (const char* left : {"result.svg", "result.png", "result.svg.part", "result.png.part", "result.json.part"})
        EXPECT_FALSE(fs::exists(dir / left)) << left;
}

// A run that designs nothing still writes the document, and says it is not a design.
TEST_F(CommandLine, ARunThatDesignsNothingSaysSo) {
    struct Case {
        const char* arguments;
        const char* said;
    };
    // Cancelling the dialog, and a baseShape of 99 that the plug-in turns into no art, both end
    // with status 0 but without the "Wrote the design" line.
    for (const Case& c : {Case{"--cancel", "the settings dialog was cancelled"},
                          Case{"--set baseShape=99", "the plug-in made no new art"}}) {
        CommandOutcome run = runProgram(std::string("run --seed 4 ") + c.arguments + " --out " + out());
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Wrote the design"), std::string::npos) << run.output;
    }
}

// Without --seed the run draws one and shows it, so that a result worth keeping can be made again.
TEST_F(CommandLine, ADrawnSeedIsShownAndRepeatsTheRun) {
    CommandOutcome first = runProgram("run --tumble --out " + out("a"));
    ASSERT_EQ(first.status, 0) << first.output;
    auto at = first.output.find("run again with --seed ");
    ASSERT_NE(at, std::string::npos) << first.output;
    // 22 is the length of "run again with --seed ", so the seed runs from there to the next space;
    // with no space after it, find gives npos and substr takes the rest of the output.
    std::string seed = first.output.substr(at + 22, first.output.find(' ', at + 22) - (at + 22));
    // The second run gives that seed explicitly, so equal reports show that the shown seed
    // reproduces the drawn one.
    CommandOutcome again = runProgram("run --tumble --seed " + seed + " --out " + out("b"));
    ASSERT_EQ(again.status, 0) << again.output;
    nlohmann::json a = readJson(dir / "a.json"), b = readJson(dir / "b.json");
    a.erase("outputs");
    b.erase("outputs");
    EXPECT_EQ(a, b);
}

TEST_F(CommandLine, InspectShowsWhatAHostReads) {
    CommandOutcome inspect =
        runProgram("inspect --json " +
                   shellQuoted(testing_support::tesselwrightProgram().parent_path() / "Vrom_Tesselwright.so"));
    ASSERT_EQ(inspect.status, 0) << inspect.output;
    // The three strings must each appear in the JSON that inspect prints for the plug-in.
    EXPECT_NE(inspect.output.find("Yrk <Create>"), std::string::npos);
    EXPECT_NE(inspect.output.find("Tesselwright..."), std::string::npos);
    EXPECT_NE(inspect.output.find("PluginMain"), std::string::npos);
}

TEST_F(CommandLine, InspectOfAFileThatIsNoPlugInFails) {
    // A text file given a plug-in's extension; the failure message must name the file.
    std::ofstream(dir / "junk.aip") << "this is not a library";
    CommandOutcome inspect = runProgram("inspect " + shellQuoted(dir / "junk.aip"));
    EXPECT_NE(inspect.status, 0);
    EXPECT_NE(inspect.output.find("junk.aip"), std::string::npos) << inspect.output;
}

}  // namespace
