/* The settings dialog's items as its procedures know them: every procedure finds an item through the dialog
 * by its id and keeps no reference, so the ids, the pages and the controls that carry record fields are all
 * any of them needs to share. */
#ifndef TESSELWRIGHT_DIALOG_ITEMS_H
#define TESSELWRIGHT_DIALOG_ITEMS_H

#include "hostapi/hostapi.h"
#include "params/filter_parameters.h"

/* The ids a procedure names; the layout and the control table give the others as plain numbers. */
enum DialogItemID {
    kOKButton = 1,
    kPreviewCheckBox = 3,
    kShapeWidthSpin = 4,
    kFrontPatternSpin = 8,
    kFrontScaleVSpin = 11,
    kBehindPatternSpin = 30,
    kBehindScaleVSpin = 33,
    kZoomSpin = 45,
    kRandomFrontRotateCheckBox = 50,
    kRandomFrontPatternCheckBox = 53,
    kRandomBehindPatternCheckBox = 61,
    kLinkPatternsCheckBox = 70,
    kLinkScalingCheckBox = 71,
    kShuffleButton = 80,
    kTumbleButton = 81,
    kPatternBlendPopup = 90,
    kShapePopup = 91,
    kLinkingPopup = 93,
    kColorPopup = 94,
    kPresetsPopup = 95,
    kFillBlendPopup = 96,
    kFrontPageButton = 140,
    kFrontPageCaption = 145
};

enum DialogPage {
    kAllPages = 0,
    kFrontPage = 1,
    kBehindPage = 2,
    kSizePage = 3,
    kTweakPage = 4,
    kSettingsPage = 5
};
enum { kPageCount = 5 };

/* How a control's value travels between the item and its field. */
enum ControlForm { kIntegerControl, kFloatControl, kBooleanControl, kPopupControl };

struct DialogControl {
    int32_t id;
    ControlForm form;
    int32_t FilterParameters::*intField; /* integer spin edits, check boxes and popups */
    AIReal FilterParameters::*realField; /* float spin edits */
};

/* The controls the value-change handler reads back, in the order it reads them. */
extern const DialogControl kDialogControls[];
extern const int32_t kDialogControlCount;

#endif
