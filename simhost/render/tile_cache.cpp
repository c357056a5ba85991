/*
 * Caches, for each pattern swatch, the rasters that pattern fills are drawn from, building each
 * one lazily and keeping it in the Tile maps for the cache's lifetime. measure walks the art tree
 * first and records in each Tile the largest size on the page that any fill shows it at. level
 * draws the full raster from the swatch's art through drawArt_ on first use and builds halved
 * levels from it one axis at a time. sampling picks a level, and the page-to-raster matrix, for
 * one fill, or falls back to the average colour. Its result then keys sheet, padded and columns,
 * which memoize repeated, padded and transposed copies of that level.
 */
#ifdef SIMHOST_HAVE_CAIRO
#include "tile_cache.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tile_walk.hpp"

namespace simhost::render::detail {

namespace {

// The largest raster a tile gets in all (kMaxTileSide is per side).
constexpr double kMaxTilePixels = 4.0 * 1024 * 1024;
// The largest sheet of repeated tiles, per side and in all. Larger sheets were slower: a turned tile is read
// across its rows, which wants the sheet in the processor's cache, and fresh memory is costly to touch.
constexpr int kMaxSheetSide = 2048;
constexpr double kMaxSheetPixels = 512.0 * 512;
// Pixman computes sample positions in 16.16 fixed point; transforms that would overflow it are drawn as the
// tile's average colour instead.
constexpr double kFixedPointLimit = 30000.0;

double length(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// The tile's size on the page under `toDevice`.
void extent(const PatternSwatch& swatch, const Affine& toDevice, double& x, double& y) {
    // With apply mapping (x, y) to (a x + c y + tx, b x + d y + ty), the pair (a, b) is where one
    // tile unit along x lands and (c, d) is the same for y. Their lengths therefore give the true
    // on-page sides even under a turn or shear.
    x = length(toDevice.a, toDevice.b) * swatch.tile.width();
    y = length(toDevice.c, toDevice.d) * swatch.tile.height();
}

}  // namespace

TileCache::Tile* TileCache::tileOf(const AIPatternStyle& style) {
    const PatternSwatch* p = doc_.pattern(idOf(style.pattern));
    // The negated comparisons also reject NaN sizes, because NaN fails every comparison.
    if (p == nullptr || !(p->tile.width() > 0) || !(p->tile.height() > 0) || !std::isfinite(p->tile.width()) ||
        !std::isfinite(p->tile.height()))
        return nullptr;
    // Creates the entry on first use, keyed by swatch id, so every style that names the same
    // swatch shares one set of rasters. swatch is refreshed on each lookup.
    Tile& t = tiles_[p->id];
    t.swatch = p;
    return &t;
}

void TileCache::measure(ObjectId id, const Affine& toDevice) {
    const Art* a = doc_.art(id);
    if (a == nullptr)
        return;
    // Children are measured before this art's own fields, and each one's needs are folded into the
    // same Tile maxima.
    for (ObjectId child : a->children)
        measure(child, toDevice);
    for (const PaintField& f : doc_.effectiveFields(*a)) {
        // Any field that is not a fill reads its stroke's colour.
        const AIColor& c = f.kind == PaintField::Kind::Fill ? f.color : f.stroke.color;
        if (c.kind != kPattern)
            continue;
        Tile* t = tileOf(c.c.p);
        auto m = detail::patternMatrix(c.c.p);
        if (t == nullptr || !m)
            continue;
        double x, y;
        extent(*t->swatch, toDevice * *m, x, y);
        // Non-finite sizes are skipped, and because needX and needY start at 1, a tiny fill never
        // lowers a need.
        if (std::isfinite(x) && std::isfinite(y)) {
            t->needX = std::max(t->needX, x);
            t->needY = std::max(t->needY, y);
        }
    }
}

cairo_surface_t* TileCache::level(Tile& t, Level k) {
    auto known = t.levels.find(k);
    if (known != t.levels.end())
        return known->second.get();
    // The top level uses the needs measured so far. It is cached and is not redrawn if the needs
    // grow later, so measure must have covered all the art before any level is first requested.
    if (k == Level{}) {
        double nx = std::clamp(std::ceil(t.needX), 1.0, static_cast<double>(kMaxTileSide));
        double ny = std::clamp(std::ceil(t.needY), 1.0, static_cast<double>(kMaxTileSide));
        double shrink = std::sqrt(std::max(1.0, nx * ny / kMaxTilePixels));
        int w = std::max(1, static_cast<int>(nx / shrink)), h = std::max(1, static_cast<int>(ny / shrink));
        Surface top(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
        Context cr(cairo_create(top.get()));
        const Bounds& b = t.swatch->tile;
        // Maps the tile's left/top corner to the raster origin and flips y. For example, with top
        // 100, height 50 and h 100, tile y 100 maps to row 0 and tile y 50 maps to row 100.
        Affine toRaster = Affine::scale(w / static_cast<double>(b.width()), -h / static_cast<double>(b.height())) *
                          Affine::translate(-b.left, -b.top);
        drawArt_(cr.get(), t.swatch->art, toRaster);
        cairo_surface_flush(top.get());
        return t.levels.emplace(k, std::move(top)).first->second.get();
    }
    // Halved along one axis from the level before it on that axis.
    const bool across = k.x > 0;
    // Halving recurses across until x is 0, then down. For example, {2, 1} is built from {1, 1},
    // which is built from {0, 1}, then from {0, 0}, and each step is cached.
    cairo_surface_t* from = level(t, across ? Level{k.x - 1, k.y} : Level{k.x, k.y - 1});
    int fw = cairo_image_surface_get_width(from), fh = cairo_image_surface_get_height(from);
    // The halved side rounds up: 5 becomes 3, and 1 stays 1.
    int w = across ? std::max(1, (fw + 1) / 2) : fw, h = across ? fh : std::max(1, (fh + 1) / 2);
    Surface half(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    Context cr(cairo_create(half.get()));
    cairo_scale(cr.get(), w / static_cast<double>(fw), h / static_cast<double>(fh));
    cairo_set_source_surface(cr.get(), from, 0, 0);
    // REPEAT makes the bilinear filter at an edge mix in the opposite edge, which is the pixel
    // that sits beside it when the tile repeats.
    cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_BILINEAR);
    // SOURCE stores the filtered pixels as they are instead of blending them onto the new surface.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    cairo_surface_flush(half.get());
    return t.levels.emplace(k, std::move(half)).first->second.get();
}

cairo_surface_t* TileCache::sheet(const Sampling& sampled) {
    Tile& t = *sampled.tile;
    const Level k = sampled.level;
    int columns = sampled.columns, rows = sampled.rows;
    cairo_surface_t* s = level(t, k);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // Each side stays within kMaxSheetSide, but at least one copy is kept even when the level
    // alone is wider.
    columns = std::clamp(columns, 1, std::max(1, kMaxSheetSide / w));
    rows = std::clamp(rows, 1, std::max(1, kMaxSheetSide / h));
    // For example, w = h = 100 with 30 × 30 wanted: clamping gives 20 × 20, and the halving then
    // goes 10 × 20, 10 × 10, 5 × 10, 5 × 5, a 500 × 500 sheet, which is within 512 × 512.
    while (static_cast<double>(columns) * w * rows * h > kMaxSheetPixels && (columns > 1 || rows > 1)) {
        // Halve the longer side of the sheet, or the only side that can still shrink.
        if (rows == 1 || (columns > 1 && columns * w >= rows * h))
            columns /= 2;
        else
            rows /= 2;
    }
    if (columns == 1 && rows == 1)
        return s;
    // A cached sheet with at least as many copies serves this request. Otherwise the sheet is
    // rebuilt at the larger of both counts, so it only grows and still serves every earlier
    // request.
    Sheet& sheet = t.sheets[k];
    if (sheet.surface && sheet.columns >= columns && sheet.rows >= rows)
        return sheet.surface.get();
    columns = std::max(columns, sheet.columns);
    rows = std::max(rows, sheet.rows);
    Surface big(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, columns * w, rows * h));
    // If the surface cannot be created, the plain level is returned and cairo repeats it instead.
    if (cairo_surface_status(big.get()) != CAIRO_STATUS_SUCCESS)
        return s;
    // Plain copies: each of the level's rows repeated along the sheet's row, then whole bands of rows.
    cairo_surface_flush(big.get());
    const unsigned char* from = cairo_image_surface_get_data(s);
    unsigned char* to = cairo_image_surface_get_data(big.get());
    const std::ptrdiff_t fromStride = cairo_image_surface_get_stride(s);
    const std::ptrdiff_t toStride = cairo_image_surface_get_stride(big.get());
    const auto rowBytes = static_cast<std::ptrdiff_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        for (int c = 0; c < columns; ++c)
            std::memcpy(to + y * toStride + c * rowBytes, from + y * fromStride,
                        static_cast<std::size_t>(rowBytes));
    // Each row past the first band copies the row h above it, which has already been filled.
    for (int y = h; y < rows * h; ++y)
        std::memcpy(to + y * toStride, to + (y - h) * toStride, static_cast<std::size_t>(rowBytes * columns));
    cairo_surface_mark_dirty(big.get());
    sheet = Sheet{columns, rows, std::move(big)};
    return sheet.surface.get();
}

const std::vector<std::uint32_t>& TileCache::padded(const Sampling& sampled) {
    Tile& t = *sampled.tile;
    const Level k = sampled.level;
    auto known = t.padded.find(k);
    if (known != t.padded.end())
        return known->second;
    cairo_surface_t* s = level(t, k);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const std::ptrdiff_t stride = cairo_image_surface_get_stride(s);
    std::vector<std::uint32_t>& out = t.padded[k];
    // Level rows are extended by one pixel and the level by one row. For example, a 3 × 2 level
    // becomes 4 × 3 entries.
    out.resize(static_cast<std::size_t>(w + 1) * static_cast<std::size_t>(h + 1));
    for (int y = 0; y <= h; ++y) {
        // The extra last row reads row 0 again.
        const auto* from = reinterpret_cast<const std::uint32_t*>(data + (y == h ? 0 : y) * stride);
        std::uint32_t* to = out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w + 1);
        std::memcpy(to, from, static_cast<std::size_t>(w) * 4);
        to[w] = from[0];
    }
    return out;
}

const std::vector<std::uint32_t>& TileCache::columns(const Sampling& sampled) {
    Tile& t = *sampled.tile;
    const Level k = sampled.level;
    auto known = t.columns.find(k);
    if (known != t.columns.end())
        return known->second;
    const std::vector<std::uint32_t>& rows = padded(sampled);
    cairo_surface_t* s = level(t, k);
    const auto w = static_cast<std::size_t>(cairo_image_surface_get_width(s)) + 1;
    const auto h = static_cast<std::size_t>(cairo_image_surface_get_height(s)) + 1;
    std::vector<std::uint32_t>& out = t.columns[k];
    out.resize(w * h);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            out[x * h + y] = rows[y * w + x];
    return out;
}

std::array<double, 4> TileCache::average(Tile& t) {
    if (!t.average) {
        cairo_surface_t* s = level(t, Level{});
        int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        double sum[4] = {0, 0, 0, 0};
        for (int y = 0; y < h; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = 0; x < w; ++x) {
                std::uint32_t p = row[x];
                // An ARGB32 pixel holds alpha in the top byte, then red, green and blue. The
                // values are premultiplied, so the sums average premultiplied colour.
                sum[0] += (p >> 16) & 0xff;
                sum[1] += (p >> 8) & 0xff;
                sum[2] += p & 0xff;
                sum[3] += p >> 24;
            }
        }
        // Dividing by 255 for each pixel brings every channel into the range 0 to 1.
        double n = 255.0 * w * h;
        t.average = std::array<double, 4>{sum[0] / n, sum[1] / n, sum[2] / n, sum[3] / n};
    }
    return *t.average;
}

std::optional<TileCache::Sampling> TileCache::sampling(const AIPatternStyle& style, const Affine& toDevice) {
    Tile* t = tileOf(style);
    auto m = detail::patternMatrix(style);
    if (t == nullptr || !m)
        return std::nullopt;
    Affine tileToDevice = toDevice * *m;
    // A transform that cannot be inverted, such as a zero scale, draws nothing.
    if (!tileToDevice.inverse())
        return std::nullopt;
    double ex, ey;
    extent(*t->swatch, tileToDevice, ex, ey);
    auto useAverage = [&]() -> std::optional<Sampling> {
        Sampling result;
        result.average = average(*t);
        // A fully transparent tile draws nothing.
        if (result.average[3] <= 0)
            return std::nullopt;
        return result;
    };
    // A tile under 2 pixels on either axis is too small to show detail, so only its colour is
    // drawn.
    if (ex < 2 || ey < 2)
        return useAverage();
    // On each axis the smallest level that still shows the tile at least as large as the page does.
    Level k;
    cairo_surface_t* top = level(*t, k);
    // For example, a top width of 1000 with ex = 300 gives 500 ≥ 300, so k.x becomes 1; 250 < 300
    // then stops, and the fill reads the 500-pixel level.
    for (int w = cairo_image_surface_get_width(top); w > 1 && (w + 1) / 2 >= ex; w = (w + 1) / 2)
        ++k.x;
    for (int h = cairo_image_surface_get_height(top); h > 1 && (h + 1) / 2 >= ey; h = (h + 1) / 2)
        ++k.y;
    cairo_surface_t* s = level(*t, k);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const Bounds& b = t->swatch->tile;
    // Maps raster pixels back to tile units with y flipped, undoing the mapping level drew
    // through.
    Affine rasterToTile{b.width() / static_cast<double>(w),   0,      0,
                        -b.height() / static_cast<double>(h), b.left, b.top};
    auto toRaster = (tileToDevice * rasterToTile).inverse();
    if (!toRaster)
        return std::nullopt;
    double largest =
        std::max({std::abs(toRaster->a), std::abs(toRaster->b), std::abs(toRaster->c), std::abs(toRaster->d)});
    // The largest coefficient times the page's width plus height bounds how far raster positions
    // move across the page.
    if (largest * (options_.width + options_.height) > kFixedPointLimit)
        return useAverage();
    // The tiling repeats every raster period, so the offset can be moved by whole periods: the page's
    // samples then start in the first period, and a sheet spanning them needs no repeating at all.
    toRaster->tx = std::fmod(toRaster->tx, static_cast<double>(w));
    toRaster->ty = std::fmod(toRaster->ty, static_cast<double>(h));
    // The map is affine, so the raster positions of the page's four corners bound all of its
    // samples.
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (double px : {0.0, static_cast<double>(options_.width)})
        for (double py : {0.0, static_cast<double>(options_.height)}) {
            double rx, ry;
            toRaster->apply(px, py, rx, ry);
            minX = std::min(minX, rx);
            maxX = std::max(maxX, rx);
            minY = std::min(minY, ry);
            maxY = std::max(maxY, ry);
        }
    // For example, minX = -130 with w = 100: floor(-1.3) is -2, so tx gains 200 and the samples
    // now start at 70.
    toRaster->tx -= std::floor(minX / w) * w;
    toRaster->ty -= std::floor(minY / h) * h;
    Sampling result;
    result.raster = s;
    result.toRaster = *toRaster;
    result.tile = t;
    result.level = k;
    // Continuing that example, a span of 250 gives ceil(2.5) + 1 = 4 periods, covering positions
    // 70 to 320. The extra period covers the start's offset within the first period.
    result.columns = static_cast<int>(std::ceil((maxX - minX) / w)) + 1;
    result.rows = static_cast<int>(std::ceil((maxY - minY) / h)) + 1;
    return result;
}

}  // namespace simhost::render::detail
#endif
