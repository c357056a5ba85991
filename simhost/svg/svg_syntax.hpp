#pragma once

// The small languages inside SVG attributes that no kept library reads for us: numbers and lengths,
// transform lists, colours, style declarations and path data. Each reader says what went wrong in a
// sentence (std::nullopt or an error string), never throws, and never reads past its text. One file to
// each: syntax_numbers.cpp, syntax_colours.cpp, syntax_paints.cpp, syntax_transforms.cpp, syntax_path_data.cpp.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/affine.hpp"
#include "hostapi/types.h"

namespace simhost::svg {

using geometry::Affine;

// A number as SVG writes it ("-1.5e2", ".5"), the whole text and nothing else around it but spaces.
std::optional<double> parseNumber(std::string_view text);

// A length in user units: a number with an optional absolute unit (px, pt, pc, mm, cm, in) or a
// percentage of `percentOf`. Nothing for other units and for text that is no length.
std::optional<double> parseLength(std::string_view text, double percentOf = 100.0);

// A list of numbers as SVG writes them: separated by spaces or commas, or by nothing where the next
// one starts with a sign or a second point ("125.9-1.2", ".5.5"). Empty when any of it is no number.
std::vector<double> parseNumberList(std::string_view text);

// A transform list ("translate(10) rotate(30 5 5) matrix(...)"); the functions apply right to left, as
// the list reads. An error sentence when the text is no transform list.
struct TransformResult {
    Affine matrix;
    std::string error;  // empty when the text was read
};
TransformResult parseTransform(std::string_view text);

// A paint: none, a colour, or a reference to another element (url(#id), with an optional fallback colour).
struct Paint {
    enum class Kind { None, Color, Reference, CurrentColor };
    Kind kind = Kind::None;
    AIColor color{};  // for Color (and the fallback of a reference, when it has one)
    bool hasFallback = false;
    std::string reference;  // the id, without '#'
    float alpha = 1.0f;     // the alpha written into the colour itself (#rgba, rgba(), transparent)
};
// Colour kinds: #rgb, #rrggbb (and with alpha), rgb()/rgba() with numbers or percentages, the CSS colour
// keywords, device-cmyk(c m y k) as four-colour, gray(lightness) as gray. Nothing when the text is no paint.
std::optional<Paint> parsePaint(std::string_view text);

// Our own exact colour marker ("gray", "gray 0.42", "cmyk 0.1 0.2 0.3 0.4", "rgb 0.1 0.2 0.3"), checked
// against the colour it sits beside: an editor that changed the fill but kept the marker must not have its
// change undone, so the marker counts only where its colour shows as the fill's colour.
std::optional<AIColor> applyColourMarker(std::string_view marker, const AIColor& fill);

// The text without its CSS comments (/* ... */; an unclosed one runs to the end), each put `inPlaceOfEach`.
std::string withoutCssComments(std::string_view text, std::string_view inPlaceOfEach);

// "fill: red; stroke-width: 2 !important" as declarations, names lower-case, values trimmed and without their
// "!important", which is flagged; comments dropped.
struct StyleDeclaration {
    std::string name, value;
    bool important = false;
};
std::vector<StyleDeclaration> parseDeclarationBlock(std::string_view text);
// The same as (name, value) pairs, for callers to whom importance makes no difference.
std::vector<std::pair<std::string, std::string>> parseStyleDeclarations(std::string_view text);

// Path data in user units: each subpath a list of anchors with their bezier handles (arcs and quadratic
// curves turned into cubic ones).
struct Subpath {
    struct Anchor {
        double x = 0, y = 0, inX = 0, inY = 0, outX = 0, outY = 0;
    };
    std::vector<Anchor> anchors;
    bool closed = false;
};
struct PathDataResult {
    std::vector<Subpath> subpaths;
    std::string error;         // empty when the whole text was read
    std::size_t position = 0;  // where reading stopped (0-based), with an error
};
PathDataResult parsePathData(std::string_view text);

// An elliptical arc as cubic curves from the current point, as path data's "A" draws it; appended to `into`.
void appendArc(Subpath& into, double rx, double ry, double xAxisRotation, bool largeArc, bool sweep, double x,
               double y);

}  // namespace simhost::svg
