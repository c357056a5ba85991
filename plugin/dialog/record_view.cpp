/*
 * Moves values between the record and the dialog's controls using the kDialogControls table. Each
 * table entry names a control id, its form and a member pointer into FilterParameters. SetControl
 * and ReadControl switch on the form to call the matching item function. KeepRecordInControlRanges
 * walks the layout table instead, using each item's kind and range.
 */
#include "dialog/record_view.h"

#include <math.h>
#include <string.h>

#include "dialog/dialog_items.h"
#include "dialog/dialog_layout.h"
#include "dialog/item_access.h"
#include "params/record_defaults.h"
#include "shell/suite_table.h"

namespace {

void SetControl(ADMDialogRef dialog, const DialogControl& control, const FilterParameters* parameters) {
    ADMItemRef item = sADMDialog->GetItem(dialog, control.id);
    if (item == nullptr) {
        return;
    }
    switch (control.form) {
        case kIntegerControl:
            sADMItem->SetIntValue(item, parameters->*control.intField);
            break;
        case kFloatControl:
            sADMItem->SetFloatValue(item, parameters->*control.realField);
            break;
        case kBooleanControl:
            sADMItem->SetBooleanValue(item, parameters->*control.intField != 0 ? kASTrue : kASFalse);
            break;
        case kPopupControl:
            SelectPopupEntry(item, parameters->*control.intField);
            break;
    }
}

// As in SetControl, a missing item leaves the field untouched. A boolean control stores exactly 0
// or 1, whatever the item returns.
void ReadControl(ADMDialogRef dialog, const DialogControl& control, FilterParameters* parameters) {
    ADMItemRef item = sADMDialog->GetItem(dialog, control.id);
    if (item == nullptr) {
        return;
    }
    switch (control.form) {
        case kIntegerControl:
            parameters->*control.intField = sADMItem->GetIntValue(item);
            break;
        case kFloatControl:
            parameters->*control.realField = sADMItem->GetFloatValue(item);
            break;
        case kBooleanControl:
            parameters->*control.intField = sADMItem->GetBooleanValue(item) != 0 ? 1 : 0;
            break;
        case kPopupControl:
            ReadPopupChoice(item, &(parameters->*control.intField));
            break;
    }
}

bool IsLinkControl(int32_t id) {
    return id == kLinkPatternsCheckBox || id == kLinkScalingCheckBox;
}

AIReal NearestInRange(AIReal value, AIReal minimum, AIReal maximum) {
    return value < minimum ? minimum : (value > maximum ? maximum : value);
}

}  // namespace

void ShowRecordInDialog(ADMDialogRef dialog, const FilterParameters* parameters) {
    for (int32_t i = 0; i < kDialogControlCount; ++i) {
        if (kDialogControls[i].form == kPopupControl) {
            SetControl(dialog, kDialogControls[i], parameters);
        }
    }
    for (int32_t i = 0; i < kDialogControlCount; ++i) {
        const DialogControl& control = kDialogControls[i];
        // Preview is never set from the record, and the two link boxes are held back for the last
        // pass.
        if (control.form != kPopupControl && control.id != kPreviewCheckBox && !IsLinkControl(control.id)) {
            SetControl(dialog, control, parameters);
        }
    }
    /* "Link patterns" before "Link scaling", the reverse of the order they are read in. */
    const int32_t linkOrder[] = {kLinkPatternsCheckBox, kLinkScalingCheckBox};
    for (int32_t id : linkOrder) {
        for (int32_t i = 0; i < kDialogControlCount; ++i) {
            if (kDialogControls[i].id == id) {
                SetControl(dialog, kDialogControls[i], parameters);
            }
        }
    }
}

void ReadDialogIntoRecord(ADMDialogRef dialog, FilterParameters* parameters) {
    for (int32_t i = 0; i < kDialogControlCount; ++i) {
        ReadControl(dialog, kDialogControls[i], parameters);
    }
}

void KeepRecordInControlRanges(FilterParameters* parameters, int32_t lastPatternIndex) {
    // The defaults are written over a zeroed record, so any word that WriteDefaultParameters does
    // not write reads as 0. Only the real fields of spin edits are taken from this copy.
    FilterParameters defaults;
    memset(&defaults, 0, sizeof(defaults));
    WriteDefaultParameters(&defaults);
    for (int32_t i = 0; i < kLayoutItemCount; ++i) {
        const LayoutItem& layout = kLayout[i];
        switch (layout.kind) {
            case kFloatSpin:
            case kZoomSpinEdit: {
                AIReal& value = parameters->*layout.realField;
                // Infinity and NaN fail isfinite and take the default. Any other value is clamped,
                // so 1200 in a spin edit whose range ends at 1000 becomes 1000.
                value = isfinite(value) ? NearestInRange(value, layout.minimum, layout.maximum)
                                        : defaults.*layout.realField;
                break;
            }
            case kPatternIndexSpin:
            case kIntegerSpin: {
                int32_t& value = parameters->*layout.intField;
                // Pattern index spins ignore the layout's range and run from 0 to
                // lastPatternIndex, so with a last index of 11 a stored 300 becomes 11. Other
                // integer spins truncate the layout's real bounds toward zero.
                const int32_t minimum =
                    layout.kind == kPatternIndexSpin ? 0 : static_cast<int32_t>(layout.minimum);
                const int32_t maximum =
                    layout.kind == kPatternIndexSpin ? lastPatternIndex : static_cast<int32_t>(layout.maximum);
                value = value < minimum ? minimum : (value > maximum ? maximum : value);
                break;
            }
            case kCheckBox:
                parameters->*layout.intField = parameters->*layout.intField != 0 ? 1 : 0;
                break;
            case kStaticText:
            case kPopupList:
            case kPictureButton:
            case kTextButton:
                break;
        }
    }
    // This runs after the layout walk. Any page number outside kFrontPage..kSettingsPage,
    // negatives included, falls back to the front page.
    if (parameters->activePage < kFrontPage || parameters->activePage > kSettingsPage)
        parameters->activePage = kFrontPage;
}
