// Patterns' href chains: the attributes and the children a pattern takes from the patterns it names, loops
// not followed, and patterns that only borrow another's tile under a transform of their own.
#include "read_context.hpp"

#include <cmath>
#include <unordered_set>

#ifdef SIMHOST_HAVE_PUGIXML

namespace simhost::svg::detail {

namespace {

bool sameTile(const PatternDef& a, const PatternDef& b) {
    for (const char* name :
         {"x", "y", "width", "height", "patternUnits", "patternContentUnits", "viewBox", "preserveAspectRatio"}) {
        std::string va = patternAttribute(a, name), vb = patternAttribute(b, name);
        if (va == vb)
            continue;
        auto na = parseNumber(va), nb = parseNumber(vb);
        if (!na || !nb || std::abs(*na - *nb) > 1e-9)
            return false;
    }
    return true;
}

}  // namespace

// Follows the href chain of a pattern: attributes and content come from the nearest pattern that has them.
void resolvePattern(ReadContext& context, const std::string& id) {
    std::vector<PatternDef*> chain;
    std::unordered_set<std::string> seen;
    PatternDef* at = &context.patterns.at(id);
    while (at != nullptr && !at->resolved) {
        if (!seen.insert(at->id).second) {
            // As with a reference to nothing, the loop is not followed: each pattern in it keeps what it
            // holds itself, so one broken chain does not cost the file its other patterns.
            std::string loop;
            for (PatternDef* p : chain)
                loop += (loop.empty() ? "" : " → ") + inQuotes(nameOf(p->node, p->id));
            loop += " → " + inQuotes(nameOf(at->node, at->id));
            context.leave("pattern loop", "loop of patterns referring to each other (" + loop + ")",
                          "loops of patterns referring to each other", "not followed");
            at = nullptr;
            break;
        }
        chain.push_back(at);
        std::string href = hrefOf(at->node);
        if (href.empty()) {
            at = nullptr;
            break;
        }
        std::string target = href.starts_with("#") ? href.substr(1) : href;
        auto found = context.patterns.find(target);
        if (!href.starts_with("#") || found == context.patterns.end()) {
            // As viewers do, the reference is ignored: the pattern has what it holds itself.
            context.leave("missing pattern", "reference to a pattern that is not in the file",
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
        p.name = nameOf(p.node, "Pattern " + std::to_string(context.swatchCount + 1));
        p.resolved = true;
    }
}

std::string patternAttribute(const PatternDef& p, std::string_view name, const std::string& otherwise) {
    for (std::size_t k = 0; k < kInherited.size(); ++k)
        if (name == kInherited[k])
            return p.attributes[k] != nullptr ? std::string(p.attributes[k]) : otherwise;
    return otherwise;
}

Affine transformOf(ReadContext& context, const PatternDef& p) {
    std::string text = patternAttribute(p, "patternTransform");
    if (text.empty())
        return {};
    TransformResult t = parseTransform(text);
    if (!t.error.empty())
        context.fail("the patternTransform of the pattern " + inQuotes(p.name) + " cannot be read: " + t.error);
    return t.matrix;
}

// A pattern that only borrows another's tile under a transform of its own is that swatch, filled
// differently: editors make one of those for every shape they fill.
const PatternDef* borrowedFrom(ReadContext& context, const PatternDef& p) {
    if (p.ownChildren || !p.content)
        return nullptr;
    const PatternDef& root = context.patterns.at(context.byNode.at(p.content.internal_object()));
    return sameTile(p, root) ? &root : nullptr;
}

}  // namespace simhost::svg::detail

#endif
