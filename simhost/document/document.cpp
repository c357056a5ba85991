/*
 * Keeps the document's undoable contents, answers queries on them, and carries out edits on art,
 * named styles and symbols. Undo copies the whole Contents into a snapshot when a message begins
 * and copies it back on undo. Art entries are shared pointers, so taking that copy duplicates only
 * the containers. The mutable art() accessor copies an entry that is still shared before it hands
 * it out. Bounds are gathered recursively from anchors and handles. New named styles and symbols
 * are fresh copies with new ids, and a taken name gets " 2", " 3" and so on appended.
 */
#include "document.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace simhost {

namespace {

// Points that are not finite have no place on a page; they are left out of every bounds.
void extend(std::optional<Bounds>& b, AIRealPoint p) {
    if (!std::isfinite(p.h) || !std::isfinite(p.v))
        return;
    // The first finite point starts the box as a zero-size box at that point.
    if (!b) {
        b = Bounds{p.h, p.v, p.h, p.v};
        return;
    }
    b->left = std::min(b->left, p.h);
    b->right = std::max(b->right, p.h);
    // Bottom takes the minimum because the vertical axis points up.
    b->bottom = std::min(b->bottom, p.v);
    b->top = std::max(b->top, p.v);
}

}  // namespace

Document::Document() {
    // These are the same size, zoom and centre that DocumentView defaults to.
    addView(800, 600, 1.0f, {250.0f, 250.0f});
    AIPathStyle style = fillStyle(gray(0.0f));
    style.fillPaint = kASFalse;
    style.strokePaint = kASTrue;
    style.stroke = strokeStyle(gray(1.0f), 1.0f);
    contents_.currentPathStyle = style;
    // Taking the snapshot here makes an undo before any message return to this freshly built
    // state.
    snapshot_ = contents_;
}

void Document::beginMessage() {
    // Each art pointer is shared with the contents, so this copies the containers and the styles
    // but no art.
    snapshot_ = contents_;
}

void Document::undoChanges() {
    // nextId_ is outside Contents and is not rolled back, so ids handed out during the undone
    // message are never given out again.
    contents_ = snapshot_;
}

// ----- contents -----

const Art* Document::art(ObjectId id) const {
    auto it = contents_.arts.find(id);
    return it == contents_.arts.end() ? nullptr : it->second.get();
}

Art* Document::art(ObjectId id) {
    auto it = contents_.arts.find(id);
    if (it == contents_.arts.end())
        return nullptr;
    // Art the undo state still holds is copied before it may change.
    if (it->second.use_count() > 1)
        it->second = std::make_shared<Art>(*it->second);
    return it->second.get();
}

void Document::putArt(Art a) {
    const ObjectId id = a.id;
    // emplace leaves an existing entry with the same id in place.
    contents_.arts.emplace(id, std::make_shared<Art>(std::move(a)));
}

const PatternSwatch* Document::pattern(ObjectId id) const {
    auto it = contents_.patternIndex.find(id);
    // The pointer is an element of the patterns vector, so adding a swatch can move it.
    return it == contents_.patternIndex.end() ? nullptr : &contents_.patterns[it->second];
}

PatternSwatch* Document::pattern(ObjectId id) {
    auto it = contents_.patternIndex.find(id);
    return it == contents_.patternIndex.end() ? nullptr : &contents_.patterns[it->second];
}

const ArtStyle* Document::style(ObjectId id) const {
    auto it = contents_.styles.find(id);
    return it == contents_.styles.end() ? nullptr : &it->second;
}

ArtStyle* Document::style(ObjectId id) {
    auto it = contents_.styles.find(id);
    return it == contents_.styles.end() ? nullptr : &it->second;
}

std::vector<const ArtStyle*> Document::namedStyles() const {
    std::vector<const ArtStyle*> result;
    // `named` gives the listing order, and an id whose style is gone is skipped.
    for (ObjectId id : contents_.named)
        if (const ArtStyle* s = style(id))
            result.push_back(s);
    return result;
}

const CustomColor* Document::customColor(ObjectId id) const {
    for (const auto& c : contents_.customColors)
        if (c.id == id)
            return &c;
    return nullptr;
}

const Gradient* Document::gradient(ObjectId id) const {
    for (const auto& g : contents_.gradients)
        if (g.id == id)
            return &g;
    return nullptr;
}

// The stroke is pushed first, so a style that paints both gives [Stroke, Fill], the top-most-first
// order of ArtStyle::fields.
std::vector<PaintField> Document::plainFields(const AIPathStyle& style) {
    std::vector<PaintField> fields;
    if (style.strokePaint) {
        PaintField stroke;
        stroke.kind = PaintField::Kind::Stroke;
        stroke.stroke = style.stroke;
        fields.push_back(stroke);
    }
    if (style.fillPaint) {
        PaintField fill;
        fill.color = style.fill.color;
        fill.overprint = style.fill.overprint != 0;
        fields.push_back(fill);
    }
    return fields;
}

std::vector<PaintField> Document::effectiveFields(const Art& a) const {
    // An art style id that no longer names a style falls back to the plain fields.
    if (a.artStyle)
        if (const ArtStyle* s = style(*a.artStyle))
            return s->fields;
    std::vector<PaintField> fields = plainFields(a.pathStyle);
    for (PaintField& f : fields) {
        float own = f.kind == PaintField::Kind::Fill ? a.fillOpacity : a.strokeOpacity;
        // Opacity stays unset at 1. For example, a fillOpacity of 0.5 gives the fill field an
        // opacity of 0.5 and leaves the stroke field without one.
        if (own != 1.0f)
            f.opacity = own;
    }
    return fields;
}

// For example, anchors (0,0) and (10,5) with an out handle at (12,5) give left 0, bottom 0, right
// 12, top 5. A child's box is folded in through its two corners.
std::optional<Bounds> Document::bounds(ObjectId id) const {
    std::optional<Bounds> b;
    const Art* a = art(id);
    if (a == nullptr)
        return b;
    for (const auto& s : a->segments) {
        extend(b, s.p);
        extend(b, s.in);
        extend(b, s.out);
    }
    for (ObjectId child : a->children)
        if (auto cb = bounds(child)) {
            extend(b, {cb->left, cb->bottom});
            extend(b, {cb->right, cb->top});
        }
    return b;
}

std::optional<Bounds> Document::artworkBounds() const {
    std::optional<Bounds> b;
    for (ObjectId id : contents_.layer)
        if (auto ab = bounds(id)) {
            extend(b, {ab->left, ab->bottom});
            extend(b, {ab->right, ab->top});
        }
    return b;
}

// ----- named styles and symbols -----

void Document::setPathStyle(ObjectId id, const AIPathStyle& style) {
    Art* a = art(id);
    if (a == nullptr)
        return;
    a->pathStyle = style;
    // Dropping the art style makes effectiveFields use this plain style again.
    a->artStyle.reset();
    // A compound path's parts are one shape: they always share its style.
    if (a->kind == ArtKind::CompoundPath)
        for (ObjectId child : a->children)
            if (Art* part = art(child))
                part->pathStyle = style;
}

// The style is neither named nor listed, so it stays out of namedStyles().
ObjectId Document::newStyle(std::vector<PaintField> fields) {
    ArtStyle s;
    s.id = nextId();
    s.fields = std::move(fields);
    ObjectId id = s.id;
    contents_.styles.emplace(id, std::move(s));
    return id;
}

bool Document::nameTaken(const std::string& name) const {
    for (const ArtStyle* s : namedStyles())
        if (s->name == name)
            return true;
    return false;
}

// Only listed styles count as taken. For example, with "Bold" and "Bold 2" taken, "Bold" becomes
// "Bold 3". The copy takes only the source's fields.
std::optional<ObjectId> Document::addNamedStyle(ObjectId source, const std::string& name, bool uniquify) {
    const ArtStyle* s = style(source);
    if (s == nullptr)
        return std::nullopt;
    std::string unique = name;
    if (nameTaken(unique)) {
        if (!uniquify)
            return std::nullopt;
        for (int n = 2; nameTaken(unique); ++n)
            unique = name + " " + std::to_string(n);
    }
    ObjectId id = newStyle(s->fields);
    ArtStyle& listed = contents_.styles.at(id);
    listed.name = unique;
    listed.listed = true;
    contents_.named.push_back(id);
    return id;
}

// The style itself stays in `styles`, so art that shows it still resolves; it only leaves the
// list.
void Document::withdrawNamedStyle(ObjectId id) {
    if (ArtStyle* s = style(id))
        s->listed = false;
    std::erase(contents_.named, id);
}

// The const lookup reads the source without the copy-on-write step, and `id` must name existing
// art. Descendants are copied depth-first, and each gets a new id and the new copy as parent.
ObjectId Document::copyArt(ObjectId id, ObjectId parent) {
    Art copy = *std::as_const(*this).art(id);
    copy.id = nextId();
    copy.parent = parent;
    std::vector<ObjectId> children;
    for (ObjectId child : copy.children)
        children.push_back(copyArt(child, copy.id));
    copy.children = std::move(children);
    ObjectId result = copy.id;
    putArt(std::move(copy));
    return result;
}

// Removes children before their parent. The art is not taken out of its parent's children or off
// the layer.
void Document::removeArtTree(ObjectId id) {
    const Art* a = std::as_const(*this).art(id);
    if (a == nullptr)
        return;
    std::vector<ObjectId> children = a->children;
    for (ObjectId child : children)
        removeArtTree(child);
    contents_.arts.erase(id);
}

ObjectId Document::newSymbol(ObjectId id, bool deleteArt) {
    Symbol symbol;
    symbol.id = nextId();
    // The copy's parent is 0, the root of a definition. It is made before any deletion, so the
    // symbol keeps the art.
    symbol.art = copyArt(id, 0);
    std::string base = "New Symbol";
    symbol.name = base;
    auto taken = [&](const std::string& n) {
        return std::any_of(contents_.symbols.begin(), contents_.symbols.end(),
                           [&](const Symbol& s) { return s.name == n; });
    };
    for (int n = 2; taken(symbol.name); ++n)
        symbol.name = base + " " + std::to_string(n);
    if (deleteArt) {
        const Art* a = art(id);
        if (a != nullptr && a->parent != 0) {
            // The mutable lookup copies a parent still shared with the snapshot, so undo keeps the
            // old children list.
            if (Art* parent = art(a->parent))
                std::erase(parent->children, id);
        }
        std::erase(contents_.layer, id);
        removeArtTree(id);
    }
    contents_.symbols.push_back(symbol);
    return symbol.id;
}

}  // namespace simhost
