/*
 * Builds the settings dialog when the host initialises it. SettingsDialogInit restores the saved
 * position, fixes the size and clamps the record to the control ranges. It then creates one item
 * per kLayout entry, fills the popups and finally refreshes the page; each step needs the items or
 * values the step before left. The layout names procedures, and only NotifyProcedure turns those
 * names into addresses; it is also handed to FillPopupLists.
 */
#include "dialog/settings_dialog.h"

#include "dialog/control_handlers.h"
#include "dialog/dialog_items.h"
#include "dialog/dialog_layout.h"
#include "dialog/dialog_record.h"
#include "dialog/drag_tracker.h"
#include "dialog/page_switch.h"
#include "dialog/popup_lists.h"
#include "dialog/preset_handlers.h"
#include "dialog/record_view.h"
#include "shell/suite_table.h"

namespace {

/* The one place where a named procedure becomes an address: the layout and the popup lists name them, so
 * that the procedures' files sit above neither. */
ADMItemNotifyProc NotifyProcedure(LayoutProcedure procedure) {
    // Returns nullptr for kNoProcedure and kDragTrack. A drag track is installed with SetTrackProc
    // in ConfigureItem, not as a notify procedure.
    switch (procedure) {
        case kValueChange:
            return ValueChangeHandler;
        case kZoom:
            return ZoomHandler;
        case kOK:
            return OKHandler;
        case kPageSwitch:
            return PageSwitch;
        case kPresets:
            return PresetsHandler;
        case kTumble:
            return TumbleHandler;
        case kNoProcedure:
        case kDragTrack:
            break;
    }
    return nullptr;
}

// Unlike the zoom, the value is set before the range. KeepRecordInControlRanges has already
// brought the value into that same range, with pattern indexes bounded by lastPatternIndex.
void ConfigureIntegerSpin(ADMItemRef item, const LayoutItem& layout, const FilterParameters* parameters,
                          int32_t lastPatternIndex) {
    const bool patternIndex = layout.kind == kPatternIndexSpin;
    sADMItem->SetIntValue(item, parameters->*layout.intField);
    sADMItem->SetMinIntValue(item, patternIndex ? 0 : static_cast<int32_t>(layout.minimum));
    sADMItem->SetMaxIntValue(item, patternIndex ? lastPatternIndex : static_cast<int32_t>(layout.maximum));
    sADMItem->SetUnits(item, kADMNoUnits);
    sADMItem->SetNotifyProc(item, NotifyProcedure(layout.procedure));
}

// Float spins show two decimals. The range comes straight from the layout, whose bounds the clamp
// in record_view also uses.
void ConfigureFloatSpin(ADMItemRef item, const LayoutItem& layout, const FilterParameters* parameters) {
    sADMItem->SetFloatValue(item, parameters->*layout.realField);
    sADMItem->SetMinFloatValue(item, layout.minimum);
    sADMItem->SetMaxFloatValue(item, layout.maximum);
    sADMItem->SetUnits(item, kADMNoUnits);
    sADMItem->SetPrecision(item, 2);
    sADMItem->SetNotifyProc(item, NotifyProcedure(layout.procedure));
}

/* The zoom is given its range first so that a stored zoom survives on a toolkit with a narrow default. */
void ConfigureZoomSpin(ADMItemRef item, const LayoutItem& layout, const FilterParameters* parameters) {
    sADMItem->SetUnits(item, kADMNoUnits);
    sADMItem->SetMinFloatValue(item, layout.minimum);
    sADMItem->SetMaxFloatValue(item, layout.maximum);
    sADMItem->SetPrecision(item, 2);
    sADMItem->SetFloatValue(item, parameters->*layout.realField);
    sADMItem->SetNotifyProc(item, NotifyProcedure(layout.procedure));
}

void ConfigureItem(ADMItemRef item, const LayoutItem& layout, const FilterParameters* parameters,
                   int32_t lastPatternIndex) {
    switch (layout.kind) {
        case kPatternIndexSpin:
        case kIntegerSpin:
            ConfigureIntegerSpin(item, layout, parameters, lastPatternIndex);
            break;
        case kFloatSpin:
            ConfigureFloatSpin(item, layout, parameters);
            break;
        case kZoomSpinEdit:
            ConfigureZoomSpin(item, layout, parameters);
            break;
        case kStaticText:
            sADMItem->SetText(item, layout.text);
            break;
        case kPopupList:
            break;
        case kPictureButton:
            // A picture button with kDragTrack gets the drag tracker and no notify procedure.
            // Every other picture button gets whatever NotifyProcedure returns, which may be
            // nullptr.
            if (layout.procedure == kDragTrack) {
                sADMItem->SetTrackProc(item, DragTracker);
            } else {
                sADMItem->SetNotifyProc(item, NotifyProcedure(layout.procedure));
            }
            break;
        case kTextButton:
            // A text button without a procedure has no notify procedure set at all.
            if (layout.procedure != kNoProcedure) {
                sADMItem->SetNotifyProc(item, NotifyProcedure(layout.procedure));
            }
            sADMItem->SetText(item, layout.text);
            break;
        case kCheckBox:
            sADMItem->SetBooleanValue(item, parameters->*layout.intField != 0 ? kASTrue : kASFalse);
            sADMItem->SetNotifyProc(item, NotifyProcedure(layout.procedure));
            sADMItem->SetText(item, layout.text);
            break;
    }
    /* A freshly built dialog shows the Front page; the page refresh then picks the stored one. */
    if (layout.page != kAllPages && layout.page != kFrontPage) {
        sADMItem->Show(item, kASFalse);
    }
}

// Any kind not listed, the check box included, becomes a text check box.
const char* ItemType(LayoutKind kind) {
    switch (kind) {
        case kPatternIndexSpin:
        case kIntegerSpin:
        case kFloatSpin:
        case kZoomSpinEdit:
            return kADMSpinEditType;
        case kStaticText:
            return kADMTextStaticType;
        case kPopupList:
            return kADMPopupListType;
        case kPictureButton:
            return kADMPicturePushButtonType;
        case kTextButton:
            return kADMTextPushButtonType;
        case kCheckBox:
            break;
    }
    return kADMTextCheckBoxType;
}

// Items are created in kLayout order, each with its id and bounds from the layout, and are
// configured straight away from the record.
void CreateItems(ADMDialogRef dialog, const FilterParameters* parameters, int32_t lastPatternIndex) {
    for (int32_t i = 0; i < kLayoutItemCount; ++i) {
        const LayoutItem& layout = kLayout[i];
        ADMItemRef item =
            sADMDialog->CreateItem(dialog, layout.id, ItemType(layout.kind), &layout.bounds, nullptr, nullptr);
        /* A toolkit that refuses an item leaves a gap in the dialog rather than a dangling configuration. */
        if (item != nullptr) {
            ConfigureItem(item, layout, parameters, lastPatternIndex);
        }
    }
}

}  // namespace

ASErr HOSTAPI SettingsDialogInit(ADMDialogRef dialog) {
    FilterParameters* parameters = DialogRecord(dialog);
    if (parameters == nullptr) {
        return kNoErr;
    }
    // Only a record with saved bounds moves the dialog; a new record has dialogBoundsSaved at 0
    // and is not moved.
    if (parameters->dialogBoundsSaved != 0) {
        const ADMRect saved = {parameters->dialogLeft, parameters->dialogTop, parameters->dialogRight,
                               parameters->dialogBottom};
        sADMDialog->SetBoundsRect(dialog, &saved);
    }
    /* Sized after the saved place, so the saved rectangle only decides where the dialog sits. */
    sADMDialog->Size(dialog, 500, 290);
    const int32_t lastPatternIndex = LastPatternIndex();
    // Clamping comes before CreateItems, so every spin edit and check box is given a value inside
    // its range.
    KeepRecordInControlRanges(parameters, lastPatternIndex);
    CreateItems(dialog, parameters, lastPatternIndex);
    // This comes after CreateItems because the popups must exist to be filled. RefreshPage runs
    // last to show the stored page instead of the front page the items were built on.
    FillPopupLists(dialog, parameters, NotifyProcedure);
    RefreshPage(dialog, parameters);
    return kNoErr;
}
