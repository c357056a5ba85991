/*
 * Drives the plug-in's get-parameters and go requests through a simulated host and checks the
 * parameter record, the host's journal of suite calls, the dialogs shown and the errors returned.
 * Each test calls start() first; before each getParameters it scripts the settings dialog with a
 * sequence of UserActions, and it arms host faults with failCall before the call it wants to fail.
 * The record lives in a memory handle the host keeps between requests; record() dereferences it,
 * and words() copies it as 32-bit words so whole-record comparisons show the exact word that
 * differs. Journal counts cover everything since the last clear(), so some tests clear it just
 * before the call under test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dialog/dialog_toolkit.hpp"
#include "host/host.hpp"
#include "params/filter_parameters.h"
#include "support/plugin_host.hpp"

namespace {

using simhost::UserAction;

// The value tests expect in the record words that get no default when the record is first made.
constexpr int32_t kFreshWord = static_cast<int32_t>(0xCDCDCDCD);
constexpr const char* kSettingsDialogName = "Vrom_Tesselwright";
// Item ids in the settings dialog, used by UserAction::type/tick and Dialog::at.
constexpr int32_t kFrontRotateSpin = 9;
constexpr int32_t kFrontScaleHSpin = 10;
constexpr int32_t kPreviewCheck = 3;

class ParametersTest : public testing_support::PluginTest {
  protected:
    // Returns null while the host holds no handle, so tests can assert before dereferencing;
    // *handle is the block itself.
    FilterParameters* record() {
        AIFilterParameters handle = host->parameters();
        return handle == nullptr ? nullptr : static_cast<FilterParameters*>(*handle);
    }
    // Copies sizeof(FilterParameters) bytes into kFilterParametersWords int32 slots; the handle
    // size checked below shows the two agree.
    std::vector<int32_t> words() {
        std::vector<int32_t> copy(kFilterParametersWords);
        std::memcpy(copy.data(), record(), sizeof(FilterParameters));
        return copy;
    }
    // Counts how often a dialog of that name was shown; "Error Dialog" counts show whether a
    // failure reached the user.
    std::size_t shownNamed(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& shown : host->shown())
            n += shown.name == name ? 1 : 0;
        return n;
    }
};

TEST_F(ParametersTest, ANewRecordHasTheDefaultsAndCancelKeepsThem) {
    start();
    host->dialogs().script(kSettingsDialogName, {UserAction::cancel()});
    EXPECT_EQ(host->getParameters(), kCanceledErr);
    EXPECT_EQ(shownNamed("Error Dialog"), 0u);

    ASSERT_NE(record(), nullptr);
    // 62 words of 4 bytes, so the handle is 248 bytes.
    EXPECT_EQ(host->memory().handleSize(host->parameters()), 62u * 4u);
    // The defaults, word by word.
    FilterParameters expected;
    // Zeroing first covers every zero default and any padding, so only the nonzero defaults are
    // set below and the byte copy compares exactly.
    std::memset(&expected, 0, sizeof(expected));
    expected.viewZoom = 100.0f;
    expected.shapeWidth = 500.0f;
    expected.shapeHeight = 500.0f;
    expected.frontScaleH = 100.0f;
    expected.behindScaleH = 100.0f;
    expected.frontScaleV = 100.0f;
    expected.behindScaleV = 100.0f;
    expected.behindRotate = 90.0f;
    expected.repeatCount = 1;
    expected.presetIndex = 0;  // " Reset": a valid entry of the presets popup
    expected.patternBlendMode = 1;
    expected.activePage = 1;
    expected.fillBlendMode = 17;
    expected.preview = 1;
    expected.reserved = kFreshWord;
    expected.finalRun = kFreshWord;
    expected.dialogLeft = kFreshWord;
    expected.dialogTop = kFreshWord;
    expected.dialogRight = kFreshWord;
    expected.dialogBottom = kFreshWord;
    std::vector<int32_t> expectedWords(kFilterParametersWords);
    std::memcpy(expectedWords.data(), &expected, sizeof(expected));
    EXPECT_EQ(words(), expectedWords);

    const FilterParameters& p = *record();
    // Words without a default keep what the host's new block holds.
    EXPECT_EQ(p.reserved, kFreshWord);
    EXPECT_EQ(p.finalRun, kFreshWord);
    EXPECT_EQ(p.dialogLeft, kFreshWord);
    EXPECT_EQ(p.dialogBottom, kFreshWord);
}

// The dialog's userData is the record itself, so its edits land in the record while it is open;
// the live checks in the Cancel test rely on this.
TEST_F(ParametersTest, TheDialogRunsOverTheRecordItself) {
    start();
    void* userData = nullptr;
    host->dialogs().script(kSettingsDialogName,
                           {UserAction::run([&](simhost::Dialog& d) { userData = d.userData(); })});
    EXPECT_EQ(host->getParameters(), kNoErr);
    EXPECT_EQ(userData, record());
    const simhost::Dialog* dialog = host->dialogs().last(kSettingsDialogName);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->resourceId(), 16100);
}

// The second getParameters must reuse the handle, open with the stored 45, and allocate nothing.
TEST_F(ParametersTest, OkKeepsWhatTheDialogWroteAndTheNextRunStartsFromIt) {
    start();
    host->dialogs().script(kSettingsDialogName, {UserAction::type(kFrontRotateSpin, "45"), UserAction::ok()});
    EXPECT_EQ(host->getParameters(), kNoErr);
    ASSERT_NE(record(), nullptr);
    EXPECT_EQ(record()->frontRotate, 45.0f);
    AIFilterParameters handle = host->parameters();

    float shownAtOpen = 0;
    host->dialogs().script(
        kSettingsDialogName,
        {UserAction::run([&](simhost::Dialog& d) { shownAtOpen = d.at(kFrontRotateSpin).floatValue(); })});
    EXPECT_EQ(host->getParameters(), kNoErr);
    EXPECT_EQ(host->parameters(), handle) << "the record is made once";
    EXPECT_EQ(shownAtOpen, 45.0f);
    // The journal is not cleared between the two calls, so a count of 1 covers both runs.
    EXPECT_EQ(host->journal().count("AIMdMemorySuite.MdMemoryNewHandle"), 1u);
}

TEST_F(ParametersTest, CancelUndoesTheRequestAndRestoresTheSnapshot) {
    start();
    host->dialogs().script(kSettingsDialogName, {UserAction::type(kFrontRotateSpin, "45"), UserAction::ok()});
    ASSERT_EQ(host->getParameters(), kNoErr);
    // Snapshot after the first OK; the cancelled run must return the record to exactly this,
    // except for one word.
    std::vector<int32_t> before = words();

    host->dialogs().script(kSettingsDialogName,
                           {UserAction::type(kFrontRotateSpin, "30"), UserAction::type(kFrontScaleHSpin, "150"),
                            UserAction::run([&](simhost::Dialog&) {
                                EXPECT_EQ(record()->frontRotate, 30.0f);
                                EXPECT_EQ(record()->frontScaleH, 150.0f);
                            }),
                            UserAction::cancel()});
    // Cleared after scripting so the counts below cover only the cancelled call; UndoChanges is
    // checked with >= since preview builds may also undo.
    host->journal().clear();
    EXPECT_EQ(host->getParameters(), kCanceledErr);

    EXPECT_GE(host->journal().count("AIUndoSuite.UndoChanges"), 1u);
    // The suite release comes last, after the undo and the restore.
    EXPECT_EQ(host->journal().operations().back(), "SPBasicSuite.ReleaseSuite");
    std::vector<int32_t> after = words();
    before[56] = 0;  // previewDrawn is cleared
    EXPECT_EQ(after, before);
    EXPECT_EQ(record()->previewDrawn, 0);
    EXPECT_EQ(shownNamed("Error Dialog"), 0u);
    EXPECT_TRUE(host->failures().empty());
}

TEST_F(ParametersTest, AFailedUndoAfterCancelIsReturnedAndTheRecordKeepsTheDialogsValues) {
    start();
    // Without preview no build undoes anything, so the one UndoChanges is Cancel's.
    host->dialogs().script(kSettingsDialogName, {UserAction::tick(kPreviewCheck, false), UserAction::ok()});
    ASSERT_EQ(host->getParameters(), kNoErr);
    ASSERT_EQ(record()->preview, 0);

    // The UndoChanges failure code, 271, must be passed back as getParameters' result.
    host->faults().failCall("AIUndoSuite.UndoChanges", 1, 271);
    host->dialogs().script(kSettingsDialogName, {UserAction::type(kFrontRotateSpin, "30"), UserAction::cancel()});
    EXPECT_EQ(host->getParameters(), 271);
    // The failed undo leaves the dialog's 30 in the record instead of the snapshot's 45, and the
    // user sees one error dialog.
    EXPECT_EQ(record()->frontRotate, 30.0f);
    EXPECT_EQ(shownNamed("Error Dialog"), 1u);
}

// OK with Preview unticked takes back the preview left in sight; when the host cannot, the user hears of it
// instead of finding two results after Go.
TEST_F(ParametersTest, AFailedUndoAfterOkWithPreviewUntickedIsReturned) {
    start();
    // Armed once the preview is drawn and unticked, so that the next undo is the one OK asks for.
    host->dialogs().script(
        kSettingsDialogName,
        {UserAction::tick(kPreviewCheck, true), UserAction::tick(kPreviewCheck, false),
         UserAction::run([this](simhost::Dialog&) { host->faults().failCall("AIUndoSuite.UndoChanges", 1, 271); }),
         UserAction::ok()});
    EXPECT_EQ(host->getParameters(), 271);
    EXPECT_EQ(record()->preview, 0);
    EXPECT_EQ(shownNamed("Error Dialog"), 1u);
}

TEST_F(ParametersTest, AFailedHandleCreationIsReturnedWithoutOpeningTheDialog) {
    start();
    // When the handle cannot be made, -108 is returned, no record exists and the settings dialog
    // never opens.
    host->faults().failCall("AIMdMemorySuite.MdMemoryNewHandle", 1, -108);
    EXPECT_EQ(host->getParameters(), -108);
    EXPECT_EQ(host->parameters(), nullptr);
    EXPECT_EQ(shownNamed(kSettingsDialogName), 0u);
    EXPECT_EQ(shownNamed("Error Dialog"), 1u);
}

TEST_F(ParametersTest, GoMarksTheFinalRunAndAnswersZero) {
    start();
    // With preview off, no preview is left drawn, so go must build the result itself: one NewRect.
    host->dialogs().script(kSettingsDialogName, {UserAction::tick(kPreviewCheck, false), UserAction::ok()});
    ASSERT_EQ(host->getParameters(), kNoErr);
    ASSERT_EQ(record()->previewDrawn, 0);
    host->journal().clear();
    EXPECT_EQ(host->go(), kNoErr);
    EXPECT_EQ(record()->finalRun, 1);
    EXPECT_EQ(host->journal().count("AIShapeConstructionSuite.NewRect"), 1u);
}

TEST_F(ParametersTest, GoAfterAPreviewKeepsItInsteadOfBuildingASecondResult) {
    start();
    // Preview is on by default, so getParameters leaves a preview drawn.
    ASSERT_EQ(host->getParameters(), kNoErr);
    ASSERT_EQ(record()->previewDrawn, 1);
    host->journal().clear();
    // go adopts the drawn preview: it clears previewDrawn and calls no NewRect.
    EXPECT_EQ(host->go(), kNoErr);
    EXPECT_EQ(record()->finalRun, 1);
    EXPECT_EQ(record()->previewDrawn, 0);
    EXPECT_EQ(host->journal().count("AIShapeConstructionSuite.NewRect"), 0u);
}

TEST_F(ParametersTest, CancelAfterMovingTheDialogReopensItWhereItWas) {
    start();
    ASSERT_EQ(host->getParameters(), kNoErr);
    const simhost::Dialog* first = host->dialogs().last(kSettingsDialogName);
    ASSERT_NE(first, nullptr);
    // The bounds before any move; after a move and Cancel, the next opening must use these, not
    // the moved ones.
    const ADMRect place = first->bounds();

    host->dialogs().script(kSettingsDialogName, {UserAction::move(30, 20), UserAction::cancel()});
    EXPECT_EQ(host->getParameters(), kCanceledErr);

    ADMRect reopened{};
    host->dialogs().script(kSettingsDialogName,
                           {UserAction::run([&](simhost::Dialog& d) { reopened = d.bounds(); })});
    EXPECT_EQ(host->getParameters(), kNoErr);
    EXPECT_EQ(reopened.left, place.left);
    EXPECT_EQ(reopened.top, place.top);
    EXPECT_EQ(reopened.right, place.right);
    EXPECT_EQ(reopened.bottom, place.bottom);
}

TEST_F(ParametersTest, GoAnswersZeroWhateverTheBuilderReports) {
    start();
    host->dialogs().script(kSettingsDialogName, {UserAction::tick(kPreviewCheck, false), UserAction::ok()});
    ASSERT_EQ(host->getParameters(), kNoErr);
    // NewRect fails during go, yet go still answers kNoErr and shows no error dialog.
    host->faults().failCall("AIShapeConstructionSuite.NewRect", 1, -108);
    EXPECT_EQ(host->go(), kNoErr);
    EXPECT_EQ(shownNamed("Error Dialog"), 0u);
}

// go without a prior getParameters allocates nothing, builds nothing, shows nothing and leaves the
// ledger without violations.
TEST_F(ParametersTest, GoWithoutARecordDoesNothing) {
    start();
    host->journal().clear();
    EXPECT_EQ(host->go(), kNoErr);
    EXPECT_EQ(host->parameters(), nullptr);
    EXPECT_EQ(host->journal().count("AIMdMemorySuite.MdMemoryNewHandle"), 0u);
    EXPECT_EQ(host->journal().count("AIShapeConstructionSuite.NewRect"), 0u);
    EXPECT_TRUE(host->shown().empty());
    EXPECT_TRUE(host->ledger().violations().empty());
}

TEST_F(ParametersTest, ARequestForAnotherFilterLeavesTheRecordAlone) {
    start();
    // A filter handle that is not the plug-in's own: the request is answered with kNoErr but makes
    // no record and opens no dialog.
    auto other = reinterpret_cast<AIFilterHandle>(static_cast<std::uintptr_t>(0x5150));
    EXPECT_EQ(host->sendFilter(kSelectorAIGetParameters, other), kNoErr);
    EXPECT_EQ(host->parameters(), nullptr);
    EXPECT_EQ(shownNamed(kSettingsDialogName), 0u);
}

}  // namespace
