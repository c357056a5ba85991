// The deferred pass for tiles measured in bounding-box units (patternUnits or patternContentUnits
// "objectBoundingBox"): such a tile has a size only once the shape it fills is known, so it is measured on
// the first shape of the file that fills with the pattern, or with a pattern that borrows its tile.
#include "read_context.hpp"

#ifdef SIMHOST_HAVE_PUGIXML

namespace simhost::svg::detail {

namespace {

void boxOf(ReadContext& context, pugi::xml_node node, const Affine& m, Bbox& box, int depth) {
    if (depth > kMaxNesting)
        return;
    std::string kind = localName(node.name());
    if (kind == "g" || kind == "a" || kind == "switch") {
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element)
                boxOf(context, child, m * ownTransform(context, child), box, depth + 1);
        return;
    }
    std::string error;
    for (const Subpath& s : shapeSubpaths(context, node, kind, error))
        for (const auto& a : s.anchors)
            for (auto [x, y] : {std::pair{a.x, a.y}, std::pair{a.inX, a.inY}, std::pair{a.outX, a.outY}}) {
                double px, py;
                m.apply(x, y, px, py);
                box.add(px, py);
            }
}

}  // namespace

// The bounding box, in its own user space, of the first element that fills with the pattern (or with a
// pattern that borrows its tile), for tiles measured in bounding-box units.
std::optional<Bbox> referrerBox(ReadContext& context, const PatternDef& p) {
    std::vector<pugi::xml_node> candidates;
    auto direct = context.referrers.find(p.id);
    if (direct != context.referrers.end())
        candidates.push_back(direct->second);
    if (context.sharers.empty())
        for (const std::string& other : context.patternOrder)
            if (const PatternDef& q = context.patterns.at(other); q.content)
                context.sharers[q.content.internal_object()].push_back(other);
    for (const std::string& other : context.sharers[p.content.internal_object()]) {
        auto found = other == p.id ? context.referrers.end() : context.referrers.find(other);
        if (found != context.referrers.end())
            candidates.push_back(found->second);
    }
    for (pugi::xml_node node : candidates) {
        Bbox box;
        boxOf(context, node, Affine{}, box, 0);
        if (!box.empty && box.right > box.left && box.bottom > box.top)
            return box;
    }
    return std::nullopt;
}

}  // namespace simhost::svg::detail

#endif
