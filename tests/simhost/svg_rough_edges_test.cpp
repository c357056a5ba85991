// Reading SVG that other programs and careless or hostile writers make: names that are no valid text,
// numbers too large to hold, long texts in messages, plurals in warnings, styles given through entities,
// files packed with gzip, patterns nothing uses; and the written design reading back whatever its names and
// tile sizes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "core/host_error.hpp"
#include "core/text.hpp"
#include "document/document.hpp"
#include "render/render.hpp"
#include "svg/svg_reader.hpp"
#include "svg/svg_syntax.hpp"
#include "svg_read_helpers.hpp"

namespace {

using simhost::Document;
namespace svg = simhost::svg;
using svg_read_helpers::allWarnings;
using svg_read_helpers::read;
using svg_read_helpers::refusal;

const std::string kPattern =
    "<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"4\"><rect width=\"2\" height=\"2\" "
    "fill=\"red\"/></pattern>";

// Builds a 100 by 100 SVG with the doctype first, the given definitions inside defs and the body
// after; the inkscape namespace is declared so inkscape:label attributes in the cases are read as
// such.
std::string svgWith(const std::string& defs, const std::string& body = "", const std::string& doctype = "") {
    return doctype +
           "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"100\" height=\"100\"><defs>" +
           defs + "</defs>" + body + "</svg>";
}

// Treats the text as valid when simhost::validUtf8 hands it back unchanged.
bool validUtf8(const std::string& text) {
    return simhost::validUtf8(text) == text;
}

// Each case puts its attributes on an otherwise plain pattern, so the pattern's name comes from
// either inkscape:label or id, and the expected name shows what the reader makes of the bad bytes.
TEST(SvgRoughEdges, NamesAreValidTextWhateverBytesTheFileHolds) {
    struct Case {
        const char* what;
        std::string attributes;
        std::string name;
    };
    // U+FFFD, the Unicode replacement character, in its three UTF-8 bytes, stands in the expected
    // names wherever the input holds no valid character.
    const std::string replacement = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"a byte that starts nothing", "inkscape:label=\"Dots \xFF\"", "Dots " + replacement},
        {"a surrogate as a reference", "inkscape:label=\"a&#xD800;b\"",
         "a" + replacement + replacement + replacement + "b"},
        {"a character cut short in an id", "id=\"x\xC3\"", "x" + replacement},
        {"a control character", "inkscape:label=\"a&#1;b\"", "a" + replacement + "b"},
        {"valid text stays", "inkscape:label=\"Ünïcödé ✓ 𝄞\"", "Ünïcödé ✓ 𝄞"},
    };
    // Each name must come out right on first reading, survive rendering as valid UTF-8, and read
    // back unchanged from the rendered SVG.
    for (const Case& c : cases) {
        auto result = read(svgWith("<pattern " + c.attributes +
                                   " patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"4\"><rect width=\"2\" "
                                   "height=\"2\"/></pattern>"));
        // at(0) rather than [0], so a pattern the reader dropped fails the test instead of reading
        // past the end.
        EXPECT_EQ(result.document.patterns().at(0).name, c.name) << c.what;
        // The written picture is XML another reader takes.
        std::string written = simhost::render::renderSvg(result.document, {100, 100});
        EXPECT_TRUE(validUtf8(written)) << c.what;
        EXPECT_EQ(read(written).document.patterns().at(0).name, c.name) << c.what;
    }
}

// Of the four shapes only the last rect is in range: the circle and path hold coordinates near
// 1e308 and 1e300, and scale(1e38) on a side of 10 gives 1e39, beyond the largest float of about
// 3.4e38.
TEST(SvgRoughEdges, ShapesTooLargeToHoldAreLeftOutAndCounted) {
    auto result = read(svgWith(kPattern,
                               "<circle cx=\"1e308\" cy=\"0\" r=\"1e308\" fill=\"url(#p)\"/>"
                               "<path d=\"M0 0 L1e300 0 L0 1\"/>"
                               "<rect width=\"10\" height=\"10\" transform=\"scale(1e38)\"/>"
                               "<rect width=\"10\" height=\"10\" fill=\"url(#p)\"/>"));
    EXPECT_EQ(result.document.topLevelArt().size(), 1u);
    EXPECT_NE(allWarnings(result).find("left out 3 shapes whose coordinates are too large to hold"),
              std::string::npos)
        << allWarnings(result);

    struct Case {
        const char* what;
        std::string text;
        const char* words;
    };
    // The first tile width of 1e39 overflows a float. In the second, float spacing near 1e9 is 64,
    // so x + 1e-6 equals x and the tile has no width where it lies.
    const Case tiles[] = {
        {"too large",
         svgWith("<pattern id=\"big\" patternUnits=\"userSpaceOnUse\" width=\"1e39\" height=\"4\">"
                 "<rect width=\"2\" height=\"2\"/></pattern>"),
         "the pattern \"big\" has a tile too large to hold"},
        {"too small where it lies",
         svgWith("<pattern id=\"tiny\" patternUnits=\"userSpaceOnUse\" x=\"1e9\" width=\"1e-6\" height=\"4\">"
                 "<rect width=\"2\" height=\"2\"/></pattern>"),
         "the pattern \"tiny\" has a tile too small to hold at its place"},
    };
    for (const Case& c : tiles)
        EXPECT_NE(refusal(c.text).find(c.words), std::string::npos) << c.what << ": " << refusal(c.text);
}

TEST(SvgRoughEdges, MessagesShowOnlyTheBeginningOfALongText) {
    // A million digits. The length case appends an x, so the refusal reports 1000001 bytes, while
    // each message must stay under 400 bytes.
    const std::string longNumber(1'000'000, '7');
    struct Case {
        const char* what;
        std::string text;
        const char* words;
    };
    // The width of 0 in the last case gives a refusal that must name the pattern, whose id is a
    // megabyte long.
    const Case cases[] = {
        {"a length", svgWith(kPattern, "<rect width=\"" + longNumber + "x\" height=\"1\"/>"), "(1000001 bytes)"},
        {"a transform", svgWith(kPattern, "<rect width=\"1\" height=\"1\" transform=\"" + longNumber + "\"/>"),
         "is no transform function"},
        {"a transform's name",
         svgWith(kPattern,
                 "<rect width=\"1\" height=\"1\" transform=\"" + std::string(1'000'000, 'q') + "(1)\"/>"),
         "with 1 argument is no transform function"},
        {"a pattern's name",
         svgWith("<pattern id=\"" + std::string(1'000'000, 'n') +
                 "\" patternUnits=\"userSpaceOnUse\" width=\"0\" "
                 "height=\"4\"><rect width=\"1\" height=\"1\"/></pattern>"),
         "has a tile of no size"},
    };
    for (const Case& c : cases) {
        std::string message = refusal(c.text);
        EXPECT_NE(message.find(c.words), std::string::npos) << c.what << ": " << message.substr(0, 300);
        EXPECT_LT(message.size(), 400u) << c.what;
    }
}

// Two bad colours and two unknown elements take plural wording; one oversized circle takes the
// singular "shape".
TEST(SvgRoughEdges, WarningsCountInGoodEnglish) {
    auto result = read(svgWith(kPattern,
                               "<rect width=\"1\" height=\"1\" fill=\"wobbly\"/><rect width=\"1\" height=\"1\" "
                               "stroke=\"wobbly\"/><blink/><blink/><circle r=\"1e308\" cx=\"1e308\"/>"));
    std::string all = allWarnings(result);
    for (const char* expected :
         {"left out 2 fills or strokes that are no colour this reader knows", "left out 2 <blink> elements",
          "left out 1 shape whose coordinates are too large to hold"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << " in\n" << all;
}

// The entity inside the XML comment must not count, so fills come out red, not blue. st1 reaches
// st0 through a nested reference, and the parameter and external entities are declared but must
// cost no more than one warning.
TEST(SvgRoughEdges, StylesGivenThroughInternalEntitiesAreRead) {
    const std::string doctype =
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [\n"
        "  <!ENTITY ns_svg \"http://www.w3.org/2000/svg\">\n"
        "  <!-- <!ENTITY st0 \"fill:blue;\"> is a comment -->\n"
        "  <!ENTITY st0 \"fill:#FF0000;\">\n"
        "  <!ENTITY st1 '&st0;stroke:none'>\n"
        "  <!ENTITY % parameter \"ignored\">\n"
        "  <!ENTITY secret SYSTEM \"file:///etc/passwd\">\n"
        "]>\n";
    // Three rects plus the <a> group make four top-level items. The &amp; in the link is a
    // predefined entity and must raise no warning of its own.
    auto result = read(svgWith(kPattern,
                               "<rect width=\"1\" height=\"1\" style=\"&st0;\"/>"
                               "<rect width=\"1\" height=\"1\" style=\"&st1;\"/>"
                               "<rect width=\"1\" height=\"1\" style=\"&secret;\" fill=\"#00FF00\"/>"
                               "<a href=\"page?a=1&amp;b=2\"><rect width=\"1\" height=\"1\" fill=\"blue\"/></a>",
                               doctype));
    const auto& art = result.document.topLevelArt();
    ASSERT_EQ(art.size(), 4u);
    // The first two rects get their fill from &st0; directly and through &st1;, and both must be
    // pure red.
    for (std::size_t i : {0u, 1u}) {
        const AIColor& fill = result.document.art(art[i])->pathStyle.fill.color;
        ASSERT_EQ(fill.kind, kThreeColor) << i;
        EXPECT_EQ(fill.c.rgb.red, 1.0f) << i;
        EXPECT_EQ(fill.c.rgb.green, 0.0f) << i;
    }
    // The external entity is not read; the attribute it stood in says nothing, and the user is told.
    EXPECT_EQ(result.document.art(art[2])->pathStyle.fill.color.c.rgb.green, 1.0f);
    std::string all = allWarnings(result);
    EXPECT_NE(all.find("left out 1 attribute that refers to an entity not declared in the file"),
              std::string::npos)
        << all;
    // The warning may not echo the external entity's system path.
    EXPECT_EQ(all.find("passwd"), std::string::npos);
    EXPECT_EQ(result.warnings.size(), 1u) << all;

    // Entity b holds ten references to a, c ten to b, and so on through h, so &h; stands for ten
    // million copies of a's text, hundreds of megabytes, which must be refused past 50 MiB.
    std::string laughs =
        "<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    for (char name = 'b'; name <= 'h'; ++name) {
        laughs += std::string("<!ENTITY ") + name + " \"";
        for (int i = 0; i < 10; ++i)
            laughs += std::string("&") + static_cast<char>(name - 1) + ";";
        laughs += "\">";
    }
    laughs += "]>";
    EXPECT_NE(refusal(svgWith(kPattern, "<rect width=\"1\" height=\"1\" style=\"&h;\"/>", laughs))
                  .find("its entities expand to more than 50 MiB of text"),
              std::string::npos);
    // a and b refer to each other without end, so expansion has to stop at a depth limit rather
    // than loop.
    const std::string loop = "<!DOCTYPE svg [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>";
    EXPECT_NE(refusal(svgWith(kPattern, "<rect width=\"1\" height=\"1\" style=\"&a;\"/>", loop))
                  .find("its entities refer to each other more than 8 deep"),
              std::string::npos);
}

// Returns the text in gzip form. EXPECT is used instead of ASSERT because gtest's ASSERT macros
// need a function returning void.
std::string gzipped(const std::string& text) {
    z_stream stream{};
    // Adding 16 to MAX_WBITS asks zlib for a gzip header and trailer instead of a zlib wrapper.
    // Z_RLE keeps packing fast for the long run of spaces in the bomb case.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_RLE), Z_OK);
    // deflateBound sizes the buffer for the worst case, so a single deflate call with Z_FINISH
    // completes and must return Z_STREAM_END.
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Trims the worst-case buffer to the bytes actually written.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TEST(SvgRoughEdges, FilesPackedWithGzipAreUnpackedWithinTheSizeLimit) {
    const std::string packed = gzipped(svgWith(kPattern));
    EXPECT_EQ(read(packed).document.patterns().size(), 1u);

    struct Case {
        const char* what;
        std::string text;
        const char* words;
    };
    // Half the packed bytes ends the stream early. Keeping the first 10 bytes keeps the gzip
    // header intact, so only the compressed data is garbage. The bomb packs a comment of
    // kMaxDocumentBytes spaces, so it unpacks to more than the limit.
    const Case cases[] = {
        {"cut short", packed.substr(0, packed.size() / 2),
         "packed with gzip and ends before its packed data does"},
        {"damaged", packed.substr(0, 10) + std::string(packed.size() - 10, '\x55'),
         "packed with gzip and cannot be unpacked"},
        {"a bomb", gzipped(svgWith(kPattern, "<!--" + std::string(svg::kMaxDocumentBytes, ' ') + "-->")),
         "unpacks to more than 50 MiB"},
    };
    for (const Case& c : cases) {
        std::string message = refusal(c.text);
        // Every refusal must begin with the file name and a colon before its reason.
        EXPECT_TRUE(message.starts_with("test.svg: ")) << c.what << ": " << message;
        EXPECT_NE(message.find(c.words), std::string::npos) << c.what << ": " << message;
    }
}

// A pattern without patternUnits is measured against the bounding box of the shape it fills, as
// SVG defines. With nothing filling "unused", its 0.5 by 0.5 tile has no size, so only "p" becomes
// a swatch.
TEST(SvgRoughEdges, PatternsNothingCanMeasureAreLeftOutWhileOthersMakeSwatches) {
    auto result =
        read(svgWith("<pattern id=\"unused\" width=\"0.5\" height=\"0.5\"><rect width=\"1\" "
                     "height=\"1\"/></pattern>" +
                     kPattern));
    ASSERT_EQ(result.document.patterns().size(), 1u);
    EXPECT_EQ(result.document.patterns()[0].name, "p");
    EXPECT_NE(allWarnings(result).find("left out 1 pattern measured by the bounding box of the shape it fills, "
                                       "which no shape fills"),
              std::string::npos)
        << allWarnings(result);
}

TEST(SvgRoughEdges, TheWrittenDesignReadsBackWhateverItsNamesAndTileSizes) {
    struct Case {
        const char* what;
        std::string name;
        float tileSize;
    };
    // The cases try a megabyte name, a tile near the bottom of float range and a width that has no
    // short decimal form.
    const Case cases[] = {
        {"a name of a megabyte", std::string(1'000'000, 'L'), 40.0f},
        {"a tile of a millionth", "tiny", 1e-6f},
        {"a tile of odd size", "odd", 33.333332f},
    };
    for (const Case& c : cases) {
        Document document;
        simhost::ObjectId swatch = document.addPattern(c.name, {Document::rgb(1, 0, 0)}, c.tileSize);
        // Twenty rectangles share one swatch, so a writer that repeated the pattern per fill would
        // write the megabyte name twenty times.
        for (int i = 0; i < 20; ++i) {
            simhost::ObjectId shape =
                document.newRectangular(Document::Shape::Rect, 10.0f * static_cast<float>(i + 1), 0, 0, 10, false);
            document.setPathStyle(shape, Document::fillStyle(Document::patternColor(swatch)));
        }
        std::string written = simhost::render::renderSvg(document, {100, 100});
        // The name is written once, not once per fill.
        EXPECT_LT(written.size(), c.name.size() + 20'000) << c.what;
        auto back = read(written);
        ASSERT_EQ(back.document.patterns().size(), 1u) << c.what;
        const auto& tile = back.document.patterns()[0].tile;
        EXPECT_EQ(back.document.patterns()[0].name, c.name) << c.what;
        // EXPECT_FLOAT_EQ allows a difference of four units in the last place, so the written tile
        // size must carry nearly every digit of the float.
        EXPECT_FLOAT_EQ(tile.width(), c.tileSize) << c.what;
        EXPECT_FLOAT_EQ(tile.height(), c.tileSize) << c.what;
    }
}

}  // namespace
