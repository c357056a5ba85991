#pragma once

// What both renderers share: matrices, colours, the page frame and the pattern matrix (see render.hpp).

#include <optional>
#include <vector>

#include "document/document.hpp"
#include "geometry/affine.hpp"
#include "geometry/colour.hpp"
#include "render.hpp"

namespace simhost::render::detail {

using geometry::Affine;
using geometry::Rgb;

// The colour as it shows on screen; nothing for none, gradients, patterns, stale spot colours and
// non-finite channels.
std::optional<Rgb> solidColor(const Document& document, const AIColor& color);

// Tile coordinates → artwork coordinates; nothing when a number is not finite.
std::optional<Affine> patternMatrix(const AIPatternStyle& style);

// Artwork → pixels for the page.
Affine pageFrame(const Document& document, const RenderOptions& options);

// The field's opacity (1 without one); nothing when it is not finite.
std::optional<double> fieldOpacity(const PaintField& field);

bool finiteGeometry(const Art& art);

// The paths whose outlines make a shape: a path itself, or a compound path's parts (filled together under
// its fill rule). Empty for groups, and when any outline has a coordinate that is not finite.
std::vector<const Art*> outlines(const Document& document, const Art& art);

// Where a gradient paint lies, in the gradient's own space, and that space's place in artwork.
struct GradientPlacement {
    const Gradient* gradient = nullptr;
    Affine toArtwork;
    // Linear: the ramp from (x1, y1) to (x2, y2). Radial: from the focal point (x1, y1) out to the circle
    // of `radius` around (x2, y2).
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, radius = 0;
};
// Nothing for a gradient the document does not hold, one without stops, a matrix that cannot be inverted
// and numbers that are not finite.
std::optional<GradientPlacement> gradientPlacement(const Document& document, const AIGradientStyle& style);

// A stop's colour and opacity as they show; nothing when the colour is no solid colour.
struct StopColour {
    Rgb rgb;
    double opacity = 1;
};
std::optional<StopColour> stopColour(const Document& document, const Gradient::Stop& stop);

}  // namespace simhost::render::detail
