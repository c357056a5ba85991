// The drag buttons: values taken from the mouse point, read as a point of the document.
#include <algorithm>
#include <string>

#include "dialog_fixture.hpp"

namespace dialog_tests {
namespace {

// A view 800 by 600 pixels centred on the artwork origin: view (400 + x, 300 - y) shows artwork (x, y)
// at zoom 1.
class DragTest : public DialogTest {
  protected:
    // Twelve swatches give the pattern drags indices to land on, and the single view replaces any
    // the document had, so point-to-artwork conversion uses only this view.
    void SetUp() override {
        DialogTest::SetUp();
        useSwatches(12);
        host->document().removeViews();
        host->document().addView(800, 600, zoom, {0.0f, 0.0f});
    }
    float zoom = 1.0f;
};

// The button dragged, the page it sits on, the mouse point in view pixels, the spin edit that
// should change, and the value expected in the record field behind it.
struct DragCase {
    int32_t button;
    const char* page;
    ADMPoint point;
    int32_t spinEdit;
    double value;
};

class DragButtons : public DragTest, public testing::WithParamInterface<DragCase> {};

TEST_P(DragButtons, TakeTheirValueFromTheMousePoint) {
    const DragCase& c = GetParam();
    record().preview = 0;
    ASSERT_EQ(openDialog({UserAction::page(c.page), UserAction::drag(c.button, c.point)}), kNoErr);
    EXPECT_EQ(failures(), "");
    // Each spin edit is paired with its record field, and only the one a case names is checked.
    const std::pair<int32_t, double> fields[] = {{8, record().frontPatternIndex},   {9, record().frontRotate},
                                                 {10, record().frontScaleH},        {11, record().frontScaleV},
                                                 {30, record().behindPatternIndex}, {31, record().behindRotate},
                                                 {32, record().behindScaleH},       {33, record().behindScaleV}};
    for (const auto& [spinEdit, value] : fields) {
        if (spinEdit == c.spinEdit) {
            EXPECT_NEAR(value, c.value, 1e-3) << "item " << spinEdit;
        }
    }
}

// At zoom 1, (550,300) is artwork (150,0), so the horizontal scale is 150; (400,50) is (0,250);
// (500,200) and (600,100) both lie at 45° because only the direction counts; (300,300) gives 180
// and (400,400) gives -90; pattern drags at x = 59 and x = 119 give 2 and 5.
INSTANTIATE_TEST_SUITE_P(
    EveryButton, DragButtons,
    testing::Values(DragCase{160, "Front", {550, 300}, 10, 150}, DragCase{161, "Front", {400, 100}, 11, 200},
                    DragCase{162, "Behind", {550, 300}, 32, 150}, DragCase{163, "Behind", {400, 50}, 33, 250},
                    DragCase{164, "Front", {500, 200}, 9, 45}, DragCase{164, "Front", {600, 100}, 9, 45},
                    DragCase{164, "Front", {300, 300}, 9, 180}, DragCase{165, "Behind", {400, 400}, 31, -90},
                    DragCase{166, "Front", {459, 300}, 8, 2}, DragCase{167, "Behind", {519, 300}, 30, 5}));

// 59.9 points is pattern 2: truncated, not rounded.
TEST_F(DragTest, PatternNumberTruncates) {
    host->document().removeViews();
    // At zoom 10, the 599 pixels right of centre are 59.9 artwork points.
    host->document().addView(800, 600, 10.0f, {0.0f, 0.0f});
    record().preview = 0;
    ASSERT_EQ(openDialog({UserAction::drag(166, {999, 300})}), kNoErr);
    EXPECT_EQ(record().frontPatternIndex, 2);
}

// Left of the origin the number is negative; the spin edit's range then decides what is kept.
TEST_F(DragTest, NegativePointGivesANegativeNumberBeforeTheRange) {
    record().preview = 0;
    // With the minimum lowered, the -1 from 30 points left of the origin is kept; the second
    // opening has the default range and keeps 0.
    ASSERT_EQ(openDialog({UserAction::run([](Dialog& dialog) { dialog.at(8).setMin(-100); }),
                          UserAction::drag(166, {370, 300})}),
              kNoErr);
    EXPECT_EQ(record().frontPatternIndex, -1);
    ASSERT_EQ(openDialog({UserAction::drag(166, {370, 300})}), kNoErr);
    EXPECT_EQ(record().frontPatternIndex, 0);
}

// A point off the view still reaches the tracker as it is (the mouse may leave the window while it
// drags), and the user is told; points on the view's edges are inside it.
TEST_F(DragTest, APointOutsideTheViewIsToldAndTakenAsItIs) {
    struct Case {
        ADMPoint point;
        bool outside;
    };
    record().preview = 0;
    // The view spans 0..799 by 0..599, so 800 and 600 are one past the edge, and -1 and -7 are one
    // and seven before it.
    for (const Case& c : {Case{{0, 0}, false}, Case{{799, 599}, false}, Case{{800, 300}, true},
                          Case{{-1, 300}, true}, Case{{400, 600}, true}, Case{{400, -7}, true}}) {
        // The notice count is taken before each opening, so each case sees only its own notice.
        const std::size_t before = host->dialogs().notices().size();
        ASSERT_EQ(openDialog({UserAction::drag(160, c.point)}), kNoErr);
        EXPECT_EQ(failures(), "");
        // The horizontal scale is h - 400 clamped to 5..1000: h = 800 gives 400, h = 0 gives -400,
        // which becomes 5.
        EXPECT_NEAR(record().frontScaleH, std::clamp(c.point.h - 400.0, 5.0, 1000.0), 1e-3)
            << c.point.h << "," << c.point.v;
        ASSERT_EQ(host->dialogs().notices().size(), before + (c.outside ? 1 : 0)) << c.point.h << "," << c.point.v;
        if (c.outside) {
            EXPECT_EQ(host->dialogs().notices().back(),
                      "item 160 was dragged to " + std::to_string(c.point.h) + "," + std::to_string(c.point.v) +
                          ", outside the document view (0,0 to 799,599): the point is taken as it is");
        }
    }
}

TEST_F(DragTest, WithoutTheButtonBitOnlyRefreshes) {
    const std::size_t before = artCount();
    simhost::ObjectId shape = 0;
    ASSERT_EQ(openDialog({UserAction::run([&](Dialog&) { shape = host->document().topLevelArt().back(); }),
                          UserAction::drag(160, {550, 300}, 0)}),
              kNoErr);
    EXPECT_FLOAT_EQ(record().frontScaleH, 100.0f);
    EXPECT_EQ(artCount(), before + 1);
    EXPECT_NE(host->document().topLevelArt().back(), shape);
}

TEST_F(DragTest, WithoutAViewTakesNoValueButStillRefreshes) {
    host->document().removeViews();
    const std::size_t before = artCount();
    simhost::ObjectId shape = 0;
    // None of the three drags takes a value without a view, and none logs a failure, but the
    // preview is still rebuilt.
    ASSERT_EQ(openDialog({UserAction::run([&](Dialog&) { shape = host->document().topLevelArt().back(); }),
                          UserAction::drag(160, {550, 300}), UserAction::drag(164, {550, 300}),
                          UserAction::drag(166, {550, 300})}),
              kNoErr);
    EXPECT_EQ(failures(), "");
    EXPECT_FLOAT_EQ(record().frontScaleH, 100.0f);
    EXPECT_FLOAT_EQ(record().frontRotate, 0.0f);
    EXPECT_EQ(record().frontPatternIndex, 0);
    EXPECT_EQ(artCount(), before + 1);
    EXPECT_NE(host->document().topLevelArt().back(), shape);
}

TEST_F(DragTest, HiddenPageButtonsCannotBeOperated) {
    record().preview = 0;
    // Item 162 belongs to the Behind page and no page switch comes first, so the action fails, the
    // run ends cancelled and the default 100 is kept.
    EXPECT_EQ(openDialog({UserAction::drag(162, {550, 300})}), kCanceledErr);
    EXPECT_NE(failures(), "");
    EXPECT_FLOAT_EQ(record().behindScaleH, 100.0f);
}

}  // namespace
}  // namespace dialog_tests
