/*
 * Writes the record for the presets popup and for Tumble. WritePreset writes the design defaults
 * and then the few fields a preset changes, so every preset starts from the same base. WriteTumble
 * writes only the transformation defaults, so shape, switches and zoom survive, and then
 * overwrites fields from random draws. Every draw goes through Draw, and each helper takes its
 * draws in a fixed order, so moving a call changes which draw lands in which field.
 */
#include "dialog/presets.h"

#include "dialog/dialog_record.h"
#include "params/record_defaults.h"
#include "shell/suite_table.h"

namespace {

// These are positions in the presets popup, in entry order, and the position read from the popup
// is matched against them. Reordering the popup's entries needs the same reordering here.
enum Preset {
    kResetPreset = 0,
    kScaled400Preset,
    kRandomFillMultiplyPreset,
    kStarPreset,
    kRandomizedPatternArtPreset,
    kDifferencePreset,
    kColorMixPreset,
    kSubtleRotatePreset,
    kMultipleFillsPreset,
    kRandomPatternsPreset
};

/* Entry ids of the popups the presets choose from. */
enum {
    kMultiplyBlend = 1,          /* " Multiply" of both blend lists */
    kDifferenceBlend = 10,       /* " Difference" of the pattern blend list */
    kThreePointStarShape = 4,    /* " Star3" */
    kRandomColorBothPatterns = 1 /* " Random color pattern 1+2" */
};

void ScaleFront(FilterParameters* parameters, AIReal scale) {
    parameters->frontScaleH = scale;
    parameters->frontScaleV = scale;
}

// Only the fields named in a case change; the rest keep what WriteDesignDefaults has just written.
// kColorMixPreset combines the Difference, Multiply and random-colour changes with a front scale
// of 400.
void WritePresetChanges(FilterParameters* parameters, int32_t preset) {
    switch (preset) {
        case kScaled400Preset:
            ScaleFront(parameters, 400.0f);
            parameters->behindScaleH = 400.0f;
            parameters->behindScaleV = 400.0f;
            break;
        case kRandomFillMultiplyPreset:
            parameters->fillBlendMode = kMultiplyBlend;
            break;
        case kStarPreset:
            parameters->shapeWidth = 500.0f;
            parameters->shapeHeight = 45.0f;
            parameters->baseShape = kThreePointStarShape;
            break;
        case kRandomizedPatternArtPreset:
            parameters->colorModification = kRandomColorBothPatterns;
            break;
        case kDifferencePreset:
            parameters->patternBlendMode = kDifferenceBlend;
            ScaleFront(parameters, 400.0f);
            break;
        case kColorMixPreset:
            parameters->patternBlendMode = kDifferenceBlend;
            ScaleFront(parameters, 400.0f);
            parameters->fillBlendMode = kMultiplyBlend;
            parameters->colorModification = kRandomColorBothPatterns;
            break;
        case kSubtleRotatePreset:
            parameters->patternBlendMode = kDifferenceBlend;
            parameters->behindRotate = 1.0f;
            parameters->linkPatterns = 1;
            break;
        case kMultipleFillsPreset:
            parameters->repeatCount = 4;
            parameters->patternBlendMode = kDifferenceBlend;
            parameters->colorModification = kRandomColorBothPatterns;
            break;
        case kRandomPatternsPreset:
            parameters->randomFrontPattern = 1;
            parameters->randomBehindPattern = 1;
            parameters->frontPatternIndex = 300;
            parameters->behindPatternIndex = 300;
            break;
        default: /* " Reset" and anything unknown: the starting values alone */
            break;
    }
}

AIReal Draw() {
    return sAIRandom->FloatRnd();
}

/* One draw decides whether an optional step runs: it does when r x 100 is strictly above `percent`. */
bool ChanceAbove(AIReal percent) {
    return Draw() * 100.0f > percent;
}

/* a x r - b x r', with r drawn before r'. */
AIReal DrawSpread(AIReal a, AIReal b) {
    const AIReal r = Draw();
    const AIReal rPrime = Draw();
    return a * r - b * rPrime;
}

// One draw is scaled by count and converted with TruncateToInt32, then capped, so any result above
// highest becomes highest. DrawBelow(18, 16) can therefore give at most 16.
int32_t DrawBelow(int32_t count, int32_t highest) {
    const int32_t drawn = TruncateToInt32(static_cast<double>(Draw()) * count);
    return drawn > highest ? highest : drawn;
}

// One draw picks the sign through ChanceAbove(50) and a second draw picks the size. With draws of
// 0.7 then 0.25, 70 > 50 makes the sign positive and the result is 360 x 0.25 = 90.
AIReal DrawRotation() {
    const bool positive = ChanceAbove(50.0f);
    const AIReal r = Draw();
    return positive ? 360.0f * r : -360.0f * r;
}

/* The draws for one pattern; the behind pattern's shift distance spreads over 50 rather than 500. */
void DrawPattern(int32_t lastIndex, AIReal shiftDistanceSpread, int32_t* index, AIReal* rotate, AIReal* scaleH,
                 AIReal* scaleV, AIReal* shiftAngle, AIReal* shiftDistance, AIReal* shearAngle, AIReal* shearAxis,
                 int32_t* reflect, AIReal* reflectAngle) {
    *index = DrawBelow(lastIndex + 1, lastIndex);
    *rotate = DrawRotation();
    *scaleH = 20.0f + 700.0f * Draw();
    *scaleV = 20.0f + 700.0f * Draw();
    // Shift angle and distance are written together, and only when this draw passes; otherwise
    // both keep their earlier values. With r = r' = 0.5 the angle is 360 x 0.5 - 180 x 0.5 = 90.
    if (ChanceAbove(50.0f)) {
        *shiftAngle = DrawSpread(360.0f, 180.0f);
        *shiftDistance = DrawSpread(1000.0f, shiftDistanceSpread);
    }
    if (ChanceAbove(50.0f)) {
        *shearAngle = DrawSpread(30.0f, 15.0f);
        *shearAxis = DrawSpread(30.0f, 15.0f);
    }
    // The reflect switch is only ever set to 1 here. The transformation defaults that WriteTumble
    // writes first are what leave it at 0 when this draw fails.
    if (ChanceAbove(70.0f)) {
        *reflect = 1;
        *reflectAngle = DrawSpread(720.0f, 360.0f);
    }
}

void DrawTumble(FilterParameters* parameters, int32_t lastIndex) {
    DrawPattern(lastIndex, 500.0f, &parameters->frontPatternIndex, &parameters->frontRotate,
                &parameters->frontScaleH, &parameters->frontScaleV, &parameters->frontShiftAngle,
                &parameters->frontShiftDistance, &parameters->frontShearAngle, &parameters->frontShearAxis,
                &parameters->frontReflect, &parameters->frontReflectAngle);
    DrawPattern(lastIndex, 50.0f, &parameters->behindPatternIndex, &parameters->behindRotate,
                &parameters->behindScaleH, &parameters->behindScaleV, &parameters->behindShiftAngle,
                &parameters->behindShiftDistance, &parameters->behindShearAngle, &parameters->behindShearAxis,
                &parameters->behindReflect, &parameters->behindReflectAngle);
    if (ChanceAbove(50.0f)) {
        parameters->patternBlendMode = DrawBelow(18, 16);
    }
    if (ChanceAbove(50.0f)) {
        parameters->colorModification = DrawBelow(15, 13);
    }
    if (ChanceAbove(70.0f)) {
        parameters->fillBlendMode = DrawBelow(18, 17);
    }
    // Both repeat draws can run. When the second one passes it overwrites the first, so the count
    // goes up to 4 under the first draw and up to 7 under the second.
    if (ChanceAbove(70.0f)) {
        parameters->repeatCount = 1 + DrawBelow(4, 3);
    }
    if (ChanceAbove(90.0f)) {
        parameters->repeatCount = 1 + DrawBelow(7, 6);
    }
}

}  // namespace

void WritePreset(FilterParameters* parameters, int32_t preset) {
    WriteDesignDefaults(parameters);
    WritePresetChanges(parameters, preset);
}

// Beyond the transformation defaults, only randomFrontPattern is cleared; randomBehindPattern and
// the other switches keep their values.
void WriteTumble(FilterParameters* parameters, int32_t lastPatternIndex) {
    WriteTransformDefaults(parameters);
    parameters->randomFrontPattern = 0;
    DrawTumble(parameters, lastPatternIndex);
}
