#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hostapi/adm_suites.h"

// What a dialog is made of: its items, their popup lists and entries, and the tracking events of drags.
namespace simhost {

class Dialog;
class Item;
class ItemList;

// The six kinds of item a plug-in can create, plus the black frame a dialog template can hold (a static
// control with the black-frame style; it has no text and cannot be created in code).
enum class ItemKind { SpinEdit, TextStatic, PopupList, PicturePushButton, TextPushButton, TextCheckBox, Frame };

// The kind of the toolkit's type string ("ADM Spin Edit Type", ...); an unknown type gives nothing.
std::optional<ItemKind> itemKindFromType(std::string_view typeName);
// "spin edit", "static text", ...: the words used in messages to the user.
const char* itemKindWords(ItemKind kind);

// One entry of a popup list.
class ListEntry {
  public:
    explicit ListEntry(ItemList& list) : list_(&list) {}
    ItemList& list() const { return *list_; }
    ADMEntryRef ref() const { return reinterpret_cast<ADMEntryRef>(const_cast<ListEntry*>(this)); }

    std::string text;
    int32_t id = 0;
    bool selected = false;

  private:
    ItemList* list_;
};

// The entries of a popup list item. A popup shows one choice at a time: selecting an entry deselects the
// others; with none selected the popup shows an empty choice.
class ItemList {
  public:
    explicit ItemList(Item& owner) : owner_(&owner) {}
    Item& item() const { return *owner_; }
    ADMListRef ref() const { return reinterpret_cast<ADMListRef>(const_cast<ItemList*>(this)); }

    // A new empty entry at `index` (0 to size(), the later ones move down); null for any other index.
    ListEntry* insert(int32_t index);
    ListEntry* entry(int32_t index) const;  // null when out of range
    int32_t size() const { return static_cast<int32_t>(entries_.size()); }
    ListEntry* active() const;    // the selected entry, or null
    int32_t activeIndex() const;  // its position, or -1
    void select(ListEntry& entry, bool select);
    const std::vector<std::unique_ptr<ListEntry>>& entries() const { return entries_; }
    bool owns(const ListEntry* entry) const;

  private:
    Item* owner_;
    std::vector<std::unique_ptr<ListEntry>> entries_;
};

// One item of a dialog. Every item has one numeric value, read as an integer, a real or a boolean
// (non-zero is true); check boxes keep 0 or 1.
//
// Ranges and clamping keep the rule the plug-in relies on, beside SetMinFloatValue in hostapi/adm_suites.h.
//
// A spin edit shows its value with `precision` decimals (none until the plug-in sets one), so an integer
// spin edit reads "12" and a float spin edit with precision 2 reads "12.50". Its text is that display.
class Item {
  public:
    Item(Dialog& dialog, int32_t id, ItemKind kind, ADMRect bounds);
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    Dialog& dialog() const { return *dialog_; }
    int32_t id() const { return id_; }
    ItemKind kind() const { return kind_; }
    ADMItemRef ref() const { return reinterpret_cast<ADMItemRef>(const_cast<Item*>(this)); }
    bool isSpinEdit() const { return kind_ == ItemKind::SpinEdit; }
    bool isPushButton() const { return kind_ == ItemKind::TextPushButton || kind_ == ItemKind::PicturePushButton; }

    double value() const { return value_; }
    void setValue(double value);  // clamped into the range of a spin edit
    int32_t intValue() const;     // rounded to the nearest integer
    float floatValue() const { return static_cast<float>(value_); }
    bool booleanValue() const { return value_ != 0.0; }
    void setMin(double minimum);
    void setMax(double maximum);
    std::optional<double> minValue() const { return min_; }
    std::optional<double> maxValue() const { return max_; }

    // The text as the plug-in or the template set it (mnemonic marks such as "&OK" included). Setting the
    // text of a spin edit sets its value when the text is a number.
    const std::string& text() const { return text_; }
    void setText(std::string text);
    // What the user reads on the item: a spin edit's value at its precision, a popup's chosen entry, the
    // caption of anything else with its mnemonic marks taken out ("&OK" reads "OK", "&&" reads "&").
    std::string displayText() const;

    ItemList* list() const { return list_.get(); }  // popup lists only

    ADMRect bounds{};
    int32_t font = kADMDefaultFont;
    bool visible = true;
    bool enabled = true;
    int32_t units = kADMNoUnits;
    std::optional<int32_t> precision;
    ADMUserData userData = nullptr;
    ADMItemNotifyProc notifyProc = nullptr;
    ADMItemTrackProc trackProc = nullptr;
    uint32_t windowStyle = 0;  // the template's style bits, 0 for items made in code

  private:
    double clamped(double value) const;

    Dialog* dialog_;
    int32_t id_;
    ItemKind kind_;
    double value_ = 0.0;
    std::optional<double> min_;
    std::optional<double> max_;
    std::string text_;
    std::unique_ptr<ItemList> list_;
};

// A dialog: open from its creation until its modal run ends. Its bounds are the client area in screen
// pixels (the title bar and window frame lie outside them); items use coordinates local to that area.
class Dialog {
  public:
    Dialog(std::string name, int32_t resourceId, ADMRect bounds, ADMUserData userData);
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    const std::string& name() const { return name_; }
    int32_t resourceId() const { return resourceId_; }
    ADMDialogRef ref() const { return reinterpret_cast<ADMDialogRef>(const_cast<Dialog*>(this)); }
    ADMUserData userData() const { return userData_; }

    std::string title;
    ADMRect bounds() const { return bounds_; }
    void setBounds(ADMRect bounds) { bounds_ = bounds; }
    void resize(int32_t width, int32_t height);  // keeps the top left corner
    void move(int32_t dx, int32_t dy);
    int32_t width() const { return bounds_.right - bounds_.left; }
    int32_t height() const { return bounds_.bottom - bounds_.top; }

    // Throws HostError when `id` is taken (items without an id, -1, may repeat).
    Item& createItem(int32_t id, ItemKind kind, ADMRect bounds);
    Item* item(int32_t id) const;  // the first item with that id, or null
    Item& at(int32_t id) const;    // throws HostError when there is none
    // Items in creation order.
    const std::vector<std::unique_ptr<Item>>& items() const { return items_; }

    bool owns(const Item* item) const { return itemSet_.count(item) != 0; }
    bool ownsList(const ItemList* list) const;
    bool ownsEntry(const ListEntry* entry) const;

    // The modal run: `end` asks the run to stop with that item's id once the current procedure returns.
    bool open() const { return open_; }
    void end(int32_t itemId) {
        if (!endRequest_)
            endRequest_ = itemId;
    }
    std::optional<int32_t> endRequest() const { return endRequest_; }
    std::optional<int32_t> result() const { return result_; }
    void close(int32_t result) {
        open_ = false;
        result_ = result;
    }

  private:
    std::string name_;
    int32_t resourceId_;
    ADMRect bounds_;
    ADMUserData userData_;
    std::vector<std::unique_ptr<Item>> items_;
    std::unordered_set<const Item*> itemSet_;
    std::unordered_map<int32_t, Item*> itemById_;  // the first item of each id: plug-ins look items up constantly
    bool open_ = true;
    std::optional<int32_t> endRequest_;
    std::optional<int32_t> result_;
};

// A mouse tracking event as the track procedure sees it.
struct TrackEvent {
    uint32_t modifiers = 0;
    ADMPoint point{};
};

}  // namespace simhost
