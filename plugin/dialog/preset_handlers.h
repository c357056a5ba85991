/* The notify procedures of the presets popup and the "Tumble" button: each rewrites many settings at once,
 * shows them in the controls and refreshes the page. */
#ifndef TESSELWRIGHT_PRESET_HANDLERS_H
#define TESSELWRIGHT_PRESET_HANDLERS_H

#include "hostapi/hostapi.h"

ASErr HOSTAPI PresetsHandler(ADMItemRef item, ADMNotifierRef notifier);
ASErr HOSTAPI TumbleHandler(ADMItemRef item, ADMNotifierRef notifier);

#endif
