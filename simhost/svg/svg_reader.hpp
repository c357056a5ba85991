#pragma once

// Reading a person's SVG file into a document: every <pattern> becomes a pattern swatch, in the order of
// the file, and the art outside <defs> becomes the document's art. What the document model cannot hold is
// left out and named in the warnings; what cannot be read at all is an InputError, and no half-read
// document is handed on.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.hpp"

namespace simhost::svg {

struct ReadOptions {
    // The id of the element whose fill is the document's current fill ("Use swatch" takes its pattern).
    // Empty: the first top-level shape filled with a pattern, else no fill.
    std::string currentId;
};

struct ReadResult {
    Document document;
    std::vector<std::string> warnings;  // one sentence per kind of thing left out, with its count
};

// Files larger than this are refused before they are read.
constexpr std::uintmax_t kMaxDocumentBytes = 50u * 1024u * 1024u;
// What a file larger than that is told, naming it.
std::string tooLargeSentence(const std::string& name);
// Elements nested deeper than this are refused: no drawing needs it, and a reader must not recurse forever.
constexpr int kMaxNesting = 100;

// Both throw simhost::InputError with a sentence that names the file (or `sourceName`).
ReadResult readSvgFile(const std::filesystem::path& file, const ReadOptions& options = {});
ReadResult readSvgText(std::string_view text, const std::string& sourceName, const ReadOptions& options = {});

}  // namespace simhost::svg
