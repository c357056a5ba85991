#pragma once

// A sheet of throws: their pictures in a grid, each labelled with its number and seed, as one PNG picture
// and as a web page with each throw's command under it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "explore/throws.hpp"

namespace simhost::explore {

struct SheetLayout {
    int columns = 0;
    int cellWidth = 0;   // the thumbnail, or its label when that is wider
    int cellHeight = 0;  // the thumbnail and its label under it
    int width = 0;
    int height = 0;
};

// Rows as square as the count allows (12 throws: 4 columns, 3 rows).
int sheetColumns(int count);

// The sheet as PNG bytes: the throws' pictures (their .png files, `size` pixels square) in order, left to
// right, top to bottom, each with "NUMBER  seed SEED" under it, legible at 100 %. Throws HostError when a
// picture cannot be read or the host was built without cairo.
std::vector<std::uint8_t> assembleSheet(const std::vector<ThrowOutcome>& throws, int size,
                                        std::uint64_t sheetSeed);

// index.html: the throws' pictures as the sheet lays them out, each with its number, seed and command, the
// pictures named relative to the page's own folder.
std::string sheetPage(const std::vector<ThrowOutcome>& throws, std::uint64_t sheetSeed);

}  // namespace simhost::explore
