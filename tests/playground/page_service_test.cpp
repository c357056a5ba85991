// What the page needs of the server to serve people as they are: every control's name and the order Tab
// follows, page by page; a document that cannot be used costing the session nothing; a line of pages
// waiting for a place, served in the order they came.
#include "playground_fixture.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace playground_tests {
namespace {

class PageServiceTest : public PlaygroundTest {
  protected:
    Answer openDocument(const std::string& session, const std::string& name, const std::string& svg) {
        return answer(client_->Post("/api/sessions/" + session + "/document", {{"X-File-Name", name}}, svg,
                                    "image/svg+xml"));
    }
    Answer startWaiting() { return answer(client_->Post("/api/sessions", {{"X-Wait-In-Line", "yes"}}, "", "")); }
    Answer askAgain(const std::string& ticket) {
        return answer(client_->Post("/api/sessions", {{"X-Line-Ticket", ticket}}, "", ""));
    }

    static std::vector<int> order(const Answer& state) {
        std::vector<int> ids;
        for (const auto& id : state.body["dialog"]["order"])
            ids.push_back(id.get<int>());
        return ids;
    }
};

// Page by page: the page button that shows it, the one tab selected, and the names of some of its
// controls, including those whose neighbours on other pages share their bounds (the Behind page's fields
// stand where the Front page's do) and those the dialog shows without a caption.
TEST_F(PageServiceTest, EveryVisibleControlIsNamedByTheCaptionOfThePageShown) {
    start(realWorkers());
    const std::string session = newSession();
    struct PageCase {
        const char* page;
        int button;
        std::map<int, std::string> names;
    };
    const std::vector<PageCase> pages{
        {"Front",
         140,
         {{8, "Front pattern"},
          {9, "Rotate(o)"},
          {11, "Scale(%), second"},
          {164, "Drag Rotate(o)"},
          {95, "Presets"},
          {45, "View zoom (%)"},
          {54, "Reflect [R]"},
          {140, "Front"}}},
        {"Behind",
         141,
         {{30, "Behind pattern"}, {38, "Reflect Angle(o)"}, {167, "Drag Behind pattern"}, {95, "Presets"}}},
        {"Size", 142, {{4, "Dimensions (p)"}, {5, "Dimensions (p), second"}, {39, "Repeats"}, {91, "Base shape"}}},
        {"Tweak", 143, {{90, "Blend of front and behind"}, {96, "Random fill colour"}, {95, "Presets"}}},
        {"Settings", 144, {{58, "Rotate 2[R]"}, {69, "Swap [R]"}, {1, "OK"}}},
    };
    for (const PageCase& shown : pages) {
        Answer state = act(session, {{"kind", "press"}, {"item", shown.button}});
        ASSERT_EQ(state.status, 200) << shown.page << ": " << state.text;
        for (const auto& [id, name] : shown.names)
            EXPECT_EQ(item(state, id)["name"], name) << shown.page << ", item " << id;
        std::set<int> ordered;
        for (const auto& entry : state.body["dialog"]["items"]) {
            const std::string kind = entry["kind"];
            const bool operable = kind != "static" && kind != "frame";
            if (!entry["visible"] || !operable)
                continue;
            ordered.insert(entry["id"].get<int>());
            EXPECT_FALSE(entry["name"].get<std::string>().empty()) << shown.page << ": item " << entry["id"];
            // A caption read from a label names the label, which is shown on this page.
            if (!entry["captionItem"].is_null()) {
                EXPECT_TRUE(item(state, entry["captionItem"].get<int>())["visible"].get<bool>())
                    << shown.page << ": item " << entry["id"] << " is captioned by a hidden label";
            }
            if (entry.value("pageButton", false)) {
                EXPECT_EQ(entry["selected"], entry["id"] == shown.button) << shown.page << ": tab " << entry["id"];
            }
        }
        std::vector<int> tabOrder = order(state);
        EXPECT_EQ(std::set<int>(tabOrder.begin(), tabOrder.end()), ordered)
            << shown.page << ": Tab goes through every visible control once, and through nothing else";
        EXPECT_EQ(tabOrder.size(), ordered.size()) << shown.page;
    }
}

// Tab follows the dialog as a person reads it: the page buttons, the page's rows top to bottom (a field
// before its drag button), then the command column at the right.
TEST_F(PageServiceTest, TabFollowsTheTabsThenTheRowsThenTheCommandColumn) {
    start(realWorkers());
    const std::string session = newSession();
    EXPECT_EQ(order(get("/api/sessions/" + session)),
              (std::vector<int>{140, 141, 142, 143, 144, 8,  166, 9, 164, 10, 160, 11, 161,
                                12,  13,  14,  15,  16,  54, 1,   2, 80,  81, 3,   95, 45}));
    Answer size = act(session, {{"kind", "press"}, {"item", 142}});
    EXPECT_EQ(order(size),
              (std::vector<int>{140, 141, 142, 143, 144, 4, 5, 6, 7, 39, 91, 1, 2, 80, 81, 3, 95, 45}));
}

// A file that cannot be used, sent for a session that runs: refused with the reader's sentence, and the
// session goes on with its actions. A usable one takes the session's place (even on a full server).
TEST_F(PageServiceTest, ARefusedDocumentCostsTheSessionNothingAndAUsableOneTakesItsPlace) {
    auto options = realWorkers();
    options.maxSessions = 2;
    start(options);
    const std::string session = newSession();
    ASSERT_EQ(act(session, {{"kind", "press"}, {"item", 81}}).status, 200);
    newSession();  // the server is full

    Answer refused = openDocument(session, "plain.svg",
                                  R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>)");
    EXPECT_EQ(refused.status, 422) << refused.text;
    EXPECT_EQ(said(refused, "error").rfind("The document was not opened: plain.svg", 0), 0u) << refused.text;
    EXPECT_NE(said(refused, "error").find("pattern"), std::string::npos) << refused.text;
    Answer still = get("/api/sessions/" + session);
    EXPECT_EQ(said(still, "phase"), "open");
    EXPECT_EQ(still.body["actions"], nlohmann::json::array({"press 81"}));
    EXPECT_EQ(act(session, {{"kind", "press"}, {"item", 80}}).status, 200) << "the session goes on";
    EXPECT_EQ(server_->liveSessions(), 2u);

    Answer opened = openDocument(
        session, "tiles.svg",
        testing_support::readText(std::filesystem::path(TESSELWRIGHT_SOURCE_DIR) / "samples" / "tiles.svg"));
    ASSERT_EQ(opened.status, 201) << opened.text;
    EXPECT_NE(said(opened, "id"), session);
    EXPECT_EQ(opened.body["replay"], nlohmann::json::array({"--document", "tiles.svg"}));
    EXPECT_EQ(get("/api/sessions/" + session).status, 404) << "the old session made way for the new one";
    EXPECT_EQ(server_->liveSessions(), 2u);
    EXPECT_EQ(openDocument("0123abcd", "tiles.svg", "<svg/>").status, 404);
}

// Pages that will wait get a place in line and are told it; asking again, each is told its place until it
// is first and a place is free, first come first served; a page that gives its place up, or stops asking,
// leaves the line. A client that does not say it will wait is told the server is busy.
TEST_F(PageServiceTest, PagesWaitInLineAndAreServedInTheOrderTheyCame) {
    auto options = realWorkers();
    options.maxSessions = 1;
    options.lineLimit = std::chrono::seconds(60);
    useMovableClock(options);
    start(options);
    const std::string first = newSession();

    Answer second = startWaiting(), third = startWaiting(), fourth = startWaiting();
    ASSERT_EQ(second.status, 202) << second.text;
    EXPECT_EQ(second.body["position"], 1);
    EXPECT_EQ(third.body["position"], 2);
    EXPECT_EQ(fourth.body["position"], 3);
    EXPECT_NE(said(third, "message").find("number 2 in line"), std::string::npos) << third.text;
    EXPECT_EQ(post("/api/sessions", "").status, 503) << "no jumping the line";

    // Nothing changed: the same place, and when to ask again.
    Answer same = askAgain(said(third, "ticket"));
    EXPECT_EQ(same.status, 202);
    EXPECT_EQ(same.body["position"], 2);
    EXPECT_EQ(same.body["retryAfter"], 2);

    // The fourth gives its place up; the first session ends: the second is served, the third moves up.
    EXPECT_EQ(remove("/api/line/" + said(fourth, "ticket")).status, 204);
    EXPECT_EQ(askAgain(said(fourth, "ticket")).status, 404);
    EXPECT_EQ(remove("/api/sessions/" + first).status, 204);
    Answer served = askAgain(said(second, "ticket"));
    ASSERT_EQ(served.status, 201) << served.text;
    EXPECT_EQ(said(served, "phase"), "open");
    Answer moved = askAgain(said(third, "ticket"));
    EXPECT_EQ(moved.status, 202);
    EXPECT_EQ(moved.body["position"], 1);

    // A page that stops asking gives its place up, and the one behind it moves up.
    EXPECT_EQ(get("/api/sessions/" + said(served, "id")).status, 200) << "taken up by its page";
    Answer fifth = startWaiting();
    EXPECT_EQ(fifth.body["position"], 2);
    advance(std::chrono::seconds(40));
    EXPECT_EQ(askAgain(said(fifth, "ticket")).body["position"], 2) << "the fifth still asks; the third does not";
    advance(std::chrono::seconds(30));
    waitUntil(
        "the third's place is given up", [&] { return askAgain(said(third, "ticket")).status == 404; },
        [] { return std::string("it is still in line"); });
    EXPECT_EQ(askAgain(said(fifth, "ticket")).body["position"], 1);
    EXPECT_EQ(remove("/api/sessions/" + said(served, "id")).status, 204);
    Answer last = askAgain(said(fifth, "ticket"));
    EXPECT_EQ(last.status, 201) << last.text;
}

}  // namespace
}  // namespace playground_tests
