#include "dialog_state.hpp"

#include "dialog/captions.hpp"
#include "dialog/dialog_toolkit.hpp"
#include "document/document.hpp"
#include "product/settings_dialog.hpp"
#include "render/render.hpp"

namespace simhost::playground {

namespace {

bool operable(const Item& item) {
    return item.kind() != ItemKind::TextStatic && item.kind() != ItemKind::Frame;
}

const char* kindName(ItemKind kind) {
    switch (kind) {
        case ItemKind::SpinEdit:
            return "spin";
        case ItemKind::TextStatic:
            return "static";
        case ItemKind::PopupList:
            return "popup";
        case ItemKind::PicturePushButton:
            return "picture";
        case ItemKind::TextPushButton:
            return "button";
        case ItemKind::TextCheckBox:
            return "check";
        case ItemKind::Frame:
            return "frame";
    }
    return "static";
}

// What a screen reader names the item by: the caption a person reads, else the host's own name for an item
// the dialog shows without one; a drag button says that it drags.
std::string spokenName(const Item& item, const std::string& caption) {
    if (item.kind() == ItemKind::PicturePushButton && item.trackProc != nullptr)
        return caption.empty() ? "Drag" : "Drag " + caption;
    if (!caption.empty())
        return caption;
    if (const char* name = product::uncaptionedItemName(item.id()))
        return name;
    // Nothing to read it by: its kind and number, as the dialog command lists it.
    return std::string(itemKindWords(item.kind())) + " " + std::to_string(item.id());
}

nlohmann::json itemState(const Dialog& dialog, const Item& item) {
    const std::string caption = captionOf(dialog, item);
    const Item* captionSource = captionItem(dialog, item);
    nlohmann::json out{
        {"id", item.id()},
        {"kind", kindName(item.kind())},
        {"bounds", {item.bounds.left, item.bounds.top, item.bounds.right, item.bounds.bottom}},
        {"visible", item.visible},
        {"enabled", item.enabled},
        {"text", item.displayText()},
        // What a person reads as the item's name, and the static text it is read from (null when it is
        // the item's own text); the page names its controls by "name" and guesses nothing.
        {"caption", caption},
        {"captionItem", captionSource != nullptr ? nlohmann::json(captionSource->id()) : nlohmann::json()},
        {"name", operable(item) ? spokenName(item, caption) : std::string()},
        {"bold", item.font == kADMBoldDialogFont || item.font == kADMBoldPaletteFont},
        {"italic", item.font == kADMItalicDialogFont || item.font == kADMItalicPaletteFont},
    };
    switch (item.kind()) {
        case ItemKind::SpinEdit:
            out["value"] = item.value();
            out["min"] = item.minValue() ? nlohmann::json(*item.minValue()) : nlohmann::json();
            out["max"] = item.maxValue() ? nlohmann::json(*item.maxValue()) : nlohmann::json();
            out["precision"] = item.precision.value_or(0);
            break;
        case ItemKind::TextCheckBox:
            out["checked"] = item.booleanValue();
            break;
        case ItemKind::PopupList: {
            nlohmann::json entries = nlohmann::json::array();
            if (const ItemList* list = item.list())
                for (const auto& entry : list->entries())
                    entries.push_back({{"text", entry->text}, {"id", entry->id}});
            out["entries"] = std::move(entries);
            out["selected"] = item.list() != nullptr ? item.list()->activeIndex() : -1;
            break;
        }
        case ItemKind::PicturePushButton:
        case ItemKind::TextPushButton:
            out["tracked"] = item.trackProc != nullptr;
            if (item.trackProc != nullptr) {
                const Item* edit = draggedEdit(dialog, item);
                out["drags"] = edit != nullptr ? nlohmann::json(edit->id()) : nlohmann::json();
            }
            if (isPageButton(dialog, item)) {
                // The page shown is the one whose caption the dialog sets in bold.
                out["pageButton"] = true;
                out["selected"] = captionSource != nullptr && (captionSource->font == kADMBoldDialogFont ||
                                                               captionSource->font == kADMBoldPaletteFont);
            }
            break;
        default:
            break;
    }
    return out;
}

}  // namespace

nlohmann::json dialogState(const Dialog& dialog) {
    nlohmann::json items = nlohmann::json::array();
    for (const auto& item : dialog.items())
        items.push_back(itemState(dialog, *item));
    nlohmann::json order = nlohmann::json::array();
    for (const Item* item : readingOrder(dialog))
        order.push_back(item->id());
    const ADMRect bounds = dialog.bounds();
    return {
        {"name", dialog.name()},
        {"title", dialog.title},
        {"left", bounds.left},
        {"top", bounds.top},
        {"width", dialog.width()},
        {"height", dialog.height()},
        // The templates' font: 8 point MS Sans Serif, 11 pixels high at the toolkit's 96 dots per inch.
        {"font", {{"family", "MS Sans Serif"}, {"points", 8}, {"pixels", 11}}},
        {"items", std::move(items)},
        // The visible items a person operates, in the order they read them and Tab moves through them.
        {"order", std::move(order)},
    };
}

nlohmann::json documentState(const Document& document) {
    render::RenderOptions options;
    nlohmann::json view;
    if (!document.views().empty()) {
        const DocumentView& first = document.views().front();
        options.width = first.width;
        options.height = first.height;
        options.window = render::RenderOptions::Window{first.center.h, first.center.v, first.zoom};
        view = {{"width", first.width},
                {"height", first.height},
                {"zoom", first.zoom},
                {"center", {first.center.h, first.center.v}}};
    } else {
        options.width = 800;
        options.height = 600;
    }
    return {{"view", std::move(view)}, {"svg", render::renderSvg(document, options)}};
}

}  // namespace simhost::playground
