/* The notify procedures of the value controls, the zoom and OK. */
#ifndef TESSELWRIGHT_CONTROL_HANDLERS_H
#define TESSELWRIGHT_CONTROL_HANDLERS_H

#include "hostapi/hostapi.h"

/* Reads every control into the record, applies the enabling rules, keeps the dialog's place and, with
 * "Preview" ticked, replaces the preview in the document. */
ASErr HOSTAPI ValueChangeHandler(ADMItemRef item, ADMNotifierRef notifier);

/* Keeps the zoom in the record and zooms the document's first view to it. */
ASErr HOSTAPI ZoomHandler(ADMItemRef item, ADMNotifierRef notifier);

/* Lets the toolkit end the dialog as confirmed, as the OK item does, and keeps the dialog's place. */
ASErr HOSTAPI OKHandler(ADMItemRef item, ADMNotifierRef notifier);

#endif
