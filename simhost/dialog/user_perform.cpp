// What the user does at the dialog: each action performed on the items a person could operate, or refused
// with the sentence saying why not.
#include "user.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "captions.hpp"
#include "core/host_error.hpp"
#include "core/random_source.hpp"
#include "core/text.hpp"
#include "dialog_toolkit.hpp"
#include "document/document.hpp"

namespace simhost {

namespace {

std::string quotedList(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names)
        out += (out.empty() ? "\"" : ", \"") + escapedForMessage(name) + "\"";
    return out;
}

// Numbers in messages as short as they are exact: 40, 12.5, -360.
std::string numberText(double value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

// What a spin edit takes, for a message about a typed value it changed: its precision when the value was
// rounded, its range when the value was held within it.
std::string whatItTakes(const Item& field, bool rounded, bool clamped) {
    std::string takes;
    if (rounded) {
        int decimals = std::clamp(field.precision.value_or(0), 0, 10);
        takes = decimals == 0   ? "whole numbers"
                : decimals == 1 ? "1 decimal"
                                : std::to_string(decimals) + " decimals";
    }
    if (clamped) {
        std::string range = field.minValue() && field.maxValue()
                                ? numberText(*field.minValue()) + " to " + numberText(*field.maxValue())
                            : field.minValue() ? "at least " + numberText(*field.minValue())
                                               : "at most " + numberText(field.maxValue().value_or(0.0));
        takes += (takes.empty() ? "" : ", ") + range;
    }
    return takes;
}

[[noreturn]] void refuseAction(const std::string& what, const Item& item, const std::string& why) {
    throw HostError("cannot " + what + " item " + std::to_string(item.id()) + ": " + why);
}

// The item the user is about to operate, if a person could operate it that way.
Item& operable(int32_t id, const std::string& what, bool kindFits, const char* wantedKind, Item* item) {
    if (item == nullptr)
        throw HostError("cannot " + what + " item " + std::to_string(id) + ": there is no such item");
    if (!kindFits)
        refuseAction(what, *item, std::string("it is a ") + itemKindWords(item->kind()) + ", not a " + wantedKind);
    if (!item->visible)
        refuseAction(what, *item, "it is hidden");
    if (!item->enabled)
        refuseAction(what, *item, "it is disabled");
    return *item;
}

Item& operable(Dialog& dialog, int32_t id, const std::string& what, ItemKind kind) {
    Item* item = dialog.item(id);
    return operable(id, what, item == nullptr || item->kind() == kind, itemKindWords(kind), item);
}

Item& pageButton(const Dialog& dialog, const std::string& name) {
    std::vector<std::string> captions;
    std::vector<Item*> buttons;
    for (const auto& item : dialog.items()) {
        if (item->kind() != ItemKind::PicturePushButton || item->trackProc != nullptr)
            continue;
        std::string caption = captionOf(dialog, *item);
        if (caption.empty())
            continue;
        captions.push_back(std::move(caption));
        buttons.push_back(item.get());
    }
    NameMatch match = matchName(captions, name);
    if (match.fits.size() == 1)
        return *buttons[match.fits.front()];
    if (match.fits.empty())
        throw HostError("cannot open the page \"" + escapedForMessage(name) +
                        "\": no page button is captioned so" +
                        (captions.empty() ? std::string() : "; the pages are " + quotedList(captions)));
    std::vector<std::string> fitting;
    for (std::size_t index : match.fits)
        fitting.push_back(captions[index]);
    throw HostError("cannot open the page \"" + escapedForMessage(name) + "\": it could be any of " +
                    quotedList(fitting) + "; write it as one of them");
}

}  // namespace

void UserAction::perform(Dialog& dialog, DialogToolkit& toolkit) const {
    switch (kind) {
        case Kind::Press: {
            Item* target = dialog.item(item);
            Item& button =
                operable(item, "press", target == nullptr || target->isPushButton(), "push button", target);
            toolkit.notify(button, kADMUserChangedNotifier);
            return;
        }
        case Kind::Type: {
            Item& field = operable(dialog, item, "type into", ItemKind::SpinEdit);
            auto typed = realNumber(text);
            if (!typed)
                refuseAction("type into", field, "\"" + text + "\" is not a number");
            double factor = std::pow(10.0, std::clamp(field.precision.value_or(0), 0, 10));
            // A number too large to scale by the precision has no decimals left to round.
            const double scaled = std::round(*typed * factor) / factor;
            const double rounded = std::isfinite(scaled) ? scaled : *typed;
            field.setValue(rounded);
            // The dialog goes on with the value it holds, as it would for a person; but a script's
            // author should not have to guess that 100 became 40.
            const bool wasRounded = rounded != *typed, wasClamped = field.value() != rounded;
            if (wasRounded || wasClamped)
                toolkit.tell(dialog, "item " + std::to_string(field.id()) + " takes " +
                                         whatItTakes(field, wasRounded, wasClamped) + ": " + trim(text) +
                                         " became " + numberText(field.value()));
            toolkit.notify(field, kADMUserChangedNotifier);
            return;
        }
        case Kind::Tick: {
            Item& box = operable(dialog, item, number != 0 ? "tick" : "untick", ItemKind::TextCheckBox);
            if (box.booleanValue() == (number != 0))
                return;
            box.setValue(number != 0 ? 1 : 0);
            toolkit.notify(box, kADMUserChangedNotifier);
            return;
        }
        case Kind::Choose:
        case Kind::ChooseIndex: {
            Item& popup = operable(dialog, item, "choose from", ItemKind::PopupList);
            ListEntry* entry = nullptr;
            if (kind == Kind::ChooseIndex) {
                entry = popup.list()->entry(number);
                if (entry == nullptr)
                    refuseAction("choose from", popup,
                                 "it has no entry " + std::to_string(number) + " (it has " +
                                     std::to_string(popup.list()->size()) + ")");
            } else {
                std::vector<std::string> texts;
                for (const auto& candidate : popup.list()->entries())
                    texts.push_back(candidate->text);
                NameMatch match = matchName(texts, text);
                if (match.fits.empty())
                    refuseAction("choose from", popup,
                                 "it has no entry \"" + escapedForMessage(text) + "\"" +
                                     (texts.empty() ? std::string() : "; its entries are " + quotedList(texts)));
                if (match.fits.size() > 1) {
                    std::vector<std::string> fitting;
                    for (std::size_t index : match.fits)
                        fitting.push_back(texts[index]);
                    refuseAction("choose from", popup,
                                 "\"" + escapedForMessage(text) + "\" could be any of the entries " +
                                     quotedList(fitting) + "; write it as one of them");
                }
                entry = popup.list()->entry(static_cast<int32_t>(match.fits.front()));
            }
            popup.list()->select(*entry, true);
            toolkit.notify(popup, kADMUserChangedNotifier);
            return;
        }
        case Kind::Drag: {
            // Only an item with a tracker follows the mouse; pressing elsewhere and moving does nothing.
            Item* target = dialog.item(item);
            Item& dragged =
                operable(item, "drag", target == nullptr || target->trackProc != nullptr, "drag button", target);
            // A point off the view is still a mouse point (the mouse may leave the window while it drags),
            // so it goes to the tracker as it is; but it is more often a slip of the keyboard.
            if (!toolkit.views().empty()) {
                const DocumentView& view = toolkit.views().front();
                if (point.h < 0 || point.v < 0 || point.h >= view.width || point.v >= view.height)
                    toolkit.tell(dialog, "item " + std::to_string(item) + " was dragged to " +
                                             std::to_string(point.h) + "," + std::to_string(point.v) +
                                             ", outside the document view (0,0 to " +
                                             std::to_string(view.width - 1) + "," +
                                             std::to_string(view.height - 1) + "): the point is taken as it is");
            }
            toolkit.track(dragged, TrackEvent{modifiers, point});
            return;
        }
        case Kind::Move:
            dialog.move(point.h, point.v);
            return;
        case Kind::Page: {
            Item& button = pageButton(dialog, text);
            operable(button.id(), "press", true, "", &button);
            toolkit.notify(button, kADMUserChangedNotifier);
            return;
        }
        case Kind::Throw: {
            const int32_t pressed = item != 0 ? item : toolkit.throwButton();
            Item* target = dialog.item(pressed);
            Item& button =
                operable(pressed, "press", target == nullptr || target->isPushButton(), "push button", target);
            // Only once the button can be pressed: a refused throw leaves the random numbers as they were.
            toolkit.random().reseed(seed);
            toolkit.notify(button, kADMUserChangedNotifier);
            return;
        }
        case Kind::Pan: {
            if (toolkit.views().empty())
                throw HostError("cannot pan: the document has no view");
            toolkit.views().front().center = AIRealPoint{centerH, centerV};
            return;
        }
        case Kind::Run:
            if (code)
                code(dialog, toolkit);
            return;
    }
}

}  // namespace simhost
