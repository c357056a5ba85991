/*
 * Shows one of the dialog's five pages at a time, each page being a list of item ids. PageSwitch
 * finds the page from which page button sent the notification, stores it in the record's
 * activePage, bolds that page's caption and hides every other page's members. RefreshPage reads
 * activePage back and notifies the page's first control, then its page button.
 */
#include "dialog/page_switch.h"

#include "dialog/dialog_items.h"
#include "dialog/dialog_record.h"
#include "dialog/item_access.h"
#include "shell/suite_table.h"

namespace {

struct PageMembers {
    const int32_t* ids;
    int32_t count;
};

/* Members in the order the visibility pass visits them. */
const int32_t kFrontMembers[] = {8,   9,   10,  11,  12,  13, 14,  15,  16,  111,
                                 113, 115, 117, 119, 121, 54, 160, 161, 164, 166};
const int32_t kBehindMembers[] = {30, 31, 32,  33,  34,  38, 35,  112, 114, 116,
                                  36, 37, 118, 120, 122, 62, 162, 163, 165, 167};
const int32_t kSizeMembers[] = {4, 5, 6, 7, 39, 110, 123, 91};
const int32_t kTweakMembers[] = {90, 93, 94, 96};
const int32_t kSettingsMembers[] = {50, 58, 51, 59, 57, 65, 56, 64, 55, 63,
                                    53, 61, 52, 60, 66, 67, 69, 68, 70, 71};

// The count comes from the array's type, so a list and its count cannot differ.
template <int32_t N>
constexpr PageMembers Members(const int32_t (&ids)[N]) {
    return {ids, N};
}

/* Indexed by page number - 1. */
const PageMembers kPageMembers[kPageCount] = {Members(kFrontMembers), Members(kBehindMembers),
                                              Members(kSizeMembers), Members(kTweakMembers),
                                              Members(kSettingsMembers)};

/* The value control a page refresh notifies first, by page number - 1. */
const int32_t kPageFirstControl[kPageCount] = {kFrontPatternSpin, kBehindPatternSpin, kShapeWidthSpin,
                                               kPatternBlendPopup, kRandomFrontRotateCheckBox};

// Page must be 1 to 5; page 3 reads index 2, the size page.
void ShowPage(ADMDialogRef dialog, int32_t page, bool show) {
    const PageMembers& members = kPageMembers[page - 1];
    for (int32_t i = 0; i < members.count; ++i) {
        ShowItem(dialog, members.ids[i], show);
    }
}

}  // namespace

ASErr HOSTAPI PageSwitch(ADMItemRef item, ADMNotifierRef) {
    ADMDialogRef dialog = sADMItem->GetDialog(item);
    FilterParameters* parameters = DialogRecord(dialog);
    if (parameters == nullptr) {
        return kNoErr;
    }
    // Page buttons and captions have consecutive ids, so page n's button is 139 + n and its
    // caption is 144 + n.
    ADMItemRef buttons[kPageCount];
    for (int32_t i = 0; i < kPageCount; ++i) {
        buttons[i] = sADMDialog->GetItem(dialog, kFrontPageButton + i);
    }
    // All captions go back to the default font first, so only the chosen page's caption stays
    // bold.
    for (int32_t i = 0; i < kPageCount; ++i) {
        SetItemFont(dialog, kFrontPageCaption + i, kADMDefaultFont);
    }
    /* Only the page buttons carry this procedure; anything else shows the first page. */
    int32_t page = kFrontPage;
    for (int32_t i = 0; i < kPageCount; ++i) {
        if (buttons[i] == item) {
            page = i + 1;
            break;
        }
    }
    parameters->activePage = page;
    SetItemFont(dialog, kFrontPageCaption + page - 1, kADMBoldDialogFont);
    for (int32_t visited = kFrontPage; visited <= kSettingsPage; ++visited) {
        ShowPage(dialog, visited, visited == page);
    }
    return kNoErr;
}

void RefreshPage(ADMDialogRef dialog, const FilterParameters* parameters) {
    int32_t page = parameters->activePage;
    // A stored page outside 1 to 5 falls back to the front page, which keeps the array indices in
    // range.
    if (page < kFrontPage || page > kSettingsPage) {
        page = kFrontPage;
    }
    /* Both notifications run their procedures to the end before NotifyItem returns. */
    NotifyItem(dialog, kPageFirstControl[page - 1]);
    // The button goes second, so the page is shown after the control's procedure has run; page 4
    // notifies popup 90, then button 143.
    NotifyItem(dialog, kFrontPageButton + page - 1);
}
