// The style cascade: an element's presentation attributes and style declarations over what it inherits.
// Properties the document cannot hold (filters, masks, clip paths, blend modes) are counted as left out.
#include "read_context.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#ifdef SIMHOST_HAVE_PUGIXML

namespace simhost::svg::detail {

// An opacity: a number or a percentage, held within 0 to 1.
std::optional<double> opacityValue(std::string_view text) {
    auto value = parseNumber(text);
    if (!value) {
        auto percent = parseLength(text, 1.0);
        if (!percent || text.find('%') == std::string_view::npos)
            return std::nullopt;
        value = percent;
    }
    if (!std::isfinite(*value))
        return std::nullopt;
    return std::clamp(*value, 0.0, 1.0);
}

Style styleOf(ReadContext& context, pugi::xml_node node, const Style& parent) {
    Style style = parent;
    style.opacity = 1;
    std::unordered_map<std::string, std::string> properties;
    static const char* const kProperties[] = {"fill",
                                              "stroke",
                                              "stroke-width",
                                              "fill-opacity",
                                              "opacity",
                                              "display",
                                              "visibility",
                                              "color",
                                              "filter",
                                              "mask",
                                              "clip-path",
                                              "mix-blend-mode",
                                              "stroke-opacity",
                                              "stroke-linecap",
                                              "stroke-linejoin",
                                              "stroke-miterlimit",
                                              "stroke-dasharray",
                                              "stroke-dashoffset",
                                              "fill-rule"};
    for (const char* name : kProperties)
        if (auto a = node.attribute(name))
            properties[name] = a.value();
    for (auto& [name, value] : parseStyleDeclarations(node.attribute("style").value()))
        properties[name] = value;
    auto get = [&](const char* name) -> const std::string* {
        auto found = properties.find(name);
        return found == properties.end() || found->second == "inherit" ? nullptr : &found->second;
    };
    if (const std::string* v = get("color")) {
        auto paint = parsePaint(*v);
        if (paint && paint->kind == Paint::Kind::Color)
            style.color = *paint;
    }
    if (const std::string* v = get("fill")) {
        // A paint that cannot be read is ignored, as SVG viewers do: the inherited one stays.
        auto paint = parsePaint(*v);
        if (!paint) {
            context.leave("unread paint", "fill or stroke that is no colour this reader knows",
                          "fills or strokes that are no colour this reader knows", "the inherited one kept");
        } else {
            style.fill = *paint;
            if (paint->kind == Paint::Kind::Color)
                if (auto marker = node.attribute("data-colour"))
                    if (auto exact = applyColourMarker(marker.value(), paint->color))
                        style.fill.color = *exact;
        }
    }
    if (const std::string* v = get("stroke")) {
        auto paint = parsePaint(*v);
        if (!paint)
            context.leave("unread paint", "fill or stroke that is no colour this reader knows",
                          "fills or strokes that are no colour this reader knows", "the inherited one kept");
        else
            style.stroke = *paint;
    }
    if (const std::string* v = get("stroke-width")) {
        auto width = parseLength(*v, context.viewportWidth);
        if (width && *width >= 0)
            style.strokeWidth = *width;
    }
    for (auto [name, into] :
         {std::pair{"fill-opacity", &style.fillOpacity}, std::pair{"stroke-opacity", &style.strokeOpacity},
          std::pair{"opacity", &style.opacity}})
        if (const std::string* v = get(name))
            if (auto value = opacityValue(*v))
                *into = *value;
    if (const std::string* v = get("stroke-linecap"))
        style.cap = *v == "round" ? kAIRoundCap : *v == "square" ? kAIProjectingCap : kAIButtCap;
    if (const std::string* v = get("stroke-linejoin"))
        style.join = *v == "round" ? kAIRoundJoin : *v == "bevel" ? kAIBevelJoin : kAIMiterJoin;
    if (const std::string* v = get("stroke-miterlimit"))
        if (auto value = parseNumber(*v); value && *value >= 1)
            style.miterLimit = *value;
    if (const std::string* v = get("stroke-dasharray")) {
        // "none", or lengths of which an odd count is repeated once; any bad or negative one, or a sum of
        // 0, draws the stroke solid, as viewers do.
        std::vector<double> dashes;
        if (*v != "none") {
            std::string text = *v;
            std::replace(text.begin(), text.end(), ',', ' ');
            std::istringstream words(text);
            double sum = 0;
            for (std::string word; words >> word;) {
                auto length = parseLength(word, context.viewportWidth);
                if (!length || *length < 0 || !std::isfinite(*length)) {
                    dashes.clear();
                    sum = 0;
                    break;
                }
                dashes.push_back(*length);
                sum += *length;
            }
            if (!(sum > 0))
                dashes.clear();
            if (dashes.size() % 2 == 1)
                dashes.insert(dashes.end(), dashes.begin(), dashes.end());
        }
        style.dashes = std::move(dashes);
    }
    if (const std::string* v = get("stroke-dashoffset"))
        if (auto value = parseLength(*v, context.viewportWidth); value && std::isfinite(*value))
            style.dashOffset = *value;
    if (const std::string* v = get("fill-rule"))
        style.evenOdd = *v == "evenodd";
    if (const std::string* v = get("display"); v && *v == "none")
        style.hidden = true;
    if (const std::string* v = get("visibility"); v && (*v == "hidden" || *v == "collapse"))
        style.hidden = true;
    if (const std::string* v = get("filter"); v && *v != "none")
        context.leave("filter", "filter", "filters", "drawn without it");
    if (const std::string* v = get("mask"); v && *v != "none")
        context.leave("mask", "mask", "masks", "drawn unmasked");
    if (const std::string* v = get("clip-path"); v && *v != "none")
        context.leave("clip", "clip path", "clip paths", "drawn unclipped");
    if (const std::string* v = get("mix-blend-mode"); v && *v != "normal")
        context.leave("blend", "blend mode", "blend modes", "the document's plain art has none; drawn normally");
    return style;
}

// A pattern's contents inherit the properties of the pattern's own ancestors, not of the shape it fills.
Style inheritedStyle(ReadContext& context, pugi::xml_node node) {
    std::vector<pugi::xml_node> line;
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
        line.push_back(n);
    Style style;
    for (auto it = line.rbegin(); it != line.rend(); ++it)
        style = styleOf(context, *it, style);
    style.hidden = false;
    return style;
}

}  // namespace simhost::svg::detail

#endif
