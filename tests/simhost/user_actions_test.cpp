// The scripted user: script lines, what a person can and cannot do to a dialog, and how a run ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "core/host_error.hpp"
#include "dialog/dialog_toolkit.hpp"
#include "document/document.hpp"
#include "host/host.hpp"
#include "resources/resource_set.hpp"

namespace {

using simhost::Dialog;
using simhost::UserAction;
using Kind = simhost::UserAction::Kind;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// One row per script line: what parse must fill in, and the text describe gives back, which may
// differ from the line in spacing or in a default it leaves out.
struct ParseCase {
    const char* line;
    Kind kind;
    int32_t item;
    std::string text;
    int32_t number;
    ADMPoint point;
    uint32_t modifiers;
    const char* described;  // what describe() gives back
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ReadsTheLine) {
    const ParseCase& c = GetParam();
    UserAction action = UserAction::parse(c.line);
    EXPECT_EQ(action.kind, c.kind);
    EXPECT_EQ(action.item, c.item);
    EXPECT_EQ(action.text, c.text);
    EXPECT_EQ(action.number, c.number);
    EXPECT_EQ(action.point.h, c.point.h);
    EXPECT_EQ(action.point.v, c.point.v);
    EXPECT_EQ(action.modifiers, c.modifiers);
    EXPECT_EQ(action.describe(), c.described);
    // Parsing describe's text must describe the same again, so a script written from actions
    // replays as those actions.
    EXPECT_EQ(UserAction::parse(action.describe()).describe(), c.described) << "describe() reads back";
}

// "ok" and "cancel" are presses of items 1 and 2, with surrounding spaces and a CRLF trimmed. tick
// and untick share Kind::Tick and differ only in number, 1 or 0. Text after '=' in choose keeps
// its leading space, while '#' picks an entry by position. A drag without modifiers reads as 0x20,
// and describe leaves 0x20 out.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseTest,
    ::testing::Values(
        ParseCase{"press 81", Kind::Press, 81, "", 0, {}, 0, "press 81"},
        ParseCase{"ok", Kind::Press, 1, "", 0, {}, 0, "ok"},
        ParseCase{"  cancel\r\n", Kind::Press, 2, "", 0, {}, 0, "cancel"},
        ParseCase{"type 10=250", Kind::Type, 10, "250", 0, {}, 0, "type 10=250"},
        ParseCase{"type 9=-12.5", Kind::Type, 9, "-12.5", 0, {}, 0, "type 9=-12.5"},
        ParseCase{"tick 69", Kind::Tick, 69, "", 1, {}, 0, "tick 69"},
        ParseCase{"untick 3", Kind::Tick, 3, "", 0, {}, 0, "untick 3"},
        ParseCase{"choose 90= Multiply", Kind::Choose, 90, " Multiply", 0, {}, 0, "choose 90= Multiply"},
        ParseCase{"choose 95=Color mix", Kind::Choose, 95, "Color mix", 0, {}, 0, "choose 95=Color mix"},
        ParseCase{"choose 90#16", Kind::ChooseIndex, 90, "", 16, {}, 0, "choose 90#16"},
        ParseCase{"drag 164=120,80", Kind::Drag, 164, "", 0, {120, 80}, 0x20, "drag 164=120,80"},
        ParseCase{"drag 160=-30,5 modifiers=0x21",
                  Kind::Drag,
                  160,
                  "",
                  0,
                  {-30, 5},
                  0x21,
                  "drag 160=-30,5 modifiers=0x21"},
        ParseCase{"move 30,20", Kind::Move, 0, "", 0, {30, 20}, 0, "move 30,20"},
        ParseCase{"page Settings", Kind::Page, 0, "Settings", 0, {}, 0, "page Settings"},
        ParseCase{"throw 8461932836402452", Kind::Throw, 0, "", 0, {}, 0, "throw 8461932836402452"}));

// Each bad line must throw a HostError that quotes the line and gives the reason.
// 18446744073709551616 is 2^64, one past the largest 64-bit unsigned seed, and 1e39 exceeds the
// largest float, about 3.4e38.
TEST(ParseErrorTest, NamesTheLineAndWhatIsWrong) {
    struct Case {
        const char* line;
        const char* why;
    };
    for (const Case& c :
         {Case{"", "empty"}, Case{"jump 4", "not an action"}, Case{"press", "not an item number"},
          Case{"press eight", "not an item number"}, Case{"type 10", "ITEM=NUMBER"},
          Case{"type 10=abc", "not a number"}, Case{"choose 90=", "no entry text"},
          Case{"choose 90#x", "not an entry position"}, Case{"drag 164=120", "not a point"},
          Case{"drag 164=1,2 shift", "modifiers=BITS"}, Case{"move 30", "DX,DY"}, Case{"page", "no page name"},
          Case{"ok now", "takes nothing"}, Case{"throw", "expected a seed"}, Case{"throw -3", "expected a seed"},
          Case{"throw 18446744073709551616", "expected a seed"}, Case{"pan 30", "X,Y"}, Case{"pan 1,north", "X,Y"},
          Case{"pan 1e39,0", "beyond the document's reals"}}) {
        // ADD_FAILURE is reached only when parse did not throw, so the checks sit in the catch.
        try {
            UserAction::parse(c.line);
            ADD_FAILURE() << "\"" << c.line << "\" was read";
        } catch (const simhost::HostError& error) {
            EXPECT_THAT(error.what(), HasSubstr("\"" + std::string(c.line) + "\"")) << c.line;
            EXPECT_THAT(error.what(), HasSubstr(c.why)) << c.line;
        }
    }
}

// A pan's point is a pair of reals: written back as the shortest text that reads as the same floats, so a
// written script replays the very centre the session had.
TEST(PanLineTest, ReadsTheCentreAndWritesItBackExactly) {
    // Centres are floats: 123.456789 is held as the nearest float, and the shortest text reading
    // back to it is 123.45679; "2e3" is written as 2000.
    struct Case {
        const char* line;
        float h, v;
        const char* described;
    };
    for (const Case& c : {Case{"pan 300,-120.5", 300.0f, -120.5f, "pan 300,-120.5"},
                          Case{"pan  0.1 , 2e3", 0.1f, 2000.0f, "pan 0.1,2000"},
                          Case{"pan 123.456789,0", 123.456789f, 0.0f, "pan 123.45679,0"}}) {
        UserAction action = UserAction::parse(c.line);
        EXPECT_EQ(action.kind, Kind::Pan) << c.line;
        EXPECT_EQ(action.centerH, c.h) << c.line;
        EXPECT_EQ(action.centerV, c.v) << c.line;
        EXPECT_EQ(action.describe(), c.described);
        UserAction again = UserAction::parse(action.describe());
        EXPECT_EQ(again.centerH, action.centerH) << c.line;
        EXPECT_EQ(again.centerV, action.centerV) << c.line;
    }
}

// A binary file read as a script: the complaint shows control bytes as \xNN and stays short.
TEST(ParseErrorTest, ShowsUnreadableBytesReadably) {
    try {
        // The literal is split after \x7F because a hex escape takes every hex digit that follows
        // and E is one; the explicit length 7 keeps the NUL, where the char* constructor would
        // stop. The 200 further bytes make the line long enough to be cut.
        UserAction::parse(std::string("\x7F"
                                      "ELF\x02\x01\0",
                                      7) +
                          std::string(200, 'y'));
        ADD_FAILURE() << "binary text was read as an action";
    } catch (const simhost::HostError& error) {
        const std::string message = error.what();
        // Control bytes are shown as \xNN, and the quoted line is cut and ends in "..." before its
        // closing quote.
        EXPECT_THAT(message, HasSubstr("\"\\x7FELF\\x02\\x01\\x00yyy"));
        EXPECT_THAT(message, HasSubstr("...\" is not an action"));
        EXPECT_LT(message.size(), 300u);
        // No byte below 0x20 may remain; c >= 0 leaves out bytes of 0x80 and above where char is
        // signed.
        EXPECT_EQ(std::count_if(message.begin(), message.end(), [](char c) { return c >= 0 && c < 0x20; }), 0);
    }
}

// ---- the user in front of a dialog

const ADMDialogSuite* g_dialogs = nullptr;
// Suite tables are fetched in SetUp and kept in globals because recordNotify and userDialogInit
// are plain function pointers handed to the toolkit and cannot capture.
const ADMItemSuite* g_items = nullptr;
const ADMListSuite* g_lists = nullptr;
const ADMEntrySuite* g_entries = nullptr;
// Ids of notified items in order; SetUp clears it, as do tests that run the dialog more than once.
std::vector<int32_t> g_notified;

// Finds the item's id by asking the dialog for each id a test expects to see notified, so any
// other item records 0, then calls DefaultNotify so the recording adds to the item's handling
// rather than replacing it.
ASErr HOSTAPI recordNotify(ADMItemRef item, ADMNotifierRef notifier) {
    ADMDialogRef dialog = g_items->GetDialog(item);
    int32_t id = 0;
    for (int32_t candidate : {1, 2, 3, 4, 5, 140, 141})
        if (g_dialogs->GetItem(dialog, candidate) == item)
            id = candidate;
    g_notified.push_back(id);
    g_items->DefaultNotify(item, notifier);
    return kNoErr;
}

// Every item gets recordNotify, so every notification in the test dialog lands in g_notified.
ADMItemRef make(ADMDialogRef dialog, int32_t id, const char* type, ADMRect bounds, const char* text = nullptr) {
    ADMItemRef item = g_dialogs->CreateItem(dialog, id, type, &bounds, nullptr, nullptr);
    if (text)
        g_items->SetText(item, text);
    g_items->SetNotifyProc(item, recordNotify);
    return item;
}

// A small dialog with one item of each kind: 3 check box, 4 spin edit 0..100 with 1 decimal, 5 popup,
// 6 hidden button, 7 disabled button, 140/141 page buttons over captions "Alpha"/"Beta", 8 a static text.
ASErr HOSTAPI userDialogInit(ADMDialogRef dialog) {
    make(dialog, 1, kADMTextPushButtonType, {200, 10, 260, 30}, "OK");
    make(dialog, 2, kADMTextPushButtonType, {200, 40, 260, 60}, "Cancel");
    make(dialog, 3, kADMTextCheckBoxType, {10, 60, 100, 74}, "Preview");
    ADMItemRef spin = make(dialog, 4, kADMSpinEditType, {10, 80, 70, 100});
    // These limits and this precision are what make typed values clamp to 0..100 and round to one
    // decimal below.
    g_items->SetMinFloatValue(spin, 0);
    g_items->SetMaxFloatValue(spin, 100);
    g_items->SetPrecision(spin, 1);
    ADMListRef list = g_items->GetList(make(dialog, 5, kADMPopupListType, {10, 110, 150, 130}));
    int32_t i = 0;
    // The entries keep a leading space and get ids 0 to 2, so choosing by name has to match past
    // the space.
    for (const char* text : {" Normal", " Multiply", " Color mix"}) {
        ADMEntryRef entry = g_lists->InsertEntry(list, i);
        g_entries->SetText(entry, text);
        g_entries->SetID(entry, i++);
    }
    g_items->Show(make(dialog, 6, kADMTextPushButtonType, {200, 70, 260, 90}, "Hidden"), kASFalse);
    g_items->Enable(make(dialog, 7, kADMTextPushButtonType, {200, 100, 260, 120}, "Disabled"), kASFalse);
    // The page buttons carry no text; a page action finds the caption 145 or 146 and presses the
    // button placed above it.
    make(dialog, 140, kADMPicturePushButtonType, {10, 5, 40, 30});
    make(dialog, 141, kADMPicturePushButtonType, {60, 5, 90, 30});
    make(dialog, 145, kADMTextStaticType, {8, 35, 50, 50}, "Alpha");
    make(dialog, 146, kADMTextStaticType, {58, 35, 100, 50}, "Beta");
    make(dialog, 8, kADMTextStaticType, {10, 140, 100, 160}, "Label");
    return kNoErr;
}

class UserTest : public ::testing::Test {
  protected:
    // The suites come from this test's own Host, so the globals point into a fresh host for every
    // test.
    void SetUp() override {
        const void* table = nullptr;
        host.suites().acquire(kADMDialogSuite, kADMDialogSuiteVersion, &table);
        g_dialogs = static_cast<const ADMDialogSuite*>(table);
        host.suites().acquire(kADMItemSuite, kADMItemSuiteVersion, &table);
        g_items = static_cast<const ADMItemSuite*>(table);
        host.suites().acquire(kADMListSuite, kADMListSuiteVersion, &table);
        g_lists = static_cast<const ADMListSuite*>(table);
        host.suites().acquire(kADMEntrySuite, kADMEntrySuiteVersion, &table);
        g_entries = static_cast<const ADMEntrySuite*>(table);
        g_notified.clear();
        // Resource 700 is the template that Modal opens below.
        simhost::DialogTemplate frame;
        frame.resourceId = 700;
        frame.width = 200;
        frame.height = 120;
        host.dialogs().provideTemplate(frame);
    }

    // Queues the script under the dialog's name and opens it modally; the result is the id of the
    // item that closed it, 1 for OK and 2 for Cancel.
    int32_t run(std::vector<UserAction> actions) {
        host.dialogs().script("User", std::move(actions));
        int32_t result = g_dialogs->Modal(nullptr, "User", 700, 0, userDialogInit, nullptr);
        // The dialog stays readable after Modal returned, so tests can check item values
        // afterwards.
        dialog = host.dialogs().last("User");
        return result;
    }

    simhost::Host host;
    Dialog* dialog = nullptr;
};

TEST_F(UserTest, WithoutAScriptTheUserPressesOk) {
    // With no script the user presses OK, which is then the only notification.
    EXPECT_EQ(g_dialogs->Modal(nullptr, "User", 700, 0, userDialogInit, nullptr), 1);
    EXPECT_THAT(g_notified, ElementsAre(1));
    EXPECT_TRUE(host.failures().empty());
}

TEST_F(UserTest, AScriptThatRunsOutEndsWithOk) {
    // The tick notifies item 3, then the exhausted script ends with an OK.
    EXPECT_EQ(run({UserAction::tick(3)}), 1);
    EXPECT_THAT(g_notified, ElementsAre(3, 1));
    EXPECT_TRUE(dialog->at(3).booleanValue());
}

// Actions after the dialog closed are not performed, and the run says so: a script that asked for them
// did not get what it asked for.
TEST_F(UserTest, ActionsAfterTheEndAreNotPerformedAndNamed) {
    // Cancel closes the dialog at once; the two later actions are neither done nor notified, and
    // one failure names the first and counts the rest.
    EXPECT_EQ(run({UserAction::cancel(), UserAction::tick(3), UserAction::page("Alpha")}), 2);
    EXPECT_THAT(g_notified, ElementsAre(2));
    EXPECT_FALSE(dialog->at(3).booleanValue());
    ASSERT_EQ(host.failures().size(), 1u);
    EXPECT_THAT(host.failures()[0], HasSubstr("closed before the action \"tick 3\" and 1 more"));
}

TEST_F(UserTest, TypingClampsRoundsAndThenNotifies) {
    double seen = -1;
    // The run action reads the value between the two typings, when 250 has been clamped to 100;
    // 12.345 then rounds to 12.3 at precision 1, and each typing notifies item 4.
    EXPECT_EQ(run({UserAction::type(4, "250"), UserAction::run([&](Dialog& d) { seen = d.at(4).value(); }),
                   UserAction::type(4, "12.345")}),
              1);
    EXPECT_DOUBLE_EQ(seen, 100.0);
    EXPECT_DOUBLE_EQ(dialog->at(4).value(), 12.3);
    EXPECT_EQ(dialog->at(4).displayText(), "12.3");
    EXPECT_THAT(g_notified, ElementsAre(4, 4, 1));
}

TEST_F(UserTest, TickingABoxAlreadySoDoesNothing) {
    // Unticking an unticked box and ticking a ticked one change nothing and notify nothing; only
    // the middle tick does.
    run({UserAction::tick(3, false), UserAction::tick(3), UserAction::tick(3)});
    EXPECT_THAT(g_notified, ElementsAre(3, 1));
}

TEST_F(UserTest, ChoosingFindsEntriesWithOrWithoutTheLeadingSpace) {
    std::vector<int32_t> chosen;
    auto look = UserAction::run([&](Dialog& d) { chosen.push_back(d.at(5).list()->activeIndex()); });
    // " Multiply" matches exactly (1), "Color mix" matches " Color mix" once spaces are ignored
    // (2), and chooseIndex picks position 0.
    run({UserAction::choose(5, " Multiply"), look, UserAction::choose(5, "Color mix"), look,
         UserAction::chooseIndex(5, 0), look});
    EXPECT_THAT(chosen, ElementsAre(1, 2, 0));
    EXPECT_THAT(g_notified, ElementsAre(5, 5, 5, 1));
}

TEST_F(UserTest, PagePressesTheButtonAboveTheCaption) {
    // Beta's button is 141 and Alpha's 140; each press is notified before the closing OK.
    run({UserAction::page("Beta"), UserAction::page("Alpha")});
    EXPECT_THAT(g_notified, ElementsAre(141, 140, 1));
}

// Names as people type them, in scripts and on the command line alike.
TEST_F(UserTest, PagesAndEntriesAreFoundWhateverTheirCase) {
    std::vector<int32_t> chosen;
    auto look = UserAction::run([&](Dialog& d) { chosen.push_back(d.at(5).list()->activeIndex()); });
    // Case and a leading space are ignored for pages and entries alike when no spelling fits more
    // closely.
    EXPECT_EQ(run({UserAction::page("beta"), UserAction::page(" ALPHA"), UserAction::choose(5, "color MIX"), look,
                   UserAction::choose(5, " multiply"), look}),
              1);
    // The streamed front() is evaluated only when the check fails, that is when a failure exists.
    EXPECT_TRUE(host.failures().empty()) << host.failures().front();
    EXPECT_THAT(g_notified, ElementsAre(141, 140, 5, 5, 1));
    EXPECT_THAT(chosen, ElementsAre(2, 1));
}

// Two entries that differ only in case: the one written exactly so is chosen, and a third spelling that
// fits both is refused with both named rather than guessed.
TEST_F(UserTest, AnExactNameWinsAndACaseThatFitsSeveralIsRefused) {
    // Adds " COLOR MIX" at position 3, so two entries differ only in case.
    auto addEntry = UserAction::run([](Dialog& d) { d.at(5).list()->insert(3)->text = " COLOR MIX"; });
    std::vector<int32_t> chosen;
    auto look = UserAction::run([&](Dialog& d) { chosen.push_back(d.at(5).list()->activeIndex()); });
    // "COLOR MIX" fits entry 3 and "Color mix" entry 2 once spaces are ignored; "color mix" fits
    // both only when case is ignored too, so it is refused and the run ends with Cancel.
    EXPECT_EQ(run({addEntry, UserAction::choose(5, "COLOR MIX"), look, UserAction::choose(5, "Color mix"), look,
                   UserAction::choose(5, "color mix")}),
              2);
    EXPECT_THAT(chosen, ElementsAre(3, 2));
    ASSERT_EQ(host.failures().size(), 1u);
    EXPECT_THAT(host.failures()[0],
                HasSubstr("cannot choose from item 5: \"color mix\" could be any of the entries "
                          "\" Color mix\", \" COLOR MIX\""));
}

// The names searched, the text wanted and the positions matchName must report.
struct NameCase {
    std::vector<std::string> names;
    const char* wanted;
    std::vector<std::size_t> fits;
};

// Every name at the best level that fits is reported: exact first, then equal after spaces, then
// equal ignoring case. " Star" beats "star" for "Star" because a spacing difference ranks above a
// case one; "sTaR" fits "Star" and "STAR" at the same level, so both are reported. An empty wanted
// text or an empty list fits nothing.
TEST(MatchNameTest, PrefersExactThenSpacesThenCase) {
    for (const NameCase& c : {
             NameCase{{" Normal", " Multiply"}, " Multiply", {1}},
             NameCase{{" Normal", " Multiply"}, "Multiply", {1}},
             NameCase{{" Normal", " Multiply"}, "mULTIPLY", {1}},
             NameCase{{"Star", "star"}, "star", {1}},
             NameCase{{"Star", "star"}, "Star", {0}},
             NameCase{{"star", " Star"}, "Star", {1}},
             NameCase{{"Star", "STAR"}, "sTaR", {0, 1}},
             NameCase{{"Front", "Behind"}, "Side", {}},
             NameCase{{"Front"}, "", {}},
             NameCase{{}, "Front", {}},
         }) {
        EXPECT_EQ(simhost::matchName(c.names, c.wanted).fits, c.fits) << "\"" << c.wanted << "\"";
    }
}

// The dialog goes on with the value a spin edit holds, as it would for a person, and the user is told.
TEST_F(UserTest, TypedValuesTheSpinEditChangedAreToldAndTheRunGoesOn) {
    struct Case {
        const char* typed;
        double value;
        const char* notice;  // empty: nothing to say
    };
    // A notice names the limits that changed the value: -3.33 is rounded to −3.3 and then clamped
    // to 0, so both are named. "50.0" and "1e2" read to values the item keeps unchanged, so
    // nothing is told.
    const Case cases[] = {
        {"250", 100, "item 4 takes 0 to 100: 250 became 100"},
        {"12.345", 12.3, "item 4 takes 1 decimal: 12.345 became 12.3"},
        {"-3.33", 0, "item 4 takes 1 decimal, 0 to 100: -3.33 became 0"},
        {"50", 50, ""},
        {"50.0", 50, ""},
        {"1e2", 100, ""},
        {"1e308", 100, "item 4 takes 0 to 100: 1e308 became 100"},
    };
    std::vector<std::string> told;
    // Each notice reaches this callback together with the dialog it came from.
    host.dialogs().onNotice([&](const Dialog& d, const std::string& notice) {
        EXPECT_EQ(d.name(), "User");
        told.push_back(notice);
    });
    for (const Case& c : cases) {
        told.clear();
        // The run still ends with OK: a changed value is a notice, not a failure.
        EXPECT_EQ(run({UserAction::type(4, c.typed)}), 1) << c.typed;
        EXPECT_DOUBLE_EQ(dialog->at(4).value(), c.value) << c.typed;
        EXPECT_EQ(told,
                  std::string(c.notice).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.notice})
            << c.typed;
        EXPECT_THAT(g_notified, ::testing::Contains(4)) << "the change is notified all the same: " << c.typed;
        g_notified.clear();
    }
    EXPECT_TRUE(host.failures().empty());
    // Four of the seven cases give a notice, and notices() keeps them across all seven runs.
    EXPECT_EQ(host.dialogs().notices().size(), 4u) << "the toolkit keeps what it told";
}

TEST_F(UserTest, MoveMovesTheDialogAndStopsAtTheEndsOfTheRange) {
    run({UserAction::move(30, -20)});
    // The dialog opens at the toolkit's default place, and move shifts it by the given amounts.
    EXPECT_EQ(dialog->bounds().left, simhost::DialogToolkit::kDefaultLeft + 30);
    EXPECT_EQ(dialog->bounds().top, simhost::DialogToolkit::kDefaultTop - 20);
    const int32_t width = dialog->width(), height = dialog->height();
    constexpr int32_t kMost = std::numeric_limits<int32_t>::max(), kLeast = std::numeric_limits<int32_t>::min();
    // Moving by the largest amounts twice: the edges stop at the int32 limits instead of wrapping,
    // and the width and height stay, so it is the right edge that meets the maximum.
    dialog->move(kMost, kLeast);
    dialog->move(kMost, kLeast);
    EXPECT_EQ(dialog->bounds().right, kMost);
    EXPECT_EQ(dialog->bounds().top, kLeast);
    EXPECT_EQ(dialog->width(), width);
    EXPECT_EQ(dialog->height(), height);
}

// A pan scrolls the host's first view between the user's other actions and tells the dialog nothing.
TEST_F(UserTest, PanMovesTheFirstViewsCentreAndNotifiesNoItem) {
    // The view added here is the back one, whose centre keeps 10 below; only the front view is
    // panned, and its zoom stays 1.
    host.document().addView(400, 300, 2.0f, {10.0f, 20.0f});
    AIRealPoint seen{};
    run({UserAction::pan(-75.5f, 1e6f),
         UserAction::run([&](Dialog&) { seen = host.document().views().front().center; })});
    EXPECT_EQ(seen.h, -75.5f);
    EXPECT_EQ(seen.v, 1e6f);
    EXPECT_EQ(host.document().views().front().zoom, 1.0f) << "the zoom stays";
    EXPECT_EQ(host.document().views().back().center.h, 10.0f) << "only the first view moves";
    // Only the closing OK is notified; a pan touches no item.
    EXPECT_THAT(g_notified, ElementsAre(1));

    host.document().removeViews();
    // With no view the pan fails, the run ends with Cancel and the failure says why.
    EXPECT_EQ(run({UserAction::pan(1, 2)}), 2) << "a host without a view cannot pan";
    ASSERT_FALSE(host.failures().empty());
    EXPECT_THAT(host.failures().back(), HasSubstr("cannot pan: the document has no view"));
}

TEST_F(UserTest, ObserversSeeTheOpeningAndEveryAction) {
    std::vector<std::string> seen;
    host.dialogs().onOpen([&](const Dialog& d) { seen.push_back("open " + d.name()); });
    // Observers see the opening first, then every action as describe writes it, the OK the ended
    // script adds included.
    host.dialogs().onAction([&](const Dialog&, const UserAction& a) { seen.push_back(a.describe()); });
    run({UserAction::tick(3), UserAction::type(4, "5")});
    EXPECT_THAT(seen, ElementsAre("open User", "tick 3", "type 4=5", "ok"));
}

TEST_F(UserTest, TheUserRefusesWhatAPersonCouldNotDo) {
    struct Case {
        UserAction action;
        const char* message;
    };
    for (const Case& c :
         {Case{UserAction::press(6), "cannot press item 6: it is hidden"},
          Case{UserAction::press(7), "cannot press item 7: it is disabled"},
          Case{UserAction::press(99), "cannot press item 99: there is no such item"},
          Case{UserAction::press(3), "cannot press item 3: it is a check box, not a push button"},
          Case{UserAction::tick(4), "cannot tick item 4: it is a spin edit, not a check box"},
          Case{UserAction::drag(3, {10, 10}), "cannot drag item 3: it is a check box, not a drag button"},
          Case{UserAction::type(4, "ten"), "cannot type into item 4: \"ten\" is not a number"},
          Case{UserAction::choose(5, " Screen"),
               "cannot choose from item 5: it has no entry \" Screen\"; its entries are \" Normal\", \" "
               "Multiply\", \" Color mix\""},
          Case{UserAction::chooseIndex(5, 3), "cannot choose from item 5: it has no entry 3"},
          Case{UserAction::page("Gamma"), "cannot open the page \"Gamma\": no page button is captioned so"}}) {
        // A failure is logged before each case, so before is never zero and back() must be the one
        // this refusal adds.
        host.fail("marker");
        std::size_t before = host.failures().size();
        g_notified.clear();
        // The refused action stops the script: the ok after it is not performed and the dialog
        // ends with Cancel.
        EXPECT_EQ(run({c.action, UserAction::ok()}), 2) << c.message;
        ASSERT_EQ(host.failures().size(), before + 1) << c.message;
        EXPECT_THAT(host.failures().back(), HasSubstr(c.message));
        // The failure also quotes the refused action as describe writes it.
        EXPECT_THAT(host.failures().back(), HasSubstr(c.action.describe()));
        EXPECT_TRUE(g_notified.empty()) << "nothing was notified and the script stopped: " << c.message;
    }
}

TEST_F(UserTest, TestCodeThatThrowsEndsTheDialogWithCancel) {
    // A HostError from test code is recorded as a failure, and the dialog ends with Cancel.
    EXPECT_EQ(run({UserAction::run([](Dialog&) { throw simhost::HostError("disk full"); })}), 2);
    ASSERT_EQ(host.failures().size(), 1u);
    EXPECT_THAT(host.failures()[0], HasSubstr("disk full"));
}

TEST_F(UserTest, ScriptsAreUsedOncePerRunInOrder) {
    // Scripts queue per dialog name and each Modal takes the oldest: the first run cancels and the
    // second presses OK.
    host.dialogs().script("User", {UserAction::cancel()});
    host.dialogs().script("User", {UserAction::ok()});
    EXPECT_EQ(host.dialogs().pendingScripts("User"), 2u);
    EXPECT_EQ(g_dialogs->Modal(nullptr, "User", 700, 0, userDialogInit, nullptr), 2);
    EXPECT_EQ(g_dialogs->Modal(nullptr, "User", 700, 0, userDialogInit, nullptr), 1);
    EXPECT_EQ(host.dialogs().pendingScripts("User"), 0u);
}

}  // namespace
