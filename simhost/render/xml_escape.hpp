#pragma once

#include <string>
#include <string_view>

namespace simhost::render {

// Text as it may stand in an XML attribute value in double quotes or between tags, reading back as the same
// text: '&', '<', '>' and '"' become entities, a tab, line feed or carriage return a character reference;
// everything else (UTF-8 bytes included) stays as it is.
std::string xmlEscaped(std::string_view text);

}  // namespace simhost::render
