// The host's own record of the settings dialog (the items its front ends press and type into) against the
// dialog the plug-in builds.
#include <string>
#include <vector>

#include "dialog/dialog_items.h"
#include "dialog_fixture.hpp"

namespace dialog_tests {
namespace {

namespace product = simhost::product;
using simhost::ItemKind;

// One item the host operates on: its host-side id, the plug-in's id and the kind it must have.
struct KnownItem {
    // Label used in failure messages.
    const char* what;
    // The id under which the host finds the item in the dialog.
    int32_t hostId;
    int32_t pluginId;  // the plug-in's own name for the item, where it has one; else hostId
    // The kind the dialog item with that id must have.
    ItemKind kind;
};

// Each item id the host operates on must equal the plug-in's own id for that item and must name a
// dialog item of the expected kind.
TEST_F(DialogTest, TheItemsTheHostOperatesAreTheDialogsItemsOfThatKind) {
    // Where the plug-in has no constant of its own, as for the repeat count field, both ids are
    // the host's, so the equality check holds trivially.
    const std::vector<KnownItem> items = {
        {"OK", product::kOkButton, kOKButton, ItemKind::TextPushButton},
        {"Preview", product::kPreviewBox, kPreviewCheckBox, ItemKind::TextCheckBox},
        {"repeat count", product::kRepeatCountField, product::kRepeatCountField, ItemKind::SpinEdit},
        {"zoom", product::kZoomField, kZoomSpin, ItemKind::SpinEdit},
        {"Shuffle", product::kShuffleButton, kShuffleButton, ItemKind::TextPushButton},
        {"Tumble", product::kTumbleButton, kTumbleButton, ItemKind::TextPushButton},
        {"pattern blend", product::kPatternBlendPopup, kPatternBlendPopup, ItemKind::PopupList},
        {"colour", product::kColourPopup, kColorPopup, ItemKind::PopupList},
        {"presets", product::kPresetsPopup, kPresetsPopup, ItemKind::PopupList},
    };
    // Items the host drags: each must be a picture push button with a track procedure.
    std::vector<int32_t> drags = {product::kFrontScaleHDrag,  product::kFrontScaleVDrag,
                                  product::kBehindScaleHDrag, product::kBehindScaleVDrag,
                                  product::kFrontRotateDrag,  product::kBehindRotateDrag,
                                  product::kFrontPatternDrag, product::kBehindPatternDrag};
    // The checks run while the dialog is open, then the dialog is cancelled, so kCanceledErr is
    // the expected result.
    ASSERT_EQ(openDialog({UserAction::run([&](Dialog& dialog) {
                              for (const KnownItem& known : items) {
                                  // A mismatch means the host would operate on a different item
                                  // than the plug-in builds.
                                  EXPECT_EQ(known.hostId, known.pluginId) << known.what;
                                  const simhost::Item* item = dialog.item(known.hostId);
                                  ASSERT_NE(item, nullptr) << known.what;
                                  EXPECT_EQ(item->kind(), known.kind) << known.what;
                              }
                              for (int32_t id : drags) {
                                  const simhost::Item* item = dialog.item(id);
                                  ASSERT_NE(item, nullptr) << id;
                                  EXPECT_EQ(item->kind(), ItemKind::PicturePushButton) << id;
                                  // Without a track procedure, a drag on the button has nothing to
                                  // call.
                                  EXPECT_NE(item->trackProc, nullptr) << id << " has no track procedure to drag";
                              }
                          }),
                          UserAction::cancel()}),
              kCanceledErr);
    // The fixture's failure report must be empty, even though the dialog was cancelled.
    EXPECT_EQ(failures(), "");
}

}  // namespace
}  // namespace dialog_tests
