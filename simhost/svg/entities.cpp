// The internal entities of the document type, expanded in attributes, within the nesting and size limits.
#include "read_context.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>

#ifdef SIMHOST_HAVE_PUGIXML

namespace simhost::svg::detail {

namespace {

bool referenceName(std::string_view name) {
    if (name.empty())
        return false;
    auto nameCharacter = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-' || c == '.' ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    if (name[0] == '#' || std::isdigit(static_cast<unsigned char>(name[0])) || name[0] == '-' || name[0] == '.')
        return name[0] == '#' && name.size() > 1 && std::all_of(name.begin() + 1, name.end(), [](char c) {
                   return std::isalnum(static_cast<unsigned char>(c));
               });
    return std::all_of(name.begin(), name.end(), nameCharacter);
}

bool appendPredefined(std::string_view name, std::string& out) {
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

// The <!ENTITY name "text"> declarations of the internal subset; parameter entities (%) and external ones
// are passed over.
void declareEntities(ReadContext& context, std::string_view doctype) {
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
        context.entities.emplace(std::move(name), std::string(doctype.substr(pos + 1, close - pos - 1)));
        pos = close + 1;
    }
}

// Appends `text` with the references to declared entities replaced by their text, and inside an entity's
// text also character references and the five predefined entities. Entities may refer to others, but not
// ever deeper, and all the expanded text together stays within the size limit of a file, however the
// entities multiply each other.
void expandReferences(ReadContext& context, std::string_view text, std::string& out, int depth, bool& unknown) {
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
        if (auto found = context.entities.find(std::string(name)); found != context.entities.end()) {
            if (depth >= kDeepest)
                context.fail("its entities refer to each other more than " + std::to_string(kDeepest) + " deep");
            expandReferences(context, found->second, out, depth + 1, unknown);
        } else if (depth > 0 && !appendPredefined(name, out)) {
            unknown = true;
            out.append(text.substr(i, semicolon - i + 1));
        } else if (depth == 0) {
            unknown = unknown || !name.starts_with("#");
            out.append(text.substr(i, semicolon - i + 1));
        }
        context.expandedBytes += out.size() - before;
        if (context.expandedBytes > kMaxDocumentBytes)
            context.fail("its entities expand to more than 50 MiB of text");
        i = semicolon;
    }
}

}  // namespace

// Some editors write styles as internal entities of the document type (<!ENTITY st0 "fill:#FF0000;">,
// style="&st0;"); the XML reader leaves the references as they are, so they are expanded here, in
// attributes. Only text declared in the file itself is expanded: an external entity (SYSTEM or PUBLIC)
// names another file, and reading it would hand any file of this machine to whoever wrote the document.
void expandEntities(ReadContext& context) {
    for (pugi::xml_node node : context.xml.children())
        if (node.type() == pugi::node_doctype)
            declareEntities(context, node.value());
    std::vector<pugi::xml_node> stack{context.xml.document_element()};
    while (!stack.empty()) {
        pugi::xml_node node = stack.back();
        stack.pop_back();
        for (pugi::xml_attribute attribute : node.attributes()) {
            std::string_view value = attribute.value();
            if (value.find('&') == std::string_view::npos)
                continue;
            std::string expanded;
            bool unknown = false;
            expandReferences(context, value, expanded, 0, unknown);
            if (unknown)
                context.leave("entity", "attribute that refers to an entity not declared in the file",
                              "attributes that refer to entities not declared in the file", "read as written");
            if (expanded != value)
                attribute.set_value(expanded.c_str());
        }
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element)
                stack.push_back(child);
    }
}

}  // namespace simhost::svg::detail

#endif
