// The handlers that keep the record and the preview in step with the controls.
#include "dialog_fixture.hpp"

namespace dialog_tests {
namespace {

// The one shape the preview put in the document (0 when there is none or more than one).
simhost::ObjectId previewShape(simhost::Host& host, std::size_t before) {
    // Only exactly one shape more than before counts: with before = 3, a size of 4 returns the
    // last shape, while 3 or 5 return 0.
    const auto& art = host.document().topLevelArt();
    return art.size() == before + 1 ? art.back() : 0;
}

// The three record options set before opening, and whether each group of controls should then be
// enabled.
struct EnablingCase {
    int32_t useSwatch;
    int32_t linkPatterns;
    int32_t linkScaling;
    bool patternChoiceEnabled;  // 53, 61, 8
    bool behindIndexEnabled;    // 30
    bool verticalScaleEnabled;  // 11, 33
};

class EnablingRules : public DialogTest, public testing::WithParamInterface<EnablingCase> {};

TEST_P(EnablingRules, GreyOutWhatTheOptionsOverride) {
    const EnablingCase& c = GetParam();
    useSwatches(12);
    record().useSwatch = c.useSwatch;
    record().linkPatterns = c.linkPatterns;
    record().linkScaling = c.linkScaling;
    record().preview = 0;
    ASSERT_EQ(openDialog({UserAction::run([&](Dialog& dialog) {
                              EXPECT_EQ(dialog.at(53).enabled, c.patternChoiceEnabled);
                              EXPECT_EQ(dialog.at(61).enabled, c.patternChoiceEnabled);
                              EXPECT_EQ(dialog.at(8).enabled, c.patternChoiceEnabled);
                              EXPECT_EQ(dialog.at(30).enabled, c.behindIndexEnabled);
                              EXPECT_EQ(dialog.at(11).enabled, c.verticalScaleEnabled);
                              EXPECT_EQ(dialog.at(33).enabled, c.verticalScaleEnabled);
                              // Greyed-out controls are still read on every change.
                              dialog.at(8).setValue(5);
                              dialog.at(11).setValue(77);
                          }),
                          UserAction::type(9, "10")}),
              kNoErr);
    EXPECT_EQ(record().frontPatternIndex, 5);
    EXPECT_FLOAT_EQ(record().frontScaleV, 77.0f);
    EXPECT_EQ(failures(), "");
}

// useSwatch alone greys the pattern choices and the behind index; linkPatterns greys only the
// behind index; linkScaling greys only the vertical scales; all three grey all of them.
INSTANTIATE_TEST_SUITE_P(Options, EnablingRules,
                         testing::Values(EnablingCase{0, 0, 0, true, true, true},
                                         EnablingCase{1, 0, 0, false, false, true},
                                         EnablingCase{1, 1, 1, false, false, false},
                                         EnablingCase{0, 1, 0, true, false, true},
                                         EnablingCase{0, 0, 1, true, true, false}));

TEST_F(DialogTest, TickingAnOptionAppliesTheEnablingRulesAtOnce) {
    record().preview = 0;
    // Ticking 66 greys the pattern choices as useSwatch does above; unticking it and ticking 70
    // gives the linkPatterns row, and the record keeps those last states.
    ASSERT_EQ(openDialog({UserAction::page("Settings"), UserAction::tick(66), UserAction::run([](Dialog& dialog) {
                              EXPECT_FALSE(dialog.at(53).enabled);
                              EXPECT_FALSE(dialog.at(8).enabled);
                          }),
                          UserAction::tick(66, false), UserAction::tick(70), UserAction::run([](Dialog& dialog) {
                              EXPECT_TRUE(dialog.at(8).enabled);
                              EXPECT_FALSE(dialog.at(30).enabled);
                          })}),
              kNoErr);
    EXPECT_EQ(record().linkPatterns, 1);
    EXPECT_EQ(record().useSwatch, 0);
}

TEST_F(DialogTest, EveryChangeLeavesExactlyOnePreview) {
    const std::size_t before = artCount();
    std::vector<simhost::ObjectId> shapes;
    auto look = UserAction::run([&](Dialog&) { shapes.push_back(previewShape(*host, before)); });
    // Page switches are not followed by a look; each of the six real changes is, and the pop-up
    // text " Oval" is stored as baseShape 1.
    ASSERT_EQ(
        openDialog({look, UserAction::type(10, "250"), look, UserAction::tick(54), look, UserAction::page("Size"),
                    UserAction::choose(91, " Oval"), look, UserAction::type(39, "3"), look,
                    UserAction::page("Behind"), UserAction::type(31, "45"), look, UserAction::press(80), look}),
        kNoErr);
    // Seven looks: one on opening and one after each of the six changes.
    ASSERT_EQ(shapes.size(), 7u);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        EXPECT_NE(shapes[i], 0u) << "after step " << i;
        if (i > 0) {
            // Every look must find a single preview different from the previous one, so each
            // change replaced it rather than adding another.
            EXPECT_NE(shapes[i], shapes[i - 1]) << "step " << i << " did not rebuild";
        }
    }
    EXPECT_EQ(previewShape(*host, before), shapes.back());
    EXPECT_EQ(record().previewDrawn, 1);
    EXPECT_EQ(record().finalRun, 0);
    EXPECT_FLOAT_EQ(record().frontScaleH, 250.0f);
    EXPECT_EQ(record().baseShape, 1);
    EXPECT_EQ(record().repeatCount, 3);
    EXPECT_FLOAT_EQ(record().behindRotate, 45.0f);
}

TEST_F(DialogTest, UntickingPreviewKeepsTheLastOneUntilTickedAgain) {
    const std::size_t before = artCount();
    simhost::ObjectId drawn = 0;
    // The preview drawn on opening must survive unticking 3 and the changes that follow, while
    // those changes still reach the record.
    ASSERT_EQ(openDialog({UserAction::run([&](Dialog&) { drawn = previewShape(*host, before); }),
                          UserAction::tick(3, false), UserAction::type(10, "300"), UserAction::press(80),
                          UserAction::run([&](Dialog&) {
                              EXPECT_EQ(previewShape(*host, before), drawn);
                              EXPECT_EQ(record().previewDrawn, 0);
                              EXPECT_FLOAT_EQ(record().frontScaleH, 300.0f);
                          }),
                          UserAction::tick(3), UserAction::run([&](Dialog&) {
                              const simhost::ObjectId redrawn = previewShape(*host, before);
                              EXPECT_NE(redrawn, 0u);
                              EXPECT_NE(redrawn, drawn);
                              EXPECT_EQ(record().previewDrawn, 1);
                          })}),
              kNoErr);
    EXPECT_NE(drawn, 0u);
}

TEST_F(DialogTest, ShuffleRebuildsOnlyWithPreview) {
    const std::size_t before = artCount();
    simhost::ObjectId first = 0;
    // With preview on, pressing 80 replaces the preview shape.
    ASSERT_EQ(openDialog({UserAction::run([&](Dialog&) { first = previewShape(*host, before); }),
                          UserAction::press(80), UserAction::run([&](Dialog&) {
                              EXPECT_NE(previewShape(*host, before), first);
                              EXPECT_NE(previewShape(*host, before), 0u);
                          })}),
              kNoErr);

    record().preview = 0;
    // The journal is cleared so that counting undo calls sees only this opening; none means
    // nothing was rebuilt while the dialog was open.
    host->journal().clear();
    std::size_t undoneInDialog = 0;
    ASSERT_EQ(openDialog({UserAction::run([](Dialog& dialog) { dialog.at(12).setValue(33); }),
                          UserAction::press(80), UserAction::run([&](Dialog&) {
                              undoneInDialog = host->journal().count("AIUndoSuite.UndoChanges");
                          })}),
              kNoErr);
    // The value set directly on item 12 is still read into the record when 80 is pressed.
    EXPECT_FLOAT_EQ(record().frontShiftAngle, 33.0f);  // re-read all the same
    EXPECT_EQ(undoneInDialog, 0u) << "no build while the dialog is open";
    EXPECT_EQ(record().previewDrawn, 0);
}

// The zoom spin edit zooms the first view at once, and does nothing else.
TEST_F(DialogTest, ZoomSetsTheFirstView) {
    const std::size_t before = artCount();
    // The typed percent becomes the view's factor ("250" gives 2.5), while the record keeps the
    // percent itself.
    const std::pair<const char*, float> cases[] = {{"100", 1.0f}, {"250", 2.5f}, {"500", 5.0f}};
    for (const auto& [typed, zoom] : cases) {
        simhost::ObjectId shape = 0;
        ASSERT_EQ(openDialog({UserAction::run([&](Dialog&) { shape = previewShape(*host, before); }),
                              UserAction::type(45, typed),
                              UserAction::run([&](Dialog&) { EXPECT_EQ(previewShape(*host, before), shape); })}),
                  kNoErr);
        ASSERT_FALSE(host->document().views().empty());
        EXPECT_FLOAT_EQ(host->document().views().front().zoom, zoom) << typed;
        EXPECT_FLOAT_EQ(record().viewZoom, std::stof(typed));
    }
}

TEST_F(DialogTest, OpeningDoesNotZoom) {
    // A stored zoom of 400 is not applied on opening; the first view stays at 1.
    record().viewZoom = 400.0f;
    ASSERT_EQ(openDialog({}), kNoErr);
    EXPECT_FLOAT_EQ(host->document().views().front().zoom, 1.0f);
}

TEST_F(DialogTest, ZoomWithoutAViewKeepsTheValue) {
    host->document().removeViews();
    // Without a view the typed zoom is still stored, no failure is logged and no view is created.
    ASSERT_EQ(openDialog({UserAction::type(45, "250")}), kNoErr);
    EXPECT_FLOAT_EQ(record().viewZoom, 250.0f);
    EXPECT_EQ(failures(), "");
    EXPECT_TRUE(host->document().views().empty());
}

TEST_F(DialogTest, OKSavesThePlaceAndTheNextOpeningRestoresIt) {
    // With no saved place the dialog opens at the toolkit default, so moving by 30,20 puts its
    // left edge at kDefaultLeft + 30.
    record().dialogBoundsSaved = 0;
    ADMRect left{};
    ASSERT_EQ(openDialog({UserAction::move(30, 20),
                          UserAction::run([&](Dialog& dialog) { left = dialog.bounds(); }), UserAction::ok()}),
              kNoErr);
    EXPECT_EQ(record().dialogBoundsSaved, 1);
    EXPECT_EQ(record().dialogLeft, left.left);
    EXPECT_EQ(record().dialogTop, left.top);
    EXPECT_EQ(record().dialogRight, left.right);
    EXPECT_EQ(record().dialogBottom, left.bottom);
    EXPECT_EQ(left.left, simhost::DialogToolkit::kDefaultLeft + 30);

    // The next opening uses the saved place, and the width stays 500.
    ASSERT_EQ(openDialog({UserAction::run([&](Dialog& dialog) {
                  EXPECT_EQ(dialog.bounds().left, left.left);
                  EXPECT_EQ(dialog.bounds().top, left.top);
                  EXPECT_EQ(dialog.width(), 500);
              })}),
              kNoErr);
}

TEST_F(DialogTest, CancelRestoresTheOldPlace) {
    ASSERT_EQ(openDialog({UserAction::ok()}), kNoErr);
    const FilterParameters saved = record();
    ASSERT_EQ(saved.dialogBoundsSaved, 1);
    // A move reaches the record while the dialog is open; cancelling restores the place and the
    // typed rotation from before.
    ASSERT_EQ(openDialog({UserAction::move(50, 60), UserAction::type(9, "20"),
                          UserAction::run([&](Dialog&) { EXPECT_EQ(record().dialogLeft, saved.dialogLeft + 50); }),
                          UserAction::cancel()}),
              kCanceledErr);
    EXPECT_EQ(record().dialogLeft, saved.dialogLeft);
    EXPECT_EQ(record().dialogTop, saved.dialogTop);
    EXPECT_FLOAT_EQ(record().frontRotate, saved.frontRotate);
    ASSERT_EQ(openDialog({UserAction::run([&](Dialog& dialog) {
                  EXPECT_EQ(dialog.bounds().left, saved.dialogLeft);
                  EXPECT_EQ(dialog.bounds().top, saved.dialogTop);
              })}),
              kNoErr);
}

TEST_F(DialogTest, OKKeepsThePreviewAndGoUsesIt) {
    const std::size_t before = artCount();
    // After OK the preview stays as the one extra shape, and go keeps that same shape instead of
    // drawing another.
    ASSERT_EQ(openDialog({UserAction::type(10, "200"), UserAction::ok()}), kNoErr);
    const simhost::ObjectId shape = previewShape(*host, before);
    ASSERT_NE(shape, 0u);
    EXPECT_EQ(record().previewDrawn, 1);
    ASSERT_EQ(host->go(), kNoErr);
    EXPECT_EQ(previewShape(*host, before), shape);
}

}  // namespace
}  // namespace dialog_tests
