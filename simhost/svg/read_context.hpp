#pragma once

// The SVG reader's stages and the one context they share. svg_reader.cpp runs them in this order:
//
//   xml_tree.cpp        the file parsed by pugixml; the nesting limit; names, links and descriptions of elements
//   entities.cpp        the document type's internal entities, expanded in attributes
//   id_index.cpp        ids, the patterns in file order, and the first element that fills with each reference
//   viewport.cpp        the viewport's size, and the view fitted to the artboard at the end
//   pattern_chains.cpp  each pattern's href chain: the attributes and content it takes from the patterns it names
//   swatches.cpp        one pattern swatch for each pattern that draws something
//   bbox_units.cpp      the deferred pass: tiles measured on the bounding box of the shape they fill
//   converter.cpp       art by family: what is skipped, left out, a copy, a group, or a shape; the current fill
//   use_elements.cpp    <use>: copies of other elements and symbols, loops refused and copies bounded
//   clip_paths.cpp      clip paths that clip nothing away, passed over, and shapes cut out by a clip
//   shapes.cpp          basic shapes and paths as outlines, and a shape with its fill and stroke as art
//   style_sheets.cpp    the file's <style> sheets read, and the rules that match an element
//   style_cascade.cpp   the properties an element has, its own and inherited
//   paint_servers.cpp   a paint as the document's colour: plain, current colour, pattern swatch or gradient
//   gradients.cpp       gradients with their href chains and stops
//   warnings.cpp        what was left out, counted by kind, and the sentence that refuses a file
//
// svgz.cpp unpacks packed files before any of them; the syntax of attribute values is read by svg_syntax.hpp.
//
// Each stage reads and writes only what the context holds, which is passed to it: the document being built,
// the parsed file and its indexes, the warnings, and the limits.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "read_options.hpp"
#include "style_sheets.hpp"
#include "svg_syntax.hpp"

#ifdef SIMHOST_HAVE_PUGIXML
#include <pugixml.hpp>

namespace simhost::svg::detail {

// SVG's y axis points down, the document's up: artwork = (x, −y).
const Affine kFlip{1, 0, 0, -1, 0, 0};

// What an element's properties say, inherited down the tree.
struct Style {
    Paint fill = [] {
        Paint black;
        black.kind = Paint::Kind::Color;
        black.color = Document::rgb(0, 0, 0);
        return black;
    }();
    Paint stroke;  // none
    double strokeWidth = 1;
    AILineCap cap = kAIButtCap;
    AILineJoin join = kAIMiterJoin;
    double miterLimit = 4;
    std::vector<double> dashes;  // empty: solid
    double dashOffset = 0;
    double fillOpacity = 1, strokeOpacity = 1;
    bool evenOdd = false;
    double opacity = 1;     // the element's own; not inherited
    std::string clipPath;   // the id of the element's own clip path; not inherited
    int32_t blendMode = 0;  // its mix-blend-mode as the host numbers them (kAINormalBlendMode ...); not inherited
    std::optional<Paint> color;  // for currentColor
    bool hidden = false;
};

struct Bbox {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool empty = true;
    void add(double x, double y) {
        if (empty) {
            left = right = x, top = bottom = y, empty = false;
            return;
        }
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
};

// The attributes a pattern takes from the pattern its href names, when it has none of its own.
constexpr std::array<const char*, 9> kInherited = {"x",
                                                   "y",
                                                   "width",
                                                   "height",
                                                   "patternUnits",
                                                   "patternContentUnits",
                                                   "viewBox",
                                                   "preserveAspectRatio",
                                                   "patternTransform"};

struct PatternDef {
    pugi::xml_node node;
    std::string id;
    std::string name;
    // The attributes in force (kInherited), each from the nearest pattern of the href chain that has it;
    // null where none has it. The texts live in the parsed file.
    std::array<const char*, 9> attributes{};
    pugi::xml_node content;  // the pattern of the chain whose children draw the tile
    bool ownChildren = false;
    bool resolved = false;
    ObjectId swatch = 0;  // the document's swatch this pattern shows
    Affine transform;     // its patternTransform
};

// Where a shape's paint lies, for gradients: its user space in artwork and its bounding box there.
struct PaintPlace {
    Affine toArtwork;
    Bbox box;
};

// One kind of thing left out, with its count.
struct LeftOut {
    std::string key, one, many, how;
    std::size_t count = 0;

    std::string counted() const { return std::to_string(count) + " " + (count == 1 ? one : many); }
};

struct ReadContext {
    ReadContext(std::string sourceName, const ReadOptions& readOptions)
        : source(std::move(sourceName)), options(readOptions) {}

    // Refuses the file with a sentence that names it (warnings.cpp).
    [[noreturn]] void fail(const std::string& why) const;
    // Counts one more of a kind of thing left out (warnings.cpp). `one` and `many` name it in the singular
    // and the plural, `how` says what became of it.
    void leave(const std::string& key, const std::string& one, const std::string& many, const std::string& how,
               std::size_t count = 1);

    std::string source;
    const ReadOptions& options;
    pugi::xml_document xml;
    ReadResult result;  // the document being built, and the warnings at the end

    // The limits: the text the entities expanded to so far, within the size of a file.
    std::unordered_map<std::string, std::string> entities;
    std::size_t expandedBytes = 0;
    // The style sheets of the file, and how often their selectors were tried on elements so far.
    StyleSheet sheet;
    std::size_t sheetWork = 0;

    // The index of the file.
    std::unordered_map<std::string, pugi::xml_node> ids;
    std::unordered_map<std::string, PatternDef> patterns;
    std::unordered_map<pugi::xml_node_struct*, std::string> byNode;
    // The patterns drawn by each pattern's children, for tiles measured on the shapes any of them fill.
    std::unordered_map<pugi::xml_node_struct*, std::vector<std::string>> sharers;
    std::vector<std::string> patternOrder;
    std::unordered_map<std::string, pugi::xml_node> referrers;
    std::unordered_map<pugi::xml_node_struct*, std::optional<ObjectId>> gradients;
    std::vector<std::pair<pugi::xml_node, ObjectId>> shapes;
    // The <use> elements being copied, outermost first; the elements copied so far; how deep art is drawn.
    std::vector<pugi::xml_node_struct*> useStack;
    std::size_t copiedElements = 0;
    int drawDepth = 0;
    std::optional<Bounds> currentTile;  // in artwork, while a swatch's tile is converted
    double viewportWidth = 100, viewportHeight = 100;

    // The swatches made, and what went wrong on the way.
    std::vector<LeftOut> leftOut;
    std::string currentSwatch;              // the pattern whose tile is being converted, for messages
    std::string unsized;                    // the first pattern left out for want of a tile size
    std::vector<std::string> drawsNothing;  // names of the patterns that draw nothing, in file order
    // The patterns whose tiles cannot be had, with why ("has a tile of no size ..."), in file order.
    std::vector<std::pair<std::string, std::string>> unusable;
    int swatchCount = 0;
    ObjectId firstPatternShape = 0;
};

// xml_tree.cpp
void parseXml(ReadContext& context, std::string_view text);
void checkNesting(ReadContext& context, pugi::xml_node root);
std::string localName(const char* name);
std::string inQuotes(const std::string& s);
std::string nameOf(pugi::xml_node node, const std::string& fallback);
std::string hrefOf(pugi::xml_node node);
// The element as messages name it: its tag, its id, and the pattern it is in.
std::string describe(const ReadContext& context, pugi::xml_node node);
bool hasElementChildren(pugi::xml_node node);

// entities.cpp
void expandEntities(ReadContext& context);

// id_index.cpp
void indexDocument(ReadContext& context, pugi::xml_node node);

// viewport.cpp
double viewport(pugi::xml_node root, const char* attribute, int viewBoxIndex);
void fitViewToArtboard(ReadContext& context, pugi::xml_node root);

// pattern_chains.cpp
void resolvePattern(ReadContext& context, const std::string& id);
std::string patternAttribute(const PatternDef& p, std::string_view name, const std::string& otherwise = "");
Affine transformOf(ReadContext& context, const PatternDef& p);
const PatternDef* borrowedFrom(ReadContext& context, const PatternDef& p);

// swatches.cpp
void makeSwatches(ReadContext& context);
// A viewBox (x, y, width, height) fitted into a viewport of `width` by `height` as preserveAspectRatio says.
Affine viewBoxTransform(const std::vector<double>& vb, double width, double height, const std::string& aspect);

// bbox_units.cpp
std::optional<Bbox> referrerBox(ReadContext& context, const PatternDef& p);

// The copies <use> elements may make in all, and how deep art may be drawn counting what they copy: the file's
// own nesting is held within kMaxNesting, so only copies of copies go deeper.
constexpr std::size_t kMaxCopiedElements = 100000;
constexpr int kMaxDrawDepth = 2 * kMaxNesting;

// converter.cpp
ObjectId convert(ReadContext& context, pugi::xml_node node, const Affine& toArtwork, const Style& parent,
                 bool insideSwatch);
void topLevel(ReadContext& context, pugi::xml_node root, const Affine& m, const Style& parent);
void setCurrentFill(ReadContext& context);
// One level deeper in the drawing of art, for as long as it lives; refuses files that go beyond kMaxDrawDepth.
class DrawDepth {
  public:
    explicit DrawDepth(ReadContext& context);
    ~DrawDepth() { --context_.drawDepth; }
    DrawDepth(const DrawDepth&) = delete;
    DrawDepth& operator=(const DrawDepth&) = delete;

  private:
    ReadContext& context_;
};

// use_elements.cpp
// Counts an element drawn as part of a copy, refusing the file past kMaxCopiedElements.
void countCopy(ReadContext& context);
// The art of the element a <use> names, drawn in `m`, the <use>'s user space; 0 when it draws nothing.
ObjectId useArt(ReadContext& context, pugi::xml_node use, const Affine& m, const Style& style, bool insideSwatch);

// clip_paths.cpp
// Whether the clip path `id` on art `made` (drawn in `m`) can be passed over, clipping nothing away: one
// rectangle square to the page around all the art draws (or, in a swatch, around its tile, which clips too).
bool clipPassesOver(ReadContext& context, const std::string& id, const Affine& m, ObjectId made,
                    bool insideSwatch);
// Whether the clip path `id` on art `made` (drawn in `m`) could be taken into the art: art of one filled
// rectangle around a clip of one outline is that outline, so filled. The art is changed so when it could.
bool clipIntoShape(ReadContext& context, const std::string& id, const Affine& m, ObjectId made);

// shapes.cpp
std::string numberText(double v);
Affine ownTransform(ReadContext& context, pugi::xml_node node, const char* attributeName = "transform");
double lengthOf(ReadContext& context, pugi::xml_node node, const char* name, double percentOf,
                double otherwise = 0);
std::vector<Subpath> shapeSubpaths(ReadContext& context, pugi::xml_node node, const std::string& kind,
                                   std::string& error, bool* tooLarge = nullptr);
// A basic shape or a path as art, `m` placing its user space in artwork; 0 when it draws nothing.
ObjectId shapeArt(ReadContext& context, pugi::xml_node node, const std::string& kind, const Affine& toArtwork,
                  const Affine& m, const Style& style, bool insideSwatch);

// style_sheets.cpp
// How often selectors may be tried on elements in all (each part on each ancestor once counts one).
constexpr std::size_t kMaxSheetWork = 50'000'000;
void readStyleSheets(ReadContext& context, pugi::xml_node root);
// The declarations of the rules that match the element, the weakest first: by specificity, then in order.
std::vector<const StyleDeclaration*> sheetDeclarations(ReadContext& context, pugi::xml_node node);

// style_cascade.cpp
std::optional<double> opacityValue(std::string_view text);
Style styleOf(ReadContext& context, pugi::xml_node node, const Style& parent);
Style inheritedStyle(ReadContext& context, pugi::xml_node node);

// paint_servers.cpp
std::optional<AIColor> colourOf(ReadContext& context, const Paint& paint, const Style& style, bool insideSwatch,
                                Affine* patternTransformOut, ObjectId* patternOut,
                                const PaintPlace* place = nullptr);

// gradients.cpp
std::optional<AIColor> gradientColour(ReadContext& context, pugi::xml_node node, const Affine& toArtwork,
                                      const Bbox& box);

// svgz.cpp
bool isGzip(std::string_view text);
// A gzip stream (an .svgz file) unpacked, never past the size limit of a document.
std::string unpacked(std::string_view packed, const std::string& sourceName);

// warnings.cpp
std::string nothingToDraw(const ReadContext& context);
void finishWarnings(ReadContext& context);

}  // namespace simhost::svg::detail

#endif
