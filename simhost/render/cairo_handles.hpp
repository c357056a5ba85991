/*
 * Deleters that call cairo's destroy functions, so that a Surface, Context or Pattern drops its
 * cairo reference when its unique_ptr goes.
 */
#pragma once

// Owners of cairo's reference-counted handles, for the PNG renderer's stages.

#include <cairo.h>

#include <memory>

namespace simhost::render::detail {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct PatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

}  // namespace simhost::render::detail
