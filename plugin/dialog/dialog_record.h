/* What every procedure of the settings dialog reaches for first: the record it edits, the highest pattern
 * index the document offers, and the one rule for turning a real into an integer. */
#ifndef TESSELWRIGHT_DIALOG_RECORD_H
#define TESSELWRIGHT_DIALOG_RECORD_H

#include "hostapi/hostapi.h"
#include "params/filter_parameters.h"

/* The record given to Modal as the dialog's user data; null when the dialog has none. */
FilterParameters* DialogRecord(ADMDialogRef dialog);

/* The document's pattern count minus one, never below 0; a failing count counts as no patterns. */
int32_t LastPatternIndex();

/* A real truncated toward zero, held to the int32 range (NaN gives 0) so no conversion overflows. */
int32_t TruncateToInt32(double value);

#endif
