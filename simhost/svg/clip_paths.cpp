// Clip paths that clip nothing away. The document holds no clipping, but many writers clip where nothing is
// cut: cairo clips each pattern's tile to the tile (which a swatch's tile does anyway) and each page to the
// page. Such a clip is passed over without a word; any other is counted as left out by the caller.
#include <algorithm>
#include <cmath>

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

}  // namespace

bool clipPassesOver(ReadContext& context, const std::string& id, const Affine& m, ObjectId made,
                    bool insideSwatch) {
    auto found = context.ids.find(id);
    if (found == context.ids.end() || localName(found->second.name()) != "clipPath")
        return false;
    pugi::xml_node clip = found->second;
    if (std::string_view(clip.attribute("clipPathUnits").value()) == "objectBoundingBox" ||
        clip.attribute("clip-path"))
        return false;
    pugi::xml_node shape;
    for (pugi::xml_node child : clip.children()) {
        if (child.type() != pugi::node_element)
            continue;
        std::string kind = localName(child.name());
        if (kind == "title" || kind == "desc")
            continue;
        if (shape || (kind != "rect" && kind != "path" && kind != "polygon"))
            return false;
        shape = child;
    }
    if (!shape)
        return false;
    std::string error;
    std::vector<Subpath> outline = shapeSubpaths(context, shape, localName(shape.name()), error);
    if (!error.empty())
        return false;
    auto region = squareRectangle(outline, m * ownTransform(context, clip) * ownTransform(context, shape));
    if (!region)
        return false;
    if (insideSwatch && context.currentTile && contains(*region, *context.currentTile))
        return true;
    auto drawn = context.result.document.bounds(made);
    return drawn && contains(*region, *drawn);
}

}  // namespace simhost::svg::detail

#endif
