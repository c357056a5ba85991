#pragma once

#include <string>
#include <string_view>

namespace simhost::render {

// Text as it may stand in an XML attribute value in double quotes or between tags: '&', '<', '>' and '"'
// become entities, everything else (UTF-8 bytes included) stays as it is.
std::string xmlEscaped(std::string_view text);

}  // namespace simhost::render
