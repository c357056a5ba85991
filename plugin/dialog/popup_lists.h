/* The six popup lists of the settings dialog: their entries, and the list phase that fills them. */
#ifndef TESSELWRIGHT_POPUP_LISTS_H
#define TESSELWRIGHT_POPUP_LISTS_H

#include "dialog/dialog_layout.h"
#include "hostapi/hostapi.h"
#include "params/filter_parameters.h"

/* The address of a named procedure; the caller decides, so that the lists name procedures without knowing
 * where they live. */
typedef ADMItemNotifyProc (*NotifyProcedureLookup)(LayoutProcedure procedure);

/* The list phase of the init procedure: fills the six popups, selects the stored choices and attaches
 * their notify procedures. */
void FillPopupLists(ADMDialogRef dialog, const FilterParameters* parameters, NotifyProcedureLookup lookup);

#endif
