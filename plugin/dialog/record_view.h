/* The record and the controls that show it, both ways: the record into the controls, the controls back
 * into the record, and the record held to what the controls can show. */
#ifndef TESSELWRIGHT_RECORD_VIEW_H
#define TESSELWRIGHT_RECORD_VIEW_H

#include "hostapi/hostapi.h"
#include "params/filter_parameters.h"

/* Sets every control the value-change handler reads (but "Preview") from the record, without notifying. */
void ShowRecordInDialog(ADMDialogRef dialog, const FilterParameters* parameters);

/* Reads every control of the control table into its field, in the table's order; a control the dialog does
 * not have leaves its field as it was. */
void ReadDialogIntoRecord(ADMDialogRef dialog, FilterParameters* parameters);

/* A record from anywhere (a replayed action, another version, a damaged file) may hold numbers no control
 * can show: a real that is not a number, a value outside a spin edit's range. The dialog would show one thing
 * while the record holds another, and a control the user never touches would hand the word on unchanged.
 * This brings every number a spin edit or check box shows to what the control can show: a real that is not a
 * number takes the field's default, other numbers the nearest end of their range, a check box 1 for any
 * non-zero word, the page the first page. List positions are left alone: a position no entry has (a shape
 * of a later version) shows no entry and builds nothing, and stays for the version that knows it. */
void KeepRecordInControlRanges(FilterParameters* parameters, int32_t lastPatternIndex);

#endif
