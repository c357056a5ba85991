// One pattern swatch for each pattern that draws something: its tile in the document's reals, its content
// placed by viewBox or bounding box, its children converted as art. Patterns that borrow a tile share the
// swatch they borrow from.
#include "read_context.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#ifdef SIMHOST_HAVE_PUGIXML

namespace simhost::svg::detail {

namespace {

// Whether art paints anything: a visible fill or stroke somewhere in it.
bool paintsAnything(ReadContext& context, ObjectId id) {
    const Art* a = context.result.document.art(id);
    if (a == nullptr || !(a->opacity > 0))
        return false;
    if (a->kind == ArtKind::Group)
        return std::any_of(a->children.begin(), a->children.end(),
                           [&](ObjectId c) { return paintsAnything(context, c); });
    const AIPathStyle& s = a->pathStyle;
    return (s.fillPaint && s.fill.color.kind != kNoneColor && a->fillOpacity > 0) ||
           (s.strokePaint && s.stroke.color.kind != kNoneColor && s.stroke.width > 0 && a->strokeOpacity > 0);
}

void makeSwatch(ReadContext& context, PatternDef& p) {
    // A pattern that draws nothing, empty or with nothing painted, is no swatch: a host cannot make one
    // of nothing, and shapes filled with it show nothing, as in any viewer.
    if (!p.content) {
        context.drawsNothing.push_back(p.name);
        return;
    }
    context.currentSwatch = p.name;
    double w = context.viewportWidth, h = context.viewportHeight;
    bool boxUnits = patternAttribute(p, "patternUnits", "objectBoundingBox") != "userSpaceOnUse";
    bool boxContent = patternAttribute(p, "patternContentUnits", "userSpaceOnUse") == "objectBoundingBox";
    Bbox box;
    if (boxUnits || boxContent) {
        auto found = referrerBox(context, p);
        if (!found) {
            // Its tile has no size; files often keep patterns they no longer use, and the others still
            // make swatches.
            context.leave("unsized pattern",
                          "pattern measured by the bounding box of the shape it fills, which no shape fills",
                          "patterns measured by the bounding box of the shape they fill, which no shape fills",
                          "their tiles have no size; patternUnits=\"userSpaceOnUse\" with a tile size keeps one");
            if (context.unsized.empty())
                context.unsized = p.name;
            context.currentSwatch.clear();
            return;
        }
        box = *found;
    }
    double bw = box.right - box.left, bh = box.bottom - box.top;
    // A pattern whose tile cannot be had makes no swatch; the others still make theirs, and the file is
    // refused only when none is left.
    auto unusable = [&](const std::string& why) {
        context.unusable.emplace_back(p.name, why);
        context.currentSwatch.clear();
    };
    std::string badLength;
    auto length = [&](const char* name, double percentOf) {
        std::string text = patternAttribute(p, name, "0");
        auto v = parseLength(text, boxUnits ? 1.0 : percentOf);
        if (!v && badLength.empty())
            badLength = "its " + std::string(name) + " is no length: " + inQuotes(text);
        return v.value_or(0);
    };
    double x = length("x", w), y = length("y", h), tw = length("width", w), th = length("height", h);
    if (!badLength.empty())
        return unusable(badLength);
    if (boxUnits) {
        x = box.left + x * bw;
        y = box.top + y * bh;
        tw *= bw;
        th *= bh;
    }
    if (!(tw > 0) || !(th > 0) || !std::isfinite(tw) || !std::isfinite(th))
        return unusable("has a tile of no size: its width and height must be above 0");
    // The document holds the tile in 32-bit reals: it must stay of some size, and finite, in them.
    const Bounds tile{static_cast<float>(x), static_cast<float>(-(y + th)), static_cast<float>(x + tw),
                      static_cast<float>(-y)};
    if (!std::isfinite(tile.left) || !std::isfinite(tile.right) || !std::isfinite(tile.bottom) ||
        !std::isfinite(tile.top))
        return unusable("has a tile too large to hold (beyond about 3.4e38)");
    if (!(tile.width() > 0) || !(tile.height() > 0))
        return unusable("has a tile too small to hold at its place (" + numberText(tw) + " by " + numberText(th) +
                        " at " + numberText(x) + ", " + numberText(y) + ")");
    Affine content = Affine::translate(x, y);
    std::string viewBox = patternAttribute(p, "viewBox");
    if (!viewBox.empty()) {
        std::vector<double> vb = parseNumberList(viewBox);
        if (vb.size() != 4 || !(vb[2] > 0) || !(vb[3] > 0))
            return unusable("has a viewBox that is not four numbers with a size above 0");
        content = content * viewBoxTransform(vb, tw, th, patternAttribute(p, "preserveAspectRatio"));
    } else if (boxContent) {
        content = content * Affine::scale(bw, bh);
    }
    p.transform = transformOf(context, p);

    Style style = inheritedStyle(context, p.content);
    context.currentTile = tile;
    std::vector<ObjectId> children;
    for (pugi::xml_node child : p.content.children())
        if (child.type() == pugi::node_element)
            if (ObjectId id = convert(context, child, kFlip * content, style, true))
                children.push_back(id);
    context.currentTile.reset();
    if (std::none_of(children.begin(), children.end(), [&](ObjectId c) { return paintsAnything(context, c); })) {
        context.drawsNothing.push_back(p.name);
        context.currentSwatch.clear();
        return;
    }
    p.swatch = context.result.document.addPatternFromArt(p.name, tile, std::move(children));
    ++context.swatchCount;
    context.currentSwatch.clear();
}

}  // namespace

Affine viewBoxTransform(const std::vector<double>& vb, double width, double height, const std::string& aspect) {
    double sx = width / vb[2], sy = height / vb[3];
    std::istringstream words(aspect);
    std::string align = "xMidYMid", meetOrSlice = "meet";
    words >> align >> meetOrSlice;
    if (align == "none")
        return Affine::scale(sx, sy) * Affine::translate(-vb[0], -vb[1]);
    double s = meetOrSlice == "slice" ? std::max(sx, sy) : std::min(sx, sy);
    double freeX = width - vb[2] * s, freeY = height - vb[3] * s;
    double ax = align.find("xMid") != std::string::npos   ? freeX / 2
                : align.find("xMax") != std::string::npos ? freeX
                                                          : 0;
    double ay = align.find("YMid") != std::string::npos   ? freeY / 2
                : align.find("YMax") != std::string::npos ? freeY
                                                          : 0;
    return Affine::translate(ax, ay) * Affine::scale(s, s) * Affine::translate(-vb[0], -vb[1]);
}

void makeSwatches(ReadContext& context) {
    for (const std::string& id : context.patternOrder)
        if (borrowedFrom(context, context.patterns.at(id)) == nullptr)
            makeSwatch(context, context.patterns.at(id));
    for (const std::string& id : context.patternOrder) {
        PatternDef& p = context.patterns.at(id);
        if (const PatternDef* root = borrowedFrom(context, p)) {
            p.swatch = root->swatch;
            p.transform = transformOf(context, p);
        }
    }
}

}  // namespace simhost::svg::detail

#endif
