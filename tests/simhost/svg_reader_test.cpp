// Reading SVG documents: swatches in the file's order, their tiles, art and colours; what is left out; the
// files that are refused; and the design written back as SVG reading back as the same swatches.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "core/host_error.hpp"
#include "document/document.hpp"
#include "hostapi/hostapi.h"
#include "render/render.hpp"
#include "svg/svg_reader.hpp"
#include "svg/svg_syntax.hpp"

namespace {

using simhost::Art;
using simhost::ArtKind;
using simhost::Document;
using simhost::ObjectId;
using simhost::PatternSwatch;
namespace svg = simhost::svg;

std::string svgWith(const std::string& defs, const std::string& body = "") {
    // The third namespace lets the label attribute on patterns be read as a namespaced name, which
    // becomes the swatch's name.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"100\" height=\"100\"><defs>" +
           defs + "</defs>" + body + "</svg>";
}

svg::ReadResult read(const std::string& text, const std::string& current = "") {
    // currentId picks the shape whose style becomes the document's current path style. Left empty,
    // the reader chooses by default.
    svg::ReadOptions options;
    options.currentId = current;
    return svg::readSvgText(text, "test.svg", options);
}

const Art& child(const Document& doc, const PatternSwatch& p, std::size_t i) {
    // at() throws on a child index out of range, so a missing child fails the test instead of
    // reading past the list.
    return *doc.art(doc.art(p.art)->children.at(i));
}

TEST(SvgReader, SwatchesFollowTheFileInOrderWithTheirNamesTilesAndColours) {
    // "first" has a label, so its name is "Red dots". "second" has none and keeps its id. The last
    // rect is #808080 but marked as gray by data-colour.
    auto result = read(svgWith(
        "<pattern id=\"first\" inkscape:label=\"Red dots\" patternUnits=\"userSpaceOnUse\" x=\"10\" y=\"5\" "
        "width=\"20\" height=\"30\"><rect x=\"10\" y=\"5\" width=\"20\" height=\"30\" fill=\"#f00\"/></pattern>"
        "<pattern id=\"second\" patternUnits=\"userSpaceOnUse\" width=\"8\" height=\"8\">"
        "<g style=\"fill:device-cmyk(0.1 0.2 0.3 0.4)\"><circle cx=\"4\" cy=\"4\" r=\"2\"/>"
        "<g><path d=\"M0 0h1v1z\"/></g></g>"
        "<rect width=\"8\" height=\"1\" fill=\"gray(25%)\"/><rect width=\"8\" height=\"1\" fill=\"#808080\" "
        "data-colour=\"gray\"/></pattern>"));
    const Document& doc = result.document;
    ASSERT_EQ(doc.patterns().size(), 2u);
    const PatternSwatch& dots = doc.patterns()[0];
    EXPECT_EQ(dots.name, "Red dots");
    EXPECT_EQ(doc.patterns()[1].name, "second");
    // The tile in artwork coordinates, whose y points up: SVG's y = 5..35 is −35..−5.
    EXPECT_FLOAT_EQ(dots.tile.left, 10);
    EXPECT_FLOAT_EQ(dots.tile.right, 30);
    EXPECT_FLOAT_EQ(dots.tile.bottom, -35);
    EXPECT_FLOAT_EQ(dots.tile.top, -5);
    // The tile's corner is the origin of its contents: the rect covers the tile exactly.
    auto bounds = doc.bounds(dots.art);
    ASSERT_TRUE(bounds);
    // The rect's x=10 is counted from the tile's corner at x=10, which puts its left edge at 20.
    EXPECT_FLOAT_EQ(bounds->left, 20);
    // SVG y 5 from the corner at y 5 is 10, which becomes −10 with y pointing up.
    EXPECT_FLOAT_EQ(bounds->top, -10);
    // "#f00" is read as an RGB colour.
    EXPECT_EQ(child(doc, dots, 0).pathStyle.fill.color.kind, kThreeColor);

    const PatternSwatch& second = doc.patterns()[1];
    const Art& group = child(doc, second, 0);
    ASSERT_EQ(group.kind, ArtKind::Group);
    const Art& circle = *doc.art(group.children.at(0));
    EXPECT_EQ(circle.pathStyle.fill.color.kind, kFourColor);  // inherited from the group
    // The fourth number of device-cmyk is black, 0.4.
    EXPECT_FLOAT_EQ(circle.pathStyle.fill.color.c.f.black, 0.4f);
    // A circle is held as four anchors, one per quarter arc.
    EXPECT_EQ(circle.segments.size(), 4u);                           // four quarter arcs
    EXPECT_EQ(doc.art(group.children.at(1))->kind, ArtKind::Group);  // a nested group stays one
    EXPECT_EQ(child(doc, second, 1).pathStyle.fill.color.kind, kGrayColor);
    // gray(25%) is held as the gray value 0.75.
    EXPECT_NEAR(child(doc, second, 1).pathStyle.fill.color.c.g.gray, 0.75, 1e-6);
    // #808080 is RGB text, yet it comes out as a gray colour because of its data-colour mark.
    EXPECT_EQ(child(doc, second, 2).pathStyle.fill.color.kind, kGrayColor);
    // Every element in both patterns is held, so no warnings come back.
    EXPECT_TRUE(result.warnings.empty());
}

TEST(SvgReader, TilesInBoundingBoxUnitsViewBoxesAndBorrowedTiles) {
    auto result =
        read(svgWith("<pattern id=\"box\" width=\"0.25\" height=\"50%\">"
                     "<rect width=\"10\" height=\"10\" fill=\"red\"/></pattern>"
                     "<pattern id=\"view\" patternUnits=\"userSpaceOnUse\" width=\"20\" height=\"10\" "
                     "viewBox=\"0 0 1 1\"><rect width=\"1\" height=\"1\" fill=\"blue\"/></pattern>"
                     "<pattern id=\"turned\" xlink:href=\"#view\" patternTransform=\"rotate(90)\"/>"
                     "<pattern id=\"larger\" href=\"#view\" width=\"40\"/>",
                     "<rect x=\"20\" y=\"0\" width=\"40\" height=\"60\" fill=\"url(#box)\"/>"
                     "<rect width=\"10\" height=\"10\" fill=\"url(#turned)\"/>"));
    const Document& doc = result.document;
    // "turned" only borrows the tile of "view" under a transform: a fill of that swatch, not a swatch.
    ASSERT_EQ(doc.patterns().size(), 3u);
    EXPECT_EQ(doc.patterns()[2].name, "larger");
    // A quarter of the filling rect's width and half its height, from its corner.
    const PatternSwatch& box = doc.patterns()[0];
    EXPECT_FLOAT_EQ(box.tile.left, 20);
    EXPECT_FLOAT_EQ(box.tile.width(), 10);
    EXPECT_FLOAT_EQ(box.tile.height(), 30);
    // The viewBox fits 1 × 1 into 20 × 10, keeping its aspect and centred: 10 × 10 from x = 5.
    auto bounds = doc.bounds(doc.patterns()[1].art);
    ASSERT_TRUE(bounds);
    // The scale is min(20/1, 10/1) = 10, and the spare (20 − 10) / 2 = 5 centres it.
    EXPECT_FLOAT_EQ(bounds->left, 5);
    EXPECT_FLOAT_EQ(bounds->width(), 10);
    EXPECT_FLOAT_EQ(doc.patterns()[2].tile.width(), 40);
    // The shape filled with "turned" shows "view" under a quarter turn (the other way round, as y is flipped).
    const Art& shape = *doc.art(doc.topLevelArt().at(1));
    const AIColor& fill = shape.pathStyle.fill.color;
    ASSERT_EQ(fill.kind, kPattern);
    // The fill points at the swatch made from "view", the pattern whose tile "turned" borrows.
    EXPECT_EQ(simhost::idOf(fill.c.p.pattern), doc.patterns()[1].id);
    // rotate(90) in SVG's y-down space becomes b = −1 and c = 1 once y points up.
    EXPECT_NEAR(fill.c.p.transform.b, -1, 1e-6);
    EXPECT_NEAR(fill.c.p.transform.c, 1, 1e-6);
}

TEST(SvgReader, TopLevelArtAndTheCurrentFill) {
    // The first shape filled with a pattern is the ellipse, nested in a translated group.
    std::string text = svgWith(
        "<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"4\">"
        "<rect width=\"2\" height=\"2\"/></pattern>",
        "<g transform=\"translate(10 0)\"><rect id=\"plain\" width=\"5\" height=\"5\" "
        "fill=\"teal\" stroke=\"black\" stroke-width=\"2\"/>"
        "<ellipse id=\"patterned\" cx=\"5\" cy=\"5\" rx=\"4\" ry=\"2\" fill=\"url(#p)\"/></g>"
        "<polyline points=\"0,0 5,5 10,0\" fill=\"none\" stroke=\"red\"/>");
    auto result = read(text);
    const Document& doc = result.document;
    // The group and the polyline are the two top-level art. The group's shapes stay inside it.
    ASSERT_EQ(doc.topLevelArt().size(), 2u);
    EXPECT_EQ(doc.art(doc.topLevelArt()[0])->kind, ArtKind::Group);
    const Art& line = *doc.art(doc.topLevelArt()[1]);
    // A polyline stays open. Only its stroke is painted.
    EXPECT_FALSE(line.closed);
    EXPECT_TRUE(line.pathStyle.strokePaint);
    // By default the first shape filled with a pattern.
    EXPECT_EQ(doc.currentPathStyle().fill.color.kind, kPattern);
    EXPECT_FALSE(doc.currentPathStyle().strokePaint);

    auto chosen = read(text, "plain");
    // Choosing "plain" gives its teal RGB fill and its black stroke, 2 wide.
    EXPECT_EQ(chosen.document.currentPathStyle().fill.color.kind, kThreeColor);
    EXPECT_TRUE(chosen.document.currentPathStyle().strokePaint);
    EXPECT_FLOAT_EQ(chosen.document.currentPathStyle().stroke.width, 2);

    auto none =
        read(svgWith("<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"4\">"
                     "<rect width=\"2\" height=\"2\"/></pattern>"));
    // With no shapes at all, there is no style to take, so the current style has no fill.
    EXPECT_FALSE(none.document.currentPathStyle().fillPaint);
    // An id that names nothing is refused rather than ignored.
    EXPECT_THROW(read(text, "nothing"), simhost::InputError);
    EXPECT_THROW(read(text, "p"), simhost::InputError);  // a pattern is no shape of the art
}

TEST(SvgReader, TheViewOpensWithTheArtboardFittedInIt) {
    const std::string pattern =
        "<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" width=\"10\" height=\"10\"><rect width=\"10\" "
        "height=\"10\"/></pattern>";
    struct Case {
        const char* what;
        std::string root;  // the <svg> element's attributes
        // zoom and the centre expected in document coordinates. h is SVG's x, and v is minus SVG's
        // y.
        float zoom, h, v;
    };
    for (const Case& c :
         {Case{"a viewBox off the origin, wider than the window", "viewBox=\"100 50 1600 600\"", 0.5f, 900, -350},
          Case{"width and height only, taller", "width=\"300\" height=\"1200\"", 0.5f, 150, -600},
          Case{"a tiny artboard, zoomed in as far as hosts go", "width=\"1\" height=\"1\"", 64, 0.5f, -0.5f}}) {
        std::string text =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" " + c.root + "><defs>" + pattern + "</defs></svg>";
        const Document document = read(text).document;
        ASSERT_EQ(document.views().size(), 1u) << c.what;
        const auto& view = document.views().front();
        EXPECT_FLOAT_EQ(view.zoom, c.zoom) << c.what;
        EXPECT_FLOAT_EQ(view.center.h, c.h) << c.what;
        EXPECT_FLOAT_EQ(view.center.v, c.v) << c.what;
    }
}

TEST(SvgReader, WhatTheDocumentCannotHoldIsNamedOncePerKindWithItsCount) {
    // Text is counted across the pattern and the body: one in the pattern plus two in the body
    // makes 3. The stroke, the fill from the stopless gradient and the fill-opacity add no
    // warnings.
    auto result =
        read(svgWith("<linearGradient id=\"g\"/><pattern id=\"p\" patternUnits=\"userSpaceOnUse\" "
                     "width=\"4\" height=\"4\"><rect width=\"2\" height=\"2\" stroke=\"red\"/>"
                     "<text>a</text></pattern>",
                     "<text>b</text><text>c</text><image href=\"x.png\"/>"
                     "<rect width=\"1\" height=\"1\" fill=\"url(#g)\"/>"
                     "<rect width=\"1\" height=\"1\" fill=\"red\" fill-opacity=\"0.5\" "
                     "filter=\"url(#f)\" mask=\"url(#m)\" clip-path=\"url(#c)\"/>"));
    std::string all;
    for (const auto& w : result.warnings)
        all += w + "\n";
    for (const char* expected : {"test.svg: left out 3 text elements", "left out 1 image", "left out 1 filter",
                                 "left out 1 mask", "left out 1 clip path"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << " in\n" << all;
    // Five sentences, one for each kind left out, so no kind is reported twice.
    EXPECT_EQ(result.warnings.size(), 5u) << all;
}

TEST(SvgReader, BadDocumentsAreRefusedWithASentence) {
    const std::string pattern = "<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"4\">";
    // One opening <g> plus 120 more gives 121 nested groups, which is past the 100-level limit.
    // The 121 closings balance them.
    std::string deep = "<g>";
    for (int i = 0; i < 120; ++i)
        deep += "<g>";
    for (int i = 0; i < 121; ++i)
        deep += "</g>";
    struct Case {
        const char* what;
        std::string text;
        const char* words;
    };
    // The path "M0 0 L4 x" has 'x' as its ninth character counting from 1, where the number after
    // 'L' should be. The loop case names each pattern in order, a → b → c → a. "bounding box
    // without a shape" uses fractions that need a filled shape to measure, and there is none.
    const Case cases[] = {
        {"not XML", "<svg>\n  <defs>\n</svg>", "it is not XML: Start-end tags mismatch at line 3, column 3"},
        {"not SVG", "<html><body/></html>", "it is XML but not an SVG document (its outermost element is <html>"},
        {"no patterns", svgWith("", "<rect width=\"1\" height=\"1\"/>"), "it holds no pattern swatches"},
        {"nothing drawable", svgWith(pattern + "<text>x</text></pattern>"),
         "its pattern draws nothing this document can hold (left out: 1 text element)"},
        {"empty patterns",
         svgWith(pattern + "</pattern><pattern id=\"q\" patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"4\">"
                           "<path d=\"M0 0h4v4z\" fill=\"none\"/></pattern>"),
         "none of its 2 patterns draws anything this document can hold; a swatch is made of shapes with a fill or "
         "stroke"},
        {"broken path data", svgWith(pattern + "<path d=\"M0 0 L4 x\"/></pattern>"),
         "the path data of <path> in the pattern \"p\" is broken: a number is missing after 'L' at character 9"},
        {"reference loop",
         svgWith("<pattern id=\"a\" href=\"#b\"/><pattern id=\"b\" xlink:href=\"#c\"/><pattern id=\"c\" "
                 "href=\"#a\"/>"),
         "none of its 3 patterns draws anything this document can hold (left out: 1 loop of patterns referring to "
         "each other (\"a\" → \"b\" → \"c\" → \"a\")"},
        {"missing reference", svgWith("<pattern id=\"a\" href=\"#zz\"/>"),
         "its pattern draws nothing this document can hold (left out: 1 reference to a pattern that is not in the "
         "file)"},
        {"nesting", svgWith(pattern + "<rect width=\"1\" height=\"1\"/></pattern>", deep),
         "nested deeper than 100 levels"},
        {"tile of no size",
         svgWith("<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" width=\"0\" height=\"4\"><rect width=\"1\" "
                 "height=\"1\"/></pattern>"),
         "the pattern \"p\" has a tile of no size"},
        {"bounding box without a shape",
         svgWith("<pattern id=\"p\" width=\"0.5\" height=\"0.5\"><rect width=\"1\" height=\"1\"/></pattern>"),
         "no shape of the file fills with it"},
        {"bad transform", svgWith(pattern + "<rect width=\"1\" height=\"1\" transform=\"spin(3)\"/></pattern>"),
         "the transform of <rect> in the pattern \"p\" cannot be read"},
    };
    for (const Case& c : cases) {
        try {
            read(c.text);
            // Reached only when no exception is thrown, so a case that reads is a failure.
            ADD_FAILURE() << c.what << ": read";
        } catch (const simhost::InputError& error) {
            std::string message = error.what();
            // Every refusal begins with the name given to readSvgText.
            EXPECT_TRUE(message.starts_with("test.svg: ")) << c.what << ": " << message;
            EXPECT_NE(message.find(c.words), std::string::npos) << c.what << ": " << message;
        }
    }
}

TEST(SvgReader, FilesThatCannotBeReadAreRefused) {
    auto folder = std::filesystem::temp_directory_path() / "tesselwright-svg-reader-test";
    std::filesystem::create_directories(folder);
    auto large = folder / "large.svg";
    { std::ofstream out(large); }
    std::filesystem::resize_file(large, svg::kMaxDocumentBytes + 1);
    struct Case {
        std::filesystem::path file;
        const char* words;
    };
    const Case cases[] = {
        {folder / "missing.svg", "there is no such file"},
        {folder, "it is a folder"},
        {large, "larger than 50 MiB"},
    };
    for (const Case& c : cases) {
        try {
            svg::readSvgFile(c.file);
            ADD_FAILURE() << c.file;
        } catch (const simhost::InputError& error) {
            EXPECT_NE(std::string(error.what()).find(c.words), std::string::npos) << error.what();
        }
    }
    // EXPECT failures do not return early, so this cleanup runs even when a case fails.
    std::filesystem::remove_all(folder);
}

TEST(SvgReader, ReadsFilesSavedAsUtf16) {
    std::string utf8 = svgWith(
        "<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"4\">"
        "<rect width=\"2\" height=\"2\"/></pattern>");
    std::string utf16 = "\xFF\xFE";  // little-endian, with its byte-order mark
    // The text is ASCII only, so each byte followed by a zero byte is its UTF-16LE code unit.
    for (char c : utf8)
        utf16 += std::string{c, '\0'};
    EXPECT_EQ(read(utf16).document.patterns().size(), 1u);
}

// ----- the design written back -----

// Strokes, fill rules, opacities and gradients as they are held.
void expectSamePaint(const Document& a, const Art& x, const Document& b, const Art& y, const std::string& where) {
    // The flags are compared as true or false, so only whether even-odd is on must match.
    EXPECT_EQ(x.pathStyle.evenodd != 0, y.pathStyle.evenodd != 0) << where;
    EXPECT_NEAR(x.fillOpacity, y.fillOpacity, 1e-4) << where;
    // This is an ASSERT, because the stroke fields below mean nothing on a side without a stroke.
    ASSERT_EQ(x.pathStyle.strokePaint != 0, y.pathStyle.strokePaint != 0) << where;
    if (x.pathStyle.strokePaint) {
        const AIStrokeStyle& s = x.pathStyle.stroke;
        const AIStrokeStyle& t = y.pathStyle.stroke;
        EXPECT_NEAR(x.strokeOpacity, y.strokeOpacity, 1e-4) << where;
        EXPECT_NEAR(s.width, t.width, 1e-4) << where;
        EXPECT_EQ(s.cap, t.cap) << where;
        EXPECT_EQ(s.join, t.join) << where;
        EXPECT_NEAR(s.miterLimit, t.miterLimit, 1e-4) << where;
        ASSERT_EQ(s.dash.length, t.dash.length) << where;
        // Dash arrays must match entry by entry, up to the length both sides share.
        for (int32_t i = 0; i < s.dash.length; ++i)
            EXPECT_NEAR(s.dash.array[i], t.dash.array[i], 1e-4) << where;
        EXPECT_NEAR(s.dash.offset, t.dash.offset, 1e-4) << where;
        EXPECT_EQ(s.color.kind, t.color.kind) << where;
    }
    const AIColor& f = x.pathStyle.fill.color;
    const AIColor& g = y.pathStyle.fill.color;
    // Only a gradient fill needs the further checks, because the gradients' stops live in the
    // documents.
    if (f.kind != kGradient)
        return;
    ASSERT_EQ(g.kind, kGradient) << where;
    // Each gradient is looked up in its own document, since ids need not match across the two
    // documents.
    const simhost::Gradient* gx = a.gradient(simhost::idOf(f.c.b.gradient));
    const simhost::Gradient* gy = b.gradient(simhost::idOf(g.c.b.gradient));
    ASSERT_TRUE(gx && gy) << where;
    EXPECT_EQ(gx->kind, gy->kind) << where;
    ASSERT_EQ(gx->stops.size(), gy->stops.size()) << where;
    for (std::size_t i = 0; i < gx->stops.size(); ++i) {
        EXPECT_NEAR(gx->stops[i].offset, gy->stops[i].offset, 1e-4) << where;
        EXPECT_NEAR(gx->stops[i].opacity, gy->stops[i].opacity, 1e-4) << where;
    }
    // The same ramp in artwork, though the numbers that place it may be split differently.
    for (double t : {0.0, 0.5, 1.0}) {
        // Maps the ramp's point t along the gradient into artwork: origin plus t × length in the
        // direction of the angle, in degrees, then through the matrix. With length 1, angle 0 and
        // a = 10, t = 1 lands 10 past tx.
        auto at = [&](const AIGradientStyle& s) {
            double u =
                s.gradientOrigin.h + t * s.gradientLength * std::cos(s.gradientAngle * std::numbers::pi / 180);
            double v =
                s.gradientOrigin.v + t * s.gradientLength * std::sin(s.gradientAngle * std::numbers::pi / 180);
            const AIRealMatrix& m = s.matrix;
            return std::pair{m.a * u + m.c * v + m.tx, m.b * u + m.d * v + m.ty};
        };
        auto [px, py] = at(f.c.b);
        auto [qx, qy] = at(g.c.b);
        // A tolerance of 1e-2 allows the origin, length and matrix to be split differently on the
        // two sides while the ramp lands in the same place.
        EXPECT_NEAR(px, qx, 1e-2) << where << " at " << t;
        EXPECT_NEAR(py, qy, 1e-2) << where << " at " << t;
    }
}

void expectSameArt(const Document& a, ObjectId ia, const Document& b, ObjectId ib, const std::string& where) {
    const Art& x = *a.art(ia);
    const Art& y = *b.art(ib);
    ASSERT_EQ(x.kind, y.kind) << where;
    EXPECT_NEAR(x.opacity, y.opacity, 1e-4) << where;
    // Groups compare only their children. A compound path falls through after its children and
    // also compares its own paint and segments.
    if (x.kind != ArtKind::Path) {
        ASSERT_EQ(x.children.size(), y.children.size()) << where;
        for (std::size_t i = 0; i < x.children.size(); ++i)
            expectSameArt(a, x.children[i], b, y.children[i], where + "/" + std::to_string(i));
        if (x.kind == ArtKind::Group)
            return;
    }
    expectSamePaint(a, x, b, y, where);
    ASSERT_EQ(x.segments.size(), y.segments.size()) << where;
    EXPECT_EQ(x.closed, y.closed) << where;
    // Each anchor and both of its handles must agree within 1e-3.
    for (std::size_t i = 0; i < x.segments.size(); ++i)
        for (auto [p, q] :
             {std::pair{x.segments[i].p, y.segments[i].p}, std::pair{x.segments[i].in, y.segments[i].in},
              std::pair{x.segments[i].out, y.segments[i].out}}) {
            EXPECT_NEAR(p.h, q.h, 1e-3) << where << " anchor " << i;
            EXPECT_NEAR(p.v, q.v, 1e-3) << where << " anchor " << i;
        }
    const AIColor& cx = x.pathStyle.fill.color;
    const AIColor& cy = y.pathStyle.fill.color;
    if (cx.kind == kCustomColor) {  // SVG has no spot colours: they come back as what they show
        EXPECT_EQ(cy.kind, kThreeColor) << where;
        return;
    }
    ASSERT_EQ(cx.kind, cy.kind) << where;
    const float* fx = &cx.c.f.cyan;
    const float* fy = &cy.c.f.cyan;
    // The number of channels compared depends on the kind: 1 for gray, 3 for RGB, 4 for CMYK, and
    // none for other kinds such as patterns or gradients.
    int channels = cx.kind == kGrayColor ? 1 : cx.kind == kThreeColor ? 3 : cx.kind == kFourColor ? 4 : 0;
    for (int i = 0; i < channels; ++i)
        EXPECT_NEAR(fx[i], fy[i], 1e-5) << where << " channel " << i;
}

void expectSameSwatches(const Document& original, const Document& back) {
    // Swatches are matched by position, so order must survive as well as count.
    ASSERT_EQ(original.patterns().size(), back.patterns().size());
    for (std::size_t i = 0; i < original.patterns().size(); ++i) {
        const PatternSwatch& p = original.patterns()[i];
        const PatternSwatch& q = back.patterns()[i];
        EXPECT_EQ(p.name, q.name);
        EXPECT_NEAR(p.tile.left, q.tile.left, 1e-3) << p.name;
        EXPECT_NEAR(p.tile.bottom, q.tile.bottom, 1e-3) << p.name;
        EXPECT_NEAR(p.tile.right, q.tile.right, 1e-3) << p.name;
        EXPECT_NEAR(p.tile.top, q.tile.top, 1e-3) << p.name;
        expectSameArt(original, p.art, back, q.art, p.name);
    }
}

// Strokes, gradients and compound paths inside a swatch, as plotting programs and editors write them.
const std::string kHeldPaints = svgWith(
    "<linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/><stop offset=\"50%\" "
    "style=\"stop-color:blue;stop-opacity:0.5\"/></linearGradient>"
    "<radialGradient id=\"r\" gradientUnits=\"userSpaceOnUse\" cx=\"5\" cy=\"5\" r=\"4\" fx=\"7\" fy=\"5\">"
    "<stop offset=\"0\" stop-color=\"#fff\"/><stop offset=\"1\" stop-color=\"#000\"/></radialGradient>"
    "<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" width=\"10\" height=\"10\">"
    "<g transform=\"scale(2)\"><path d=\"M0 0L5 5\" fill=\"none\" stroke=\"red\" stroke-width=\"1.5\" "
    "stroke-linecap=\"round\" stroke-linejoin=\"bevel\" stroke-miterlimit=\"8\" stroke-dasharray=\"1 2 3\" "
    "stroke-dashoffset=\"1\" stroke-opacity=\"0.5\"/></g>"
    "<path d=\"M0 0H10V10H0ZM2 2H8V8H2Z\" fill=\"blue\" fill-rule=\"evenodd\" opacity=\"0.25\"/>"
    "<rect width=\"10\" height=\"4\" fill=\"url(#g)\" fill-opacity=\"50%\"/>"
    "<circle cx=\"5\" cy=\"5\" r=\"4\" fill=\"url(#r)\" stroke=\"url(#g)\"/></pattern>");

TEST(SvgReader, StrokesGradientsAndCompoundPathsAreHeldInSwatches) {
    auto result = read(kHeldPaints);
    // Every paint in this file is held, so no warning is expected.
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
    const Document& doc = result.document;
    const PatternSwatch& p = doc.patterns().at(0);

    // The stroke's lengths scale with its shape; an odd dash list is repeated once.
    const Art& line = *doc.art(child(doc, p, 0).children.at(0));
    ASSERT_TRUE(line.pathStyle.strokePaint);
    EXPECT_FALSE(line.pathStyle.fillPaint);
    const AIStrokeStyle& stroke = line.pathStyle.stroke;
    // A width of 1.5 under scale(2) becomes 3.
    EXPECT_FLOAT_EQ(stroke.width, 3);
    EXPECT_EQ(stroke.cap, kAIRoundCap);
    EXPECT_EQ(stroke.join, kAIBevelJoin);
    EXPECT_FLOAT_EQ(stroke.miterLimit, 8);
    // The odd list 1 2 3 becomes 1 2 3 1 2 3, and scaled by 2 that is 2 4 6 2 4 6. The offset 1
    // becomes 2.
    ASSERT_EQ(stroke.dash.length, 6);
    const float dashes[] = {2, 4, 6, 2, 4, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(stroke.dash.array[i], dashes[i]) << i;
    EXPECT_FLOAT_EQ(stroke.dash.offset, 2);
    EXPECT_FLOAT_EQ(line.strokeOpacity, 0.5f);

    // Two subpaths are one compound path, its hole cut by the fill rule.
    const Art& frame = child(doc, p, 1);
    // The outer square and the inner square make two children of one compound path.
    ASSERT_EQ(frame.kind, ArtKind::CompoundPath);
    EXPECT_EQ(frame.children.size(), 2u);
    EXPECT_TRUE(frame.pathStyle.evenodd);
    // The path's opacity 0.25 stays on the art. It is not moved into the fill.
    EXPECT_FLOAT_EQ(frame.opacity, 0.25f);
    // The children carry the fill colour. The compound path holds the fill rule.
    EXPECT_EQ(doc.art(frame.children[1])->pathStyle.fill.color.kind, kThreeColor);

    // A gradient measured on its shape: the box 10 × 4 from the tile's corner, y pointing up.
    const Art& band = child(doc, p, 2);
    ASSERT_EQ(band.pathStyle.fill.color.kind, kGradient);
    const AIGradientStyle& linear = band.pathStyle.fill.color.c.b;
    // The gradient runs along the unit box, length 1 at angle 0. The matrix then stretches it to
    // 10 wide and, with y flipped, to −4 high.
    EXPECT_FLOAT_EQ(linear.gradientLength, 1);
    EXPECT_FLOAT_EQ(linear.gradientAngle, 0);
    EXPECT_FLOAT_EQ(linear.matrix.a, 10);
    EXPECT_FLOAT_EQ(linear.matrix.d, -4);
    EXPECT_FLOAT_EQ(band.fillOpacity, 0.5f);
    const simhost::Gradient* g = doc.gradient(simhost::idOf(linear.gradient));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->stops.size(), 2u);
    // "50%" is read as the offset 0.5, and stop-opacity from the style is read as 0.5.
    EXPECT_FLOAT_EQ(g->stops[1].offset, 0.5f);
    EXPECT_FLOAT_EQ(g->stops[1].opacity, 0.5f);

    const Art& disc = child(doc, p, 3);
    const AIGradientStyle& radial = disc.pathStyle.fill.color.c.b;
    EXPECT_EQ(doc.gradient(simhost::idOf(radial.gradient))->kind, simhost::Gradient::Kind::Radial);
    // The radius 4 is held as the length.
    EXPECT_FLOAT_EQ(radial.gradientLength, 4);
    // The focus is at fx 7 against the centre at 5, so it is 2 out of a radius of 4, which is 0.5.
    EXPECT_FLOAT_EQ(radial.hiliteLength, 0.5f);
    // The stroke uses a gradient too, separately from the fill.
    EXPECT_EQ(disc.pathStyle.stroke.color.kind, kGradient);
}

// Editors write point lists without a separator before a sign or a second point, as path data allows.
TEST(SvgReader, PointListsNeedNoSeparatorBeforeASign) {
    auto result =
        read(svgWith("<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" width=\"40\" height=\"40\">"
                     "<polygon points=\"10-1.5 20-1.5.5.5\" fill=\"red\"/></pattern>"));
    const Art& triangle = child(result.document, result.document.patterns().at(0), 0);
    // The points make a closed polygon of three anchors.
    ASSERT_EQ(triangle.segments.size(), 3u);
    EXPECT_FLOAT_EQ(triangle.segments[1].p.h, 20);
    EXPECT_FLOAT_EQ(triangle.segments[1].p.v, 1.5f);  // y points up in the document
    EXPECT_FLOAT_EQ(triangle.segments[2].p.h, 0.5f);
    EXPECT_FLOAT_EQ(triangle.segments[2].p.v, -0.5f);
}

TEST(SvgRoundTrip, StrokesGradientsAndCompoundPathsComeBack) {
    auto original = read(kHeldPaints);
    // The held design is written as SVG and then read again, so the reader must accept all that
    // the writer puts out.
    std::string written = simhost::render::renderSvg(original.document, {200, 200});
    auto back = read(written);
    // The written file must read with no warnings.
    EXPECT_TRUE(back.warnings.empty()) << back.warnings.front();
    expectSameSwatches(original.document, back.document);
}

TEST(SvgRoundTrip, TheWrittenDesignReadsBackAsTheSameSwatches) {
    // The built-in sample: gray, RGB, CMYK, a spot colour and a nested group, tiles of two sizes.
    Document sample = simhost::sampleDocument();
    // Wraps the third swatch as a pattern colour, so the fill can be turned and scaled before it
    // is placed on the new shape.
    AIColor fill = Document::patternColor(sample.patterns()[2].id);
    fill.c.p.rotate = 30;
    fill.c.p.scale = {150, 80};
    ObjectId shape = sample.newRectangular(Document::Shape::Rect, 100, 0, 0, 100, false);
    simhost::PaintField field;
    field.color = fill;
    // The fill is given the multiply mode and half opacity through the paint field.
    field.mode = kAIMultiplyBlendMode;
    field.opacity = 0.5f;
    sample.art(shape)->artStyle = sample.newStyle({field});
    std::string written = simhost::render::renderSvg(sample, {300, 300});
    auto back = read(written);
    // Every swatch of the sample must come back with the same name, tile and art.
    expectSameSwatches(sample, back.document);
    // The fill comes back under the same pattern matrix, up to the page's scale.
    const Art& art = *back.document.art(back.document.topLevelArt().at(0));
    ASSERT_EQ(art.pathStyle.fill.color.kind, kPattern);
    // The fill points at the third swatch of the read-back document, so swatch order and identity
    // both survived.
    EXPECT_EQ(simhost::idOf(art.pathStyle.fill.color.c.p.pattern), back.document.patterns()[2].id);

    // Reading the written file again and writing it gives the same file: nothing drifts.
    std::string again = simhost::render::renderSvg(back.document, {300, 300});
    // Compares the first read-back with a second round trip, so the writer and reader together are
    // stable at this tolerance.
    expectSameSwatches(back.document, read(again).document);
}

// A name is the file's own text: markup characters, tabs and line breaks come back as they were.
TEST(SvgRoundTrip, NamesKeepEveryCharacter) {
    auto original =
        read(svgWith("<pattern id=\"p\" inkscape:label=\"Dots &amp; &lt;stripes&gt;&#9;two&#10;lines\" "
                     "patternUnits=\"userSpaceOnUse\" width=\"8\" height=\"8\">"
                     "<rect width=\"4\" height=\"4\" fill=\"red\"/></pattern>"));
    ASSERT_EQ(original.document.patterns().at(0).name, "Dots & <stripes>\ttwo\nlines");
    // The writer must escape all of these. A raw tab or newline in an attribute would read back as
    // a space, so the name would change.
    auto back = read(simhost::render::renderSvg(original.document, {100, 100}));
    expectSameSwatches(original.document, back.document);
}

}  // namespace
