/* The 89 items of the settings dialog as data: what each is, where it sits, on which page, which field it
 * shows within which range, and which procedure it runs, named rather than addressed so that the table sits
 * below the procedures. The item creation reads it, and so does the check that keeps a record within what
 * the controls can show. */
#ifndef TESSELWRIGHT_DIALOG_LAYOUT_H
#define TESSELWRIGHT_DIALOG_LAYOUT_H

#include "dialog/dialog_items.h"

/* What an item is, which also decides how it is configured after creation. */
enum LayoutKind {
    kPatternIndexSpin, /* integer spin edit whose range is the document's pattern indices */
    kIntegerSpin,
    kFloatSpin,
    kZoomSpinEdit, /* the one float spin edit that takes its range before its value */
    kStaticText,
    kPopupList,
    kPictureButton,
    kTextButton,
    kCheckBox
};

/* The procedure an item or popup runs. Only the init procedure turns these into addresses. */
enum LayoutProcedure { kNoProcedure, kValueChange, kZoom, kOK, kPageSwitch, kPresets, kTumble, kDragTrack };

struct LayoutItem {
    int32_t id;
    LayoutKind kind;
    ADMRect bounds;
    int32_t page;
    const char* text;
    int32_t FilterParameters::*intField;
    AIReal FilterParameters::*realField;
    AIReal minimum;
    AIReal maximum;
    LayoutProcedure procedure;
};

/* Every item of the dialog, in creation order. */
extern const LayoutItem kLayout[];
extern const int32_t kLayoutItemCount;

#endif
