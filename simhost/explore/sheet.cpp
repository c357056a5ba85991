/*
 * Lays out a grid of throw pictures and paints it into one ARGB32 pixel buffer held in anonymous
 * shared memory. Worker processes forked after construction each paint their own square with
 * drawPicture. The creating process paints the background, title and labels with drawFrame around
 * those squares. sheetLayout fixes every position from character-count bounds before any font is
 * used, so every process agrees on the geometry. The drawn flags are ordinary memory, so png sees
 * only the pictureDrawn calls made in its own process. Without cairo, construction throws.
 */
#include "explore/sheet.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/host_error.hpp"
#include "render/render.hpp"

#ifdef SIMHOST_HAVE_CAIRO
#include <cairo.h>
#include <sys/mman.h>
#endif

namespace simhost::explore {

namespace {

constexpr int kGap = 12;          // between cells and around the sheet
constexpr int kLabelHeight = 22;  // the strip under each picture
constexpr int kTitleHeight = 30;  // the line above the grid
constexpr double kFontSize = 13;  // pixels: legible at 100 %
constexpr int kNumberGap = 10;    // between a label's number and its seed
// What a character of the labels can take at most: digits of common sans faces take 0.55 to 0.65 of the
// size, their bold ones up to 0.7. A bound, not a measurement, lets the layout be known before fonts load.
constexpr double kWidestCharacter = 0.72 * kFontSize;

std::string seedText(std::uint64_t seed) {
    return "seed " + std::to_string(seed);
}

std::string title(std::size_t count, std::uint64_t sheetSeed) {
    return std::to_string(count) + " throws of Tumble: tesselwright explore --seed " + std::to_string(sheetSeed);
}

// Counts bytes times the widest-character bound, rounded up. Example: "seed 42" has 7 characters,
// 7 × 9.36 = 65.52, so 66 pixels.
int textRoom(const std::string& text) {
    return static_cast<int>(std::ceil(static_cast<double>(text.size()) * kWidestCharacter));
}

}  // namespace

// The ceiling of the square root, never below 1. Example: 12 gives 4, 10 gives 4, and both 0 and 1
// give 1.
int sheetColumns(int count) {
    return std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(std::max(count, 1))))));
}

// Numbers are 1-based and fill rows left to right. Example: with 4 columns, throw 6 is in column 1
// of row 1, counting from zero, so x = 12 + (cellWidth + 12).
int SheetLayout::cellX(int number) const {
    return kGap + ((number - 1) % columns) * (cellWidth + kGap);
}

// Rows start below the title strip and the gap under it.
int SheetLayout::cellY(int number) const {
    return kTitleHeight + kGap + ((number - 1) / columns) * (cellHeight + kGap);
}

SheetLayout sheetLayout(const std::vector<std::uint64_t>& seeds, int size, std::uint64_t sheetSeed) {
    SheetLayout layout;
    const int count = static_cast<int>(seeds.size());
    int widestLabel = 0;
    for (int number = 1; number <= count; ++number)
        widestLabel = std::max(widestLabel, textRoom(std::to_string(number)) + kNumberGap +
                                                textRoom(seedText(seeds[static_cast<std::size_t>(number - 1)])));
    layout.columns = std::min(sheetColumns(count), std::max(count, 1));
    // Rounds up: 10 throws in 4 columns make 3 rows. With no seeds there are 0 rows, and the sheet
    // is only the title strip and one gap high.
    const int rows = (count + layout.columns - 1) / layout.columns;
    layout.size = size;
    // The 8 extra pixels leave 4 on each side of the label, which is drawn from x + 4.
    layout.cellWidth = std::max(size, widestLabel + 8);
    layout.cellHeight = size + kLabelHeight;
    // Wide enough for both the grid and the title line, whichever is wider.
    layout.width = std::max(kGap + layout.columns * (layout.cellWidth + kGap),
                            2 * kGap + textRoom(title(seeds.size(), sheetSeed)));
    layout.height = kTitleHeight + kGap + rows * (layout.cellHeight + kGap);
    return layout;
}

#ifdef SIMHOST_HAVE_CAIRO

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

void useFont(cairo_t* cr, bool bold) {
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
}

void drawText(cairo_t* cr, double x, double baseline, const std::string& text) {
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text.c_str());
}

}  // namespace

struct SheetPicture::State {
    SheetLayout layout;
    std::vector<std::uint64_t> seeds;
    std::uint64_t sheetSeed = 0;
    int stride = 0;
    std::uint8_t* pixels = nullptr;  // shared with the processes forked after it was made
    std::size_t bytes = 0;

    std::vector<bool> drawn;  // by throw number - 1

    // Unmaps in whichever process destroys the state. Children that are forked keep their own
    // mapping of the same pages.
    ~State() {
        if (pixels != nullptr)
            munmap(pixels, bytes);
    }

    // Each call wraps the same pixels in a new surface. Cairo does not own the data, so destroying
    // the surface leaves the pixels in place.
    Surface surface() const {
        return Surface(
            cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, layout.width, layout.height, stride),
            cairo_surface_destroy);
    }
};

SheetPicture::SheetPicture(const std::vector<std::uint64_t>& seeds, int size, std::uint64_t sheetSeed)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.layout = sheetLayout(seeds, size, sheetSeed);
    s.seeds = seeds;
    s.sheetSeed = sheetSeed;
    s.drawn.assign(seeds.size(), false);
    // Cairo chooses the row stride so rows meet its alignment. The mapping is exactly stride times
    // height bytes.
    s.stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, s.layout.width);
    s.bytes = static_cast<std::size_t>(s.stride) * static_cast<std::size_t>(s.layout.height);
    // Anonymous pages start zeroed, which is transparent in ARGB32. Because they are shared, only
    // children forked after this call see the same pixels.
    void* memory = mmap(nullptr, s.bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw HostError("cannot make a sheet picture of " + std::to_string(s.layout.width) + " by " +
                        std::to_string(s.layout.height) + " pixels");
    s.pixels = static_cast<std::uint8_t*>(memory);
}

SheetPicture::~SheetPicture() = default;

// Const because it writes only through the shared pixel pointer and never into State.
void SheetPicture::drawPicture(int number, const render::Image& picture) const {
    const State& s = *state_;
    const SheetLayout& layout = s.layout;
    // The renderer's pixels are cairo's own kind, so they are drawn as they stand.
    Surface source(
        cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(picture.pixels.data()), CAIRO_FORMAT_ARGB32,
                                            picture.width, picture.height, picture.stride),
        cairo_surface_destroy);
    if (cairo_surface_status(source.get()) != CAIRO_STATUS_SUCCESS)
        throw HostError("cannot draw the picture of throw " + std::to_string(number) + " into the sheet");
    Surface sheet = s.surface();
    Context cr(cairo_create(sheet.get()), cairo_destroy);
    // Centres the square in a cell that its label has widened. Example: cellWidth 120 and size 100
    // give an offset of 10.
    const int x = layout.cellX(number) + (layout.cellWidth - layout.size) / 2;
    const int y = layout.cellY(number);
    // Only its own square: other processes draw the cells beside it and the labels under it meanwhile.
    cairo_rectangle(cr.get(), x, y, layout.size, layout.size);
    cairo_clip(cr.get());
    // White goes under the picture, so its transparent parts show white.
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_translate(cr.get(), x, y);
    // Fits a picture of another size into the square. Example: a 200-pixel picture is scaled by
    // 0.5. The max with 1 keeps an empty picture from dividing by zero.
    if (picture.width != layout.size || picture.height != layout.size)
        cairo_scale(cr.get(), static_cast<double>(layout.size) / std::max(picture.width, 1),
                    static_cast<double>(layout.size) / std::max(picture.height, 1));
    cairo_set_source_surface(cr.get(), source.get(), 0, 0);
    cairo_paint(cr.get());
    // Flushes so cairo's pending drawing reaches the shared memory before the call returns.
    cairo_surface_flush(sheet.get());
}

void SheetPicture::drawFrame() {
    State& s = *state_;
    const SheetLayout& layout = s.layout;
    const int count = static_cast<int>(s.seeds.size());
    Surface sheet = s.surface();
    Context cr(cairo_create(sheet.get()), cairo_destroy);
    // Around the pictures' squares only, which their own processes fill meanwhile.
    auto square = [&](int number) {
        cairo_rectangle(cr.get(), layout.cellX(number) + (layout.cellWidth - layout.size) / 2,
                        layout.cellY(number), layout.size, layout.size);
    };
    // Even-odd filling turns each square into a hole in the sheet-sized rectangle, so the gray
    // never covers a picture being drawn.
    cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgb(cr.get(), 0.90, 0.90, 0.90);
    cairo_rectangle(cr.get(), 0, 0, layout.width, layout.height);
    for (int number = 1; number <= count; ++number)
        square(number);
    cairo_fill(cr.get());
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    // Each cell's white card is filled with its own square cut out again, one path per cell.
    for (int number = 1; number <= count; ++number) {
        cairo_rectangle(cr.get(), layout.cellX(number), layout.cellY(number), layout.cellWidth, layout.cellHeight);
        square(number);
        cairo_fill(cr.get());
    }

    cairo_set_source_rgb(cr.get(), 0.13, 0.13, 0.13);
    cairo_save(cr.get());
    // Clipped to the strip above the first row of cells.
    cairo_rectangle(cr.get(), 0, 0, layout.width, layout.cellY(1));
    cairo_clip(cr.get());
    useFont(cr.get(), true);
    // The baseline is 12 + 13 + 4 = 29, inside the 30-pixel title strip.
    drawText(cr.get(), kGap, kGap + kFontSize + 4, title(s.seeds.size(), s.sheetSeed));
    cairo_restore(cr.get());
    for (int number = 1; number <= count; ++number) {
        const int x = layout.cellX(number);
        const int y = layout.cellY(number) + layout.size;
        cairo_save(cr.get());
        cairo_rectangle(cr.get(), x, y, layout.cellWidth, kLabelHeight);
        cairo_clip(cr.get());
        // Sits 7 pixels above the bottom of the 22-pixel label strip.
        const double baseline = y + kLabelHeight - 7;
        useFont(cr.get(), true);
        const std::string numberText = std::to_string(number);
        drawText(cr.get(), x + 4, baseline, numberText);
        cairo_text_extents_t extents;
        // Measures the real advance of the bold number, so the seed starts kNumberGap after it.
        // The clip keeps any text that runs over the cell's bounds inside the cell.
        cairo_text_extents(cr.get(), numberText.c_str(), &extents);
        useFont(cr.get(), false);
        drawText(cr.get(), x + 4 + extents.x_advance + kNumberGap, baseline,
                 seedText(s.seeds[static_cast<std::size_t>(number - 1)]));
        cairo_restore(cr.get());
    }
    cairo_surface_flush(sheet.get());
}

void SheetPicture::pictureDrawn(int number) {
    // at() throws std::out_of_range for a number outside 1 to the count of seeds.
    state_->drawn.at(static_cast<std::size_t>(number - 1)) = true;
}

std::vector<std::uint8_t> SheetPicture::png() const {
    const State& s = *state_;
    if (std::find(s.drawn.begin(), s.drawn.end(), false) != s.drawn.end())
        throw HostError("the sheet picture was asked for before every throw was in it");
    // Encodes straight from the shared pixels. No copy is made first.
    return render::encodePng(render::PixelRows{s.pixels, s.bytes, s.layout.width, s.layout.height, s.stride});
}

#else

struct SheetPicture::State {};

// Construction always throws here, so the other members never run on a constructed object.
SheetPicture::SheetPicture(const std::vector<std::uint64_t>&, int, std::uint64_t) {
    throw HostError("this build of tesselwright draws no PNG pictures, so it cannot make a sheet");
}
SheetPicture::~SheetPicture() = default;
void SheetPicture::drawPicture(int, const render::Image&) const {}
void SheetPicture::drawFrame() {}
void SheetPicture::pictureDrawn(int) {}
std::vector<std::uint8_t> SheetPicture::png() const {
    return {};
}

#endif

}  // namespace simhost::explore
