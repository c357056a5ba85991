#include "svg_reader.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "core/host_error.hpp"
#include "core/text.hpp"
#include "svg_syntax.hpp"

#ifdef SIMHOST_HAVE_PUGIXML
#include <zlib.h>
#include <pugixml.hpp>
#endif

namespace simhost::svg {

#ifndef SIMHOST_HAVE_PUGIXML

ReadResult readSvgText(std::string_view, const std::string& sourceName, const ReadOptions&) {
    throw InputError("cannot read " + sourceName + ": this build of tesselwright reads no SVG documents");
}

#else

namespace {

// SVG's y axis points down, the document's up: artwork = (x, −y).
const Affine kFlip{1, 0, 0, -1, 0, 0};

// The zoom range of a view, as illustration hosts offer it (3.125 % to 6400 %).
constexpr double kLeastZoom = 1.0 / 32, kMostZoom = 64.0;

std::string localName(const char* name) {
    std::string_view n(name);
    auto colon = n.find(':');
    // Our own prefixes (sodipodi:, inkscape:) name editor data, not SVG; "svg:" is SVG itself.
    if (colon != std::string_view::npos && n.substr(0, colon) == "svg")
        return std::string(n.substr(colon + 1));
    return std::string(n);
}

std::string inQuotes(const std::string& s) {
    return validUtf8(quotedForMessage(s));
}

// What an element's properties say, inherited down the tree.
struct Style {
    Paint fill = [] {
        Paint black;
        black.kind = Paint::Kind::Color;
        black.color = Document::rgb(0, 0, 0);
        return black;
    }();
    Paint stroke;  // none
    double strokeWidth = 1;
    AILineCap cap = kAIButtCap;
    AILineJoin join = kAIMiterJoin;
    double miterLimit = 4;
    std::vector<double> dashes;  // empty: solid
    double dashOffset = 0;
    double fillOpacity = 1, strokeOpacity = 1;
    bool evenOdd = false;
    double opacity = 1;          // the element's own; not inherited
    std::optional<Paint> color;  // for currentColor
    bool hidden = false;
};

struct Bbox {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool empty = true;
    void add(double x, double y) {
        if (empty) {
            left = right = x, top = bottom = y, empty = false;
            return;
        }
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
};

// The attributes a pattern takes from the pattern its href names, when it has none of its own.
constexpr std::array<const char*, 9> kInherited = {"x",
                                                   "y",
                                                   "width",
                                                   "height",
                                                   "patternUnits",
                                                   "patternContentUnits",
                                                   "viewBox",
                                                   "preserveAspectRatio",
                                                   "patternTransform"};

struct PatternDef {
    pugi::xml_node node;
    std::string id;
    std::string name;
    // The attributes in force (kInherited), each from the nearest pattern of the href chain that has it;
    // null where none has it. The texts live in the parsed file.
    std::array<const char*, 9> attributes{};
    pugi::xml_node content;  // the pattern of the chain whose children draw the tile
    bool ownChildren = false;
    bool resolved = false;
    ObjectId swatch = 0;  // the document's swatch this pattern shows
    Affine transform;     // its patternTransform
};

bool drawableChild(pugi::xml_node child) {
    if (child.type() != pugi::node_element)
        return false;
    std::string n = localName(child.name());
    return n != "title" && n != "desc" && n != "metadata";
}

bool hasElementChildren(pugi::xml_node node) {
    for (pugi::xml_node child : node.children())
        if (drawableChild(child))
            return true;
    return false;
}

std::string numberText(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

class Reader {
  public:
    Reader(std::string_view text, std::string source, const ReadOptions& options)
        : text_(text), source_(std::move(source)), options_(options) {}
    // `text` is released as soon as it is parsed.
    Reader(std::string& text, std::string source, const ReadOptions& options)
        : text_(text), releaseAfterParsing_(&text), source_(std::move(source)), options_(options) {}

    ReadResult read() {
        parseXml();
        // The parsed file holds the text now: the caller's copy of a large file goes before the document
        // is built beside the parsed one.
        if (releaseAfterParsing_ != nullptr) {
            text_ = {};
            std::string().swap(*releaseAfterParsing_);
        }
        expandEntities();
        pugi::xml_node root = xml_.document_element();
        if (localName(root.name()) != "svg")
            fail("it is XML but not an SVG document (its outermost element is <" + std::string(root.name()) +
                 ">, not <svg>)");
        checkNesting(root);
        index(root);
        viewportWidth_ = viewport(root, "width", 2);
        viewportHeight_ = viewport(root, "height", 3);
        if (patternOrder_.empty())
            fail("it holds no pattern swatches (no <pattern> element)");
        for (const std::string& id : patternOrder_)
            resolve(id);
        makeSwatches();
        if (swatchCount_ == 0)
            fail(drawsNothing_.empty() && !unsized_.empty()
                     ? "the pattern " + inQuotes(unsized_) +
                           " measures its tile by the bounding box of the shape it fills (patternUnits or "
                           "patternContentUnits \"objectBoundingBox\"), and no shape of the file fills with it, "
                           "so it "
                           "makes no swatch, nor does any other; write patternUnits=\"userSpaceOnUse\" with the "
                           "tile's "
                           "size"
                     : nothingToDraw());
        Style style;
        topLevel(root, Affine{}, style);
        setCurrentFill();
        fitViewToArtboard(root);
        finishWarnings();
        result_.document.beginMessage();
        return std::move(result_);
    }

  private:
    [[noreturn]] void fail(const std::string& why) const { throw InputError(source_ + ": " + why); }

    void parseXml() {
        pugi::xml_parse_result parsed = xml_.load_buffer(
            text_.data(), text_.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_auto);
        if (parsed)
            return;
        auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, parsed.offset));
        offset = std::min(offset, text_.size());
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < offset; ++i) {
            if (text_[i] == '\n')
                ++line, column = 1;
            else
                ++column;
        }
        fail("it is not XML: " + std::string(parsed.description()) + " at line " + std::to_string(line) +
             ", column " + std::to_string(column));
    }

    // ----- entities -----

    // Some editors write styles as internal entities of the document type (<!ENTITY st0 "fill:#FF0000;">,
    // style="&st0;"); the XML reader leaves the references as they are, so they are expanded here, in
    // attributes. Only text declared in the file itself is expanded: an external entity (SYSTEM or PUBLIC)
    // names another file, and reading it would hand any file of this machine to whoever wrote the document.
    void expandEntities() {
        for (pugi::xml_node node : xml_.children())
            if (node.type() == pugi::node_doctype)
                declareEntities(node.value());
        std::vector<pugi::xml_node> stack{xml_.document_element()};
        while (!stack.empty()) {
            pugi::xml_node node = stack.back();
            stack.pop_back();
            for (pugi::xml_attribute attribute : node.attributes()) {
                std::string_view value = attribute.value();
                if (value.find('&') == std::string_view::npos)
                    continue;
                std::string expanded;
                bool unknown = false;
                expandReferences(value, expanded, 0, unknown);
                if (unknown)
                    leave("entity", "attribute that refers to an entity not declared in the file",
                          "attributes that refer to entities not declared in the file", "read as written");
                if (expanded != value)
                    attribute.set_value(expanded.c_str());
            }
            for (pugi::xml_node child : node.children())
                if (child.type() == pugi::node_element)
                    stack.push_back(child);
        }
    }

    // The <!ENTITY name "text"> declarations of the internal subset; parameter entities (%) and external ones
    // are passed over.
    void declareEntities(std::string_view doctype) {
        std::size_t pos = doctype.find('[');
        while (pos != std::string_view::npos && (pos = doctype.find('<', pos)) != std::string_view::npos) {
            if (doctype.substr(pos).starts_with("<!--")) {
                pos = doctype.find("-->", pos);
                continue;
            }
            if (!doctype.substr(pos).starts_with("<!ENTITY")) {
                ++pos;
                continue;
            }
            pos += 8;
            auto skipSpaces = [&] {
                while (pos < doctype.size() && std::isspace(static_cast<unsigned char>(doctype[pos])))
                    ++pos;
            };
            skipSpaces();
            if (pos < doctype.size() && doctype[pos] == '%')
                continue;
            std::size_t nameStart = pos;
            while (pos < doctype.size() && !std::isspace(static_cast<unsigned char>(doctype[pos])) &&
                   doctype[pos] != '"' && doctype[pos] != '\'' && doctype[pos] != '>')
                ++pos;
            std::string name(doctype.substr(nameStart, pos - nameStart));
            skipSpaces();
            if (pos >= doctype.size() || (doctype[pos] != '"' && doctype[pos] != '\''))
                continue;  // SYSTEM or PUBLIC: another file
            std::size_t close = doctype.find(doctype[pos], pos + 1);
            if (close == std::string_view::npos)
                break;
            // The first declaration of a name holds, as XML says.
            entities_.emplace(std::move(name), std::string(doctype.substr(pos + 1, close - pos - 1)));
            pos = close + 1;
        }
    }

    // Appends `text` with the references to declared entities replaced by their text, and inside an entity's
    // text also character references and the five predefined entities. Entities may refer to others, but not
    // ever deeper, and all the expanded text together stays within the size limit of a file, however the
    // entities multiply each other.
    void expandReferences(std::string_view text, std::string& out, int depth, bool& unknown) {
        constexpr int kDeepest = 8;
        for (std::size_t i = 0; i < text.size(); ++i) {
            std::size_t semicolon = text[i] == '&' ? text.find(';', i + 1) : std::string_view::npos;
            if (semicolon == std::string_view::npos || semicolon - i > 256) {
                out += text[i];
                continue;
            }
            std::string_view name = text.substr(i + 1, semicolon - i - 1);
            if (!referenceName(name)) {  // an ampersand in a link or a script, not a reference
                out += text[i];
                continue;
            }
            std::size_t before = out.size();
            if (auto found = entities_.find(std::string(name)); found != entities_.end()) {
                if (depth >= kDeepest)
                    fail("its entities refer to each other more than " + std::to_string(kDeepest) + " deep");
                expandReferences(found->second, out, depth + 1, unknown);
            } else if (depth > 0 && !appendPredefined(name, out)) {
                unknown = true;
                out.append(text.substr(i, semicolon - i + 1));
            } else if (depth == 0) {
                unknown = unknown || !name.starts_with("#");
                out.append(text.substr(i, semicolon - i + 1));
            }
            expandedBytes_ += out.size() - before;
            if (expandedBytes_ > kMaxDocumentBytes)
                fail("its entities expand to more than 50 MiB of text");
            i = semicolon;
        }
    }

    static bool referenceName(std::string_view name) {
        if (name.empty())
            return false;
        auto nameCharacter = [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-' || c == '.' ||
                   static_cast<unsigned char>(c) >= 0x80;
        };
        if (name[0] == '#' || std::isdigit(static_cast<unsigned char>(name[0])) || name[0] == '-' ||
            name[0] == '.')
            return name[0] == '#' && name.size() > 1 && std::all_of(name.begin() + 1, name.end(), [](char c) {
                       return std::isalnum(static_cast<unsigned char>(c));
                   });
        return std::all_of(name.begin(), name.end(), nameCharacter);
    }

    static bool appendPredefined(std::string_view name, std::string& out) {
        static const std::pair<std::string_view, char> kPredefined[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        for (auto [entity, c] : kPredefined)
            if (name == entity) {
                out += c;
                return true;
            }
        if (name.size() < 2 || name[0] != '#')
            return false;
        bool hex = name[1] == 'x';
        std::string_view digits = name.substr(hex ? 2 : 1);
        unsigned long code = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        if (error != std::errc() || end != digits.data() + digits.size() || code == 0 || code > 0x10FFFF)
            return false;
        // As UTF-8; a surrogate becomes U+FFFD when names are made valid text.
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        return true;
    }

    void checkNesting(pugi::xml_node root) {
        // Walked without recursion, so that a hostile file cannot exhaust the stack before it is refused.
        std::vector<std::pair<pugi::xml_node, int> > stack{{root, 1}};
        while (!stack.empty()) {
            auto [node, depth] = stack.back();
            stack.pop_back();
            if (depth > kMaxNesting)
                fail("its elements are nested deeper than " + std::to_string(kMaxNesting) + " levels");
            for (pugi::xml_node child : node.children())
                if (child.type() == pugi::node_element)
                    stack.emplace_back(child, depth + 1);
        }
    }

    // Ids, patterns in document order, and the first element that fills with each reference.
    void index(pugi::xml_node node) {
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            const char* id = child.attribute("id").value();
            if (*id != 0)
                ids_.emplace(id, child);
            if (localName(child.name()) == "pattern") {
                std::string key = *id != 0 ? std::string(id) : "#" + std::to_string(patternOrder_.size() + 1);
                if (!patterns_.count(key)) {
                    PatternDef def;
                    def.node = child;
                    def.id = key;
                    patterns_.emplace(key, def);
                    byNode_.emplace(child.internal_object(), key);
                    patternOrder_.push_back(key);
                }
            }
            for (const std::string& target : fillReferences(child))
                referrers_.emplace(target, child);
            index(child);
        }
    }

    std::vector<std::string> fillReferences(pugi::xml_node node) {
        std::vector<std::string> out;
        auto consider = [&](const std::string& value) {
            auto paint = parsePaint(value);
            if (paint && paint->kind == Paint::Kind::Reference)
                out.push_back(paint->reference);
        };
        if (auto fill = node.attribute("fill"))
            consider(fill.value());
        for (auto& [name, value] : parseStyleDeclarations(node.attribute("style").value()))
            if (name == "fill")
                consider(value);
        return out;
    }

    // A file opens with its artboard (the SVG's viewport, in user units) fitted in the window, as an
    // illustration host opens one; drag buttons read positions through this view.
    void fitViewToArtboard(pugi::xml_node root) {
        std::vector<double> box = numbers(root.attribute("viewBox").value());
        const bool hasBox = box.size() == 4 && box[2] > 0 && box[3] > 0;
        const double left = hasBox ? box[0] : 0.0, top = hasBox ? box[1] : 0.0;
        for (DocumentView& view : result_.document.views()) {
            double zoom = std::min(view.width / viewportWidth_, view.height / viewportHeight_);
            view.zoom = static_cast<float>(std::clamp(zoom, kLeastZoom, kMostZoom));
            // Flipped as the art is: artwork y points up.
            view.center = AIRealPoint{static_cast<float>(left + viewportWidth_ / 2),
                                      static_cast<float>(-(top + viewportHeight_ / 2))};
        }
    }

    double viewport(pugi::xml_node root, const char* attribute, int viewBoxIndex) {
        std::vector<double> box = numbers(root.attribute("viewBox").value());
        if (box.size() == 4 && box[static_cast<std::size_t>(viewBoxIndex)] > 0)
            return box[static_cast<std::size_t>(viewBoxIndex)];
        auto length = parseLength(root.attribute(attribute).value());
        return length && *length > 0 ? *length : 100.0;
    }

    // An opacity: a number or a percentage, held within 0 to 1.
    static std::optional<double> opacityValue(std::string_view text) {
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

    // A list of numbers as SVG writes them: separated by spaces or commas, or by nothing where the next
    // one starts with a sign or a second point ("125.9-1.2", ".5.5"). Nothing when any of it is no number.
    static std::vector<double> numbers(std::string_view text) {
        std::vector<double> out;
        std::size_t at = 0;
        auto separator = [](char c) { return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        while (true) {
            while (at < text.size() && separator(text[at]))
                ++at;
            if (at == text.size())
                return out;
            const char* begin = text.data() + at + (text[at] == '+' ? 1 : 0);
            double value = 0;
            auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
            if (error != std::errc() || !std::isfinite(value) || std::isalpha(static_cast<unsigned char>(*begin)))
                return {};
            out.push_back(value);
            at = static_cast<std::size_t>(end - text.data());
        }
    }

    std::string nameOf(pugi::xml_node node, const std::string& fallback) {
        std::string label = node.attribute("inkscape:label").value();
        if (!label.empty())
            return validUtf8(label);
        std::string id = node.attribute("id").value();
        return id.empty() ? fallback : validUtf8(id);
    }

    std::string hrefOf(pugi::xml_node node) {
        std::string href = node.attribute("href").value();
        if (href.empty())
            href = node.attribute("xlink:href").value();
        return href;
    }

    // Follows the href chain of a pattern: attributes and content come from the nearest pattern that has them.
    void resolve(const std::string& id) {
        std::vector<PatternDef*> chain;
        std::unordered_set<std::string> seen;
        PatternDef* at = &patterns_.at(id);
        while (at != nullptr && !at->resolved) {
            if (!seen.insert(at->id).second) {
                std::string loop;
                for (PatternDef* p : chain)
                    loop += (loop.empty() ? "" : " → ") + inQuotes(nameOf(p->node, p->id));
                fail("its patterns refer to each other in a loop: " + loop + " → " +
                     inQuotes(nameOf(at->node, at->id)));
            }
            chain.push_back(at);
            std::string href = hrefOf(at->node);
            if (href.empty()) {
                at = nullptr;
                break;
            }
            std::string target = href.starts_with("#") ? href.substr(1) : href;
            auto found = patterns_.find(target);
            if (!href.starts_with("#") || found == patterns_.end()) {
                // As viewers do, the reference is ignored: the pattern has what it holds itself.
                leave("missing pattern", "reference to a pattern that is not in the file",
                      "references to patterns that are not in the file", "not followed");
                at = nullptr;
                break;
            }
            at = &found->second;
        }
        // Resolved from the far end of the chain back to the pattern asked for.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            PatternDef& p = **it;
            const PatternDef* next = it == chain.rbegin() ? at : *(it - 1);
            if (next != nullptr) {
                p.attributes = next->attributes;
                p.content = next->content;
            }
            for (std::size_t k = 0; k < kInherited.size(); ++k)
                if (auto attribute = p.node.attribute(kInherited[k]))
                    p.attributes[k] = attribute.value();
            p.ownChildren = hasElementChildren(p.node);
            if (p.ownChildren)
                p.content = p.node;
            p.name = nameOf(p.node, "Pattern " + std::to_string(swatchCount_ + 1));
            p.resolved = true;
        }
    }

    std::string attribute(const PatternDef& p, std::string_view name, const std::string& otherwise = "") {
        for (std::size_t k = 0; k < kInherited.size(); ++k)
            if (name == kInherited[k])
                return p.attributes[k] != nullptr ? std::string(p.attributes[k]) : otherwise;
        return otherwise;
    }

    // The bounding box, in its own user space, of the first element that fills with the pattern (or with a
    // pattern that borrows its tile), for tiles measured in bounding-box units.
    std::optional<Bbox> referrerBox(const PatternDef& p) {
        std::vector<pugi::xml_node> candidates;
        auto direct = referrers_.find(p.id);
        if (direct != referrers_.end())
            candidates.push_back(direct->second);
        if (sharers_.empty())
            for (const std::string& other : patternOrder_)
                if (const PatternDef& q = patterns_.at(other); q.content)
                    sharers_[q.content.internal_object()].push_back(other);
        for (const std::string& other : sharers_[p.content.internal_object()]) {
            auto found = other == p.id ? referrers_.end() : referrers_.find(other);
            if (found != referrers_.end())
                candidates.push_back(found->second);
        }
        for (pugi::xml_node node : candidates) {
            Bbox box;
            boxOf(node, Affine{}, box, 0);
            if (!box.empty && box.right > box.left && box.bottom > box.top)
                return box;
        }
        return std::nullopt;
    }

    void boxOf(pugi::xml_node node, const Affine& m, Bbox& box, int depth) {
        if (depth > kMaxNesting)
            return;
        std::string kind = localName(node.name());
        if (kind == "g" || kind == "a" || kind == "switch") {
            for (pugi::xml_node child : node.children())
                if (child.type() == pugi::node_element)
                    boxOf(child, m * ownTransform(child), box, depth + 1);
            return;
        }
        std::string error;
        for (const Subpath& s : shapeSubpaths(node, kind, error))
            for (const auto& a : s.anchors)
                for (auto [x, y] : {std::pair{a.x, a.y}, std::pair{a.inX, a.inY}, std::pair{a.outX, a.outY}}) {
                    double px, py;
                    m.apply(x, y, px, py);
                    box.add(px, py);
                }
    }

    Affine ownTransform(pugi::xml_node node, const char* attributeName = "transform") {
        const char* text = node.attribute(attributeName).value();
        if (*text == 0)
            return {};
        TransformResult t = parseTransform(text);
        if (!t.error.empty())
            fail("the " + std::string(attributeName) + " of " + describe(node) + " cannot be read: " + t.error);
        return t.matrix;
    }

    std::string describe(pugi::xml_node node) {
        std::string id = node.attribute("id").value();
        std::string text = "<" + std::string(node.name()) + ">";
        if (!id.empty())
            text += " " + inQuotes(id);
        if (!currentSwatch_.empty())
            text += " in the pattern " + inQuotes(currentSwatch_);
        return text;
    }

    double lengthOf(pugi::xml_node node, const char* name, double percentOf, double otherwise = 0) {
        pugi::xml_attribute a = node.attribute(name);
        if (!a)
            return otherwise;
        auto v = parseLength(a.value(), percentOf);
        if (!v)
            fail("the " + std::string(name) + " of " + describe(node) + " is no length: " + inQuotes(a.value()));
        return *v;
    }

    // The outline of a basic shape or a path, in the element's own user space.
    // A basic shape whose corners do not fit in a double (a circle at 1e308 of radius 1e308) sets `tooLarge`
    // and has no outline.
    std::vector<Subpath> shapeSubpaths(pugi::xml_node node, const std::string& kind, std::string& error,
                                       bool* tooLarge = nullptr) {
        std::string d;
        double w = viewportWidth_, h = viewportHeight_, diagonal = std::hypot(w, h) / std::sqrt(2.0);
        bool overflow = false;
        auto n = [&overflow](double v) {
            overflow = overflow || !std::isfinite(v);
            return numberText(v);
        };
        if (kind == "path") {
            d = node.attribute("d").value();
        } else if (kind == "rect") {
            double x = lengthOf(node, "x", w), y = lengthOf(node, "y", h);
            double width = lengthOf(node, "width", w), height = lengthOf(node, "height", h);
            if (!(width > 0) || !(height > 0))
                return {};
            bool hasRx = static_cast<bool>(node.attribute("rx")), hasRy = static_cast<bool>(node.attribute("ry"));
            double rx = lengthOf(node, "rx", w), ry = lengthOf(node, "ry", h);
            if (hasRx && !hasRy)
                ry = rx;
            if (hasRy && !hasRx)
                rx = ry;
            rx = std::clamp(rx, 0.0, width / 2);
            ry = std::clamp(ry, 0.0, height / 2);
            if (rx > 0 && ry > 0) {
                std::string arc = "A" + n(rx) + " " + n(ry) + " 0 0 1 ";
                d = "M" + n(x + rx) + " " + n(y) + "H" + n(x + width - rx) + arc + n(x + width) + " " + n(y + ry) +
                    "V" + n(y + height - ry) + arc + n(x + width - rx) + " " + n(y + height) + "H" + n(x + rx) +
                    arc + n(x) + " " + n(y + height - ry) + "V" + n(y + ry) + arc + n(x + rx) + " " + n(y) + "Z";
            } else {
                d = "M" + n(x) + " " + n(y) + "H" + n(x + width) + "V" + n(y + height) + "H" + n(x) + "Z";
            }
        } else if (kind == "circle" || kind == "ellipse") {
            double cx = lengthOf(node, "cx", w), cy = lengthOf(node, "cy", h);
            double rx = kind == "circle" ? lengthOf(node, "r", diagonal) : lengthOf(node, "rx", w);
            double ry = kind == "circle" ? rx : lengthOf(node, "ry", h);
            if (!(rx > 0) || !(ry > 0))
                return {};
            std::string arc = "A" + n(rx) + " " + n(ry) + " 0 0 1 ";
            d = "M" + n(cx + rx) + " " + n(cy) + arc + n(cx) + " " + n(cy + ry) + arc + n(cx - rx) + " " + n(cy) +
                arc + n(cx) + " " + n(cy - ry) + arc + n(cx + rx) + " " + n(cy) + "Z";
        } else if (kind == "line") {
            d = "M" + n(lengthOf(node, "x1", w)) + " " + n(lengthOf(node, "y1", h)) + "L" +
                n(lengthOf(node, "x2", w)) + " " + n(lengthOf(node, "y2", h));
        } else if (kind == "polyline" || kind == "polygon") {
            std::vector<double> points = numbers(node.attribute("points").value());
            if (points.size() < 4)
                return {};
            d = "M";
            for (std::size_t i = 0; i + 1 < points.size(); i += 2)
                d += n(points[i]) + " " + n(points[i + 1]) + " ";
            if (kind == "polygon")
                d += "Z";
        } else {
            return {};
        }
        if (overflow) {
            if (tooLarge != nullptr)
                *tooLarge = true;
            return {};
        }
        PathDataResult parsed = parsePathData(d);
        if (!parsed.error.empty()) {
            error = parsed.error + " at character " + std::to_string(parsed.position + 1);
            // Path data draws up to its first error; the rest is lost, which the caller reports.
        }
        return std::move(parsed.subpaths);
    }

    // ----- styles -----

    Style styleOf(pugi::xml_node node, const Style& parent) {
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
                leave("unread paint", "fill or stroke that is no colour this reader knows",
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
                leave("unread paint", "fill or stroke that is no colour this reader knows",
                      "fills or strokes that are no colour this reader knows", "the inherited one kept");
            else
                style.stroke = *paint;
        }
        if (const std::string* v = get("stroke-width")) {
            auto width = parseLength(*v, viewportWidth_);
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
                    auto length = parseLength(word, viewportWidth_);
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
            if (auto value = parseLength(*v, viewportWidth_); value && std::isfinite(*value))
                style.dashOffset = *value;
        if (const std::string* v = get("fill-rule"))
            style.evenOdd = *v == "evenodd";
        if (const std::string* v = get("display"); v && *v == "none")
            style.hidden = true;
        if (const std::string* v = get("visibility"); v && (*v == "hidden" || *v == "collapse"))
            style.hidden = true;
        if (const std::string* v = get("filter"); v && *v != "none")
            leave("filter", "filter", "filters", "drawn without it");
        if (const std::string* v = get("mask"); v && *v != "none")
            leave("mask", "mask", "masks", "drawn unmasked");
        if (const std::string* v = get("clip-path"); v && *v != "none")
            leave("clip", "clip path", "clip paths", "drawn unclipped");
        if (const std::string* v = get("mix-blend-mode"); v && *v != "normal")
            leave("blend", "blend mode", "blend modes", "the document's plain art has none; drawn normally");
        return style;
    }

    // ----- gradients -----

    // The gradient element that holds `name`, following href chains to gradients (of either kind) that
    // have it; null when none does. A chain that loops ends where it would repeat.
    pugi::xml_node gradientWith(pugi::xml_node node, const std::function<bool(pugi::xml_node)>& has) {
        std::unordered_set<pugi::xml_node_struct*> seen;
        for (pugi::xml_node at = node; at && seen.insert(at.internal_object()).second;) {
            if (has(at))
                return at;
            std::string href = hrefOf(at);
            auto found = href.starts_with("#") ? ids_.find(href.substr(1)) : ids_.end();
            if (found == ids_.end())
                break;
            std::string kind = localName(found->second.name());
            if (kind != "linearGradient" && kind != "radialGradient")
                break;
            at = found->second;
        }
        return {};
    }

    const char* gradientAttribute(pugi::xml_node node, const char* name) {
        pugi::xml_node holder = gradientWith(node, [&](pugi::xml_node n) { return !n.attribute(name).empty(); });
        return holder ? holder.attribute(name).value() : nullptr;
    }

    // The document's gradient for a gradient element: its kind and its stops (its own, or those of the
    // gradient its href names). Nothing when it has no stops: SVG then paints nothing.
    std::optional<ObjectId> gradientOf(pugi::xml_node node) {
        auto known = gradients_.find(node.internal_object());
        if (known != gradients_.end())
            return known->second;
        auto hasStops = [&](pugi::xml_node n) {
            for (pugi::xml_node child : n.children())
                if (child.type() == pugi::node_element && localName(child.name()) == "stop")
                    return true;
            return false;
        };
        Gradient gradient;
        gradient.name = nameOf(node, "Gradient " + std::to_string(gradients_.size() + 1));
        gradient.kind =
            localName(node.name()) == "radialGradient" ? Gradient::Kind::Radial : Gradient::Kind::Linear;
        float last = 0;
        for (pugi::xml_node stop : gradientWith(node, hasStops).children()) {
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
            id = result_.document.addGradient(std::move(gradient));
        gradients_.emplace(node.internal_object(), id);
        return id;
    }

    // A gradient paint of a shape whose user space `toArtwork` maps to artwork, `box` its bounding box
    // there. Nothing where SVG paints nothing: no stops, or a bounding box of no size for a gradient
    // measured on it.
    std::optional<AIColor> gradientColour(pugi::xml_node node, const Affine& toArtwork, const Bbox& box) {
        auto gradient = gradientOf(node);
        if (!gradient)
            return std::nullopt;
        const bool radial = localName(node.name()) == "radialGradient";
        const char* units = gradientAttribute(node, "gradientUnits");
        const bool boxUnits = units == nullptr || std::string_view(units) != "userSpaceOnUse";
        if (const char* spread = gradientAttribute(node, "spreadMethod");
            spread && std::string_view(spread) != "pad")
            leave("spread", "repeating or reflecting gradient", "repeating or reflecting gradients",
                  "drawn padded, their end colours going on");
        Affine space = toArtwork;
        if (boxUnits) {
            if (box.empty || !(box.right > box.left) || !(box.bottom > box.top))
                return std::nullopt;
            space = space * Affine::translate(box.left, box.top) *
                    Affine::scale(box.right - box.left, box.bottom - box.top);
        }
        if (const char* transform = gradientAttribute(node, "gradientTransform")) {
            TransformResult t = parseTransform(transform);
            if (!t.error.empty())
                fail("the gradientTransform of " + describe(node) + " cannot be read: " + t.error);
            space = space * t.matrix;
        }
        auto coordinate = [&](const char* name, const char* otherwise, double percentOf) {
            const char* text = gradientAttribute(node, name);
            std::string value = text != nullptr ? text : otherwise;
            auto v = parseLength(value, boxUnits ? 1.0 : percentOf);
            if (!v || !std::isfinite(*v))
                fail("the " + std::string(name) + " of " + describe(node) + " is no length: " + inQuotes(value));
            return *v;
        };
        const double w = viewportWidth_, h = viewportHeight_, diagonal = std::hypot(w, h) / std::sqrt(2.0);
        AIColor colour = Document::gradientColor(*gradient);
        AIGradientStyle& g = colour.c.b;
        if (radial) {
            double cx = coordinate("cx", "50%", w), cy = coordinate("cy", "50%", h),
                   r = coordinate("r", "50%", diagonal);
            const char* fxText = gradientAttribute(node, "fx");
            const char* fyText = gradientAttribute(node, "fy");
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

    // Where a shape's paint lies, for gradients: its user space in artwork and its bounding box there.
    struct PaintPlace {
        Affine toArtwork;
        Bbox box;
    };

    // The colour of a paint for the document, or nothing for none.
    std::optional<AIColor> colourOf(const Paint& paint, const Style& style, bool insideSwatch,
                                    Affine* patternTransformOut, ObjectId* patternOut,
                                    const PaintPlace* place = nullptr) {
        switch (paint.kind) {
            case Paint::Kind::None:
                return std::nullopt;
            case Paint::Kind::Color:
                return paint.color;
            case Paint::Kind::CurrentColor:
                return style.color ? std::optional<AIColor>(style.color->color) : Document::rgb(0, 0, 0);
            case Paint::Kind::Reference: {
                auto pattern = patterns_.find(paint.reference);
                if (pattern == patterns_.end()) {
                    auto target = ids_.find(paint.reference);
                    std::string kind = target == ids_.end() ? "" : localName(target->second.name());
                    if ((kind == "linearGradient" || kind == "radialGradient") && place != nullptr)
                        return gradientColour(target->second, place->toArtwork, place->box);
                    else
                        leave("reference", "fill that refers to nothing drawable",
                              "fills that refer to nothing drawable",
                              paint.hasFallback ? "drawn in their fallback colour" : "drawn without a fill");
                    return paint.hasFallback ? std::optional<AIColor>(paint.color) : std::nullopt;
                }
                if (pattern->second.swatch == 0)
                    return paint.hasFallback ? std::optional<AIColor>(paint.color) : std::nullopt;
                if (insideSwatch) {
                    leave("nested pattern", "pattern fill inside a pattern swatch",
                          "pattern fills inside pattern swatches", "drawn without a fill");
                    return std::nullopt;
                }
                if (pattern->second.swatch == 0)
                    return std::nullopt;  // a pattern that draws nothing
                if (patternTransformOut != nullptr)
                    *patternTransformOut = pattern->second.transform;
                if (patternOut != nullptr)
                    *patternOut = pattern->second.swatch;
                return Document::patternColor(pattern->second.swatch);
            }
        }
        return std::nullopt;
    }

    // ----- art -----

    // The element as document art (a path, or a group for groups and for paths of several subpaths), or 0
    // when it draws nothing the document can hold.
    ObjectId convert(pugi::xml_node node, const Affine& toArtwork, const Style& parent, bool insideSwatch) {
        std::string kind = localName(node.name());
        if (kind == "title" || kind == "desc" || kind == "metadata" || kind == "defs" || kind == "pattern" ||
            kind == "linearGradient" || kind == "radialGradient" || kind == "symbol" || kind == "marker" ||
            kind == "clipPath" || kind == "mask" || kind == "filter" || kind == "script" ||
            kind == "sodipodi:namedview" || kind.starts_with("inkscape:") || kind.starts_with("sodipodi:"))
            return 0;
        if (node.attribute("data-tesselwright").value() == std::string_view("page"))
            return 0;  // the white paper of our own pictures, not art
        if (kind == "style") {
            leave("style sheet", "style sheet", "style sheets", "its rules are not applied");
            return 0;
        }
        if (kind == "text") {
            leave("text", "text element", "text elements", "the document holds no text");
            return 0;
        }
        if (kind == "image") {
            leave("image", "image", "images", "the document holds no pictures");
            return 0;
        }
        if (kind == "use") {
            leave("use", "<use> element", "<use> elements", "copies of other elements are not followed");
            return 0;
        }
        Style style = styleOf(node, parent);
        if (style.hidden)
            return 0;
        Affine m = toArtwork * ownTransform(node);
        if (kind == "g" || kind == "a" || kind == "switch" || kind == "svg") {
            if (kind == "svg")
                m = m *
                    Affine::translate(lengthOf(node, "x", viewportWidth_), lengthOf(node, "y", viewportHeight_));
            std::vector<ObjectId> children;
            for (pugi::xml_node child : node.children())
                if (child.type() == pugi::node_element)
                    if (ObjectId id = convert(child, m, style, insideSwatch))
                        children.push_back(id);
            if (children.empty())
                return 0;
            ObjectId group = result_.document.addGroup(std::move(children));
            result_.document.art(group)->opacity = static_cast<float>(style.opacity);
            return group;
        }
        static const char* const kShapes[] = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"};
        if (std::find(std::begin(kShapes), std::end(kShapes), kind) == std::end(kShapes)) {
            leave("element " + kind, "<" + kind + "> element", "<" + kind + "> elements",
                  "the document holds no such thing");
            return 0;
        }
        std::string error;
        bool tooLarge = false;
        std::vector<Subpath> subpaths = shapeSubpaths(node, kind, error, &tooLarge);
        if (!error.empty())
            fail("the path data of " + describe(node) + " is broken: " + error);
        if (tooLarge || !fitsTheDocument(subpaths, m)) {
            leave("too large", "shape whose coordinates are too large to hold",
                  "shapes whose coordinates are too large to hold", "the document holds reals up to about 3.4e38");
            return 0;
        }
        if (subpaths.empty())
            return 0;

        AIPathStyle pathStyle{};
        pathStyle.resolution = 800.0f;
        pathStyle.evenodd = style.evenOdd ? kASTrue : kASFalse;
        // Without a stroke of its own the current style must not lend the result one.
        pathStyle.stroke = Document::strokeStyle(Document::none(), 1.0f);
        PaintPlace place{m, {}};
        for (const Subpath& sp : subpaths)
            for (const auto& a : sp.anchors)
                place.box.add(a.x, a.y);
        Affine patternTransform;
        ObjectId pattern = 0;
        auto fill = colourOf(style.fill, style, insideSwatch, &patternTransform, &pattern, &place);
        if (fill) {
            pathStyle.fillPaint = kASTrue;
            pathStyle.fill.color = *fill;
            if (fill->kind == kPattern) {
                // The tile lies in the user space of the shape it fills, under the pattern's own transform.
                Affine t = toArtwork * ownTransform(node) * patternTransform * kFlip;
                pathStyle.fill.color.c.p.transform = {static_cast<AIReal>(t.a),  static_cast<AIReal>(t.b),
                                                      static_cast<AIReal>(t.c),  static_cast<AIReal>(t.d),
                                                      static_cast<AIReal>(t.tx), static_cast<AIReal>(t.ty)};
            }
        }
        auto stroke = colourOf(style.stroke, style, insideSwatch, nullptr, nullptr, &place);
        if (stroke && style.strokeWidth > 0) {
            if (stroke->kind == kPattern) {
                leave("pattern stroke", "stroke painted with a pattern", "strokes painted with a pattern",
                      "drawn without them");
            } else {
                // Widths and dashes are lengths of the shape's own user space; a shape scaled unevenly
                // gets the mean of its two scales.
                const double scale = std::sqrt(std::abs(m.determinant()));
                pathStyle.strokePaint = kASTrue;
                AIStrokeStyle& s = pathStyle.stroke;
                s = Document::strokeStyle(*stroke, static_cast<float>(style.strokeWidth * scale));
                s.cap = style.cap;
                s.join = style.join;
                s.miterLimit = static_cast<float>(style.miterLimit);
                if (style.dashes.size() > kMaxDashComponents)
                    leave("long dash", "dash pattern of more than six lengths",
                          "dash patterns of more than six lengths",
                          "each keeps its first " + std::to_string(kMaxDashComponents) + " lengths");
                s.dash.length =
                    static_cast<int32_t>(std::min<std::size_t>(style.dashes.size(), kMaxDashComponents));
                for (int32_t k = 0; k < s.dash.length; ++k)
                    s.dash.array[k] = static_cast<AIReal>(style.dashes[static_cast<std::size_t>(k)] * scale);
                s.dash.offset = static_cast<AIReal>(style.dashOffset * scale);
            }
        }
        std::vector<ObjectId> paths;
        for (const Subpath& s : subpaths) {
            std::vector<PathSegment> segments;
            segments.reserve(s.anchors.size());
            for (const auto& a : s.anchors) {
                PathSegment seg;
                auto put = [&](double x, double y, AIRealPoint& out) {
                    double px, py;
                    m.apply(x, y, px, py);
                    out = {static_cast<AIReal>(px), static_cast<AIReal>(py)};
                };
                put(a.x, a.y, seg.p);
                put(a.inX, a.inY, seg.in);
                put(a.outX, a.outY, seg.out);
                segments.push_back(seg);
            }
            ObjectId id = result_.document.addPath(std::move(segments), pathStyle);
            result_.document.art(id)->closed = s.closed;
            paths.push_back(id);
        }
        // Several subpaths are one shape, as an illustration host holds them: a compound path.
        ObjectId made =
            paths.size() == 1 ? paths.front() : result_.document.addCompoundPath(std::move(paths), pathStyle);
        Art& art = *result_.document.art(made);
        art.opacity = static_cast<float>(style.opacity);
        art.fillOpacity = static_cast<float>(style.fillOpacity * style.fill.alpha);
        art.strokeOpacity = static_cast<float>(style.strokeOpacity * style.stroke.alpha);
        if (!insideSwatch) {
            shapes_.emplace_back(node, made);
            if (fill && fill->kind == kPattern && firstPatternShape_ == 0)
                firstPatternShape_ = made;
        }
        return made;
    }

    // Whether every point of the outline, placed in artwork, is a real the document can hold.
    static bool fitsTheDocument(const std::vector<Subpath>& subpaths, const Affine& m) {
        constexpr double kLargest = std::numeric_limits<float>::max();
        for (const Subpath& s : subpaths)
            for (const auto& a : s.anchors)
                for (auto [x, y] : {std::pair{a.x, a.y}, std::pair{a.inX, a.inY}, std::pair{a.outX, a.outY}}) {
                    double px, py;
                    m.apply(x, y, px, py);
                    if (!(std::abs(px) <= kLargest) || !(std::abs(py) <= kLargest))
                        return false;
                }
        return true;
    }

    // ----- swatches -----

    // A pattern that only borrows another's tile under a transform of its own is that swatch, filled
    // differently: editors make one of those for every shape they fill.
    const PatternDef* borrowedFrom(const PatternDef& p) {
        if (p.ownChildren || !p.content)
            return nullptr;
        const PatternDef& root = patterns_.at(byNode_.at(p.content.internal_object()));
        return sameTile(p, root) ? &root : nullptr;
    }

    void makeSwatches() {
        for (const std::string& id : patternOrder_)
            if (borrowedFrom(patterns_.at(id)) == nullptr)
                makeSwatch(patterns_.at(id));
        for (const std::string& id : patternOrder_) {
            PatternDef& p = patterns_.at(id);
            if (const PatternDef* root = borrowedFrom(p)) {
                p.swatch = root->swatch;
                p.transform = transformOf(p);
            }
        }
    }

    // Whether art paints anything: a visible fill or stroke somewhere in it.
    bool paintsAnything(ObjectId id) {
        const Art* a = result_.document.art(id);
        if (a == nullptr || !(a->opacity > 0))
            return false;
        if (a->kind == ArtKind::Group)
            return std::any_of(a->children.begin(), a->children.end(),
                               [&](ObjectId c) { return paintsAnything(c); });
        const AIPathStyle& s = a->pathStyle;
        return (s.fillPaint && s.fill.color.kind != kNoneColor && a->fillOpacity > 0) ||
               (s.strokePaint && s.stroke.color.kind != kNoneColor && s.stroke.width > 0 && a->strokeOpacity > 0);
    }

    void makeSwatch(PatternDef& p) {
        // A pattern that draws nothing, empty or with nothing painted, is no swatch: a host cannot make one
        // of nothing, and shapes filled with it show nothing, as in any viewer.
        if (!p.content) {
            drawsNothing_.push_back(p.name);
            return;
        }
        currentSwatch_ = p.name;
        double w = viewportWidth_, h = viewportHeight_;
        bool boxUnits = attribute(p, "patternUnits", "objectBoundingBox") != "userSpaceOnUse";
        bool boxContent = attribute(p, "patternContentUnits", "userSpaceOnUse") == "objectBoundingBox";
        Bbox box;
        if (boxUnits || boxContent) {
            auto found = referrerBox(p);
            if (!found) {
                // Its tile has no size; files often keep patterns they no longer use, and the others still
                // make swatches.
                leave("unsized pattern",
                      "pattern measured by the bounding box of the shape it fills, which no shape fills",
                      "patterns measured by the bounding box of the shape they fill, which no shape fills",
                      "their tiles have no size; patternUnits=\"userSpaceOnUse\" with a tile size keeps one");
                if (unsized_.empty())
                    unsized_ = p.name;
                currentSwatch_.clear();
                return;
            }
            box = *found;
        }
        double bw = box.right - box.left, bh = box.bottom - box.top;
        auto length = [&](const char* name, double percentOf) {
            std::string text = attribute(p, name, "0");
            auto v = parseLength(text, boxUnits ? 1.0 : percentOf);
            if (!v)
                fail("the " + std::string(name) + " of the pattern " + inQuotes(p.name) +
                     " is no length: " + inQuotes(text));
            return *v;
        };
        double x = length("x", w), y = length("y", h), tw = length("width", w), th = length("height", h);
        if (boxUnits) {
            x = box.left + x * bw;
            y = box.top + y * bh;
            tw *= bw;
            th *= bh;
        }
        if (!(tw > 0) || !(th > 0) || !std::isfinite(tw) || !std::isfinite(th))
            fail("the pattern " + inQuotes(p.name) +
                 " has a tile of no size: its width and height must be above 0");
        // The document holds the tile in 32-bit reals: it must stay of some size, and finite, in them.
        const Bounds tile{static_cast<float>(x), static_cast<float>(-(y + th)), static_cast<float>(x + tw),
                          static_cast<float>(-y)};
        if (!std::isfinite(tile.left) || !std::isfinite(tile.right) || !std::isfinite(tile.bottom) ||
            !std::isfinite(tile.top))
            fail("the pattern " + inQuotes(p.name) + " has a tile too large to hold (beyond about 3.4e38)");
        if (!(tile.width() > 0) || !(tile.height() > 0))
            fail("the pattern " + inQuotes(p.name) + " has a tile too small to hold at its place (" +
                 numberText(tw) + " by " + numberText(th) + " at " + numberText(x) + ", " + numberText(y) + ")");
        Affine content = Affine::translate(x, y);
        std::string viewBox = attribute(p, "viewBox");
        if (!viewBox.empty()) {
            std::vector<double> vb = numbers(viewBox);
            if (vb.size() != 4 || !(vb[2] > 0) || !(vb[3] > 0))
                fail("the viewBox of the pattern " + inQuotes(p.name) +
                     " is not four numbers with a size above 0");
            content = content * viewBoxTransform(vb, tw, th, attribute(p, "preserveAspectRatio"));
        } else if (boxContent) {
            content = content * Affine::scale(bw, bh);
        }
        p.transform = transformOf(p);

        Style style = inheritedStyle(p.content);
        std::vector<ObjectId> children;
        for (pugi::xml_node child : p.content.children())
            if (child.type() == pugi::node_element)
                if (ObjectId id = convert(child, kFlip * content, style, true))
                    children.push_back(id);
        if (std::none_of(children.begin(), children.end(), [&](ObjectId c) { return paintsAnything(c); })) {
            drawsNothing_.push_back(p.name);
            currentSwatch_.clear();
            return;
        }
        p.swatch = result_.document.addPatternFromArt(p.name, tile, std::move(children));
        ++swatchCount_;
        currentSwatch_.clear();
    }

    Affine transformOf(const PatternDef& p) {
        std::string text = attribute(p, "patternTransform");
        if (text.empty())
            return {};
        TransformResult t = parseTransform(text);
        if (!t.error.empty())
            fail("the patternTransform of the pattern " + inQuotes(p.name) + " cannot be read: " + t.error);
        return t.matrix;
    }

    bool sameTile(const PatternDef& a, const PatternDef& b) {
        for (const char* name : {"x", "y", "width", "height", "patternUnits", "patternContentUnits", "viewBox",
                                 "preserveAspectRatio"}) {
            std::string va = attribute(a, name), vb = attribute(b, name);
            if (va == vb)
                continue;
            auto na = parseNumber(va), nb = parseNumber(vb);
            if (!na || !nb || std::abs(*na - *nb) > 1e-9)
                return false;
        }
        return true;
    }

    static Affine viewBoxTransform(const std::vector<double>& vb, double width, double height,
                                   const std::string& aspect) {
        double sx = width / vb[2], sy = height / vb[3];
        std::istringstream words(aspect);
        std::string align = "xMidYMid", meetOrSlice = "meet";
        words >> align >> meetOrSlice;
        if (align == "none")
            return Affine::scale(sx, sy) * Affine::translate(-vb[0], -vb[1]);
        double s = meetOrSlice == "slice" ? std::max(sx, sy) : std::min(sx, sy);
        double freeX = width - vb[2] * s, freeY = height - vb[3] * s;
        double ax = align.find("xMid") != std::string::npos   ? freeX / 2
                    : align.find("xMax") != std::string::npos ? freeX
                                                              : 0;
        double ay = align.find("YMid") != std::string::npos   ? freeY / 2
                    : align.find("YMax") != std::string::npos ? freeY
                                                              : 0;
        return Affine::translate(ax, ay) * Affine::scale(s, s) * Affine::translate(-vb[0], -vb[1]);
    }

    // A pattern's contents inherit the properties of the pattern's own ancestors, not of the shape it fills.
    Style inheritedStyle(pugi::xml_node node) {
        std::vector<pugi::xml_node> line;
        for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
            line.push_back(n);
        Style style;
        for (auto it = line.rbegin(); it != line.rend(); ++it)
            style = styleOf(*it, style);
        style.hidden = false;
        return style;
    }

    // ----- the rest of the document -----

    void topLevel(pugi::xml_node root, const Affine& m, const Style& parent) {
        Style style = styleOf(root, parent);
        for (pugi::xml_node child : root.children())
            if (child.type() == pugi::node_element)
                if (ObjectId id = convert(child, kFlip * m, style, false))
                    result_.document.addToLayer(id);
    }

    void setCurrentFill() {
        AIPathStyle current = Document::fillStyle(Document::none());
        current.fillPaint = kASFalse;
        current.stroke = Document::strokeStyle(Document::none(), 1.0f);
        ObjectId chosen = firstPatternShape_;
        if (!options_.currentId.empty()) {
            chosen = 0;
            auto found = ids_.find(options_.currentId);
            if (found == ids_.end())
                fail("it has no element with the id " + inQuotes(options_.currentId) + " (given with --current)");
            for (auto& [node, art] : shapes_)
                if (node == found->second)
                    chosen = art;
            if (chosen == 0)
                fail("the element " + inQuotes(options_.currentId) +
                     " (given with --current) is no shape of the document's art outside <defs>");
        }
        if (chosen != 0) {
            const Art* art = result_.document.art(chosen);
            while (art != nullptr && art->kind == ArtKind::Group && !art->children.empty())
                art = result_.document.art(art->children.front());
            if (art != nullptr)
                current = art->pathStyle;
        }
        result_.document.setCurrentPathStyle(current);
    }

    // `one` and `many` name the thing left out in the singular and the plural: English plurals follow no
    // rule a program could apply to any phrase ("paths of several subpaths", "fills that are").
    void leave(const std::string& key, const std::string& one, const std::string& many, const std::string& how) {
        for (auto& entry : leftOut_)
            if (entry.key == key) {
                ++entry.count;
                return;
            }
        leftOut_.push_back({key, one, many, how, 1});
    }

    std::string nothingToDraw() const {
        std::string why = patternOrder_.size() == 1 ? "its pattern draws nothing this document can hold"
                                                    : "none of its " + std::to_string(patternOrder_.size()) +
                                                          " patterns draws anything this document can hold";
        std::string leftOut;
        for (const auto& entry : leftOut_)
            leftOut += (leftOut.empty() ? "" : ", ") + entry.counted();
        if (!leftOut.empty())
            why += " (left out: " + leftOut + ")";
        return why + "; a swatch is made of shapes with a fill or stroke";
    }

    void finishWarnings() {
        if (!drawsNothing_.empty()) {
            std::string names;
            for (std::size_t i = 0; i < drawsNothing_.size() && i < 5; ++i)
                names += (i ? ", " : "") + inQuotes(drawsNothing_[i]);
            if (drawsNothing_.size() > 5)
                names += " and " + std::to_string(drawsNothing_.size() - 5) + " more";
            result_.warnings.push_back(
                source_ + ": left out " +
                (drawsNothing_.size() == 1 ? std::string("the pattern ")
                                           : std::to_string(drawsNothing_.size()) + " patterns ") +
                names +
                (drawsNothing_.size() == 1 ? ", which draws nothing (no swatch made; what it fills"
                                           : ", which draw nothing (no swatch made; what they fill") +
                " shows nothing)");
        }
        for (const auto& entry : leftOut_)
            result_.warnings.push_back(source_ + ": left out " + entry.counted() + " (" + entry.how + ")");
    }

    struct LeftOut {
        std::string key, one, many, how;
        int count = 0;

        std::string counted() const { return std::to_string(count) + " " + (count == 1 ? one : many); }
    };

    std::string_view text_;
    std::string* releaseAfterParsing_ = nullptr;
    std::string source_;
    const ReadOptions& options_;
    pugi::xml_document xml_;
    ReadResult result_;
    std::unordered_map<std::string, std::string> entities_;
    std::size_t expandedBytes_ = 0;
    std::unordered_map<std::string, pugi::xml_node> ids_;
    std::unordered_map<std::string, PatternDef> patterns_;
    std::unordered_map<pugi::xml_node_struct*, std::string> byNode_;
    // The patterns drawn by each pattern's children, for tiles measured on the shapes any of them fill.
    std::unordered_map<pugi::xml_node_struct*, std::vector<std::string> > sharers_;
    std::vector<std::string> patternOrder_;
    std::unordered_map<std::string, pugi::xml_node> referrers_;
    std::unordered_map<pugi::xml_node_struct*, std::optional<ObjectId> > gradients_;
    std::vector<std::pair<pugi::xml_node, ObjectId> > shapes_;
    std::vector<LeftOut> leftOut_;
    std::string currentSwatch_;
    std::string unsized_;                    // the first pattern left out for want of a tile size
    std::vector<std::string> drawsNothing_;  // names of the patterns that draw nothing, in file order
    double viewportWidth_ = 100, viewportHeight_ = 100;
    int swatchCount_ = 0;
    ObjectId firstPatternShape_ = 0;
};

bool isGzip(std::string_view text) {
    return text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0x1F &&
           static_cast<unsigned char>(text[1]) == 0x8B;
}

// A gzip stream (an .svgz file, as editors save SVG packed) unpacked, but never past the size limit of a
// document: a few kilobytes can unpack to gigabytes.
std::string unpacked(std::string_view packed, const std::string& sourceName) {
    z_stream stream{};
    // 16 above the window size: a gzip header and trailer, not a bare zlib stream.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        throw InputError(sourceName + ": it is packed with gzip, and there was no memory to unpack it");
    struct End {
        z_stream& stream;
        ~End() { inflateEnd(&stream); }
    } end{stream};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    std::string out;
    std::array<char, 1 << 16> buffer;
    while (true) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = static_cast<uInt>(buffer.size());
        int status = inflate(&stream, Z_NO_FLUSH);
        std::size_t got = buffer.size() - stream.avail_out;
        if (out.size() + got > kMaxDocumentBytes)
            throw InputError(sourceName +
                             ": it is packed with gzip and unpacks to more than 50 MiB, more than a document of "
                             "swatches needs");
        out.append(buffer.data(), got);
        if (status == Z_STREAM_END)
            return out;
        if (status == Z_BUF_ERROR || (status == Z_OK && got == 0 && stream.avail_in == 0))
            throw InputError(sourceName + ": it is packed with gzip and ends before its packed data does");
        if (status != Z_OK)
            throw InputError(sourceName + ": it is packed with gzip and cannot be unpacked: " +
                             (stream.msg != nullptr ? std::string(stream.msg) : "the data is damaged"));
    }
}

void refuseLargeFiles(std::size_t size, const std::string& sourceName) {
    if (size > kMaxDocumentBytes)
        throw InputError(tooLargeSentence(sourceName));
}

// A file's text, which the reader releases once it is parsed.
ReadResult readOwnedText(std::string& text, const std::string& sourceName, const ReadOptions& options) {
    refuseLargeFiles(text.size(), sourceName);
    if (isGzip(text))
        text = unpacked(text, sourceName);
    return Reader(text, sourceName, options).read();
}

}  // namespace

ReadResult readSvgText(std::string_view text, const std::string& sourceName, const ReadOptions& options) {
    refuseLargeFiles(text.size(), sourceName);
    if (isGzip(text)) {
        std::string packed(text);
        return readOwnedText(packed, sourceName, options);
    }
    return Reader(text, sourceName, options).read();
}

#endif

std::string tooLargeSentence(const std::string& name) {
    return name + ": the file is larger than 50 MiB, more than a document of swatches needs";
}

ReadResult readSvgFile(const std::filesystem::path& file, const ReadOptions& options) {
    const std::string name = file.string();
    std::error_code error;
    auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found)
        throw InputError("cannot read the document " + name + ": there is no such file");
    if (error)
        throw InputError("cannot read the document " + name + ": " + error.message());
    if (std::filesystem::is_directory(status))
        throw InputError("cannot read the document " + name + ": it is a folder");
    if (!std::filesystem::is_regular_file(status))
        throw InputError("cannot read the document " + name + ": it is not a plain file");
    auto size = std::filesystem::file_size(file, error);
    if (!error && size > kMaxDocumentBytes)
        throw InputError(tooLargeSentence(name));
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw InputError("cannot read the document " + name + ": " + std::generic_category().message(errno));
    std::string text;
    text.resize(static_cast<std::size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.gcount() != static_cast<std::streamsize>(text.size()))
        throw InputError("cannot read the document " + name + ": it could not be read to its end");
#ifdef SIMHOST_HAVE_PUGIXML
    return readOwnedText(text, name, options);
#else
    return readSvgText(text, name, options);
#endif
}

}  // namespace simhost::svg
