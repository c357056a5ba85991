#ifdef SIMHOST_HAVE_CAIRO
#include "layer_compositor.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <system_error>
#include <thread>

#include "blend_modes.hpp"
#include "pixel_stages.hpp"

namespace simhost::render::detail {

namespace {

// Multiplying fewer pixels than this (summed over the layers) is left to one thread: starting a second
// costs more than it saves.
constexpr double kWorkWorthAThread = 256.0 * 1024;

// The multiply sheet of the last picture drawn on this thread, clear, for the next picture of its size:
// fresh memory is costly to touch, and a preview draws the same size again and again. Only sheets up to
// kMaxKeptScratchPixels are kept.
constexpr double kMaxKeptScratchPixels = 4096.0 * 4096;
thread_local Surface keptScratch;

}  // namespace

LayerCompositor::~LayerCompositor() {
    if (scratch_ && cairo_surface_status(scratch_.get()) == CAIRO_STATUS_SUCCESS &&
        static_cast<double>(options_.width) * options_.height <= kMaxKeptScratchPixels)
        keptScratch = std::move(scratch_);
}

// Pattern fills of the shape being drawn wait here, in drawing order, and go onto the page together: row
// by row, every layer in turn, so that each row of the page is read and written while it is in the
// processor's cache.
void LayerCompositor::layPending() {
    if (pending_.empty())
        return;
    const Coverage& shape = coverage_;
    if (shape.mask) {
        cairo_surface_flush(page_);
        const unsigned char* mask = cairo_image_surface_get_data(shape.mask.get());
        const std::ptrdiff_t maskStride = cairo_image_surface_get_stride(shape.mask.get());
        unsigned char* page = cairo_image_surface_get_data(page_);
        const std::ptrdiff_t pageStride = cairo_image_surface_get_stride(page_);
        // Multiplied layers one after the other that show the same raster under the same matrix (a
        // design's repeats often do) are sampled once per row and multiplied in together.
        std::vector<std::size_t> runs;
        bool needsSamples = false;
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            const PendingLayer& layer = pending_[i];
            if (i > 0 && layer.multipliesWhole() && pending_[i - 1].multipliesWhole() &&
                layer.walk.sameSamplesAs(pending_[i - 1].walk)) {
                ++runs.back();
                needsSamples = true;
            } else {
                runs.push_back(1);
                needsSamples = needsSamples || !layer.multipliesWhole();
            }
        }
        std::vector<std::uint32_t> samples[2];
        for (std::vector<std::uint32_t>& row : samples)
            if (needsSamples)
                row.resize(static_cast<std::size_t>(shape.width));
        const auto band = [&](int firstRow, int endRow, std::uint32_t* sampled) {
            for (int row = firstRow; row < endRow; ++row) {
                const int y = shape.top + row;
                auto* to = reinterpret_cast<std::uint32_t*>(page + y * pageStride) + shape.left;
                const unsigned char* cover = mask + row * maskStride;
                std::size_t first = 0;
                for (std::size_t count : runs) {
                    const PendingLayer& layer = pending_[first];
                    if (count > 1) {
                        layer.walk.sampleRow(y, shape.left, shape.width, cover, sampled);
                        multiplyRun(sampled, shape.width, cover, static_cast<int>(count), to);
                    } else if (layer.multipliesWhole()) {
                        layer.walk.multiplyRow(y, shape.left, shape.width, cover, to);
                    } else {
                        layer.walk.sampleRow(y, shape.left, shape.width, cover, sampled);
                        blendRow(layer.mode, sampled, cover, layer.alpha, shape.width, to);
                    }
                    first += count;
                }
            }
        };
        // Rows are independent: a large job is shared with a second thread, as a host's renderer would
        // use the processor's other core. A thread that cannot be started leaves the work to this one.
        const double work = static_cast<double>(shape.width) * shape.height * static_cast<double>(pending_.size());
        const int split = work >= kWorkWorthAThread ? shape.height / 2 : shape.height;
        std::optional<std::thread> helper;
        if (split < shape.height) {
            try {
                helper.emplace(band, split, shape.height, samples[1].data());
            } catch (const std::system_error&) {
                band(split, shape.height, samples[1].data());
            }
        }
        band(0, split, samples[0].data());
        if (helper)
            helper->join();
        cairo_surface_mark_dirty_rectangle(page_, shape.left, shape.top, shape.width, shape.height);
    }
    pending_.clear();
}

// Smoothed tiles and other sources take cairo's way to a clear sheet first.
// cairo's own multiply runs pixman's general path, blending one pixel at a time: the costliest step of a
// picture with many layers. Here the source, already clipped to the shape, is drawn onto a clear sheet
// (cairo's quick paths) and multiplied in with pixman's own arithmetic, by the pixel stages.
void LayerCompositor::multiplyFill(cairo_t* cr) {
    double x1, y1, x2, y2;
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    const int left = std::max(0, static_cast<int>(std::floor(x1)));
    const int top = std::max(0, static_cast<int>(std::floor(y1)));
    const int right = std::min(options_.width, static_cast<int>(std::ceil(x2)));
    const int bottom = std::min(options_.height, static_cast<int>(std::ceil(y2)));
    if (left >= right || top >= bottom) {
        cairo_new_path(cr);
        return;
    }
    if (!scratch_ && keptScratch && cairo_image_surface_get_width(keptScratch.get()) == options_.width &&
        cairo_image_surface_get_height(keptScratch.get()) == options_.height)
        scratch_ = std::move(keptScratch);
    if (!scratch_)
        scratch_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, options_.width, options_.height));
    if (cairo_surface_status(scratch_.get()) != CAIRO_STATUS_SUCCESS) {
        cairo_fill(cr);  // no memory for the sheet: cairo's slower way still draws it
        return;
    }
    {
        Context sc(cairo_create(scratch_.get()));
        cairo_set_source(sc.get(), cairo_get_source(cr));
        cairo_path_t* path = cairo_copy_path(cr);
        cairo_append_path(sc.get(), path);
        cairo_path_destroy(path);
        cairo_set_fill_rule(sc.get(), cairo_get_fill_rule(cr));
        cairo_fill(sc.get());
    }
    cairo_new_path(cr);
    cairo_surface_flush(scratch_.get());
    cairo_surface_flush(page_);
    unsigned char* from = cairo_image_surface_get_data(scratch_.get());
    unsigned char* to = cairo_image_surface_get_data(page_);
    const std::ptrdiff_t fromStride = cairo_image_surface_get_stride(scratch_.get());
    const std::ptrdiff_t toStride = cairo_image_surface_get_stride(page_);
    for (int y = top; y < bottom; ++y) {
        auto* src = reinterpret_cast<std::uint32_t*>(from + y * fromStride) + left;
        auto* dst = reinterpret_cast<std::uint32_t*>(to + y * toStride) + left;
        multiplyAndClear(src, dst, right - left);
    }
    cairo_surface_mark_dirty_rectangle(page_, left, top, right - left, bottom - top);
    cairo_surface_mark_dirty_rectangle(scratch_.get(), left, top, right - left, bottom - top);
}

}  // namespace simhost::render::detail
#endif
