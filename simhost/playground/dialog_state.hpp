#pragma once

// What the playground's page is shown: the dialog as the toolkit holds it and the document as its first
// view shows it, as JSON. The page builds its controls from this and nothing else, so it shows exactly
// what a person at the real dialog would see.

#include <nlohmann/json.hpp>

namespace simhost {
class Dialog;
class Document;
}  // namespace simhost

namespace simhost::playground {

// The dialog: title, size and place, font, and every item in creation order with its kind, bounds,
// visibility, enabling, caption or value (with range and precision), popup entries and whether it is
// tracked (a drag button, with the edit it drags); each item's name for a screen reader and the label
// its caption is read from; for a page button, whether its page is shown; and "order", the visible items
// a person operates in the order Tab moves through them.
nlohmann::json dialogState(const Dialog& dialog);

// The document's first view (size, zoom, centre) and the document drawn as SVG through it; without a view,
// an 800 × 600 picture of the whole art.
nlohmann::json documentState(const Document& document);

}  // namespace simhost::playground
