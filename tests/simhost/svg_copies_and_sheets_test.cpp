// Reading what cairo, converters from PDF and editors write: <use> copies (of groups, symbols, paths and
// other copies) in patterns and in art, the clips cairo puts around each tile, style sheets and their order
// of precedence; patterns that cannot be used beside ones that can; and files that copy or style without end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/host_error.hpp"
#include "document/document.hpp"
#include "geometry/colour.hpp"
#include "svg/svg_reader.hpp"
#include "svg_read_helpers.hpp"

namespace {

using simhost::Art;
using simhost::ArtKind;
using simhost::Bounds;
using simhost::Document;
using simhost::ObjectId;
namespace svg = simhost::svg;
using svg_read_helpers::allWarnings;
using svg_read_helpers::read;
using svg_read_helpers::refusal;

// One 4 × 4 tile in user space holding a red 2 × 2 square. Many tests put it in their defs so the
// file keeps one pattern that makes a swatch, and only the feature under test can draw warnings or
// a refusal.
const std::string kRedSquares =
    "<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"4\"><rect width=\"2\" height=\"2\" "
    "fill=\"red\"/></pattern>";

// Declares both the SVG and the xlink namespaces, so that href and xlink:href both resolve. The
// body goes after </defs> and outside it, so its shapes become the document's top-level art rather
// than hidden definitions.
std::string svgWith(const std::string& defs, const std::string& body = "") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "width=\"100\" height=\"100\"><defs>" +
           defs + "</defs>" + body + "</svg>";
}

// The first path under art, groups descended.
const Art& firstPath(const Document& doc, ObjectId id) {
    // The id must name art, since the pointer is used without a check. Only the front child of
    // each group is followed, so each group on the way needs at least one child, and later
    // children are never looked at.
    const Art* art = doc.art(id);
    while (art->kind == ArtKind::Group)
        art = doc.art(art->children.front());
    return *art;
}

std::string fillHex(const Document& doc, ObjectId id) {
    // Gives the fill colour as text such as "#ff0000", so cases can compare colours as strings.
    // Because it goes through firstPath, a group or a copy reports its first path's fill.
    return simhost::geometry::hexColour(firstPath(doc, id).pathStyle.fill.color);
}

// Art's bounds in SVG's coordinates (y down), rounded, as "left top right bottom".
std::string svgBounds(const Document& doc, ObjectId id) {
    // The bounds are optional, and art with no bounds prints "(none)" instead of numbers.
    auto b = doc.bounds(id);
    if (!b)
        return "(none)";
    // Four "%g" numbers fit easily in 96 bytes, and snprintf cuts the text short rather than
    // writing past the buffer.
    char text[96];
    // Rounds to hundredths, so float noise such as 19.9999 prints as 20 and the expected strings
    // stay short.
    auto shown = [](float v) { return std::round(v * 100) / 100 + 0.0; };  // no "-0"
    // Negating top and bottom turns the document's y-up values back into SVG's y-down. A square at
    // SVG y 0..20 is held with top 0 and bottom −20, and prints as "0 … 20".
    std::snprintf(text, sizeof text, "%g %g %g %g", shown(b->left), shown(-b->top), shown(b->right),
                  shown(-b->bottom));
    return text;
}

// A document as cairo's SVG surface writes one (pycairo, CairoSVG, pdftocairo): each pattern's tile a <g> in
// <defs> clipped to the tile, the pattern a <use> of it under the pattern's matrix, the page a clipped group.
const std::string kCairoShaped =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"200\" "
    "height=\"100\" viewBox=\"0 0 200 100\" version=\"1.1\">\n"
    "<defs>\n"
    "<clipPath id=\"clip1\">\n  <rect x=\"0\" y=\"0\" width=\"20\" height=\"20\"/>\n</clipPath>\n"
    "<g id=\"surface5\" clip-path=\"url(#clip1)\">\n"
    "<path style=\"fill-rule:nonzero;fill:rgb(100%,0%,0%);fill-opacity:1;stroke:none;\" d=\"M 0 0 L 10 0 L 10 10 "
    "L 0 10 Z M 0 0 \"/>\n"
    "<path style=\"fill:none;stroke-width:1;stroke-linecap:butt;stroke-linejoin:miter;stroke:rgb(0%,0%,100%);"
    "stroke-opacity:1;stroke-miterlimit:10;\" d=\"M 0 20 L 20 0 \"/>\n"
    "</g>\n"
    "<pattern id=\"pattern0\" patternUnits=\"userSpaceOnUse\" width=\"20\" height=\"20\" "
    "patternTransform=\"matrix(1,0,0,1,5,5)\">\n<use xlink:href=\"#surface5\"/>\n</pattern>\n"
    "<clipPath id=\"clip2\">\n  <path d=\"M 0 0 L 200 0 L 200 100 L 0 100 Z M 0 0 \"/>\n</clipPath>\n"
    "</defs>\n"
    "<g id=\"surface1\" clip-path=\"url(#clip2)\">\n"
    "<rect x=\"0\" y=\"0\" width=\"200\" height=\"100\" style=\"fill:url(#pattern0);stroke:none;\"/>\n"
    "</g>\n"
    "</svg>\n";

TEST(SvgCopies, ACairoShapedDocumentMakesItsSwatchFromTheCopiedTile) {
    // Works on the whole ReadResult, not just the document, because the end of the test checks its
    // warnings as well.
    auto result = read(kCairoShaped);
    const Document& doc = result.document;
    // Only "pattern0" becomes a swatch. The clipped group "surface5" in <defs> is copied art, not
    // a pattern.
    ASSERT_EQ(doc.patterns().size(), 1u);
    const auto& swatch = doc.patterns()[0];
    // The pattern has no label, so its id becomes the swatch's name.
    EXPECT_EQ(swatch.name, "pattern0");
    // The tile is 20 wide, from the pattern's width attribute. The clip around the tile's group is
    // the same 0..20 square.
    EXPECT_FLOAT_EQ(swatch.tile.right - swatch.tile.left, 20);
    // The tile's art: the <use> of the clipped group, holding the red square and the blue line.
    EXPECT_EQ(svgBounds(doc, swatch.art), "0 0 20 20");
    // firstPath goes down through the copy and the clipped group to the first path, the square
    // whose fill is rgb(100%,0%,0%).
    EXPECT_EQ(fillHex(doc, swatch.art), "#ff0000");
    // The page's rectangle is filled with the swatch under the pattern's matrix.
    ASSERT_EQ(doc.topLevelArt().size(), 1u);
    const Art& page = firstPath(doc, doc.topLevelArt()[0]);
    EXPECT_EQ(page.pathStyle.fill.color.kind, kPattern);
    // The 5 is the translation in patternTransform's matrix(1,0,0,1,5,5).
    EXPECT_FLOAT_EQ(page.pathStyle.fill.color.c.p.transform.tx, 5);
    // Both clips cut nothing away (one is the tile, the other the page): nothing to say.
    EXPECT_TRUE(result.warnings.empty()) << allWarnings(result);
}

TEST(SvgCopies, CopiesArePlacedAndStyledAsTheUseSays) {
    // Each case gives the expected bounds of the first top-level art, in SVG coordinates as
    // svgBounds prints them, and the fill of its first path.
    struct Case {
        const char* what;
        std::string defs, body;
        std::string bounds, fill;
    };
    // Worked cases follow. In "under the use's transform", x=1 moves the rect to 1..11 before
    // scale(2), which gives 2..22 by 0..10. For the group, the circle's −5..5 moved by 5 and then
    // by x=10 gives 10..20. The symbol's 10 × 10 viewBox fills 40 × 40, so it scales by 4 and sits
    // at 10..50. In the copy of a copy, the offsets 3 and 4 add up to x 7..9.
    const Case cases[] = {
        {"a rect moved by x and y", "<rect id=\"r\" width=\"10\" height=\"5\" fill=\"red\"/>",
         "<use href=\"#r\" x=\"20\" y=\"30\"/>", "20 30 30 35", "#ff0000"},
        {"under the use's transform, then moved", "<rect id=\"r\" width=\"10\" height=\"5\"/>",
         "<use xlink:href=\"#r\" x=\"1\" transform=\"scale(2)\"/>", "2 0 22 10", "#000000"},
        {"a group with its own transform", "<g id=\"g\" transform=\"translate(5 5)\"><circle r=\"5\"/></g>",
         "<use href=\"#g\" x=\"10\"/>", "10 0 20 10", "#000000"},
        {"a copy inherits the use's fill, not its original place's",
         "<g fill=\"green\"><path id=\"d\" d=\"M0 0h4v4z\"/></g>", "<use href=\"#d\" fill=\"blue\"/>", "0 0 4 4",
         "#0000ff"},
        {"the original's own fill wins over the use's", "<rect id=\"r\" width=\"4\" height=\"4\" fill=\"red\"/>",
         "<use href=\"#r\" fill=\"blue\"/>", "0 0 4 4", "#ff0000"},
        {"a symbol fitted by its viewBox into the use's size",
         "<symbol id=\"s\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\" fill=\"hsl(120,100%,25%)\"/>"
         "</symbol>",
         "<use href=\"#s\" x=\"10\" y=\"10\" width=\"40\" height=\"40\"/>", "10 10 50 50", "#008000"},
        {"a copy of a copy, each moved",
         "<rect id=\"r\" width=\"2\" height=\"2\"/><use id=\"u\" href=\"#r\" x=\"3\"/>",
         "<use href=\"#u\" x=\"4\" y=\"1\"/>", "7 1 9 3", "#000000"},
        {"an original outside <defs> drawn twice", "",
         "<rect id=\"r\" width=\"2\" height=\"2\"/><use href=\"#r\" "
         "x=\"10\"/>",
         "0 0 2 2", "#000000"},
    };
    for (const Case& c : cases) {
        // kRedSquares goes in front of each case's defs so pattern "p" exists. The case's own
        // shapes do not fill with it.
        auto result = read(svgWith(kRedSquares + c.defs, c.body));
        const Document& doc = result.document;
        // An ASSERT failure leaves the whole test, so the cases after a failed one go unchecked.
        ASSERT_FALSE(doc.topLevelArt().empty()) << c.what << "\n" << allWarnings(result);
        ObjectId first = doc.topLevelArt().front();
        EXPECT_EQ(svgBounds(doc, first), c.bounds) << c.what;
        EXPECT_EQ(fillHex(doc, first), c.fill) << c.what;
        // A copy that resolves must not add any warning.
        EXPECT_EQ(allWarnings(result), "") << c.what;
    }
    // The last case draws the original and its copy.
    auto twice =
        read(svgWith(kRedSquares, "<rect id=\"r\" width=\"2\" height=\"2\"/><use href=\"#r\" x=\"10\"/>"));
    // The rect outside <defs> is drawn itself, and then again as its copy: two top-level art.
    ASSERT_EQ(twice.document.topLevelArt().size(), 2u);
    // The copy is the second art, moved by x=10 to 10..12.
    EXPECT_EQ(svgBounds(twice.document, twice.document.topLevelArt()[1]), "10 0 12 2");
}

TEST(SvgCopies, UsesThatReferToNothingAndClipsThatCutAreSaidSo) {
    // A <use> that points into another file counts as referring to nothing in this file, just like
    // "#nothing". The clip "gone" does not exist at all.
    auto result = read(svgWith(kRedSquares + "<clipPath id=\"round\"><circle r=\"3\"/></clipPath>"
                                             "<clipPath id=\"small\"><rect width=\"1\" height=\"1\"/></clipPath>",
                               "<use href=\"#nothing\"/><use href=\"elsewhere.svg#r\"/>"
                               "<rect width=\"4\" height=\"4\" clip-path=\"url(#round)\"/>"
                               "<rect width=\"4\" height=\"4\" clip-path=\"url(#small)\"/>"
                               "<rect width=\"4\" height=\"4\" clip-path=\"url(#gone)\"/>"));
    std::string all = allWarnings(result);
    // Warnings are grouped by kind with a count, so both dangling copies share one sentence.
    EXPECT_NE(all.find("left out 2 <use> elements that refer to nothing in the file"), std::string::npos) << all;
    // The square clipped to a smaller square is that square; the circle cuts it where it cannot be shown, and
    // a clip path that is not in the file cannot be known.
    EXPECT_NE(all.find("left out 2 clip paths (drawn unclipped)"), std::string::npos) << all;
    // The two copies are left out and the three rects stay, two of them drawn unclipped.
    ASSERT_EQ(result.document.topLevelArt().size(), 3u);
    // The second rect is cut by the 1 × 1 clip, which the document can show as a 1 × 1 square.
    EXPECT_EQ(svgBounds(result.document, result.document.topLevelArt()[1]), "0 0 1 1");
}

// cairo writes a shape filled with a pattern as a rectangle filled with it, clipped to the shape (a circle
// here, under the clip path's own transform): that is the shape, so filled.
TEST(SvgCopies, ARectangleClippedToAShapeIsThatShape) {
    // The four curves draw a circle of radius 10 around (20,20). The clip path's translate(5 0)
    // moves it to centre (25,20), so it spans x 15..35 and y 10..30. The 40 × 40 rectangle covers
    // all of that.
    auto result = read(
        svgWith(kRedSquares + "<clipPath id=\"round\" transform=\"translate(5 0)\"><path d=\"M 30 20 C 30 25.5 "
                              "25.5 30 20 30 C 14.5 30 10 25.5 10 20 C 10 14.5 14.5 10 20 10 C 25.5 10 30 14.5 "
                              "30 20\"/></clipPath>",
                "<g clip-path=\"url(#round)\" clip-rule=\"nonzero\"><path style=\"stroke:none;fill:url(#p)\" "
                "d=\"M 0 0 L 40 0 L 40 40 L 0 40 Z M 0 0\"/></g>"));
    ASSERT_EQ(result.document.topLevelArt().size(), 1u);
    // The result has the circle's bounds, not the rectangle's.
    EXPECT_EQ(svgBounds(result.document, result.document.topLevelArt()[0]), "15 10 35 30");
    EXPECT_EQ(firstPath(result.document, result.document.topLevelArt()[0]).pathStyle.fill.color.kind, kPattern);
    // The clip is taken in whole as the shape, so nothing is left out and there is nothing to warn
    // about.
    EXPECT_TRUE(result.warnings.empty()) << allWarnings(result);
    // A rectangle that does not cover the whole clip is cut somewhere the document cannot show: said so.
    auto partly =
        read(svgWith(kRedSquares + "<clipPath id=\"round\"><circle cx=\"20\" cy=\"20\" r=\"10\"/></clipPath>",
                     "<rect width=\"25\" height=\"40\" fill=\"url(#p)\" clip-path=\"url(#round)\"/>"));
    // The rect ends at x=25, but the circle reaches x=30, so the rect's edge cuts the circle and
    // the clip cannot be held.
    EXPECT_NE(allWarnings(partly).find("left out 1 clip path"), std::string::npos) << allWarnings(partly);
}

TEST(SvgCopies, CopiesWithoutEndAreRefusedNamingWhatLoops) {
    struct Case {
        const char* what;
        std::string text;
        std::string words;
    };
    std::string chain;
    // Builds a chain of 300 copies, u0 → u1 → … → u300, which is past the 200-level limit named in
    // the expected words.
    for (int i = 0; i < 300; ++i)
        chain += "<use id=\"u" + std::to_string(i) + "\" href=\"#u" + std::to_string(i + 1) + "\"/>";
    // The chain ends in a real rect, so the refusal comes from its depth, not from a reference to
    // nothing.
    chain += "<rect id=\"u300\" width=\"1\" height=\"1\"/>";
    // Nine levels that each copy the level below ten times: a thousand million squares from a few lines.
    std::string laughs = "<rect id=\"l0\" width=\"1\" height=\"1\"/>";
    // Level k is a group of ten copies of level k−1. The sum must be refused by counting copies
    // before they are all made.
    for (int level = 1; level <= 9; ++level) {
        laughs += "<g id=\"l" + std::to_string(level) + "\">";
        for (int i = 0; i < 10; ++i)
            laughs += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
        laughs += "</g>";
    }
    // In "its own group", "inner" sits inside "g" and copies "g", so "g" would contain itself. In
    // "through others", a copies b, b holds c, and c copies a; the message traces the path from a.
    // The pattern case has no kRedSquares, yet it is still refused for the loop inside the
    // pattern.
    const Case cases[] = {
        {"itself", svgWith(kRedSquares, "<use id=\"me\" href=\"#me\"/>"),
         "its <use> element \"me\" refers to itself (through \"#me\")"},
        {"its own group",
         svgWith(kRedSquares,
                 "<g id=\"g\"><rect width=\"1\" height=\"1\"/><use id=\"inner\" "
                 "href=\"#g\"/></g>"),
         "its <use> element \"inner\" refers to itself (through \"#g\")"},
        {"through others",
         svgWith(kRedSquares + "<use id=\"a\" href=\"#b\"/><g id=\"b\"><use id=\"c\" href=\"#a\"/></g>",
                 "<use id=\"start\" href=\"#a\"/>"),
         "its <use> element \"a\" refers to itself through others (\"a\" → \"c\" → \"a\")"},
        {"inside a pattern",
         svgWith("<pattern id=\"q\" patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"4\"><use id=\"x\" "
                 "href=\"#x\"/></pattern>"),
         "its <use> element \"x\" refers to itself"},
        {"a long chain", svgWith(kRedSquares + chain, "<use href=\"#u0\"/>"),
         "its <use> elements copy each other deeper than 200 levels"},
        {"copies of copies", svgWith(kRedSquares + laughs, "<use href=\"#l9\"/>"),
         "its <use> elements copy more than 100000 elements"},
    };
    for (const Case& c : cases) {
        // refusal gives back the exception text, or "(read)". Every refusal begins with the file
        // name that read passes in.
        std::string message = refusal(c.text);
        EXPECT_TRUE(message.starts_with("test.svg: ")) << c.what << ": " << message;
        EXPECT_NE(message.find(c.words), std::string::npos) << c.what << ": " << message;
    }
}

// As our own designs are written: a shape with a blend mode and an opacity holds them in its paint fields, as
// the host keeps them; a group has nowhere to hold one and says so.
TEST(SvgCopies, BlendModesOfShapesGoIntoTheirPaintFields) {
    // There are three top-level art. A pattern-filled path has opacity 0.5 and colour-burn. A
    // group has multiply. A rect has plus-darker, a mode this reader does not know.
    auto result = read(svgWith(kRedSquares,
                               "<path d=\"M0 0h4v4z\" fill=\"url(#p)\" opacity=\"0.5\" "
                               "style=\"mix-blend-mode:color-burn\"/>"
                               "<g style=\"mix-blend-mode:multiply\"><rect width=\"1\" height=\"1\"/></g>"
                               "<rect width=\"1\" height=\"1\" style=\"mix-blend-mode:plus-darker\"/>"));
    const Document& doc = result.document;
    ASSERT_EQ(doc.topLevelArt().size(), 3u);
    const Art& blended = *doc.art(doc.topLevelArt()[0]);
    // The art's own opacity stays 1, because the 0.5 moved into the paint field along with the
    // blend mode.
    EXPECT_FLOAT_EQ(blended.opacity, 1.0f);
    auto fields = doc.effectiveFields(blended);
    // A single paint field holds the pattern fill, its mode and its opacity together.
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].color.kind, kPattern);
    EXPECT_EQ(fields[0].mode, 7);  // colour burn, as the host numbers its modes
    EXPECT_EQ(fields[0].opacity, 0.5f);
    std::string all = allWarnings(result);
    // The group keeps its rect, but its multiply mode is dropped with a warning.
    EXPECT_NE(all.find("left out 1 blend mode of a group or a copy"), std::string::npos) << all;
    // The plain rect's unknown mode is dropped as well, with a sentence of its own kind.
    EXPECT_NE(all.find("left out 1 blend mode this reader does not know"), std::string::npos) << all;
}

TEST(SvgPatterns, APatternThatCannotBeUsedIsLeftOutNamedWhileTheOthersMakeSwatches) {
    struct Case {
        const char* what;
        std::string bad;
        std::string words;
    };
    // Each bad pattern comes before kRedSquares, so "p" is still read after it and must still make
    // the only swatch. A missing width counts as a tile of no size. The two loop patterns each
    // point at the other and have no tile of their own.
    const Case cases[] = {
        {"a tile of no size",
         "<pattern id=\"flat\" patternUnits=\"userSpaceOnUse\" width=\"0\" height=\"4\"><rect width=\"1\" "
         "height=\"1\"/></pattern>",
         "left out the pattern \"flat\", which has a tile of no size"},
        {"a tile without a width",
         "<pattern id=\"flat\" patternUnits=\"userSpaceOnUse\" height=\"4\"><rect width=\"1\" height=\"1\"/>"
         "</pattern>",
         "left out the pattern \"flat\", which has a tile of no size"},
        {"a width that is no length",
         "<pattern id=\"odd\" patternUnits=\"userSpaceOnUse\" width=\"4furlongs\" height=\"4\"><rect width=\"1\" "
         "height=\"1\"/></pattern>",
         "left out the pattern \"odd\", which its width is no length"},
        {"a broken viewBox",
         "<pattern id=\"vb\" patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"4\" viewBox=\"0 0 0 4\"><rect "
         "width=\"1\" height=\"1\"/></pattern>",
         "left out the pattern \"vb\", which has a viewBox that is not four numbers"},
        {"empty", "<pattern id=\"empty\" patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"4\"/>",
         "left out the pattern \"empty\", which draws nothing"},
        {"a reference to a pattern not in the file",
         "<pattern id=\"lost\" href=\"#gone\" patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"4\"/>",
         "left out the pattern \"lost\", which draws nothing"},
        {"patterns that refer to each other in a loop",
         "<pattern id=\"loopA\" href=\"#loopB\"/><pattern id=\"loopB\" xlink:href=\"#loopA\"/>",
         "1 loop of patterns referring to each other (\"loopA\" → \"loopB\" → \"loopA\") (not followed)"},
    };
    for (const Case& c : cases) {
        // The body's rect fills with "p", so only the bad pattern is left out.
        auto result = read(svgWith(c.bad + kRedSquares, "<rect width=\"9\" height=\"9\" fill=\"url(#p)\"/>"));
        ASSERT_EQ(result.document.patterns().size(), 1u) << c.what;
        EXPECT_EQ(result.document.patterns()[0].name, "p") << c.what;
        EXPECT_NE(allWarnings(result).find(c.words), std::string::npos) << c.what << ": " << allWarnings(result);
        // Alone, it leaves nothing to design with: the file is refused, saying why.
        std::string alone = refusal(svgWith(c.bad));
        EXPECT_NE(alone.find("test.svg: "), std::string::npos) << c.what << ": " << alone;
        EXPECT_EQ(alone.find("(read)"), std::string::npos) << c.what;
    }
    // With two unusable patterns and none usable, the refusal names the first one, "flat", and
    // gives the rule its tile breaks.
    EXPECT_NE(refusal(svgWith(cases[0].bad + cases[2].bad))
                  .find("the pattern \"flat\" has a tile of no size: its width and height must be above 0, and no "
                        "other pattern makes a swatch"),
              std::string::npos)
        << refusal(svgWith(cases[0].bad + cases[2].bad));
}

TEST(SvgStyleSheets, RulesMatchAndWinInTheOrderCssGivesThem) {
    struct Case {
        const char* what;
        std::string sheet;
        std::string shape;
        std::string fill;
    };
    // The tag is left open so each case adds its own attributes and "/>".
    const std::string rect = "<rect width=\"1\" height=\"1\" ";
    // In the worked cases, "class=\"ab\"" does not match ".a" because classes match as whole
    // tokens. "rect.a#me" needs every part, and the element lacks class a. Of ".a" and ".b", both
    // one class, the later ".b" wins. "svg > rect" fails when the rect's parent is a <g>. In ".k g
    // > rect", the rect's parent <g> has a <g> parent without class k, so the match needs the
    // outermost group. The rule with a pseudo-class is dropped, and the stroke rule sets no fill,
    // which leaves black.
    const Case cases[] = {
        {"an element selector", "rect { fill: red }", rect + "/>", "#ff0000"},
        {"a class", ".a { fill: hsl(240, 100%, 50%) }", rect + "class=\"b a\"/>", "#0000ff"},
        {"a class the element lacks", ".a { fill: red }", rect + "class=\"ab\"/>", "#000000"},
        {"an id", "#me { fill: lime }", rect + "id=\"me\"/>", "#00ff00"},
        {"a selector list", "circle, .x, rect#me { fill: red }", rect + "id=\"me\"/>", "#ff0000"},
        {"a compound selector that does not match", "rect.a#me { fill: red }", rect + "id=\"me\"/>", "#000000"},
        {"the universal selector", "* { fill: red }", rect + "/>", "#ff0000"},
        {"a sheet rule over a presentation attribute", "rect { fill: red }", rect + "fill=\"blue\"/>", "#ff0000"},
        {"style=\"\" over a sheet rule", "rect { fill: red }", rect + "style=\"fill: blue\"/>", "#0000ff"},
        {"!important over style=\"\"", "rect { fill: red !important }", rect + "style=\"fill: blue\"/>",
         "#ff0000"},
        {"style=\"\" !important over a sheet's !important", "rect { fill: red !important }",
         rect + "style=\"fill: blue !important\"/>", "#0000ff"},
        {"the more specific rule, though earlier", "#me { fill: red } .a { fill: blue } rect { fill: lime }",
         rect + "id=\"me\" class=\"a\"/>", "#ff0000"},
        {"the later of two as specific", ".a { fill: red } .b { fill: blue }", rect + "class=\"b a\"/>",
         "#0000ff"},
        {"a descendant", "g rect { fill: red } svg > rect { fill: blue }", "<g><g>" + rect + "/></g></g>",
         "#ff0000"},
        {"a child combinator that does not hold", "svg > rect { fill: red }", "<g>" + rect + "/></g>", "#000000"},
        {"a child combinator that holds", ".outer > g > rect { fill: red }",
         "<g class=\"outer\"><g>" + rect + "/></g></g>", "#ff0000"},
        {"a descendant that needs the farther ancestor", ".k g > rect { fill: red }",
         "<g class=\"k\"><g><g>" + rect + "/></g></g></g>", "#ff0000"},
        {"inherited from a group the sheet fills", ".c { fill: red }", "<g class=\"c\">" + rect + "/></g>",
         "#ff0000"},
        {"comments, a CDATA section and an at-rule",
         "<![CDATA[ /* a } */ @media print { rect { fill: blue } } "
         "rect { fill: red } ]]>",
         rect + "/>", "#ff0000"},
        {"a pseudo-class is passed over", "rect:hover { fill: red } rect { stroke: blue }", rect + "/>",
         "#000000"},
    };
    for (const Case& c : cases) {
        // The <style> sits in the body, outside <defs>, and it is not art, so the shape is the
        // only top-level art.
        auto result = read(svgWith(kRedSquares, "<style>" + c.sheet + "</style>" + c.shape));
        ASSERT_EQ(result.document.topLevelArt().size(), 1u) << c.what;
        // When no rule applies, the fill is black, "#000000".
        EXPECT_EQ(fillHex(result.document, result.document.topLevelArt()[0]), c.fill) << c.what;
    }
}

TEST(SvgStyleSheets, ASheetStylesPatternsAndSaysWhatItPassesOver) {
    // The sheet is in <defs>, and its ".tile" rule still reaches the rect inside pattern "q". The
    // ":first-child" rule and the @import are the two things passed over.
    auto result = read(svgWith(
        "<style type=\"text/css\">.tile { fill: #123456 } rect:first-child { fill: red } @import url(x.css);"
        "</style><pattern id=\"q\" patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"4\"><rect "
        "class=\"tile\" width=\"2\" height=\"2\"/></pattern>"));
    ASSERT_EQ(result.document.patterns().size(), 1u);
    // Only the class rule applied, so the tile's rect has its colour.
    EXPECT_EQ(fillHex(result.document, result.document.patterns()[0].art), "#123456");
    std::string all = allWarnings(result);
    EXPECT_NE(all.find("left out 1 style rule whose selector this reader does not match"), std::string::npos)
        << all;
    EXPECT_NE(all.find("left out 1 at-rule of a style sheet"), std::string::npos) << all;
    // Only single rules are dropped; the sheet as a whole is still applied, so no sentence says
    // otherwise.
    EXPECT_EQ(all.find("style sheet (its rules"), std::string::npos) << all;
}

TEST(SvgStyleSheets, SheetsOfEndlessRulesAreRefused) {
    std::string million;
    // A million rules, each about sixteen characters. Reserving space up front avoids regrowing
    // the string while it is built.
    million.reserve(16'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        million += ".c" + std::to_string(i) + "{fill:red}";
    // A million selectors is far above the 20000 limit, so the file is refused before any rule is
    // matched.
    EXPECT_NE(refusal(svgWith(kRedSquares, "<style>" + million + "</style>"))
                  .find("its style sheets hold more than 20000 selectors"),
              std::string::npos);
    // Few rules, but each a long chain of descendants tried on every element of a deep file.
    std::string chain = "*";
    // Each selector is 62 universal steps joined by descendant combinators.
    for (int i = 0; i < 60; ++i)
        chain += " *";
    std::string rules;
    // The list of 2000 such selectors and "rect" is 2001 selectors, under the 20000 limit, so the
    // count check alone does not refuse it.
    for (int i = 0; i < 2000; ++i)
        rules += chain + " *, ";
    rules += "rect { fill: red }";
    std::string deep;
    // There are 90 nested groups, under the 100-level nesting limit, around 200 rects. Each
    // element is tried against every long chain.
    for (int i = 0; i < 90; ++i)
        deep += "<g>";
    for (int i = 0; i < 200; ++i)
        deep += "<rect width=\"1\" height=\"1\"/>";
    for (int i = 0; i < 90; ++i)
        deep += "</g>";
    std::string slow = refusal(svgWith(kRedSquares, "<style>" + rules + "</style>" + deep));
    // Here the refusal is for the work of applying the rules, not for their number or the file's
    // depth.
    EXPECT_NE(slow.find("its style sheets would take too long to apply"), std::string::npos) << slow;
}

}  // namespace
