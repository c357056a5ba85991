/* The dialog's five pages: which one shows, and the refresh that every command ends with. */
#ifndef TESSELWRIGHT_PAGE_SWITCH_H
#define TESSELWRIGHT_PAGE_SWITCH_H

#include "hostapi/hostapi.h"
#include "params/filter_parameters.h"

/* Notify procedure of the five page buttons: shows the button's page, hides the others, sets the captions'
 * fonts and keeps the page in the record. */
ASErr HOSTAPI PageSwitch(ADMItemRef item, ADMNotifierRef notifier);

/* Makes the value-change handler and the page switch run once, as if the user had touched the active
 * page: everything is read back, the enabling rules and the preview follow, the page is shown again. */
void RefreshPage(ADMDialogRef dialog, const FilterParameters* parameters);

#endif
