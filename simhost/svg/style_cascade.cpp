// The style cascade: an element's presentation attributes, the style sheets' rules and its style declarations
// over what it inherits.
// Properties the document cannot hold (filters, masks) are counted as left out.
#include "read_context.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>

#include "hostapi/ai_style.h"

#ifdef SIMHOST_HAVE_PUGIXML

namespace simhost::svg::detail {

// An opacity: a number or a percentage, held within 0 to 1.
std::optional<double> opacityValue(std::string_view text) {
    // A plain number is taken first. Otherwise the text must hold a '%', read as a length of 1.0,
    // so "50%" gives 0.5 while "0.5px" is refused. The result is clamped, so "1.5" gives 1 and
    // "-20%" gives 0. Infinities give nothing, so the caller keeps what it had.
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

// The element starts from its parent's computed style. Opacity is reset to 1 so that a group's
// opacity is not passed on to its children; clip path and blend mode are reset further down for
// the same reason.
Style styleOf(ReadContext& context, pugi::xml_node node, const Style& parent) {
    Style style = parent;
    style.opacity = 1;
    // Later writes overwrite earlier ones, so the order in which sources are written into this map
    // is their precedence.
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
    // Presentation attributes are written first, so any sheet rule or style="" declaration for the
    // same property replaces them.
    for (const char* name : kProperties)
        if (auto a = node.attribute(name))
            properties[name] = a.value();
    // Presentation attributes give way to the style sheets' rules, and those to the element's own style="";
    // a declaration marked !important outweighs all that are not.
    std::vector<const StyleDeclaration*> sheet = sheetDeclarations(context, node);
    std::vector<StyleDeclaration> own = parseDeclarationBlock(node.attribute("style").value());
    // Two passes: the first writes unimportant declarations, the second important ones, with the
    // sheet before the element's own in each pass. So "fill: red !important" in a sheet beats
    // style="fill: blue", and an important style="" beats both.
    for (bool important : {false, true}) {
        for (const StyleDeclaration* d : sheet)
            if (d->important == important)
                properties[d->name] = d->value;
        for (const StyleDeclaration& d : own)
            if (d.important == important)
                properties[d.name] = d.value;
    }
    // Null for an absent property and for "inherit", so the value copied from the parent stays.
    auto get = [&](const char* name) -> const std::string* {
        auto found = properties.find(name);
        return found == properties.end() || found->second == "inherit" ? nullptr : &found->second;
    };
    // Only a plain colour replaces the inherited colour; any other paint leaves it as it was.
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
            // For a plain colour fill, a data-colour attribute may give an exact colour through
            // applyColourMarker, which then replaces the parsed one. Strokes have no such step.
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
    // Percentages are taken of the viewport width. A negative or unreadable width keeps the
    // inherited one. A width of 0 is kept, and shapeArt then draws no stroke.
    if (const std::string* v = get("stroke-width")) {
        auto width = parseLength(*v, context.viewportWidth);
        if (width && *width >= 0)
            style.strokeWidth = *width;
    }
    // Each pair names a property and the field it writes. An unreadable value leaves the field as
    // it was: the inherited value for the two paint opacities, and 1 for opacity.
    for (auto [name, into] :
         {std::pair{"fill-opacity", &style.fillOpacity}, std::pair{"stroke-opacity", &style.strokeOpacity},
          std::pair{"opacity", &style.opacity}})
        if (const std::string* v = get(name))
            if (auto value = opacityValue(*v))
                *into = *value;
    // Any word other than round or square gives a butt cap, not the inherited one; joins below
    // work the same way with miter.
    if (const std::string* v = get("stroke-linecap"))
        style.cap = *v == "round" ? kAIRoundCap : *v == "square" ? kAIProjectingCap : kAIButtCap;
    if (const std::string* v = get("stroke-linejoin"))
        style.join = *v == "round" ? kAIRoundJoin : *v == "bevel" ? kAIBevelJoin : kAIMiterJoin;
    // A limit below 1, or one that cannot be read, leaves the inherited limit.
    if (const std::string* v = get("stroke-miterlimit"))
        if (auto value = parseNumber(*v); value && *value >= 1)
            style.miterLimit = *value;
    // Worked example: "5,3,2" is read as 5 3 2 and, being odd, becomes 5 3 2 5 3 2. Both "0 0" and
    // "4 -1" leave the list empty.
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
                // One bad length drops the whole list, not only that entry.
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
            // An empty list has an even count (zero), so it is never doubled.
            if (dashes.size() % 2 == 1)
                dashes.insert(dashes.end(), dashes.begin(), dashes.end());
        }
        style.dashes = std::move(dashes);
    }
    if (const std::string* v = get("stroke-dashoffset"))
        if (auto value = parseLength(*v, context.viewportWidth); value && std::isfinite(*value))
            style.dashOffset = *value;
    // Any value but "evenodd" means nonzero, whatever the parent had.
    if (const std::string* v = get("fill-rule"))
        style.evenOdd = *v == "evenodd";
    // Hidden is only ever set here, never cleared, so an element under a hidden parent stays
    // hidden.
    if (const std::string* v = get("display"); v && *v == "none")
        style.hidden = true;
    if (const std::string* v = get("visibility"); v && (*v == "hidden" || *v == "collapse"))
        style.hidden = true;
    if (const std::string* v = get("filter"); v && *v != "none")
        context.leave("filter", "filter", "filters", "drawn without it");
    if (const std::string* v = get("mask"); v && *v != "none")
        context.leave("mask", "mask", "masks", "drawn unmasked");
    // The clip path is cleared for every element so that it is not inherited. A clip-path that is
    // not a reference is recorded as "#" rather than left empty.
    style.clipPath.clear();
    if (const std::string* v = get("clip-path"); v && *v != "none") {
        // Counted where the art is made, which knows whether the clip cuts anything away.
        auto reference = parsePaint(*v);
        style.clipPath = reference && reference->kind == Paint::Kind::Reference ? reference->reference : "#";
    }
    // The index in kModes is the host's mode number: "multiply" gives 1 and "luminosity" gives 15.
    // An unknown name is counted and drawn normal.
    style.blendMode = kAINormalBlendMode;
    if (const std::string* v = get("mix-blend-mode"); v && *v != "normal") {
        // CSS's names in the order the host numbers its modes.
        static const char* const kModes[] = {"normal",     "multiply",   "screen",      "overlay",
                                             "soft-light", "hard-light", "color-dodge", "color-burn",
                                             "darken",     "lighten",    "difference",  "exclusion",
                                             "hue",        "saturation", "color",       "luminosity"};
        auto known = std::find(std::begin(kModes), std::end(kModes), *v);
        if (known == std::end(kModes))
            context.leave("blend", "blend mode this reader does not know", "blend modes this reader does not know",
                          "drawn normally");
        else
            style.blendMode = static_cast<int32_t>(known - std::begin(kModes));
    }
    return style;
}

// A pattern's contents inherit the properties of the pattern's own ancestors, not of the shape it fills.
Style inheritedStyle(ReadContext& context, pugi::xml_node node) {
    // The element and its element ancestors are gathered, then styled from the outermost inward,
    // so each styleOf call sees its parent's result.
    std::vector<pugi::xml_node> line;
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
        line.push_back(n);
    Style style;
    for (auto it = line.rbegin(); it != line.rend(); ++it)
        style = styleOf(context, *it, style);
    // Cleared so a pattern's contents are drawn even when an ancestor such as a hidden container
    // would hide them.
    style.hidden = false;
    return style;
}

}  // namespace simhost::svg::detail

#endif
