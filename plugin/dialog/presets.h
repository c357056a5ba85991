/* What the presets popup and "Tumble" write into the record: the starting values and changes of each preset,
 * and Tumble's random draws. */
#ifndef TESSELWRIGHT_PRESETS_H
#define TESSELWRIGHT_PRESETS_H

#include "params/filter_parameters.h"

/* The design's defaults, then the changes of the preset at `preset` in the presets popup; a position that is
 * no preset writes the defaults alone. */
void WritePreset(FilterParameters* parameters, int32_t preset);

/* The transformation defaults with the front pattern's randomisation switch cleared, then the random draws of
 * both patterns and of several popup settings. `lastPatternIndex` is the highest pattern index a draw gives. */
void WriteTumble(FilterParameters* parameters, int32_t lastPatternIndex);

#endif
