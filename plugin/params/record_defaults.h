/* The values a new record starts with, written once for the three places that put settings back: a new
 * record, a preset (which starts from the design's defaults) and Tumble (which starts its draws from the
 * transformation defaults). */
#ifndef TESSELWRIGHT_RECORD_DEFAULTS_H
#define TESSELWRIGHT_RECORD_DEFAULTS_H

#include "params/filter_parameters.h"

/* Both patterns' choice and transformations, the blend, colour and repeat settings, and previewDrawn: a
 * record written over holds no preview the next Go could take. */
void WriteTransformDefaults(FilterParameters* parameters);

/* Every setting the result is made from: the transformation defaults, the shape, the randomisation switches,
 * the options and the repeat linking. The dialog's own state (zoom, page, preview, place) is left alone. */
void WriteDesignDefaults(FilterParameters* parameters);

/* Writes the defaults of a new record; the words without a default are left as they are. */
void WriteDefaultParameters(FilterParameters* parameters);

#endif
