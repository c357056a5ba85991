#include "dialog/control_handlers.h"

#include "dialog/dialog_items.h"
#include "dialog/dialog_record.h"
#include "dialog/item_access.h"
#include "dialog/record_view.h"
#include "shell/suite_table.h"
#include "style/style_builder.h"

namespace {

void ApplyEnablingRules(ADMDialogRef dialog, const FilterParameters* parameters) {
    const int32_t patternChoice[] = {kRandomFrontPatternCheckBox, kRandomBehindPatternCheckBox, kFrontPatternSpin,
                                     kBehindPatternSpin};
    for (int32_t id : patternChoice) {
        EnableItem(dialog, id, parameters->useSwatch == 0);
    }
    if (parameters->useSwatch == 0 && parameters->linkPatterns != 0) {
        EnableItem(dialog, kBehindPatternSpin, false);
    }
    EnableItem(dialog, kFrontScaleVSpin, parameters->linkScaling == 0);
    EnableItem(dialog, kBehindScaleVSpin, parameters->linkScaling == 0);
}

/* The next opening puts the dialog back where the user left it. */
void SaveDialogBounds(ADMDialogRef dialog, FilterParameters* parameters) {
    ADMRect bounds = {0, 0, 0, 0};
    sADMDialog->GetBoundsRect(dialog, &bounds);
    parameters->dialogLeft = bounds.left;
    parameters->dialogTop = bounds.top;
    parameters->dialogRight = bounds.right;
    parameters->dialogBottom = bounds.bottom;
    parameters->dialogBoundsSaved = 1;
}

}  // namespace

ASErr HOSTAPI ValueChangeHandler(ADMItemRef item, ADMNotifierRef notifier) {
    ADMDialogRef dialog = sADMItem->GetDialog(item);
    FilterParameters* parameters = DialogRecord(dialog);
    if (parameters == nullptr) {
        return kNoErr;
    }
    sADMItem->DefaultNotify(item, notifier);
    parameters->finalRun = 0;
    ReadDialogIntoRecord(dialog, parameters);
    ApplyEnablingRules(dialog, parameters);
    SaveDialogBounds(dialog, parameters);
    if (parameters->preview == 0) {
        /* The last preview stays in the document: a later build replaces it, Cancel removes it. */
        parameters->previewDrawn = 0;
        return kNoErr;
    }
    parameters->previewDrawn = 1;
    /* The builder first undoes the previous preview, so there is only ever one. */
    return BuildStyle(parameters);
}

ASErr HOSTAPI ZoomHandler(ADMItemRef item, ADMNotifierRef) {
    ADMDialogRef dialog = sADMItem->GetDialog(item);
    FilterParameters* parameters = DialogRecord(dialog);
    ADMItemRef zoom = sADMDialog->GetItem(dialog, kZoomSpin);
    if (parameters == nullptr || zoom == nullptr) {
        return kNoErr;
    }
    parameters->viewZoom = sADMItem->GetFloatValue(zoom);
    AIDocumentViewHandle view = nullptr;
    /* Without a view there is nothing to zoom; the value is still kept in the record. */
    if (sAIDocumentView->GetNthDocumentView(0, &view) != kNoErr || view == nullptr) {
        return kNoErr;
    }
    sAIDocumentView->SetDocumentViewZoom(view, parameters->viewZoom * 0.01f);
    return kNoErr;
}

ASErr HOSTAPI OKHandler(ADMItemRef item, ADMNotifierRef notifier) {
    ADMDialogRef dialog = sADMItem->GetDialog(item);
    FilterParameters* parameters = DialogRecord(dialog);
    sADMItem->DefaultNotify(item, notifier);
    if (parameters != nullptr) {
        SaveDialogBounds(dialog, parameters);
    }
    return kNoErr;
}
