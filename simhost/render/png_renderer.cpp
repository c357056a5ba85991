// The PNG renderer: a short walk over the art (like resvg's render.rs), page and groups, opacity sheets and
// each shape's paint fields in order. cairo draws outlines, strokes and most fills; the pattern fills that
// dominate a Tesselwright picture go through the renderer's own stages: the tile cache (tile_cache), the
// pattern shader (tile_walk), the shape's coverage (shape_coverage) and the compositor (layer_compositor),
// whose pixel arithmetic runs at the processor's widest vectors (pixel_stages).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/host_error.hpp"
#include "render.hpp"
#include "render_model.hpp"

#ifdef SIMHOST_HAVE_CAIRO
#include <cairo.h>

#include "blend_modes.hpp"
#include "cairo_handles.hpp"
#include "layer_compositor.hpp"
#include "outline_paths.hpp"
#include "paint_sources.hpp"
#include "pixel_stages.hpp"
#include "shape_coverage.hpp"
#include "tile_cache.hpp"
#include "tile_walk.hpp"
#endif

namespace simhost::render {

#ifndef SIMHOST_HAVE_CAIRO

Image renderImage(const Document&, const RenderOptions&) {
    throw HostError("this build of the host has no cairo, so it cannot draw PNG pictures (SVG works)");
}

#else

namespace {

using detail::Affine;
using detail::anchorCount;
using detail::appendPath;
using detail::Context;
using detail::kManyAnchors;
using detail::setSamplingSource;
using detail::setSource;
using detail::Surface;
using detail::TileWalk;

class PngRenderer {
  public:
    PngRenderer(const Document& document, const RenderOptions& options)
        : doc_(document),
          options_(options),
          tiles_(document, options,
                 [this](cairo_t* cr, ObjectId art, const Affine& toRaster) { draw(cr, art, toRaster, true); }),
          compositor_(options) {}

    Image render() {
        if (options_.width <= 0 || options_.height <= 0 || options_.width > 16384 || options_.height > 16384)
            throw HostError("a picture must be 1 to 16384 pixels wide and high, not " +
                            std::to_string(options_.width) + "×" + std::to_string(options_.height));
        page_ = detail::pageFrame(doc_, options_);
        // Drawn straight into the image's own pixels: a page is megabytes, not worth a second copy.
        Image image;
        image.width = options_.width;
        image.height = options_.height;
        image.stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, options_.width);
        try {
            // The art is drawn on a clear backdrop and laid on the white page at the end: the page is paper, not
            // art, so blend modes mix art with the art beneath it only.
            image.pixels.assign(static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height),
                                0x00);
        } catch (const std::bad_alloc&) {
            throw HostError("there is not enough memory for a picture of " + std::to_string(options_.width) + "×" +
                            std::to_string(options_.height) + " pixels");
        }
        Surface surface(cairo_image_surface_create_for_data(image.pixels.data(), CAIRO_FORMAT_ARGB32, image.width,
                                                            image.height, image.stride));
        Context cr(cairo_create(surface.get()));
        compositor_.setPage(surface.get());
        for (ObjectId id : doc_.topLevelArt())
            tiles_.measure(id, page_);
        for (ObjectId id : doc_.topLevelArt())
            draw(cr.get(), id, page_, false);
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            throw HostError(std::string("drawing the picture failed: ") +
                            cairo_status_to_string(cairo_status(cr.get())));
        cairo_surface_flush(surface.get());
        cr.reset();
        surface.reset();
        for (int y = 0; y < image.height; ++y) {
            std::uint8_t* row =
                image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.stride);
            detail::layOnWhite(reinterpret_cast<std::uint32_t*>(row), image.width);
        }
        return image;
    }

  private:
    // Art below full opacity is drawn on a clear sheet of its own and laid down at its opacity, so that
    // its parts do not show through each other.
    void draw(cairo_t* cr, ObjectId id, const Affine& toDevice, bool insideTile) {
        const Art* a = doc_.art(id);
        if (a == nullptr || !std::isfinite(a->opacity) || a->opacity <= 0)
            return;
        if (a->opacity >= 1) {
            drawOpaque(cr, *a, toDevice, insideTile);
            return;
        }
        compositor_.layPending();
        cairo_push_group(cr);
        drawOpaque(cr, *a, toDevice, insideTile);
        compositor_.layPending();
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, a->opacity);
    }

    void drawOpaque(cairo_t* cr, const Art& art, const Affine& toDevice, bool insideTile) {
        const Art* a = &art;
        if (a->kind == ArtKind::Group) {
            for (ObjectId child : a->children)
                draw(cr, child, toDevice, insideTile);
            return;
        }
        auto shape = detail::outlines(doc_, *a);
        if (shape.empty())
            return;
        auto fields = doc_.effectiveFields(*a);
        for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
            const PaintField& f = *it;
            auto opacity = detail::fieldOpacity(f);
            if (!opacity || *opacity <= 0)
                continue;
            auto op = static_cast<cairo_operator_t>(cairoOperator(f.mode.value_or(0)));
            cairo_save(cr);
            if (f.kind == PaintField::Kind::Fill) {
                fill(cr, *a, shape, f, op, *opacity, toDevice, insideTile);
            } else {
                stroke(cr, shape, f, op, *opacity, toDevice, insideTile);
            }
            cairo_restore(cr);
        }
        compositor_.layPending();
    }

    void fill(cairo_t* cr, const Art& a, const std::vector<const Art*>& shape, const PaintField& f,
              cairo_operator_t op, double opacity, const Affine& toDevice, bool insideTile) {
        const bool patternOntoPage =
            !insideTile && f.color.kind == kPattern && cairo_get_group_target(cr) == compositor_.page();
        const bool multiplyOntoPage = patternOntoPage && op == CAIRO_OPERATOR_MULTIPLY && opacity >= 1.0;
        if (f.color.kind == kPattern) {
            auto sampled = insideTile ? std::nullopt : tiles_.sampling(f.color.c.p, toDevice);
            if (!sampled)
                return;
            if (patternOntoPage && sampled->raster != nullptr) {
                compositor_.coverShape(a, shape, toDevice);
                const int w = cairo_image_surface_get_width(sampled->raster);
                const int h = cairo_image_surface_get_height(sampled->raster);
                const std::uint32_t* turned =
                    TileWalk::readsColumns(w, h, sampled->toRaster) ? tiles_.columns(*sampled).data() : nullptr;
                const int mode = f.mode.value_or(0);
                compositor_.addLayer(TileWalk(tiles_.padded(*sampled).data(), turned, w, h, sampled->toRaster),
                                     mode >= 0 && mode < detail::kBlendModes ? mode : 0,
                                     static_cast<std::uint32_t>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255)));
                return;
            }
            compositor_.layPending();
            setSamplingSource(cr, tiles_, *sampled);
        } else {
            compositor_.layPending();
            if (!setSource(cr, doc_, tiles_, f.color, toDevice, insideTile))
                return;
        }
        appendPath(cr, shape, toDevice);
        cairo_set_fill_rule(cr, a.pathStyle.evenodd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_set_operator(cr, op);
        const bool drawsOnImage = cairo_get_group_target(cr) == cairo_get_target(cr) &&
                                  cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE;
        if (!multiplyOntoPage && drawsOnImage && anchorCount(shape) > kManyAnchors) {
            detail::fillByCoverage(cr, a.pathStyle.evenodd != 0, opacity);
        } else if (multiplyOntoPage) {
            compositor_.multiplyFill(cr);
        } else if (opacity >= 1.0) {
            cairo_fill(cr);
        } else {
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, opacity);
        }
    }

    void stroke(cairo_t* cr, const std::vector<const Art*>& shape, const PaintField& f, cairo_operator_t op,
                double opacity, const Affine& toDevice, bool insideTile) {
        const AIStrokeStyle& s = f.stroke;
        // The pen is a circle in the art's own space, so under a matrix that stretches one way more than the
        // other (a stretched pattern's tile) it draws an ellipse, as SVG says: the width is set in the art's
        // space and cairo strokes through the matrix, while the path itself is already laid in device space.
        cairo_matrix_t base, pen;
        cairo_get_matrix(cr, &base);
        const cairo_matrix_t art = {toDevice.a, toDevice.b, toDevice.c, toDevice.d, toDevice.tx, toDevice.ty};
        cairo_matrix_multiply(&pen, &art, &base);
        if (!std::isfinite(s.width) || s.width <= 0 || !std::isfinite(toDevice.determinant()) ||
            std::abs(toDevice.determinant()) < 1e-12)
            return;
        compositor_.layPending();
        if (opacity < 1.0)
            cairo_push_group(cr);
        if (!setSource(cr, doc_, tiles_, s.color, toDevice, insideTile)) {
            if (opacity < 1.0)
                cairo_pattern_destroy(cairo_pop_group(cr));
            return;
        }
        appendPath(cr, shape, toDevice);
        cairo_set_matrix(cr, &pen);
        cairo_set_line_width(cr, s.width);
        static const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
        static const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND,
                                                  CAIRO_LINE_JOIN_BEVEL};
        cairo_set_line_cap(cr, s.cap >= 0 && s.cap < 3 ? caps[s.cap] : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, s.join >= 0 && s.join < 3 ? joins[s.join] : CAIRO_LINE_JOIN_MITER);
        if (std::isfinite(s.miterLimit) && s.miterLimit >= 1)
            cairo_set_miter_limit(cr, s.miterLimit);
        if (s.dash.length > 0 && s.dash.length <= kMaxDashComponents) {
            double dashes[kMaxDashComponents];
            bool usable = std::isfinite(s.dash.offset);
            double total = 0;
            for (int32_t i = 0; i < s.dash.length; ++i) {
                dashes[i] = s.dash.array[i];
                usable = usable && std::isfinite(dashes[i]) && dashes[i] >= 0;
                total += dashes[i];
            }
            if (usable && total > 0)
                cairo_set_dash(cr, dashes, s.dash.length, s.dash.offset);
        }
        if (opacity < 1.0) {
            cairo_stroke(cr);
            cairo_set_matrix(cr, &base);
            cairo_pop_group_to_source(cr);
            cairo_set_operator(cr, op);
            cairo_paint_with_alpha(cr, opacity);
        } else {
            cairo_set_operator(cr, op);
            cairo_stroke(cr);
            cairo_set_matrix(cr, &base);
        }
    }

    const Document& doc_;
    const RenderOptions& options_;
    Affine page_;
    detail::TileCache tiles_;
    detail::LayerCompositor compositor_;
};

}  // namespace

Image renderImage(const Document& document, const RenderOptions& options) {
    return PngRenderer(document, options).render();
}

#endif

}  // namespace simhost::render
