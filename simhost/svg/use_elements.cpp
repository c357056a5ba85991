// <use>: the element it names, drawn again where the <use> stands. cairo writes every pattern this way (the
// tile is a <g> in <defs>, the pattern holds only a <use> of it), and editors write symbols so.
//
// A copy inherits the properties of the <use>, not of the place the original stands in, and is drawn in the
// <use>'s user space moved by its x and y. References may lead to other <use> elements, so the copies are
// bounded twice: a <use> met again while it is being copied is a loop, refused with the ids it runs through,
// and all copies together stay within a count of elements, so that a few lines of <use> elements that each
// copy ten of the next cannot make billions of shapes.
#include <algorithm>

#include "read_context.hpp"

#ifdef SIMHOST_HAVE_PUGIXML

namespace simhost::svg::detail {

namespace {

std::string idText(pugi::xml_node node) {
    std::string id = node.attribute("id").value();
    return id.empty() ? "<" + std::string(node.name()) + "> without an id" : inQuotes(id);
}

[[noreturn]] void refuseLoop(ReadContext& context, pugi::xml_node use) {
    auto first = std::find(context.useStack.begin(), context.useStack.end(), use.internal_object());
    std::string chain;
    for (auto it = first; it != context.useStack.end(); ++it)
        chain += (chain.empty() ? "" : " → ") + idText(pugi::xml_node(*it));
    context.fail("its <use> element " + idText(use) + " refers to itself" +
                 (context.useStack.end() - first > 1 ? " through others (" + chain + " → " + idText(use) + ")"
                                                     : " (through " + inQuotes(hrefOf(use)) + ")") +
                 "; a copy cannot hold itself");
}

// A <symbol> drawn by a <use>: its children in a viewport of the <use>'s width and height (the whole
// viewport when they are not given), its viewBox fitted into it.
ObjectId symbolArt(ReadContext& context, pugi::xml_node use, pugi::xml_node symbol, const Affine& m,
                   const Style& style, bool insideSwatch) {
    Style own = styleOf(context, symbol, style);
    if (own.hidden)
        return 0;
    Affine place = m;
    std::vector<double> vb = parseNumberList(symbol.attribute("viewBox").value());
    if (vb.size() == 4 && vb[2] > 0 && vb[3] > 0) {
        double width = lengthOf(context, use, "width", context.viewportWidth,
                                lengthOf(context, symbol, "width", context.viewportWidth, context.viewportWidth));
        double height =
            lengthOf(context, use, "height", context.viewportHeight,
                     lengthOf(context, symbol, "height", context.viewportHeight, context.viewportHeight));
        if (width > 0 && height > 0)
            place = place * viewBoxTransform(vb, width, height, symbol.attribute("preserveAspectRatio").value());
    }
    std::vector<ObjectId> children;
    for (pugi::xml_node child : symbol.children())
        if (child.type() == pugi::node_element)
            if (ObjectId id = convert(context, child, place, own, insideSwatch))
                children.push_back(id);
    if (children.empty())
        return 0;
    ObjectId group = context.result.document.addGroup(std::move(children));
    context.result.document.art(group)->opacity = static_cast<float>(own.opacity);
    return group;
}

}  // namespace

void countCopy(ReadContext& context) {
    if (context.useStack.empty())
        return;
    if (++context.copiedElements > kMaxCopiedElements)
        context.fail("its <use> elements copy more than " + std::to_string(kMaxCopiedElements) +
                     " elements, far more than a document of swatches needs (they copy each other over and "
                     "over)");
}

ObjectId useArt(ReadContext& context, pugi::xml_node use, const Affine& m, const Style& style, bool insideSwatch) {
    std::string href = hrefOf(use);
    auto target = href.starts_with("#") ? context.ids.find(href.substr(1)) : context.ids.end();
    if (target == context.ids.end()) {
        context.leave("broken use", "<use> that refers to nothing in the file",
                      "<use> elements that refer to nothing in the file", "they draw nothing");
        return 0;
    }
    if (std::find(context.useStack.begin(), context.useStack.end(), use.internal_object()) !=
        context.useStack.end())
        refuseLoop(context, use);
    Affine place = m * Affine::translate(lengthOf(context, use, "x", context.viewportWidth),
                                         lengthOf(context, use, "y", context.viewportHeight));
    context.useStack.push_back(use.internal_object());
    pugi::xml_node original = target->second;
    ObjectId made = localName(original.name()) == "symbol"
                        ? symbolArt(context, use, original, place, style, insideSwatch)
                        : convert(context, original, place, style, insideSwatch);
    context.useStack.pop_back();
    if (made != 0) {
        // The <use> is a group of one, which carries its own opacity over the copy's.
        if (style.opacity < 1) {
            made = context.result.document.addGroup({made});
            context.result.document.art(made)->opacity = static_cast<float>(style.opacity);
        }
        if (!insideSwatch)
            context.shapes.emplace_back(use, made);
    }
    return made;
}

}  // namespace simhost::svg::detail

#endif
