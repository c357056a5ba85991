#include "dialog/presets.h"

#include "dialog/dialog_record.h"
#include "params/record_defaults.h"
#include "shell/suite_table.h"

namespace {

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
enum { kMultiplyBlend = 1, kDifferenceBlend = 10 };
enum { kThreePointStarShape = 4 };
enum { kRandomColorBothPatterns = 1 };

void ScaleFront(FilterParameters* p, AIReal scale) {
    p->frontScaleH = scale;
    p->frontScaleV = scale;
}

void WritePresetChanges(FilterParameters* p, int32_t preset) {
    switch (preset) {
        case kScaled400Preset:
            ScaleFront(p, 400.0f);
            p->behindScaleH = 400.0f;
            p->behindScaleV = 400.0f;
            break;
        case kRandomFillMultiplyPreset:
            p->fillBlendMode = kMultiplyBlend;
            break;
        case kStarPreset:
            p->shapeWidth = 500.0f;
            p->shapeHeight = 45.0f;
            p->baseShape = kThreePointStarShape;
            break;
        case kRandomizedPatternArtPreset:
            p->colorModification = kRandomColorBothPatterns;
            break;
        case kDifferencePreset:
            p->patternBlendMode = kDifferenceBlend;
            ScaleFront(p, 400.0f);
            break;
        case kColorMixPreset:
            p->patternBlendMode = kDifferenceBlend;
            ScaleFront(p, 400.0f);
            p->fillBlendMode = kMultiplyBlend;
            p->colorModification = kRandomColorBothPatterns;
            break;
        case kSubtleRotatePreset:
            p->patternBlendMode = kDifferenceBlend;
            p->behindRotate = 1.0f;
            p->linkPatterns = 1;
            break;
        case kMultipleFillsPreset:
            p->repeatCount = 4;
            p->patternBlendMode = kDifferenceBlend;
            p->colorModification = kRandomColorBothPatterns;
            break;
        case kRandomPatternsPreset:
            p->randomFrontPattern = 1;
            p->randomBehindPattern = 1;
            p->frontPatternIndex = 300;
            p->behindPatternIndex = 300;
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

int32_t DrawBelow(int32_t count, int32_t highest) {
    const int32_t drawn = TruncateToInt32(static_cast<double>(Draw()) * count);
    return drawn > highest ? highest : drawn;
}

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
    if (ChanceAbove(50.0f)) {
        *shiftAngle = DrawSpread(360.0f, 180.0f);
        *shiftDistance = DrawSpread(1000.0f, shiftDistanceSpread);
    }
    if (ChanceAbove(50.0f)) {
        *shearAngle = DrawSpread(30.0f, 15.0f);
        *shearAxis = DrawSpread(30.0f, 15.0f);
    }
    if (ChanceAbove(70.0f)) {
        *reflect = 1;
        *reflectAngle = DrawSpread(720.0f, 360.0f);
    }
}

void DrawTumble(FilterParameters* p, int32_t lastIndex) {
    DrawPattern(lastIndex, 500.0f, &p->frontPatternIndex, &p->frontRotate, &p->frontScaleH, &p->frontScaleV,
                &p->frontShiftAngle, &p->frontShiftDistance, &p->frontShearAngle, &p->frontShearAxis,
                &p->frontReflect, &p->frontReflectAngle);
    DrawPattern(lastIndex, 50.0f, &p->behindPatternIndex, &p->behindRotate, &p->behindScaleH, &p->behindScaleV,
                &p->behindShiftAngle, &p->behindShiftDistance, &p->behindShearAngle, &p->behindShearAxis,
                &p->behindReflect, &p->behindReflectAngle);
    if (ChanceAbove(50.0f)) {
        p->patternBlendMode = DrawBelow(18, 16);
    }
    if (ChanceAbove(50.0f)) {
        p->colorModification = DrawBelow(15, 13);
    }
    if (ChanceAbove(70.0f)) {
        p->fillBlendMode = DrawBelow(18, 17);
    }
    if (ChanceAbove(70.0f)) {
        p->repeatCount = 1 + DrawBelow(4, 3);
    }
    if (ChanceAbove(90.0f)) {
        p->repeatCount = 1 + DrawBelow(7, 6);
    }
}

}  // namespace

void WritePreset(FilterParameters* parameters, int32_t preset) {
    WriteDesignDefaults(parameters);
    WritePresetChanges(parameters, preset);
}

void WriteTumble(FilterParameters* parameters, int32_t lastPatternIndex) {
    WriteTransformDefaults(parameters);
    parameters->randomFrontPattern = 0;
    DrawTumble(parameters, lastPatternIndex);
}
