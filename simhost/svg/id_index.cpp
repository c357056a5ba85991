// The index of the file, made in one walk: ids, the patterns in file order (a pattern without an id is named
// by its place), and the first element that fills with each reference.
#include "read_context.hpp"

#ifdef SIMHOST_HAVE_PUGIXML

namespace simhost::svg::detail {

namespace {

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

}  // namespace

// Ids, patterns in document order, and the first element that fills with each reference.
void indexDocument(ReadContext& context, pugi::xml_node node) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const char* id = child.attribute("id").value();
        if (*id != 0)
            context.ids.emplace(id, child);
        if (localName(child.name()) == "pattern") {
            std::string key = *id != 0 ? std::string(id) : "#" + std::to_string(context.patternOrder.size() + 1);
            if (!context.patterns.count(key)) {
                PatternDef def;
                def.node = child;
                def.id = key;
                context.patterns.emplace(key, def);
                context.byNode.emplace(child.internal_object(), key);
                context.patternOrder.push_back(key);
            }
        }
        for (const std::string& target : fillReferences(child))
            context.referrers.emplace(target, child);
        indexDocument(context, child);
    }
}

}  // namespace simhost::svg::detail

#endif
