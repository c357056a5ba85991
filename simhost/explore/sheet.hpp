#pragma once

// A sheet of throws: their pictures in a grid, each labelled with its number and seed, as one PNG picture
// and as a web page with each throw's command under it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "explore/throws.hpp"

namespace simhost::render {
struct Image;
}

namespace simhost::explore {

struct SheetLayout {
    int columns = 0;
    int size = 0;        // of each thumbnail, square
    int cellWidth = 0;   // the thumbnail, or its label when that is wider
    int cellHeight = 0;  // the thumbnail and its label under it
    int width = 0;
    int height = 0;

    // Where throw `number`'s cell begins, from the sheet's top left corner.
    int cellX(int number) const;
    int cellY(int number) const;
};

// Rows as square as the count allows (12 throws: 4 columns, 3 rows).
int sheetColumns(int count);

// The layout for throws with these seeds (of throws 1, 2, ...): labels are given the room their longest
// text can take, so that the layout is known before any text is drawn.
SheetLayout sheetLayout(const std::vector<std::uint64_t>& seeds, int size, std::uint64_t sheetSeed);

// The sheet picture, drawn while the throws run rather than after them: each throw's picture goes into its
// square as soon as the throw is made, by the process that made it (the pixels are in memory shared with the
// worker processes forked after the sheet was made), and the rest is drawn here meanwhile. Nothing is read
// back from the throws' files.
class SheetPicture {
  public:
    // Throws HostError when this build draws no PNG pictures, or the picture cannot be had.
    SheetPicture(const std::vector<std::uint64_t>& seeds, int size, std::uint64_t sheetSeed);
    ~SheetPicture();
    SheetPicture(const SheetPicture&) = delete;
    SheetPicture& operator=(const SheetPicture&) = delete;

    // Draws throw `number`'s picture into its square, fitted when it has another size. Safe in any process
    // sharing the sheet, for different throws at once: squares do not overlap.
    void drawPicture(int number, const render::Image& picture) const;
    // Draws all but the pictures: background, title, labels. Once, in the process that made the sheet.
    void drawFrame();
    // Tells that the throw's picture is in its square.
    void pictureDrawn(int number);
    // The PNG file's bytes, once every picture is drawn.
    std::vector<std::uint8_t> png() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// index.html: the throws' pictures as the sheet lays them out, each with its number, seed and command, the
// pictures named relative to the page's own folder.
std::string sheetPage(const std::vector<ThrowOutcome>& throws, std::uint64_t sheetSeed);

}  // namespace simhost::explore
