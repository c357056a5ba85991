#pragma once

// Reading a person's SVG file into a document: every <pattern> becomes a pattern swatch, in the order of
// the file, and the art outside <defs> becomes the document's art. What the document model cannot hold is
// left out and named in the warnings; what cannot be read at all is an InputError, and no half-read
// document is handed on.

#include <filesystem>
#include <string>
#include <string_view>

#include "read_options.hpp"

namespace simhost::svg {

// Both throw simhost::InputError with a sentence that names the file (or `sourceName`).
ReadResult readSvgFile(const std::filesystem::path& file, const ReadOptions& options = {});
ReadResult readSvgText(std::string_view text, const std::string& sourceName, const ReadOptions& options = {});

}  // namespace simhost::svg
