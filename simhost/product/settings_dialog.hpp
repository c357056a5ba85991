#pragma once

#include <cstdint>

// What the host knows of Tesselwright's settings dialog: its name and the items the host's front ends
// operate (the command line, the validator, the playground, the benchmarks). The host never includes the
// plug-in's headers, so these are its own record of them; a test checks them against the dialog the
// plug-in defines.
namespace simhost::product {

// The name the plug-in gives its settings dialog (and its filter).
inline constexpr const char* kSettingsDialogName = "Vrom_Tesselwright";

inline constexpr int32_t kOkButton = 1;
inline constexpr int32_t kPreviewBox = 3;
inline constexpr int32_t kShapeWidthField = 4;
inline constexpr int32_t kFrontRotateField = 9;
inline constexpr int32_t kRepeatCountField = 39;
inline constexpr int32_t kZoomField = 45;
inline constexpr int32_t kShuffleButton = 80;
inline constexpr int32_t kTumbleButton = 81;
inline constexpr int32_t kPatternBlendPopup = 90;
inline constexpr int32_t kColourPopup = 94;
inline constexpr int32_t kPresetsPopup = 95;

// The drag buttons: a press starts a tracking event that follows the mouse.
inline constexpr int32_t kFrontScaleHDrag = 160;
inline constexpr int32_t kFrontScaleVDrag = 161;
inline constexpr int32_t kBehindScaleHDrag = 162;
inline constexpr int32_t kBehindScaleVDrag = 163;
inline constexpr int32_t kFrontRotateDrag = 164;
inline constexpr int32_t kBehindRotateDrag = 165;
inline constexpr int32_t kFrontPatternDrag = 166;
inline constexpr int32_t kBehindPatternDrag = 167;

// Names for the items the dialog shows without any caption, for a person who cannot see where they stand
// (a screen reader names a control by them): the zoom field alone at the bottom right, the presets and
// base-shape lists, and the Tweak page's four lists, whose first entries only hint at their subjects.
// Null for any other item.
inline const char* uncaptionedItemName(int32_t id) {
    switch (id) {
        case kZoomField:
            return "View zoom (%)";
        case kPatternBlendPopup:
            return "Blend of front and behind";
        case 93:
            return "Linking of the transformations";
        case kColourPopup:
            return "Colour modification";
        case kPresetsPopup:
            return "Presets";
        case 96:
            return "Random fill colour";
        case 91:
            return "Base shape";
        default:
            return nullptr;
    }
}

}  // namespace simhost::product
