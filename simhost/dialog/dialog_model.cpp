/*
 * Implements the dialog model: the table tying item kinds to toolkit type strings and message
 * words, popup lists and their entries, items with their value, range and text, and dialogs that
 * own items. A Dialog owns its Items in creation order and indexes them both by pointer and by id.
 * A popup Item owns its ItemList, which owns its ListEntries, and each of these keeps a pointer
 * back to its owner. Setting the value, minimum or maximum goes through clamped, and displayText
 * turns the stored value or text into what the user reads.
 */
#include "dialog_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/host_error.hpp"

namespace simhost {

namespace {

// One row of the kind table: the kind, the toolkit's type string, and the words used in messages.
struct KindName {
    ItemKind kind;
    const char* type;
    const char* words;
};

// Frame's type string is skipped by itemKindFromType, so no type name can produce a frame.
constexpr KindName kKindNames[] = {
    {ItemKind::SpinEdit, kADMSpinEditType, "spin edit"},
    {ItemKind::TextStatic, kADMTextStaticType, "static text"},
    {ItemKind::PopupList, kADMPopupListType, "popup list"},
    {ItemKind::PicturePushButton, kADMPicturePushButtonType, "picture button"},
    {ItemKind::TextPushButton, kADMTextPushButtonType, "push button"},
    {ItemKind::TextCheckBox, kADMTextCheckBoxType, "check box"},
    {ItemKind::Frame, "frame", "frame"},
};

}  // namespace

std::optional<ItemKind> itemKindFromType(std::string_view typeName) {
    // Frame is excluded here because frames come only from dialog templates.
    for (const auto& entry : kKindNames)
        if (entry.kind != ItemKind::Frame && typeName == entry.type)
            return entry.kind;
    return std::nullopt;
}

const char* itemKindWords(ItemKind kind) {
    for (const auto& entry : kKindNames)
        if (entry.kind == kind)
            return entry.words;
    // Any kind without a row in the table is named "item".
    return "item";
}

// ---- popup lists

ListEntry* ItemList::insert(int32_t index) {
    // index == size() appends. With 3 entries, indexes 0 to 3 are accepted and 4 gives null.
    if (index < 0 || index > size())
        return nullptr;
    // The vector holds unique_ptrs, so inserting moves only the pointers; each ListEntry keeps its
    // address, and so its ref.
    auto it = entries_.insert(entries_.begin() + index, std::make_unique<ListEntry>(*this));
    return it->get();
}

ListEntry* ItemList::entry(int32_t index) const {
    return index >= 0 && index < size() ? entries_[static_cast<std::size_t>(index)].get() : nullptr;
}

// Returns the first selected entry found.
ListEntry* ItemList::active() const {
    for (const auto& entry : entries_)
        if (entry->selected)
            return entry.get();
    return nullptr;
}

int32_t ItemList::activeIndex() const {
    for (int32_t i = 0; i < size(); ++i)
        if (entries_[static_cast<std::size_t>(i)]->selected)
            return i;
    return -1;
}

// Selecting clears every entry first, so `chosen` ends as the only selected one; deselecting
// changes only `chosen`.
void ItemList::select(ListEntry& chosen, bool select) {
    if (select)
        for (auto& entry : entries_)
            entry->selected = false;
    chosen.selected = select;
}

bool ItemList::owns(const ListEntry* entry) const {
    // Compares addresses only and never dereferences `entry`.
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.get() == entry; });
}

// ---- items

Item::Item(Dialog& dialog, int32_t id, ItemKind kind, ADMRect itemBounds)
    : bounds(itemBounds), dialog_(&dialog), id_(id), kind_(kind) {
    // Only popups get a list, so list() is null for every other kind.
    if (kind == ItemKind::PopupList)
        list_ = std::make_unique<ItemList>(*this);
}

// The maximum is applied before the minimum, so when min > max the minimum wins. With min 10 and
// max 5, a value of 7 becomes 5 and then 10.
double Item::clamped(double value) const {
    if (!isSpinEdit())
        return value;
    if (max_ && value > *max_)
        value = *max_;
    if (min_ && value < *min_)
        value = *min_;
    return value;
}

void Item::setValue(double value) {
    // A check box keeps 0 or 1: for example, 0.3 is stored as 1.
    if (kind_ == ItemKind::TextCheckBox)
        value = value != 0.0 ? 1.0 : 0.0;
    value_ = clamped(value);
}

int32_t Item::intValue() const {
    // std::round rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    double rounded = std::round(value_);
    // Values beyond the int32_t range saturate at its ends instead of going through an
    // out-of-range cast.
    if (rounded >= 2147483647.0)
        return INT32_MAX;
    if (rounded <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

void Item::setMin(double minimum) {
    // A new bound clamps the current value at once.
    min_ = minimum;
    value_ = clamped(value_);
}

void Item::setMax(double maximum) {
    max_ = maximum;
    value_ = clamped(value_);
}

void Item::setText(std::string text) {
    if (isSpinEdit()) {
        char* end = nullptr;
        // strtod reads only the leading number, so "12abc" sets 12. Text with no number, or with
        // an infinite or NaN number, leaves the value as it was.
        double number = std::strtod(text.c_str(), &end);
        if (end != text.c_str() && std::isfinite(number))
            setValue(number);
    }
    // The text is kept exactly as given, even when it also set the value.
    text_ = std::move(text);
}

std::string Item::displayText() const {
    if (isSpinEdit()) {
        // With no precision the value shows as an integer; the precision is clamped to 0 to 10
        // decimals.
        int decimals = std::clamp(precision.value_or(0), 0, 10);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value_);
        std::string shown = buffer;
        // A value that rounds to zero reads "0.00", never "-0.00".
        if (shown.front() == '-' && shown.find_first_not_of("-0.") == std::string::npos)
            shown.erase(0, 1);
        return shown;
    }
    if (list_) {
        const ListEntry* chosen = list_->active();
        // A popup with no selected entry shows an empty string.
        return chosen ? chosen->text : std::string();
    }
    std::string shown;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        // An '&' makes the next character literal: "&OK" reads "OK" and "&&" reads "&". A lone '&'
        // at the end is dropped.
        if (text_[i] == '&' && i + 1 < text_.size())
            ++i;
        else if (text_[i] == '&')
            continue;
        shown += text_[i];
    }
    return shown;
}

// ---- dialogs

Dialog::Dialog(std::string name, int32_t resourceId, ADMRect bounds, ADMUserData userData)
    : name_(std::move(name)), resourceId_(resourceId), bounds_(bounds), userData_(userData) {}

void Dialog::resize(int32_t width, int32_t height) {
    // A dialog placed at the end of the coordinate range (a stored place can hold anything) ends there too.
    auto end = [](int32_t start, int32_t size) {
        // The sum is taken in 64 bits and clamped. With left at INT32_MAX - 5 and width 10, right
        // stays at INT32_MAX.
        return static_cast<int32_t>(std::clamp(std::int64_t{start} + size,
                                               std::int64_t{std::numeric_limits<int32_t>::min()},
                                               std::int64_t{std::numeric_limits<int32_t>::max()}));
    };
    bounds_.right = end(bounds_.left, width);
    bounds_.bottom = end(bounds_.top, height);
}

void Dialog::move(int32_t dx, int32_t dy) {
    // A window stops at the end of the coordinate range rather than wrapping round to the other side.
    auto shifted = [](int32_t& low, int32_t& high, int32_t by) {
        // The extent is computed in 64 bits, since right - left can exceed the int32_t range.
        const std::int64_t size = std::int64_t{high} - low;
        const std::int64_t lowest = std::numeric_limits<int32_t>::min();
        // highest is the largest start that still leaves room for the extent; a reversed rectangle
        // (negative extent) counts as zero here.
        const std::int64_t highest = std::numeric_limits<int32_t>::max() - std::max<std::int64_t>(size, 0);
        // std::max keeps the clamp's bounds in order when the extent is wider than the whole
        // range, because std::clamp requires low <= high.
        const std::int64_t to = std::clamp(std::int64_t{low} + by, lowest, std::max(lowest, highest));
        low = static_cast<int32_t>(to);
        // The far edge is clamped too, so a window wider than the range starts at the minimum and
        // ends at the maximum.
        high =
            static_cast<int32_t>(std::clamp(to + size, lowest, std::int64_t{std::numeric_limits<int32_t>::max()}));
    };
    shifted(bounds_.left, bounds_.right, dx);
    shifted(bounds_.top, bounds_.bottom, dy);
}

Item& Dialog::createItem(int32_t id, ItemKind kind, ADMRect itemBounds) {
    // Only the id -1 may repeat; any other id already in use throws.
    if (id != -1 && item(id) != nullptr)
        throw HostError("the dialog \"" + name_ + "\" already has an item " + std::to_string(id));
    items_.push_back(std::make_unique<Item>(*this, id, kind, itemBounds));
    // itemSet_ lets owns() check a pointer without dereferencing it.
    itemSet_.insert(items_.back().get());
    // emplace leaves an existing key alone, so item(-1) keeps returning the first item created
    // without an id.
    itemById_.emplace(id, items_.back().get());
    return *items_.back();
}

Item* Dialog::item(int32_t id) const {
    auto found = itemById_.find(id);
    return found == itemById_.end() ? nullptr : found->second;
}

Item& Dialog::at(int32_t id) const {
    if (Item* found = item(id))
        return *found;
    throw HostError("the dialog \"" + name_ + "\" has no item " + std::to_string(id));
}

bool Dialog::ownsList(const ItemList* list) const {
    // The null check matters because every non-popup item's list() is null and would otherwise
    // match.
    return std::any_of(items_.begin(), items_.end(), [&](const auto& i) { return i->list() == list; }) &&
           list != nullptr;
}

bool Dialog::ownsEntry(const ListEntry* entry) const {
    // Looks through every popup's entries by address, without dereferencing `entry`.
    return std::any_of(items_.begin(), items_.end(),
                       [&](const auto& i) { return i->list() != nullptr && i->list()->owns(entry); });
}

}  // namespace simhost
