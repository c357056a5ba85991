#include "captions.hpp"

#include "dialog_toolkit.hpp"

namespace simhost {

namespace {

bool overlap(int32_t lowA, int32_t highA, int32_t lowB, int32_t highB) {
    return lowA < highB && lowB < highA;
}

bool sameRow(const Item& item, const Item& other) {
    return other.visible && overlap(item.bounds.top, item.bounds.bottom, other.bounds.top, other.bounds.bottom);
}

// The label at the start of a field's row. Only a spin edit shares one with the edits before it (a
// label over two edits, such as a width and a height); anything else between says the label is another's.
std::string rowLabel(const Dialog& dialog, const Item& field) {
    const ADMRect& a = field.bounds;
    const Item* label = nullptr;
    for (const auto& other : dialog.items())
        if (other->kind() == ItemKind::TextStatic && sameRow(field, *other) && other->bounds.right <= a.left &&
            (label == nullptr || other->bounds.right > label->bounds.right))
            label = other.get();
    if (label == nullptr)
        return {};
    int editsBetween = 0;
    for (const auto& other : dialog.items()) {
        if (!sameRow(field, *other) || other->bounds.left < label->bounds.right || other->bounds.right > a.left)
            continue;
        if (other->isSpinEdit() && field.isSpinEdit())
            ++editsBetween;
        else if (other->kind() != ItemKind::PicturePushButton)
            return {};  // something else stands between: the label is not this field's
    }
    return label->displayText() + (editsBetween == 1 ? ", second" : editsBetween > 1 ? ", further" : "");
}

}  // namespace

const Item* draggedEdit(const Dialog& dialog, const Item& dragButton) {
    const Item* edit = nullptr;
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
            return item.displayText();
        case ItemKind::SpinEdit:
        case ItemKind::PopupList:
            return rowLabel(dialog, item);
        case ItemKind::PicturePushButton: {
            if (item.trackProc != nullptr) {
                const Item* edit = draggedEdit(dialog, item);
                return edit != nullptr ? captionOf(dialog, *edit) : std::string();
            }
            const ADMRect& a = item.bounds;
            for (const auto& caption : dialog.items())
                if (caption->kind() == ItemKind::TextStatic && caption->visible &&
                    overlap(a.left, a.right, caption->bounds.left, caption->bounds.right) &&
                    caption->bounds.top >= a.bottom && caption->bounds.top - a.bottom < 12)
                    return caption->displayText();
            return {};
        }
        default:
            return {};
    }
}

}  // namespace simhost
