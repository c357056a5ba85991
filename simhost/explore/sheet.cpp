#include "explore/sheet.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/host_error.hpp"
#include "render/render.hpp"

#ifdef SIMHOST_HAVE_CAIRO
#include <cairo.h>
#endif

namespace simhost::explore {

namespace {

constexpr int kGap = 12;          // between cells and around the sheet
constexpr int kLabelHeight = 22;  // the strip under each picture
constexpr int kTitleHeight = 30;  // the line above the grid
constexpr double kFontSize = 13;  // pixels: legible at 100 %

#ifdef SIMHOST_HAVE_CAIRO
std::string label(const ThrowOutcome& one) {
    // Bold number, a gap, then the seed: measured in the plain face with room to spare.
    return std::to_string(one.number) + "    seed " + std::to_string(one.seed);
}

std::string title(std::size_t count, std::uint64_t sheetSeed) {
    return std::to_string(count) + " throws of Tumble: tesselwright explore --seed " + std::to_string(sheetSeed);
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

void useFont(cairo_t* cr, bool bold) {
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
}

double textWidth(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

void drawText(cairo_t* cr, double x, double baseline, const std::string& text) {
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text.c_str());
}
#endif

}  // namespace

int sheetColumns(int count) {
    return std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(std::max(count, 1))))));
}

std::vector<std::uint8_t> assembleSheet(const std::vector<ThrowOutcome>& throws, int size,
                                        std::uint64_t sheetSeed) {
#ifdef SIMHOST_HAVE_CAIRO
    // Measured on a scratch surface: a small picture takes the width of its label.
    Surface scratch(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1), cairo_surface_destroy);
    Context measure(cairo_create(scratch.get()), cairo_destroy);
    useFont(measure.get(), false);
    double widest = 0;
    for (const ThrowOutcome& one : throws)
        widest = std::max(widest, textWidth(measure.get(), label(one)));
    const double titleWidth = textWidth(measure.get(), title(throws.size(), sheetSeed));

    SheetLayout layout;
    const int count = static_cast<int>(throws.size());
    layout.columns = std::min(sheetColumns(count), std::max(count, 1));
    const int rows = (count + layout.columns - 1) / layout.columns;
    layout.cellWidth = std::max(size, static_cast<int>(std::ceil(widest)) + 8);
    layout.cellHeight = size + kLabelHeight;
    layout.width = std::max(kGap + layout.columns * (layout.cellWidth + kGap),
                            2 * kGap + static_cast<int>(std::ceil(titleWidth)));
    layout.height = kTitleHeight + kGap + rows * (layout.cellHeight + kGap);

    Surface sheet(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, layout.width, layout.height),
                  cairo_surface_destroy);
    if (cairo_surface_status(sheet.get()) != CAIRO_STATUS_SUCCESS)
        throw HostError("cannot make a sheet picture of " + std::to_string(layout.width) + " by " +
                        std::to_string(layout.height) + " pixels");
    Context cr(cairo_create(sheet.get()), cairo_destroy);
    cairo_set_source_rgb(cr.get(), 0.90, 0.90, 0.90);
    cairo_paint(cr.get());
    cairo_set_source_rgb(cr.get(), 0.13, 0.13, 0.13);
    useFont(cr.get(), true);
    drawText(cr.get(), kGap, kGap + kFontSize + 4, title(throws.size(), sheetSeed));

    for (int i = 0; i < count; ++i) {
        const ThrowOutcome& one = throws[static_cast<std::size_t>(i)];
        const double x = kGap + (i % layout.columns) * (layout.cellWidth + kGap);
        const double y = kTitleHeight + kGap + (i / layout.columns) * (layout.cellHeight + kGap);
        Surface picture(cairo_image_surface_create_from_png(one.png.string().c_str()), cairo_surface_destroy);
        if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS)
            throw HostError("cannot read the picture " + one.png.string() + " of throw " +
                            std::to_string(one.number));
        const int pictureWidth = cairo_image_surface_get_width(picture.get());
        const int pictureHeight = cairo_image_surface_get_height(picture.get());
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_rectangle(cr.get(), x, y, layout.cellWidth, layout.cellHeight);
        cairo_fill(cr.get());
        cairo_save(cr.get());
        cairo_translate(cr.get(), x + (layout.cellWidth - size) / 2.0, y);
        // A picture of another size (a throw made elsewhere) is fitted into the cell.
        if (pictureWidth != size || pictureHeight != size)
            cairo_scale(cr.get(), static_cast<double>(size) / std::max(pictureWidth, 1),
                        static_cast<double>(size) / std::max(pictureHeight, 1));
        cairo_set_source_surface(cr.get(), picture.get(), 0, 0);
        cairo_paint(cr.get());
        cairo_restore(cr.get());

        const double baseline = y + size + kLabelHeight - 7;
        cairo_set_source_rgb(cr.get(), 0.13, 0.13, 0.13);
        useFont(cr.get(), true);
        const std::string number = std::to_string(one.number);
        drawText(cr.get(), x + 4, baseline, number);
        const double numberWidth = textWidth(cr.get(), number);
        useFont(cr.get(), false);
        drawText(cr.get(), x + 4 + numberWidth + 10, baseline, "seed " + std::to_string(one.seed));
    }
    cairo_surface_flush(sheet.get());

    render::Image image;
    image.width = layout.width;
    image.height = layout.height;
    image.stride = cairo_image_surface_get_stride(sheet.get());
    const std::uint8_t* data = cairo_image_surface_get_data(sheet.get());
    image.pixels.assign(data,
                        data + static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height));
    return render::encodePng(image);
#else
    (void)throws;
    (void)size;
    (void)sheetSeed;
    throw HostError("this build of tesselwright draws no PNG pictures, so it cannot assemble a sheet");
#endif
}

}  // namespace simhost::explore
