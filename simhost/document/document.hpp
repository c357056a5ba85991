#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "document_model.hpp"
#include "hostapi/types.h"

namespace simhost {

// The in-memory document: art, pattern swatches, styles, symbols, spot colours and the current path style
// (all taken back by undo), plus what lives beside the document and is not undone: views, the redraw
// count, and the parsers, paint fields and dictionaries the plug-in is working with.
//
// Default-constructed it is blank; sampleDocument() makes the built-in sample. The methods here do no checking
// of their own beyond staying safe; the suites check every handle before they call them.
class Document {
  public:
    Document();  // no art, swatches, spot colours or named styles; one view

    // Undo: `beginMessage` is called when an outermost message begins; `undoChanges` returns the contents
    // to that state (the state at construction before any message).
    void beginMessage();
    void undoChanges();

    // ----- the contents -----
    const Art* art(ObjectId id) const;
    Art* art(ObjectId id);
    const std::vector<ObjectId>& topLevelArt() const { return contents_.layer; }
    const std::vector<PatternSwatch>& patterns() const { return contents_.patterns; }
    const PatternSwatch* pattern(ObjectId id) const;
    PatternSwatch* pattern(ObjectId id);
    const std::vector<Symbol>& symbols() const { return contents_.symbols; }
    const ArtStyle* style(ObjectId id) const;
    ArtStyle* style(ObjectId id);
    std::vector<const ArtStyle*> namedStyles() const;  // in the order they were listed
    const std::vector<CustomColor>& customColors() const { return contents_.customColors; }
    const CustomColor* customColor(ObjectId id) const;
    const std::vector<Gradient>& gradients() const { return contents_.gradients; }
    const Gradient* gradient(ObjectId id) const;
    const AIPathStyle& currentPathStyle() const { return contents_.currentPathStyle; }

    // The appearance list art shows: its art style's fields, or the plain fields of its path style at its
    // fill's and stroke's own opacity.
    std::vector<PaintField> effectiveFields(const Art& art) const;
    static std::vector<PaintField> plainFields(const AIPathStyle& style);
    // Anchor and handle bounds of art (and of a group's descendants); nothing for empty art.
    std::optional<Bounds> bounds(ObjectId art) const;
    std::optional<Bounds> artworkBounds() const;  // all top-level art

    // ----- what the document operations do -----
    enum class Shape { Rect, Oval };
    ObjectId newRectangular(Shape shape, float top, float left, float bottom, float right, bool reversed);
    ObjectId newRegularPolygon(int32_t sides, float cx, float cy, float radius, bool reversed);
    ObjectId newStar(int32_t points, float cx, float cy, float radius1, float radius2, bool reversed);
    void setPathStyle(ObjectId art, const AIPathStyle& style);
    ObjectId newStyle(std::vector<PaintField> fields);
    // Adds a listed copy of `style` as `name`; with `uniquify` a taken name becomes "name 2", "name 3", ...
    // Nothing (and no change) when the name is taken and `uniquify` is false.
    std::optional<ObjectId> addNamedStyle(ObjectId style, const std::string& name, bool uniquify);
    void withdrawNamedStyle(ObjectId style);
    bool nameTaken(const std::string& name) const;
    ObjectId newSymbol(ObjectId art, bool deleteArt);

    // ----- views and redraws (not undone) -----
    std::vector<DocumentView>& views() { return views_; }
    const std::vector<DocumentView>& views() const { return views_; }
    DocumentView* view(ObjectId id);
    // The artwork point shown at a view point: centre + (p − size/2) / zoom, the vertical axis flipped
    // because view pixels count down and artwork points count up.
    static AIRealPoint viewToArtwork(const DocumentView& view, AIPoint p);
    int redrawCount() const { return redraws_; }
    void redraw() { ++redraws_; }

    // ----- parsers, paint fields and dictionaries (not undone) -----
    ObjectId newParser();
    bool hasParser(ObjectId id) const { return parsers_.count(id) != 0; }
    std::vector<ObjectId>& parserFields(ObjectId parser) { return parsers_.at(parser); }
    void disposeParser(ObjectId parser);
    void prepareParser(ObjectId parser);
    ObjectId newParserField(PaintField paint);
    ParserField* parserField(ObjectId id);
    void deleteParserField(ObjectId id);
    ObjectId createStyleFromParser(ObjectId parser);

    ObjectId newDictionary();
    Dictionary* dictionary(ObjectId id);
    void retainDictionary(ObjectId id);
    int32_t releaseDictionary(ObjectId id);  // the references left
    ObjectId key(const std::string& text);   // the same text always gives the same key
    const std::string* keyText(ObjectId key) const;
    std::size_t liveDictionaries() const { return dictionaries_.size(); }
    std::size_t liveParserFields() const { return fields_.size(); }

    // ----- building documents (the sample, tests, tools) -----
    void clearPatterns();
    // A swatch whose tile is a grid of squares, one per colour, in a square tile of `tileSize` points.
    ObjectId addPattern(const std::string& name, const std::vector<AIColor>& childFills, float tileSize = 40.0f);
    // A swatch from ready art: `children` are paths (and groups) in tile coordinates.
    ObjectId addPatternFromArt(const std::string& name, Bounds tile, std::vector<ObjectId> children);
    // Loose art for a definition; it belongs to nothing until it is made a child.
    ObjectId addPath(std::vector<PathSegment> segments, const AIPathStyle& style);
    ObjectId addGroup(std::vector<ObjectId> children);
    // One shape of several paths (loose art made by addPath), taking `style` for all of them.
    ObjectId addCompoundPath(std::vector<ObjectId> paths, const AIPathStyle& style);
    ObjectId addGradient(Gradient gradient);
    // Puts loose art, not yet on the layer, on top of the document's art (a document read from a file).
    void addToLayer(ObjectId art);
    ObjectId addCustomColor(const std::string& name, AIColor base);
    void setCurrentPathStyle(const AIPathStyle& style) { contents_.currentPathStyle = style; }
    void removeViews() { views_.clear(); }
    ObjectId addView(int32_t width, int32_t height, float zoom, AIRealPoint center);

    // Colour and style helpers for builders.
    static AIColor gray(float g);
    static AIColor rgb(float r, float g, float b);
    static AIColor cmyk(float c, float m, float y, float k);
    static AIColor spot(ObjectId customColor, float tint);
    static AIColor patternColor(ObjectId pattern);
    // The gradient laid in the gradient space's own place (identity matrix), from (0, 0) rightwards for 1.
    static AIColor gradientColor(ObjectId gradient);
    static AIColor none();
    static AIPathStyle fillStyle(AIColor fill);
    static AIStrokeStyle strokeStyle(AIColor color, float width);

  private:
    friend Document sampleDocument();

    struct Contents {
        // Shared with the undo state until changed: an art is copied only when it is changed, not every
        // time a message begins, so a large document is held once, not twice.
        std::unordered_map<ObjectId, std::shared_ptr<Art>> arts;
        std::vector<ObjectId> layer;
        std::vector<PatternSwatch> patterns;
        std::unordered_map<ObjectId, std::size_t> patternIndex;  // where each swatch stands in `patterns`
        std::vector<Symbol> symbols;
        std::unordered_map<ObjectId, ArtStyle> styles;
        std::vector<ObjectId> named;
        std::vector<CustomColor> customColors;
        std::vector<Gradient> gradients;
        AIPathStyle currentPathStyle{};
    };

    // Ids start far from small numbers and step by 16, so that a handle made of one looks like an aligned
    // address and never like a count, an index or a neighbour's handle off by one.
    ObjectId nextId() { return nextId_ += 16; }
    void putArt(Art art);
    ObjectId addShape(std::vector<PathSegment> segments, bool reversed);
    ObjectId copyArt(ObjectId art, ObjectId parent);
    void removeArtTree(ObjectId art);
    void buildSample();

    Contents contents_;
    Contents snapshot_;
    ObjectId nextId_ = 0x10000;

    std::vector<DocumentView> views_;
    int redraws_ = 0;

    std::unordered_map<ObjectId, std::vector<ObjectId>> parsers_;
    std::unordered_map<ObjectId, ParserField> fields_;
    std::unordered_map<ObjectId, Dictionary> dictionaries_;
    std::map<std::string, ObjectId> keys_;
};

// The built-in sample document: six pattern swatches in every colour kind a swatch can hold.
Document sampleDocument();

}  // namespace simhost
