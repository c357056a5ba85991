#pragma once

// The page's files, compiled into the program from simhost/playground/web/ (see its CMakeLists.txt), so
// that the program serves its page wherever it is installed and nothing on disk can change it.

#include <span>
#include <string_view>

namespace simhost::playground {

struct WebFile {
    std::string_view name;  // "index.html"
    std::string_view contentType;
    std::string_view content;
};

std::span<const WebFile> webFiles();

}  // namespace simhost::playground
