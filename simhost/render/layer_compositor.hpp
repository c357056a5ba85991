#pragma once

// Compositing the pattern layers the renderer draws itself (like tiny-skia's blitter): a shape's pattern fills
// wait here in drawing order and go onto the page together, row by row through the pixel stages, and
// multiply fills of other sources are multiplied in from a scratch sheet with pixman's arithmetic.

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "cairo_handles.hpp"
#include "render.hpp"
#include "shape_coverage.hpp"
#include "tile_walk.hpp"

namespace simhost::render::detail {

class LayerCompositor {
  public:
    explicit LayerCompositor(const RenderOptions& options) : options_(options) {}
    ~LayerCompositor();
    LayerCompositor(const LayerCompositor&) = delete;
    LayerCompositor& operator=(const LayerCompositor&) = delete;

    // The page's own surface, which the layers go onto.
    void setPage(cairo_surface_t* page) { page_ = page; }
    cairo_surface_t* page() const { return page_; }

    // The shape the following layers fill (see coverShape).
    void coverShape(const Art& art, const std::vector<const Art*>& shape, const Affine& toDevice) {
        detail::coverShape(coverage_, art, shape, toDevice, options_.width, options_.height);
    }

    // A pattern fill of the covered shape in the document's blend `mode`, at `alpha` out of 255, waiting for
    // layPending.
    void addLayer(const TileWalk& walk, int mode, std::uint32_t alpha) { pending_.push_back({walk, mode, alpha}); }

    // The waiting layers onto the page.
    void layPending();

    // The current path of `cr` filled with its source and multiplied onto the page.
    void multiplyFill(cairo_t* cr);

  private:
    struct PendingLayer {
        TileWalk walk;
        int mode = 0;             // the document's blend mode (see detail::blendRow)
        std::uint32_t alpha = 0;  // the fill's opacity, out of 255

        // Whether the layer is a multiply at full opacity, which the renderer's own vector code draws.
        bool multipliesWhole() const { return mode == 1 && alpha == 255; }
    };

    const RenderOptions& options_;
    cairo_surface_t* page_ = nullptr;
    Surface scratch_;    // clear outside multiplyFill
    Coverage coverage_;  // of the shape being drawn
    std::vector<PendingLayer> pending_;
};

}  // namespace simhost::render::detail
