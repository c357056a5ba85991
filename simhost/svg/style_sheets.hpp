#pragma once

// Style sheets as the writers of SVG use them: rules of element, class, id and universal selectors, compound
// ("rect.a#b"), in lists ("a, b") and joined by descendant and child combinators ("g .a", "g > rect"). The
// rest of CSS (pseudo-classes, attribute selectors, sibling combinators, at-rules) is counted and passed
// over. The rules are indexed by the last part of their selectors, so that an element meets only the rules
// that may match it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "svg_syntax.hpp"

namespace simhost::svg::detail {

// One part of a selector: an element's name (empty for any), its id and its classes.
struct CompoundSelector {
    std::string tag;
    std::string id;
    std::vector<std::string> classes;
    bool childOf = false;  // joined to the part before it by ">" rather than by a space
};

// One selector of a rule (a rule of a list of selectors gives one each), its parts left to right.
struct SheetSelector {
    std::vector<CompoundSelector> parts;
    std::uint32_t specificity = 0;  // ids, classes and names, a digit of 10 bits each
    std::size_t order = 0;          // where it stands among all selectors of the file's sheets
    std::size_t block = 0;          // its declarations, in StyleSheet::blocks
};

struct StyleSheet {
    std::vector<std::vector<StyleDeclaration>> blocks;
    std::vector<SheetSelector> selectors;
    // The selectors by the last part's id, else its first class, else its name; the rest match any element.
    std::unordered_map<std::string, std::vector<std::size_t>> byId, byClass, byTag;
    std::vector<std::size_t> anyElement;
    std::size_t unsupportedSelectors = 0;  // selectors of a kind this reader does not match
    std::size_t atRules = 0;               // @media, @import, @font-face ...
    bool empty() const { return selectors.empty(); }
};

// A sheet holding more selectors than this is refused: no document of swatches needs them, and each
// element is matched against the sheet.
constexpr std::size_t kMaxSheetSelectors = 20000;

// Adds the rules of one sheet's text to `sheet`. Returns false, adding nothing more, once the sheet holds more
// than kMaxSheetSelectors selectors.
bool addStyleSheet(StyleSheet& sheet, std::string_view text);

}  // namespace simhost::svg::detail
