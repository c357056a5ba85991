#include "params/filter_parameters.h"

#include <string.h>

#include "dialog/settings_dialog.h"
#include "params/record_defaults.h"
#include "shell/suite_table.h"
#include "style/style_builder.h"

namespace {

enum { kSettingsDialogConfirmed = 1 };

#define kSettingsDialogName "Vrom_Tesselwright"

/* The record is reached through the handle at each use; the host may keep the block elsewhere between
 * calls. Null when there is no record. */
FilterParameters* RecordOf(AIFilterParameters handle) {
    if (handle == nullptr)
        return nullptr;
    return static_cast<FilterParameters*>(*handle);
}

/* The presets popup shows the record's preset; a new record names " Reset", the first entry. The other
 * words without a default keep what the host's new block holds: each is written before it is read. */
enum { kInitialPresetIndex = 0 };

ASErr CreateParameters(AIFilterMessage* message) {
    ASErr error = sAIMdMemory->MdMemoryNewHandle(sizeof(FilterParameters), &message->parameters);
    if (error != kNoErr)
        return error;
    FilterParameters* parameters = RecordOf(message->parameters);
    if (parameters == nullptr)
        return kOutOfMemoryErr;
    WriteDefaultParameters(parameters);
    parameters->presetIndex = kInitialPresetIndex;
    return kNoErr;
}

/* Cancel takes back the previews the dialog put into the document and everything it wrote into the
 * record, the dialog's page and place included. */
ASErr CancelParameters(AIFilterMessage* message, const FilterParameters& snapshot) {
    ASErr error = sAIUndo->UndoChanges();
    if (error != kNoErr)
        return error;
    FilterParameters* parameters = RecordOf(message->parameters);
    memcpy(parameters, &snapshot, sizeof(FilterParameters));
    parameters->previewDrawn = 0;
    return kCanceledErr;
}

/* OK with no current preview: a preview drawn before "Preview" was unticked may still stand in the
 * document. Go runs in a request of its own, so its undo cannot reach that preview and it would build the
 * result beside it; it is taken back here instead, in the request that drew it. With no preview drawn the
 * undo finds nothing to take back. */
ASErr ConfirmParameters(AIFilterMessage* message) {
    FilterParameters* parameters = RecordOf(message->parameters);
    if (parameters == nullptr || parameters->previewDrawn != 0)
        return kNoErr;
    return sAIUndo->UndoChanges();
}

}  // namespace

ASErr GetParameters(AIFilterMessage* message) {
    if (message->parameters == nullptr) {
        ASErr error = CreateParameters(message);
        if (error != kNoErr)
            return error;
    }
    FilterParameters* parameters = RecordOf(message->parameters);
    if (parameters == nullptr)
        return kOutOfMemoryErr;

    FilterParameters snapshot;
    memcpy(&snapshot, parameters, sizeof(FilterParameters));

    int32_t closedBy = sADMDialog->Modal(message->d.self, kSettingsDialogName, kSettingsDialogResourceID, 0,
                                         SettingsDialogInit, parameters);
    if (closedBy == kSettingsDialogConfirmed)
        return ConfirmParameters(message);
    return CancelParameters(message, snapshot);
}

ASErr Go(AIFilterMessage* message) {
    /* The host never asked for settings, so there is nothing to build from. */
    FilterParameters* parameters = RecordOf(message->parameters);
    if (parameters == nullptr)
        return kNoErr;
    parameters->finalRun = 1;
    BuildStyle(parameters);
    return kNoErr;
}
