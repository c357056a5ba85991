#include "document_checks.hpp"

namespace simhost::validate {

std::string firstDifference(const nlohmann::json& a, const nlohmann::json& b, const std::string& path) {
    if (a.type() != b.type())
        return path.empty() ? "the whole document" : path;
    if (a.is_object()) {
        for (const auto& [key, value] : a.items()) {
            std::string here = path.empty() ? key : path + "." + key;
            if (!b.contains(key))
                return here;
            if (value != b[key])
                return firstDifference(value, b[key], here);
        }
        for (const auto& [key, value] : b.items())
            if (!a.contains(key))
                return path.empty() ? key : path + "." + key;
    } else if (a.is_array()) {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
                return firstDifference(a[i], b[i], path + "[" + std::to_string(i) + "]");
        if (a.size() != b.size())
            return path + " (" + std::to_string(a.size()) + " entries before, " + std::to_string(b.size()) +
                   " after)";
    }
    return path;
}

std::vector<std::string> checkDocumentUnchanged(const nlohmann::json& before, const nlohmann::json& after,
                                                const std::string& when) {
    auto contents = [](nlohmann::json document) {
        if (document.is_object()) {
            document.erase("views");
            document.erase("redraws");
        }
        return document;
    };
    nlohmann::json a = contents(before), b = contents(after);
    if (a == b)
        return {};
    return {"after " + when + " the document differs from before it at " + firstDifference(a, b)};
}

}  // namespace simhost::validate
