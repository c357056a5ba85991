// Dialogs built from the plug-in's templates: each control becomes an item of its kind, placed in pixels.
#include <algorithm>
#include <cctype>
#include <string>

#include "dialog_toolkit.hpp"
#include "resources/resource_set.hpp"

namespace simhost {

namespace {

// Window class and style bits of a template control, as Windows reads them.
constexpr uint32_t kButtonTypeMask = 0x0F;
constexpr uint32_t kCheckBoxStyle = 0x02;      // BS_CHECKBOX
constexpr uint32_t kAutoCheckBoxStyle = 0x03;  // BS_AUTOCHECKBOX
constexpr uint32_t kStaticTypeMask = 0x1F;
constexpr uint32_t kBlackFrameStyle = 0x07;  // SS_BLACKFRAME
constexpr uint32_t kGrayFrameStyle = 0x08;
constexpr uint32_t kWhiteFrameStyle = 0x09;
constexpr uint32_t kEtchedFrameStyle = 0x12;
constexpr uint32_t kVisibleStyle = 0x10000000;   // WS_VISIBLE
constexpr uint32_t kDisabledStyle = 0x08000000;  // WS_DISABLED

ItemKind kindOfControl(const DialogItemTemplate& control) {
    std::string windowClass = control.windowClass;
    std::transform(windowClass.begin(), windowClass.end(), windowClass.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (windowClass == "BUTTON" || windowClass == "#0X0080") {
        uint32_t type = control.style & kButtonTypeMask;
        return type == kCheckBoxStyle || type == kAutoCheckBoxStyle ? ItemKind::TextCheckBox
                                                                    : ItemKind::TextPushButton;
    }
    if (windowClass == "EDIT" || windowClass == "#0X0081")
        return ItemKind::SpinEdit;
    if (windowClass == "COMBOBOX" || windowClass == "#0X0085" || windowClass == "LISTBOX" ||
        windowClass == "#0X0083")
        return ItemKind::PopupList;
    uint32_t type = control.style & kStaticTypeMask;
    if (type == kBlackFrameStyle || type == kGrayFrameStyle || type == kWhiteFrameStyle ||
        type == kEtchedFrameStyle)
        return ItemKind::Frame;
    return ItemKind::TextStatic;
}

// Dialog units of the 8 point MS Sans Serif font: 4 horizontal units are 6 pixels, 8 vertical units 13.
int32_t horizontalPixels(int32_t units) {
    return units * 6 / 4;
}
int32_t verticalPixels(int32_t units) {
    return units * 13 / 8;
}

}  // namespace

Dialog& DialogToolkit::build(const DialogTemplate& dialogTemplate, std::string name, ADMUserData data) {
    ADMRect bounds{kDefaultLeft, kDefaultTop, kDefaultLeft + horizontalPixels(dialogTemplate.width),
                   kDefaultTop + verticalPixels(dialogTemplate.height)};
    dialogs_.push_back(std::make_unique<Dialog>(std::move(name), dialogTemplate.resourceId, bounds, data));
    Dialog& dialog = *dialogs_.back();
    dialog.title = dialogTemplate.title;
    for (const auto& control : dialogTemplate.items) {
        ADMRect itemBounds{horizontalPixels(control.x), verticalPixels(control.y),
                           horizontalPixels(control.x + control.width),
                           verticalPixels(control.y + control.height)};
        ItemKind kind = kindOfControl(control);
        // Template ids are unique in practice; a repeated one keeps the first item reachable by id.
        int32_t id = control.id != -1 && dialog.item(control.id) != nullptr ? -1 : control.id;
        Item& item = dialog.createItem(id, kind, itemBounds);
        item.windowStyle = control.style;
        item.visible = (control.style & kVisibleStyle) != 0;
        item.enabled = (control.style & kDisabledStyle) == 0;
        if (kind != ItemKind::Frame)
            item.setText(control.text);
    }
    open_.push_back(&dialog);
    return dialog;
}

}  // namespace simhost
