// The dialog the init procedure builds: its items, their settings, the pages and the popup lists.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "dialog_fixture.hpp"

namespace dialog_tests {
namespace {

using simhost::Item;
using simhost::ItemKind;

// Which callback an item must carry; the test compares `notifyProc` and `trackProc` against this
// value, so an expected item can carry one of them or neither, never both.
enum class Proc { None, Notify, Track };

// One row of the expected layout; each field below is checked against the created item of the same
// id.
struct ExpectedItem {
    int32_t id;
    ItemKind kind;
    // Compared field by field (left, top, right, bottom) with the item's bounds rectangle.
    ADMRect bounds;
    int page;  // 0: every page
    // Checked only for items that are not spin edits; the spin-edit rows hold "" but that value is
    // never compared.
    const char* text;
    // The three optionals are compared only for spin edits, where N means the item must report no
    // such setting; for items 8 and 30 the maximum written here is ignored and replaced by the
    // last pattern index.
    std::optional<double> minimum;
    std::optional<double> maximum;
    std::optional<int32_t> precision;
    // Decides the two callback checks and nothing else.
    Proc proc;
};

// Short aliases that keep each table row on one line.
constexpr auto Spin = ItemKind::SpinEdit;
constexpr auto Text = ItemKind::TextStatic;
constexpr auto Popup = ItemKind::PopupList;
constexpr auto Picture = ItemKind::PicturePushButton;
constexpr auto Button = ItemKind::TextPushButton;
constexpr auto Check = ItemKind::TextCheckBox;
// Marks an optional setting the item must not have.
constexpr auto N = std::nullopt;

// The layout in creation order; the pattern index ranges (items 8 and 30) follow the document.
const ExpectedItem kItems[] = {
    {8, Spin, {180, 60, 240, 80}, 1, "", 0, 0, N, Proc::Notify},
    {9, Spin, {180, 82, 240, 102}, 1, "", -360, 360, 2, Proc::Notify},
    {10, Spin, {180, 104, 240, 124}, 1, "", 5, 1000, 2, Proc::Notify},
    {11, Spin, {280, 104, 340, 124}, 1, "", 5, 1000, 2, Proc::Notify},
    {12, Spin, {180, 126, 240, 146}, 1, "", -360, 360, 2, Proc::Notify},
    {13, Spin, {280, 126, 340, 146}, 1, "", -4000, 4000, 2, Proc::Notify},
    {14, Spin, {180, 148, 240, 168}, 1, "", -360, 360, 2, Proc::Notify},
    {15, Spin, {280, 148, 340, 168}, 1, "", -360, 360, 2, Proc::Notify},
    {16, Spin, {180, 170, 240, 190}, 1, "", -360, 360, 2, Proc::Notify},
    {45, Spin, {430, 265, 490, 285}, 0, "", 1, 500, 2, Proc::Notify},
    {30, Spin, {180, 60, 240, 80}, 2, "", 0, 0, N, Proc::Notify},
    {31, Spin, {180, 82, 240, 102}, 2, "", -360, 360, 2, Proc::Notify},
    {32, Spin, {180, 104, 240, 124}, 2, "", 5, 1000, 2, Proc::Notify},
    {33, Spin, {280, 104, 340, 124}, 2, "", 5, 1000, 2, Proc::Notify},
    {34, Spin, {180, 126, 240, 146}, 2, "", -360, 360, 2, Proc::Notify},
    {35, Spin, {280, 126, 340, 146}, 2, "", -4000, 4000, 2, Proc::Notify},
    {36, Spin, {180, 148, 240, 168}, 2, "", -360, 360, 2, Proc::Notify},
    {37, Spin, {280, 148, 340, 168}, 2, "", -360, 360, 2, Proc::Notify},
    {38, Spin, {180, 170, 240, 190}, 2, "", -4000, 4000, 2, Proc::Notify},
    {4, Spin, {180, 60, 240, 80}, 3, "", 0, 4000, 2, Proc::Notify},
    {5, Spin, {250, 60, 310, 80}, 3, "", 0, 4000, 2, Proc::Notify},
    {6, Spin, {180, 82, 240, 102}, 3, "", -5000, 5000, 2, Proc::Notify},
    {7, Spin, {250, 82, 310, 102}, 3, "", -5000, 5000, 2, Proc::Notify},
    {39, Spin, {180, 104, 240, 124}, 3, "", 1, 40, N, Proc::Notify},
    {111, Text, {10, 60, 148, 80}, 1, "Front pattern", N, N, N, Proc::None},
    {113, Text, {10, 82, 148, 102}, 1, "Rotate(o)", N, N, N, Proc::None},
    {115, Text, {10, 104, 148, 124}, 1, "Scale(%)", N, N, N, Proc::None},
    {117, Text, {10, 126, 148, 146}, 1, "Shift(o/p)", N, N, N, Proc::None},
    {119, Text, {10, 148, 148, 168}, 1, "Shear(o)", N, N, N, Proc::None},
    {121, Text, {10, 170, 148, 190}, 1, "Reflect Angle(o)", N, N, N, Proc::None},
    {112, Text, {10, 60, 148, 80}, 2, "Behind pattern", N, N, N, Proc::None},
    {114, Text, {10, 82, 148, 102}, 2, "Rotate(o)", N, N, N, Proc::None},
    {116, Text, {10, 104, 148, 124}, 2, "Scale(%)", N, N, N, Proc::None},
    {118, Text, {10, 126, 148, 146}, 2, "Shift(o/p)", N, N, N, Proc::None},
    {120, Text, {10, 148, 148, 168}, 2, "Shear(o)", N, N, N, Proc::None},
    {122, Text, {10, 170, 148, 190}, 2, "Reflect Angle(o)", N, N, N, Proc::None},
    {110, Text, {10, 70, 148, 90}, 3, "Dimensions (p)", N, N, N, Proc::None},
    {123, Text, {10, 104, 148, 124}, 3, "Repeats", N, N, N, Proc::None},
    {95, Popup, {410, 150, 490, 170}, 0, "", N, N, N, Proc::Notify},
    {90, Popup, {10, 80, 200, 100}, 4, "", N, N, N, Proc::Notify},
    {93, Popup, {10, 110, 200, 130}, 4, "", N, N, N, Proc::Notify},
    {94, Popup, {10, 140, 200, 160}, 4, "", N, N, N, Proc::Notify},
    {96, Popup, {10, 170, 200, 190}, 4, "", N, N, N, Proc::Notify},
    {91, Popup, {10, 200, 220, 220}, 3, "", N, N, N, Proc::Notify},
    {160, Picture, {250, 104, 270, 124}, 1, "", N, N, N, Proc::Track},
    {161, Picture, {350, 104, 370, 124}, 1, "", N, N, N, Proc::Track},
    {162, Picture, {250, 104, 270, 124}, 2, "", N, N, N, Proc::Track},
    {163, Picture, {350, 104, 370, 124}, 2, "", N, N, N, Proc::Track},
    {164, Picture, {250, 82, 270, 102}, 1, "", N, N, N, Proc::Track},
    {165, Picture, {250, 82, 270, 102}, 2, "", N, N, N, Proc::Track},
    {166, Picture, {250, 60, 270, 80}, 1, "", N, N, N, Proc::Track},
    {167, Picture, {250, 60, 270, 80}, 2, "", N, N, N, Proc::Track},
    {1, Button, {410, 10, 490, 30}, 0, "OK", N, N, N, Proc::Notify},
    {2, Button, {410, 40, 490, 60}, 0, "Cancel", N, N, N, Proc::None},
    {80, Button, {410, 70, 490, 90}, 0, "Shuffle", N, N, N, Proc::Notify},
    {81, Button, {410, 100, 490, 120}, 0, "Tumble", N, N, N, Proc::Notify},
    {54, Check, {10, 200, 150, 214}, 1, "Reflect [R]", N, N, N, Proc::Notify},
    {62, Check, {10, 200, 150, 214}, 2, "Reflect [R]", N, N, N, Proc::Notify},
    {3, Check, {410, 130, 490, 144}, 0, "Preview", N, N, N, Proc::Notify},
    {50, Check, {10, 60, 44, 74}, 5, "1", N, N, N, Proc::Notify},
    {58, Check, {45, 60, 250, 74}, 5, "Rotate 2[R]", N, N, N, Proc::Notify},
    {51, Check, {10, 77, 44, 91}, 5, "1", N, N, N, Proc::Notify},
    {59, Check, {45, 77, 250, 91}, 5, "Scale 2[R]", N, N, N, Proc::Notify},
    {57, Check, {10, 94, 44, 108}, 5, "1", N, N, N, Proc::Notify},
    {65, Check, {45, 94, 250, 108}, 5, "Shift 2[R]", N, N, N, Proc::Notify},
    {56, Check, {10, 111, 44, 125}, 5, "1", N, N, N, Proc::Notify},
    {64, Check, {45, 111, 250, 125}, 5, "Shear 2[R]", N, N, N, Proc::Notify},
    {55, Check, {10, 128, 44, 142}, 5, "1", N, N, N, Proc::Notify},
    {63, Check, {45, 128, 250, 142}, 5, "Reflection 2[R]", N, N, N, Proc::Notify},
    {52, Check, {10, 145, 44, 159}, 5, "1", N, N, N, Proc::Notify},
    {60, Check, {45, 145, 200, 159}, 5, "Opacity 2[R]", N, N, N, Proc::Notify},
    {53, Check, {10, 162, 44, 176}, 5, "1", N, N, N, Proc::Notify},
    {61, Check, {45, 162, 250, 176}, 5, "Pattern 2[R]", N, N, N, Proc::Notify},
    {66, Check, {10, 179, 250, 193}, 5, "Use swatch", N, N, N, Proc::Notify},
    {68, Check, {10, 196, 250, 210}, 5, "No permanent style", N, N, N, Proc::Notify},
    {67, Check, {10, 213, 250, 227}, 5, "Create symbol", N, N, N, Proc::Notify},
    {69, Check, {10, 230, 250, 244}, 5, "Swap [R]", N, N, N, Proc::Notify},
    {70, Check, {10, 247, 250, 260}, 5, "Link patterns", N, N, N, Proc::Notify},
    {71, Check, {10, 263, 250, 277}, 5, "Link scaling", N, N, N, Proc::Notify},
    {140, Picture, {10, 5, 60, 35}, 0, "", N, N, N, Proc::Notify},
    {141, Picture, {80, 5, 130, 35}, 0, "", N, N, N, Proc::Notify},
    {142, Picture, {150, 5, 200, 35}, 0, "", N, N, N, Proc::Notify},
    {143, Picture, {220, 5, 270, 35}, 0, "", N, N, N, Proc::Notify},
    {144, Picture, {290, 5, 340, 35}, 0, "", N, N, N, Proc::Notify},
    {145, Text, {14, 40, 68, 55}, 0, "Front", N, N, N, Proc::None},
    {146, Text, {80, 40, 140, 55}, 0, "Behind", N, N, N, Proc::None},
    {147, Text, {159, 40, 200, 55}, 0, "Size", N, N, N, Proc::None},
    {148, Text, {223, 40, 270, 55}, 0, "Tweak", N, N, N, Proc::None},
    {149, Text, {284, 40, 342, 55}, 0, "Settings", N, N, N, Proc::None},
};

// Checks creation order plus the kind, bounds, units, text, range, precision, callbacks,
// visibility and enabled state of every row of kItems.
TEST_F(DialogTest, BuildsEveryItemInOrderWithItsSettings) {
    // The last valid pattern index, clamped so an empty list gives 0 rather than wrapping the
    // unsigned size: 12 patterns give 11, 0 or 1 patterns give 0.
    const double lastPattern = double(std::max<std::size_t>(host->document().patterns().size(), 1) - 1);
    // Above 0, the expected maximum of items 8 and 30 differs from the 0 written in their rows, so
    // the substitution is really tested.
    ASSERT_GT(lastPattern, 0.0);  // the sample document has several swatches
    std::vector<int32_t> createdIds;
    // The run action executes while the dialog is open, after the init procedure has built it.
    ASSERT_EQ(openDialog({UserAction::run([&](Dialog& dialog) {
                  // Records ids in the order the dialog holds its items, compared with the table
                  // order once the dialog has closed.
                  for (const auto& item : dialog.items()) {
                      createdIds.push_back(item->id());
                  }
                  for (const ExpectedItem& expected : kItems) {
                      SCOPED_TRACE(testing::Message() << "item " << expected.id);
                      // An ASSERT failure inside the lambda leaves the lambda, so a missing item
                      // stops the checks of every later row.
                      const Item* item = dialog.item(expected.id);
                      ASSERT_NE(item, nullptr);
                      EXPECT_EQ(item->kind(), expected.kind);
                      EXPECT_EQ(item->bounds.left, expected.bounds.left);
                      EXPECT_EQ(item->bounds.top, expected.bounds.top);
                      EXPECT_EQ(item->bounds.right, expected.bounds.right);
                      EXPECT_EQ(item->bounds.bottom, expected.bounds.bottom);
                      // Every item, of any kind, must have no units set.
                      EXPECT_EQ(item->units, kADMNoUnits);
                      if (!item->isSpinEdit()) {
                          EXPECT_EQ(item->text(), expected.text);
                      }
                      if (item->isSpinEdit()) {
                          // Items 8 and 30 are the pattern index spin edits whose maximum depends
                          // on the document.
                          const bool patternIndex = expected.id == 8 || expected.id == 30;
                          EXPECT_EQ(item->minValue(), expected.minimum);
                          EXPECT_EQ(item->maxValue(),
                                    patternIndex ? std::optional<double>(lastPattern) : expected.maximum);
                          EXPECT_EQ(item->precision, expected.precision);
                      }
                      // Exactly one of these two holds for Notify or Track rows, and both must be
                      // null for Proc::None.
                      EXPECT_EQ(item->notifyProc != nullptr, expected.proc == Proc::Notify);
                      EXPECT_EQ(item->trackProc != nullptr, expected.proc == Proc::Track);
                      // Expects the dialog to open on page 1, so only items of every page (0) and
                      // of page 1 are visible.
                      EXPECT_EQ(item->visible, expected.page == 0 || expected.page == 1);
                      EXPECT_TRUE(item->enabled);
                  }
              })}),
              kNoErr);
    // Runs after the dialog has closed; reordering table rows makes this check fail even when
    // every item's settings still match.
    std::vector<int32_t> expectedIds;
    for (const ExpectedItem& expected : kItems) {
        expectedIds.push_back(expected.id);
    }
    EXPECT_EQ(createdIds, expectedIds);
    // The fixture's failure report must be empty after the whole session.
    EXPECT_EQ(failures(), "");
}

// Values inside each control's range are shown as they are and survive opening and closing
// unchanged.
TEST_F(DialogTest, ShowsTheRecordInItsControls) {
    record().frontRotate = 12.5f;
    // -3999 lies inside item 38's range of -4000 to 4000, so no clamping happens.
    record().behindReflectAngle = -3999.0f;
    record().repeatCount = 7;
    record().viewZoom = 250.0f;
    // 0 is item 4's minimum and must be shown unchanged, not replaced.
    record().shapeWidth = 0.0f;
    // A nonzero flag is expected to show as a checked box (item 69).
    record().swapPatterns = 1;
    record().preview = 0;
    ASSERT_EQ(openDialog({UserAction::run([](Dialog& dialog) {
                  EXPECT_FLOAT_EQ(dialog.at(9).floatValue(), 12.5f);
                  EXPECT_FLOAT_EQ(dialog.at(38).floatValue(), -3999.0f);
                  EXPECT_EQ(dialog.at(39).intValue(), 7);
                  EXPECT_FLOAT_EQ(dialog.at(45).floatValue(), 250.0f);
                  EXPECT_FLOAT_EQ(dialog.at(4).floatValue(), 0.0f);
                  EXPECT_TRUE(dialog.at(69).booleanValue());
                  EXPECT_FALSE(dialog.at(3).booleanValue());
                  // Item 54 is expected to be unchecked for this record.
                  EXPECT_FALSE(dialog.at(54).booleanValue());
              })}),
              kNoErr);
    // Reopening must not have rewritten in-range values.
    EXPECT_EQ(record().repeatCount, 7);
    EXPECT_FLOAT_EQ(record().behindReflectAngle, -3999.0f);
}

// With no saved rectangle the dialog is sized to 500 by 290 and left at the toolkit's default
// place.
TEST_F(DialogTest, SizesTheDialogAndKeepsTheHostPlaceWithoutSavedBounds) {
    record().dialogBoundsSaved = 0;
    ASSERT_EQ(openDialog({UserAction::run([](Dialog& dialog) {
                  EXPECT_EQ(dialog.width(), 500);
                  EXPECT_EQ(dialog.height(), 290);
                  EXPECT_EQ(dialog.bounds().left, simhost::DialogToolkit::kDefaultLeft);
                  EXPECT_EQ(dialog.bounds().top, simhost::DialogToolkit::kDefaultTop);
              })}),
              kNoErr);
}

// The saved rectangle here is 870 wide and 1 high; only its left and top are used, and the size
// stays 500 by 290.
TEST_F(DialogTest, ASavedRectangleOnlyDecidesThePlace) {
    record().dialogLeft = 30;
    record().dialogTop = 40;
    record().dialogRight = 900;
    record().dialogBottom = 41;
    record().dialogBoundsSaved = 1;
    ASSERT_EQ(openDialog({UserAction::run([](Dialog& dialog) {
                  EXPECT_EQ(dialog.bounds().left, 30);
                  EXPECT_EQ(dialog.bounds().top, 40);
                  EXPECT_EQ(dialog.width(), 500);
                  EXPECT_EQ(dialog.height(), 290);
              })}),
              kNoErr);
}

// The pattern index spin edits accept the document's pattern indices, and 0 when there are none.
struct PatternRangeCase {
    // Number of swatches placed in the sample document.
    int swatches;
    // Whether the pattern count call is made to fail.
    bool countFails;
    // The expected maximum of both pattern spin edits, and the value stored after typing 50 into
    // them.
    int32_t lastIndex;
};

// Runs the same test for each PatternRangeCase listed below.
class PatternRange : public DialogTest, public testing::WithParamInterface<PatternRangeCase> {};

TEST_P(PatternRange, FollowsThePatternCount) {
    const PatternRangeCase& c = GetParam();
    useSwatches(c.swatches);
    record().preview = 0;
    if (c.countFails) {
        // Makes CountPatterns fail with kBadParameterErr; the dialog is then expected to behave as
        // if there were no patterns.
        host->faults().failCall("AIPatternSuite.CountPatterns", 1, kBadParameterErr, true);
    }
    // Checks both ranges, then types 50 into the Front index, switches to the Behind page and
    // types 50 there; 50 exceeds every lastIndex, so both values are clamped to the maximum.
    ASSERT_EQ(openDialog({UserAction::run([&](Dialog& dialog) {
                              for (int32_t id : {8, 30}) {
                                  EXPECT_EQ(dialog.at(id).minValue(), 0.0) << id;
                                  EXPECT_EQ(dialog.at(id).maxValue(), double(c.lastIndex)) << id;
                              }
                          }),
                          UserAction::type(8, "50"), UserAction::page("Behind"), UserAction::type(30, "50")}),
              kNoErr);
    // With 12 swatches both indices end at 11; with a failed count they end at 0.
    EXPECT_EQ(record().frontPatternIndex, c.lastIndex);
    EXPECT_EQ(record().behindPatternIndex, c.lastIndex);
}

// Zero and one swatch both allow only index 0; twelve allow 0 to 11; a failed count on twelve
// swatches falls back to 0.
INSTANTIATE_TEST_SUITE_P(Swatches, PatternRange,
                         testing::Values(PatternRangeCase{0, false, 0}, PatternRangeCase{1, false, 0},
                                         PatternRangeCase{12, false, 11}, PatternRangeCase{12, true, 0}));

// Opening on the stored page: its members and the items of every page are visible, nothing else, and
// its caption is bold.
struct PageCase {
    // The activePage value put in the record before opening.
    int32_t stored;
    // The page expected to be shown, and stored back into the record.
    int shown;
    // The id expected first among the SendNotify calls.
    int32_t firstNotified;
    // The page button id expected second among the SendNotify calls.
    int32_t button;
};

// Runs the same test for each PageCase listed below.
class OpensOnPage : public DialogTest, public testing::WithParamInterface<PageCase> {};

TEST_P(OpensOnPage, ShowsOnlyThatPage) {
    const PageCase& c = GetParam();
    record().activePage = c.stored;
    std::set<int32_t> visible;
    std::vector<int32_t> bold;
    // Clearing first leaves only this dialog's calls in the journal for the notification check.
    host->journal().clear();
    ASSERT_EQ(openDialog({UserAction::run([&](Dialog& dialog) {
                  for (const auto& item : dialog.items()) {
                      if (item->visible) {
                          visible.insert(item->id());
                      }
                      if (item->font == kADMBoldDialogFont) {
                          bold.push_back(item->id());
                      }
                  }
              })}),
              kNoErr);
    // The visible set must be exactly the page-0 members plus those of the shown page, nothing
    // more.
    std::set<int32_t> expected(pageMembers(0).begin(), pageMembers(0).end());
    expected.insert(pageMembers(c.shown).begin(), pageMembers(c.shown).end());
    EXPECT_EQ(visible, expected);
    // Exactly one bold item, the shown page's caption: page 1 gives 145 ("Front"), page 5 gives
    // 149 ("Settings").
    EXPECT_EQ(bold, std::vector<int32_t>{144 + c.shown});
    // A stored page outside 1 to 5 is written back as 1.
    EXPECT_EQ(record().activePage, c.shown);

    // The init procedure's two notifications go to the page's first control, then to its button.
    std::vector<std::string> sent;
    for (const auto& entry : host->journal().entries()) {
        // Keeps the argument text of each SendNotify call, in journal order.
        if (entry.operation == "ADMItemSuite.SendNotify") {
            sent.push_back(entry.arguments);
        }
    }
    ASSERT_GE(sent.size(), 2u);
    // `rfind(prefix, 0) == 0` tests that the arguments start with the id followed by a comma.
    EXPECT_EQ(sent[0].rfind(std::to_string(c.firstNotified) + ",", 0), 0u) << sent[0];
    EXPECT_EQ(sent[1].rfind(std::to_string(c.button) + ",", 0), 0u) << sent[1];
}

// The last three cases (0, 6 and -1) lie outside 1 to 5 and all fall back to page 1.
INSTANTIATE_TEST_SUITE_P(StoredPages, OpensOnPage,
                         testing::Values(PageCase{1, 1, 8, 140}, PageCase{2, 2, 30, 141}, PageCase{3, 3, 4, 142},
                                         PageCase{4, 4, 90, 143}, PageCase{5, 5, 50, 144}, PageCase{0, 1, 8, 140},
                                         PageCase{6, 1, 8, 140}, PageCase{-1, 1, 8, 140}));

// Switching pages changes visibility, caption fonts and the stored page, but no other setting and
// no artwork.
TEST_F(DialogTest, PageButtonsOnlySwitchPages) {
    // A copy of the record taken before opening, for comparison after closing.
    const FilterParameters before = record();
    std::size_t art = 0;
    // The art count is taken once the dialog is open and before any page change, so the later
    // comparison covers only the page switches.
    ASSERT_EQ(openDialog({UserAction::run([&](Dialog&) { art = artCount(); }), UserAction::page("Settings"),
                          UserAction::page("Tweak"), UserAction::run([&](Dialog& dialog) {
                              // After Settings then Tweak, page 4's popup is visible and page 5's
                              // check box is hidden again.
                              EXPECT_TRUE(dialog.at(90).visible);
                              EXPECT_FALSE(dialog.at(50).visible);
                              // Only the current page's caption is bold; the previous page's
                              // caption goes back to the default font.
                              EXPECT_EQ(dialog.at(148).font, kADMBoldDialogFont);
                              EXPECT_EQ(dialog.at(149).font, kADMDefaultFont);
                              // Page switches must not add or remove art.
                              EXPECT_EQ(artCount(), art);
                          })}),
              kNoErr);
    // The last page chosen (Tweak, page 4) is the one stored.
    EXPECT_EQ(record().activePage, 4);
    EXPECT_EQ(record().frontRotate, before.frontRotate);
    EXPECT_EQ(record().repeatCount, before.repeatCount);
}

// The popups: their entries, ids, and the choice a new record shows.
struct PopupCase {
    // The popup's item id.
    int32_t id;
    // Every entry text in list order, leading space included.
    std::vector<std::string> entries;
    // The list's expected active index when the dialog opens.
    int32_t chosen;
};

// The sixteen blend names shared by popups 90 and 96, each after that popup's own first entry.
const std::vector<std::string> kBlendNames = {
    " Multiply",    " Screen", " Overlay",    " Soft light",           " Hard light", " Colour dodge",
    " Colour burn", " Darken", " Lighten",    " Difference",           " Exclusion",  " Hue",
    " Saturation",  " Colour", " Luminosity", " Randomized blend mode"};

// Puts `first` in front of `rest` and appends `last` only when it is nonempty: popup 90 gets 1 +
// 16 = 17 entries, popup 96 gets 1 + 16 + 1 = 18.
std::vector<std::string> withFirst(std::string first, std::vector<std::string> rest, std::string last = "") {
    rest.insert(rest.begin(), std::move(first));
    if (!last.empty()) {
        rest.push_back(std::move(last));
    }
    return rest;
}

// Each popup must hold its entries in order, each entry's id must equal its position, and each
// list must open on the expected choice.
TEST_F(DialogTest, PopupsHoldTheirEntriesAndShowTheStoredChoice) {
    // Popup 90 opens on position 1 and popup 96 on position 17, its last entry; the other four
    // open on position 0.
    const std::vector<PopupCase> popups = {
        {90, withFirst(" Normal blend of front / behind", kBlendNames), 1},
        {96, withFirst(" Normal blend of fill color", kBlendNames, " No randomized fill applied"), 17},
        {95,
         {" Reset", " 400% scaled", " Random fill / multiply", " Star", " Randomized pattern art", " Difference",
          " Color mix", " Subtle rotate", " Multiple fills", " Random patterns"},
         0},
        {91,
         {" Rectangle", " Oval", " Triangle", " Hexagon", " Star3", " Star4", " Star5", " Star6", " Star7",
          " Star8", " Star12"},
         0},
        {94,
         {" No color modifications to pattern", " Random color pattern 1+2", " Random color pattern 1",
          " Random color pattern 2", " Negative color pattern 1+2", " Negative color pattern 1",
          " Negative color pattern 2", " Jitter color pattern 1+2", " Jitter color pattern 1",
          " Jitter color pattern 2", " Channel 1 randomized", " Channel 2 randomized", " Channel 3 randomized",
          " Channel 4 randomized"},
         0},
        {93,
         {" No linking of transformation settings", " Link behind to front settings",
          " Link behind to front settings perpendicular", " Link behind to half front settings",
          " Link accumulate 2", " Link 2 to rotate 1 factor"},
         0},
    };
    // Preset 0 makes the presets popup (95) open on its first entry.
    record().presetIndex = 0;
    ASSERT_EQ(openDialog({UserAction::run([&](Dialog& dialog) {
                  for (const PopupCase& popup : popups) {
                      SCOPED_TRACE(testing::Message() << "popup " << popup.id);
                      const simhost::ItemList* list = dialog.at(popup.id).list();
                      ASSERT_NE(list, nullptr);
                      // A size mismatch stops the entry loop, so no entry outside either list is
                      // read.
                      ASSERT_EQ(list->size(), static_cast<int32_t>(popup.entries.size()));
                      for (int32_t i = 0; i < list->size(); ++i) {
                          EXPECT_EQ(list->entry(i)->text, popup.entries[std::size_t(i)]);
                          // Entry ids are expected to run 0, 1, 2, ... in list order.
                          EXPECT_EQ(list->entry(i)->id, i);
                      }
                      EXPECT_EQ(list->activeIndex(), popup.chosen);
                  }
              })}),
              kNoErr);
}

// Choosing an entry stores its position; the two blend lists are independent.
struct ChoiceCase {
    // The popup's item id.
    int32_t popup;
    // The caption of the page to open before choosing: 91 is on "Size", the others on "Tweak".
    const char* page;
    // The list position chosen, and the value the record field must then hold.
    int32_t position;
    // The record field that must receive the position, read through `record().*field`.
    int32_t FilterParameters::*field;
};

// A chosen entry's list position is stored as it is, and each popup writes only its own field.
TEST_F(DialogTest, ChoosingAnEntryStoresItsPosition) {
    // Each case chooses the last position of its list: 16 of 17, 17 of 18, 10 of 11, 13 of 14 and
    // 5 of 6.
    const ChoiceCase cases[] = {
        {90, "Tweak", 16, &FilterParameters::patternBlendMode},
        {96, "Tweak", 17, &FilterParameters::fillBlendMode},
        {91, "Size", 10, &FilterParameters::baseShape},
        {94, "Tweak", 13, &FilterParameters::colorModification},
        {93, "Tweak", 5, &FilterParameters::transformLinking},
    };
    record().preview = 0;
    // Each case opens a new dialog, so a case sees the record as the previous case left it.
    for (const ChoiceCase& c : cases) {
        ASSERT_EQ(openDialog({UserAction::page(c.page), UserAction::chooseIndex(c.popup, c.position)}), kNoErr);
        EXPECT_EQ(record().*c.field, c.position) << c.popup;
    }
    // Choosing by text: " Multiply" sits at position 1 of popup 90 and " Difference" at position
    // 10 of popup 96, each after its list's own first entry.
    ASSERT_EQ(openDialog({UserAction::page("Tweak"), UserAction::choose(90, " Multiply"),
                          UserAction::choose(96, " Difference")}),
              kNoErr);
    // Both values differ, so each blend list wrote its own field.
    EXPECT_EQ(record().patternBlendMode, 1);
    EXPECT_EQ(record().fillBlendMode, 10);
    EXPECT_EQ(failures(), "");
}

// A record from anywhere: the dialog shows only what its controls can show, and the record then holds
// exactly that, not a NaN or a number beyond a range that no control ever touched.
TEST_F(DialogTest, NumbersNoControlCanShowBecomeWhatTheControlsShow) {
    // A NaN must show as 0.00 and be stored back as 0.
    record().frontRotate = NAN;
    // Minus infinity is expected to end as 100, shown as "100.00", not as the zoom range's lower
    // bound of 1.
    record().viewZoom = -INFINITY;
    // Clamped to 4000, the top of item 4's range.
    record().shapeWidth = 1e9f;
    // Expected to end as 5, the lower bound of the scale spin edits.
    record().behindScaleH = -0.0f;
    // Clamped to 1, the minimum of the repeat count spin edit (39).
    record().repeatCount = INT32_MIN;
    // Beyond the last pattern, so it is clamped to the last pattern index.
    record().frontPatternIndex = 99;
    // A nonzero flag other than 1 is stored back as 1.
    record().useSwatch = 7;
    // An unknown page falls back to page 1, as in the OpensOnPage cases.
    record().activePage = 99;
    // 11 is one past the last base shape position (0 to 10) and must be left unchanged.
    record().baseShape = 11;  // a list position is kept for a version that knows it
    ASSERT_EQ(openDialog({UserAction::run([](Dialog& dialog) {
                  // Both spin edits have precision 2, hence two decimals.
                  EXPECT_EQ(dialog.at(9).displayText(), "0.00");
                  EXPECT_EQ(dialog.at(45).displayText(), "100.00");
              })}),
              kNoErr);
    EXPECT_EQ(record().frontRotate, 0.0f);
    EXPECT_EQ(record().viewZoom, 100.0f);
    EXPECT_EQ(record().shapeWidth, 4000.0f);
    EXPECT_EQ(record().behindScaleH, 5.0f);
    EXPECT_EQ(record().repeatCount, 1);
    EXPECT_EQ(record().frontPatternIndex, static_cast<int32_t>(host->document().patterns().size()) - 1);
    EXPECT_EQ(record().useSwatch, 1);
    EXPECT_EQ(record().activePage, 1);
    EXPECT_EQ(record().baseShape, 11);
}

// An unknown preset shows " Reset" at position 0, yet neither the preset index nor other settings
// are rewritten.
TEST_F(DialogTest, AnUnknownPresetShowsResetAndAppliesNothing) {
    record().presetIndex = -12345;
    record().frontScaleH = 333.0f;
    ASSERT_EQ(openDialog({UserAction::run([](Dialog& dialog) {
                  EXPECT_EQ(dialog.at(95).list()->activeIndex(), 0);
                  EXPECT_EQ(dialog.at(95).displayText(), " Reset");
              })}),
              kNoErr);
    EXPECT_EQ(record().presetIndex, -12345);
    EXPECT_FLOAT_EQ(record().frontScaleH, 333.0f);
}

// A valid stored preset is only selected in the list (" Star" is position 3 of popup 95); its
// settings are not applied on opening.
TEST_F(DialogTest, TheStoredPresetIsShownButNotApplied) {
    record().presetIndex = 3;
    record().frontScaleH = 333.0f;
    ASSERT_EQ(
        openDialog({UserAction::run([](Dialog& dialog) { EXPECT_EQ(dialog.at(95).displayText(), " Star"); })}),
        kNoErr);
    EXPECT_FLOAT_EQ(record().frontScaleH, 333.0f);
    // baseShape is expected to be 0 once the dialog has closed.
    EXPECT_EQ(record().baseShape, 0);
}

}  // namespace
}  // namespace dialog_tests

namespace dialog_tests {
namespace {

// The init procedure's calls, in the order the host sees them.
class InitOrder : public DialogTest {
  protected:
    // Opens the dialog once with no user actions and keeps only the journal entries after the
    // Modal call, which are the calls the init procedure makes.
    void SetUp() override {
        DialogTest::SetUp();
        // Saved bounds are set, so the prologue checked below is the one for a saved rectangle.
        record().dialogBoundsSaved = 1;
        host->journal().clear();
        // An ASSERT failure here aborts the test before its body runs.
        ASSERT_EQ(openDialog({}), kNoErr);
        const auto& entries = host->journal().entries();
        auto modal = std::find_if(entries.begin(), entries.end(),
                                  [](const auto& e) { return e.operation == "ADMDialogSuite.Modal"; });
        // Without a Modal call there is nothing to split, so setup stops.
        ASSERT_NE(modal, entries.end());
        init.assign(modal + 1, entries.end());
    }

    // The operation name after the first dot, e.g. "ADMItemSuite.Show" gives "Show"; without a
    // dot, `find` returns npos and npos + 1 wraps to 0, giving the whole string.
    static std::string shortName(const std::string& operation) {
        return operation.substr(operation.find('.') + 1);
    }
    // Reads the first number of an argument list; when the arguments start with a quoted value, it
    // skips past the first ", ". `atoi` stops at the first non-digit, so "90, ..." gives 90.
    static int32_t leadingId(const std::string& arguments) {
        return std::atoi(arguments.c_str() + (arguments.rfind("\"", 0) == 0 ? arguments.find(", ") + 2 : 0));
    }

    // The journal entries recorded after the Modal call.
    std::vector<simhost::JournalEntry> init;
};

// Before the first item is created, the init procedure must make exactly these four calls in this
// order.
TEST_F(InitOrder, PlacesSizesAndCountsBeforeCreatingItems) {
    std::vector<std::string> prologue;
    for (const auto& entry : init) {
        if (entry.operation == "ADMDialogSuite.CreateItem") {
            break;
        }
        prologue.push_back(shortName(entry.operation));
    }
    EXPECT_EQ(prologue, (std::vector<std::string>{"GetUserData", "SetBoundsRect", "Size", "CountPatterns"}));
}

// What follows the creation of one item of each kind, up to the next creation.
TEST_F(InitOrder, ConfiguresEachKindInItsOrder) {
    // The item-suite calls expected between each listed item's creation and the next creation; the
    // listed items on pages 2 to 5 end with Show, while those of page 0 and page 1 do not.
    const std::map<int32_t, std::vector<std::string>> expected = {
        {8, {"SetIntValue", "SetMinIntValue", "SetMaxIntValue", "SetUnits", "SetNotifyProc"}},
        {9,
         {"SetFloatValue", "SetMinFloatValue", "SetMaxFloatValue", "SetUnits", "SetPrecision", "SetNotifyProc"}},
        {45,
         {"SetUnits", "SetMinFloatValue", "SetMaxFloatValue", "SetPrecision", "SetFloatValue", "SetNotifyProc"}},
        {39, {"SetIntValue", "SetMinIntValue", "SetMaxIntValue", "SetUnits", "SetNotifyProc", "Show"}},
        {38,
         {"SetFloatValue", "SetMinFloatValue", "SetMaxFloatValue", "SetUnits", "SetPrecision", "SetNotifyProc",
          "Show"}},
        {111, {"SetText"}},
        {112, {"SetText", "Show"}},
        {95, {}},
        {90, {"Show"}},
        {160, {"SetTrackProc"}},
        {162, {"SetTrackProc", "Show"}},
        {1, {"SetNotifyProc", "SetText"}},
        {2, {"SetText"}},
        {3, {"SetBooleanValue", "SetNotifyProc", "SetText"}},
        {50, {"SetBooleanValue", "SetNotifyProc", "SetText", "Show"}},
        {140, {"SetNotifyProc"}},
    };
    // Item-suite calls, grouped by the id of the most recently created item.
    std::map<int32_t, std::vector<std::string>> seen;
    std::vector<std::string>* current = nullptr;
    for (const auto& entry : init) {
        // Each creation starts a new group for that item's id; item-suite calls made before the
        // first creation are dropped because `current` is still null.
        if (entry.operation == "ADMDialogSuite.CreateItem") {
            current = &seen[leadingId(entry.arguments)];
        } else if (entry.operation.rfind("ADMItemSuite.", 0) == 0 && current != nullptr) {
            current->push_back(shortName(entry.operation));
        } else if (entry.operation == "ADMDialogSuite.GetItem") {
            // The first GetItem marks the start of list filling, which does not belong to any
            // item's configuration.
            break;  // the list phase
        }
    }
    // 89 is the number of rows in kItems; since groups are keyed by id, a repeated id would lower
    // this count.
    EXPECT_EQ(seen.size(), 89u);
    for (const auto& [id, calls] : expected) {
        // `seen[id]` inserts an empty group for a missing id, which then fails unless that id
        // expects no calls (as 95 does).
        EXPECT_EQ(seen[id], calls) << "item " << id;
    }
}

// All six lists are filled, in a fixed order, before the first SendNotify.
TEST_F(InitOrder, FillsTheListsInTheirOrderBeforeTheRefresh) {
    std::vector<int32_t> popups;
    std::size_t inserted = 0;
    for (const auto& entry : init) {
        if (entry.operation == "ADMItemSuite.SendNotify") {
            break;
        }
        // Each popup is looked up twice in a row; the trailing 8 is the lookup made by the page
        // refresh.
        if (entry.operation == "ADMDialogSuite.GetItem") {
            popups.push_back(leadingId(entry.arguments));
        }
        // Counts every list entry inserted before the refresh.
        inserted += entry.operation == "ADMListSuite.InsertEntry" ? 1 : 0;
    }
    // ... and then the page refresh looks up the Front page's first control.
    EXPECT_EQ(popups, (std::vector<int32_t>{90, 90, 96, 96, 95, 95, 91, 91, 94, 94, 93, 93, 8}));
    // The list sizes from the popup test: 17 + 18 + 10 + 11 + 14 + 6 = 76 entries.
    EXPECT_EQ(inserted, 17u + 18u + 10u + 11u + 14u + 6u);
}

}  // namespace
}  // namespace dialog_tests
