/*
 * Default values in three nested layers. WriteTransformDefaults covers pattern transforms, blends
 * and repeat count. WriteDesignDefaults adds the shape and all the switches.
 * WriteDefaultParameters adds zoom, page, preview and the saved-bounds flag. Tumble resets the
 * first layer, presets the second and a new record the third, so each reset leaves the outer
 * fields as they were.
 */
#include "params/record_defaults.h"

namespace {

/* Entry ids of the blend popups; the defaults are choices among their entries. */
enum { kMultiplyBlend = 1, kNoRandomFill = 17 };

}  // namespace

void WriteTransformDefaults(FilterParameters* parameters) {
    parameters->frontPatternIndex = 0;
    parameters->behindPatternIndex = 0;
    parameters->frontRotate = 0.0f;
    parameters->behindRotate = 90.0f;
    parameters->frontScaleH = 100.0f;
    parameters->frontScaleV = 100.0f;
    parameters->behindScaleH = 100.0f;
    parameters->behindScaleV = 100.0f;
    parameters->frontShiftAngle = 0.0f;
    parameters->frontShiftDistance = 0.0f;
    parameters->behindShiftAngle = 0.0f;
    parameters->behindShiftDistance = 0.0f;
    parameters->frontShearAngle = 0.0f;
    parameters->frontShearAxis = 0.0f;
    parameters->behindShearAngle = 0.0f;
    parameters->behindShearAxis = 0.0f;
    parameters->frontReflectAngle = 0.0f;
    parameters->behindReflectAngle = 0.0f;
    parameters->frontReflect = 0;
    parameters->behindReflect = 0;
    parameters->patternBlendMode = kMultiplyBlend;
    parameters->colorModification = 0;
    parameters->fillBlendMode = kNoRandomFill;
    parameters->repeatCount = 1;
    // Clearing previewDrawn here means any preset or Tumble marks the record as having no preview
    // drawn.
    parameters->previewDrawn = 0;
}

void WriteDesignDefaults(FilterParameters* parameters) {
    WriteTransformDefaults(parameters);
    parameters->shapeWidth = 500.0f;
    parameters->shapeHeight = 500.0f;
    parameters->shapeX = 0.0f;
    parameters->shapeY = 0.0f;
    parameters->randomFrontRotate = 0;
    parameters->randomBehindRotate = 0;
    parameters->randomFrontScale = 0;
    parameters->randomBehindScale = 0;
    parameters->randomFrontShift = 0;
    parameters->randomBehindShift = 0;
    parameters->randomFrontShear = 0;
    parameters->randomBehindShear = 0;
    parameters->randomFrontReflectAngle = 0;
    parameters->randomBehindReflectAngle = 0;
    parameters->randomFrontOpacity = 0;
    parameters->randomBehindOpacity = 0;
    parameters->randomFrontPattern = 0;
    parameters->randomBehindPattern = 0;
    parameters->useSwatch = 0;
    parameters->createSymbol = 0;
    parameters->swapPatterns = 0;
    parameters->noPermanentStyle = 0;
    parameters->linkScaling = 0;
    parameters->linkPatterns = 0;
    parameters->baseShape = 0;
    parameters->transformLinking = 0;
}

void WriteDefaultParameters(FilterParameters* parameters) {
    WriteDesignDefaults(parameters);
    parameters->viewZoom = 100.0f;
    parameters->activePage = 1;
    parameters->preview = 1;
    // Only the flag is cleared; the four saved coordinates keep whatever the block holds.
    // SettingsDialogInit reads them only when this flag is set.
    parameters->dialogBoundsSaved = 0;
}
