/*
 * Turns a Document into nlohmann JSON for reports: art trees, named styles, symbols, patterns,
 * custom colours, the current path style, views and swatch colours. Every real goes through
 * number(), so non-finite values become null and floats are written as their shortest
 * round-tripping decimal. colourJson recurses through spot bases and gradient stops, and artJson
 * recurses through group children. When a LargeJson is given, top-level art, patterns, swatch
 * children and the points of big paths become placeholders whose lambdas build each item at write
 * time, holding the document or kept swatch text by reference. swatchColoursText keeps swatch
 * children as compact text that swatchColours(SwatchColoursText, LargeJson&) parses back one child
 * at a time.
 */
#include "document_json.hpp"

#include <charconv>
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>

#include "document/document.hpp"

namespace simhost {

namespace {

using nlohmann::json;

// A 32-bit real as the shortest decimal that reads back as the same real (0.22, not 0.2199999988).
json number(float v) {
    // NaN and both infinities become null.
    if (!std::isfinite(v))
        return nullptr;
    char buffer[32];
    // With no precision given, to_chars writes the shortest text that reads back as the same
    // float, and 32 bytes hold any such text; reading it as a double gives the double nearest that
    // decimal, so 0.22f (0.2199999988... as a float) comes out as 0.22.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    // Starts as the float widened, so if from_chars fails the value is still written.
    double shortest = v;
    std::from_chars(buffer, end, shortest);
    return shortest;
}

json point(AIRealPoint p) {
    return json::array({number(p.h), number(p.v)});
}

json bounds(const Bounds& b) {
    return {{"left", number(b.left)},
            {"bottom", number(b.bottom)},
            {"right", number(b.right)},
            {"top", number(b.top)}};
}

// A handle whose pattern the document no longer holds writes a fixed text rather than null.
std::string patternName(const Document& document, AIPatternHandle handle) {
    const PatternSwatch* p = document.pattern(idOf(handle));
    return p ? p->name : std::string("(unknown pattern)");
}

json strokeJson(const Document& document, const AIStrokeStyle& s) {
    json out = {{"colour", colourJson(document, s.color)},
                {"overprint", s.overprint != 0},
                {"width", number(s.width)},
                {"cap", static_cast<int>(s.cap)},
                {"join", static_cast<int>(s.join)},
                {"miterLimit", number(s.miterLimit)}};
    // A zero, negative or over-large length writes no "dash" key at all, and the loop never reads
    // more than kMaxDashComponents entries.
    if (s.dash.length > 0 && s.dash.length <= kMaxDashComponents) {
        json dashes = json::array();
        for (int32_t i = 0; i < s.dash.length; ++i)
            dashes.push_back(number(s.dash.array[i]));
        out["dash"] = {{"offset", number(s.dash.offset)}, {"array", dashes}};
    }
    return out;
}

// A stroke field is the whole stroke object with "kind" added; a fill has only colour and
// overprint. "Mode" and "Opacity" are capitalised and appear only when the field holds them.
json fieldJson(const Document& document, const PaintField& f) {
    json out;
    if (f.kind == PaintField::Kind::Fill) {
        out = {{"kind", "fill"}, {"colour", colourJson(document, f.color)}, {"overprint", f.overprint}};
    } else {
        out = strokeJson(document, f.stroke);
        out["kind"] = "stroke";
    }
    if (f.mode)
        out["Mode"] = *f.mode;
    if (f.opacity)
        out["Opacity"] = number(*f.opacity);
    return out;
}

// The fill and stroke colours are written even when fillPaint or strokePaint is off.
json pathStyleJson(const Document& document, const AIPathStyle& s) {
    return {{"fillPaint", s.fillPaint != 0},
            {"fill", colourJson(document, s.fill.color)},
            {"fillOverprint", s.fill.overprint != 0},
            {"strokePaint", s.strokePaint != 0},
            {"stroke", strokeJson(document, s.stroke)},
            {"evenodd", s.evenodd != 0}};
}

const char* kindName(ArtKind kind) {
    switch (kind) {
        case ArtKind::Group:
            return "group";
        case ArtKind::CompoundPath:
            return "compound path";
        case ArtKind::Path:
            // Path falls through to the same "path" that is returned for a kind value outside the
            // switch.
            break;
    }
    return "path";
}

// One flat entry per anchor: [inX, inY, outX, outY].
json handlesOf(const PathSegment& s) {
    return {number(s.in.h), number(s.in.v), number(s.out.h), number(s.out.v)};
}

// Paths of more anchors than this have their points and handles written one by one when there is a
// LargeJson: one path of 200,000 points is tens of megabytes as a tree.
constexpr std::size_t kAnchorsWrittenOneByOne = 1000;

// An id with no art gives null. The same `large` is passed down to children, so big paths inside
// groups also become placeholders.
json artJson(const Document& document, ObjectId id, LargeJson* large = nullptr) {
    const Art* a = document.art(id);
    if (a == nullptr)
        return nullptr;
    json out = {{"kind", kindName(a->kind)}};
    if (a->kind == ArtKind::Path) {
        // A path is curved once any anchor's in or out handle differs from the anchor: an anchor
        // at (0, 0) with out handle (5, 0) makes it curved. Then handles are written for every
        // anchor, otherwise the key is left out.
        bool curved = false;
        for (const auto& s : a->segments)
            curved = curved || s.in.h != s.p.h || s.in.v != s.p.v || s.out.h != s.p.h || s.out.v != s.p.v;
        // Over 1000 anchors with a writer, points and handles are built per anchor at write time
        // from the segment vector held by reference, so the art must not change before writing.
        if (large != nullptr && a->segments.size() > kAnchorsWrittenOneByOne) {
            const std::vector<PathSegment>& segments = a->segments;
            out["points"] =
                large->array(segments.size(), [&segments](std::size_t i) { return point(segments[i].p); });
            if (curved)
                out["handles"] =
                    large->array(segments.size(), [&segments](std::size_t i) { return handlesOf(segments[i]); });
        } else {
            // Handles are gathered even for a straight path and then dropped unless `curved`.
            json points = json::array();
            json handles = json::array();
            for (const auto& s : a->segments) {
                points.push_back(point(s.p));
                handles.push_back(handlesOf(s));
            }
            out["points"] = points;
            if (curved)
                out["handles"] = handles;
        }
        out["closed"] = a->closed;
    }
    if (auto b = document.bounds(id))
        out["bounds"] = bounds(*b);
    // "style" is null when there is no style, the style is unknown or its name is empty;
    // "styleListed" is false only in the first two cases or when the style is not listed.
    const ArtStyle* style = a->artStyle ? document.style(*a->artStyle) : nullptr;
    out["style"] = style && !style->name.empty() ? json(style->name) : json(nullptr);
    out["styleListed"] = style != nullptr && style->listed;
    json fields = json::array();
    for (const PaintField& f : document.effectiveFields(*a))
        fields.push_back(fieldJson(document, f));
    out["paintFields"] = fields;
    out["pathStyle"] = pathStyleJson(document, a->pathStyle);
    // Each opacity is written only when it is not exactly 1, so fully opaque art carries none of
    // these keys; NaN compares unequal and is written as null.
    for (auto [name, value] : {std::pair{"opacity", a->opacity}, std::pair{"fillOpacity", a->fillOpacity},
                               std::pair{"strokeOpacity", a->strokeOpacity}})
        if (value != 1.0f)
            out[name] = number(value);
    if (a->kind != ArtKind::Path) {
        json children = json::array();
        // A child the document does not hold becomes a null entry, keeping every child at its
        // index.
        for (ObjectId child : a->children)
            children.push_back(artJson(document, child, large));
        out["children"] = children;
    }
    return out;
}

// Declared ahead because swatchChild and swatchChildren call each other.
json swatchChildren(const Document& document, const Art& parent);

// Fill colour is always written, stroke colour only when stroke paint is on; only groups get
// "children", so a compound path's parts are not listed.
json swatchChild(const Document& document, const Art& a) {
    json child = {{"kind", kindName(a.kind)}, {"fill", colourJson(document, a.pathStyle.fill.color)}};
    if (a.pathStyle.strokePaint)
        child["stroke"] = colourJson(document, a.pathStyle.stroke.color);
    if (a.kind == ArtKind::Group)
        child["children"] = swatchChildren(document, a);
    return child;
}

json swatchChildren(const Document& document, const Art& parent) {
    json children = json::array();
    // Children the document does not hold are skipped here, unlike artJson, which writes null for
    // them.
    for (ObjectId id : parent.children)
        if (const Art* a = document.art(id))
            children.push_back(swatchChild(document, *a));
    return children;
}

// The children of a swatch's definition that exist, in order.
std::vector<const Art*> existingChildren(const Document& document, const Art* definition) {
    // A null definition gives an empty list; both large swatch writers index this list, so item k
    // is always a child that exists.
    std::vector<const Art*> out;
    if (definition != nullptr)
        for (ObjectId id : definition->children)
            if (const Art* a = document.art(id))
                out.push_back(a);
    return out;
}

}  // namespace

// Reads only the union member that matches the kind tag; a tag matching no case gets "unknown"
// with its raw number.
json colourJson(const Document& document, const AIColor& c) {
    switch (c.kind) {
        case kGrayColor:
            return {{"kind", "gray"}, {"gray", number(c.c.g.gray)}};
        case kFourColor:
            return {{"kind", "cmyk"},
                    {"cyan", number(c.c.f.cyan)},
                    {"magenta", number(c.c.f.magenta)},
                    {"yellow", number(c.c.f.yellow)},
                    {"black", number(c.c.f.black)}};
        case kThreeColor:
            return {{"kind", "rgb"},
                    {"red", number(c.c.rgb.red)},
                    {"green", number(c.c.rgb.green)},
                    {"blue", number(c.c.rgb.blue)}};
        case kCustomColor: {
            const CustomColor* custom = document.customColor(idOf(c.c.c.color));
            json out = {{"kind", "spot"}, {"tint", number(c.c.c.tint)}};
            // The name is null when the id names no custom colour; the base is followed only when
            // it is not itself a spot colour, so one spot never leads straight into another spot
            // lookup.
            out["name"] = custom ? json(custom->name) : json(nullptr);
            if (custom && custom->base.kind != kCustomColor)
                out["base"] = colourJson(document, custom->base);
            return out;
        }
        case kPattern: {
            const AIPatternStyle& p = c.c.p;
            const AIRealMatrix& m = p.transform;
            return {
                {"kind", "pattern"},
                {"pattern", patternName(document, p.pattern)},
                {"shiftDist", number(p.shiftDist)},
                {"shiftAngle", number(p.shiftAngle)},
                {"scaleH", number(p.scale.h)},
                {"scaleV", number(p.scale.v)},
                {"rotate", number(p.rotate)},
                {"reflect", p.reflect != 0},
                {"reflectAngle", number(p.reflectAngle)},
                {"shearAngle", number(p.shearAngle)},
                {"shearAxis", number(p.shearAxis)},
                {"transform", {number(m.a), number(m.b), number(m.c), number(m.d), number(m.tx), number(m.ty)}}};
        }
        // The geometry is always written; an unknown gradient id gives "gradient": null and no
        // "type" or "stops". Every kind other than Radial is written as "linear", and stop colours
        // go back through colourJson.
        case kGradient: {
            const AIGradientStyle& g = c.c.b;
            const Gradient* gradient = document.gradient(idOf(g.gradient));
            const AIRealMatrix& m = g.matrix;
            json out = {
                {"kind", "gradient"},
                {"origin", point(g.gradientOrigin)},
                {"angle", number(g.gradientAngle)},
                {"length", number(g.gradientLength)},
                {"matrix", {number(m.a), number(m.b), number(m.c), number(m.d), number(m.tx), number(m.ty)}},
                {"hiliteAngle", number(g.hiliteAngle)},
                {"hiliteLength", number(g.hiliteLength)}};
            if (gradient == nullptr) {
                out["gradient"] = nullptr;
                return out;
            }
            out["gradient"] = gradient->name;
            out["type"] = gradient->kind == Gradient::Kind::Radial ? "radial" : "linear";
            json stops = json::array();
            for (const Gradient::Stop& stop : gradient->stops)
                stops.push_back({{"offset", number(stop.offset)},
                                 {"colour", colourJson(document, stop.color)},
                                 {"opacity", number(stop.opacity)}});
            out["stops"] = stops;
            return out;
        }
        case kNoneColor:
            return {{"kind", "none"}};
    }
    return {{"kind", "unknown"}, {"tag", static_cast<int>(c.kind)}};
}

namespace {

// Only the number of the definition's children is written, 0 when the art is missing.
json patternJson(const Document& document, const PatternSwatch& p) {
    const Art* a = document.art(p.art);
    return {
        {"name", p.name}, {"tile", bounds(p.tile)}, {"children", a ? static_cast<int>(a->children.size()) : 0}};
}

json swatchColoursJson(const Document& document, const PatternSwatch& p) {
    const Art* a = document.art(p.art);
    return {{"name", p.name}, {"children", a ? swatchChildren(document, *a) : json::array()}};
}

// The document's art and patterns whole, or as arrays of `large` when there is one.
json documentJson(const Document& document, LargeJson* large) {
    // With a writer, the counts are taken now and topLevelArt() and patterns() are indexed again
    // at write time, so the document must stay as it is until written. Patterns get no writer of
    // their own, and symbol art below is always built whole.
    json art = json::array();
    json patterns = json::array();
    if (large != nullptr) {
        art = large->array(document.topLevelArt().size(), [&document, large](std::size_t i) {
            return artJson(document, document.topLevelArt()[i], large);
        });
        patterns = large->array(document.patterns().size(), [&document](std::size_t i) {
            return patternJson(document, document.patterns()[i]);
        });
    } else {
        for (ObjectId id : document.topLevelArt())
            art.push_back(artJson(document, id));
        for (const PatternSwatch& p : document.patterns())
            patterns.push_back(patternJson(document, p));
    }

    json named = json::array();
    // A named style lists its own fields, where art lists document.effectiveFields.
    for (const ArtStyle* s : document.namedStyles()) {
        json fields = json::array();
        for (const PaintField& f : s->fields)
            fields.push_back(fieldJson(document, f));
        named.push_back({{"name", s->name}, {"paintFields", fields}});
    }

    json symbols = json::array();
    for (const Symbol& s : document.symbols())
        symbols.push_back({{"name", s.name}, {"art", artJson(document, s.art)}});

    json customs = json::array();
    for (const CustomColor& c : document.customColors())
        customs.push_back({{"name", c.name}, {"base", colourJson(document, c.base)}});

    json views = json::array();
    for (const DocumentView& v : document.views())
        views.push_back(
            {{"width", v.width}, {"height", v.height}, {"zoom", number(v.zoom)}, {"center", point(v.center)}});

    // nlohmann::json keeps object keys sorted, so the written order is alphabetical whatever the
    // order listed here.
    return {{"art", art},
            {"namedStyles", named},
            {"symbols", symbols},
            {"patterns", patterns},
            {"customColors", customs},
            {"currentPathStyle", pathStyleJson(document, document.currentPathStyle())},
            {"views", views},
            {"redraws", document.redrawCount()}};
}

}  // namespace

json documentToJson(const Document& document) {
    return documentJson(document, nullptr);
}

json documentToJson(const Document& document, LargeJson& large) {
    return documentJson(document, &large);
}

json swatchColours(const Document& document) {
    json out = json::array();
    for (const PatternSwatch& p : document.patterns())
        out.push_back(swatchColoursJson(document, p));
    return out;
}

json swatchColours(const Document& document, LargeJson& large) {
    // Each swatch's existing children are gathered only when that swatch is written. They are held
    // by a shared_ptr because the inner lambda is stored in `large` and outlives this call, and
    // its copies then share one list.
    return large.array(document.patterns().size(), [&document, &large](std::size_t i) {
        const PatternSwatch& p = document.patterns()[i];
        auto children = std::make_shared<std::vector<const Art*>>(existingChildren(document, document.art(p.art)));
        return json{{"name", p.name},
                    {"children", large.array(children->size(), [&document, children](std::size_t k) {
                         return swatchChild(document, *(*children)[k]);
                     })}};
    });
}

// Each child is dumped compactly, bytes that are no valid UTF-8 becoming U+FFFD, and `ends`
// records where each child's text stops: children of 10 and 7 bytes give 17 bytes of text and ends
// {10, 17}.
std::vector<SwatchColoursText> swatchColoursText(const Document& document) {
    std::vector<SwatchColoursText> out;
    out.reserve(document.patterns().size());
    for (const PatternSwatch& p : document.patterns()) {
        SwatchColoursText& swatch = out.emplace_back();
        swatch.name = p.name;
        for (const Art* a : existingChildren(document, document.art(p.art))) {
            swatch.children += swatchChild(document, *a).dump(-1, ' ', false, json::error_handler_t::replace);
            swatch.ends.push_back(static_cast<std::uint32_t>(swatch.children.size()));
        }
        // The texts are kept alongside a run, so slack left by growth is given back.
        swatch.children.shrink_to_fit();
        swatch.ends.shrink_to_fit();
    }
    return out;
}

json swatchColours(const SwatchColoursText& swatch, LargeJson& large) {
    return {{"name", swatch.name},
            {"children", large.array(swatch.ends.size(), [&swatch](std::size_t k) {
                 // Child k is the text from the previous end (0 for the first) to its own: with
                 // ends {10, 17}, child 1 is the 7 bytes from 10. It becomes a tree only while it
                 // is written.
                 const std::size_t begin = k == 0 ? 0 : swatch.ends[k - 1];
                 return json::parse(std::string_view(swatch.children).substr(begin, swatch.ends[k] - begin));
             })}};
}

}  // namespace simhost
