/*
 * Resolves a typed name against a list in three rounds of falling strictness: exact text, then
 * equal once leading spaces are dropped, then equal after also folding case. The first two rounds
 * stop at the first hit, so only the case-folded round can return several positions.
 */
#include <algorithm>
#include <string>

#include "core/text.hpp"
#include "user.hpp"

namespace simhost {

namespace {

// Drops spaces only, not tabs; a text of nothing but spaces becomes empty.
std::string withoutLeadingSpaces(std::string_view text) {
    std::size_t begin = text.find_first_not_of(' ');
    return begin == std::string_view::npos ? std::string() : std::string(text.substr(begin));
}

std::string folded(std::string_view text) {
    return lower(withoutLeadingSpaces(text));
}

}  // namespace

NameMatch matchName(const std::vector<std::string>& names, std::string_view wanted) {
    auto firstWhere = [&](auto fits) -> NameMatch {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (fits(names[i]))
                return {{i}};
        return {};
    };
    if (NameMatch exact = firstWhere([&](const std::string& name) { return name == wanted; }); !exact.fits.empty())
        return exact;
    const std::string spaced = withoutLeadingSpaces(wanted);
    if (NameMatch near = firstWhere([&](const std::string& name) { return withoutLeadingSpaces(name) == spaced; });
        !near.fits.empty())
        return near;
    NameMatch loose;
    const std::string key = folded(wanted);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (folded(names[i]) == key)
            loose.fits.push_back(i);
    return loose;
}

}  // namespace simhost
