/* Acting on one item of the settings dialog by its id. The procedures keep no item references, so each act
 * looks the item up first, and an item the dialog does not have (a toolkit that refused to create it) is
 * passed over rather than acted on. */
#ifndef TESSELWRIGHT_ITEM_ACCESS_H
#define TESSELWRIGHT_ITEM_ACCESS_H

#include "hostapi/hostapi.h"

void ShowItem(ADMDialogRef dialog, int32_t id, bool show);
void EnableItem(ADMDialogRef dialog, int32_t id, bool enable);
void SetItemFont(ADMDialogRef dialog, int32_t id, int32_t font);

/* Sends the item a user change, as a click would; its procedure runs to the end before this returns. */
void NotifyItem(ADMDialogRef dialog, int32_t id);

/* The id of the popup's chosen entry into *choice; false (and *choice untouched) when nothing is chosen. */
bool ReadPopupChoice(ADMItemRef popup, int32_t* choice);

/* Makes the entry at `position` the popup's choice; false when the list has no such entry. */
bool SelectPopupEntry(ADMItemRef popup, int32_t position);

#endif
