/*
 * Each helper that takes an id looks the item up through the dialog and does nothing when it gets
 * no item; the two popup helpers take an item and return false when the item, its list or the
 * entry is missing, leaving any output untouched.
 */
#include "dialog/item_access.h"

#include "shell/suite_table.h"

void ShowItem(ADMDialogRef dialog, int32_t id, bool show) {
    ADMItemRef item = sADMDialog->GetItem(dialog, id);
    if (item != nullptr) {
        sADMItem->Show(item, show ? kASTrue : kASFalse);
    }
}

void EnableItem(ADMDialogRef dialog, int32_t id, bool enable) {
    ADMItemRef item = sADMDialog->GetItem(dialog, id);
    if (item != nullptr) {
        sADMItem->Enable(item, enable ? kASTrue : kASFalse);
    }
}

void SetItemFont(ADMDialogRef dialog, int32_t id, int32_t font) {
    ADMItemRef item = sADMDialog->GetItem(dialog, id);
    if (item != nullptr) {
        sADMItem->SetFont(item, font);
    }
}

void NotifyItem(ADMDialogRef dialog, int32_t id) {
    ADMItemRef item = sADMDialog->GetItem(dialog, id);
    if (item != nullptr) {
        sADMItem->SendNotify(item, kADMUserChangedNotifier);
    }
}

bool ReadPopupChoice(ADMItemRef popup, int32_t* choice) {
    if (popup == nullptr) {
        return false;
    }
    ADMListRef list = sADMItem->GetList(popup);
    if (list == nullptr) {
        return false;
    }
    ADMEntryRef entry = sADMList->GetActiveEntry(list);
    if (entry == nullptr) {
        return false;
    }
    *choice = sADMEntry->GetID(entry);
    return true;
}

bool SelectPopupEntry(ADMItemRef popup, int32_t position) {
    if (popup == nullptr) {
        return false;
    }
    ADMListRef list = sADMItem->GetList(popup);
    if (list == nullptr) {
        return false;
    }
    // This looks the entry up by position, the counterpart of the id that ReadPopupChoice reads.
    ADMEntryRef entry = sADMList->IndexEntry(list, position);
    if (entry == nullptr) {
        return false;
    }
    sADMEntry->Select(entry, kASTrue);
    return true;
}
