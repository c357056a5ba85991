/*
 * Describes every item of the settings dialog as one constant table, kLayout, in the order the
 * items are created. Each entry gives, in order: the item's id, its kind, its bounds, its page, an
 * optional text, at most one record field as an integer or a real member pointer, a minimum and
 * maximum, and the procedure attached to it. One constexpr maker per item kind fills the entry, so
 * every item of a kind follows the same pattern of null and zero slots and the table can be built
 * at compile time. kLayoutItemCount gives the table's length, and a static check fixes that length
 * at 89.
 */
#include "dialog/dialog_layout.h"

namespace {

// Carries an integer field through a kind of its own, kPatternIndexSpin, rather than kIntegerSpin.
// Its minimum and maximum are left at zero, unlike IntegerSpin, which takes its range from the
// caller. The Front and Behind pattern spins share the bounds {180, 60, 240, 80}, so only their
// pages keep them apart.
constexpr LayoutItem PatternSpin(int32_t id, ADMRect bounds, int32_t page, int32_t FilterParameters::*field) {
    return {id, kPatternIndexSpin, bounds, page, nullptr, field, nullptr, 0, 0, kValueChange};
}

// The range is passed as AIReal although the field is int32_t. For example, repeatCount is limited
// to 1 through 40.
constexpr LayoutItem IntegerSpin(int32_t id, ADMRect bounds, int32_t page, int32_t FilterParameters::*field,
                                 AIReal minimum, AIReal maximum) {
    return {id, kIntegerSpin, bounds, page, nullptr, field, nullptr, minimum, maximum, kValueChange};
}

// Only the real member pointer is set and the integer one stays null. This matches the split
// between intField and realField in DialogControl, so whatever reads a value must pick the slot by
// the item's kind.
constexpr LayoutItem FloatSpin(int32_t id, ADMRect bounds, int32_t page, AIReal FilterParameters::*field,
                               AIReal minimum, AIReal maximum) {
    return {id, kFloatSpin, bounds, page, nullptr, nullptr, field, minimum, maximum, kValueChange};
}

// Labels carry no field, no range and kNoProcedure. The text is a string literal, so the stored
// pointer stays valid for the whole run.
constexpr LayoutItem Label(int32_t id, ADMRect bounds, int32_t page, const char* text) {
    return {id, kStaticText, bounds, page, text, nullptr, nullptr, 0, 0, kNoProcedure};
}

/* Shown on every page; kZoomSpinEdit says why it is a kind of its own. */
constexpr LayoutItem ZoomSpin(int32_t id, ADMRect bounds, AIReal FilterParameters::*field, AIReal minimum,
                              AIReal maximum) {
    // Unlike FloatSpin, the page is fixed at kAllPages and the procedure at kZoom instead of
    // kValueChange. A zoom change therefore does not take the value-change path.
    return {id, kZoomSpinEdit, bounds, kAllPages, nullptr, nullptr, field, minimum, maximum, kZoom};
}

/* Popups get their entries, choice and procedure in the list phase. */
constexpr LayoutItem Popup(int32_t id, ADMRect bounds, int32_t page) {
    // Every slot after the page is empty here. Filling the entries, the choice and the procedure
    // in the list phase is left to other code.
    return {id, kPopupList, bounds, page, nullptr, nullptr, nullptr, 0, 0, kNoProcedure};
}

// The caller chooses the procedure. The table uses kDragTrack for items 160 to 167, which sit
// beside the scale, rotate and pattern spins, and kPageSwitch for the page buttons 140 to 144.
constexpr LayoutItem PictureButton(int32_t id, ADMRect bounds, int32_t page, LayoutProcedure procedure) {
    return {id, kPictureButton, bounds, page, nullptr, nullptr, nullptr, 0, 0, procedure};
}

// Text buttons always sit on kAllPages. In the table, OK gets kOK, Cancel gets kNoProcedure,
// Shuffle gets kValueChange and Tumble gets kTumble.
constexpr LayoutItem TextButton(int32_t id, ADMRect bounds, const char* text, LayoutProcedure procedure) {
    return {id, kTextButton, bounds, kAllPages, text, nullptr, nullptr, 0, 0, procedure};
}

// The check state goes into an int32_t field. The handlers test such fields against zero, for
// example useSwatch == 0. The range stays at zero and the procedure is always kValueChange.
constexpr LayoutItem CheckBox(int32_t id, ADMRect bounds, int32_t page, const char* text,
                              int32_t FilterParameters::*field) {
    return {id, kCheckBox, bounds, page, text, field, nullptr, 0, 0, kValueChange};
}

}  // namespace

/* Every item of the dialog, in creation order. The Front and Behind pages are twins sharing bounds. */
const LayoutItem kLayout[] = {
    PatternSpin(8, {180, 60, 240, 80}, kFrontPage, &FilterParameters::frontPatternIndex),
    FloatSpin(9, {180, 82, 240, 102}, kFrontPage, &FilterParameters::frontRotate, -360, 360),
    FloatSpin(10, {180, 104, 240, 124}, kFrontPage, &FilterParameters::frontScaleH, 5, 1000),
    FloatSpin(11, {280, 104, 340, 124}, kFrontPage, &FilterParameters::frontScaleV, 5, 1000),
    FloatSpin(12, {180, 126, 240, 146}, kFrontPage, &FilterParameters::frontShiftAngle, -360, 360),
    FloatSpin(13, {280, 126, 340, 146}, kFrontPage, &FilterParameters::frontShiftDistance, -4000, 4000),
    FloatSpin(14, {180, 148, 240, 168}, kFrontPage, &FilterParameters::frontShearAngle, -360, 360),
    FloatSpin(15, {280, 148, 340, 168}, kFrontPage, &FilterParameters::frontShearAxis, -360, 360),
    FloatSpin(16, {180, 170, 240, 190}, kFrontPage, &FilterParameters::frontReflectAngle, -360, 360),
    ZoomSpin(kZoomSpin, {430, 265, 490, 285}, &FilterParameters::viewZoom, 1, 500),
    PatternSpin(30, {180, 60, 240, 80}, kBehindPage, &FilterParameters::behindPatternIndex),
    FloatSpin(31, {180, 82, 240, 102}, kBehindPage, &FilterParameters::behindRotate, -360, 360),
    FloatSpin(32, {180, 104, 240, 124}, kBehindPage, &FilterParameters::behindScaleH, 5, 1000),
    FloatSpin(33, {280, 104, 340, 124}, kBehindPage, &FilterParameters::behindScaleV, 5, 1000),
    FloatSpin(34, {180, 126, 240, 146}, kBehindPage, &FilterParameters::behindShiftAngle, -360, 360),
    FloatSpin(35, {280, 126, 340, 146}, kBehindPage, &FilterParameters::behindShiftDistance, -4000, 4000),
    FloatSpin(36, {180, 148, 240, 168}, kBehindPage, &FilterParameters::behindShearAngle, -360, 360),
    FloatSpin(37, {280, 148, 340, 168}, kBehindPage, &FilterParameters::behindShearAxis, -360, 360),
    FloatSpin(38, {180, 170, 240, 190}, kBehindPage, &FilterParameters::behindReflectAngle, -4000, 4000),
    FloatSpin(4, {180, 60, 240, 80}, kSizePage, &FilterParameters::shapeWidth, 0, 4000),
    FloatSpin(5, {250, 60, 310, 80}, kSizePage, &FilterParameters::shapeHeight, 0, 4000),
    FloatSpin(6, {180, 82, 240, 102}, kSizePage, &FilterParameters::shapeX, -5000, 5000),
    FloatSpin(7, {250, 82, 310, 102}, kSizePage, &FilterParameters::shapeY, -5000, 5000),
    IntegerSpin(39, {180, 104, 240, 124}, kSizePage, &FilterParameters::repeatCount, 1, 40),
    Label(111, {10, 60, 148, 80}, kFrontPage, "Front pattern"),
    Label(113, {10, 82, 148, 102}, kFrontPage, "Rotate(o)"),
    Label(115, {10, 104, 148, 124}, kFrontPage, "Scale(%)"),
    Label(117, {10, 126, 148, 146}, kFrontPage, "Shift(o/p)"),
    Label(119, {10, 148, 148, 168}, kFrontPage, "Shear(o)"),
    Label(121, {10, 170, 148, 190}, kFrontPage, "Reflect Angle(o)"),
    Label(112, {10, 60, 148, 80}, kBehindPage, "Behind pattern"),
    Label(114, {10, 82, 148, 102}, kBehindPage, "Rotate(o)"),
    Label(116, {10, 104, 148, 124}, kBehindPage, "Scale(%)"),
    Label(118, {10, 126, 148, 146}, kBehindPage, "Shift(o/p)"),
    Label(120, {10, 148, 148, 168}, kBehindPage, "Shear(o)"),
    Label(122, {10, 170, 148, 190}, kBehindPage, "Reflect Angle(o)"),
    Label(110, {10, 70, 148, 90}, kSizePage, "Dimensions (p)"),
    Label(123, {10, 104, 148, 124}, kSizePage, "Repeats"),
    Popup(kPresetsPopup, {410, 150, 490, 170}, kAllPages),
    Popup(kPatternBlendPopup, {10, 80, 200, 100}, kTweakPage),
    Popup(kLinkingPopup, {10, 110, 200, 130}, kTweakPage),
    Popup(kColorPopup, {10, 140, 200, 160}, kTweakPage),
    Popup(kFillBlendPopup, {10, 170, 200, 190}, kTweakPage),
    Popup(kShapePopup, {10, 200, 220, 220}, kSizePage),
    PictureButton(160, {250, 104, 270, 124}, kFrontPage, kDragTrack),
    PictureButton(161, {350, 104, 370, 124}, kFrontPage, kDragTrack),
    PictureButton(162, {250, 104, 270, 124}, kBehindPage, kDragTrack),
    PictureButton(163, {350, 104, 370, 124}, kBehindPage, kDragTrack),
    PictureButton(164, {250, 82, 270, 102}, kFrontPage, kDragTrack),
    PictureButton(165, {250, 82, 270, 102}, kBehindPage, kDragTrack),
    PictureButton(166, {250, 60, 270, 80}, kFrontPage, kDragTrack),
    PictureButton(167, {250, 60, 270, 80}, kBehindPage, kDragTrack),
    TextButton(kOKButton, {410, 10, 490, 30}, "OK", kOK),
    TextButton(2, {410, 40, 490, 60}, "Cancel", kNoProcedure),
    TextButton(kShuffleButton, {410, 70, 490, 90}, "Shuffle", kValueChange),
    TextButton(kTumbleButton, {410, 100, 490, 120}, "Tumble", kTumble),
    CheckBox(54, {10, 200, 150, 214}, kFrontPage, "Reflect [R]", &FilterParameters::frontReflect),
    CheckBox(62, {10, 200, 150, 214}, kBehindPage, "Reflect [R]", &FilterParameters::behindReflect),
    CheckBox(kPreviewCheckBox, {410, 130, 490, 144}, kAllPages, "Preview", &FilterParameters::preview),
    CheckBox(50, {10, 60, 44, 74}, kSettingsPage, "1", &FilterParameters::randomFrontRotate),
    CheckBox(58, {45, 60, 250, 74}, kSettingsPage, "Rotate 2[R]", &FilterParameters::randomBehindRotate),
    CheckBox(51, {10, 77, 44, 91}, kSettingsPage, "1", &FilterParameters::randomFrontScale),
    CheckBox(59, {45, 77, 250, 91}, kSettingsPage, "Scale 2[R]", &FilterParameters::randomBehindScale),
    CheckBox(57, {10, 94, 44, 108}, kSettingsPage, "1", &FilterParameters::randomFrontShift),
    CheckBox(65, {45, 94, 250, 108}, kSettingsPage, "Shift 2[R]", &FilterParameters::randomBehindShift),
    CheckBox(56, {10, 111, 44, 125}, kSettingsPage, "1", &FilterParameters::randomFrontShear),
    CheckBox(64, {45, 111, 250, 125}, kSettingsPage, "Shear 2[R]", &FilterParameters::randomBehindShear),
    CheckBox(55, {10, 128, 44, 142}, kSettingsPage, "1", &FilterParameters::randomFrontReflectAngle),
    CheckBox(63, {45, 128, 250, 142}, kSettingsPage, "Reflection 2[R]",
             &FilterParameters::randomBehindReflectAngle),
    CheckBox(52, {10, 145, 44, 159}, kSettingsPage, "1", &FilterParameters::randomFrontOpacity),
    CheckBox(60, {45, 145, 200, 159}, kSettingsPage, "Opacity 2[R]", &FilterParameters::randomBehindOpacity),
    CheckBox(53, {10, 162, 44, 176}, kSettingsPage, "1", &FilterParameters::randomFrontPattern),
    CheckBox(61, {45, 162, 250, 176}, kSettingsPage, "Pattern 2[R]", &FilterParameters::randomBehindPattern),
    CheckBox(66, {10, 179, 250, 193}, kSettingsPage, "Use swatch", &FilterParameters::useSwatch),
    CheckBox(68, {10, 196, 250, 210}, kSettingsPage, "No permanent style", &FilterParameters::noPermanentStyle),
    CheckBox(67, {10, 213, 250, 227}, kSettingsPage, "Create symbol", &FilterParameters::createSymbol),
    CheckBox(69, {10, 230, 250, 244}, kSettingsPage, "Swap [R]", &FilterParameters::swapPatterns),
    CheckBox(70, {10, 247, 250, 260}, kSettingsPage, "Link patterns", &FilterParameters::linkPatterns),
    CheckBox(71, {10, 263, 250, 277}, kSettingsPage, "Link scaling", &FilterParameters::linkScaling),
    PictureButton(140, {10, 5, 60, 35}, kAllPages, kPageSwitch),
    PictureButton(141, {80, 5, 130, 35}, kAllPages, kPageSwitch),
    PictureButton(142, {150, 5, 200, 35}, kAllPages, kPageSwitch),
    PictureButton(143, {220, 5, 270, 35}, kAllPages, kPageSwitch),
    PictureButton(144, {290, 5, 340, 35}, kAllPages, kPageSwitch),
    Label(145, {14, 40, 68, 55}, kAllPages, "Front"),
    Label(146, {80, 40, 140, 55}, kAllPages, "Behind"),
    Label(147, {159, 40, 200, 55}, kAllPages, "Size"),
    Label(148, {223, 40, 270, 55}, kAllPages, "Tweak"),
    Label(149, {284, 40, 342, 55}, kAllPages, "Settings"),
};

// The count is computed from the array, so adding or removing an entry changes it without further
// edits.
const int32_t kLayoutItemCount = static_cast<int32_t>(sizeof(kLayout) / sizeof(kLayout[0]));
// Compilation stops if the table's length is not exactly 89. Any item added or removed therefore
// needs this number changed as well.
static_assert(sizeof(kLayout) / sizeof(kLayout[0]) == 89, "the dialog has 89 items");
