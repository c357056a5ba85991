// `tesselwright explore` as a user meets it: a sheet of throws, each remade by its own command.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>

#include "explore/throws.hpp"
#include "support/command_runner.hpp"

namespace fs = std::filesystem;

namespace {

using testing_support::CommandOutcome;
using testing_support::readJson;
using testing_support::readText;
using testing_support::runCommand;
using testing_support::runProgram;
using testing_support::shellQuoted;

// Each test works inside the fixture's dir, and every sheet below is written to dir/sheet.
class Explore : public testing_support::ProgramTest {};

// The sample document path is built from the TESSELWRIGHT_SOURCE_DIR macro given at build time, so
// the test reads the sample from the source tree wherever it runs.
const std::string kTiles = std::string(TESSELWRIGHT_SOURCE_DIR) + "/samples/tiles.svg";

// Width and height from a PNG file's header.
std::pair<int, int> pngSize(const fs::path& file) {
    // Under 24 bytes, or without "PNG" at offset 1 after the signature's first byte, the result is
    // {0, 0}; a size check then fails instead of reading past the end.
    const std::string bytes = readText(file);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {0, 0};
    // Reads a big-endian 32-bit value; the PNG format puts the IHDR width at offset 16 and height
    // at 20, after the 8-byte signature and the chunk's length and type, so the bytes 00 00 00 30
    // give 48.
    auto word = [&](std::size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    return {word(16), word(20)};
}

// The sheet's throws are distinct, seeded as the sheet's seed derives them, and any one of them is made again,
// record and design, by its command run as it stands.
TEST_F(Explore, EveryThrowIsDistinctAndItsCommandRemakesIt) {
    const fs::path sheet = dir / "sheet";
    // The preset name holds a space and is single-quoted so the shell hands it over as one word.
    CommandOutcome made = runProgram("explore --count 5 --size 48 --seed 31 --document " + shellQuoted(kTiles) +
                                     " --preset 'Color mix' --set viewZoom=50 --out " + shellQuoted(sheet));
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_NE(made.output.find("5 of 5 throws made"), std::string::npos) << "a progress line: " << made.output;

    nlohmann::json explored = readJson(sheet / "explore.json");
    EXPECT_EQ(explored["seed"], 31u);
    ASSERT_EQ(explored["throws"].size(), 5u);
    std::set<std::uint64_t> seeds;
    std::set<std::string> records;
    for (std::size_t i = 0; i < 5; ++i) {
        const nlohmann::json& one = explored["throws"][i];
        EXPECT_EQ(one["number"], i + 1);
        // Throw numbers are 1-based, so throw i+1 must carry throwSeed(31, i+1).
        EXPECT_EQ(one["seed"], simhost::explore::throwSeed(31, static_cast<int>(i + 1)));
        EXPECT_EQ(one["record"]["viewZoom"], 50.0) << "--set holds through the preset and the throw";
        seeds.insert(one["seed"].get<std::uint64_t>());
        records.insert(one["record"].dump());
        // The "0" prefix gives two digits only for numbers 1 to 9, which is enough for the
        // throw-01 to throw-05 written here.
        const std::string name = "throw-0" + std::to_string(i + 1);
        EXPECT_EQ(pngSize(sheet / (name + ".png")), std::make_pair(48, 48)) << name;
        EXPECT_TRUE(fs::exists(sheet / (name + ".svg"))) << name;
        EXPECT_NE(readText(sheet / "index.html").find(name + ".png"), std::string::npos);
    }
    // The sets drop duplicates, so a size of 5 shows that no two throws share a seed or a record.
    EXPECT_EQ(seeds.size(), 5u);
    EXPECT_EQ(records.size(), 5u) << "five throws, five designs";
    auto [width, height] = pngSize(sheet / "sheet.png");
    EXPECT_GT(width, 3 * 48) << "three columns of five";
    EXPECT_GT(height, 2 * 48) << "two rows";
    EXPECT_FALSE(fs::exists(sheet / "throw-01.json")) << "the records are in explore.json";

    // A random throw is checked on each run, so repeated runs cover all five; SCOPED_TRACE names
    // it when an assertion fails.
    std::random_device pick;
    const std::size_t chosen = pick() % 5;
    const std::string command = explored["throws"][chosen]["command"];
    SCOPED_TRACE("throw " + std::to_string(chosen + 1) + ": " + command);
    // rfind from position 0 is a starts-with test.
    ASSERT_EQ(command.rfind("tesselwright run ", 0), 0u);
    EXPECT_NE(command.find("'Color mix'"), std::string::npos) << "a preset's space survives the shell";
    // substr(13) drops "tesselwright " (12 letters and a space), which leaves "run ..." in the
    // same form as the "explore ..." strings given to runProgram; --size 48 matches the thumbnails
    // so the PNGs can be compared byte for byte.
    CommandOutcome remade = runProgram(command.substr(13) + " --size 48 --out " + out("remade"));
    ASSERT_EQ(remade.status, 0) << remade.output;
    EXPECT_EQ(readJson(dir / "remade.json")["parameters"], explored["throws"][chosen]["record"]);
    const std::string name = "throw-0" + std::to_string(chosen + 1);
    // The files are compared whole, so any difference in the design fails the test.
    EXPECT_EQ(readText(dir / "remade.svg"), readText(sheet / (name + ".svg"))) << "the same design";
    EXPECT_EQ(readText(dir / "remade.png"), readText(sheet / (name + ".png")));
    EXPECT_NE(readText(sheet / "index.html").find(command), std::string::npos) << "the page shows the command";
}

// A later, smaller sheet in the same folder replaces the earlier one whole; a drawn seed is shown and kept.
TEST_F(Explore, ASheetReplacesAnEarlierOneAndShowsItsDrawnSeed) {
    const fs::path sheet = dir / "sheet";
    ASSERT_EQ(runProgram("explore --count 3 --size 32 --seed 2 --out " + shellQuoted(sheet)).status, 0);
    // No --seed is given, so the program draws one and must print it.
    CommandOutcome again = runProgram("explore --count 1 --size 32 --out " + shellQuoted(sheet));
    ASSERT_EQ(again.status, 0) << again.output;
    auto at = again.output.find("explore again with --seed ");
    ASSERT_NE(at, std::string::npos) << again.output;
    // 26 is the length of "explore again with --seed "; the seed runs up to the next space, or to
    // the end if there is none.
    const std::string seed = again.output.substr(at + 26, again.output.find(' ', at + 26) - (at + 26));
    // The stored seed, dumped as JSON text, must equal the printed digits, so reusing the printed
    // seed reproduces the sheet.
    EXPECT_EQ(readJson(sheet / "explore.json")["seed"].dump(), seed);
    EXPECT_TRUE(fs::exists(sheet / "throw-01.png"));
    EXPECT_FALSE(fs::exists(sheet / "throw-02.png")) << "the earlier sheet's throws went with it";
    EXPECT_FALSE(fs::exists(sheet / "throw-03.svg"));
    // Any entry whose name starts with a dot fails the check.
    for (const auto& entry : fs::directory_iterator(sheet))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "no working folder left: " << entry.path();
}

// One bad invocation: name becomes the test's suffix, arguments go after "explore", and message
// must appear somewhere in the output.
struct BadExplore {
    const char* name;
    std::string arguments;
    const char* message;
};

class BadExplores : public Explore, public ::testing::WithParamInterface<BadExplore> {};

// A refused invocation must exit with 2, say why, and leave no dir/sheet behind.
TEST_P(BadExplores, ExitWithCodeTwoAndWriteNothing) {
    CommandOutcome run = runProgram("explore " + GetParam().arguments + " --out " + shellQuoted(dir / "sheet"));
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir / "sheet")) << run.output;
}

// The name generator turns each case into a suffix such as .../NoThrows, so each name must be
// letters and digits only; the unknown-preset message lists " Reset" with its leading space.
INSTANTIATE_TEST_SUITE_P(
    Explore, BadExplores,
    ::testing::Values(BadExplore{"NoThrows", "--count 0",
                                 "the number of throws must be a whole number from 1 to 100, not \"0\""},
                      BadExplore{"TooManyThrows", "--count 101", "from 1 to 100, not \"101\""},
                      BadExplore{"TinyThumbnails", "--size 31",
                                 "the thumbnail size must be a whole number from 32 to 1000"},
                      BadExplore{"HugeThumbnails", "--size 1001", "not \"1001\""},
                      BadExplore{"UnknownPreset", "--preset Nope", "its entries are \" Reset\""},
                      BadExplore{"UnreadableDocument", "--document /nonexistent/doc.svg", "/nonexistent/doc.svg"},
                      BadExplore{"DocumentThatIsNoSvg", "--document /bin/sh", "/bin/sh"},
                      BadExplore{"UnknownField", "--set noSuchField=1", "noSuchField"},
                      BadExplore{"BadSeed", "--seed -1", "the seed must be a whole number"},
                      BadExplore{"MissingPlugin", "--plugin /nonexistent/plugin.so", "/nonexistent/plugin.so"}),
    [](const ::testing::TestParamInfo<BadExplore>& invocation) { return std::string(invocation.param.name); });

TEST_F(Explore, AnOutFolderThatIsAFileIsRefused) {
    // A plain file stands where the output folder would go.
    testing_support::runCommand("echo keep > " + shellQuoted(dir / "taken"));
    CommandOutcome run = runProgram("explore --count 1 --size 32 --seed 1 --out " + shellQuoted(dir / "taken"));
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("is a file"), std::string::npos) << run.output;
    // Refusal leaves the file's contents untouched.
    EXPECT_EQ(readText(dir / "taken"), "keep\n");
}

// The command line a throw gives is read back by a shell as the very words it was made from.
TEST(ExploreCommandLine, AShellReadsBackTheSameWords) {
    // Each word carries something a shell would otherwise act on: an apostrophe, spaces, a leading
    // space, a variable, a double quote, a tab and a glob.
    const std::vector<std::string> words{"run",   "--document",        "my file's.svg", "--preset", " Color mix",
                                         "--set", "frontRotate=-12.5", "$HOME",         "a\"b",     "tab\there",
                                         "x*"};
    // printf '%s|' prints each argument followed by "|", so a word the shell split, joined or
    // expanded shows up as a mismatch.
    CommandOutcome echoed = runCommand("printf '%s|' " + simhost::explore::commandLine(words));
    ASSERT_EQ(echoed.status, 0) << echoed.output;
    std::string expected;
    for (const auto& word : words)
        expected += word + "|";
    EXPECT_EQ(echoed.output, expected);
}

}  // namespace
