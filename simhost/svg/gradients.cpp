// Gradients as the document's gradient colours: attributes and stops followed along href chains, the stops
// made into the document's gradient once per element, and the paint placed in the shape's user space or its
// bounding box.
#include "read_context.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

#ifdef SIMHOST_HAVE_PUGIXML

namespace simhost::svg::detail {

namespace {

// The gradient element that holds `name`, following href chains to gradients (of either kind) that
// have it; null when none does. A chain that loops ends where it would repeat.
pugi::xml_node gradientWith(ReadContext& context, pugi::xml_node node,
                            const std::function<bool(pugi::xml_node)>& has) {
    std::unordered_set<pugi::xml_node_struct*> seen;
    for (pugi::xml_node at = node; at && seen.insert(at.internal_object()).second;) {
        if (has(at))
            return at;
        std::string href = hrefOf(at);
        auto found = href.starts_with("#") ? context.ids.find(href.substr(1)) : context.ids.end();
        if (found == context.ids.end())
            break;
        std::string kind = localName(found->second.name());
        if (kind != "linearGradient" && kind != "radialGradient")
            break;
        at = found->second;
    }
    return {};
}

const char* gradientAttribute(ReadContext& context, pugi::xml_node node, const char* name) {
    pugi::xml_node holder =
        gradientWith(context, node, [&](pugi::xml_node n) { return !n.attribute(name).empty(); });
    return holder ? holder.attribute(name).value() : nullptr;
}

// The document's gradient for a gradient element: its kind and its stops (its own, or those of the
// gradient its href names). Nothing when it has no stops: SVG then paints nothing.
std::optional<ObjectId> gradientOf(ReadContext& context, pugi::xml_node node) {
    auto known = context.gradients.find(node.internal_object());
    if (known != context.gradients.end())
        return known->second;
    auto hasStops = [&](pugi::xml_node n) {
        for (pugi::xml_node child : n.children())
            if (child.type() == pugi::node_element && localName(child.name()) == "stop")
                return true;
        return false;
    };
    Gradient gradient;
    gradient.name = nameOf(node, "Gradient " + std::to_string(context.gradients.size() + 1));
    gradient.kind = localName(node.name()) == "radialGradient" ? Gradient::Kind::Radial : Gradient::Kind::Linear;
    float last = 0;
    for (pugi::xml_node stop : gradientWith(context, node, hasStops).children()) {
        if (stop.type() != pugi::node_element || localName(stop.name()) != "stop")
            continue;
        std::unordered_map<std::string, std::string> properties;
        for (const char* name : {"offset", "stop-color", "stop-opacity", "color"})
            if (auto a = stop.attribute(name))
                properties[name] = a.value();
        for (auto& [name, value] : parseStyleDeclarations(stop.attribute("style").value()))
            properties[name] = value;
        Gradient::Stop made;
        made.color = Document::rgb(0, 0, 0);
        double offset = 0;
        if (auto text = properties.find("offset"); text != properties.end()) {
            auto value = parseNumber(text->second);
            if (!value && text->second.find('%') != std::string::npos)
                value = parseLength(text->second, 1.0);
            offset = value && std::isfinite(*value) ? std::clamp(*value, 0.0, 1.0) : 0.0;
        }
        // Each stop lies at or after the one before it.
        made.offset = std::max(last, static_cast<float>(offset));
        last = made.offset;
        auto colour = properties.find("stop-color");
        std::optional<Paint> paint = colour == properties.end() ? std::nullopt : parsePaint(colour->second);
        if (paint && paint->kind == Paint::Kind::CurrentColor) {
            auto current = properties.find("color");
            paint = current == properties.end() ? std::nullopt : parsePaint(current->second);
        }
        double alpha = 1;
        if (paint && paint->kind == Paint::Kind::Color) {
            made.color = paint->color;
            alpha = paint->alpha;
            if (auto marker = stop.attribute("data-colour"))
                if (auto exact = applyColourMarker(marker.value(), paint->color))
                    made.color = *exact;
        }
        if (auto text = properties.find("stop-opacity"); text != properties.end())
            if (auto value = opacityValue(text->second))
                alpha *= *value;
        made.opacity = static_cast<float>(alpha);
        gradient.stops.push_back(made);
    }
    std::optional<ObjectId> id;
    if (!gradient.stops.empty())
        id = context.result.document.addGradient(std::move(gradient));
    context.gradients.emplace(node.internal_object(), id);
    return id;
}

}  // namespace

// A gradient paint of a shape whose user space `toArtwork` maps to artwork, `box` its bounding box
// there. Nothing where SVG paints nothing: no stops, or a bounding box of no size for a gradient
// measured on it.
std::optional<AIColor> gradientColour(ReadContext& context, pugi::xml_node node, const Affine& toArtwork,
                                      const Bbox& box) {
    auto gradient = gradientOf(context, node);
    if (!gradient)
        return std::nullopt;
    const bool radial = localName(node.name()) == "radialGradient";
    const char* units = gradientAttribute(context, node, "gradientUnits");
    const bool boxUnits = units == nullptr || std::string_view(units) != "userSpaceOnUse";
    if (const char* spread = gradientAttribute(context, node, "spreadMethod");
        spread && std::string_view(spread) != "pad")
        context.leave("spread", "repeating or reflecting gradient", "repeating or reflecting gradients",
                      "drawn padded, their end colours going on");
    Affine space = toArtwork;
    if (boxUnits) {
        if (box.empty || !(box.right > box.left) || !(box.bottom > box.top))
            return std::nullopt;
        space = space * Affine::translate(box.left, box.top) *
                Affine::scale(box.right - box.left, box.bottom - box.top);
    }
    if (const char* transform = gradientAttribute(context, node, "gradientTransform")) {
        TransformResult t = parseTransform(transform);
        if (!t.error.empty())
            context.fail("the gradientTransform of " + describe(context, node) + " cannot be read: " + t.error);
        space = space * t.matrix;
    }
    auto coordinate = [&](const char* name, const char* otherwise, double percentOf) {
        const char* text = gradientAttribute(context, node, name);
        std::string value = text != nullptr ? text : otherwise;
        auto v = parseLength(value, boxUnits ? 1.0 : percentOf);
        if (!v || !std::isfinite(*v))
            context.fail("the " + std::string(name) + " of " + describe(context, node) +
                         " is no length: " + inQuotes(value));
        return *v;
    };
    const double w = context.viewportWidth, h = context.viewportHeight,
                 diagonal = std::hypot(w, h) / std::sqrt(2.0);
    AIColor colour = Document::gradientColor(*gradient);
    AIGradientStyle& g = colour.c.b;
    if (radial) {
        double cx = coordinate("cx", "50%", w), cy = coordinate("cy", "50%", h),
               r = coordinate("r", "50%", diagonal);
        const char* fxText = gradientAttribute(context, node, "fx");
        const char* fyText = gradientAttribute(context, node, "fy");
        double fx = fxText ? coordinate("fx", "", w) : cx, fy = fyText ? coordinate("fy", "", h) : cy;
        if (!(r > 0))
            return std::nullopt;  // SVG paints the last stop's colour; rare enough to draw nothing
        g.gradientOrigin = {static_cast<AIReal>(cx), static_cast<AIReal>(cy)};
        g.gradientLength = static_cast<AIReal>(r);
        g.hiliteAngle = static_cast<AIReal>(std::atan2(fy - cy, fx - cx) * 180.0 / std::numbers::pi);
        g.hiliteLength = static_cast<AIReal>(std::hypot(fx - cx, fy - cy) / r);
    } else {
        double x1 = coordinate("x1", "0%", w), y1 = coordinate("y1", "0%", h);
        double x2 = coordinate("x2", "100%", w), y2 = coordinate("y2", "0%", h);
        g.gradientOrigin = {static_cast<AIReal>(x1), static_cast<AIReal>(y1)};
        g.gradientAngle = static_cast<AIReal>(std::atan2(y2 - y1, x2 - x1) * 180.0 / std::numbers::pi);
        g.gradientLength = static_cast<AIReal>(std::hypot(x2 - x1, y2 - y1));
    }
    g.matrix = {static_cast<AIReal>(space.a), static_cast<AIReal>(space.b),  static_cast<AIReal>(space.c),
                static_cast<AIReal>(space.d), static_cast<AIReal>(space.tx), static_cast<AIReal>(space.ty)};
    return colour;
}

}  // namespace simhost::svg::detail

#endif
