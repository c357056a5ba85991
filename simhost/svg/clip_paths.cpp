// Clip paths the document can do without. It holds no clipping, but many writers clip where nothing is cut:
// cairo clips each pattern's tile to the tile (which a swatch's tile does anyway) and each page to the page;
// such a clip is passed over without a word. And cairo writes a shape filled with a pattern as a rectangle
// filled with it, clipped to the shape: that is the shape, filled so. Any other clip is counted as left out by
// the caller.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "read_context.hpp"

#ifdef SIMHOST_HAVE_PUGIXML

namespace simhost::svg::detail {

namespace {

// The rectangle, in artwork, that an outline draws when it is one rectangle square to the page: all its
// edges straight and level or upright. Nothing for any other outline.
std::optional<Bounds> squareRectangle(const std::vector<Subpath>& subpaths, const Affine& m) {
    Bbox box;
    std::vector<std::pair<double, double>> points;
    for (const Subpath& s : subpaths) {
        if (s.anchors.size() < 2)
            continue;  // a lone moveto ("M 0 0" after the rectangle) draws nothing
        if (!points.empty())
            return std::nullopt;  // two shapes: not one rectangle
        for (const auto& a : s.anchors) {
            if (a.inX != a.x || a.inY != a.y || a.outX != a.x || a.outY != a.y)
                return std::nullopt;  // a curve
            double x, y;
            m.apply(a.x, a.y, x, y);
            points.emplace_back(x, y);
            box.add(x, y);
        }
    }
    if (points.size() < 4 || box.empty)
        return std::nullopt;
    const double eps =
        1e-6 * std::max({1.0, std::abs(box.left), std::abs(box.right), std::abs(box.top), std::abs(box.bottom)});
    auto near = [eps](double a, double b) { return std::abs(a - b) <= eps; };
    for (std::size_t i = 0; i < points.size(); ++i) {
        auto [x, y] = points[i];
        auto [nx, ny] = points[(i + 1) % points.size()];
        bool corner = (near(x, box.left) || near(x, box.right)) && (near(y, box.top) || near(y, box.bottom));
        if (!corner || !(near(x, nx) || near(y, ny)))
            return std::nullopt;
    }
    return Bounds{static_cast<float>(box.left), static_cast<float>(box.top), static_cast<float>(box.right),
                  static_cast<float>(box.bottom)};
}

bool contains(const Bounds& outer, const Bounds& inner) {
    const float eps = 1e-4f * std::max({1.0f, std::abs(outer.left), std::abs(outer.right), std::abs(outer.top),
                                        std::abs(outer.bottom)});
    return inner.left >= outer.left - eps && inner.right <= outer.right + eps &&
           inner.bottom >= outer.bottom - eps && inner.top <= outer.top + eps;
}

// The one shape a clip path is made of, when it is made of one, in user space units; a null node otherwise.
pugi::xml_node clipShape(ReadContext& context, const std::string& id) {
    auto found = context.ids.find(id);
    if (found == context.ids.end() || localName(found->second.name()) != "clipPath")
        return {};
    pugi::xml_node clip = found->second;
    if (std::string_view(clip.attribute("clipPathUnits").value()) == "objectBoundingBox" ||
        clip.attribute("clip-path"))
        return {};
    pugi::xml_node shape;
    for (pugi::xml_node child : clip.children()) {
        if (child.type() != pugi::node_element)
            continue;
        std::string kind = localName(child.name());
        if (kind == "title" || kind == "desc")
            continue;
        static const char* const kShapes[] = {"path", "rect", "circle", "ellipse", "polygon"};
        if (shape || std::find(std::begin(kShapes), std::end(kShapes), kind) == std::end(kShapes))
            return {};
        shape = child;
    }
    return shape;
}

// The clip's outline, in artwork, when it is one closed subpath (a lone moveto after it aside).
std::optional<Subpath> clipOutline(ReadContext& context, pugi::xml_node shape, const Affine& m) {
    std::string error;
    std::vector<Subpath> outline = shapeSubpaths(context, shape, localName(shape.name()), error);
    if (!error.empty())
        return std::nullopt;
    std::optional<Subpath> only;
    for (Subpath& s : outline) {
        if (s.anchors.size() < 2)
            continue;
        if (only)
            return std::nullopt;
        only = std::move(s);
    }
    if (!only)
        return std::nullopt;
    const Affine toArtwork = m * ownTransform(context, shape.parent()) * ownTransform(context, shape);
    auto place = [&toArtwork](double& x, double& y) {
        double px, py;
        toArtwork.apply(x, y, px, py);
        x = px, y = py;
    };
    for (auto& a : only->anchors) {
        place(a.x, a.y);
        place(a.inX, a.inY);
        place(a.outX, a.outY);
    }
    only->closed = true;
    return only;
}

}  // namespace

bool clipPassesOver(ReadContext& context, const std::string& id, const Affine& m, ObjectId made,
                    bool insideSwatch) {
    pugi::xml_node shape = clipShape(context, id);
    if (!shape || (localName(shape.name()) != "rect" && localName(shape.name()) != "path" &&
                   localName(shape.name()) != "polygon"))
        return false;
    std::string error;
    std::vector<Subpath> outline = shapeSubpaths(context, shape, localName(shape.name()), error);
    if (!error.empty())
        return false;
    auto region =
        squareRectangle(outline, m * ownTransform(context, shape.parent()) * ownTransform(context, shape));
    if (!region)
        return false;
    if (insideSwatch && context.currentTile && contains(*region, *context.currentTile))
        return true;
    auto drawn = context.result.document.bounds(made);
    return drawn && contains(*region, *drawn);
}

bool clipIntoShape(ReadContext& context, const std::string& id, const Affine& m, ObjectId made) {
    Document& document = context.result.document;
    Art* art = document.art(made);
    while (art != nullptr && art->kind == ArtKind::Group && art->children.size() == 1)
        art = document.art(art->children.front());
    Art* compound = nullptr;
    if (art != nullptr && art->kind == ArtKind::CompoundPath) {
        // cairo ends each path with a lone moveto, which makes a compound of the shape and a point.
        Art* drawn = nullptr;
        for (ObjectId child : art->children) {
            Art* part = document.art(child);
            if (part == nullptr || part->segments.size() < 2)
                continue;
            if (drawn != nullptr)
                return false;
            drawn = part;
        }
        compound = art;
        art = drawn;
    }
    if (art == nullptr || art->kind != ArtKind::Path || art->pathStyle.strokePaint || !art->pathStyle.fillPaint)
        return false;
    // The clipped shape must be a rectangle around the whole clip, so that what shows is the clip's shape.
    std::vector<Subpath> own(1);
    for (const PathSegment& s : art->segments)
        own[0].anchors.push_back({s.p.h, s.p.v, s.in.h, s.in.v, s.out.h, s.out.v});
    auto rectangle = squareRectangle(own, Affine{});
    pugi::xml_node shape = clipShape(context, id);
    if (!rectangle || !shape)
        return false;
    auto outline = clipOutline(context, shape, m);
    if (!outline)
        return false;
    Bbox box;
    for (const auto& a : outline->anchors)
        for (auto [x, y] : {std::pair{a.x, a.y}, std::pair{a.inX, a.inY}, std::pair{a.outX, a.outY}})
            box.add(x, y);
    const Bounds clipBounds{static_cast<float>(box.left), static_cast<float>(box.top),
                            static_cast<float>(box.right), static_cast<float>(box.bottom)};
    if (!contains(*rectangle, clipBounds))
        return false;
    std::vector<PathSegment> segments;
    for (const auto& a : outline->anchors) {
        PathSegment s;
        s.p = {static_cast<AIReal>(a.x), static_cast<AIReal>(a.y)};
        s.in = {static_cast<AIReal>(a.inX), static_cast<AIReal>(a.inY)};
        s.out = {static_cast<AIReal>(a.outX), static_cast<AIReal>(a.outY)};
        segments.push_back(s);
    }
    art->segments = std::move(segments);
    art->closed = true;
    if (compound != nullptr)
        compound->children = {art->id};  // the lone point is no part of the shape it becomes
    return true;
}

}  // namespace simhost::svg::detail

#endif
