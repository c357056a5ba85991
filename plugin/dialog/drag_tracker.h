/* The eight drag buttons beside the Front and Behind pages' spin edits: each takes its value from where the
 * mouse points in the document while the button is held. */
#ifndef TESSELWRIGHT_DRAG_TRACKER_H
#define TESSELWRIGHT_DRAG_TRACKER_H

#include "hostapi/hostapi.h"

/* Track procedure of the eight drag buttons; every event, held or not, ends with a page refresh. Returns true. */
ASBoolean HOSTAPI DragTracker(ADMItemRef item, ADMTrackerRef tracker);

#endif
