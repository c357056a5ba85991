/*
 * Gives the dialog procedures the record held as the dialog's user data, the highest pattern
 * index, and a range-held conversion from real to integer.
 */
#include "dialog/dialog_record.h"

#include <math.h>

#include "shell/suite_table.h"

FilterParameters* DialogRecord(ADMDialogRef dialog) {
    return static_cast<FilterParameters*>(sADMDialog->GetUserData(dialog));
}

int32_t LastPatternIndex() {
    int32_t count = 0;
    if (sAIPattern->CountPatterns(&count) != kNoErr) {
        count = 0;
    }
    // Three patterns give 2; one pattern or none give 0.
    return count > 1 ? count - 1 : 0;
}

int32_t TruncateToInt32(double value) {
    if (isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}
