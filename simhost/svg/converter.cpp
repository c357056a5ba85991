// Art by family, in one small dispatch: an element is skipped (definitions, editor data, our own page), left
// out with a warning (text, images, elements the document holds nothing like), a copy of another
// (use_elements.cpp), a group of the art its children make, or a shape (shapes.cpp). The art outside <defs> goes
// into the layer, and the current fill is taken from the shape it names.
#include "read_context.hpp"

#include <algorithm>
#include <iterator>

#include "hostapi/ai_style.h"

#ifdef SIMHOST_HAVE_PUGIXML

namespace simhost::svg::detail {

DrawDepth::DrawDepth(ReadContext& context) : context_(context) {
    if (++context_.drawDepth > kMaxDrawDepth) {
        // The file's own nesting is refused at kMaxNesting before any art is drawn: only copies of copies
        // of <use> elements come here.
        context_.drawDepth = 0;
        context_.fail("its <use> elements copy each other deeper than " + std::to_string(kMaxDrawDepth) +
                      " levels");
    }
}

// The element as document art (a path, or a group for groups and for paths of several subpaths), or 0
// when it draws nothing the document can hold.
ObjectId convert(ReadContext& context, pugi::xml_node node, const Affine& toArtwork, const Style& parent,
                 bool insideSwatch) {
    std::string kind = localName(node.name());
    if (kind == "title" || kind == "desc" || kind == "metadata" || kind == "defs" || kind == "pattern" ||
        kind == "linearGradient" || kind == "radialGradient" || kind == "symbol" || kind == "marker" ||
        kind == "clipPath" || kind == "mask" || kind == "filter" || kind == "script" || kind == "style" ||
        kind == "sodipodi:namedview" || kind.starts_with("inkscape:") || kind.starts_with("sodipodi:"))
        return 0;
    if (node.attribute("data-tesselwright").value() == std::string_view("page"))
        return 0;  // the white paper of our own pictures, not art
    if (kind == "text") {
        context.leave("text", "text element", "text elements", "the document holds no text");
        return 0;
    }
    if (kind == "image") {
        context.leave("image", "image", "images", "the document holds no pictures");
        return 0;
    }
    DrawDepth depth(context);
    countCopy(context);
    Style style = styleOf(context, node, parent);
    if (style.hidden)
        return 0;
    Affine m = toArtwork * ownTransform(context, node);
    ObjectId made = 0;
    bool isShape = false;
    if (kind == "use") {
        made = useArt(context, node, m, style, insideSwatch);
    } else if (kind == "g" || kind == "a" || kind == "switch" || kind == "svg") {
        if (kind == "svg")
            m = m * Affine::translate(lengthOf(context, node, "x", context.viewportWidth),
                                      lengthOf(context, node, "y", context.viewportHeight));
        std::vector<ObjectId> children;
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element)
                if (ObjectId id = convert(context, child, m, style, insideSwatch))
                    children.push_back(id);
        if (!children.empty()) {
            made = context.result.document.addGroup(std::move(children));
            context.result.document.art(made)->opacity = static_cast<float>(style.opacity);
        }
    } else {
        static const char* const kShapes[] = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"};
        if (std::find(std::begin(kShapes), std::end(kShapes), kind) == std::end(kShapes)) {
            context.leave("element " + kind, "<" + kind + "> element", "<" + kind + "> elements",
                          "the document holds no such thing");
            return 0;
        }
        made = shapeArt(context, node, kind, toArtwork, m, style, insideSwatch);
        isShape = true;
    }
    if (made != 0 && !style.clipPath.empty() && !clipPassesOver(context, style.clipPath, m, made, insideSwatch) &&
        !clipIntoShape(context, style.clipPath, m, made))
        context.leave("clip", "clip path", "clip paths", "drawn unclipped");
    // A shape's blend mode goes into its paint fields (shapes.cpp); groups and copies have none to hold one.
    if (made != 0 && style.blendMode != kAINormalBlendMode && !isShape)
        context.leave("group blend", "blend mode of a group or a copy", "blend modes of groups and copies",
                      "the document's groups have none; drawn normally");
    return made;
}

void topLevel(ReadContext& context, pugi::xml_node root, const Affine& m, const Style& parent) {
    Style style = styleOf(context, root, parent);
    for (pugi::xml_node child : root.children())
        if (child.type() == pugi::node_element)
            if (ObjectId id = convert(context, child, kFlip * m, style, false))
                context.result.document.addToLayer(id);
}

void setCurrentFill(ReadContext& context) {
    AIPathStyle current = Document::fillStyle(Document::none());
    current.fillPaint = kASFalse;
    current.stroke = Document::strokeStyle(Document::none(), 1.0f);
    ObjectId chosen = context.firstPatternShape;
    if (!context.options.currentId.empty()) {
        chosen = 0;
        auto found = context.ids.find(context.options.currentId);
        if (found == context.ids.end())
            context.fail("it has no element with the id " + inQuotes(context.options.currentId) +
                         " (given with --current)");
        for (auto& [node, art] : context.shapes)
            if (node == found->second)
                chosen = art;
        if (chosen == 0)
            context.fail("the element " + inQuotes(context.options.currentId) +
                         " (given with --current) is no shape of the document's art outside <defs>");
    }
    if (chosen != 0) {
        const Art* art = context.result.document.art(chosen);
        while (art != nullptr && art->kind == ArtKind::Group && !art->children.empty())
            art = context.result.document.art(art->children.front());
        if (art != nullptr)
            current = art->pathStyle;
    }
    context.result.document.setCurrentPathStyle(current);
}

}  // namespace simhost::svg::detail

#endif
