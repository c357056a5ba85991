/*
 * Notify procedures for the presets popup and the Tumble button. Each one fetches the record
 * attached to the dialog and does nothing when there is none. It then lets the item's default
 * handling run and rewrites the record through presets.cpp. ShowRecordInDialog copies the record
 * back into the controls, and RefreshPage ends the handler.
 */
#include "dialog/preset_handlers.h"

#include "dialog/dialog_record.h"
#include "dialog/item_access.h"
#include "dialog/page_switch.h"
#include "dialog/presets.h"
#include "dialog/record_view.h"
#include "shell/suite_table.h"

ASErr HOSTAPI PresetsHandler(ADMItemRef item, ADMNotifierRef notifier) {
    ADMDialogRef dialog = sADMItem->GetDialog(item);
    FilterParameters* parameters = DialogRecord(dialog);
    if (parameters == nullptr) {
        return kNoErr;
    }
    sADMItem->DefaultNotify(item, notifier);
    int32_t preset = 0;
    /* With no entry chosen there is no preset to apply; the record stays as it is. */
    if (ReadPopupChoice(item, &preset)) {
        parameters->presetIndex = preset;
        WritePreset(parameters, preset);
        ShowRecordInDialog(dialog, parameters);
    }
    // This runs even when no entry could be read, so every notification refreshes the page.
    RefreshPage(dialog, parameters);
    return kNoErr;
}

ASErr HOSTAPI TumbleHandler(ADMItemRef item, ADMNotifierRef notifier) {
    ADMDialogRef dialog = sADMItem->GetDialog(item);
    FilterParameters* parameters = DialogRecord(dialog);
    if (parameters == nullptr) {
        return kNoErr;
    }
    const int32_t lastIndex = LastPatternIndex();
    sADMItem->DefaultNotify(item, notifier);
    WriteTumble(parameters, lastIndex);
    ShowRecordInDialog(dialog, parameters);
    RefreshPage(dialog, parameters);
    return kNoErr;
}
