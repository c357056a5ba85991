// Unit tests of the pure parts of style generation: the fill layer values and the colour modification,
// linked from their sources with a scripted random source instead of the host's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "style/color_modification.cpp"
#include "style/fill_layer_values.cpp"

namespace {

// Hands out the given values in order; running out is a test failure.
struct ScriptedDraws {
    // The draws to hand out, in the order the code under test asks for them; tests fill this by
    // aggregate initialisation.
    std::vector<AIReal> values;
    // Index of the next draw to hand out; it only grows, so it also counts the draws taken.
    std::size_t next = 0;

    // Matches the RandomSource callback, whose opaque context is the ScriptedDraws set in
    // source(). An extra draw is recorded as a failure and answered with 0, so the test goes on
    // and reports every mismatch rather than stopping at the first.
    static AIReal Draw(void* context) {
        auto* self = static_cast<ScriptedDraws*>(context);
        if (self->next >= self->values.size()) {
            ADD_FAILURE() << "more draws than scripted";
            return 0.0f;
        }
        return self->values[self->next++];
    }
    // The RandomSource keeps a pointer to this object, so the ScriptedDraws must stay in place and
    // alive for as long as the RandomSource is used; each test declares both in the same scope.
    RandomSource source() { return RandomSource{&ScriptedDraws::Draw, this}; }
    // Tests compare this count with the expected number of draws to prove which paths draw and
    // which do not.
    std::size_t drawn() const { return next; }
};

// Zeroing every byte turns every switch off and every value to 0, so each test sets only the
// fields it checks.
FilterParameters ZeroRecord() {
    FilterParameters p;
    std::memset(&p, 0, sizeof(p));
    return p;
}

// Arguments follow LayerValueSet's member order. ComputeLayerValues draws in another order:
// reflectAngle comes before the shear values, as the draw-order test shows.
LayerValueSet Set(AIReal rotate, AIReal scaleH, AIReal scaleV, AIReal shiftAngle, AIReal shiftDist,
                  AIReal shearAngle, AIReal shearAxis, AIReal reflectAngle) {
    return LayerValueSet{rotate, scaleH, scaleV, shiftAngle, shiftDist, shearAngle, shearAxis, reflectAngle};
}

// Each member is checked on its own, so one run reports every member that differs.
void ExpectSetsEqual(const LayerValueSet& actual, const LayerValueSet& expected) {
    EXPECT_FLOAT_EQ(actual.rotate, expected.rotate);
    EXPECT_FLOAT_EQ(actual.scaleH, expected.scaleH);
    EXPECT_FLOAT_EQ(actual.scaleV, expected.scaleV);
    EXPECT_FLOAT_EQ(actual.shiftAngle, expected.shiftAngle);
    EXPECT_FLOAT_EQ(actual.shiftDist, expected.shiftDist);
    EXPECT_FLOAT_EQ(actual.shearAngle, expected.shearAngle);
    EXPECT_FLOAT_EQ(actual.shearAxis, expected.shearAxis);
    EXPECT_FLOAT_EQ(actual.reflectAngle, expected.reflectAngle);
}

// Unit scale, no shear and no translation, so a transform copied from it can be compared byte for
// byte.
AIRealMatrix Identity() {
    return AIRealMatrix{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
}

// The front and behind handles are distinct values used only as identities, so comparing
// style.pattern with them shows which of the two was chosen.
AIPatternHandle FrontPattern() {
    return reinterpret_cast<AIPatternHandle>(static_cast<uintptr_t>(0x1000));
}
AIPatternHandle BehindPattern() {
    return reinterpret_cast<AIPatternHandle>(static_cast<uintptr_t>(0x2000));
}

// The first load reads all sixteen fields without linking. The second load shows that linkScaling
// gives each side's vertical scale that side's horizontal scale: 2 instead of 3 in front, 12
// instead of 13 behind.
TEST(LoadLayerValueSets, ReadsBothSidesAndLinkScalingReplacesBothVerticalScales) {
    FilterParameters p = ZeroRecord();
    p.frontRotate = 1, p.frontScaleH = 2, p.frontScaleV = 3, p.frontShiftAngle = 4, p.frontShiftDistance = 5;
    p.frontShearAngle = 6, p.frontShearAxis = 7, p.frontReflectAngle = 8;
    p.behindRotate = 11, p.behindScaleH = 12, p.behindScaleV = 13, p.behindShiftAngle = 14;
    p.behindShiftDistance = 15, p.behindShearAngle = 16, p.behindShearAxis = 17, p.behindReflectAngle = 18;
    LayerValueSet front{}, behind{};

    LoadLayerValueSets(&p, &front, &behind);
    ExpectSetsEqual(front, Set(1, 2, 3, 4, 5, 6, 7, 8));
    ExpectSetsEqual(behind, Set(11, 12, 13, 14, 15, 16, 17, 18));

    p.linkScaling = 1;
    LoadLayerValueSets(&p, &front, &behind);
    EXPECT_FLOAT_EQ(front.scaleV, 2);
    EXPECT_FLOAT_EQ(behind.scaleV, 12);
}

// The front switches come from the front fields, and the repeat switches come from the behind
// fields, including randomBehindReflectAngle. swapPatterns is one shared field and appears in
// both. frontReflect is set but does not reach repeat.reflect.
TEST(LayerSwitches, FrontAndRepeatLayersReadTheirOwnSwitches) {
    FilterParameters p = ZeroRecord();
    p.randomFrontRotate = 1, p.randomFrontShear = 1, p.frontReflect = 1, p.randomFrontOpacity = 1;
    p.randomBehindScale = 1, p.randomBehindShift = 1, p.randomBehindReflectAngle = 1;
    p.swapPatterns = 1;
    LayerSwitches front = FrontLayerSwitches(&p);
    LayerSwitches repeat = RepeatLayerSwitches(&p);
    EXPECT_EQ(
        (std::vector<int32_t>{front.randomRotate, front.randomScale, front.randomShift, front.randomReflectAngle,
                              front.randomShear, front.randomOpacity, front.reflect, front.swapPatterns}),
        (std::vector<int32_t>{1, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ((std::vector<int32_t>{repeat.randomRotate, repeat.randomScale, repeat.randomShift,
                                    repeat.randomReflectAngle, repeat.randomShear, repeat.randomOpacity,
                                    repeat.reflect, repeat.swapPatterns}),
              (std::vector<int32_t>{0, 1, 1, 1, 0, 0, 0, 1}));
}

// The rotation every repeat sees; the links accumulate in the working values from one repeat to the next.
struct RotationCase {
    // Linking mode passed to LinkRepeat, including values outside the named modes.
    int32_t linking;
    AIReal frontRotate;
    AIReal behindRotate;
    // behind.rotate after each successive call; its size sets how many repeats are run.
    std::vector<AIReal> expected;
};

class LinkRotation : public ::testing::TestWithParam<RotationCase> {};

// behind is changed in place and never reset, so each step starts from the previous step's result,
// and the repeat index is passed along as i.
TEST_P(LinkRotation, RepeatRotations) {
    const RotationCase& c = GetParam();
    LayerValueSet front = Set(c.frontRotate, 100, 100, 0, 0, 0, 0, 0);
    LayerValueSet behind = Set(c.behindRotate, 100, 100, 0, 0, 0, 0, 0);
    std::vector<AIReal> rotations;
    for (int32_t i = 0; i < static_cast<int32_t>(c.expected.size()); ++i) {
        LinkRepeat(c.linking, i, &front, &behind);
        rotations.push_back(behind.rotate);
    }
    EXPECT_EQ(rotations, c.expected);
}

// Worked examples: perpendicular gives 350 + 90 = 440, which is not wrapped to 80. Half gives 30 /
// 2 = 15. Accumulate gives 90 + 10 = 100, then 110 and 120. The rotate factor gives front × (i +
// 2) = 30, 45, 60, 75, and stays 0 when front is 0. Modes 6 and -1 leave 90 unchanged.
INSTANTIATE_TEST_SUITE_P(Modes, LinkRotation,
                         ::testing::Values(RotationCase{kNoLinking, 10, 90, {90, 90, 90}},
                                           RotationCase{kLinkToFront, 10, 90, {10, 10}},
                                           RotationCase{kLinkToFrontPerpendicular, 350, 0, {440, 440}},
                                           RotationCase{kLinkToHalfFront, 30, 90, {15, 15}},
                                           RotationCase{kLinkAccumulate, 10, 90, {100, 110, 120}},
                                           RotationCase{kLinkRotateFactor, 15, 90, {30, 45, 60, 75}},
                                           RotationCase{kLinkRotateFactor, 0, 90, {0, 0, 0}},
                                           RotationCase{6, 10, 90, {90, 90}}, RotationCase{-1, 10, 90, {90, 90}}));

// What each mode does to all eight working values in one step.
struct LinkCase {
    // Linking mode applied once at repeat index 0.
    int32_t linking;
    // The whole behind set expected after that single step.
    LayerValueSet expected;
};

class LinkAllValues : public ::testing::TestWithParam<LinkCase> {};

// front is const and only behind is passed for change, so any difference in front would be a
// compile error rather than a test result.
TEST_P(LinkAllValues, OneStepFromKnownSets) {
    const LayerValueSet front = Set(10, 50, 60, 20, 30, 40, 50, 70);
    LayerValueSet behind = Set(90, 120, 130, 1, 2, 3, 4, 5);
    LinkRepeat(GetParam().linking, 0, &front, &behind);
    ExpectSetsEqual(behind, GetParam().expected);
}

// Per mode: no linking keeps behind. Link-to-front copies all eight values. Perpendicular takes
// front rotate + 90 = 100, front scales, shift distance and shear axis (50, 60, 30, 50). Half
// front halves every front value, the scales included. Accumulate adds front to behind except the
// scales (1 + 20 = 21, and so on). The rotate factor changes only rotate: 10 × (0 + 2) = 20.
INSTANTIATE_TEST_SUITE_P(Modes, LinkAllValues,
                         ::testing::Values(LinkCase{kNoLinking, Set(90, 120, 130, 1, 2, 3, 4, 5)},
                                           LinkCase{kLinkToFront, Set(10, 50, 60, 20, 30, 40, 50, 70)},
                                           // Shift, shear and reflection angles keep their behind values.
                                           LinkCase{kLinkToFrontPerpendicular, Set(100, 50, 60, 1, 30, 3, 50, 5)},
                                           LinkCase{kLinkToHalfFront, Set(5, 25, 30, 10, 15, 20, 25, 35)},
                                           // The scales are not accumulated.
                                           LinkCase{kLinkAccumulate, Set(100, 120, 130, 21, 32, 43, 54, 75)},
                                           LinkCase{kLinkRotateFactor, Set(20, 120, 130, 1, 2, 3, 4, 5)}));

// Three steps add front three times: 90 + 3 × 10 = 120 and 0 + 3 × 1 = 3 up to 3 × 5 = 15, while
// the scales stay at 100.
TEST(LinkRepeat, AccumulateKeepsAddingTheFrontValues) {
    const LayerValueSet front = Set(10, 50, 60, 1, 2, 3, 4, 5);
    LayerValueSet behind = Set(90, 100, 100, 0, 0, 0, 0, 0);
    for (int32_t i = 0; i < 3; ++i)
        LinkRepeat(kLinkAccumulate, i, &front, &behind);
    ExpectSetsEqual(behind, Set(120, 100, 100, 3, 6, 9, 12, 15));
}

// With every switch off, nothing is drawn and each value reaches the style unchanged. The pattern
// follows the layer kind: behind for a repeat, front for the front layer.
TEST(ComputeLayerValues, WithoutSwitchesDrawsNothingAndCopiesTheSet) {
    ScriptedDraws draws;
    RandomSource random = draws.source();
    LayerValueSet values = Set(10, 150, 75, 20, 30, 40, 50, 60);
    LayerSwitches switches{};
    AIRealMatrix identity = Identity();
    AIPatternStyle style;

    ComputeLayerValues(&values, &switches, kRepeatLayer, FrontPattern(), BehindPattern(), &identity, &random,
                       &style);
    EXPECT_EQ(draws.drawn(), 0u);
    EXPECT_EQ(style.pattern, BehindPattern());
    EXPECT_FLOAT_EQ(style.rotate, 10);
    EXPECT_FLOAT_EQ(style.scale.h, 150);
    EXPECT_FLOAT_EQ(style.scale.v, 75);
    EXPECT_FLOAT_EQ(style.shiftAngle, 20);
    EXPECT_FLOAT_EQ(style.shiftDist, 30);
    EXPECT_FLOAT_EQ(style.shearAngle, 40);
    EXPECT_FLOAT_EQ(style.shearAxis, 50);
    EXPECT_FLOAT_EQ(style.reflectAngle, 60);
    EXPECT_EQ(style.reflect, kASFalse);
    // Byte comparison: the transform handed in must come out untouched.
    EXPECT_EQ(std::memcmp(&style.transform, &identity, sizeof(identity)), 0);

    ComputeLayerValues(&values, &switches, kFrontLayer, FrontPattern(), BehindPattern(), &identity, &random,
                       &style);
    EXPECT_EQ(style.pattern, FrontPattern());
}

// Nine draws: the first (0.75, above half) picks the front pattern even for a repeat layer. The
// other eight scale 1024 in turn: rotate 512, scaleH 256, scaleV 128, shift angle 64, shift
// distance 32, reflect angle 16, shear angle 8, shear axis 4. reflect comes from its switch
// without a draw.
TEST(ComputeLayerValues, DrawsInTheFixedOrderOneDrawPerMember) {
    // Distinct powers of two so that each product shows which draw it took.
    ScriptedDraws draws{{0.75f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f, 0.015625f, 0.0078125f, 0.00390625f}};
    RandomSource random = draws.source();
    LayerValueSet values = Set(1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024);
    LayerSwitches switches{1, 1, 1, 1, 1, 1, 1, 1};
    AIRealMatrix identity = Identity();
    AIPatternStyle style;

    ComputeLayerValues(&values, &switches, kRepeatLayer, FrontPattern(), BehindPattern(), &identity, &random,
                       &style);
    EXPECT_EQ(draws.drawn(), 9u);  // the opacity draw is not part of the layer values
    EXPECT_EQ(style.pattern, FrontPattern());
    EXPECT_FLOAT_EQ(style.rotate, 512);
    EXPECT_FLOAT_EQ(style.scale.h, 256);
    EXPECT_FLOAT_EQ(style.scale.v, 128);
    EXPECT_FLOAT_EQ(style.shiftAngle, 64);
    EXPECT_FLOAT_EQ(style.shiftDist, 32);
    EXPECT_FLOAT_EQ(style.reflectAngle, 16);
    EXPECT_FLOAT_EQ(style.shearAngle, 8);
    EXPECT_FLOAT_EQ(style.shearAxis, 4);
    EXPECT_EQ(style.reflect, kASTrue);
}

// Three draws, for rotate, scaleH and scaleV. Rotate -40 × 0.5 = -20 keeps its sign. scaleH -100 ×
// 0.5 = -50 is raised to the floor. scaleV 100 × 0.5 = 50 is kept.
TEST(ComputeLayerValues, NegativeProductsStayNegativeExceptTheScales) {
    ScriptedDraws draws{{0.5f, 0.5f, 0.5f}};
    RandomSource random = draws.source();
    LayerValueSet values = Set(-40, -100, 100, 0, 0, 0, 0, 0);
    LayerSwitches switches{};
    switches.randomRotate = 1, switches.randomScale = 1;
    AIRealMatrix identity = Identity();
    AIPatternStyle style;
    ComputeLayerValues(&values, &switches, kFrontLayer, FrontPattern(), BehindPattern(), &identity, &random,
                       &style);
    EXPECT_FLOAT_EQ(style.rotate, -20);
    EXPECT_FLOAT_EQ(style.scale.h, kMinimumLayerScale);
    EXPECT_FLOAT_EQ(style.scale.v, 50);
}

struct SwapCase {
    // Layer kind handed to ComputeLayerValues.
    LayerKind kind;
    // The single draw that decides the pattern.
    AIReal draw;
    // True when the front pattern is expected.
    bool front;
};

class SwapPatterns : public ::testing::TestWithParam<SwapCase> {};

// With swapping on, the single draw alone picks the pattern: only a draw strictly above 0.5 gives
// the front pattern. At exactly 0.5, even the front layer gets the behind pattern.
TEST_P(SwapPatterns, ADrawAboveHalfTakesTheFrontPatternForEitherKind) {
    ScriptedDraws draws{{GetParam().draw}};
    RandomSource random = draws.source();
    LayerValueSet values = Set(0, 100, 100, 0, 0, 0, 0, 0);
    LayerSwitches switches{};
    switches.swapPatterns = 1;
    AIRealMatrix identity = Identity();
    AIPatternStyle style;
    ComputeLayerValues(&values, &switches, GetParam().kind, FrontPattern(), BehindPattern(), &identity, &random,
                       &style);
    EXPECT_EQ(draws.drawn(), 1u);
    EXPECT_EQ(style.pattern, GetParam().front ? FrontPattern() : BehindPattern());
}

INSTANTIATE_TEST_SUITE_P(Draws, SwapPatterns,
                         ::testing::Values(SwapCase{kFrontLayer, 0.5f, false},
                                           SwapCase{kFrontLayer, 0.50001f, true},
                                           SwapCase{kRepeatLayer, 0.0f, false},
                                           SwapCase{kRepeatLayer, 0.99f, true}));

struct ScaleCase {
    // Stored in both scales.
    AIReal stored;
    // Scale switch; when it is 0, the two scripted draws are never taken and the test does not
    // count them.
    int32_t randomScale;
    // The draw scripted for scaleH and again for scaleV.
    AIReal draw;
    AIReal expected;
};

class ScaleFloor : public ::testing::TestWithParam<ScaleCase> {};

// The comparison is exact, so the floor value itself must come out, not something close to it.
TEST_P(ScaleFloor, BothScalesAreRaisedToTheFloor) {
    const ScaleCase& c = GetParam();
    ScriptedDraws draws{{c.draw, c.draw}};
    RandomSource random = draws.source();
    LayerValueSet values = Set(0, c.stored, c.stored, 0, 0, 0, 0, 0);
    LayerSwitches switches{};
    switches.randomScale = c.randomScale;
    AIRealMatrix identity = Identity();
    AIPatternStyle style;
    ComputeLayerValues(&values, &switches, kFrontLayer, FrontPattern(), BehindPattern(), &identity, &random,
                       &style);
    EXPECT_EQ(style.scale.h, c.expected);
    EXPECT_EQ(style.scale.v, c.expected);
}

const AIReal kNaN = std::numeric_limits<AIReal>::quiet_NaN();

// The floor is 0.05. 5 × 0.001 = 0.005 and 100 × 0 = 0 are raised to it, and so are a stored 0.01,
// -100, NaN, NaN times a draw, and infinity. Exactly 0.05 and 0.0500001 pass through, and 100 ×
// 0.5 = 50 is kept.
INSTANTIATE_TEST_SUITE_P(Values, ScaleFloor,
                         ::testing::Values(ScaleCase{5.0f, 1, 0.001f, 0.05f},  // 0.005 is raised, not kept
                                           ScaleCase{0.01f, 0, 0.0f, 0.05f}, ScaleCase{-100.0f, 0, 0.0f, 0.05f},
                                           ScaleCase{100.0f, 1, 0.0f, 0.05f}, ScaleCase{kNaN, 0, 0.0f, 0.05f},
                                           ScaleCase{kNaN, 1, 0.5f, 0.05f}, ScaleCase{0.05f, 0, 0.0f, 0.05f},
                                           ScaleCase{0.0500001f, 0, 0.0f, 0.0500001f},
                                           ScaleCase{100.0f, 1, 0.5f, 50.0f},
                                           ScaleCase{std::numeric_limits<AIReal>::infinity(), 0, 0.0f, 0.05f}));

// Values without bounds stay as they are while they are numbers; one that is not a finite number (a damaged
// record, a product that overflowed) places the tile as 0 would, instead of reaching the document.
TEST(ComputeLayerValues, AValueThatIsNotAFiniteNumberPlacesTheTileAsZero) {
    // Every switch is off, so no draws are scripted and any draw would fail the test.
    const AIReal inf = std::numeric_limits<AIReal>::infinity();
    ScriptedDraws draws;
    RandomSource random = draws.source();
    LayerValueSet values = Set(kNaN, 100, 100, inf, -inf, kNaN, inf, kNaN);
    LayerSwitches switches{};
    AIRealMatrix identity = Identity();
    AIPatternStyle style;
    ComputeLayerValues(&values, &switches, kFrontLayer, FrontPattern(), BehindPattern(), &identity, &random,
                       &style);
    // Each NaN and each infinity, positive or negative, becomes 0 in the style.
    for (AIReal placed :
         {style.rotate, style.shiftAngle, style.shiftDist, style.shearAngle, style.shearAxis, style.reflectAngle})
        EXPECT_EQ(placed, 0.0f);
    // Finite extremes pass unchanged: values near the float limit, the subnormal 1e-40 (not
    // flushed to 0) and 360 (not wrapped).
    values = Set(-3.4e38f, 100, 100, 3.4e38f, 1e-40f, -7, 7, 360);
    ComputeLayerValues(&values, &switches, kFrontLayer, FrontPattern(), BehindPattern(), &identity, &random,
                       &style);
    EXPECT_EQ(style.rotate, -3.4e38f);
    EXPECT_EQ(style.shiftAngle, 3.4e38f);
    EXPECT_EQ(style.shiftDist, 1e-40f);
    EXPECT_EQ(style.reflectAngle, 360.0f);
}

// Mode 15 is the last value kept as stored; none of these calls draws.
TEST(LayerBlendMode, StoredModesUpToFifteenAreUsedAsTheyAreWithoutADraw) {
    ScriptedDraws draws;
    RandomSource random = draws.source();
    for (int32_t mode : {0, 1, 7, 15})
        EXPECT_EQ(LayerBlendMode(mode, &random), mode);
    // No list has an entry before the first: a damaged record's negative value is read as Normal.
    for (int32_t mode : {-1, -4194304, std::numeric_limits<int32_t>::min()})
        EXPECT_EQ(LayerBlendMode(mode, &random), 0) << mode;
    EXPECT_EQ(draws.drawn(), 0u);
}

struct BlendCase {
    // The single draw scripted for the random mode.
    AIReal draw;
    // Blend mode expected from that draw.
    int32_t expected;
};

class RandomBlendMode : public ::testing::TestWithParam<BlendCase> {};

// Exactly one draw is taken for the random mode.
TEST_P(RandomBlendMode, OneDrawMapsOntoTheHostModes) {
    ScriptedDraws draws{{GetParam().draw}};
    RandomSource random = draws.source();
    EXPECT_EQ(LayerBlendMode(kRandomBlendMode, &random), GetParam().expected);
    EXPECT_EQ(draws.drawn(), 1u);
}

// Read in twentieths of the draw: the first twentieth (below 0.05) and the last five (0.75 and
// above) give mode 1; twentieths two to fifteen give modes 2 to 15. For example, 0.051 gives 2,
// 0.74 gives 15 and 0.76 gives 1.
INSTANTIATE_TEST_SUITE_P(Draws, RandomBlendMode,
                         ::testing::Values(BlendCase{0.0f, 1}, BlendCase{0.049f, 1}, BlendCase{0.051f, 2},
                                           BlendCase{0.71f, 15}, BlendCase{0.74f, 15}, BlendCase{0.76f, 1},
                                           BlendCase{0.9999999f, 1}));

// Each draw sits in the middle of one twentieth, 0.025 up to 0.975, so the twenty runs cover the
// whole range once. The ASSERTs keep the index within seen before it is incremented.
TEST(LayerBlendMode, RandomModesNeverNormalAndMultiplySixTimesInTwenty) {
    std::vector<int> seen(16, 0);
    for (int k = 0; k < 20; ++k) {
        ScriptedDraws draws{{(static_cast<AIReal>(k) + 0.5f) / 20.0f}};
        RandomSource random = draws.source();
        int32_t mode = LayerBlendMode(kRandomBlendMode, &random);
        ASSERT_GE(mode, 0);
        ASSERT_LE(mode, 15);
        ++seen[static_cast<std::size_t>(mode)];
    }
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], 6);
    for (std::size_t mode = 2; mode <= 15; ++mode)
        EXPECT_EQ(seen[mode], 1) << "mode " << mode;
}

// With the switch off, the call returns false, draws nothing and leaves the -1 in opacity. With
// the switch on, it returns true and stores the draw itself, 0.375.
TEST(LayerOpacity, DrawsOnlyWhenTheSwitchIsSet) {
    ScriptedDraws draws{{0.375f}};
    RandomSource random = draws.source();
    AIReal opacity = -1.0f;
    EXPECT_FALSE(LayerOpacity(0, &random, &opacity));
    EXPECT_EQ(draws.drawn(), 0u);
    EXPECT_FLOAT_EQ(opacity, -1.0f);
    EXPECT_TRUE(LayerOpacity(1, &random, &opacity));
    EXPECT_FLOAT_EQ(opacity, 0.375f);
}

// The three draws fill red, green and blue in that order. The kind's stored number is pinned too,
// so a change to the tag's numbering fails here.
TEST(RandomColor, ThreeDrawsRedGreenBlue) {
    ScriptedDraws draws{{0.25f, 0.5f, 0.75f}};
    RandomSource random = draws.source();
    AIColor color = RandomColor(&random);
    EXPECT_EQ(color.kind, kThreeColor);
    EXPECT_EQ(static_cast<int>(color.kind), 5);
    EXPECT_FLOAT_EQ(color.c.rgb.red, 0.25f);
    EXPECT_FLOAT_EQ(color.c.rgb.green, 0.5f);
    EXPECT_FLOAT_EQ(color.c.rgb.blue, 0.75f);
}

// ---- colour modification ----

TEST(ColorModificationModes, WhichPatternsEachModeNames) {
    // Modes 0 to 13 and two values outside the list.
    const std::vector<int32_t> modes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -1};
    // Aligned with modes by index. For example, mode 1 recolours both patterns, 2 only the front
    // one, 3 only the behind one, and 0, 14 and -1 recolour neither.
    const std::vector<bool> front{false, true,  true, false, true, true, false, true,
                                  true,  false, true, true,  true, true, false, false};
    const std::vector<bool> behind{false, true, false, true, true, false, true,  true,
                                   false, true, true,  true, true, true,  false, false};
    for (std::size_t i = 0; i < modes.size(); ++i) {
        EXPECT_EQ(ModeRecoloursFront(modes[i]), front[i]) << "mode " << modes[i];
        EXPECT_EQ(ModeRecoloursBehind(modes[i]), behind[i]) << "mode " << modes[i];
    }
    // Modes 0 and 14 map to no colour change, so mode 14 behaves like mode 0 here as well.
    EXPECT_EQ(ColorChangeForMode(0), kNoColorChange);
    EXPECT_EQ(ColorChangeForMode(14), kNoColorChange);
    EXPECT_EQ(ColorChangeForMode(3), kRandomColorChange);
    EXPECT_EQ(ColorChangeForMode(6), kNegativeColorChange);
    EXPECT_EQ(ColorChangeForMode(8), kJitterColorChange);
    EXPECT_EQ(ColorChangeForMode(13), kChannel4Change);
}

AIColor Gray(AIReal gray) {
    // Value-initialised first, so the union bytes that the kind does not use are 0.
    AIColor color{};
    color.kind = kGrayColor;
    color.c.g.gray = gray;
    return color;
}
AIColor Cmyk(AIReal c, AIReal m, AIReal y, AIReal k) {
    AIColor color{};
    color.kind = kFourColor;
    color.c.f = AIFourColorStyle{c, m, y, k};
    return color;
}
AIColor Rgb(AIReal r, AIReal g, AIReal b) {
    AIColor color{};
    color.kind = kThreeColor;
    color.c.rgb = AIThreeColorStyle{r, g, b};
    return color;
}

// Lists the channels of the three process kinds in storage order. Any other kind gives an empty
// list, which fails the size check against a non-empty expectation.
std::vector<AIReal> Channels(const AIColor& color) {
    switch (color.kind) {
        case kGrayColor:
            return {color.c.g.gray};
        case kFourColor:
            return {color.c.f.cyan, color.c.f.magenta, color.c.f.yellow, color.c.f.black};
        case kThreeColor:
            return {color.c.rgb.red, color.c.rgb.green, color.c.rgb.blue};
        default:
            return {};
    }
}

// The size is asserted first, so the loop never indexes past either vector. The 1e-6 tolerance
// absorbs float rounding such as 1 - 0.7.
void ExpectChannelsNear(const AIColor& color, const std::vector<AIReal>& expected) {
    std::vector<AIReal> actual = Channels(color);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << "channel " << i;
}

struct ChangeCase {
    // Becomes the instance's test name, so it must be unique and contain only letters, digits and
    // underscores.
    const char* name;
    AIColor color;
    ColorChange change;
    // Every scripted draw must be consumed, no more and no fewer.
    std::vector<AIReal> draws;
    std::vector<AIReal> expected;
};

class ModifyFillColorCases : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ModifyFillColorCases, ChangesAndDraws) {
    // Copied from the parameter, so ModifyFillColor can change the colour in place.
    ChangeCase c = GetParam();
    ScriptedDraws draws{c.draws};
    RandomSource random = draws.source();
    EXPECT_TRUE(ModifyFillColor(&c.color, c.change, &random));
    ExpectChannelsNear(c.color, c.expected);
    EXPECT_EQ(draws.drawn(), c.draws.size());
}

// Negative is 1 - x per channel, with CMYK black kept. Jitter takes two draws per channel: the
// first picks the direction, the second sets the amount, 0.2 × draw. So 0.5 with 0.6 and 0.5 gives
// 0.4, and RGB 0.95 up 0.1 clamps to 1.0, 0.5 down 0.05 gives 0.45, and 0.02 down 0.1 clamps to 0.
// Channel changes write the draw into one channel, except channel 4 on gray or RGB, which draws
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ModifyFillColorCases,
    ::testing::Values(
        ChangeCase{"random_gray", Gray(0.3f), kRandomColorChange, {0.9f}, {0.9f}},
        ChangeCase{"random_cmyk",
                   Cmyk(0, 0, 0, 0),
                   kRandomColorChange,
                   {0.1f, 0.2f, 0.3f, 0.4f},
                   {0.1f, 0.2f, 0.3f, 0.4f}},
        ChangeCase{"random_rgb", Rgb(0, 0, 0), kRandomColorChange, {0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}},
        ChangeCase{"negative_gray", Gray(0.25f), kNegativeColorChange, {}, {0.75f}},
        ChangeCase{"negative_cmyk_keeps_black",
                   Cmyk(0.2f, 0.3f, 0.4f, 0.5f),
                   kNegativeColorChange,
                   {},
                   {0.8f, 0.7f, 0.6f, 0.5f}},
        ChangeCase{"negative_rgb", Rgb(0.1f, 0.5f, 1.0f), kNegativeColorChange, {}, {0.9f, 0.5f, 0.0f}},
        // Above 0.5 the channel goes down, at 0.5 and below it goes up, by 0.2 times the second draw.
        ChangeCase{"jitter_gray_down", Gray(0.5f), kJitterColorChange, {0.6f, 0.5f}, {0.4f}},
        ChangeCase{"jitter_gray_half_goes_up", Gray(0.5f), kJitterColorChange, {0.5f, 0.5f}, {0.6f}},
        ChangeCase{"jitter_rgb_clamps_high",
                   Rgb(0.95f, 0.5f, 0.02f),
                   kJitterColorChange,
                   {0.3f, 0.5f, 0.9f, 0.25f, 0.9f, 0.5f},
                   {1.0f, 0.45f, 0.0f}},
        ChangeCase{"jitter_cmyk_all_four",
                   Cmyk(0.5f, 0.5f, 0.5f, 0.5f),
                   kJitterColorChange,
                   {0.0f, 0.5f, 1.0f - 1e-7f, 0.5f, 0.0f, 0.0f, 0.7f, 0.25f},
                   {0.6f, 0.4f, 0.5f, 0.45f}},
        ChangeCase{"channel1_gray", Gray(0.1f), kChannel1Change, {0.7f}, {0.7f}},
        ChangeCase{"channel3_gray", Gray(0.1f), kChannel3Change, {0.7f}, {0.7f}},
        ChangeCase{"channel4_gray_unchanged", Gray(0.1f), kChannel4Change, {}, {0.1f}},
        ChangeCase{
            "channel2_cmyk", Cmyk(0.1f, 0.1f, 0.1f, 0.1f), kChannel2Change, {0.7f}, {0.1f, 0.7f, 0.1f, 0.1f}},
        ChangeCase{
            "channel4_cmyk", Cmyk(0.1f, 0.1f, 0.1f, 0.1f), kChannel4Change, {0.7f}, {0.1f, 0.1f, 0.1f, 0.7f}},
        ChangeCase{"channel3_rgb", Rgb(0.1f, 0.1f, 0.1f), kChannel3Change, {0.7f}, {0.1f, 0.1f, 0.7f}},
        ChangeCase{"channel4_rgb_unchanged", Rgb(0.1f, 0.2f, 0.3f), kChannel4Change, {}, {0.1f, 0.2f, 0.3f}}),
    [](const ::testing::TestParamInfo<ChangeCase>& param) { return std::string(param.param.name); });

// Negation is its own inverse within tolerance and draws nothing.
TEST(ModifyFillColor, NegativeTwiceGivesBackTheColour) {
    ScriptedDraws draws;
    RandomSource random = draws.source();
    AIColor color = Cmyk(0.2f, 0.3f, 0.4f, 0.5f);
    ModifyFillColor(&color, kNegativeColorChange, &random);
    ModifyFillColor(&color, kNegativeColorChange, &random);
    ExpectChannelsNear(color, {0.2f, 0.3f, 0.4f, 0.5f});
}

// Filling every byte with one pattern before setting the kind makes any write visible to memcmp.
// For each of these kinds, each change returns false, leaves all bytes as they were and draws
// nothing.
TEST(ModifyFillColor, OtherKindsStayAndDrawNothing) {
    for (AIColorTag kind : {kPattern, kCustomColor, kGradient, kNoneColor}) {
        ScriptedDraws draws;
        RandomSource random = draws.source();
        AIColor color;
        std::memset(&color, 0x5A, sizeof(color));
        color.kind = kind;
        AIColor before = color;
        for (ColorChange change : {kRandomColorChange, kNegativeColorChange, kJitterColorChange, kChannel1Change})
            EXPECT_FALSE(ModifyFillColor(&color, change, &random));
        EXPECT_EQ(std::memcmp(&color, &before, sizeof(color)), 0) << "kind " << kind;
        EXPECT_EQ(draws.drawn(), 0u);
    }
}

}  // namespace
