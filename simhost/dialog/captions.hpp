#pragma once

#include <string>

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

}  // namespace simhost
