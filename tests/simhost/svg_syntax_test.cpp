// The small languages inside SVG attributes: path data, transforms and colours.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/colour.hpp"
#include "svg/svg_syntax.hpp"

namespace {

namespace svg = simhost::svg;

// The anchors of every subpath, "x,y" each, subpaths separated by " | " and a closed one marked with "Z".
std::string anchors(const svg::PathDataResult& r) {
    // Each anchor prints as "x,y " with its own trailing space, so when one subpath is followed by
    // another there are two spaces before " | ", as the expected "0,0 5,0  | 10,10 20,20 " shows.
    std::string out;
    for (const auto& s : r.subpaths) {
        if (!out.empty())
            out += " | ";
        for (const auto& a : s.anchors) {
            char buffer[64];
            // Rounding to three decimals before %g keeps values computed with floating error
            // short, e.g. an arc handle of 5.52285 prints as 5.523 and 9.9999999 as 10.
            std::snprintf(buffer, sizeof buffer, "%g,%g ", std::round(a.x * 1000) / 1000,
                          std::round(a.y * 1000) / 1000);
            out += buffer;
        }
        // The "Z" follows the last anchor's trailing space, so a closed path ends "10,10 Z".
        if (s.closed)
            out += "Z";
    }
    return out;
}

TEST(SvgPathData, ReadsEveryCommandAbsoluteAndRelative) {
    struct Case {
        const char* d;
        const char* expected;
    };
    const Case cases[] = {
        {"M10 20 L30 40", "10,20 30,40 "},
        {"m10 20 l30 40", "10,20 40,60 "},
        {"M0 0 10 0 10 10z", "0,0 10,0 10,10 Z"},  // a move's further pairs are lines
        {"m0 0 10 0 0 10z", "0,0 10,0 10,10 Z"},
        {"M0,0H10V5h-5v5", "0,0 10,0 10,5 5,5 5,10 "},
        {"M0-1.5.5.5e1", "0,-1.5 0.5,5 "},  // numbers run into each other
        {"M0 0C0 10 10 10 10 0S20 -10 20 0", "0,0 10,0 20,0 "},
        {"M0 0Q5 10 10 0T20 0", "0,0 10,0 20,0 "},
        {"M0 0 A10 10 0 0 1 20 0", "0,0 10,-10 20,0 "},  // a half turn in two quarter curves
        {"M0 0a10 10 0 0120 0", "0,0 10,-10 20,0 "},     // flags without separators
        {"M0 0A0 10 0 0 1 20 0", "0,0 20,0 "},           // a zero radius is a line
        {"M0 0L10 0L10 10L0 0Z", "0,0 10,0 10,10 Z"},    // a last point on the first is the same anchor
        {"M0 0L5 0ZL0 5", "0,0 5,0 Z | 0,0 0,5 "},       // drawing on after a close starts at its start
        {"M0 0L5 0M10 10L20 20", "0,0 5,0  | 10,10 20,20 "},
    };
    // Only anchors are compared here; handles are checked in CurvesKeepTheirHandles.
    for (const Case& c : cases) {
        auto r = svg::parsePathData(c.d);
        EXPECT_EQ(r.error, "") << c.d;
        EXPECT_EQ(anchors(r), c.expected) << c.d;
    }
}

TEST(SvgPathData, CurvesKeepTheirHandles) {
    // S mirrors the previous curve's second handle; T mirrors the previous quadratic control point.
    auto s = svg::parsePathData("M0 0C0 10 10 10 10 0S20 -10 20 0").subpaths.at(0).anchors;
    // Handles are stored in absolute coordinates: S reflects the C's second handle (10,10) through
    // the anchor (10,0), giving an out handle at (10,−10).
    EXPECT_DOUBLE_EQ(s[1].outX, 10);
    EXPECT_DOUBLE_EQ(s[1].outY, -10);
    auto q = svg::parsePathData("M0 0Q5 10 10 0T20 0").subpaths.at(0).anchors;
    // Quadratic control (5, 10) as cubic handles at two thirds of the way.
    EXPECT_NEAR(q[0].outY, 20.0 / 3.0, 1e-9);
    // The end's handle lies two thirds of the way from the end to the control: 0 + 2/3·(10 − 0) =
    // 20/3.
    EXPECT_NEAR(q[1].inY, 20.0 / 3.0, 1e-9);
    EXPECT_NEAR(q[1].outY, -20.0 / 3.0, 1e-9);  // the mirrored control (15, −10)
    // A quarter circle's handles lie at the usual 0.5523 of the radius.
    auto a = svg::parsePathData("M10 0A10 10 0 0 1 0 10").subpaths.at(0).anchors;
    // A quarter turn fits in one cubic, so the arc adds only its end anchor.
    ASSERT_EQ(a.size(), 2u);
    // The arc from (10,0) to (0,10) with radius 10 leaves its start along y by 10 × 0.55228 ≈
    // 5.5228 and reaches its end along x by the same length.
    EXPECT_NEAR(a[0].outY, 5.5228, 1e-3);
    EXPECT_NEAR(a[1].inX, 5.5228, 1e-3);
}

// position is the byte offset into d where the fault was found: "M10" reports 3, the end of the
// text, and the bad large-arc flag '2' in "M0 0 A5 5 0 2 1 9 9" sits at index 12.
TEST(SvgPathData, SaysWhereItBreaks) {
    struct Case {
        const char* d;
        std::size_t position;
        const char* words;
    };
    const Case cases[] = {
        {"L10 10", 0, "must begin with a move"},          {"M10", 3, "number is missing after 'M'"},
        {"M0 0 L10 x", 9, "number is missing after 'L'"}, {"M0 0 K5 5", 5, "'K' is no path command"},
        {"M0 0 A5 5 0 2 1 9 9", 12, "arc flag"},          {"M0 0 Z 5", 7, "a number follows a close"},
        {"M0 0 L1e400 0", 6, "number is missing"},  // too large for a number
    };
    // 1e400 overflows a double, so it is reported as a missing number at the offset of its first
    // digit, 6.
    for (const Case& c : cases) {
        auto r = svg::parsePathData(c.d);
        // Only a phrase of the message is required, while the position must match exactly.
        EXPECT_NE(r.error.find(c.words), std::string::npos) << c.d << ": " << r.error;
        EXPECT_EQ(r.position, c.position) << c.d;
    }
}

TEST(SvgTransform, AllSixFunctionsInListOrder) {
    struct Case {
        const char* text;
        double x, y, expectX, expectY;
    };
    // translate(5) leaves y alone and scale(2) scales both axes. rotate(90 10 10) turns about
    // (10,10): (10,0) lies (0,−10) from the centre, turns to (10,0) and lands at (20,10). matrix(1
    // 2 3 4 5 6) maps (1,1) to (1+3+5, 2+4+6) = (9,12). In a list the right-most function applies
    // first: scaling then translating gives 1·2+10 = 12, and the other order gives (1+10)·2 = 22.
    // Empty text gives the identity.
    const Case cases[] = {
        {"translate(5)", 1, 1, 6, 1},
        {"translate(5, -2)", 1, 1, 6, -1},
        {"scale(2)", 1, 3, 2, 6},
        {"scale(2 -1)", 1, 3, 2, -3},
        {"rotate(90)", 1, 0, 0, 1},
        {"rotate(90 10 10)", 10, 0, 20, 10},
        {"skewX(45)", 0, 2, 2, 2},
        {"skewY(45)", 2, 0, 2, 2},
        {"matrix(1 2 3 4 5 6)", 1, 1, 9, 12},
        {"translate(10,0) scale(2)", 1, 0, 12, 0},  // the right-most applies first
        {"scale(2),translate(10,0)", 1, 0, 22, 0},
        {"", 3, 4, 3, 4},
    };
    for (const Case& c : cases) {
        auto t = svg::parseTransform(c.text);
        // ASSERT stops at a case that reports an error, since its matrix would not be worth
        // applying.
        ASSERT_EQ(t.error, "") << c.text;
        double x, y;
        t.matrix.apply(c.x, c.y, x, y);
        EXPECT_NEAR(x, c.expectX, 1e-9) << c.text;
        EXPECT_NEAR(y, c.expectY, 1e-9) << c.text;
    }
    // Two arguments to rotate, three to matrix, an unknown function, a non-number and an unclosed
    // parenthesis each give a non-empty error.
    for (const char* bad : {"rotate(1 2)", "turn(5)", "translate(a)", "scale(2", "matrix(1 2 3)"})
        EXPECT_NE(svg::parseTransform(bad).error, "") << bad;
}

TEST(SvgColours, EveryWaySvgWritesThem) {
    struct Case {
        const char* text;
        std::string hex;  // as drawn
        AIColorTag kind;
    };
    // hex is the colour as drawn, rounded per channel: 50% of 255 is 127.5 and gives 0x80, and
    // gray(25%) is 63.75 and gives 0x40. kind keeps the model the text named: device-cmyk gives a
    // four-colour value and gray a gray one. Alpha is not part of hex.
    const Case cases[] = {
        {"#f00", "#ff0000", kThreeColor},
        {"#1A2b3C", "#1a2b3c", kThreeColor},
        {"rgb(255, 128, 0)", "#ff8000", kThreeColor},
        {"rgb(100% 50% 0%)", "#ff8000", kThreeColor},
        {"rgba(0,0,255,0.5)", "#0000ff", kThreeColor},
        {"CornflowerBlue", "#6495ed", kThreeColor},
        {"rebeccapurple", "#663399", kThreeColor},
        {"device-cmyk(0 1 1 0)", "#ff0000", kFourColor},
        {"device-cmyk(0%, 0%, 0%, 100%)", "#000000", kFourColor},
        {"gray(25%)", "#404040", kGrayColor},
        {"gray(100)", "#ffffff", kGrayColor},
        // Each sixth of the hue circle, a hue past a full turn or below zero, angle units, gray and light.
        {"hsl(0, 100%, 50%)", "#ff0000", kThreeColor},
        {"hsl(60, 100%, 50%)", "#ffff00", kThreeColor},
        {"hsl(120deg 100% 25%)", "#008000", kThreeColor},
        {"hsl(180, 100%, 50%)", "#00ffff", kThreeColor},
        {"HSL(240, 100%, 50%)", "#0000ff", kThreeColor},
        {"hsl(300, 100%, 50%)", "#ff00ff", kThreeColor},
        {"hsl(420, 100%, 50%)", "#ffff00", kThreeColor},
        {"hsl(-60, 100%, 50%)", "#ff00ff", kThreeColor},
        {"hsl(0.5turn 100% 50%)", "#00ffff", kThreeColor},
        {"hsl(30, 0%, 50%)", "#808080", kThreeColor},
        {"hsl(210, 50%, 75%)", "#9fbfdf", kThreeColor},
        {"hsla(200, 60%, 40%, 0.3)", "#297aa3", kThreeColor},
        {"hsl(200 60% 40% / 30%)", "#297aa3", kThreeColor},
    };
    // The expected hsl values follow the usual conversion, e.g. hsl(210, 50%, 75%): chroma (1 −
    // |2·0.75 − 1|)·0.5 = 0.25, offset 0.75 − 0.125 = 0.625, hue 210 gives (0, 0.125, 0.25) +
    // 0.625 = (0.625, 0.75, 0.875), which is 159, 191, 223 or #9fbfdf.
    for (const Case& c : cases) {
        auto paint = svg::parsePaint(c.text);
        // parsePaint gives an empty result for text it refuses, so this guards the dereferences
        // below.
        ASSERT_TRUE(paint) << c.text;
        ASSERT_EQ(paint->kind, svg::Paint::Kind::Color) << c.text;
        EXPECT_EQ(paint->color.kind, c.kind) << c.text;
        EXPECT_EQ(simhost::geometry::hexColour(paint->color), c.hex) << c.text;
    }
    // "none" gives a paint of kind None, not an empty result.
    EXPECT_EQ(svg::parsePaint("none")->kind, svg::Paint::Kind::None);
    // A url() reference keeps the id without its '#', and colour text after it is a fallback;
    // "url(dots)", which lacks the '#', is refused below.
    auto reference = svg::parsePaint("url(#dots) red");
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->reference, "dots");
    EXPECT_TRUE(reference->hasFallback);
    // The alpha from rgba, hsla or a slash in hsl is kept apart from the colour as a fraction, so
    // 30% becomes 0.3.
    EXPECT_FLOAT_EQ(svg::parsePaint("rgba(0,0,255,0.5)")->alpha, 0.5f);
    EXPECT_FLOAT_EQ(svg::parsePaint("hsla(200, 60%, 40%, 0.3)")->alpha, 0.3f);
    EXPECT_FLOAT_EQ(svg::parsePaint("hsl(200 60% 40% / 30%)")->alpha, 0.3f);
    // None of these gives a paint: too few or non-hex digits, too few arguments, an unknown name,
    // empty text, a hue written as a percentage or a saturation written as an angle.
    for (const char* bad : {"#12", "#ggg", "rgb(1,2)", "notacolour", "url(dots)", "device-cmyk(1 2)", "",
                            "hsl(10, 50%)", "hsl(10%, 50%, 50%)", "hsl(10, 50deg, 50%)"})
        EXPECT_FALSE(svg::parsePaint(bad)) << bad;
}

// applyColourMarker gives the marker's colour only when it matches the fill it sits beside
// exactly.
TEST(SvgColours, OurMarkerCountsOnlyBesideItsOwnColour) {
    AIColor fill = svg::parsePaint("#6b6b6b")->color;
    auto gray = svg::applyColourMarker("gray", fill);
    ASSERT_TRUE(gray);
    EXPECT_EQ(gray->kind, kGrayColor);
    // The gray value counts ink, not light: 0x6b is 107 of 255, so gray = 1 − 107/255 ≈ 0.58.
    EXPECT_NEAR(gray->c.g.gray, 1 - 0x6b / 255.0, 1e-6);

    // The numbers match: cyan 0.85 leaves red 0.15 × 255 ≈ 38 (0x26), magenta 0.15 leaves green
    // 0.85 × 255 ≈ 217 (0xd9), and blue is 255, which is the fill #26d9ff, so the exact CMYK is
    // taken.
    auto exact = svg::applyColourMarker("cmyk 0.85 0.15 0 0", svg::parsePaint("#26d9ff")->color);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->kind, kFourColor);
    EXPECT_FLOAT_EQ(exact->c.f.cyan, 0.85f);

    // An editor changed the fill and kept the marker: the fill wins.
    EXPECT_FALSE(svg::applyColourMarker("cmyk 0.85 0.15 0 0", svg::parsePaint("#00ff00")->color));
    // A single step in one channel already counts as a different fill, so the marker is ignored.
    EXPECT_FALSE(svg::applyColourMarker("gray", svg::parsePaint("#6b6b6c")->color));
    // A lab marker is refused even beside the fill it was tried with.
    EXPECT_FALSE(svg::applyColourMarker("lab 1 2 3", fill));
}

TEST(SvgLengths, UnitsAndStyleDeclarations) {
    // A bare number is taken as is; an inch is 96 and a point 96/72, so 72pt is also 96.
    EXPECT_DOUBLE_EQ(*svg::parseLength("12"), 12);
    EXPECT_DOUBLE_EQ(*svg::parseLength("1in"), 96);
    EXPECT_DOUBLE_EQ(*svg::parseLength("72pt"), 96);
    // The second argument is what a percentage is taken of: 50% of 40 is 20.
    EXPECT_DOUBLE_EQ(*svg::parseLength("50%", 40), 20);
    EXPECT_FALSE(svg::parseLength("12em"));
    EXPECT_FALSE(svg::parseLength("nan"));
    // Comments are dropped, property names lower-cased and values trimmed; empty declarations and
    // "bad", which has no colon, are skipped, and a trailing "!important" is stripped from the
    // value.
    auto declarations =
        svg::parseStyleDeclarations("fill: red ;/* note */ Stroke-Width:2;; bad ; opacity:.5 !important");
    ASSERT_EQ(declarations.size(), 3u);
    EXPECT_EQ(declarations[0], (std::pair<std::string, std::string>{"fill", "red"}));
    EXPECT_EQ(declarations[1], (std::pair<std::string, std::string>{"stroke-width", "2"}));
    EXPECT_EQ(declarations[2], (std::pair<std::string, std::string>{"opacity", ".5"}));
    // parseDeclarationBlock keeps the priority as a flag, matching "!" and "important" in any case
    // and with spaces between them.
    auto flagged = svg::parseDeclarationBlock("fill: red ! IMPORTANT; stroke: blue; opacity:.5!important");
    ASSERT_EQ(flagged.size(), 3u);
    EXPECT_EQ(flagged[0].value, "red");
    EXPECT_TRUE(flagged[0].important);
    EXPECT_FALSE(flagged[1].important);
    EXPECT_EQ(flagged[2].value, ".5");
    EXPECT_TRUE(flagged[2].important);
}

TEST(SvgNumberLists, SeparatorsSignsAndRefusals) {
    // viewBox, points and the like: any text that is not all numbers gives none at all.
    struct Case {
        const char* text;
        std::vector<double> expected;
    };
    // Commas and any whitespace separate numbers, and a sign or a second dot starts a new one. A
    // word, an infinite or NaN value, a number too large for a double or a semicolon makes the
    // whole list empty.
    const Case cases[] = {
        {"0 0 100 50", {0, 0, 100, 50}},
        {"1,2\t3\n4", {1, 2, 3, 4}},
        {" 125.9-1.2 ", {125.9, -1.2}},
        {".5.5", {0.5, 0.5}},
        {"+1 +2", {1, 2}},
        {"1e2,3", {100, 3}},
        {"", {}},
        {" , ", {}},
        {"1 x", {}},
        {"1 inf", {}},
        {"1 nan", {}},
        {"1e400", {}},
        {"1;2", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(svg::parseNumberList(c.text), c.expected) << c.text;
}

}  // namespace
