// The file as pugixml parses it, refused when it is no XML or nested too deep, and the small questions every
// stage asks of an element: its SVG name, the name a person gave it, the element it links to, and how a
// message names it.
#include "read_context.hpp"

#include <algorithm>
#include "core/text.hpp"

#ifdef SIMHOST_HAVE_PUGIXML

namespace simhost::svg::detail {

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

namespace {

bool drawableChild(pugi::xml_node child) {
    if (child.type() != pugi::node_element)
        return false;
    std::string n = localName(child.name());
    return n != "title" && n != "desc" && n != "metadata";
}

}  // namespace

bool hasElementChildren(pugi::xml_node node) {
    for (pugi::xml_node child : node.children())
        if (drawableChild(child))
            return true;
    return false;
}

void parseXml(ReadContext& context, std::string_view text) {
    pugi::xml_parse_result parsed = context.xml.load_buffer(
        text.data(), text.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_auto);
    if (parsed)
        return;
    auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, parsed.offset));
    offset = std::min(offset, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n')
            ++line, column = 1;
        else
            ++column;
    }
    context.fail("it is not XML: " + std::string(parsed.description()) + " at line " + std::to_string(line) +
                 ", column " + std::to_string(column));
}

void checkNesting(ReadContext& context, pugi::xml_node root) {
    // Walked without recursion, so that a hostile file cannot exhaust the stack before it is refused.
    std::vector<std::pair<pugi::xml_node, int> > stack{{root, 1}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (depth > kMaxNesting)
            context.fail("its elements are nested deeper than " + std::to_string(kMaxNesting) + " levels");
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element)
                stack.emplace_back(child, depth + 1);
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

std::string describe(const ReadContext& context, pugi::xml_node node) {
    std::string id = node.attribute("id").value();
    std::string text = "<" + std::string(node.name()) + ">";
    if (!id.empty())
        text += " " + inQuotes(id);
    if (!context.currentSwatch.empty())
        text += " in the pattern " + inQuotes(context.currentSwatch);
    return text;
}

}  // namespace simhost::svg::detail

#endif
