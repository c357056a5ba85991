// The playground's API with the real plug-in in real workers: a session, each kind of action, refusals,
// OK and Cancel, and the page's own files.
#include "playground_fixture.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "host/host.hpp"
#include "playground/dialog_state.hpp"
#include "playground/session_protocol.hpp"

namespace playground_tests {
namespace {

// Each test gets a running playground whose workers load the real plug-in. The replayed helper
// checks a finished session against the command-line tool that reads the same seed and actions.
class SessionApiTest : public PlaygroundTest {
  protected:
    // SetUp runs before every test, so each test starts with its own server and no live sessions.
    void SetUp() override { start(realWorkers()); }

    // The SVG `tesselwright run` makes from a finished session's seed and actions, as its Actions panel
    // says to replay it.
    std::string replayed(const std::string& session, const nlohmann::json& state) {
        // The folder is named after the session id, so two sessions' replays never share a script
        // or an output file.
        auto folder = std::filesystem::temp_directory_path() / ("playground-replay-" + session);
        std::filesystem::create_directories(folder);
        {
            // The inner block closes the stream, so the script is flushed to disk before the
            // command reads it.
            std::ofstream script(folder / "session.txt");
            // Each entry of the state's "actions" array becomes one script line, in the order the
            // session performed them, e.g. "press 81" then "page Size".
            for (const auto& line : state["actions"])
                script << line.get<std::string>() << "\n";
        }
        // The command is `<program> run --seed <seed> --script <folder>/session.txt --out
        // <folder>/replay`, and the SVG is then read from replay.svg in the same folder.
        auto outcome = testing_support::runCommand(
            testing_support::tesselwrightProgram().string() + " run --seed " + state["seed"].get<std::string>() +
            " --script " + (folder / "session.txt").string() + " --out " + (folder / "replay").string());
        // EXPECT rather than ASSERT: a failed run still reads the file and removes the folder. A
        // missing file reads as an empty string, so the caller's comparison fails as well.
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        std::ifstream file(folder / "replay.svg");
        std::string svg((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The folder is removed before returning, so replays leave nothing behind in the temporary
        // directory.
        std::filesystem::remove_all(folder);
        return svg;
    }
};

TEST_F(SessionApiTest, ANewSessionShowsTheFrontPageAndTheDocumentThroughItsView) {
    // An empty POST creates a session; 201 means the worker's dialog opened and its first state
    // came back in the answer.
    Answer created = post("/api/sessions", "");
    ASSERT_EQ(created.status, 201) << created.text;
    EXPECT_EQ(created.body["phase"], "open");
    // Ids are 32 characters long; the "unknown session" case further down uses an id of that same
    // length.
    EXPECT_EQ(said(created, "id").size(), 32u);
    EXPECT_EQ(created.body["seed"], "7");
    EXPECT_TRUE(created.body["actions"].empty());

    const auto& dialog = created.body["dialog"];
    EXPECT_EQ(dialog["title"], "Tesselwright Plugin");
    EXPECT_EQ(dialog["width"], 500);
    EXPECT_EQ(dialog["height"], 290);
    // The item helper finds a dialog item by its numeric id. Items on pages other than the active
    // one report themselves as not visible.
    EXPECT_TRUE(item(created, 8)["visible"]) << "the Front page's pattern spin edit";
    EXPECT_FALSE(item(created, 30)["visible"]) << "the Behind page's pattern spin edit";
    // Item 10 keeps the range 5 to 1000. The note test below types 5000 into it and gets 1000
    // back.
    EXPECT_EQ(item(created, 10)["min"], 5.0);
    EXPECT_EQ(item(created, 10)["max"], 1000.0);
    EXPECT_EQ(item(created, 10)["precision"], 2);
    EXPECT_EQ(item(created, 111)["text"], "Front pattern");
    // "bold" marks the caption of the active page, and "tracked" marks the buttons that take drags
    // (160, 161 and 164 are dragged later).
    EXPECT_TRUE(item(created, 145)["bold"]) << "the active page's caption";
    EXPECT_FALSE(item(created, 146)["bold"]);
    EXPECT_TRUE(item(created, 164)["tracked"]) << "a drag button";
    EXPECT_FALSE(item(created, 140)["tracked"]) << "a page button";
    // The page names its controls by the captions it is given.
    EXPECT_EQ(item(created, 140)["caption"], "Front") << "a page button, by the text under it";
    EXPECT_EQ(item(created, 11)["caption"], "Scale(%), second") << "a spin edit, by its row's label";
    EXPECT_EQ(item(created, 95)["caption"], "") << "the presets popup has no label of its own";
    // Only a lower bound is checked on the number of presets. The action test below chooses entry
    // 10, which this bound keeps in range.
    EXPECT_GE(item(created, 90)["entries"].size(), 16u);

    const auto& document = created.body["document"];
    // The view's size and the SVG root's width and height must agree: both are 800 by 600.
    EXPECT_EQ(document["view"]["width"], 800);
    EXPECT_EQ(document["view"]["height"], 600);
    // `rfind(x, 0) == 0` is a starts-with check: the text must begin with "<svg ".
    EXPECT_EQ(document["svg"].get<std::string>().rfind("<svg ", 0), 0u);
    EXPECT_NE(document["svg"].get<std::string>().find("width=\"800\" height=\"600\""), std::string::npos);

    // A GET returns the same dialog as the creation answer, so the state can be read again without
    // performing anything.
    Answer again = get("/api/sessions/" + said(created, "id"));
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body["dialog"], dialog);
}

TEST_F(SessionApiTest, EveryKindOfActionIsPerformedAndListedAsAScriptLine) {
    std::string session = newSession();
    Answer opened = get("/api/sessions/" + session);
    // The preview before any action, kept to show that Tumble changes the picture.
    std::string firstPicture = opened.body["document"]["svg"];

    Answer tumbled = act(session, {{"kind", "press"}, {"item", 81}});
    ASSERT_EQ(tumbled.status, 200) << tumbled.text;
    EXPECT_NE(tumbled.body["document"]["svg"], firstPicture) << "Tumble redraws the preview";

    // Item 39 lies on the Size page, so that page must be opened before typing into it.
    EXPECT_EQ(act(session, {{"kind", "page"}, {"name", "Size"}}).status, 200);
    Answer typed = act(session, {{"kind", "type"}, {"item", 39}, {"text", "12"}});
    EXPECT_EQ(item(typed, 39)["value"], 12.0);
    // 99 is clamped to 40, the top of item 39's range. The actions list still records "type
    // 39=99", the text as typed.
    Answer clamped = act(session, {{"kind", "type"}, {"item", 39}, {"text", "99"}});
    EXPECT_EQ(item(clamped, 39)["value"], 40.0) << "a spin edit keeps its range";

    EXPECT_EQ(act(session, {{"kind", "press"}, {"item", 143}}).status, 200);
    // A choice is recorded as "choose <item>#<index>", here "choose 90#10".
    Answer chosen = act(session, {{"kind", "choose"}, {"item", 90}, {"index", 10}});
    EXPECT_EQ(item(chosen, 90)["selected"], 10);

    EXPECT_EQ(act(session, {{"kind", "page"}, {"name", "Settings"}}).status, 200);
    // Item 69 lives on the Settings page; the refusal test shows it is hidden from the Front page.
    EXPECT_TRUE(item(act(session, {{"kind", "tick"}, {"item", 69}}), 69)["checked"]);
    EXPECT_FALSE(item(act(session, {{"kind", "untick"}, {"item", 69}}), 69)["checked"]);

    // The drags below use items shown on the Front page, so the test returns there first.
    EXPECT_EQ(act(session, {{"kind", "page"}, {"name", "Front"}}).status, 200);
    // View point (500, 300) is artwork (350, 250): 350 points right of the view centre's 250 is a scale of
    // 350 percent.
    Answer dragged = act(session, {{"kind", "drag"}, {"item", 160}, {"h", 500}, {"v", 300}});
    EXPECT_EQ(item(dragged, 10)["value"], 350.0);
    // With "button" false the drag changes nothing. Its script line gains "modifiers=0x0", while
    // the first drag's line has no suffix.
    Answer released = act(session, {{"kind", "drag"}, {"item", 160}, {"h", 600}, {"v", 300}, {"button", false}});
    EXPECT_EQ(item(released, 10)["value"], 350.0) << "without the mouse button down the value stays";

    // A move shifts the dialog's left and top by dx and dy, measured from the state first opened.
    Answer moved = act(session, {{"kind", "move"}, {"dx", 30}, {"dy", 20}});
    EXPECT_EQ(moved.body["dialog"]["left"], opened.body["dialog"]["left"].get<int>() + 30);
    EXPECT_EQ(moved.body["dialog"]["top"], opened.body["dialog"]["top"].get<int>() + 20);

    // Typing 200 into item 45 sets the view's zoom to 2.0: 200 percent is a zoom factor of 2.
    Answer zoomed = act(session, {{"kind", "type"}, {"item", 45}, {"text", "200"}});
    EXPECT_FLOAT_EQ(zoomed.body["document"]["view"]["zoom"].get<float>(), 2.0f);

    // One line per accepted action, in the order performed: type uses "=", choose uses "#", and
    // drag uses "=h,v".
    std::vector<std::string> expected{"press 81",      "page Size",        "type 39=12",
                                      "type 39=99",    "press 143",        "choose 90#10",
                                      "page Settings", "tick 69",          "untick 69",
                                      "page Front",    "drag 160=500,300", "drag 160=600,300 modifiers=0x0",
                                      "move 30,20",    "type 45=200"};
    // The whole list is compared at the end, so each action must appear exactly once and in order.
    EXPECT_EQ(zoomed.body["actions"].get<std::vector<std::string>>(), expected);
}

TEST_F(SessionApiTest, AnActionAPersonCouldNotDoIsRefusedWithItsSentenceAndTheDialogStaysOpen) {
    std::string session = newSession();
    // Item 69 is on the Settings page, so from the Front page it is hidden. The answer is 409, the
    // phase stays "open", and the sentence names the reason.
    Answer hidden = act(session, {{"kind", "tick"}, {"item", 69}});
    EXPECT_EQ(hidden.status, 409);
    EXPECT_EQ(hidden.body["refusal"], "cannot tick item 69: it is hidden");
    EXPECT_EQ(hidden.body["phase"], "open");
    EXPECT_TRUE(hidden.body["actions"].empty()) << "a refused action is no line of the script";

    // Only the item's id is required in this refusal's sentence, not its wording.
    Answer wrongKind = act(session, {{"kind", "type"}, {"item", 54}, {"text", "3"}});
    EXPECT_EQ(wrongKind.status, 409);
    EXPECT_NE(said(wrongKind, "refusal").find("item 54"), std::string::npos);

    // The refusal lists the captions of the five page buttons.
    Answer noPage = act(session, {{"kind", "page"}, {"name", "Colours"}});
    EXPECT_EQ(noPage.status, 409);
    EXPECT_EQ(noPage.body["refusal"],
              "cannot open the page \"Colours\": no page button is captioned so; the pages are \"Front\", "
              "\"Behind\", \"Size\", \"Tweak\", \"Settings\"");

    // After three refusals the session still takes actions, and its list holds only this one.
    Answer stillOpen = act(session, {{"kind", "press"}, {"item", 81}});
    EXPECT_EQ(stillOpen.status, 200);
    EXPECT_EQ(stillOpen.body["actions"], nlohmann::json::array({"press 81"}));
}

TEST_F(SessionApiTest, OkRunsTheFilterAndOffersTheResultAsSvgPngAndReport) {
    std::string session = newSession();
    act(session, {{"kind", "press"}, {"item", 81}});
    // Pressing item 1 is OK. The phase becomes "ok", the state no longer carries a dialog, and it
    // links the results instead.
    Answer done = act(session, {{"kind", "press"}, {"item", 1}});
    ASSERT_EQ(done.status, 200) << done.text;
    EXPECT_EQ(done.body["phase"], "ok");
    EXPECT_FALSE(done.body.contains("dialog"));
    // All three results share one base URL; the extension chooses svg, png or the JSON report.
    std::string base = "/api/sessions/" + session + "/result.";
    EXPECT_EQ(done.body["results"]["svg"], base + "svg");

    Answer svg = get(base + "svg");
    EXPECT_EQ(svg.status, 200);
    EXPECT_EQ(svg.contentType.rfind("image/svg+xml", 0), 0u) << svg.contentType;
    EXPECT_EQ(svg.text.rfind("<svg ", 0), 0u);
    Answer png = get(base + "png");
    EXPECT_EQ(png.status, 200);
    // The first eight bytes must be the PNG signature. The length is given explicitly so the
    // literal is taken byte for byte.
    EXPECT_EQ(png.text.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    Answer report = get(base + "json");
    ASSERT_TRUE(report.body.is_object()) << report.text.substr(0, 200);
    EXPECT_FALSE(report.body.empty());
    EXPECT_NE(report.text.find("AI Go"), std::string::npos) << "the report lists the Go message";

    // After OK the session accepts no more actions and says so with 409.
    Answer after = act(session, {{"kind", "press"}, {"item", 81}});
    EXPECT_EQ(after.status, 409);
    EXPECT_NE(said(after, "error").find("nothing after OK or Cancel"), std::string::npos);
    // Once the dialog ends, the session is no longer counted as live.
    EXPECT_EQ(server_->liveSessions(), 0u) << "the worker ended with its dialog";
}

TEST_F(SessionApiTest, TheActionsListReplaysWithRunScriptToTheSameDesign) {
    std::string session = newSession();
    // The list covers a press, a page change, typing, a drag, a throw with a fixed seed and OK.
    // Each must be accepted, or the test stops and prints the action.
    for (const nlohmann::json& action :
         {nlohmann::json{{"kind", "press"}, {"item", 81}}, nlohmann::json{{"kind", "page"}, {"name", "Size"}},
          nlohmann::json{{"kind", "type"}, {"item", 39}, {"text", "5"}},
          nlohmann::json{{"kind", "page"}, {"name", "Front"}},
          nlohmann::json{{"kind", "drag"}, {"item", 164}, {"h", 600}, {"v", 100}},
          nlohmann::json{{"kind", "throw"}, {"seed", "4075234299560900"}},
          nlohmann::json{{"kind", "press"}, {"item", 1}}})
        ASSERT_EQ(act(session, action).status, 200) << action.dump();
    // After OK the state can still be read; it holds the seed and the actions the replay needs.
    Answer done = get("/api/sessions/" + session);
    ASSERT_EQ(done.body["phase"], "ok");

    // The replay must match the server's result SVG byte for byte.
    EXPECT_EQ(replayed(session, done.body), get("/api/sessions/" + session + "/result.svg").text);
}

// A sheet changes nothing in the session; taking one of its throws makes that very throw there.
TEST_F(SessionApiTest, ASheetOfThrowsChangesNothingAndATakenThrowIsTheOneShown) {
    std::string session = newSession();
    Answer before = get("/api/sessions/" + session);
    // A sheet request asks for three throws of the open session.
    Answer sheet = post("/api/sessions/" + session + "/sheet", R"({"count": 3})");
    ASSERT_EQ(sheet.status, 200) << sheet.text;
    const nlohmann::json& throws = sheet.body["sheet"]["throws"];
    ASSERT_EQ(throws.size(), 3u) << sheet.text;
    std::set<std::string> records;
    for (const auto& one : throws) {
        ASSERT_TRUE(one.contains("png")) << one.dump();
        std::string png;
        // Each throw's picture arrives as base64. fromBase64 returns false when the text cannot be
        // decoded.
        ASSERT_TRUE(simhost::playground::fromBase64(one["png"].get<std::string>(), png));
        // substr(1, 3) skips the signature's first byte, 0x89, and reads "PNG".
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // Records are compared as their dumped JSON text, so three different throws must give
        // three different strings.
        records.insert(one["record"].dump());
    }
    EXPECT_EQ(records.size(), 3u) << "three throws, three records";
    // The document and the actions are unchanged: a sheet only shows throws and does not perform
    // them.
    EXPECT_EQ(sheet.body["document"], before.body["document"]);
    EXPECT_EQ(sheet.body["actions"], before.body["actions"]) << "a sheet is not an action";

    const nlohmann::json& chosen = throws[1];
    // The seed is passed on exactly as the sheet gave it.
    Answer taken = act(session, {{"kind", "throw"}, {"seed", chosen["seed"]}});
    ASSERT_EQ(taken.status, 200) << taken.text;
    EXPECT_EQ(taken.body["actions"].back(), "throw " + chosen["seed"].get<std::string>());
    // Item 8, the Front page's pattern spin edit, must show the pattern index the chosen record
    // listed.
    for (const auto& item : taken.body["dialog"]["items"]) {
        if (item["id"] == 8) {
            EXPECT_EQ(item["value"], chosen["record"]["frontPatternIndex"]);
        }
    }
    // After OK, the report's parameters are compared field by field with the chosen throw's
    // record.
    ASSERT_EQ(act(session, {{"kind", "press"}, {"item", 1}}).status, 200);
    Answer report = get("/api/sessions/" + session + "/result.json");
    nlohmann::json parameters = report.body["parameters"];
    for (const char* field : {"frontRotate", "behindScaleH", "patternBlendMode", "repeatCount", "behindReflect"})
        EXPECT_EQ(parameters[field], chosen["record"][field]) << field;

    // Each body is refused with 400: counts of 0 and 25, a count given as a string, an array, and
    // text that is not JSON.
    for (const char* body : {R"({"count": 0})", R"({"count": 25})", R"({"count": "12"})", "[]", "not json"})
        EXPECT_EQ(post("/api/sessions/" + session + "/sheet", body).status, 400) << body;
}

// A pan scrolls the host's view: the picture follows, the drag buttons read through the moved view, and
// the Actions list replays the pan where it happened (a drag before it and one after it read different
// centres).
TEST_F(SessionApiTest, APanMovesTheViewsCentreForTheDragsAfterItAndReplays) {
    std::string session = newSession();
    Answer before = act(session, {{"kind", "drag"}, {"item", 160}, {"h", 500}, {"v", 300}});
    EXPECT_EQ(item(before, 10)["value"], 350.0) << "view point (500, 300) is 100 points right of (250, 250)";

    // The pan's centre keeps its fraction: 400.5 is reported as given.
    Answer panned = act(session, {{"kind", "pan"}, {"h", 400.5}, {"v", 100}});
    ASSERT_EQ(panned.status, 200) << panned.text;
    EXPECT_EQ(panned.body["document"]["view"]["center"], nlohmann::json::array({400.5, 100.0}));
    EXPECT_NE(panned.body["document"]["svg"], before.body["document"]["svg"])
        << "the picture shows the new window";
    // The plug-in's values are unchanged, because a pan only moves the host's view.
    EXPECT_EQ(item(panned, 10)["value"], 350.0) << "a pan tells the plug-in nothing";

    // This drag reads its point through the moved centre and sets item 11.
    Answer after = act(session, {{"kind", "drag"}, {"item", 161}, {"h", 400}, {"v", 200}});
    EXPECT_EQ(item(after, 11)["value"], 200.0) << "view point (400, 200) is 100 points above the new centre";
    EXPECT_EQ(act(session, {{"kind", "press"}, {"item", 1}}).status, 200);
    Answer done = get("/api/sessions/" + session);
    ASSERT_EQ(done.body["phase"], "ok");
    // The pan sits between the two drags in the list, so a replay reads each drag against the
    // centre it had.
    EXPECT_EQ(done.body["actions"],
              nlohmann::json::array({"drag 160=500,300", "pan 400.5,100", "drag 161=400,200", "press 1"}));

    EXPECT_EQ(replayed(session, done.body), get("/api/sessions/" + session + "/result.svg").text);
}

TEST_F(SessionApiTest, CancelRestoresTheDocumentAndOffersNoResult) {
    std::string session = newSession();
    std::string opened = get("/api/sessions/" + session).body["document"]["svg"];
    act(session, {{"kind", "press"}, {"item", 81}});
    // Pressing item 2 is Cancel. The phase becomes "cancelled", there are no results, and the
    // result URL answers 404.
    Answer cancelled = act(session, {{"kind", "press"}, {"item", 2}});
    ASSERT_EQ(cancelled.status, 200) << cancelled.text;
    EXPECT_EQ(cancelled.body["phase"], "cancelled");
    EXPECT_FALSE(cancelled.body.contains("results"));
    EXPECT_EQ(get("/api/sessions/" + session + "/result.svg").status, 404);
    // The document as it was before the filter, without even the first preview.
    simhost::Host untouched;
    EXPECT_EQ(cancelled.body["document"], simhost::playground::documentState(untouched.document()));
    // The first preview differs from the untouched document, which shows that Cancel also removed
    // that preview.
    EXPECT_NE(cancelled.body["document"]["svg"], opened) << "the preview is gone";
}

TEST_F(SessionApiTest, ThePageAndItsFilesAreServedFromTheProgram) {
    Answer index = get("/");
    EXPECT_EQ(index.status, 200);
    EXPECT_NE(index.contentType.find("text/html"), std::string::npos);
    EXPECT_NE(index.text.find("playground.js"), std::string::npos);
    EXPECT_NE(get("/playground.js").contentType.find("javascript"), std::string::npos);
    EXPECT_NE(get("/playground.css").contentType.find("text/css"), std::string::npos);
    // A path outside the page's own files answers 404 with a JSON body that carries an error.
    Answer missing = get("/etc/passwd");
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.body.contains("error"));
}

// Requests the server must refuse with a sentence, whatever they hold.
struct BadRequest {
    const char* what;
    std::string path;  // "SESSION" stands for a live session's id
    std::string body;
    std::string contentType;
    // The HTTP status the server must answer with.
    int status;
    // Part of the error sentence the answer must contain.
    const char* sentencePart;
};

TEST_F(SessionApiTest, BadRequestsAreRefusedWithAStatusAndASentence) {
    std::string session = newSession();
    // "SESSION" in a path is replaced by the live session's id before the request is sent.
    const std::string actions = "/api/sessions/SESSION/actions";
    // Each case breaks one rule: the body's JSON, its kind, its item, its text, the range of a
    // point, the media type, the size, or the session.
    const std::vector<BadRequest> cases{
        {"not JSON", actions, "{press", "application/json", 400, "not JSON"},
        {"not an object", actions, "[1,2]", "application/json", 400, "JSON object"},
        {"no kind", actions, R"({"item":81})", "application/json", 400, "no \"kind\""},
        {"unknown kind", actions, R"({"kind":"explode","item":81})", "application/json", 400,
         "there is no action \"explode\""},
        {"unknown item", actions, R"({"kind":"press","item":999})", "application/json", 400,
         "the dialog has no item 999"},
        {"item not a number", actions, R"({"kind":"press","item":"81"})", "application/json", 400, "whole number"},
        {"missing text", actions, R"({"kind":"type","item":10})", "application/json", 400, "needs \"text\""},
        {"line break in text", actions, R"({"kind":"type","item":10,"text":"1\nok"})", "application/json", 400,
         "line break"},
        {"point far away", actions, R"({"kind":"drag","item":164,"h":1e12,"v":0})", "application/json", 400,
         "whole number"},
        {"not JSON by type", actions, R"({"kind":"press","item":81})", "text/plain", 415, "JSON"},
        {"a type that only begins as JSON", actions, R"({"kind":"press","item":81})", "application/jsonx", 415,
         "JSON"},
        {"too large", actions, std::string(70 * 1024, ' '), "application/json", 413, "64 KB"},
        {"unknown session", "/api/sessions/0123456789abcdef0123456789abcdef/actions",
         R"({"kind":"press","item":81})", "application/json", 404, "no such session"},
    };
    for (const auto& bad : cases) {
        std::string path = bad.path;
        // Seven is the length of "SESSION", so only the placeholder is replaced.
        if (auto at = path.find("SESSION"); at != std::string::npos)
            path.replace(at, 7, session);
        Answer refused = post(path, bad.body, bad.contentType);
        EXPECT_EQ(refused.status, bad.status) << bad.what << ": " << refused.text.substr(0, 300);
        // ASSERT stops the test here, so body["error"] is never read from an answer that lacks it.
        ASSERT_TRUE(refused.body.is_object() && refused.body.contains("error")) << bad.what;
        EXPECT_NE(said(refused, "error").find(bad.sentencePart), std::string::npos)
            << bad.what << ": " << refused.body["error"];
    }
    // The media type differs in case and carries a parameter, yet it is accepted.
    Answer fine = post("/api/sessions/" + session + "/actions", R"({"kind":"press","item":81})",
                       "Application/JSON; charset=utf-8");
    // The single accepted press shows that none of the bad requests recorded an action.
    EXPECT_EQ(fine.status, 200) << "bad requests leave the session as it was; media types ignore case";
    EXPECT_EQ(fine.body["actions"], nlohmann::json::array({"press 81"}));
}

TEST_F(SessionApiTest, BodiesWhoseLengthIsNotSaidOrTooLargeAreRefusedBeforeTheyAreRead) {
    std::string session = newSession();
    // The requests are written by hand and sent through rawExchange, so the test sets the framing
    // headers itself.
    const std::string head = "POST /api/sessions/" + session +
                             "/actions HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                             "\r\nContent-Type: application/json\r\n";
    std::string action = R"({"kind":"press","item":81})";
    // The padding takes the body past the 64 KB limit: 70 × 1024 = 71680 spaces after the action.
    std::string padded = action + std::string(70 * 1024, ' ');
    char size[32];
    // Chunked encoding gives each chunk's size in hexadecimal.
    std::snprintf(size, sizeof size, "%zx", padded.size());
    struct Case {
        const char* what;
        std::string request;
        const char* statusLine;
        const char* sentencePart;
    };
    // A chunked body is refused with 411 just like a body with no length at all; both answers name
    // Content-Length.
    const std::vector<Case> cases{
        {"in chunks", head + "Transfer-Encoding: chunked\r\n\r\n" + size + "\r\n" + padded + "\r\n0\r\n\r\n",
         "HTTP/1.1 411", "Content-Length"},
        {"no length", head + "\r\n" + action, "HTTP/1.1 411", "Content-Length"},
        {"a length too large", head + "Content-Length: 8000000\r\n\r\n" + action, "HTTP/1.1 413", "64 KB"},
        {"a length that is no number", head + "Content-Length: lots\r\n\r\n" + action, "HTTP/1.1 400", "lots"},
    };
    // Each reply must begin with the expected status line and contain the sentence.
    for (const auto& bad : cases) {
        std::string reply = rawExchange(bad.request);
        EXPECT_EQ(reply.rfind(bad.statusLine, 0), 0u) << bad.what << ": " << reply.substr(0, 300);
        EXPECT_NE(reply.find(bad.sentencePart), std::string::npos) << bad.what << ": " << reply;
    }
    // None of the refused requests reached the session, so its list stays empty.
    EXPECT_TRUE(get("/api/sessions/" + session).body["actions"].empty()) << "none of them was performed";
}

TEST_F(SessionApiTest, AnswersAreNotCompressedForABrowserThatWouldTakeItOnThisMachinesOwnNetwork) {
    std::string session = newSession();
    // The same Accept-Encoding a browser would send.
    const httplib::Headers browser{{"Accept-Encoding", "gzip, deflate, br"}};
    auto dragged = client_->Post("/api/sessions/" + session + "/actions", browser,
                                 R"({"kind":"drag","item":164,"h":600,"v":100})", "application/json");
    // ASSERT first, so a failed request is never dereferenced.
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->status, 200);
    EXPECT_FALSE(dragged->has_header("Content-Encoding")) << dragged->get_header_value("Content-Encoding");
    // OK is pressed so that a result exists to fetch.
    act(session, {{"kind", "press"}, {"item", 1}});
    auto result = client_->Get("/api/sessions/" + session + "/result.svg", browser);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->has_header("Content-Encoding")) << result->get_header_value("Content-Encoding");
}

TEST_F(SessionApiTest, ATypedValueTheFieldHeldWithinItsRangeComesWithANote) {
    std::string session = newSession();
    // 5000 is above item 10's maximum of 1000. The value becomes 1000, and one notice says "5000
    // became 1000".
    Answer typed = act(session, {{"kind", "type"}, {"item", 10}, {"text", "5000"}});
    ASSERT_EQ(typed.status, 200) << typed.text;
    EXPECT_EQ(item(typed, 10)["value"], 1000.0);
    ASSERT_EQ(typed.body["notices"].size(), 1u) << typed.text;
    EXPECT_NE(typed.body["notices"][0].get<std::string>().find("5000 became 1000"), std::string::npos)
        << typed.body["notices"];
    // A plain GET returns the same notices; they stay until the next action.
    Answer looked = get("/api/sessions/" + session);
    EXPECT_EQ(looked.body["notices"], typed.body["notices"]) << "the state holds it until the next action";
    // 250 lies within range, so this action gives no notice and clears the earlier one.
    Answer plain = act(session, {{"kind", "type"}, {"item", 10}, {"text", "250"}});
    EXPECT_TRUE(plain.body["notices"].empty()) << "a note is about its own action only";
    EXPECT_TRUE(get("/api/sessions/" + session).body["notices"].empty());
}

TEST_F(SessionApiTest, RequestsFromAnotherWebSiteOrForAnotherNameAreRefused) {
    // Two foreign requests: one from another site's Origin, and one naming another host with this
    // server's port.
    for (const httplib::Headers& foreign : {httplib::Headers{{"Origin", "http://evil.example"}},
                                            httplib::Headers{{"Host", "evil.example:" + std::to_string(port_)}}}) {
        auto result = client_->Post("/api/sessions", foreign, "", "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 403) << foreign.begin()->first;
    }
    // Neither refused request created a session.
    EXPECT_EQ(server_->liveSessions(), 0u);
    // The page still answers when asked for by this machine's own name.
    EXPECT_EQ(get("/").status, 200) << "the page itself, asked for by this machine's name";
}

}  // namespace
}  // namespace playground_tests
