/*
 * Holds two fixed tables the validator checks the settings dialog against. The first pairs each
 * dialog item number with its control kind, the record word it writes and its page. The second is
 * a set of record words that any dialog interaction may write. Both are function-local statics,
 * built once on first call and returned by reference for the rest of the program, and controlFlows
 * in flows.cpp builds one flow per entry of the control list.
 */
#include "dialog_controls.hpp"

#include <algorithm>
#include <array>

namespace simhost::validate {

const std::vector<DialogControl>& dialogControls() {
    using K = DialogControl::Kind;
    // Entries are grouped by kind and page rather than sorted by item number: popups 90 to 96 come
    // first, then item 3, then 8 to 16 with 16 placed before 14. Finding an item therefore means a
    // linear scan, and this vector's order is also the order in which controlFlows makes its
    // flows.
    static const std::vector<DialogControl> kControls = {
        {90, K::Popup, "patternBlendMode", "Tweak"},
        {91, K::Popup, "baseShape", "Size"},
        {93, K::Popup, "transformLinking", "Tweak"},
        {94, K::Popup, "colorModification", "Tweak"},
        {96, K::Popup, "fillBlendMode", "Tweak"},
        {3, K::CheckBox, "preview", "Front"},
        {8, K::SpinEdit, "frontPatternIndex", "Front"},
        {9, K::SpinEdit, "frontRotate", "Front"},
        {10, K::SpinEdit, "frontScaleH", "Front"},
        {11, K::SpinEdit, "frontScaleV", "Front"},
        {12, K::SpinEdit, "frontShiftAngle", "Front"},
        {13, K::SpinEdit, "frontShiftDistance", "Front"},
        {16, K::SpinEdit, "frontReflectAngle", "Front"},
        {14, K::SpinEdit, "frontShearAngle", "Front"},
        {15, K::SpinEdit, "frontShearAxis", "Front"},
        {30, K::SpinEdit, "behindPatternIndex", "Behind"},
        {31, K::SpinEdit, "behindRotate", "Behind"},
        {32, K::SpinEdit, "behindScaleH", "Behind"},
        {33, K::SpinEdit, "behindScaleV", "Behind"},
        {34, K::SpinEdit, "behindShiftAngle", "Behind"},
        {35, K::SpinEdit, "behindShiftDistance", "Behind"},
        {38, K::SpinEdit, "behindReflectAngle", "Behind"},
        {36, K::SpinEdit, "behindShearAngle", "Behind"},
        {37, K::SpinEdit, "behindShearAxis", "Behind"},
        {4, K::SpinEdit, "shapeWidth", "Size"},
        {5, K::SpinEdit, "shapeHeight", "Size"},
        {6, K::SpinEdit, "shapeX", "Size"},
        {7, K::SpinEdit, "shapeY", "Size"},
        {39, K::SpinEdit, "repeatCount", "Size"},
        {54, K::CheckBox, "frontReflect", "Front"},
        {62, K::CheckBox, "behindReflect", "Behind"},
        {50, K::CheckBox, "randomFrontRotate", "Settings"},
        {58, K::CheckBox, "randomBehindRotate", "Settings"},
        {51, K::CheckBox, "randomFrontScale", "Settings"},
        {59, K::CheckBox, "randomBehindScale", "Settings"},
        {52, K::CheckBox, "randomFrontOpacity", "Settings"},
        {60, K::CheckBox, "randomBehindOpacity", "Settings"},
        {53, K::CheckBox, "randomFrontPattern", "Settings"},
        {61, K::CheckBox, "randomBehindPattern", "Settings"},
        {57, K::CheckBox, "randomFrontShift", "Settings"},
        {65, K::CheckBox, "randomBehindShift", "Settings"},
        {56, K::CheckBox, "randomFrontShear", "Settings"},
        {64, K::CheckBox, "randomBehindShear", "Settings"},
        {55, K::CheckBox, "randomFrontReflectAngle", "Settings"},
        {63, K::CheckBox, "randomBehindReflectAngle", "Settings"},
        {66, K::CheckBox, "useSwatch", "Settings"},
        {67, K::CheckBox, "createSymbol", "Settings"},
        {69, K::CheckBox, "swapPatterns", "Settings"},
        {68, K::CheckBox, "noPermanentStyle", "Settings"},
        {71, K::CheckBox, "linkScaling", "Settings"},
        {70, K::CheckBox, "linkPatterns", "Settings"},
    };
    return kControls;
}

bool dialogBookkeeping(std::string_view word) {
    // Eight exact, case-sensitive words, compared by content through std::string_view. A word from
    // any string buffer matches, but one with different case or surrounding spaces does not.
    static constexpr std::array<std::string_view, 8> kWords = {"finalRun",          "previewDrawn", "dialogLeft",
                                                               "dialogTop",         "dialogRight",  "dialogBottom",
                                                               "dialogBoundsSaved", "activePage"};
    return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

}  // namespace simhost::validate
