/*
 * Works out, from item rectangles alone, which static text names each dialog item and the order in
 * which a person reads and tabs through the items. The helpers compare geometry: overlap and
 * sameRow test vertical overlap, rowLabel finds the nearest static text to a field's left and
 * checks what stands between them, and captionUnder looks just below a picture button. captionOf
 * and captionItem share these helpers, so the text a caption gives and the item it is read from
 * agree; a drag button goes through draggedEdit to the edit it drags. readingOrder first groups
 * the visible operable items into columns, then into rows.
 */
#include "captions.hpp"

#include <algorithm>

#include "dialog_toolkit.hpp"

namespace simhost {

namespace {

// Half-open ranges: two ranges that only touch (highA == lowB) do not overlap, so items stacked
// edge to edge fall in separate rows.
bool overlap(int32_t lowA, int32_t highA, int32_t lowB, int32_t highB) {
    return lowA < highB && lowB < highA;
}

// Only vertical extents are compared, and only `other` must be visible; `item` itself may be
// hidden.
bool sameRow(const Item& item, const Item& other) {
    return other.visible && overlap(item.bounds.top, item.bounds.bottom, other.bounds.top, other.bounds.bottom);
}

// A null label means the field has no caption; editsBetween counts the spin edits standing between
// the label and the field.
struct RowLabel {
    const Item* label = nullptr;
    int editsBetween = 0;
};

// The label at the start of a field's row. Only a spin edit shares one with the edits before it (a
// label over two edits, such as a width and a height); anything else between says the label is another's.
RowLabel rowLabel(const Dialog& dialog, const Item& field) {
    const ADMRect& a = field.bounds;
    const Item* label = nullptr;
    // First pass: the visible static text on the row whose right edge is nearest the field's left
    // edge without passing it. For a field at x 100, labels ending at 40 and 90 give the one
    // ending at 90; on equal right edges the first created wins.
    for (const auto& other : dialog.items())
        if (other->kind() == ItemKind::TextStatic && sameRow(field, *other) && other->bounds.right <= a.left &&
            (label == nullptr || other->bounds.right > label->bounds.right))
            label = other.get();
    if (label == nullptr)
        return {};
    int editsBetween = 0;
    for (const auto& other : dialog.items()) {
        // Second pass: only visible items on the row that lie wholly between the label's right
        // edge and the field's left edge count; the label and the field themselves fail this test.
        if (!sameRow(field, *other) || other->bounds.left < label->bounds.right || other->bounds.right > a.left)
            continue;
        // Spin edits count only when the field is a spin edit too. For a popup, any spin edit
        // between falls to the next branch and disowns the label. Picture push buttons in between
        // are passed over.
        if (other->isSpinEdit() && field.isSpinEdit())
            ++editsBetween;
        else if (other->kind() != ItemKind::PicturePushButton)
            return {};  // something else stands between: the label is not this field's
    }
    return {label, editsBetween};
}

// The visible static text just under a picture button: a page button's caption.
const Item* captionUnder(const Dialog& dialog, const Item& button) {
    const ADMRect& a = button.bounds;
    // The first match in creation order wins: a visible static text that overlaps the button
    // horizontally and whose top lies 0 to 11 pixels below the button's bottom.
    for (const auto& caption : dialog.items())
        if (caption->kind() == ItemKind::TextStatic && caption->visible &&
            overlap(a.left, a.right, caption->bounds.left, caption->bounds.right) &&
            caption->bounds.top >= a.bottom && caption->bounds.top - a.bottom < 12)
            return caption.get();
    return nullptr;
}

// Static texts and frames are left out of the reading order.
bool operable(const Item& item) {
    return item.kind() != ItemKind::TextStatic && item.kind() != ItemKind::Frame;
}

}  // namespace

const Item* draggedEdit(const Dialog& dialog, const Item& dragButton) {
    const Item* edit = nullptr;
    // The nearest visible spin edit that ends at or before the button's left edge on its row; on
    // equal right edges the first created is kept.
    for (const auto& other : dialog.items())
        if (other->isSpinEdit() && sameRow(dragButton, *other) && other->bounds.right <= dragButton.bounds.left &&
            (edit == nullptr || other->bounds.right > edit->bounds.right))
            edit = other.get();
    return edit;
}

std::string captionOf(const Dialog& dialog, const Item& item) {
    switch (item.kind()) {
        case ItemKind::TextCheckBox:
        case ItemKind::TextPushButton:
            // The item's own text, with its mnemonic marks removed by displayText.
            return item.displayText();
        case ItemKind::SpinEdit:
        case ItemKind::PopupList: {
            const RowLabel row = rowLabel(dialog, item);
            if (row.label == nullptr)
                return {};
            // No edits between adds nothing, one adds ", second", two or more add ", further". A
            // label "Size:" over a width and a height edit gives "Size:" and "Size:, second".
            return row.label->displayText() + (row.editsBetween == 1  ? ", second"
                                               : row.editsBetween > 1 ? ", further"
                                                                      : "");
        }
        case ItemKind::PicturePushButton: {
            // A track procedure marks a drag button, which takes the caption of the edit it drags,
            // worked out by that edit's own rules.
            if (item.trackProc != nullptr) {
                const Item* edit = draggedEdit(dialog, item);
                return edit != nullptr ? captionOf(dialog, *edit) : std::string();
            }
            const Item* caption = captionUnder(dialog, item);
            return caption != nullptr ? caption->displayText() : std::string();
        }
        default:
            return {};
    }
}

const Item* captionItem(const Dialog& dialog, const Item& item) {
    switch (item.kind()) {
        case ItemKind::SpinEdit:
        case ItemKind::PopupList:
            return rowLabel(dialog, item).label;
        case ItemKind::PicturePushButton: {
            if (item.trackProc == nullptr)
                return captionUnder(dialog, item);
            const Item* edit = draggedEdit(dialog, item);
            // The recursion stops after one step, because draggedEdit returns only spin edits and
            // those take the first case.
            return edit != nullptr ? captionItem(dialog, *edit) : nullptr;
        }
        default:
            return nullptr;
    }
}

bool isPageButton(const Dialog& dialog, const Item& item) {
    return item.kind() == ItemKind::PicturePushButton && item.trackProc == nullptr &&
           captionUnder(dialog, item) != nullptr;
}

std::vector<const Item*> readingOrder(const Dialog& dialog) {
    // Only visible operable items take part.
    std::vector<const Item*> shown;
    for (const auto& item : dialog.items())
        if (item->visible && operable(*item))
            shown.push_back(item.get());
    // Columns: the items sorted by their left edge, a new column wherever the next one starts a wide gap
    // past the right edge of all before it.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Item* a, const Item* b) { return a->bounds.left < b->bounds.left; });
    std::vector<std::vector<const Item*>> columns;
    // reach holds the rightmost right edge seen so far in the current column.
    int32_t reach = 0;
    for (const Item* item : shown) {
        // For example, items at left 10 (right 80) and 20 (right 60) share a column. An item at
        // left 120 lies 40 past reach 80, so it opens a new column; one at left 100 would stay.
        if (columns.empty() || item->bounds.left - reach >= kColumnGap)
            columns.emplace_back();
        columns.back().push_back(item);
        // The first item of a new column resets reach to its own right edge.
        reach = columns.back().size() == 1 ? item->bounds.right : std::max(reach, item->bounds.right);
    }
    std::vector<const Item*> order;
    for (auto& column : columns) {
        // Sorting by top is stable, so items with equal tops keep the left-to-right order of the
        // column sort.
        std::stable_sort(column.begin(), column.end(),
                         [](const Item* a, const Item* b) { return a->bounds.top < b->bounds.top; });
        for (std::size_t first = 0; first < column.size();) {
            // A row: the items that start before the first one's bottom.
            std::size_t end = first + 1;
            // For a first item with top 10 and bottom 30, an item with top 25 joins its row and
            // one with top 30 starts the next.
            while (end < column.size() && column[end]->bounds.top < column[first]->bounds.bottom)
                ++end;
            // Within one row, items run left to right.
            std::stable_sort(column.begin() + static_cast<std::ptrdiff_t>(first),
                             column.begin() + static_cast<std::ptrdiff_t>(end),
                             [](const Item* a, const Item* b) { return a->bounds.left < b->bounds.left; });
            order.insert(order.end(), column.begin() + static_cast<std::ptrdiff_t>(first),
                         column.begin() + static_cast<std::ptrdiff_t>(end));
            first = end;
        }
    }
    return order;
}

}  // namespace simhost
