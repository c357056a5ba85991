#include <gtest/gtest.h>

#ifdef SIMHOST_HAVE_CAIRO
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

#include "document/document.hpp"
#include "hostapi/hostapi.h"
#include "render/pixel_stages.hpp"
#include "render/render.hpp"
#include "render/render_model.hpp"

namespace {

using simhost::Document;
namespace render = simhost::render;

// A corner of a path made of straight sides.
simhost::PathSegment corner(float x, float y) {
    AIRealPoint p{x, y};
    return simhost::PathSegment{p, p, p};
}

struct StripeCase {
    const char* what;
    float scale, rotate;
};

// A 20-point tile, red on its left half and blue on its right, repeated over a 400-point square drawn at one
// pixel per point: many periods across the page, so every column of tiles is checked, not just the first.
TEST(RenderPng, SmallTilesRepeatAcrossTheWholePage) {
    const StripeCase cases[] = {
        {"plain", 100, 0},
        {"small", 40, 0},
        {"turned 90", 100, 90},
        {"turned 180", 100, 180},
        {"turned 33, small", 35, 33},
        {"enlarged", 250, -20},
    };
    for (const StripeCase& c : cases) {
        Document doc;
        simhost::ObjectId pattern = doc.addPattern("Halves", {Document::rgb(1, 0, 0), Document::rgb(0, 0, 1)}, 20);
        simhost::ObjectId shape = doc.newRectangular(Document::Shape::Rect, 400, 0, 0, 400, false);
        simhost::PaintField fill;
        fill.color = Document::patternColor(pattern);
        fill.color.c.p.scale = {c.scale, c.scale};
        fill.color.c.p.rotate = c.rotate;
        doc.art(shape)->artStyle = doc.newStyle({fill});
        render::Image image = render::renderImage(doc, {400, 400, 0});
        ASSERT_EQ(image.width, 400);

        const double s = c.scale / 100.0, angle = c.rotate * std::numbers::pi / 180.0;
        int checked = 0, wrong = 0;
        for (int py = 0; py < 400; py += 7)
            for (int px = 0; px < 400; ++px) {
                double x = px + 0.5, y = 400 - (py + 0.5);
                double u = (x * std::cos(angle) + y * std::sin(angle)) / s;  // tile x of the pixel's centre
                double inPeriod = u - 20 * std::floor(u / 20);
                double toEdge = std::min({inPeriod, std::abs(inPeriod - 10), 20 - inPeriod}) * s;
                if (toEdge < 1.5)
                    continue;
                std::uint32_t p = 0;
                std::memcpy(&p, image.pixels.data() + py * image.stride + px * 4, 4);
                unsigned r = (p >> 16) & 0xff, b = p & 0xff;
                bool red = inPeriod < 10;
                ++checked;
                if (red ? !(r > 200 && b < 50) : !(b > 200 && r < 50))
                    ++wrong;
            }
        EXPECT_GT(checked, 2000) << c.what;
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

std::uint32_t pixelAt(const render::Image& image, int x, int y) {
    std::uint32_t p = 0;
    std::memcpy(&p, image.pixels.data() + y * image.stride + x * 4, 4);
    return p;
}

// A square page of `side` points with a shape on it, and a pattern whose 20-point tile has `red` on its left
// half and nothing on its right.
struct HalfTilePage {
    Document doc;
    simhost::ObjectId pattern = 0;
    simhost::ObjectId shape = 0;

    HalfTilePage(Document::Shape kind, float side, const AIColor& red) {
        simhost::ObjectId half =
            doc.addPath({corner(0, 0), corner(10, 0), corner(10, 20), corner(0, 20)}, Document::fillStyle(red));
        pattern = doc.addPatternFromArt("Red half", {0, 0, 20, 20}, {half});
        doc.newRectangular(Document::Shape::Rect, side, 0, 0, side, false);  // frames the page
        shape = doc.newRectangular(kind, side, 0, 0, side, false);
    }
};

// A multiplied tile over a coloured field: its red half keeps only the red of what lies beneath, and its
// clear half (the tile's art covers only the left half) leaves it untouched; outside the shape nothing
// changes. Turns past a right angle step backwards through the tile. Red multiplied by red is red, so
// three such layers give the same picture, drawn by two threads.
TEST(RenderPng, MultipliedTilesKeepTheirChannelsAndClearParts) {
    for (Document::Shape kind : {Document::Shape::Rect, Document::Shape::Oval})
        for (float rotate : {0.0f, 30.0f, 150.0f, 250.0f})
            for (int layers : {1, 3}) {
                HalfTilePage page(kind, 400, Document::rgb(1, 0, 0));
                Document& doc = page.doc;
                const simhost::ObjectId pattern = page.pattern, shape = page.shape;
                simhost::PaintField under;
                under.color = Document::rgb(0.8f, 0.6f, 0.4f);
                simhost::PaintField top;
                top.color = Document::patternColor(pattern);
                top.color.c.p.rotate = rotate;
                top.mode = kAIMultiplyBlendMode;
                doc.art(shape)->artStyle = doc.newStyle({under});
                render::Image plain = render::renderImage(doc, {400, 400, 0});
                std::vector<simhost::PaintField> fields(static_cast<std::size_t>(layers), top);
                fields.push_back(under);
                doc.art(shape)->artStyle = doc.newStyle(fields);
                render::Image multiplied = render::renderImage(doc, {400, 400, 0});

                const double angle = rotate * std::numbers::pi / 180.0;
                int inside = 0, outside = 0;
                for (int py = 3; py < 397; py += 5)
                    for (int px = 3; px < 397; px += 3) {
                        double x = px + 0.5, y = 400 - (py + 0.5);
                        double fromCentre = std::hypot(x - 200, y - 200);
                        std::uint32_t beneath = pixelAt(plain, px, py);
                        if (kind == Document::Shape::Oval && fromCentre > 202) {
                            ASSERT_EQ(pixelAt(multiplied, px, py), beneath)
                                << rotate << "°, " << layers << " layers, at " << px << "," << py;
                            ++outside;
                            continue;
                        }
                        if (kind == Document::Shape::Oval && fromCentre > 198)
                            continue;
                        double u = x * std::cos(angle) + y * std::sin(angle);
                        double inPeriod = u - 20 * std::floor(u / 20);
                        if (std::min({inPeriod, std::abs(inPeriod - 10), 20 - inPeriod}) < 1.5)
                            continue;
                        std::uint32_t expected = inPeriod < 10 ? (beneath & 0xffff0000u) : beneath;
                        ASSERT_EQ(pixelAt(multiplied, px, py), expected)
                            << rotate << "°, " << layers << " layers, at " << px << "," << py;
                        ++inside;
                    }
                EXPECT_GT(inside, 4000);
                EXPECT_EQ(outside > 0, kind == Document::Shape::Oval);
            }
}

// A pixel of the colour as cairo paints it, premultiplied.
std::uint32_t cairoPainted(double r, double g, double b, double alpha) {
    std::uint32_t pixel = 0;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(&pixel),
                                                                   CAIRO_FORMAT_ARGB32, 1, 1, 4);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, r, g, b, alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return pixel;
}

// The colour cairo gives a pixel of `source` (premultiplied) laid on `backdrop` in a blend mode.
std::uint32_t cairoBlended(int mode, std::uint32_t source, std::uint32_t backdrop) {
    std::uint32_t s = source, d = backdrop;
    cairo_surface_t* from =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(&s), CAIRO_FORMAT_ARGB32, 1, 1, 4);
    cairo_surface_t* to =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(&d), CAIRO_FORMAT_ARGB32, 1, 1, 4);
    cairo_t* cr = cairo_create(to);
    cairo_set_operator(cr, static_cast<cairo_operator_t>(render::cairoOperator(mode)));
    cairo_set_source_surface(cr, from, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(from);
    cairo_surface_flush(to);
    cairo_surface_destroy(to);
    return d;
}

// A pattern fill in every blend mode, at full and half opacity, over a coloured field: the tile's red half
// blends as cairo blends red onto that colour, its clear half and everything outside the shape leave the
// field as it is.
TEST(RenderPng, PatternFillsBlendInEveryModeAsCairoBlends) {
    for (int mode = kAINormalBlendMode; mode <= kAILuminosityBlendMode; ++mode)
        for (float opacity : {1.0f, 0.5f}) {
            HalfTilePage page(Document::Shape::Oval, 200, Document::rgb(0.9f, 0.1f, 0.2f));
            Document& doc = page.doc;
            const simhost::ObjectId pattern = page.pattern, shape = page.shape;
            simhost::PaintField under;
            under.color = Document::rgb(0.3f, 0.6f, 0.8f);
            simhost::PaintField top;
            top.color = Document::patternColor(pattern);
            top.color.c.p.rotate = 30;
            top.mode = mode;
            top.opacity = opacity;
            doc.art(shape)->artStyle = doc.newStyle({under});
            render::Image plain = render::renderImage(doc, {200, 200, 0});
            doc.art(shape)->artStyle = doc.newStyle({top, under});
            render::Image blended = render::renderImage(doc, {200, 200, 0});

            const std::uint32_t source = cairoPainted(0.9, 0.1, 0.2, opacity);
            int inside = 0, worst = 0;
            for (int py = 2; py < 198; py += 3)
                for (int px = 2; px < 198; px += 3) {
                    const double x = px + 0.5, y = 200 - (py + 0.5);
                    const double fromCentre = std::hypot(x - 100, y - 100);
                    const std::uint32_t beneath = pixelAt(plain, px, py);
                    if (fromCentre > 102) {
                        ASSERT_EQ(pixelAt(blended, px, py), beneath)
                            << "mode " << mode << " at " << px << "," << py;
                        continue;
                    }
                    const double angle = 30 * std::numbers::pi / 180.0;
                    const double u = x * std::cos(angle) + y * std::sin(angle);
                    const double inPeriod = u - 20 * std::floor(u / 20);
                    if (fromCentre > 98 || std::min({inPeriod, std::abs(inPeriod - 10), 20 - inPeriod}) < 1.5)
                        continue;
                    const std::uint32_t expected = inPeriod < 10 ? cairoBlended(mode, source, beneath) : beneath;
                    const std::uint32_t got = pixelAt(blended, px, py);
                    for (int shift = 0; shift < 32; shift += 8)
                        worst = std::max(worst, std::abs(static_cast<int>((got >> shift) & 0xFF) -
                                                         static_cast<int>((expected >> shift) & 0xFF)));
                    ++inside;
                }
            EXPECT_GT(inside, 2000);
            // Colour burn divides by the source, which magnifies the rounding of a half-opaque one.
            EXPECT_LE(worst, mode == kAIColorBurnBlendMode ? 3 : 2) << "mode " << mode << ", opacity " << opacity;
        }
}

// Along the edge of a round shape a multiplied tile covers part of a pixel: the pixel lies between what
// was beneath and what the tile makes of it.
TEST(RenderPng, MultipliedTilesBlendInPartlyAlongARoundEdge) {
    Document doc;
    simhost::ObjectId blue = doc.addPattern("Blue", {Document::rgb(0, 0, 1)}, 20);
    simhost::ObjectId square = doc.newRectangular(Document::Shape::Rect, 400, 0, 0, 400, false);
    simhost::PaintField yellow;
    yellow.color = Document::rgb(1, 1, 0);
    doc.art(square)->artStyle = doc.newStyle({yellow});
    simhost::ObjectId disc = doc.newRectangular(Document::Shape::Oval, 400, 0, 0, 400, false);
    simhost::PaintField top;
    top.color = Document::patternColor(blue);
    top.color.c.p.rotate = 20;
    top.mode = kAIMultiplyBlendMode;
    doc.art(disc)->artStyle = doc.newStyle({top});
    render::Image image = render::renderImage(doc, {400, 400, 0});
    // Yellow multiplied by blue is black inside the disc; the corners stay yellow; on the edge, dark yellow.
    EXPECT_EQ(pixelAt(image, 200, 200), 0xFF000000u);
    EXPECT_EQ(pixelAt(image, 2, 2), 0xFFFFFF00u);
    int partly = 0;
    for (int px = 0; px < 400; ++px) {
        const double rise = std::sqrt(200.0 * 200.0 - (px + 0.5 - 200.0) * (px + 0.5 - 200.0));
        const std::uint32_t p = pixelAt(image, px, static_cast<int>(200.0 - rise));
        const std::uint32_t red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF;
        if (red > 0 && red < 0xFF) {
            EXPECT_EQ(red, green) << px;
            EXPECT_EQ(p & 0xFFu, 0u) << px;
            ++partly;
        }
    }
    EXPECT_GT(partly, 50);
}

// A multiplied tile of four coloured quarters, drawn at several scales, turns and offsets of a fraction of a
// pixel, against bilinear sampling worked out here: each pixel is the four raster pixels around its centre,
// mixed by distance. Between them the cases walk the raster along its rows and along its columns (forwards
// and backwards, on the pixel grid and between it, at the raster's scale and not) and in any direction, over
// tiles smaller than the page and one larger, whose period the page crosses part of.
TEST(RenderPng, MultipliedTilesAreMixedBetweenTheirPixelsAtAnyOffset) {
    struct Case {
        const char* what;
        float scale, rotate, shift, shiftAngle;
    };
    const Case cases[] = {
        {"on the pixel grid", 100, 0, 0, 0},
        {"half a pixel along the rows", 100, 0, 0.5f, 0},
        {"a fraction across the rows", 100, 0, 0.3f, 90},
        {"a fraction both ways", 100, 0, 0.37f, 30},
        {"turned back to front", 100, 180, 0.25f, 45},
        {"turned a quarter, along the columns", 100, 90, 0.3f, 20},
        {"turned three quarters, backwards along the columns", 100, 270, 0.6f, 70},
        {"enlarged between raster pixels", 150, 0, 0.2f, 10},
        {"reduced, turned a quarter", 50, 90, 0.45f, 0},
        {"turned at an angle", 100, 30, 0.4f, 50},
        {"larger than the page, crossing its period", 2500, 0, 130.4f, 60},
        {"larger than the page, along the columns", 2500, 90, 130.4f, 60},
        {"larger than the page, backwards", 2500, 180, 170.7f, 20},
    };
    // Colours of the quarters, as raster rows from the tile's top: upper left, upper right, lower left,
    // lower right.
    const double quarter[4][3] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 1, 1}};
    for (const Case& c : cases) {
        Document doc;
        simhost::ObjectId pattern = doc.addPattern(
            "Quarters",
            {Document::rgb(1, 0, 0), Document::rgb(0, 0, 1), Document::rgb(0, 1, 0), Document::rgb(1, 1, 1)}, 20);
        simhost::ObjectId shape = doc.newRectangular(Document::Shape::Rect, 400, 0, 0, 400, false);
        simhost::PaintField fill;
        fill.color = Document::patternColor(pattern);
        fill.color.c.p.scale = {c.scale, c.scale};
        fill.color.c.p.rotate = c.rotate;
        fill.color.c.p.shiftDist = c.shift;
        fill.color.c.p.shiftAngle = c.shiftAngle;
        fill.mode = kAIMultiplyBlendMode;
        doc.art(shape)->artStyle = doc.newStyle({fill});
        render::Image image = render::renderImage(doc, {400, 400, 0});
        ASSERT_EQ(image.width, 400);

        // The raster shows the tile at its size on the page, so its quarters meet on pixel edges.
        const double s = c.scale / 100.0, side = 20 * s;
        const double angle = c.rotate * std::numbers::pi / 180.0,
                     shiftAngle = c.shiftAngle * std::numbers::pi / 180.0;
        auto colourAt = [&](double column, double row, int channel) {
            const auto wrap = [&](double i) { return i - side * std::floor(i / side); };
            const bool right = wrap(column) >= side / 2, lower = wrap(row) >= side / 2;
            return quarter[(lower ? 2 : 0) + (right ? 1 : 0)][channel];
        };
        int wrong = 0;
        for (int py = 0; py < 400; ++py)
            for (int px = 0; px < 400; ++px) {
                const double x = px + 0.5 - c.shift * std::cos(shiftAngle);
                const double y = 400 - (py + 0.5) - c.shift * std::sin(shiftAngle);
                // The pixel's centre in raster pixels, less half a pixel: the upper left of the four mixed.
                const double u = (x * std::cos(angle) + y * std::sin(angle)) - 0.5;
                const double v = (20 * s - (-x * std::sin(angle) + y * std::cos(angle))) - 0.5;
                const double fu = u - std::floor(u), fv = v - std::floor(v);
                const double column = std::floor(u), row = std::floor(v);
                const std::uint32_t p = pixelAt(image, px, py);
                for (int channel = 0; channel < 3; ++channel) {
                    const double expected = 255 * ((1 - fv) * ((1 - fu) * colourAt(column, row, channel) +
                                                               fu * colourAt(column + 1, row, channel)) +
                                                   fv * ((1 - fu) * colourAt(column, row + 1, channel) +
                                                         fu * colourAt(column + 1, row + 1, channel)));
                    const auto got = static_cast<double>((p >> (16 - 8 * channel)) & 0xFF);
                    if (std::abs(got - expected) > 3 && wrong++ < 5)
                        ADD_FAILURE() << c.what << ": pixel " << px << "," << py << " channel " << channel
                                      << " is " << got << ", not " << expected;
                }
            }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

// Each fill reads its tile's raster at its own scale on each axis: another fill showing the same swatch four
// times as wide must not make this one read a raster squeezed along its rows, skipping pixels.
TEST(RenderPng, AFillReadsItsTileAtItsOwnScaleWhateverOtherFillsOfTheSwatchNeed) {
    for (AIBlendingMode mode : {kAINormalBlendMode, kAIMultiplyBlendMode}) {
        auto picture = [mode](bool stretchedBeside) {
            Document doc;
            // Thin bars at fractions of a pixel: a pixel shows part of a bar, which a raster squeezed along
            // the rows and read at every fourth pixel would show whole or not at all.
            std::vector<simhost::ObjectId> bars;
            for (float left = 1.3f; left < 20; left += 3.4f) {
                bars.push_back(doc.addPath(
                    {corner(left, 0), corner(left + 0.6f, 0), corner(left + 0.6f, 20), corner(left, 20)},
                    Document::fillStyle(Document::rgb(0, 0, 1))));
            }
            simhost::ObjectId pattern = doc.addPatternFromArt("Bars", {0, 0, 20, 20}, bars);
            auto fillShape = [&](float left, float right, std::optional<float> scaleAcross) {
                simhost::ObjectId shape = doc.newRectangular(Document::Shape::Rect, 400, left, 0, right, false);
                simhost::PaintField fill;
                fill.color = Document::rgb(1, 1, 1);
                if (scaleAcross) {
                    fill.color = Document::patternColor(pattern);
                    fill.color.c.p.scale = {*scaleAcross, 100};
                }
                fill.mode = mode;
                doc.art(shape)->artStyle = doc.newStyle({fill});
            };
            fillShape(200, 400, 100);
            // Beside it, a plain shape keeps the page's scale the same.
            fillShape(0, 200, stretchedBeside ? std::optional<float>(400) : std::nullopt);
            return render::renderImage(doc, {400, 400, 0});
        };
        const render::Image alone = picture(false), beside = picture(true);
        int differing = 0;
        for (int py = 0; py < 400; ++py)
            for (int px = 200; px < 400; ++px) {
                const std::uint32_t a = pixelAt(alone, px, py), b = pixelAt(beside, px, py);
                for (int shift = 0; shift < 24; shift += 8)
                    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
                        26) {
                        ++differing;
                        break;
                    }
            }
        EXPECT_EQ(differing, 0) << "blend mode " << mode;
    }
}

// A tile wider than the page but short: the sheet of repeats spans the page's height only. Sizing that
// sheet once never ended when its single column was the wider side.
TEST(RenderPng, AWideShortTileIsDrawnAcrossATallPage) {
    Document doc;
    simhost::ObjectId red = doc.addPath({corner(0, 0), corner(300, 0), corner(300, 100), corner(0, 100)},
                                        Document::fillStyle(Document::rgb(1, 0, 0)));
    simhost::ObjectId blue = doc.addPath({corner(300, 0), corner(600, 0), corner(600, 100), corner(300, 100)},
                                         Document::fillStyle(Document::rgb(0, 0, 1)));
    simhost::ObjectId pattern = doc.addPatternFromArt("Wide", {0, 0, 600, 100}, {red, blue});
    simhost::ObjectId square = doc.newRectangular(Document::Shape::Rect, 400, 0, 0, 400, false);
    simhost::PaintField fill;
    fill.color = Document::patternColor(pattern);
    doc.art(square)->artStyle = doc.newStyle({fill});
    render::Image image = render::renderImage(doc, {400, 400, 0});
    for (int py : {5, 150, 395}) {
        EXPECT_EQ(pixelAt(image, 100, py), 0xFFFF0000u) << py;
        EXPECT_EQ(pixelAt(image, 350, py), 0xFF0000FFu) << py;
    }
}

// A page whose shape is `size` points square, multiplied by the tile turned by `rotate`, on a 400-point page.
Document multipliedSquare(float size, float rotate) {
    Document doc;
    simhost::ObjectId pattern =
        doc.addPattern("Halves", {Document::rgb(1, 0.5f, 0), Document::rgb(0, 0.5f, 1)}, 20);
    doc.newRectangular(Document::Shape::Rect, 400, 0, 0, 400, false);  // frames the page
    simhost::ObjectId shape = doc.newRectangular(Document::Shape::Rect, size, 0, 0, size, false);
    simhost::PaintField under;
    under.color = Document::rgb(0.8f, 0.6f, 0.4f);
    simhost::PaintField top;
    top.color = Document::patternColor(pattern);
    top.color.c.p.rotate = rotate;
    top.mode = kAIMultiplyBlendMode;
    doc.art(shape)->artStyle = doc.newStyle({top, under});
    return doc;
}

// Layers that show the same tile under the same matrix, one after the other, are sampled once and multiplied
// in together; the picture must be the one those layers give drawn one at a time. Between the layers of
// the second picture lies a multiplied clear tile, which changes nothing but keeps each layer apart. The
// tile is clear on its right half and light on its left, so that forty layers still leave colour, over a
// square and a disc (covered in part along its edge), at several turns, over clear art and over a colour.
TEST(RenderPng, RepeatedLayersMultiplyAsTheSameLayersOneAtATime) {
    for (Document::Shape kind : {Document::Shape::Rect, Document::Shape::Oval})
        for (bool overColour : {false, true})
            for (float rotate : {0.0f, 33.0f, 90.0f})
                for (std::size_t repeats : {2u, 9u, 40u}) {
                    Document doc;
                    simhost::ObjectId light =
                        doc.addPath({corner(0, 0), corner(10, 0), corner(10, 20), corner(0, 20)},
                                    Document::fillStyle(Document::rgb(0.97f, 0.9f, 0.8f)));
                    simhost::ObjectId pattern = doc.addPatternFromArt("Light half", {0, 0, 20, 20}, {light});
                    simhost::ObjectId clear = doc.addPatternFromArt("Clear", {0, 0, 20, 20}, {});
                    doc.newRectangular(Document::Shape::Rect, 200, 0, 0, 200, false);  // frames the page
                    simhost::ObjectId shape = doc.newRectangular(kind, 200, 0, 0, 200, false);
                    simhost::PaintField layer;
                    layer.color = Document::patternColor(pattern);
                    layer.color.c.p.rotate = rotate;
                    layer.color.c.p.shiftDist = 0.3f;
                    layer.mode = kAIMultiplyBlendMode;
                    simhost::PaintField apart = layer;
                    apart.color = Document::patternColor(clear);

                    std::vector<simhost::PaintField> together(repeats, layer), oneByOne;
                    for (std::size_t i = 0; i < repeats; ++i) {
                        if (i > 0)
                            oneByOne.push_back(apart);
                        oneByOne.push_back(layer);
                    }
                    if (overColour) {
                        simhost::PaintField under;
                        under.color = Document::rgb(0.9f, 0.95f, 1.0f);
                        together.push_back(under);
                        oneByOne.push_back(under);
                    }
                    doc.art(shape)->artStyle = doc.newStyle(together);
                    render::Image grouped = render::renderImage(doc, {200, 200, 0});
                    doc.art(shape)->artStyle = doc.newStyle(oneByOne);
                    render::Image single = render::renderImage(doc, {200, 200, 0});

                    int differing = 0, coloured = 0;
                    for (int py = 0; py < 200; ++py)
                        for (int px = 0; px < 200; ++px) {
                            const std::uint32_t p = pixelAt(grouped, px, py);
                            differing += p != pixelAt(single, px, py) ? 1 : 0;
                            coloured += (p & 0xFFFFFFu) != 0xFFFFFFu && (p & 0xFF0000u) > 0x400000u ? 1 : 0;
                        }
                    EXPECT_EQ(differing, 0) << rotate << "°, " << repeats << " layers, over colour " << overColour
                                            << ", shape " << static_cast<int>(kind);
                    EXPECT_GT(coloured, 10000) << rotate << "°, " << repeats << " layers";
                }
}

// Processors draw four, eight or sixteen pixels at a time, as their instruction sets allow, with the same
// arithmetic: the pictures must be the same, pixel for pixel, with every instruction set the processor has.
// Single layers and runs of repeats, turned and not, at fractions of a pixel, over clear art and over a
// colour, filling a square and a disc (covered in part along its edge), on a page whose width is no multiple
// of eight.
TEST(RenderPng, EveryVectorWidthDrawsTheSamePicture) {
    for (Document::Shape kind : {Document::Shape::Rect, Document::Shape::Oval})
        for (bool overColour : {false, true})
            for (float rotate : {0.0f, 33.0f, 90.0f, 200.0f}) {
                Document doc;
                simhost::ObjectId light = doc.addPath({corner(0, 0), corner(9, 0), corner(9, 20), corner(0, 20)},
                                                      Document::fillStyle(Document::rgb(0.97f, 0.8f, 0.6f)));
                simhost::ObjectId pattern = doc.addPatternFromArt("Light part", {0, 0, 20, 20}, {light});
                doc.newRectangular(Document::Shape::Rect, 203, 0, 0, 203, false);  // frames the page
                simhost::ObjectId shape = doc.newRectangular(kind, 203, 0, 0, 203, false);
                simhost::PaintField front, repeat;
                front.color = Document::patternColor(pattern);
                front.color.c.p.rotate = rotate + 7;
                front.color.c.p.scale = {130, 90};
                front.mode = kAIMultiplyBlendMode;
                repeat = front;
                repeat.color.c.p.rotate = rotate;
                repeat.color.c.p.scale = {100, 100};
                repeat.color.c.p.shiftDist = 0.37f;
                std::vector<simhost::PaintField> fields{front};
                fields.insert(fields.end(), 12, repeat);
                if (overColour) {
                    simhost::PaintField under;
                    under.color = Document::rgb(0.9f, 0.95f, 1.0f);
                    fields.push_back(under);
                }
                doc.art(shape)->artStyle = doc.newStyle(fields);
                const std::vector<render::detail::VectorTarget> targets = render::detail::vectorTargets();
                render::detail::useVectorTarget(targets.back().name);
                render::Image narrowest = render::renderImage(doc, {203, 203, 0});
                for (const render::detail::VectorTarget& target : targets) {
                    render::detail::useVectorTarget(target.name);
                    render::Image wide = render::renderImage(doc, {203, 203, 0});
                    int differing = 0;
                    for (int py = 0; py < 203; ++py)
                        for (int px = 0; px < 203; ++px)
                            differing += pixelAt(wide, px, py) != pixelAt(narrowest, px, py) ? 1 : 0;
                    EXPECT_EQ(differing, 0)
                        << target.name << ", " << target.pixels << " pixels at a time, " << rotate
                        << "°, over colour " << overColour << ", shape " << static_cast<int>(kind);
                }
                render::detail::useVectorTarget("");
            }
}

// Pictures drawn one after another on a thread share working memory; nothing of one may show in the next.
TEST(RenderPng, APictureShowsNothingOfThePreviousOne) {
    Document large = multipliedSquare(400, 10), small = multipliedSquare(150, 45);
    render::Image alone;
    std::thread([&] { alone = render::renderImage(small, {300, 300, 0}); }).join();  // a thread of its own
    render::renderImage(large, {300, 300, 0});
    render::Image after = render::renderImage(small, {300, 300, 0});
    EXPECT_TRUE(after.pixels == alone.pixels);
}

}  // namespace
#endif
