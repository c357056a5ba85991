// Style sheets: their rules read and indexed (style_sheets.hpp), the <style> elements of the file gathered,
// and the declarations of the rules that match an element, in the order CSS gives them precedence.
#include "style_sheets.hpp"

#include <algorithm>
#include <cctype>

#include "read_context.hpp"
#include "syntax_detail.hpp"

namespace simhost::svg::detail {

namespace {

// Letters, digits, '-', '_' and any byte from 0x80 up, so UTF-8 names pass whole. Escapes are not
// read.
bool nameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// One selector ("g > rect.a#b"); false for what this reader does not match.
bool parseSelector(std::string_view text, SheetSelector& out) {
    // Each turn of the loop skips whitespace, then reads either a '>' combinator or one compound
    // part: an optional tag or '*', followed by classes and ids.
    std::size_t pos = 0;
    bool childOf = false;
    unsigned ids = 0, classes = 0, names = 0;
    while (true) {
        bool spaced = false;
        while (pos < text.size() && isSpace(text[pos]))
            ++pos, spaced = true;
        // A '>' with no part before it, or two '>' in a row ("> a", "a > > b"), is refused.
        if (pos < text.size() && text[pos] == '>') {
            if (out.parts.empty() || childOf)
                return false;
            childOf = true;
            ++pos;
            continue;
        }
        if (pos >= text.size())
            break;
        if (!out.parts.empty() && !spaced && !childOf)
            return false;  // two parts with nothing between: something this reader does not know
        CompoundSelector part;
        part.childOf = childOf;
        childOf = false;
        // Neither '*' nor a tag, as in ".a", leaves the tag empty, which matches any element. '*'
        // adds nothing to specificity.
        if (text[pos] == '*') {
            ++pos;
        } else if (nameCharacter(text[pos])) {
            std::size_t start = pos;
            while (pos < text.size() && nameCharacter(text[pos]))
                ++pos;
            part.tag = text.substr(start, pos - start);
            ++names;
        }
        // Every class is kept. If there are two '#', the last id is kept, but each one is counted.
        while (pos < text.size() && (text[pos] == '.' || text[pos] == '#')) {
            char kind = text[pos++];
            std::size_t start = pos;
            while (pos < text.size() && nameCharacter(text[pos]))
                ++pos;
            if (pos == start)
                return false;
            std::string name(text.substr(start, pos - start));
            if (kind == '#') {
                part.id = std::move(name);
                ++ids;
            } else {
                part.classes.push_back(std::move(name));
                ++classes;
            }
        }
        // Any character other than whitespace or '>' after a part refuses the whole selector.
        if (pos < text.size() && !isSpace(text[pos]) && text[pos] != '>')
            return false;  // a pseudo-class, an attribute selector, a sibling combinator ...
        out.parts.push_back(std::move(part));
    }
    // A trailing combinator such as "a >" is refused.
    if (out.parts.empty() || childOf)
        return false;
    // Ten bits per count, with ids above classes above names. Each count is capped at 1023 so it
    // cannot carry into the field above. Worked example: "g > rect.a#b" has ids 1, classes 1,
    // names 2, giving 1<<20 | 1<<10 | 2 = 1049602.
    auto digit = [](unsigned n) { return std::min(n, 1023u); };
    out.specificity = digit(ids) << 20 | digit(classes) << 10 | digit(names);
    return true;
}

// Passes over an at-rule from its "@": to its ";" or over its block, braces within counted.
std::size_t skipAtRule(std::string_view text, std::size_t pos) {
    // Worked example: "@import x;" ends just after its ';'. A rule that meets neither ';' nor '{'
    // returns past the end, which ends the caller's loop.
    while (pos < text.size() && text[pos] != ';' && text[pos] != '{')
        ++pos;
    if (pos >= text.size() || text[pos] == ';')
        return pos + 1;
    // Braces are counted, so "@media { a { } }" is passed over up to its outer '}'. An unclosed
    // block runs to the end.
    int depth = 0;
    for (; pos < text.size(); ++pos) {
        if (text[pos] == '{')
            ++depth;
        else if (text[pos] == '}' && --depth == 0)
            return pos + 1;
    }
    return pos;
}

// Each selector is filed under one key only, taken from its last part: its id, else its first
// class, else its tag, else under any element. sheetDeclarations looks an element up under its id,
// each of its classes and its tag, and matches then checks the whole selector.
void index(StyleSheet& sheet, std::size_t at) {
    const CompoundSelector& last = sheet.selectors[at].parts.back();
    if (!last.id.empty())
        sheet.byId[last.id].push_back(at);
    else if (!last.classes.empty())
        sheet.byClass[last.classes.front()].push_back(at);
    else if (!last.tag.empty())
        sheet.byTag[last.tag].push_back(at);
    else
        sheet.anyElement.push_back(at);
}

}  // namespace

// Returns false only once the selector limit is reached; unreadable selectors are counted, not
// fatal.
bool addStyleSheet(StyleSheet& sheet, std::string_view source) {
    // A comment between selectors still parts them.
    const std::string text = withoutCssComments(source, " ");
    std::size_t pos = 0;
    while (pos < text.size()) {
        // This skipping happens only at the start of a rule, not inside selectors.
        while (pos < text.size() &&
               (isSpace(text[pos]) || text[pos] == '<' || text[pos] == '!' || text[pos] == '-'))
            ++pos;  // and the "<!--" "-->" old sheets hid themselves in
        if (pos >= text.size())
            break;
        if (text[pos] == '@') {
            ++sheet.atRules;
            pos = skipAtRule(text, pos);
            continue;
        }
        // Selectors run up to the first '{' and declarations up to the next '}', so braces inside
        // a block are not nested. An unclosed block runs to the end of the text.
        std::size_t open = text.find('{', pos);
        if (open == std::string::npos)
            break;
        std::size_t close = text.find('}', open + 1);
        std::string_view selectors = std::string_view(text).substr(pos, open - pos);
        std::string_view declarations =
            std::string_view(text).substr(open + 1, (close == std::string::npos ? text.size() : close) - open - 1);
        pos = close == std::string::npos ? text.size() : close + 1;
        // Every selector of the rule gets this index. The block is pushed only when at least one
        // selector was kept, so an index always names the block that follows.
        std::size_t block = sheet.blocks.size();
        bool used = false;
        // The selector list is split at commas; empty pieces, as in "a,,b", are skipped.
        while (!selectors.empty()) {
            std::size_t comma = selectors.find(',');
            std::string_view one = selectors.substr(0, comma);
            selectors = comma == std::string_view::npos ? std::string_view() : selectors.substr(comma + 1);
            if (trim(one).empty())
                continue;
            SheetSelector selector;
            if (!parseSelector(trim(one), selector)) {
                ++sheet.unsupportedSelectors;
                continue;
            }
            if (sheet.selectors.size() >= kMaxSheetSelectors)
                return false;
            // The position in the sheet breaks ties of specificity, so a later rule wins.
            selector.order = sheet.selectors.size();
            selector.block = block;
            sheet.selectors.push_back(std::move(selector));
            index(sheet, sheet.selectors.size() - 1);
            used = true;
        }
        if (used)
            sheet.blocks.push_back(parseDeclarationBlock(declarations));
    }
    return true;
}

#ifdef SIMHOST_HAVE_PUGIXML

namespace {

// The tag is compared with the localName of the element's name; the id must match exactly.
bool matchesPart(const CompoundSelector& part, pugi::xml_node node) {
    if (!part.tag.empty() && localName(node.name()) != part.tag)
        return false;
    if (!part.id.empty() && part.id != node.attribute("id").value())
        return false;
    if (part.classes.empty())
        return true;
    std::string_view classes = node.attribute("class").value();
    // Each wanted class must appear as a whole whitespace-separated word: class="ab c" matches .c
    // but not .a.
    for (const std::string& wanted : part.classes) {
        bool found = false;
        for (std::size_t pos = 0; pos < classes.size() && !found;) {
            while (pos < classes.size() && isSpace(classes[pos]))
                ++pos;
            std::size_t end = pos;
            while (end < classes.size() && !isSpace(classes[end]))
                ++end;
            found = classes.substr(pos, end - pos) == wanted;
            pos = end;
        }
        if (!found)
            return false;
    }
    return true;
}

// Whether the selector matches the element, `line` holding it and its ancestors (the element first). Each
// part is tried on each ancestor once: reach[j] says whether the parts so far match with the last of them on
// line[j], so a selector of many descendant parts costs parts × depth, not a search of every way to place them.
bool matches(const SheetSelector& selector, const std::vector<pugi::xml_node>& line, std::size_t& work) {
    const std::size_t parts = selector.parts.size(), depth = line.size();
    // Work is counted before any test, including the single-part case, and summed over every call.
    work += parts * depth;
    if (parts == 1)
        return matchesPart(selector.parts.front(), line[0]);
    std::vector<char> reach(depth, 0), next(depth, 0);
    // The first part is tried only on ancestors (j from 1), since index 0 is the element and only
    // the last part may land there.
    for (std::size_t j = 1; j < depth; ++j)
        reach[j] = matchesPart(selector.parts.front(), line[j]);
    for (std::size_t i = 1; i < parts; ++i) {
        const CompoundSelector& part = selector.parts[i];
        const bool last = i + 1 == parts;
        bool below = false;  // some ancestor above j matches the parts so far
        // The walk runs from the outermost ancestor down. `placed` reads `below` before reach[j]
        // is added, so it only counts ancestors strictly above j. A child part instead needs the
        // parent, reach[j+1]. Worked example: "g rect" on [rect, g, svg] gives reach [0,1,0], then
        // at j 0 below is true and rect matches.
        for (std::size_t j = depth; j-- > 0;) {
            bool placed = part.childOf ? j + 1 < depth && reach[j + 1] : below;
            below = below || reach[j];
            next[j] = placed && (last ? j == 0 : j > 0) && matchesPart(part, line[j]);
        }
        reach.swap(next);
    }
    return reach[0] != 0;
}

}  // namespace

// A depth-first walk over the whole tree, with <style> elements found at any depth. A <style>'s
// own children are not descended into.
void readStyleSheets(ReadContext& context, pugi::xml_node root) {
    std::vector<pugi::xml_node> stack{root};
    while (!stack.empty()) {
        pugi::xml_node node = stack.back();
        stack.pop_back();
        if (localName(node.name()) == "style") {
            std::string_view type = node.attribute("type").value();
            // Only an absent type or "text/css" is read.
            if (!type.empty() && type != "text/css") {
                context.leave("style type", "style sheet in a language other than CSS",
                              "style sheets in languages other than CSS", "their rules are not applied");
                continue;
            }
            std::string text;
            // Text and CDATA children are joined, so a sheet split between them is read as one.
            for (pugi::xml_node part : node.children())
                if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata)
                    text += part.value();
            if (!addStyleSheet(context.sheet, text))
                context.fail("its style sheets hold more than " + std::to_string(kMaxSheetSelectors) +
                             " selectors, far more than a document of swatches needs");
            continue;
        }
        // Children pushed last to first, so that the sheets are read in the order of the file.
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
            if (child.type() == pugi::node_element)
                stack.push_back(child);
    }
    // Counts are summed over all sheets, so each kind of loss is reported once.
    if (context.sheet.unsupportedSelectors > 0)
        context.leave("selector", "style rule whose selector this reader does not match",
                      "style rules whose selectors this reader does not match",
                      "they apply to nothing; element, class and id selectors are read",
                      context.sheet.unsupportedSelectors);
    if (context.sheet.atRules > 0)
        context.leave("at-rule", "at-rule of a style sheet (@media, @import ...)",
                      "at-rules of style sheets (@media, @import ...)", "passed over", context.sheet.atRules);
}

std::vector<const StyleDeclaration*> sheetDeclarations(ReadContext& context, pugi::xml_node node) {
    std::vector<const StyleDeclaration*> out;
    const StyleSheet& sheet = context.sheet;
    if (sheet.empty())
        return out;
    // Candidates are selector positions taken from the indexes under the element's id, each class,
    // its tag and the any-element list.
    std::vector<std::size_t> candidates;
    auto take = [&](const auto& map, const std::string& key) {
        auto found = map.find(key);
        if (found != map.end())
            candidates.insert(candidates.end(), found->second.begin(), found->second.end());
    };
    if (const char* id = node.attribute("id").value(); *id != 0)
        take(sheet.byId, id);
    std::string_view classes = node.attribute("class").value();
    for (std::size_t pos = 0; pos < classes.size();) {
        while (pos < classes.size() && isSpace(classes[pos]))
            ++pos;
        std::size_t end = pos;
        while (end < classes.size() && !isSpace(classes[end]))
            ++end;
        if (end > pos)
            take(sheet.byClass, std::string(classes.substr(pos, end - pos)));
        pos = end;
    }
    take(sheet.byTag, localName(node.name()));
    candidates.insert(candidates.end(), sheet.anyElement.begin(), sheet.anyElement.end());
    if (candidates.empty())
        return out;
    // Sorted by position and made unique, since a class listed twice ("a a") fetches the same
    // selectors twice.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::vector<pugi::xml_node> line;
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
        line.push_back(n);
    std::vector<const SheetSelector*> matched;
    for (std::size_t at : candidates)
        if (matches(sheet.selectors[at], line, context.sheetWork))
            matched.push_back(&sheet.selectors[at]);
    // sheetWork adds up over every element read. The limit is checked after this element's
    // matching, so it ends the read once the file's total passes it.
    if (context.sheetWork > kMaxSheetWork)
        context.fail("its style sheets would take too long to apply: their selectors are tried more than " +
                     std::to_string(kMaxSheetWork) + " times on its elements");
    // Later and more specific rules win; the caller applies the declarations in this order.
    std::stable_sort(matched.begin(), matched.end(), [](const SheetSelector* a, const SheetSelector* b) {
        return a->specificity != b->specificity ? a->specificity < b->specificity : a->order < b->order;
    });
    // The pointers point into context.sheet's blocks. Declarations are appended in rising
    // precedence, and styleOf's overwriting then lets the last one win.
    for (const SheetSelector* s : matched)
        for (const StyleDeclaration& d : sheet.blocks[s->block])
            out.push_back(&d);
    return out;
}

#endif

}  // namespace simhost::svg::detail
