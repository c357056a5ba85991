/*
 * Builds UserAction values and converts them to and from script lines. Each factory sets the kind
 * and only the fields that kind uses, leaving the rest at their defaults. describe writes the line
 * form and parse reads it; parse drops leading blanks and line ends, splits the verb at the first
 * space and dispatches on it. Every failure throws the HostError made by fail, which quotes the
 * trimmed line.
 */
#include "user.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "core/host_error.hpp"
#include "core/text.hpp"
#include "dialog_toolkit.hpp"

namespace simhost {

namespace {

std::string floatText(float value) {
    char text[32];
    // Without a format, to_chars writes the shortest text that reads back as the same float; 32
    // characters hold any float.
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// Takes decimal digits or digits after a 0x or 0X prefix: "0x21" is 33. A bare "0x" keeps its x
// and fails, empty text fails, and a minus sign fails because the value is unsigned.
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
    // The text splits at the first comma, so "120,80" gives h 120 and v 80, and a text without a
    // comma gives nothing.
    std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    auto h = wholeNumber(text.substr(0, comma));
    auto v = wholeNumber(text.substr(comma + 1));
    if (!h || !v)
        return std::nullopt;
    return ADMPoint{*h, *v};
}

}  // namespace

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
    // The tick state lives in number as 1 or 0; describe picks "tick" or "untick" from it and
    // perform compares it with the box.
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
    // item holds the button to press; 0 leaves the choice to the toolkit when the action is
    // performed.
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
    // An empty function stays empty here too, and perform calls code only when it is set.
    action.code = std::move(code);
    return action;
}

std::string UserAction::describe() const {
    std::ostringstream out;
    switch (kind) {
        case Kind::Press:
            // The default and cancel ids are written as the bare verbs that parse turns back into
            // ok() and cancel().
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
            // Modifiers are written only when they differ from the button-down default, so the
            // usual drag keeps the short form and parse restores the default when the option is
            // absent.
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
            // Code has no text form: "run" is not a verb parse accepts.
            return "run (code)";
    }
    return out.str();
}

UserAction UserAction::parse(std::string_view line) {
    // fail builds the error rather than throwing it, so each call site reads throw fail(...).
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
    // Without a space, the whole rest is the verb and argument is empty.
    std::size_t space = rest.find(' ');
    std::string verb(rest.substr(0, space));
    std::string_view argument = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);

    auto itemNumber = [&](std::string_view word) {
        auto id = wholeNumber(word);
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
        // "ok 5" is refused, while trailing blanks are not.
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
        // The text must read as a real number already here, though it is kept as written, only
        // trimmed.
        if (!realNumber(text))
            throw fail("\"" + trim(text) + "\" is not a number");
        return type(itemNumber(id), trim(text));
    }
    if (verb == "choose") {
        std::size_t equals = argument.find('=');
        std::size_t hash = argument.find('#');
        // A '#' selects by position only when it comes before any '='. In "90#16", '#' is at 2
        // with no '=', giving position 16; in "90= A#1", '=' is at 2 and '#' at 5, so " A#1" is
        // entry text.
        if (hash != std::string_view::npos && (equals == std::string_view::npos || hash < equals)) {
            auto position = wholeNumber(argument.substr(hash + 1));
            if (!position)
                throw fail("\"" + trim(argument.substr(hash + 1)) + "\" is not an entry position");
            return chooseIndex(itemNumber(argument.substr(0, hash)), *position);
        }
        auto [id, text] = split('=', "ITEM=ENTRY TEXT or ITEM#POSITION, such as \"choose 90= Multiply\"");
        if (trim(text).empty())
            throw fail("no entry text after '='");
        // The entry text is kept untrimmed so a leading space, as in " Multiply", survives to
        // matching.
        return choose(itemNumber(id), std::string(text));
    }
    if (verb == "drag") {
        auto [id, where] = split('=', "ITEM=H,V, such as \"drag 164=120,80\"");
        std::string_view pointText = where;
        uint32_t mods = kADMButtonDownModifier;
        std::string whereText = trim(where);
        std::size_t blank = whereText.find(' ');
        // "120,80 modifiers=0x21" gives the point text "120,80" and modifiers 33; any other word
        // after the point is refused.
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
        auto h = comma == std::string_view::npos ? std::nullopt : realNumber(argument.substr(0, comma));
        auto v = comma == std::string_view::npos ? std::nullopt : realNumber(argument.substr(comma + 1));
        if (!h || !v)
            throw fail("expected the artwork point X,Y to centre the view on, such as \"pan 300,-120.5\"");
        constexpr double kLargest = std::numeric_limits<float>::max();
        // Values beyond the largest float are refused, so the cast below cannot make an infinity:
        // "pan 1e39,0" fails.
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
        // Signs and inner spaces are refused by the digit test, and a value above 2^64-1, such as
        // 18446744073709551616, by the range error from from_chars.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
            error != std::errc() || end != digits.data() + digits.size())
            throw fail("expected a seed from 0 to 18446744073709551615, such as \"throw 8461932836402452\"");
        return throwWithSeed(value);
    }
    // Only a line of nothing but blanks and line ends reaches this point with an empty verb.
    if (verb.empty())
        throw fail("the line is empty");
    throw fail(
        "\"" + escapedForMessage(verb) +
        "\" is not an action (press, ok, cancel, type, tick, untick, choose, drag, move, page, throw, pan)");
}

}  // namespace simhost
