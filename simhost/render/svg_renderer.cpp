#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "render.hpp"
#include "render_model.hpp"
#include "xml_escape.hpp"

namespace simhost::render {

namespace {

using detail::Affine;

// Short, exact enough for a picture, and never "nan" or "inf" (callers skip those; 0 is the last guard).
std::string num(double v) {
    if (!std::isfinite(v))
        return "0";
    // Room for the largest double written out in full; to_chars rounds exactly as printf's "%.4f" does, at a
    // fraction of its cost, and a design's document holds tens of thousands of numbers.
    char buffer[330];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 4);
    std::string s(buffer, written.ptr);
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    if (s == "-0")
        s = "0";
    return s;
}

using geometry::hexColour;

std::string matrix(const Affine& m) {
    return "matrix(" + num(m.a) + " " + num(m.b) + " " + num(m.c) + " " + num(m.d) + " " + num(m.tx) + " " +
           num(m.ty) + ")";
}

// One outline in SVG coordinates: `toSvg` maps artwork points (y up) to the picture's user space (y down).
std::string subpathData(const Art& art, const Affine& toSvg) {
    std::string d;
    const auto& s = art.segments;
    if (s.empty())
        return d;
    auto point = [&](AIRealPoint p) {
        double x, y;
        toSvg.apply(p.h, p.v, x, y);
        return num(x) + " " + num(y);
    };
    auto same = [](AIRealPoint a, AIRealPoint b) { return a.h == b.h && a.v == b.v; };
    d = "M" + point(s[0].p);
    std::size_t n = s.size();
    std::size_t count = art.closed ? n : n - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const PathSegment& from = s[i];
        const PathSegment& to = s[(i + 1) % n];
        bool straight = same(from.out, from.p) && same(to.in, to.p);
        if (straight && art.closed && i + 1 == n)
            break;  // "Z" draws the closing line
        if (straight)
            d += "L" + point(to.p);
        else
            d += "C" + point(from.out) + " " + point(to.in) + " " + point(to.p);
    }
    if (art.closed)
        d += "Z";
    return d;
}

// A real exactly as the document holds it, in the fewest digits that read back as the same real: a tile a
// millionth of a point wide must not be written as 0.
std::string exact(float v) {
    if (!std::isfinite(v))
        return "0";
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

// Ids and labels made from a name take only its beginning: every fill repeats them, and a name of megabytes
// would otherwise be written once per fill.
constexpr std::size_t kNameInIds = 40;
std::string pathData(const std::vector<const Art*>& shape, const Affine& toSvg) {
    std::string d;
    for (const Art* outline : shape)
        d += subpathData(*outline, toSvg);
    return d;
}

std::string strokeAttributes(const AIStrokeStyle& s) {
    static const char* caps[] = {"butt", "round", "square"};
    static const char* joins[] = {"miter", "round", "bevel"};
    std::string attributes = " stroke-width=\"" + num(s.width) + "\"";
    if (s.cap > 0 && s.cap < 3)
        attributes += std::string(" stroke-linecap=\"") + caps[s.cap] + "\"";
    if (s.join > 0 && s.join < 3)
        attributes += std::string(" stroke-linejoin=\"") + joins[s.join] + "\"";
    if (std::isfinite(s.miterLimit) && s.miterLimit >= 1 && s.miterLimit != 4)
        attributes += " stroke-miterlimit=\"" + num(s.miterLimit) + "\"";
    if (s.dash.length > 0 && s.dash.length <= kMaxDashComponents) {
        std::string dashes;
        bool usable = true;
        for (int32_t k = 0; k < s.dash.length; ++k) {
            usable = usable && std::isfinite(s.dash.array[k]) && s.dash.array[k] >= 0;
            dashes += (k ? " " : "") + num(s.dash.array[k]);
        }
        if (usable) {
            attributes += " stroke-dasharray=\"" + dashes + "\"";
            if (std::isfinite(s.dash.offset) && s.dash.offset != 0)
                attributes += " stroke-dashoffset=\"" + num(s.dash.offset) + "\"";
        }
    }
    return attributes;
}

// An opacity attribute, when the value is below full.
std::string opacityAttribute(const char* name, double value) {
    if (!std::isfinite(value) || value >= 1.0)
        return {};
    return " " + std::string(name) + "=\"" + num(std::max(0.0, value)) + "\"";
}

// An XML id made of a name: letters, digits, '-', '_' and '.', never starting with a digit.
std::string idFrom(const std::string& name) {
    std::string id;
    for (char c : name.substr(0, kNameInIds)) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
        id += keep ? c : '-';
    }
    return id;
}

// The beginning of a long name, cut between characters, for labels that only help a person find a thing.
std::string shortName(const std::string& name) {
    if (name.size() <= kNameInIds)
        return name;
    std::size_t cut = kNameInIds;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut) + "…";
}

// The exact colour beside its screen colour, for reading the picture back as a document: SVG has no
// gray or four-colour paint that browsers draw, so the kind and the channels ride along in data-colour.
std::string exactColour(const AIColor& color) {
    char buffer[96];
    switch (color.kind) {
        case kGrayColor:
            std::snprintf(buffer, sizeof buffer, "gray %.6g", static_cast<double>(color.c.g.gray));
            return buffer;
        case kFourColor:
            std::snprintf(buffer, sizeof buffer, "cmyk %.6g %.6g %.6g %.6g", static_cast<double>(color.c.f.cyan),
                          static_cast<double>(color.c.f.magenta), static_cast<double>(color.c.f.yellow),
                          static_cast<double>(color.c.f.black));
            return buffer;
        case kThreeColor:
            std::snprintf(buffer, sizeof buffer, "rgb %.6g %.6g %.6g", static_cast<double>(color.c.rgb.red),
                          static_cast<double>(color.c.rgb.green), static_cast<double>(color.c.rgb.blue));
            return buffer;
        default:
            return {};
    }
}

// Artwork (y up) to SVG user space (y down).
const Affine kFlip{1, 0, 0, -1, 0, 0};

class SvgWriter {
  public:
    SvgWriter(const Document& document, const RenderOptions& options) : doc_(document), options_(options) {}

    // Written straight to `out`: the picture of a large document is held once, in its two parts, not again
    // as one text.
    void write(std::ostream& out) {
        // pageFrame maps artwork to pixels with the vertical axis turned; the art is written in SVG's own
        // orientation (y down), so that the swatches read the right way up in any editor, and the page
        // group only scales and moves it.
        Affine page = detail::pageFrame(doc_, options_) * kFlip;
        for (const PatternSwatch& p : doc_.patterns()) {
            swatch(p);
            setAside(defs_, defsSetAside_);
        }
        for (ObjectId id : doc_.topLevelArt()) {
            art(id, body_, kFlip, false);
            setAside(defs_, defsSetAside_);
            setAside(body_, bodySetAside_);
        }
        out << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
               "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\""
            << options_.width << "\" height=\"" << options_.height << "\" viewBox=\"0 0 " << options_.width << " "
            << options_.height << "\">\n";
        // The paper is marked, so that reading the picture back as a document does not take it for art.
        out << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\" data-tesselwright=\"page\"/>\n";
        if (!defs_.empty() || !defsSetAside_.empty()) {
            out << "<defs>\n";
            for (const std::string& part : defsSetAside_)
                out << part;
            out << defs_ << "</defs>\n";
        }
        // The page is paper, not art: blend modes mix the art with the art beneath it only, as if it lay on
        // a transparent backdrop that is then shown on white.
        out << "<g transform=\"" << matrix(page) << "\" style=\"isolation:isolate\">\n";
        for (const std::string& part : bodySetAside_)
            out << part;
        out << body_ << "</g>\n</svg>\n";
    }

  private:
    // A text that grows by doubling holds up to twice its size: a large picture is kept in parts of about a
    // megabyte instead, each of its own size.
    static void setAside(std::string& text, std::vector<std::string>& parts) {
        constexpr std::size_t kPart = 1 << 20;
        if (text.size() < kPart)
            return;
        parts.emplace_back(text);  // a copy of its own size; the text keeps its room for the next part
        text.clear();
    }

    // Every swatch of the document, in its order, as a pattern of its own: the tile's top left corner is the
    // origin of the pattern's contents.
    void swatch(const PatternSwatch& p) {
        const std::string base = "swatch-" + idFrom(p.name);
        std::string id = base;
        // Counting on from the last number this name was given keeps thousands of swatches of one name from
        // trying every number before theirs.
        int& n = nextNumber_[base];
        while (usedIds_.count(id) != 0)
            id = base + "-" + std::to_string(n = std::max(n, 1) + 1);
        usedIds_.insert(id);
        swatchIds_[p.id] = id;
        // The definition's children are the pattern's children, so that the file reads back as the same swatch.
        std::string content;
        if (const Art* definition = doc_.art(p.art))
            for (ObjectId child : definition->children)
                art(child, content, Affine::translate(-p.tile.left, p.tile.top) * kFlip, true);
        defs_ += "<pattern id=\"" + id + "\" inkscape:label=\"" + xmlEscaped(p.name) + "\"" + tileAttributes(p) +
                 ">\n" + content + "</pattern>\n";
    }

    static std::string tileAttributes(const PatternSwatch& p) {
        return " patternUnits=\"userSpaceOnUse\" x=\"" + exact(p.tile.left) + "\" y=\"" + exact(-p.tile.top) +
               "\" width=\"" + exact(p.tile.width()) + "\" height=\"" + exact(p.tile.height()) + "\"";
    }

    // A pattern for one fill: the swatch under the fill's transform, which editors show as the swatch
    // itself, filled differently. Its user space is the page group's.
    std::string pattern(const AIPatternStyle& style) {
        const PatternSwatch* p = doc_.pattern(idOf(style.pattern));
        if (p == nullptr)
            return {};
        auto m = detail::patternMatrix(style);
        if (!m || !m->inverse() || !(p->tile.width() > 0) || !(p->tile.height() > 0))
            return {};
        auto known = swatchIds_.find(p->id);
        if (known == swatchIds_.end())
            return {};
        std::string id = "fill" + std::to_string(++fills_) + "-" + idFrom(p->name);
        defs_ += "<pattern id=\"" + id + "\" inkscape:label=\"" + xmlEscaped(shortName(p->name)) + ", fill " +
                 std::to_string(fills_) + "\" xlink:href=\"#" + known->second + "\"" + tileAttributes(*p) +
                 " patternTransform=\"" + matrix(kFlip * *m * kFlip) + "\"/>\n";
        return "url(#" + id + ")";
    }

    // A gradient for one paint, in the user space `toSvg` maps artwork into.
    std::string gradient(const AIGradientStyle& style, const Affine& toSvg) {
        auto g = detail::gradientPlacement(doc_, style);
        if (!g)
            return {};
        const bool linear = g->gradient->kind == Gradient::Kind::Linear;
        std::string id = "gradient" + std::to_string(++gradients_) + "-" + idFrom(g->gradient->name);
        std::string element = linear ? "linearGradient" : "radialGradient";
        defs_ += "<" + element + " id=\"" + id + "\" inkscape:label=\"" +
                 xmlEscaped(shortName(g->gradient->name)) +
                 "\" gradientUnits=\"userSpaceOnUse\" gradientTransform=\"" + matrix(toSvg * g->toArtwork) + "\"";
        if (linear)
            defs_ += " x1=\"" + num(g->x1) + "\" y1=\"" + num(g->y1) + "\" x2=\"" + num(g->x2) + "\" y2=\"" +
                     num(g->y2) + "\">\n";
        else
            defs_ += " cx=\"" + num(g->x2) + "\" cy=\"" + num(g->y2) + "\" r=\"" + num(g->radius) + "\" fx=\"" +
                     num(g->x1) + "\" fy=\"" + num(g->y1) + "\">\n";
        for (const Gradient::Stop& stop : g->gradient->stops) {
            auto c = detail::stopColour(doc_, stop);
            if (!c)
                continue;
            defs_ += "<stop offset=\"" + num(std::clamp(static_cast<double>(stop.offset), 0.0, 1.0)) +
                     "\" stop-color=\"" + hexColour(c->rgb) + "\"" + opacityAttribute("stop-opacity", c->opacity);
            std::string exact = exactColour(stop.color);
            if (!exact.empty())
                defs_ += " data-colour=\"" + exact + "\"";
            defs_ += "/>\n";
        }
        defs_ += "</" + element + ">\n";
        return "url(#" + id + ")";
    }

    // The fill or stroke attribute's value, with the exact colour beside it.
    std::string paint(const AIColor& color, bool insideTile, const char* attribute, const Affine& toSvg) {
        if (color.kind == kGradient) {
            std::string url = gradient(color.c.b, toSvg);
            return url.empty() ? std::string() : " " + std::string(attribute) + "=\"" + url + "\"";
        }
        if (color.kind == kPattern) {
            std::string url = insideTile ? std::string() : pattern(color.c.p);
            return url.empty() ? std::string() : " " + std::string(attribute) + "=\"" + url + "\"";
        }
        auto rgb = detail::solidColor(doc_, color);
        if (!rgb)
            return {};
        std::string out = " " + std::string(attribute) + "=\"" + hexColour(*rgb) + "\"";
        std::string exact = exactColour(color);
        if (!exact.empty() && std::string_view(attribute) == "fill")
            out += " data-colour=\"" + exact + "\"";
        return out;
    }

    static std::string blend(const PaintField& field, double opacity) {
        std::string s;
        if (field.mode && *field.mode > 0 && *field.mode < 16)
            s += " style=\"mix-blend-mode:" + std::string(svgBlendMode(*field.mode)) + "\"";
        if (opacity < 1.0)
            s += " opacity=\"" + num(opacity) + "\"";
        return s;
    }

    // A description a person recognises the paint field by, in an editor's list of objects.
    std::string label(const PaintField& f, std::size_t index, std::size_t count) const {
        std::string text = f.kind == PaintField::Kind::Stroke ? "stroke" : "fill";
        if (f.kind == PaintField::Kind::Fill && f.color.kind == kPattern) {
            const PatternSwatch* p = doc_.pattern(idOf(f.color.c.p.pattern));
            text += " with the pattern " + (p ? shortName(p->name) : std::string("(unknown)"));
        }
        if (f.mode && *f.mode > 0 && *f.mode < 16)
            text += ", " + std::string(svgBlendMode(*f.mode));
        if (f.opacity && std::isfinite(*f.opacity))
            text += ", opacity " + num(*f.opacity);
        return text + " (" + std::to_string(index + 1) + " of " + std::to_string(count) + ")";
    }

    void art(ObjectId id, std::string& out, const Affine& toSvg, bool insideTile) {
        const Art* a = doc_.art(id);
        if (a == nullptr || !std::isfinite(a->opacity))
            return;
        const std::string opacity = opacityAttribute("opacity", a->opacity);
        if (a->kind == ArtKind::Group) {
            out += "<g" + opacity + ">\n";
            for (ObjectId child : a->children)
                art(child, out, toSvg, insideTile);
            out += "</g>\n";
            return;
        }
        auto shape = detail::outlines(doc_, *a);
        if (shape.empty())
            return;
        std::string d = pathData(shape, toSvg);
        const std::string fillRule = a->pathStyle.evenodd ? " fill-rule=\"evenodd\"" : "";
        const ArtStyle* style = a->artStyle ? doc_.style(*a->artStyle) : nullptr;
        if (style == nullptr) {
            // Plain art is one element, fill and stroke together, as it reads back.
            out += "<path d=\"" + d + "\"" + plainPaint(*a, insideTile, toSvg) + fillRule + opacity + "/>\n";
            return;
        }
        auto fields = doc_.effectiveFields(*a);
        // Art with a style of several fields is one object of the document: a group named after its style.
        bool grouped = !insideTile && fields.size() > 1;
        if (grouped)
            out += "<g inkscape:label=\"" +
                   xmlEscaped(style->name.empty() ? std::string("art style") : style->name) + "\"" + opacity +
                   ">\n";
        else if (!opacity.empty())
            out += "<g" + opacity + ">\n";
        bool drewAny = false;
        for (std::size_t i = fields.size(); i-- > 0;) {
            const PaintField& f = fields[i];
            auto fieldOpacity = detail::fieldOpacity(f);
            if (!fieldOpacity)
                continue;
            std::string name = grouped ? " inkscape:label=\"" + xmlEscaped(label(f, i, fields.size())) + "\"" : "";
            if (f.kind == PaintField::Kind::Fill) {
                std::string fill = paint(f.color, insideTile, "fill", toSvg);
                if (fill.empty())
                    continue;
                out += "<path" + name + " d=\"" + d + "\"" + fill + fillRule + blend(f, *fieldOpacity) + "/>\n";
                drewAny = true;
            } else {
                const AIStrokeStyle& s = f.stroke;
                std::string stroke = paint(s.color, insideTile, "stroke", toSvg);
                if (stroke.empty() || !std::isfinite(s.width) || s.width <= 0)
                    continue;
                out += "<path" + name + " d=\"" + d + "\" fill=\"none\"" + stroke + strokeAttributes(s) +
                       blend(f, *fieldOpacity) + "/>\n";
                drewAny = true;
            }
        }
        if (!drewAny)
            out += "<path d=\"" + d + "\" fill=\"none\"/>\n";  // kept: reading the file back finds the same art
        if (grouped || !opacity.empty())
            out += "</g>\n";
    }

    // The fill and stroke attributes of art that shows its path style.
    std::string plainPaint(const Art& a, bool insideTile, const Affine& toSvg) {
        const AIPathStyle& ps = a.pathStyle;
        std::string fill = ps.fillPaint ? paint(ps.fill.color, insideTile, "fill", toSvg) : std::string();
        std::string out =
            fill.empty() ? std::string(" fill=\"none\"") : fill + opacityAttribute("fill-opacity", a.fillOpacity);
        const AIStrokeStyle& s = ps.stroke;
        if (ps.strokePaint && std::isfinite(s.width) && s.width > 0) {
            std::string stroke = paint(s.color, insideTile, "stroke", toSvg);
            if (!stroke.empty())
                out += stroke + strokeAttributes(s) + opacityAttribute("stroke-opacity", a.strokeOpacity);
        }
        return out;
    }

    const Document& doc_;
    const RenderOptions& options_;
    std::string defs_;
    std::string body_;
    std::vector<std::string> defsSetAside_, bodySetAside_;
    std::map<ObjectId, std::string> swatchIds_;
    std::set<std::string> usedIds_;
    std::map<std::string, int> nextNumber_;
    int fills_ = 0;
    int gradients_ = 0;
};

}  // namespace

std::string renderSvg(const Document& document, const RenderOptions& options) {
    std::ostringstream out;
    SvgWriter(document, options).write(out);
    return std::move(out).str();
}

void writeSvg(std::ostream& out, const Document& document, const RenderOptions& options) {
    SvgWriter(document, options).write(out);
}

}  // namespace simhost::render
