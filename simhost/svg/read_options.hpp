#pragma once

// What reading an SVG file is given and gives back, and the limits it keeps: shared by svg_reader.hpp, which
// callers include, and the reader's stages (read_context.hpp).

#include <cstdint>
#include <string>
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

}  // namespace simhost::svg
