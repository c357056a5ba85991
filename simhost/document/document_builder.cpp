// Building a document in code (the sample, the SVG reader, tests): paths, groups, compound paths, gradients,
// swatches and spot colours, and the colours and styles they are painted with.
#include <cmath>
#include <utility>

#include "document.hpp"
#include "path_points.hpp"

namespace simhost {

// Each swatch's definition tree goes first. The list and its index are then emptied together, so
// positions in patternIndex stay in step with `patterns`.
void Document::clearPatterns() {
    for (const auto& p : contents_.patterns)
        removeArtTree(p.art);
    contents_.patterns.clear();
    contents_.patternIndex.clear();
}

// The art is loose: its parent is 0, it is a closed Path, and it is on no layer.
ObjectId Document::addPath(std::vector<PathSegment> segments, const AIPathStyle& style) {
    Art a;
    a.id = nextId();
    a.segments = std::move(segments);
    a.pathStyle = style;
    ObjectId id = a.id;
    putArt(std::move(a));
    return id;
}

// Every child must name existing art. The mutable lookup sets its parent, but the child is not
// taken off the layer.
ObjectId Document::addGroup(std::vector<ObjectId> children) {
    Art g;
    g.id = nextId();
    g.kind = ArtKind::Group;
    g.closed = false;
    // A group reports the style of its first path, as a host shows a selection's focal style.
    for (ObjectId c : children) {
        Art& child = *art(c);
        child.parent = g.id;
        if (g.children.empty())
            g.pathStyle = child.pathStyle;
        g.children.push_back(c);
    }
    ObjectId id = g.id;
    putArt(std::move(g));
    return id;
}

// The parts take the compound's style, the same rule setPathStyle keeps for compound paths.
ObjectId Document::addCompoundPath(std::vector<ObjectId> paths, const AIPathStyle& style) {
    Art c;
    c.id = nextId();
    c.kind = ArtKind::CompoundPath;
    c.closed = false;
    c.pathStyle = style;
    for (ObjectId p : paths) {
        Art& part = *art(p);
        part.parent = c.id;
        part.pathStyle = style;
        c.children.push_back(p);
    }
    ObjectId id = c.id;
    putArt(std::move(c));
    return id;
}

ObjectId Document::addGradient(Gradient gradient) {
    // Any id the caller set is overwritten.
    gradient.id = nextId();
    ObjectId id = gradient.id;
    contents_.gradients.push_back(std::move(gradient));
    return id;
}

// addToLayer does not check whether the art is already on the layer.
void Document::addToLayer(ObjectId id) {
    // Art inside a group or a definition has its place already.
    const Art* a = std::as_const(*this).art(id);
    if (a == nullptr || a->parent != 0)
        return;
    contents_.layer.push_back(id);
}

ObjectId Document::addPatternFromArt(const std::string& name, Bounds tile, std::vector<ObjectId> children) {
    PatternSwatch p;
    p.id = nextId();
    p.name = name;
    p.art = addGroup(std::move(children));
    p.tile = tile;
    // The size before push_back is the index the new swatch will have.
    contents_.patternIndex.emplace(p.id, contents_.patterns.size());
    contents_.patterns.push_back(p);
    return p.id;
}

ObjectId Document::addPattern(const std::string& name, const std::vector<AIColor>& childFills, float tileSize) {
    std::vector<ObjectId> children;
    auto n = static_cast<int>(childFills.size());
    // For example, 5 colours give columns = ceil(sqrt 5) = 3, rows = (5+2)/3 = 2, w = 40/3 and h =
    // 20 at tile size 40. With no colours there is one column and one row, and the group is empty.
    int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))));
    int rows = std::max(1, (n + columns - 1) / columns);
    float w = tileSize / static_cast<float>(columns), h = tileSize / static_cast<float>(rows);
    for (int i = 0; i < n; ++i) {
        float x = static_cast<float>(i % columns) * w;
        // With y pointing up, the first row sits at the top. For tile size 40 with 5 colours, i =
        // 0 starts at y = 20 and i = 3 at y = 0.
        float y = tileSize - static_cast<float>(i / columns + 1) * h;
        // The corners go left-bottom, right-bottom, right-top, left-top, which runs
        // counter-clockwise with y up.
        children.push_back(addPath({corner(x, y), corner(x + w, y), corner(x + w, y + h), corner(x, y + h)},
                                   fillStyle(childFills[static_cast<std::size_t>(i)])));
    }
    return addPatternFromArt(name, {0, 0, tileSize, tileSize}, std::move(children));
}

ObjectId Document::addCustomColor(const std::string& name, AIColor base) {
    CustomColor c;
    c.id = nextId();
    c.name = name;
    c.base = base;
    contents_.customColors.push_back(c);
    return c.id;
}

AIColor Document::gray(float g) {
    AIColor c{};
    c.kind = kGrayColor;
    c.c.g.gray = g;
    return c;
}

AIColor Document::rgb(float r, float g, float b) {
    AIColor c{};
    c.kind = kThreeColor;
    c.c.rgb = {r, g, b};
    return c;
}

AIColor Document::cmyk(float cyan, float magenta, float yellow, float black) {
    AIColor c{};
    c.kind = kFourColor;
    c.c.f = {cyan, magenta, yellow, black};
    return c;
}

AIColor Document::spot(ObjectId customColor, float tint) {
    AIColor c{};
    c.kind = kCustomColor;
    // The handle carries the id as its pointer value, and idOf reads it back.
    c.c.c.color = handleOf<AICustomColorHandle>(customColor);
    c.c.c.tint = tint;
    return c;
}

AIColor Document::patternColor(ObjectId patternId) {
    AIColor c{};
    c.kind = kPattern;
    c.c.p.pattern = handleOf<AIPatternHandle>(patternId);
    c.c.p.scale = {100.0f, 100.0f};
    c.c.p.transform = {1, 0, 0, 1, 0, 0};
    return c;
}

AIColor Document::gradientColor(ObjectId gradientId) {
    AIColor c{};
    c.kind = kGradient;
    c.c.b.gradient = handleOf<AIGradientHandle>(gradientId);
    c.c.b.gradientLength = 1.0f;
    c.c.b.matrix = {1, 0, 0, 1, 0, 0};
    return c;
}

AIColor Document::none() {
    AIColor c{};
    c.kind = kNoneColor;
    return c;
}

AIStrokeStyle Document::strokeStyle(AIColor color, float width) {
    AIStrokeStyle s{};
    s.color = color;
    s.width = width;
    s.cap = kAIButtCap;
    s.join = kAIMiterJoin;
    s.miterLimit = 4.0f;
    return s;
}

AIPathStyle Document::fillStyle(AIColor fill) {
    AIPathStyle s{};
    s.fillPaint = kASTrue;
    s.strokePaint = kASFalse;
    s.fill.color = fill;
    // The stroke is filled in even though it is not painted, so switching strokePaint on later
    // gives a width-1 stroke.
    s.stroke = strokeStyle(gray(1.0f), 1.0f);
    s.resolution = 800.0f;
    return s;
}

}  // namespace simhost
