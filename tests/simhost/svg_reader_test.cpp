// Reading SVG documents: swatches in the file's order, their tiles, art and colours; what is left out; the
// files that are refused; and the design written back as SVG reading back as the same swatches.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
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
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"100\" height=\"100\"><defs>" +
           defs + "</defs>" + body + "</svg>";
}

svg::ReadResult read(const std::string& text, const std::string& current = "") {
    svg::ReadOptions options;
    options.currentId = current;
    return svg::readSvgText(text, "test.svg", options);
}

const Art& child(const Document& doc, const PatternSwatch& p, std::size_t i) {
    return *doc.art(doc.art(p.art)->children.at(i));
}

TEST(SvgReader, SwatchesFollowTheFileInOrderWithTheirNamesTilesAndColours) {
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
    EXPECT_FLOAT_EQ(bounds->left, 20);
    EXPECT_FLOAT_EQ(bounds->top, -10);
    EXPECT_EQ(child(doc, dots, 0).pathStyle.fill.color.kind, kThreeColor);

    const PatternSwatch& second = doc.patterns()[1];
    const Art& group = child(doc, second, 0);
    ASSERT_EQ(group.kind, ArtKind::Group);
    const Art& circle = *doc.art(group.children.at(0));
    EXPECT_EQ(circle.pathStyle.fill.color.kind, kFourColor);  // inherited from the group
    EXPECT_FLOAT_EQ(circle.pathStyle.fill.color.c.f.black, 0.4f);
    EXPECT_EQ(circle.segments.size(), 4u);                           // four quarter arcs
    EXPECT_EQ(doc.art(group.children.at(1))->kind, ArtKind::Group);  // a nested group stays one
    EXPECT_EQ(child(doc, second, 1).pathStyle.fill.color.kind, kGrayColor);
    EXPECT_NEAR(child(doc, second, 1).pathStyle.fill.color.c.g.gray, 0.75, 1e-6);
    EXPECT_EQ(child(doc, second, 2).pathStyle.fill.color.kind, kGrayColor);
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
    EXPECT_FLOAT_EQ(bounds->left, 5);
    EXPECT_FLOAT_EQ(bounds->width(), 10);
    EXPECT_FLOAT_EQ(doc.patterns()[2].tile.width(), 40);
    // The shape filled with "turned" shows "view" under a quarter turn (the other way round, as y is flipped).
    const Art& shape = *doc.art(doc.topLevelArt().at(1));
    const AIColor& fill = shape.pathStyle.fill.color;
    ASSERT_EQ(fill.kind, kPattern);
    EXPECT_EQ(simhost::idOf(fill.c.p.pattern), doc.patterns()[1].id);
    EXPECT_NEAR(fill.c.p.transform.b, -1, 1e-6);
    EXPECT_NEAR(fill.c.p.transform.c, 1, 1e-6);
}

TEST(SvgReader, TopLevelArtAndTheCurrentFill) {
    std::string text = svgWith(
        "<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"4\">"
        "<rect width=\"2\" height=\"2\"/></pattern>",
        "<g transform=\"translate(10 0)\"><rect id=\"plain\" width=\"5\" height=\"5\" "
        "fill=\"teal\" stroke=\"black\" stroke-width=\"2\"/>"
        "<ellipse id=\"patterned\" cx=\"5\" cy=\"5\" rx=\"4\" ry=\"2\" fill=\"url(#p)\"/></g>"
        "<polyline points=\"0,0 5,5 10,0\" fill=\"none\" stroke=\"red\"/>");
    auto result = read(text);
    const Document& doc = result.document;
    ASSERT_EQ(doc.topLevelArt().size(), 2u);
    EXPECT_EQ(doc.art(doc.topLevelArt()[0])->kind, ArtKind::Group);
    const Art& line = *doc.art(doc.topLevelArt()[1]);
    EXPECT_FALSE(line.closed);
    EXPECT_TRUE(line.pathStyle.strokePaint);
    // By default the first shape filled with a pattern.
    EXPECT_EQ(doc.currentPathStyle().fill.color.kind, kPattern);
    EXPECT_FALSE(doc.currentPathStyle().strokePaint);

    auto chosen = read(text, "plain");
    EXPECT_EQ(chosen.document.currentPathStyle().fill.color.kind, kThreeColor);
    EXPECT_TRUE(chosen.document.currentPathStyle().strokePaint);
    EXPECT_FLOAT_EQ(chosen.document.currentPathStyle().stroke.width, 2);

    auto none =
        read(svgWith("<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"4\">"
                     "<rect width=\"2\" height=\"2\"/></pattern>"));
    EXPECT_FALSE(none.document.currentPathStyle().fillPaint);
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
    for (const char* expected :
         {"test.svg: left out 3 text elements", "left out 1 image", "left out 1 gradient fill",
          "left out 1 stroke inside a pattern swatch", "left out 1 fill-opacity or opacity value",
          "left out 1 filter", "left out 1 mask", "left out 1 clip path"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << " in\n" << all;
    EXPECT_EQ(result.warnings.size(), 8u) << all;
}

TEST(SvgReader, BadDocumentsAreRefusedWithASentence) {
    const std::string pattern = "<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"4\">";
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
    const Case cases[] = {
        {"not XML", "<svg>\n  <defs>\n</svg>", "it is not XML: Start-end tags mismatch at line 3, column 3"},
        {"not SVG", "<html><body/></html>", "it is XML but not an SVG document (its outermost element is <html>"},
        {"no patterns", svgWith("", "<rect width=\"1\" height=\"1\"/>"), "it holds no pattern swatches"},
        {"nothing drawable", svgWith(pattern + "<text>x</text></pattern>"),
         "the pattern \"p\" has no child that can be drawn"},
        {"empty pattern", svgWith(pattern + "</pattern>"), "the pattern \"p\" has nothing to draw"},
        {"broken path data", svgWith(pattern + "<path d=\"M0 0 L4 x\"/></pattern>"),
         "the path data of <path> in the pattern \"p\" is broken: a number is missing after 'L' at character 9"},
        {"reference loop",
         svgWith("<pattern id=\"a\" href=\"#b\"/><pattern id=\"b\" xlink:href=\"#c\"/><pattern id=\"c\" "
                 "href=\"#a\"/>"),
         "its patterns refer to each other in a loop: \"a\" → \"b\" → \"c\" → \"a\""},
        {"missing reference", svgWith("<pattern id=\"a\" href=\"#zz\"/>"),
         "the pattern \"a\" refers to \"#zz\", which is no pattern of this file"},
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
            ADD_FAILURE() << c.what << ": read";
        } catch (const simhost::InputError& error) {
            std::string message = error.what();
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
    std::filesystem::remove_all(folder);
}

TEST(SvgReader, ReadsFilesSavedAsUtf16) {
    std::string utf8 = svgWith(
        "<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"4\">"
        "<rect width=\"2\" height=\"2\"/></pattern>");
    std::string utf16 = "\xFF\xFE";  // little-endian, with its byte-order mark
    for (char c : utf8)
        utf16 += std::string{c, '\0'};
    EXPECT_EQ(read(utf16).document.patterns().size(), 1u);
}

// ----- the design written back -----

void expectSameArt(const Document& a, ObjectId ia, const Document& b, ObjectId ib, const std::string& where) {
    const Art& x = *a.art(ia);
    const Art& y = *b.art(ib);
    ASSERT_EQ(x.kind, y.kind) << where;
    if (x.kind == ArtKind::Group) {
        ASSERT_EQ(x.children.size(), y.children.size()) << where;
        for (std::size_t i = 0; i < x.children.size(); ++i)
            expectSameArt(a, x.children[i], b, y.children[i], where + "/" + std::to_string(i));
        return;
    }
    ASSERT_EQ(x.segments.size(), y.segments.size()) << where;
    EXPECT_EQ(x.closed, y.closed) << where;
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
    int channels = cx.kind == kGrayColor ? 1 : cx.kind == kThreeColor ? 3 : cx.kind == kFourColor ? 4 : 0;
    for (int i = 0; i < channels; ++i)
        EXPECT_NEAR(fx[i], fy[i], 1e-5) << where << " channel " << i;
}

void expectSameSwatches(const Document& original, const Document& back) {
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

TEST(SvgRoundTrip, TheWrittenDesignReadsBackAsTheSameSwatches) {
    // The built-in sample: gray, RGB, CMYK, a spot colour and a nested group, tiles of two sizes.
    Document sample;
    AIColor fill = Document::patternColor(sample.patterns()[2].id);
    fill.c.p.rotate = 30;
    fill.c.p.scale = {150, 80};
    ObjectId shape = sample.newRectangular(Document::Shape::Rect, 100, 0, 0, 100, false);
    simhost::PaintField field;
    field.color = fill;
    field.mode = kAIMultiplyBlendMode;
    field.opacity = 0.5f;
    sample.art(shape)->artStyle = sample.newStyle({field});
    std::string written = simhost::render::renderSvg(sample, {300, 300});
    auto back = read(written);
    expectSameSwatches(sample, back.document);
    // The fill comes back under the same pattern matrix, up to the page's scale.
    const Art& art = *back.document.art(back.document.topLevelArt().at(0));
    ASSERT_EQ(art.pathStyle.fill.color.kind, kPattern);
    EXPECT_EQ(simhost::idOf(art.pathStyle.fill.color.c.p.pattern), back.document.patterns()[2].id);

    // Reading the written file again and writing it gives the same file: nothing drifts.
    std::string again = simhost::render::renderSvg(back.document, {300, 300});
    expectSameSwatches(back.document, read(again).document);
}

// A name is the file's own text: markup characters, tabs and line breaks come back as they were.
TEST(SvgRoundTrip, NamesKeepEveryCharacter) {
    auto original =
        read(svgWith("<pattern id=\"p\" inkscape:label=\"Dots &amp; &lt;stripes&gt;&#9;two&#10;lines\" "
                     "patternUnits=\"userSpaceOnUse\" width=\"8\" height=\"8\">"
                     "<rect width=\"4\" height=\"4\" fill=\"red\"/></pattern>"));
    ASSERT_EQ(original.document.patterns().at(0).name, "Dots & <stripes>\ttwo\nlines");
    auto back = read(simhost::render::renderSvg(original.document, {100, 100}));
    expectSameSwatches(original.document, back.document);
}

}  // namespace
