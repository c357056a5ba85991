// A person's own SVG documents: the samples run, the written design opens in other programs with the same
// picture and reads back as the same swatches, and bad documents are refused before anything is written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#ifdef SIMHOST_HAVE_CAIRO
#include <cairo.h>
#endif

#include "support/command_runner.hpp"

namespace fs = std::filesystem;

namespace {

using testing_support::CommandOutcome;
using testing_support::readJson;
using testing_support::runProgram;
using testing_support::shellQuoted;

const char* const kSamples[] = {"tiles", "folk-ornament", "tech-grid"};
// Pictures compared with other programs' are this many pixels a side.
constexpr int kComparedSize = 600;

fs::path sample(const std::string& name) {
    return fs::path(TESSELWRIGHT_SOURCE_DIR) / "samples" / (name + ".svg");
}

// Whether a program can be found on the PATH.
bool installed(const std::string& name) {
    return testing_support::runCommand("command -v " + name + " >/dev/null").status == 0;
}

class Documents : public testing_support::ProgramTest {
  protected:
    // Runs the done-when command on a sample; the design is OUT.{svg,png,json} in `dir`.
    void design(const std::string& name, int size = kComparedSize) {
        CommandOutcome run = runProgram("run --document " + shellQuoted(sample(name)) +
                                        " --preset \"Color mix\" --tumble --seed 1 --size " +
                                        std::to_string(size) + " --out " + shellQuoted(dir / name));
        ASSERT_EQ(run.status, 0) << run.output;
    }
};

std::vector<std::string> patternLabels(const fs::path& file) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> labels;
    for (std::size_t at = text.find("<pattern"); at != std::string::npos; at = text.find("<pattern", at + 1)) {
        auto label = text.find("inkscape:label=\"", at);
        labels.push_back(text.substr(label + 16, text.find('"', label + 16) - label - 16));
    }
    return labels;
}

TEST_F(Documents, EachSampleMakesADesignWhoseReportNamesTheFilesPatterns) {
    std::size_t swatches = 0;
    for (const char* name : kSamples) {
        design(name);
        nlohmann::json report = readJson(dir / (std::string(name) + ".json"));
        std::vector<std::string> reported;
        for (const auto& swatch : report["swatches"]["after"])
            reported.push_back(swatch["name"]);
        EXPECT_EQ(reported, patternLabels(sample(name))) << name;
        swatches += reported.size();
        // The design is there: a new shape whose style stacks pattern fills.
        EXPECT_GT(report["document"]["art"].size(), 0u) << name;
        EXPECT_NE(report["document"].dump().find("Tesselwright Style"), std::string::npos) << name;
    }
    EXPECT_GE(swatches, 8u);
}

// Every colour of every swatch, as the report lists them, for comparing two reports.
void expectSameColours(const nlohmann::json& a, const nlohmann::json& b, const std::string& where) {
    if (a.is_number()) {
        ASSERT_TRUE(b.is_number()) << where;
        EXPECT_NEAR(a.get<double>(), b.get<double>(), 1e-5) << where;
    } else if (a.is_object() && a.value("kind", "") == "group") {
        // A group's own path style shows nowhere (its children are drawn) and no file keeps it.
        expectSameColours(a.at("children"), b.at("children"), where + "/children");
    } else if (a.is_object() || a.is_array()) {
        ASSERT_EQ(a.size(), b.size()) << where;
        for (auto it = a.begin(); it != a.end(); ++it) {
            std::string key = a.is_object() ? it.key() : std::to_string(std::distance(a.begin(), it));
            expectSameColours(*it, a.is_object() ? b.at(it.key()) : b.at(std::distance(a.begin(), it)),
                              where + "/" + key);
        }
    } else {
        EXPECT_EQ(a, b) << where;
    }
}

TEST_F(Documents, TheWrittenDesignReadsBackAsTheSameSwatches) {
    for (const char* name : kSamples) {
        design(name, 200);
        fs::path written = dir / (std::string(name) + ".svg");
        CommandOutcome again = runProgram("run --document " + shellQuoted(written) +
                                          " --cancel --seed 1 --size 100 --out " + shellQuoted(dir / "again"));
        ASSERT_EQ(again.status, 0) << again.output;
        expectSameColours(readJson(dir / (std::string(name) + ".json"))["swatches"]["after"],
                          readJson(dir / "again.json")["swatches"]["before"], name);
    }
}

#ifdef SIMHOST_HAVE_CAIRO
// The share of pixels whose colour differs from the other picture's by more than `tolerance` in a channel.
double differingShare(const fs::path& ours, const fs::path& theirs, int tolerance, std::string& problem) {
    cairo_surface_t* a = cairo_image_surface_create_from_png(ours.c_str());
    cairo_surface_t* b = cairo_image_surface_create_from_png(theirs.c_str());
    double share = 1.0;
    if (cairo_surface_status(a) != CAIRO_STATUS_SUCCESS || cairo_surface_status(b) != CAIRO_STATUS_SUCCESS) {
        problem = "a picture could not be read";
    } else if (cairo_image_surface_get_width(a) != cairo_image_surface_get_width(b) ||
               cairo_image_surface_get_height(a) != cairo_image_surface_get_height(b)) {
        problem = "the pictures differ in size";
    } else {
        int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
        long differing = 0;
        for (int y = 0; y < h; ++y) {
            auto* ra = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(a) +
                                                              y * cairo_image_surface_get_stride(a));
            auto* rb = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(b) +
                                                              y * cairo_image_surface_get_stride(b));
            for (int x = 0; x < w; ++x) {
                // Both lie on white: a clear pixel of one program is the page of the other.
                auto onWhite = [](std::uint32_t p, int shift) {
                    int alpha = static_cast<int>(p >> 24);
                    return static_cast<int>((p >> shift) & 0xFF) + 255 - alpha;
                };
                for (int shift : {0, 8, 16})
                    if (std::abs(onWhite(ra[x], shift) - onWhite(rb[x], shift)) > tolerance) {
                        ++differing;
                        break;
                    }
            }
        }
        share = static_cast<double>(differing) / (static_cast<double>(w) * h);
    }
    cairo_surface_destroy(a);
    cairo_surface_destroy(b);
    return share;
}

// At most 1 % of the pixels may differ by more than a tenth of the range: edges are drawn a little differently
// by every rasteriser, the picture may not be.
constexpr int kTolerance = 26;
constexpr double kMaxDifferingShare = 0.01;

TEST_F(Documents, TheWrittenSvgLooksLikeOurPngInRsvgConvert) {
    if (!installed("rsvg-convert"))
        GTEST_SKIP()
            << "rsvg-convert is not installed (Debian package librsvg2-bin; scripts/setup.sh installs it)";
    for (const char* name : kSamples) {
        design(name);
        fs::path theirs = dir / (std::string(name) + "-rsvg.png");
        CommandOutcome convert = testing_support::runCommand(
            "rsvg-convert " + shellQuoted(dir / (std::string(name) + ".svg")) + " -o " + shellQuoted(theirs));
        ASSERT_EQ(convert.status, 0) << convert.output;
        std::string problem;
        double share = differingShare(dir / (std::string(name) + ".png"), theirs, kTolerance, problem);
        EXPECT_EQ(problem, "") << name;
        EXPECT_LE(share, kMaxDifferingShare) << name << ": " << share * 100 << " % of the pixels differ";
    }
}

// Multiplied layers turned at angles that are not right angles (the front one at 33 degrees, two repeats at
// 10) are sampled across the rows of their tiles; the picture must still be rsvg-convert's drawing of the
// SVG we write.
TEST_F(Documents, TurnedMultipliedLayersLookLikeOurSvgInRsvgConvert) {
    if (!installed("rsvg-convert"))
        GTEST_SKIP()
            << "rsvg-convert is not installed (Debian package librsvg2-bin; scripts/setup.sh installs it)";
    CommandOutcome run = runProgram("run --set repeatCount=2 --set frontRotate=33 --set behindRotate=10 --size " +
                                    std::to_string(kComparedSize) + " --out " + shellQuoted(dir / "turned"));
    ASSERT_EQ(run.status, 0) << run.output;
    fs::path theirs = dir / "turned-rsvg.png";
    CommandOutcome convert = testing_support::runCommand("rsvg-convert " + shellQuoted(dir / "turned.svg") +
                                                         " -o " + shellQuoted(theirs));
    ASSERT_EQ(convert.status, 0) << convert.output;
    std::string problem;
    double share = differingShare(dir / "turned.png", theirs, kTolerance, problem);
    EXPECT_EQ(problem, "");
    EXPECT_LE(share, kMaxDifferingShare) << share * 100 << " % of the pixels differ";
}

// A design we write, opened again as a document, is drawn as it was: its paint fields' blend modes and
// opacities included, for the design of every preset.
TEST_F(Documents, EachPresetsDesignReadsBackAsDrawn) {
    const char* const presets[] = {
        "Reset",      "400% scaled", "Random fill / multiply", "Star",           "Randomized pattern art",
        "Difference", "Color mix",   "Subtle rotate",          "Multiple fills", "Random patterns"};
    // As the preset sets it, and thrown with Tumble, which draws blend modes and opacities for the layers.
    for (const std::string preset : presets) {
        for (const std::string throwing : {"", " --tumble"}) {
            const std::string what = preset + throwing;
            const fs::path first = dir / "design", again = dir / "again";
            CommandOutcome run = runProgram("run --preset " + shellQuoted(preset) + throwing +
                                            " --seed 3 --size 300 --out " + shellQuoted(first));
            ASSERT_EQ(run.status, 0) << what << ": " << run.output;
            CommandOutcome reread = runProgram("run --document " + shellQuoted(first.string() + ".svg") +
                                               " --cancel --size 300 --out " + shellQuoted(again));
            ASSERT_EQ(reread.status, 0) << what << ": " << reread.output;
            EXPECT_EQ(reread.output.find("left out"), std::string::npos) << what << ": " << reread.output;
            std::string problem;
            double share = differingShare(first.string() + ".png", again.string() + ".png", kTolerance, problem);
            EXPECT_EQ(problem, "") << what;
            EXPECT_LE(share, kMaxDifferingShare) << what << ": " << share * 100 << " % of the pixels differ";
        }
    }
}

// The browser on the PATH, or none.
std::string chromium() {
    return installed("chromium") ? "chromium" : installed("chromium-browser") ? "chromium-browser" : "";
}

// Chromium's picture of the SVG file at `size` pixels a side, written to `shot`; the browser's output when it
// made none.
std::string chromiumShot(const std::string& browser, const fs::path& svg, int size, const fs::path& profile,
                         const fs::path& shot) {
    CommandOutcome run = testing_support::runCommand(
        browser +
        " --headless --no-sandbox --disable-gpu --hide-scrollbars --force-device-scale-factor=1 --window-size=" +
        std::to_string(size) + "," + std::to_string(size) + " --user-data-dir=" + shellQuoted(profile) +
        " --screenshot=" + shellQuoted(shot) + " " + shellQuoted("file://" + svg.string()));
    return fs::exists(shot) ? "" : run.output;
}

TEST_F(Documents, TheWrittenSvgLooksLikeOurPngInChromium) {
    const std::string browser = chromium();
    if (browser.empty())
        GTEST_SKIP() << "chromium is not installed (Debian package chromium; scripts/setup.sh installs it)";
    for (const char* name : kSamples) {
        design(name);
        fs::path theirs = dir / (std::string(name) + "-chromium.png");
        ASSERT_EQ(
            chromiumShot(browser, dir / (std::string(name) + ".svg"), kComparedSize, dir / "profile", theirs), "");
        std::string problem;
        double share = differingShare(dir / (std::string(name) + ".png"), theirs, kTolerance, problem);
        EXPECT_EQ(problem, "") << name;
        EXPECT_LE(share, kMaxDifferingShare) << name << ": " << share * 100 << " % of the pixels differ";
    }
}

// Forty repeats multiplied over one another, straight and turned (the front layer at 33 degrees, the repeats
// at 10), as the preview's benchmarks draw them: every layer's small difference would add up here. They are
// compared with Chromium, whose tiles meet without seams; rsvg-convert draws each tile at whole pixels and
// leaves a faint seam along its edges, which forty multiplied layers darken into lines (about 4 % of the
// pixels), so it is no yardstick for this picture.
TEST_F(Documents, FortyMultipliedRepeatsLookLikeOurSvgInChromium) {
    const std::string browser = chromium();
    if (browser.empty())
        GTEST_SKIP() << "chromium is not installed (Debian package chromium; scripts/setup.sh installs it)";
    for (const std::string& turn : {std::string(), std::string(" --set frontRotate=33 --set behindRotate=10")}) {
        const fs::path out = dir / (turn.empty() ? "straight" : "turned");
        CommandOutcome run =
            runProgram("run --set repeatCount=40" + turn + " --size 500 --out " + shellQuoted(out));
        ASSERT_EQ(run.status, 0) << run.output;
        fs::path theirs = out.string() + "-chromium.png";
        ASSERT_EQ(chromiumShot(browser, out.string() + ".svg", 500, dir / "profile", theirs), "");
        std::string problem;
        double share = differingShare(out.string() + ".png", theirs, kTolerance, problem);
        EXPECT_EQ(problem, "") << out;
        EXPECT_LE(share, kMaxDifferingShare) << out << ": " << share * 100 << " % of the pixels differ";
    }
}

fs::path fixture(const std::string& name) {
    return fs::path(TESSELWRIGHT_SOURCE_DIR) / "tests/end_to_end/documents" / (name + ".svg");
}

// Strokes, gradients and compound paths in swatches, and patterns that draw nothing: the document as we
// hold and draw it looks like the file itself in rsvg-convert. Each fixture's viewBox is the frame our
// picture puts around its art, so the two pictures line up pixel for pixel.
TEST_F(Documents, SwatchesOfStrokesGradientsAndCompoundPathsLookLikeTheFileInRsvgConvert) {
    if (!installed("rsvg-convert"))
        GTEST_SKIP()
            << "rsvg-convert is not installed (Debian package librsvg2-bin; scripts/setup.sh installs it)";
    for (const char* name : {"hatch-strokes", "gradient-card", "compound-rhombus", "empty-patterns",
                             "cairo-stretched", "mutool-tile"}) {
        CommandOutcome run = runProgram("run --document " + shellQuoted(fixture(name)) +
                                        " --cancel --size 300 --out " + shellQuoted(dir / name));
        ASSERT_EQ(run.status, 0) << name << ": " << run.output;
        // The file itself, and the SVG we write of the document as we hold it: strokes under a stretched
        // tile must be drawn with the pen stretched alike in our picture.
        for (const fs::path& drawn : {fixture(name), dir / (std::string(name) + ".svg")}) {
            fs::path theirs = dir / (std::string(name) + "-rsvg.png");
            CommandOutcome convert =
                testing_support::runCommand("rsvg-convert " + shellQuoted(drawn) + " -o " + shellQuoted(theirs));
            ASSERT_EQ(convert.status, 0) << convert.output;
            std::string problem;
            double share = differingShare(dir / (std::string(name) + ".png"), theirs, kTolerance, problem);
            EXPECT_EQ(problem, "") << drawn;
            EXPECT_LE(share, kMaxDifferingShare) << drawn << ": " << share * 100 << " % of the pixels differ";
        }
    }
}
#endif

// What a swatch's art holds, as the report names it: strokes with their widths, dashes and joins,
// gradients with their stops, compound paths with their fill rule; and the design on them is made.
TEST_F(Documents, TheReportShowsStrokesGradientsAndCompoundPathsOfTheSwatches) {
    CommandOutcome hatch = runProgram("run --document " + shellQuoted(fixture("hatch-strokes")) +
                                      " --seed 1 --size 100 --out " + shellQuoted(dir / "hatch"));
    ASSERT_EQ(hatch.status, 0) << hatch.output;
    EXPECT_EQ(hatch.output.find("left out"), std::string::npos) << hatch.output;
    nlohmann::json report = readJson(dir / "hatch.json");
    const nlohmann::json& grid = report["swatches"]["before"][1]["children"];
    ASSERT_EQ(grid.size(), 3u);
    EXPECT_EQ(grid[1]["stroke"]["kind"], "rgb");
    const nlohmann::json& art = report["document"]["art"];
    ASSERT_GE(art.size(), 3u);  // the two filled rectangles and the design
    EXPECT_NE(report["document"].dump().find("Tesselwright Style"), std::string::npos);

    CommandOutcome card = runProgram("run --document " + shellQuoted(fixture("gradient-card")) +
                                     " --cancel --size 100 --out " + shellQuoted(dir / "card"));
    ASSERT_EQ(card.status, 0) << card.output;
    const nlohmann::json children = readJson(dir / "card.json")["swatches"]["before"][0]["children"];
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]["fill"]["type"], "linear");
    EXPECT_EQ(children[0]["fill"]["gradient"], "sky-down");
    EXPECT_EQ(children[1]["fill"]["type"], "radial");
    ASSERT_EQ(children[1]["fill"]["stops"].size(), 3u);
    EXPECT_EQ(children[1]["fill"]["stops"][2]["opacity"], 0);

    CommandOutcome rhombus = runProgram("run --document " + shellQuoted(fixture("compound-rhombus")) +
                                        " --cancel --size 100 --out " + shellQuoted(dir / "rhombus"));
    ASSERT_EQ(rhombus.status, 0) << rhombus.output;
    const nlohmann::json swatches = readJson(dir / "rhombus.json")["swatches"]["before"];
    EXPECT_EQ(swatches[0]["children"][0]["kind"], "compound path");
    EXPECT_EQ(swatches[1]["children"][0]["kind"], "compound path");
}

// Recolouring changes a swatch's fills of the three colour kinds and nothing else: strokes keep their
// colours and gradients stay as they are.
TEST_F(Documents, RecolouringLeavesStrokesAndGradientsAlone) {
    for (const char* name : {"hatch-strokes", "gradient-card"}) {
        CommandOutcome run =
            runProgram("run --document " + shellQuoted(fixture(name)) +
                       " --page Tweak --choose \"94=Negative color pattern 1\" --seed 1 --size 100 --out " +
                       shellQuoted(dir / name));
        ASSERT_EQ(run.status, 0) << name << ": " << run.output;
        nlohmann::json swatches = readJson(dir / (std::string(name) + ".json"))["swatches"];
        const nlohmann::json& before = swatches["before"][0]["children"];
        const nlohmann::json& after = swatches["after"][0]["children"];
        ASSERT_EQ(before.size(), after.size()) << name;
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(before[i].value("stroke", nlohmann::json()), after[i].value("stroke", nlohmann::json()))
                << name << " child " << i;
            if (before[i]["fill"]["kind"] == "gradient") {
                EXPECT_EQ(before[i]["fill"], after[i]["fill"]) << name << " child " << i;
            }
        }
    }
    // The hatch's line is filled black (SVG's default, though a line shows no fill): that fill turns white.
    nlohmann::json hatch = readJson(dir / "hatch-strokes.json")["swatches"];
    EXPECT_EQ(hatch["before"][0]["children"][0]["fill"]["red"], 0);
    EXPECT_EQ(hatch["after"][0]["children"][0]["fill"]["red"], 1);
}

// An empty pattern and one whose paths paint nothing are the same to a user: neither makes a swatch, both
// are named once, and the rest of the file is used. A file whose patterns hold nothing that can be held
// designs nothing, so it is refused, saying what was left out.
TEST_F(Documents, PatternsThatDrawNothingAreLeftOutAndAFileOfNothingButThemIsRefused) {
    CommandOutcome run = runProgram("run --document " + shellQuoted(fixture("empty-patterns")) +
                                    " --seed 1 --size 100 --out " + shellQuoted(dir / "empty"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("left out 2 patterns \"empty\", \"unpainted\", which draw nothing"),
              std::string::npos)
        << run.output;
    nlohmann::json report = readJson(dir / "empty.json");
    ASSERT_EQ(report["swatches"]["before"].size(), 1u);
    EXPECT_EQ(report["swatches"]["before"][0]["name"], "dots");

    CommandOutcome nothing = runProgram("run --document " + shellQuoted(fixture("nothing-held")) + " --out " +
                                        shellQuoted(dir / "nothing"));
    EXPECT_EQ(nothing.status, 2) << nothing.output;
    EXPECT_NE(nothing.output.find("none of its 2 patterns draws anything this document can hold (left out: 1 "
                                  "text element, 1 image)"),
              std::string::npos)
        << nothing.output;
    EXPECT_FALSE(fs::exists(dir / "nothing.json"));
}

TEST_F(Documents, BadDocumentsAreRefusedWithExitCode2AndNothingWritten) {
    struct Case {
        const char* what;
        std::string content;  // empty: no file at all
        const char* words;
    };
    const std::string kGoodPattern =
        "<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"4\"><rect width=\"2\" "
        "height=\"2\"/></pattern><rect width=\"8\" height=\"8\" fill=\"url(#p)\"/>";
    // Each level copies the one below ten times: ten levels would make ten thousand million squares.
    std::string copiesOfCopies = "<defs><rect id=\"l0\" width=\"1\" height=\"1\"/>";
    for (int level = 1; level <= 10; ++level) {
        copiesOfCopies += "<g id=\"l" + std::to_string(level) + "\">";
        for (int i = 0; i < 10; ++i)
            copiesOfCopies += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
        copiesOfCopies += "</g>";
    }
    copiesOfCopies += "</defs><use href=\"#l10\"/>";
    std::string millionRules;
    for (int i = 0; i < 1'000'000; ++i)
        millionRules += ".c" + std::to_string(i) + "{fill:red}";
    const Case cases[] = {
        {"not XML", "<svg><g></svg>", "it is not XML"},
        {"not SVG", "<html/>", "not an SVG document"},
        {"no swatches", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"1\" height=\"1\"/></svg>",
         "no pattern swatches"},
        {"broken path",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><pattern id=\"p\" patternUnits=\"userSpaceOnUse\" width=\"4\" "
         "height=\"4\"><path d=\"M0 0 Q1\"/></pattern></svg>",
         "the path data of <path> in the pattern \"p\" is broken"},
        {"missing file", "", "there is no such file"},
        {"a <use> of itself",
         "<svg xmlns=\"http://www.w3.org/2000/svg\">" + kGoodPattern + "<use id=\"u\" href=\"#u\"/></svg>",
         "its <use> element \"u\" refers to itself"},
        {"<use> elements copying each other without end",
         "<svg xmlns=\"http://www.w3.org/2000/svg\">" + kGoodPattern + copiesOfCopies + "</svg>",
         "its <use> elements copy more than 100000 elements"},
        {"a style sheet of a million rules",
         "<svg xmlns=\"http://www.w3.org/2000/svg\">" + kGoodPattern + "<style>" + millionRules + "</style></svg>",
         "its style sheets hold more than 20000 selectors"},
    };
    for (const Case& c : cases) {
        fs::path document = dir / "document.svg";
        fs::remove(document);
        if (!c.content.empty()) {
            std::ofstream out(document);
            out << c.content;
        }
        CommandOutcome run =
            runProgram("run --document " + shellQuoted(document) + " --out " + shellQuoted(dir / "result"));
        EXPECT_EQ(run.status, 2) << c.what << ": " << run.output;
        EXPECT_NE(run.output.find(c.words), std::string::npos) << c.what << ": " << run.output;
        for (const char* extension : {".svg", ".png", ".json"})
            EXPECT_FALSE(fs::exists(dir / (std::string("result") + extension))) << c.what;
    }
    CommandOutcome dialog =
        runProgram("dialog --document " + shellQuoted(dir / "none.svg") + " --out " + shellQuoted(dir / "pages"));
    EXPECT_EQ(dialog.status, 2) << dialog.output;
    EXPECT_FALSE(fs::exists(dir / "pages"));
}

TEST_F(Documents, AnOutNameThatWouldWriteOverTheDocumentIsRefusedAndTheDocumentKept) {
    fs::path document = dir / "design.svg";
    fs::copy_file(sample("tiles"), document);
    const std::string before = testing_support::readText(document);
    // Through another spelling of the same folder, too: the files are compared, not the names.
    for (const fs::path& out : {dir / "design", dir / "." / "design"}) {
        CommandOutcome run = runProgram("run --document " + shellQuoted(document) + " --out " + shellQuoted(out));
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("over the document"), std::string::npos) << run.output;
        EXPECT_EQ(testing_support::readText(document), before);
        EXPECT_FALSE(fs::exists(dir / "design.png"));
        EXPECT_FALSE(fs::exists(dir / "design.json"));
    }
}

}  // namespace
