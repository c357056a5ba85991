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

std::optional<int32_t> parseInt(std::string_view text) {
    std::string digits = trim(text);
    int32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    return value;
}

std::optional<double> parseNumber(std::string_view text) {
    std::string digits = trim(text);
    if (digits.empty())
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string floatText(float value) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::optional<uint32_t> parseModifiers(std::string_view text) {
    std::string digits = trim(text);
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.erase(0, 2);
        base = 16;
    }
    uint32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    return value;
}

std::optional<ADMPoint> parsePoint(std::string_view text) {
    std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    auto h = parseInt(text.substr(0, comma));
    auto v = parseInt(text.substr(comma + 1));
    if (!h || !v)
        return std::nullopt;
    return ADMPoint{*h, *v};
}

std::string withoutLeadingSpaces(std::string_view text) {
    std::size_t begin = text.find_first_not_of(' ');
    return begin == std::string_view::npos ? std::string() : std::string(text.substr(begin));
}

std::string folded(std::string_view text) {
    return lower(withoutLeadingSpaces(text));
}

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

NameMatch matchName(const std::vector<std::string>& names, std::string_view wanted) {
    auto firstWhere = [&](auto fits) -> NameMatch {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (fits(names[i]))
                return {{i}};
        return {};
    };
    if (NameMatch exact = firstWhere([&](const std::string& name) { return name == wanted; }); !exact.fits.empty())
        return exact;
    const std::string spaced = withoutLeadingSpaces(wanted);
    if (NameMatch near = firstWhere([&](const std::string& name) { return withoutLeadingSpaces(name) == spaced; });
        !near.fits.empty())
        return near;
    NameMatch loose;
    const std::string key = folded(wanted);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (folded(names[i]) == key)
            loose.fits.push_back(i);
    return loose;
}

UserAction UserAction::press(int32_t item) {
    UserAction action;
    action.kind = Kind::Press;
    action.item = item;
    return action;
}

UserAction UserAction::type(int32_t item, std::string text) {
    UserAction action;
    action.kind = Kind::Type;
    action.item = item;
    action.text = std::move(text);
    return action;
}

UserAction UserAction::tick(int32_t item, bool ticked) {
    UserAction action;
    action.kind = Kind::Tick;
    action.item = item;
    action.number = ticked ? 1 : 0;
    return action;
}

UserAction UserAction::choose(int32_t item, std::string entryText) {
    UserAction action;
    action.kind = Kind::Choose;
    action.item = item;
    action.text = std::move(entryText);
    return action;
}

UserAction UserAction::chooseIndex(int32_t item, int32_t position) {
    UserAction action;
    action.kind = Kind::ChooseIndex;
    action.item = item;
    action.number = position;
    return action;
}

UserAction UserAction::drag(int32_t item, ADMPoint viewPoint, uint32_t modifiers) {
    UserAction action;
    action.kind = Kind::Drag;
    action.item = item;
    action.point = viewPoint;
    action.modifiers = modifiers;
    return action;
}

UserAction UserAction::move(int32_t dx, int32_t dy) {
    UserAction action;
    action.kind = Kind::Move;
    action.point = {dx, dy};
    return action;
}

UserAction UserAction::page(std::string name) {
    UserAction action;
    action.kind = Kind::Page;
    action.text = std::move(name);
    return action;
}

UserAction UserAction::throwWithSeed(uint64_t seed, int32_t button) {
    UserAction action;
    action.kind = Kind::Throw;
    action.item = button;
    action.seed = seed;
    return action;
}

UserAction UserAction::pan(float h, float v) {
    UserAction action;
    action.kind = Kind::Pan;
    action.centerH = h;
    action.centerV = v;
    return action;
}

UserAction UserAction::run(std::function<void(Dialog&)> code) {
    UserAction action;
    action.kind = Kind::Run;
    // No code stays no code, so that an empty action does nothing rather than call an empty function.
    if (code)
        action.code = [code = std::move(code)](Dialog& dialog, DialogToolkit&) { code(dialog); };
    return action;
}

UserAction UserAction::runWithToolkit(std::function<void(Dialog&, DialogToolkit&)> code) {
    UserAction action;
    action.kind = Kind::Run;
    action.code = std::move(code);
    return action;
}

std::string UserAction::describe() const {
    std::ostringstream out;
    switch (kind) {
        case Kind::Press:
            if (item == kADMDefaultItemID)
                return "ok";
            if (item == kADMCancelItemID)
                return "cancel";
            out << "press " << item;
            break;
        case Kind::Type:
            out << "type " << item << "=" << text;
            break;
        case Kind::Tick:
            out << (number != 0 ? "tick " : "untick ") << item;
            break;
        case Kind::Choose:
            out << "choose " << item << "=" << text;
            break;
        case Kind::ChooseIndex:
            out << "choose " << item << "#" << number;
            break;
        case Kind::Drag:
            out << "drag " << item << "=" << point.h << "," << point.v;
            if (modifiers != kADMButtonDownModifier)
                out << " modifiers=0x" << std::hex << modifiers;
            break;
        case Kind::Move:
            out << "move " << point.h << "," << point.v;
            break;
        case Kind::Page:
            out << "page " << text;
            break;
        case Kind::Throw:
            out << "throw " << seed;
            break;
        case Kind::Pan:
            // The shortest text that reads back as the same float, so that a written script replays exactly.
            out << "pan " << floatText(centerH) << "," << floatText(centerV);
            break;
        case Kind::Run:
            return "run (code)";
    }
    return out.str();
}

UserAction UserAction::parse(std::string_view line) {
    auto fail = [&](const std::string& why) -> HostError {
        return HostError("cannot read the user action \"" + escapedForMessage(trim(line)) + "\": " + why);
    };
    // Leading blanks go; the text after '=' is kept as written (popup entries begin with a space), but
    // a line ending is not part of it.
    std::string_view rest = line;
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n'))
        rest.remove_suffix(1);
    std::size_t space = rest.find(' ');
    std::string verb(rest.substr(0, space));
    std::string_view argument = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);

    auto itemNumber = [&](std::string_view word) {
        auto id = parseInt(word);
        if (!id)
            throw fail("\"" + trim(word) + "\" is not an item number");
        return *id;
    };
    auto split = [&](char separator, const char* expected) {
        std::size_t at = argument.find(separator);
        if (at == std::string_view::npos)
            throw fail(std::string("expected ") + expected);
        return std::pair{argument.substr(0, at), argument.substr(at + 1)};
    };

    if (verb == "ok" || verb == "cancel") {
        if (!trim(argument).empty())
            throw fail("\"" + verb + "\" takes nothing after it");
        return verb == "ok" ? ok() : cancel();
    }
    if (verb == "press")
        return press(itemNumber(argument));
    if (verb == "tick" || verb == "untick")
        return tick(itemNumber(argument), verb == "tick");
    if (verb == "type") {
        auto [id, text] = split('=', "ITEM=NUMBER, such as \"type 10=250\"");
        if (!parseNumber(text))
            throw fail("\"" + trim(text) + "\" is not a number");
        return type(itemNumber(id), trim(text));
    }
    if (verb == "choose") {
        std::size_t equals = argument.find('=');
        std::size_t hash = argument.find('#');
        if (hash != std::string_view::npos && (equals == std::string_view::npos || hash < equals)) {
            auto position = parseInt(argument.substr(hash + 1));
            if (!position)
                throw fail("\"" + trim(argument.substr(hash + 1)) + "\" is not an entry position");
            return chooseIndex(itemNumber(argument.substr(0, hash)), *position);
        }
        auto [id, text] = split('=', "ITEM=ENTRY TEXT or ITEM#POSITION, such as \"choose 90= Multiply\"");
        if (trim(text).empty())
            throw fail("no entry text after '='");
        return choose(itemNumber(id), std::string(text));
    }
    if (verb == "drag") {
        auto [id, where] = split('=', "ITEM=H,V, such as \"drag 164=120,80\"");
        std::string_view pointText = where;
        uint32_t mods = kADMButtonDownModifier;
        std::string whereText = trim(where);
        std::size_t blank = whereText.find(' ');
        if (blank != std::string::npos) {
            std::string option = trim(std::string_view(whereText).substr(blank + 1));
            const std::string prefix = "modifiers=";
            if (option.rfind(prefix, 0) != 0)
                throw fail("expected \"modifiers=BITS\" after the point");
            auto bits = parseModifiers(std::string_view(option).substr(prefix.size()));
            if (!bits)
                throw fail("\"" + option.substr(prefix.size()) + "\" is not a number of modifier bits");
            mods = *bits;
            pointText = std::string_view(whereText).substr(0, blank);
        }
        auto point = parsePoint(pointText);
        if (!point)
            throw fail("\"" + trim(pointText) + "\" is not a point H,V");
        return drag(itemNumber(id), *point, mods);
    }
    if (verb == "move") {
        auto point = parsePoint(argument);
        if (!point)
            throw fail("expected DX,DY, such as \"move 30,20\"");
        return move(point->h, point->v);
    }
    if (verb == "pan") {
        std::size_t comma = argument.find(',');
        auto h = comma == std::string_view::npos ? std::nullopt : parseNumber(argument.substr(0, comma));
        auto v = comma == std::string_view::npos ? std::nullopt : parseNumber(argument.substr(comma + 1));
        if (!h || !v)
            throw fail("expected the artwork point X,Y to centre the view on, such as \"pan 300,-120.5\"");
        constexpr double kLargest = std::numeric_limits<float>::max();
        if (std::abs(*h) > kLargest || std::abs(*v) > kLargest)
            throw fail("the point lies beyond the document's reals");
        return pan(static_cast<float>(*h), static_cast<float>(*v));
    }
    if (verb == "page") {
        std::string name = trim(argument);
        if (name.empty())
            throw fail("no page name");
        return page(name);
    }
    if (verb == "throw") {
        const std::string digits = trim(argument);
        uint64_t value = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
            error != std::errc() || end != digits.data() + digits.size())
            throw fail("expected a seed from 0 to 18446744073709551615, such as \"throw 8461932836402452\"");
        return throwWithSeed(value);
    }
    if (verb.empty())
        throw fail("the line is empty");
    throw fail(
        "\"" + escapedForMessage(verb) +
        "\" is not an action (press, ok, cancel, type, tick, untick, choose, drag, move, page, throw, pan)");
}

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
            auto typed = parseNumber(text);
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
