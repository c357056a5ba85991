#pragma once

#include <string>
#include <vector>

namespace simhost {

class Dialog;
class Item;

// The caption a person reads for an item, the one rule every front end names items by (the scripted user's
// pages, the dialog command's listing, the playground page's names for screen readers):
// - a check box or text push button: its own text;
// - a page button (a picture push button without a track procedure): the visible static text just under it;
// - a spin edit: the static text at the start of its row, with ", second" or ", further" when other edits
//   stand between them; a popup: that text when nothing stands between; nothing when anything else does;
// - a drag button (a picture push button with a track procedure): the caption of the edit it drags;
// - anything else, or an item with no such text: nothing.
// Static texts end as the dialog writes them (a trailing colon included).
std::string captionOf(const Dialog& dialog, const Item& item);

// The spin edit a drag button drags: the nearest one at its left on its row, or null.
const Item* draggedEdit(const Dialog& dialog, const Item& dragButton);

// The static text an item's caption is read from (a field's row label, a page button's caption under it, a
// drag button's edit's label), or null when the item's caption is its own text or it has none.
const Item* captionItem(const Dialog& dialog, const Item& item);

// A page button: a picture push button without a track procedure that has a caption under it.
bool isPageButton(const Dialog& dialog, const Item& item);

// The order a person reads the dialog's visible items in, and the order Tab follows: the items a person
// operates (no static texts or frames), column by column from the left, and in a column row by row from
// the top, left to right in a row. Columns are split where a gap of kColumnGap pixels or more runs down
// the dialog between the items (the command buttons at the right stand apart from the page's rows); a row
// is the items that overlap the first one's height.
inline constexpr int32_t kColumnGap = 30;
std::vector<const Item*> readingOrder(const Dialog& dialog);

}  // namespace simhost
