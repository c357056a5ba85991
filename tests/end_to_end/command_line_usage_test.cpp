// The command line as a newcomer types it: names in any case, values the dialog changed said aloud,
// frames named for their actions, files where the README says they go.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/command_runner.hpp"

namespace fs = std::filesystem;

namespace {

using testing_support::CommandOutcome;

using testing_support::readJson;
using testing_support::readText;
using testing_support::shellQuoted;

class CommandLineUsage : public testing_support::ProgramTest {
  protected:
    // Runs the program in the test's folder; stdout and stderr apart.
    struct Outcome {
        int status = -1;
        std::string out;
        std::string err;
    };
    Outcome run(const std::string& arguments) const {
        const fs::path errors = dir / "stderr.txt";
        CommandOutcome outcome = testing_support::runCommand(
            "{ cd " + shellQuoted(dir) + " && " + shellQuoted(testing_support::tesselwrightProgram()) + " " +
            arguments + " 2>" + shellQuoted(errors) + "; }");
        Outcome result{outcome.status, outcome.output, readText(errors)};
        fs::remove(errors);
        return result;
    }

    // The report without what names the files.
    nlohmann::json report(const std::string& stem) const {
        nlohmann::json json = readJson(dir / (stem + ".json"));
        json.erase("outputs");
        return json;
    }
};

// Presets, pages and popup entries as people type them do what the exact names do, from the command line
// and from a script.
TEST_F(CommandLineUsage, NamesInAnyCaseDoWhatTheExactNamesDo) {
    Outcome exact =
        run("run --seed 5 --preset \" Color mix\" --page Size --choose \"91= Hexagon\" --page "
            "Tweak "
            "--choose \"90= Difference\" --out " +
            out("exact"));
    ASSERT_EQ(exact.status, 0) << exact.err;
    Outcome typed =
        run("run --seed 5 --preset \"color mix\" --page size --choose 91=hexagon --page TWEAK "
            "--choose 90=difference --out " +
            out("typed"));
    ASSERT_EQ(typed.status, 0) << typed.err;
    std::ofstream(dir / "script.txt") << "choose 95=COLOR MIX\npage size\nchoose 91=HEXAGON\npage tweak\n"
                                         "choose 90=difference\n";
    Outcome scripted = run("run --seed 5 --script script.txt --out " + out("scripted"));
    ASSERT_EQ(scripted.status, 0) << scripted.err;

    nlohmann::json expected = report("exact");
    EXPECT_EQ(expected["parameters"]["patternBlendMode"], 10);
    EXPECT_EQ(expected["parameters"]["baseShape"], 3);
    EXPECT_EQ(report("typed"), expected);
    EXPECT_EQ(report("scripted"), expected);
}

// A typed value the spin edit holds within its range is said on stderr; the run goes on with it.
TEST_F(CommandLineUsage, AChangedValueIsSaidAndTheRunGoesOn) {
    Outcome clamped = run("run --seed 3 --drag 166=999,300 --page Size --type 39=100 --out " + out("result"));
    ASSERT_EQ(clamped.status, 0) << clamped.err;
    EXPECT_NE(clamped.err.find("item 39 takes 1 to 40: 100 became 40\n"), std::string::npos) << clamped.err;
    EXPECT_NE(clamped.err.find("item 166 was dragged to 999,300, outside the document view"), std::string::npos)
        << clamped.err;
    EXPECT_EQ(clamped.out.find("item 39"), std::string::npos) << "notes go to stderr, not among the results";
    nlohmann::json json = report("result");
    EXPECT_EQ(json["parameters"]["repeatCount"], 40);
    ASSERT_EQ(json["notices"].size(), 2u) << json["notices"];
    EXPECT_EQ(json["notices"][1], "item 39 takes 1 to 40: 100 became 40");

    Outcome plain = run("run --seed 3 --page Size --type 39=12 --out " + out("plain"));
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    EXPECT_TRUE(report("plain")["notices"].empty());
}

// The first frame is the dialog's first preview; each later one names the action it follows. A replayed
// record's dialog, which the host closes at once, makes no frame.
TEST_F(CommandLineUsage, FramesNameTheActionTheyFollow) {
    Outcome framed =
        run("run --seed 3 --set repeatCount=2 --tumble --page size --type 39=6 --choose \"91= Star5\""
            " --frames frames --out " +
            out("result"));
    ASSERT_EQ(framed.status, 0) << framed.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "frames"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-000-open.png", "frame-001-tumble.png",
                                               "frame-002-page-size.png", "frame-003-type-39=6.png",
                                               "frame-004-choose-91=star5.png", "frame-005-ok.png"}));
}

TEST_F(CommandLineUsage, FieldsAreFoundWhateverTheirCase) {
    Outcome set = run("run --seed 5 --set REPEATCOUNT=3 --set baseshape=1 --out " + out("result"));
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(report("result")["parameters"]["repeatCount"], 3);
    EXPECT_EQ(report("result")["parameters"]["baseShape"], 1);
}

TEST_F(CommandLineUsage, AnUnknownFieldListsTheFieldsAndFieldsDescribesThem) {
    Outcome unknown = run("run --set bogus=1 --out " + out("result"));
    EXPECT_NE(unknown.status, 0);
    EXPECT_NE(unknown.err.find("no field \"bogus\"; its fields are frontPatternIndex, viewZoom, "),
              std::string::npos)
        << unknown.err;
    EXPECT_NE(unknown.err.find("dialogBoundsSaved (tesselwright fields lists them"), std::string::npos)
        << unknown.err;
    EXPECT_FALSE(fs::exists(dir / "result.json"));

    Outcome fields = run("fields");
    ASSERT_EQ(fields.status, 0) << fields.err;
    EXPECT_NE(fields.out.find("  40  repeatCount                whole number  1 to 40\n"), std::string::npos)
        << fields.out;
    EXPECT_NE(fields.out.find("  61  dialogBoundsSaved          0 or 1        0 or 1\n"), std::string::npos)
        << fields.out;
    EXPECT_NE(fields.out.find("   9  behindScaleV               real number   5 to 1000 (percent)\n"),
              std::string::npos)
        << fields.out;
}

// Without --out and without a file the commands use what the README names: out/ (which .gitignore
// covers) and the plug-in built beside the program.
TEST_F(CommandLineUsage, DefaultsAreWhereTheReadmeSays) {
    Outcome ran = run("run --seed 1");
    ASSERT_EQ(ran.status, 0) << ran.err;
    for (const char* file : {"out/tesselwright.svg", "out/tesselwright.png", "out/tesselwright.json"})
        EXPECT_TRUE(fs::exists(dir / file)) << file;
    // A word the plug-in never wrote shows as the host's fill pattern, not as the number its bytes spell.
    EXPECT_EQ(readJson(dir / "out/tesselwright.json")["parameters"]["reserved"], "0xCDCDCDCD (never written)");

    Outcome drawn = run("dialog --page Size");
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_TRUE(fs::exists(dir / "out/dialog/Size.png"));

    Outcome inspected = run("inspect");
    ASSERT_EQ(inspected.status, 0) << inspected.err;
    EXPECT_NE(inspected.out.find("Yrk <Create>"), std::string::npos) << inspected.out;
}

// A seed is worth repeating only when the run drew random numbers.
TEST_F(CommandLineUsage, TheSeedIsShownOnlyWhenItMattered) {
    Outcome still = run("run --out " + out("still"));
    ASSERT_EQ(still.status, 0) << still.err;
    EXPECT_EQ(report("still")["randomNumbersDrawn"], 0);
    EXPECT_EQ(still.out.find("--seed"), std::string::npos) << still.out;

    Outcome thrown = run("run --tumble --out " + out("thrown"));
    ASSERT_EQ(thrown.status, 0) << thrown.err;
    EXPECT_NE(thrown.out.find("run again with --seed "), std::string::npos) << thrown.out;
}

// The help and the manual page come from the options the commands parse with: every option `run --help`
// lists is in the manual page under `run`, and a command that does not exist is said to be so.
TEST_F(CommandLineUsage, HelpAndTheManualPageNameEveryOption) {
    Outcome help = run("help");
    ASSERT_EQ(help.status, 0) << help.err;
    for (const char* command : {"run", "validate", "serve", "explore", "batch"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;

    Outcome runHelp = run("help run");
    ASSERT_EQ(runHelp.status, 0) << runHelp.err;
    EXPECT_EQ(runHelp.out, run("run --help").out);

    Outcome man = run("help --man");
    ASSERT_EQ(man.status, 0) << man.err;
    EXPECT_EQ(man.out.rfind(".TH TESSELWRIGHT 1", 0), 0u);
    const std::size_t runSection = man.out.find(".SS \"tesselwright run [options]\"");
    ASSERT_NE(runSection, std::string::npos) << man.out.substr(0, 400);
    const std::size_t nextSection = man.out.find(".SS ", runSection + 4);
    const std::string runPart = man.out.substr(runSection, nextSection - runSection);
    std::istringstream lines(runHelp.out);
    int options = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first.rfind("--", 0) != 0 || first == "--help")
            continue;
        const std::string name = first.substr(0, first.find_first_of(",:="));
        std::string inRoff;
        for (char c : name)
            inRoff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(runPart.find(inRoff), std::string::npos) << name << " is not in the manual page";
        ++options;
    }
    EXPECT_GT(options, 10);

    Outcome unknown = run("help nonsense");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("there is no command \"nonsense\""), std::string::npos) << unknown.err;
}

}  // namespace
