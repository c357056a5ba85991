#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace simhost::validate {

// Checks of the parameter record's words; each returns a sentence per fault found, nothing when all is well.

// The record after a cancelled Get Parameters: as it was before the call (`before`, 62 words), with
// previewDrawn 0; or, for a record the call made (`before` empty), every word with a default at its default.
std::vector<std::string> checkRecordRestored(const std::vector<uint32_t>& before, const void* after);

// The record's words lie inside the spin edits' ranges (finite reals among them) and check boxes hold 0 or
// 1. List positions are not held to their lists. `patterns` is the number of pattern swatches of the document.
std::vector<std::string> checkRecordInRange(const void* record, std::size_t patterns);

// The record's words by name with their values as their kinds read: "repeatCount=6".
std::string wordText(std::size_t word, uint32_t bits);

}  // namespace simhost::validate
