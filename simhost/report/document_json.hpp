#pragma once

// The document as JSON, for reports and for comparing a document before and after a change. Numbers that
// are not finite are written as null. Handles are never written: they mean nothing outside one run.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "hostapi/types.h"
#include "report/large_json.hpp"

namespace simhost {

class Document;

// Everything: "art" (top-level art, in document order), "namedStyles", "symbols", "patterns" (names and
// tiles), "customColors", "currentPathStyle", "views" and "redraws".
//
// Art: {"kind": "path" | "group", "points": [[x, y], ...], "handles" (only for curved paths: per anchor
// [inX, inY, outX, outY]), "closed", "bounds": {"left", "bottom", "right", "top"}, "style": the named
// style's name or null, "styleListed", "paintFields": [...] (top-most first), "children" (groups)}.
// Paint field: {"kind": "fill" | "stroke", "colour": ..., "overprint", stroke: "width", "Mode" and "Opacity"
// when the field has them}.
// Colour: {"kind": "gray" | "cmyk" | "rgb" | "spot" | "pattern" | "gradient" | "none", channels by name;
// spot: "name", "tint", "base"; pattern: "pattern" (its name), "shiftDist", "shiftAngle", "scaleH",
// "scaleV", "rotate", "reflect", "reflectAngle", "shearAngle", "shearAxis", "transform" [a, b, c, d, tx, ty]}.
nlohmann::json documentToJson(const Document& document);
// The same with "art" and "patterns" as arrays of `large`, made item by item when it is written; the
// document must outlive the writing.
nlohmann::json documentToJson(const Document& document, LargeJson& large);

// Every swatch's colours: [{"name", "children": [{"kind": "path", "fill": colour} | {"kind": "group",
// "fill": colour, "children": [...]}]}], in swatch order.
nlohmann::json swatchColours(const Document& document);
nlohmann::json swatchColours(const Document& document, LargeJson& large);
// Each swatch's entry of swatchColours as its name and each child's entry as compact text: what a report keeps
// of a document as it was, at a small part of the memory of a copy of the document, and written back child
// by child, so that a swatch of a hundred thousand shapes is never one tree.
struct SwatchColoursText {
    std::string name;
    // The children's entries one after the other, each ending where the next begins (`ends`): one text
    // for all of them, since a small string of its own would cost a third again of its bytes.
    std::string children;
    std::vector<std::uint32_t> ends;
};
std::vector<SwatchColoursText> swatchColoursText(const Document& document);
// The entry of swatchColours of a swatch so kept, its children arrays of `large`; `swatch` must outlive the
// writing.
nlohmann::json swatchColours(const SwatchColoursText& swatch, LargeJson& large);

nlohmann::json colourJson(const Document& document, const AIColor& color);

}  // namespace simhost
