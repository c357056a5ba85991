/*
 * Parses the small languages of SVG attributes into the document's values: plain numbers and
 * lengths, transform lists, paints and colours, style declarations and path data. All of them read
 * numbers through readNumber, which follows SVG's number grammar and refuses what is not finite.
 * Colours become an AIColor of RGB, CMYK or gray, with any alpha on the Paint; failures come back
 * as an empty optional or as an error sentence, which for path data carries a position too.
 * PathReader reads path data in one pass, keeping the current point, the subpath's start and the
 * last curve's control point for S and T, and turns quadratics and arcs into cubic anchors, the
 * arcs through appendArc.
 */
#include "svg_syntax.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/text.hpp"
#include "geometry/colour.hpp"

namespace simhost::svg {

namespace {

// The same five characters as kSvgSpace; a vertical tab is not space here.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// SVG's white space, which takes the form feed too.
constexpr std::string_view kSvgSpace = " \t\n\r\f";

std::string_view trim(std::string_view s) {
    return trimmed(s, kSvgSpace);
}

// Reads a number at `pos` in SVG's grammar (sign, digits, fraction, exponent); advances `pos` past it.
// from_chars alone would also take "inf" and "nan", which no SVG number is.
std::optional<double> readNumber(std::string_view s, std::size_t& pos) {
    // `start` keeps where the number began so its text can be handed to from_chars; `pos` itself
    // is moved only on success.
    std::size_t start = pos, i = pos;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    // Digits before and after the point are counted together, so ".5" and "5." are numbers while
    // ".", "+" and "-." are not.
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    // An exponent counts only when a digit follows it: "2e" or "2e+" reads as 2 and leaves `pos`
    // on the 'e'.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-'))
            ++e;
        if (e < s.size() && s[e] >= '0' && s[e] <= '9') {
            while (e < s.size() && s[e] >= '0' && s[e] <= '9')
                ++e;
            i = e;
        }
    }
    std::string_view text = s.substr(start, i - start);
    // from_chars takes no leading '+', so it is dropped here; a '-' is passed on. The text is
    // never empty here, since at least one digit was read.
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test makes from_chars accept exactly the span measured above; a value out of range,
    // such as "1e999", fails through the error code or the finiteness test.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    pos = i;
    return value;
}

// Spaces, at most one comma, spaces: "1 , 2" and "1,2" both separate, while a second comma stays
// in place and makes the next number fail.
void skipSeparators(std::string_view s, std::size_t& pos) {
    while (pos < s.size() && isSpace(s[pos]))
        ++pos;
    if (pos < s.size() && s[pos] == ',')
        ++pos;
    while (pos < s.size() && isSpace(s[pos]))
        ++pos;
}

// A colour keyword with its colour packed eight bits per channel, red highest, as fromHex24
// unpacks it.
struct NamedColour {
    std::string_view name;
    unsigned rgb;
};

// The CSS colour keywords.
constexpr std::array<NamedColour, 148> kNamedColours{{
    {"aliceblue", 0xf0f8ff},
    {"antiquewhite", 0xfaebd7},
    {"aqua", 0x00ffff},
    {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff},
    {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4},
    {"black", 0x000000},
    {"blanchedalmond", 0xffebcd},
    {"blue", 0x0000ff},
    {"blueviolet", 0x8a2be2},
    {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887},
    {"cadetblue", 0x5f9ea0},
    {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e},
    {"coral", 0xff7f50},
    {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc},
    {"crimson", 0xdc143c},
    {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},
    {"darkcyan", 0x008b8b},
    {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xa9a9a9},
    {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b},
    {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00},
    {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a},
    {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f},
    {"darkslategrey", 0x2f4f4f},
    {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222},
    {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff},
    {"gainsboro", 0xdcdcdc},
    {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700},
    {"goldenrod", 0xdaa520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xadff2f},
    {"grey", 0x808080},
    {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4},
    {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082},
    {"ivory", 0xfffff0},
    {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2},
    {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3},
    {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0},
    {"lime", 0x00ff00},
    {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6},
    {"magenta", 0xff00ff},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd},
    {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa},
    {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead},
    {"navy", 0x000080},
    {"oldlace", 0xfdf5e6},
    {"olive", 0x808000},
    {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500},
    {"orangered", 0xff4500},
    {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093},
    {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f},
    {"pink", 0xffc0cb},
    {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xff0000},
    {"rosybrown", 0xbc8f8f},
    {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072},
    {"sandybrown", 0xf4a460},
    {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d},
    {"silver", 0xc0c0c0},
    {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4},
    {"tan", 0xd2b48c},
    {"teal", 0x008080},
    {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347},
    {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee},
    {"wheat", 0xf5deb3},
    {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5},
    {"yellow", 0xffff00},
    {"yellowgreen", 0x9acd32},
}};

// Channels are fractions from 0 to 1; nothing is clamped here, so callers clamp what they pass.
AIColor rgbColour(double r, double g, double b) {
    AIColor c{};
    c.kind = kThreeColor;
    c.c.rgb = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
    return c;
}

// Each byte over 255: 0x336699 gives 0.2, 0.4 and 0.6.
AIColor fromHex24(unsigned v) {
    return rgbColour(((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0);
}

// -1 for anything that is not a hex digit, so parseColour can refuse the whole colour.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The arguments of a colour function: numbers or percentages, separated by commas, spaces or one "/".
// Each comes back as a fraction when it was a percentage (flagged) or as the number written.
struct Argument {
    // A percentage is stored already divided by 100: "50%" gives 0.5 with `percent` set.
    double value = 0;
    bool percent = false;
};
// Spaces alone also separate, so "255 0 0 / 0.5" gives four arguments. Any word or unit, such as
// "deg", makes the whole list fail; empty parentheses give an empty list.
std::optional<std::vector<Argument>> functionArguments(std::string_view inside) {
    std::vector<Argument> args;
    std::size_t pos = 0;
    inside = trim(inside);
    while (pos < inside.size()) {
        auto number = readNumber(inside, pos);
        if (!number)
            return std::nullopt;
        Argument a{*number, false};
        if (pos < inside.size() && inside[pos] == '%') {
            a.percent = true;
            a.value /= 100.0;
            ++pos;
        }
        args.push_back(a);
        while (pos < inside.size() && isSpace(inside[pos]))
            ++pos;
        // At most one comma or slash between two arguments; a doubled separator makes the next
        // readNumber fail.
        if (pos < inside.size() && (inside[pos] == ',' || inside[pos] == '/'))
            ++pos;
        while (pos < inside.size() && isSpace(inside[pos]))
            ++pos;
    }
    return args;
}

// `name` comes lower-cased from parseColour; an unknown function name gives no colour.
std::optional<Paint> parseColourFunction(const std::string& name, std::string_view inside) {
    auto args = functionArguments(inside);
    if (!args)
        return std::nullopt;
    Paint paint;
    paint.kind = Paint::Kind::Color;
    // A percentage is already a fraction; a plain number is divided by `scale`, so 128 of 255
    // gives about 0.502 and "50%" gives 0.5.
    auto channel = [](const Argument& a, double scale) { return a.percent ? a.value : a.value / scale; };
    if (name == "rgb" || name == "rgba") {
        if (args->size() != 3 && args->size() != 4)
            return std::nullopt;
        // Clamped to 0..1, so "300" gives full red rather than more.
        paint.color = rgbColour(std::clamp(channel((*args)[0], 255), 0.0, 1.0),
                                std::clamp(channel((*args)[1], 255), 0.0, 1.0),
                                std::clamp(channel((*args)[2], 255), 0.0, 1.0));
        // The alpha is not divided by any scale: "0.5" and "50%" both give 0.5, and "128" clamps
        // to 1.
        if (args->size() == 4)
            paint.alpha = static_cast<float>(std::clamp((*args)[3].value, 0.0, 1.0));
        return paint;
    }
    if (name == "device-cmyk") {
        if (args->size() != 4 && args->size() != 5)
            return std::nullopt;
        // Numbers are fractions of full ink here, as CSS writes device-cmyk.
        AIColor c{};
        c.kind = kFourColor;
        // Each ink is clamped to 0..1, plain numbers read as fractions and percentages already
        // divided by 100.
        c.c.f = {static_cast<float>(std::clamp((*args)[0].value, 0.0, 1.0)),
                 static_cast<float>(std::clamp((*args)[1].value, 0.0, 1.0)),
                 static_cast<float>(std::clamp((*args)[2].value, 0.0, 1.0)),
                 static_cast<float>(std::clamp((*args)[3].value, 0.0, 1.0))};
        paint.color = c;
        if (args->size() == 5)
            paint.alpha = static_cast<float>(std::clamp((*args)[4].value, 0.0, 1.0));
        return paint;
    }
    if (name == "gray" || name == "grey") {
        if (args->empty() || args->size() > 2)
            return std::nullopt;
        // The lightness, 0 (black) to 100 (white); the document keeps gray as ink, 1 for black.
        double lightness = (*args)[0].percent ? (*args)[0].value : (*args)[0].value / 100.0;
        AIColor c{};
        c.kind = kGrayColor;
        c.c.g.gray = static_cast<float>(1.0 - std::clamp(lightness, 0.0, 1.0));
        paint.color = c;
        if (args->size() == 2)
            paint.alpha = static_cast<float>(std::clamp((*args)[1].value, 0.0, 1.0));
        return paint;
    }
    return std::nullopt;
}

// Tried in order: "#" hex, a function with parentheses, "transparent", then the keywords, all
// without regard to case.
std::optional<Paint> parseColour(std::string_view text) {
    text = trim(text);
    if (text.empty())
        return std::nullopt;
    Paint paint;
    paint.kind = Paint::Kind::Color;
    if (!text.empty() && text.front() == '#') {
        // Every character after '#' must be a hex digit before the count is looked at, so "#12g"
        // and "#12345" both fail.
        std::string_view digits = text.substr(1);
        std::vector<int> d;
        for (char c : digits) {
            int v = hexDigit(c);
            if (v < 0)
                return std::nullopt;
            d.push_back(v);
        }
        if (d.size() == 3 || d.size() == 4) {
            // A short digit repeats itself, d*17 being d*16+d: "#f80" gives 255/255, 136/255
            // (about 0.533) and 0.
            paint.color = rgbColour(d[0] * 17 / 255.0, d[1] * 17 / 255.0, d[2] * 17 / 255.0);
            if (d.size() == 4)
                paint.alpha = static_cast<float>(d[3] * 17 / 255.0);
            return paint;
        }
        if (d.size() == 6 || d.size() == 8) {
            // Two digits a channel: "#336699" gives 0.2, 0.4 and 0.6; an eighth digit pair sets
            // the alpha the same way.
            paint.color =
                rgbColour((d[0] * 16 + d[1]) / 255.0, (d[2] * 16 + d[3]) / 255.0, (d[4] * 16 + d[5]) / 255.0);
            if (d.size() == 8)
                paint.alpha = static_cast<float>((d[6] * 16 + d[7]) / 255.0);
            return paint;
        }
        return std::nullopt;
    }
    // The name before '(' is trimmed and lower-cased, so "RGB (1,2,3)" reads as rgb; the text must
    // end with ')'.
    auto open = text.find('(');
    if (open != std::string_view::npos) {
        if (text.back() != ')')
            return std::nullopt;
        // The length drops both the '(' and the final ')'.
        return parseColourFunction(lower(trim(text.substr(0, open))),
                                   text.substr(open + 1, text.size() - open - 2));
    }
    std::string name = lower(text);
    // "transparent" is black with alpha 0.
    if (name == "transparent") {
        paint.color = rgbColour(0, 0, 0);
        paint.alpha = 0;
        return paint;
    }
    // A straight search through all 148 keywords.
    for (const NamedColour& n : kNamedColours)
        if (n.name == name) {
            paint.color = fromHex24(n.rgb);
            return paint;
        }
    return std::nullopt;
}

using geometry::radians;

}  // namespace

// The whole trimmed text must be one number: "12px" fails here, though parseLength takes it.
std::optional<double> parseNumber(std::string_view text) {
    text = trim(text);
    std::size_t pos = 0;
    auto value = readNumber(text, pos);
    if (!value || pos != text.size())
        return std::nullopt;
    return value;
}

// The unit must follow the number directly; the text is trimmed only at its ends, so "12 px"
// fails.
std::optional<double> parseLength(std::string_view text, double percentOf) {
    text = trim(text);
    std::size_t pos = 0;
    auto value = readNumber(text, pos);
    if (!value)
        return std::nullopt;
    std::string unit = lower(text.substr(pos));
    if (unit.empty() || unit == "px")
        return value;
    // A percentage of `percentOf`: "50%" of 200 gives 100.
    if (unit == "%")
        return *value / 100.0 * percentOf;
    // 96 user units to the inch, as CSS counts.
    if (unit == "pt")
        return *value * 96.0 / 72.0;
    if (unit == "pc")
        return *value * 16.0;
    if (unit == "mm")
        return *value * 96.0 / 25.4;
    if (unit == "cm")
        return *value * 96.0 / 2.54;
    if (unit == "in")
        return *value * 96.0;
    // Units such as em or ex give no length.
    return std::nullopt;
}

// Functions are read left to right, separated by spaces or commas, and each one's matrix is
// multiplied onto the right of the product so far. On failure the result carries the error
// sentence beside the matrix of the functions read before it, so callers test `error` first.
TransformResult parseTransform(std::string_view text) {
    TransformResult result;
    std::size_t pos = 0;
    auto fail = [&](const std::string& why) {
        result.error = why;
        return result;
    };
    while (true) {
        // Any run of spaces and commas may stand before and between functions.
        while (pos < text.size() && (isSpace(text[pos]) || text[pos] == ','))
            ++pos;
        if (pos >= text.size())
            break;
        std::size_t nameStart = pos;
        // The name is ASCII letters only; it is compared below with its case, so "Translate" is
        // refused.
        while (pos < text.size() &&
               ((text[pos] >= 'a' && text[pos] <= 'z') || (text[pos] >= 'A' && text[pos] <= 'Z')))
            ++pos;
        std::string name(text.substr(nameStart, pos - nameStart));
        while (pos < text.size() && isSpace(text[pos]))
            ++pos;
        // The message quotes at most 20 characters of the text from the name on.
        if (name.empty() || pos >= text.size() || text[pos] != '(')
            return fail(quotedForMessage(text.substr(nameStart), 20) + " is no transform function");
        ++pos;
        std::vector<double> args;
        // Numbers are read until ')'. A text that ends before ')' makes readNumber fail at its
        // end, reported as arguments that are not numbers.
        while (true) {
            while (pos < text.size() && isSpace(text[pos]))
                ++pos;
            if (pos < text.size() && text[pos] == ')') {
                ++pos;
                break;
            }
            auto number = readNumber(text, pos);
            if (!number)
                return fail("the arguments of " + quotedForMessage(name + "()") + " are not numbers");
            args.push_back(*number);
            skipSeparators(text, pos);
        }
        Affine m;
        auto count = args.size();
        // Accepted counts: matrix 6, translate 1 or 2 (y defaulting to 0), scale 1 or 2 (y
        // defaulting to x), rotate 1 or 3, skews 1; any other name or count is an error.
        if (name == "matrix" && count == 6) {
            m = {args[0], args[1], args[2], args[3], args[4], args[5]};
        } else if (name == "translate" && (count == 1 || count == 2)) {
            m = Affine::translate(args[0], count == 2 ? args[1] : 0.0);
        } else if (name == "scale" && (count == 1 || count == 2)) {
            m = Affine::scale(args[0], count == 2 ? args[1] : args[0]);
        } else if (name == "rotate" && (count == 1 || count == 3)) {
            // SVG's y points down, so a positive angle turns clockwise on screen; the matrix is the same.
            m = Affine::rotate(args[0]);
            if (count == 3)
                m = Affine::translate(args[1], args[2]) * m * Affine::translate(-args[1], -args[2]);
        } else if (name == "skewX" && count == 1) {
            // Skew angles are in degrees, turned into radians before the tangent.
            m = {1, 0, std::tan(radians(args[0])), 1, 0, 0};
        } else if (name == "skewY" && count == 1) {
            m = {1, std::tan(radians(args[0])), 0, 1, 0, 0};
        } else {
            return fail(quotedForMessage(name + "()") + " with " + std::to_string(count) + " argument" +
                        (count == 1 ? "" : "s") + " is no transform function");
        }
        result.matrix = result.matrix * m;
    }
    // Finiteness is tested once, on the product: "scale(1e300) scale(1e300)" overflows only when
    // the two are multiplied.
    if (!result.matrix.finite())
        return fail("the transform is too large to compute");
    return result;
}

std::optional<Paint> parsePaint(std::string_view text) {
    text = trim(text);
    if (text.empty())
        return std::nullopt;
    // The keywords and "url(" are matched on a lower-cased copy of the same length, so positions
    // found in `text` agree with it.
    std::string word = lower(text);
    if (word == "none") {
        Paint none;
        none.kind = Paint::Kind::None;
        return none;
    }
    if (word == "currentcolor") {
        Paint current;
        current.kind = Paint::Kind::CurrentColor;
        return current;
    }
    if (word.starts_with("url(")) {
        // The first ')' ends the reference; what follows it is the fallback.
        auto close = text.find(')');
        if (close == std::string_view::npos)
            return std::nullopt;
        // Quotes are stripped only as a matching pair: url('#p') and url(#p) both give "p".
        std::string_view inside = trim(text.substr(4, close - 4));
        if (inside.size() >= 2 && (inside.front() == '"' || inside.front() == '\'') &&
            inside.back() == inside.front())
            inside = inside.substr(1, inside.size() - 2);
        // Only references within the file, beginning with '#', make a paint; "url(other.svg#p)"
        // gives none.
        if (inside.empty() || inside.front() != '#')
            return std::nullopt;
        Paint reference;
        reference.kind = Paint::Kind::Reference;
        reference.reference = std::string(inside.substr(1));
        // Only a colour counts as a fallback, and only its colour is kept, not its alpha; a
        // fallback of "none" is not a colour here, so the reference has no fallback.
        std::string_view fallback = trim(text.substr(close + 1));
        if (!fallback.empty()) {
            auto colour = parseColour(fallback);
            if (colour && colour->kind == Paint::Kind::Color) {
                reference.color = colour->color;
                reference.hasFallback = true;
            }
        }
        return reference;
    }
    return parseColour(text);
}

// A marker such as "cmyk 0 0 0 1" names the colour a fill stands for; it is returned only when it
// comes to the same hex colour as `fill`, otherwise nothing. Values are taken as written, neither
// clamped nor scaled.
std::optional<AIColor> applyColourMarker(std::string_view marker, const AIColor& fill) {
    marker = trim(marker);
    // The kind is the first word; with no space the whole marker is the kind and there are no
    // values.
    std::size_t space = marker.find_first_of(" \t");
    std::string kind = lower(marker.substr(0, space));
    std::vector<double> values;
    if (space != std::string_view::npos) {
        std::string_view rest = marker.substr(space);
        std::size_t pos = 0;
        while (true) {
            while (pos < rest.size() && isSpace(rest[pos]))
                ++pos;
            if (pos >= rest.size())
                break;
            auto v = readNumber(rest, pos);
            if (!v)
                return std::nullopt;
            values.push_back(*v);
        }
    }
    AIColor c{};
    // The bare "gray" needs an RGB fill with equal channels: a red of 0.25 gives gray ink 0.75.
    if (kind == "gray" && values.empty()) {
        // The bare marker: the fill's equal channels are a gray.
        if (fill.kind != kThreeColor || fill.c.rgb.red != fill.c.rgb.green || fill.c.rgb.red != fill.c.rgb.blue)
            return std::nullopt;
        c.kind = kGrayColor;
        c.c.g.gray = 1.0f - fill.c.rgb.red;
        return c;
    }
    if (kind == "gray" && values.size() == 1) {
        c.kind = kGrayColor;
        c.c.g.gray = static_cast<float>(values[0]);
    } else if (kind == "cmyk" && values.size() == 4) {
        c.kind = kFourColor;
        c.c.f = {static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2]),
                 static_cast<float>(values[3])};
    } else if (kind == "rgb" && values.size() == 3) {
        c = rgbColour(values[0], values[1], values[2]);
    } else {
        return std::nullopt;
    }
    // Compared through geometry::hexColour, so the marker must give the same hex colour as the
    // fill it marks.
    if (geometry::hexColour(c) != geometry::hexColour(fill))
        return std::nullopt;
    return c;
}

// Comments are cut out first, then the text splits at ';' and each declaration at its first ':'.
// Names are trimmed and lower-cased and values only trimmed; declarations without a colon or with
// an empty name are skipped, and repeated names are all kept in order.
std::vector<std::pair<std::string, std::string>> parseStyleDeclarations(std::string_view text) {
    std::string cleaned;
    // CSS comments may sit anywhere between declarations.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            auto end = text.find("*/", i + 2);
            // A comment that is never closed cuts off the rest of the text.
            if (end == std::string_view::npos)
                break;
            // With the loop's own increment this moves past the closing '/'.
            i = end + 1;
            continue;
        }
        cleaned += text[i];
    }
    std::vector<std::pair<std::string, std::string>> out;
    std::string_view rest = cleaned;
    while (!rest.empty()) {
        auto semicolon = rest.find(';');
        std::string_view declaration = rest.substr(0, semicolon);
        rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        auto colon = declaration.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string name = lower(trim(declaration.substr(0, colon)));
        std::string_view value = trim(declaration.substr(colon + 1));
        // A trailing "!important" is dropped, so the value carries no more weight than any other.
        if (value.ends_with("!important"))
            value = trim(value.substr(0, value.size() - 10));
        if (!name.empty())
            out.emplace_back(name, std::string(value));
    }
    return out;
}

// ----- path data -----

namespace {

// Reads the text once from `pos_`, building `current_` and handing each finished subpath to
// `result_`; read() is meant for one call per reader.
class PathReader {
  public:
    explicit PathReader(std::string_view text) : s_(text) {}

    PathDataResult read() {
        skipSpaces();
        char command = 0;
        bool first = true;
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            // Letters here are commands only, since an exponent's 'e' is taken by readNumber
            // inside a number.
            if (std::isalpha(static_cast<unsigned char>(c))) {
                if (std::string_view("MmZzLlHhVvCcSsQqTtAa").find(c) == std::string_view::npos)
                    return fail("'" + std::string(1, c) + "' is no path command");
                if (first && c != 'M' && c != 'm')
                    return fail("path data must begin with a move (M or m)");
                command = c;
                ++pos_;
                skipSpaces();
                first = false;
                // A close takes no numbers: after it comes a command letter or the end, else the
                // error below.
                if (command == 'Z' || command == 'z') {
                    close();
                    skipSeparatorsAfterCommand();
                    continue;
                }
            } else if (command == 0) {
                return fail("path data must begin with a move (M or m)");
            } else if (command == 'Z' || command == 'z') {
                return fail("a number follows a close (Z)");
            }
            // A command applies again to every further set of numbers; a move's further pairs are lines.
            if (!segment(command))
                return result_;
            // "M0 0 10 0 10 10" moves once and then draws two lines.
            if (command == 'M')
                command = 'L';
            else if (command == 'm')
                command = 'l';
            skipSpaces();
        }
        // A subpath without Z is kept, open.
        finishSubpath();
        return std::move(result_);
    }

  private:
    // The position is where reading stopped.
    PathDataResult fail(const std::string& why) {
        result_.error = why;
        result_.position = pos_;
        return std::move(result_);
    }

    void skipSpaces() {
        while (pos_ < s_.size() && isSpace(s_[pos_]))
            ++pos_;
    }
    void skipSeparatorsAfterCommand() { skipSeparators(s_, pos_); }

    // The position recorded is where the number should have begun; every number eats the
    // separators after it.
    bool number(double& out, char command) {
        std::size_t at = pos_;
        auto v = readNumber(s_, pos_);
        if (!v) {
            pos_ = at;
            result_.error = "a number is missing after '" + std::string(1, command) + "'";
            result_.position = at;
            return false;
        }
        out = *v;
        skipSeparators(s_, pos_);
        return true;
    }

    // Arc flags are single digits that may run into what follows ("a1 1 0 00 10 10").
    bool flag(bool& out, char command) {
        // Only '0' or '1' is a flag; "2" or a spaced sign is refused.
        if (pos_ < s_.size() && (s_[pos_] == '0' || s_[pos_] == '1')) {
            out = s_[pos_] == '1';
            ++pos_;
            skipSeparators(s_, pos_);
            return true;
        }
        result_.error = "an arc flag (0 or 1) is missing after '" + std::string(1, command) + "'";
        result_.position = pos_;
        return false;
    }

    // All three points together: a corner with no handles.
    Subpath::Anchor anchorAt(double x, double y) { return {x, y, x, y, x, y}; }

    // Whatever subpath is under way is finished first; the new start is kept for a close and for
    // ensureOpen.
    void moveTo(double x, double y) {
        finishSubpath();
        current_ = Subpath();
        current_.anchors.push_back(anchorAt(x, y));
        x_ = startX_ = x;
        y_ = startY_ = y;
        open_ = true;
    }

    // Drawing without a move after a close starts at the closed subpath's start.
    void ensureOpen() {
        // After "M0 0 L5 0 Z L5 5", the line starts a new subpath at (0, 0).
        if (!open_)
            moveTo(startX_, startY_);
    }

    void lineTo(double x, double y) {
        ensureOpen();
        current_.anchors.push_back(anchorAt(x, y));
        x_ = x;
        y_ = y;
    }

    // The first control becomes the outgoing handle of the last anchor, the second the incoming
    // handle of the new one.
    void curveTo(double x1, double y1, double x2, double y2, double x, double y) {
        ensureOpen();
        auto& last = current_.anchors.back();
        last.outX = x1;
        last.outY = y1;
        Subpath::Anchor a = anchorAt(x, y);
        a.inX = x2;
        a.inY = y2;
        current_.anchors.push_back(a);
        x_ = x;
        y_ = y;
    }

    void close() {
        // A close that follows another close, or comes before any move, does nothing.
        if (!open_)
            return;
        auto& anchors = current_.anchors;
        // A last anchor on the first one is the same anchor: it keeps the incoming handle.
        if (anchors.size() > 1 && anchors.back().x == anchors.front().x && anchors.back().y == anchors.front().y) {
            anchors.front().inX = anchors.back().inX;
            anchors.front().inY = anchors.back().inY;
            anchors.pop_back();
        }
        current_.closed = true;
        finishSubpath();
        // The current point returns to the subpath's start, and no curve is left to mirror for S
        // or T.
        x_ = startX_;
        y_ = startY_;
        lastControl_ = 0;
    }

    void finishSubpath() {
        // An empty or already finished subpath is not handed on.
        if (open_ && !current_.anchors.empty())
            result_.subpaths.push_back(std::move(current_));
        current_ = Subpath();
        open_ = false;
    }

    bool segment(char command) {
        // Relative commands add their numbers to the current point (ox, oy); absolute ones add
        // zero.
        bool relative = std::islower(static_cast<unsigned char>(command)) != 0;
        double ox = relative ? x_ : 0, oy = relative ? y_ : 0;
        char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        double v[6];
        // Kept before the reset, so S and T mirror only a curve that directly precedes them.
        char previous = lastControl_;
        lastControl_ = 0;
        switch (upper) {
            case 'M':
                if (!number(v[0], command) || !number(v[1], command))
                    return false;
                moveTo(ox + v[0], oy + v[1]);
                return true;
            case 'L':
                if (!number(v[0], command) || !number(v[1], command))
                    return false;
                lineTo(ox + v[0], oy + v[1]);
                return true;
            case 'H':
                if (!number(v[0], command))
                    return false;
                // H keeps the current y and V the current x; relative forms move only the other
                // coordinate.
                lineTo(ox + v[0], y_);
                return true;
            case 'V':
                if (!number(v[0], command))
                    return false;
                lineTo(x_, oy + v[0]);
                return true;
            case 'C':
                for (int i = 0; i < 6; ++i)
                    if (!number(v[i], command))
                        return false;
                curveTo(ox + v[0], oy + v[1], ox + v[2], oy + v[3], ox + v[4], oy + v[5]);
                // The second control is stored in absolute coordinates for a following S.
                cx_ = ox + v[2];
                cy_ = oy + v[3];
                lastControl_ = 'C';
                return true;
            case 'S': {
                for (int i = 0; i < 4; ++i)
                    if (!number(v[i], command))
                        return false;
                // The first handle mirrors the previous curve's second one, or sits on the current point.
                double x1 = previous == 'C' ? 2 * x_ - cx_ : x_, y1 = previous == 'C' ? 2 * y_ - cy_ : y_;
                curveTo(x1, y1, ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
                cx_ = ox + v[0];
                cy_ = oy + v[1];
                lastControl_ = 'C';
                return true;
            }
            case 'Q':
                for (int i = 0; i < 4; ++i)
                    if (!number(v[i], command))
                        return false;
                quadTo(ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
                return true;
            case 'T': {
                if (!number(v[0], command) || !number(v[1], command))
                    return false;
                // T after Q or T mirrors the stored quadratic control the same way; after anything
                // else the control sits on the current point, giving a straight segment.
                double qx = previous == 'Q' ? 2 * x_ - cx_ : x_, qy = previous == 'Q' ? 2 * y_ - cy_ : y_;
                quadTo(qx, qy, ox + v[0], oy + v[1]);
                return true;
            }
            case 'A': {
                bool large = false, sweep = false;
                if (!number(v[0], command) || !number(v[1], command) || !number(v[2], command) ||
                    !flag(large, command) || !flag(sweep, command) || !number(v[3], command) ||
                    !number(v[4], command))
                    return false;
                // appendArc draws from the last anchor of `current_`, so a subpath must be open
                // before it.
                ensureOpen();
                appendArc(current_, v[0], v[1], v[2], large, sweep, ox + v[3], oy + v[4]);
                x_ = ox + v[3];
                y_ = oy + v[4];
                return true;
            }
            default:
                return false;
        }
    }

    // A quadratic as a cubic: each control two thirds of the way from its end to the quadratic's
    // control. From (0, 0) to (3, 0) about (1.5, 3) gives controls (1, 2) and (2, 2).
    void quadTo(double qx, double qy, double x, double y) {
        curveTo(x_ + 2.0 / 3.0 * (qx - x_), y_ + 2.0 / 3.0 * (qy - y_), x + 2.0 / 3.0 * (qx - x),
                y + 2.0 / 3.0 * (qy - y), x, y);
        // The quadratic's own control is kept, not the cubic's, so a following T mirrors the right
        // point.
        cx_ = qx;
        cy_ = qy;
        lastControl_ = 'Q';
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    PathDataResult result_;
    Subpath current_;
    bool open_ = false;
    double x_ = 0, y_ = 0, startX_ = 0, startY_ = 0;
    double cx_ = 0, cy_ = 0;  // the last curve's control point, for S and T
    char lastControl_ = 0;    // 'C' or 'Q' after such a curve
};

}  // namespace

PathDataResult parsePathData(std::string_view text) {
    // A fresh reader for each text, so no state carries between calls.
    return PathReader(text).read();
}

// Draws from the last anchor of `into`, appending cubic anchors that end at (x, y); the angle is
// in degrees. An empty `into` starts at the end point itself and so adds only that anchor.
void appendArc(Subpath& into, double rx, double ry, double angle, bool largeArc, bool sweep, double x, double y) {
    if (into.anchors.empty())
        into.anchors.push_back({x, y, x, y, x, y});
    auto& start = into.anchors.back();
    double x0 = start.x, y0 = start.y;
    auto line = [&] { into.anchors.push_back({x, y, x, y, x, y}); };
    // An arc ending where it starts draws nothing.
    if (x0 == x && y0 == y)
        return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    // A zero radius is drawn as a straight line.
    if (rx == 0 || ry == 0) {
        line();
        return;
    }
    // The endpoint form turned into the centre form, radii scaled up where they cannot reach.
    double phi = radians(angle), cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    // Half the chord, turned into the ellipse's own axes.
    double dx = (x0 - x) / 2, dy = (y0 - y) / 2;
    double x1 = cosPhi * dx + sinPhi * dy, y1 = -sinPhi * dx + cosPhi * dy;
    // lambda above 1 means the radii cannot span the chord; scaling by its root lets the ellipse
    // just reach: radii 1 for points 4 apart give lambda 4 and radii 2, a half ellipse through
    // both.
    double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double root = denominator == 0 ? 0 : std::sqrt(std::max(0.0, numerator / denominator));
    // Two centres fit the ellipse; the sign picks the one that gives the asked arc size and
    // direction.
    if (largeArc == sweep)
        root = -root;
    double cxp = root * rx * y1 / ry, cyp = -root * ry * x1 / rx;
    double cx = cosPhi * cxp - sinPhi * cyp + (x0 + x) / 2, cy = sinPhi * cxp + cosPhi * cyp + (y0 + y) / 2;
    auto vectorAngle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    // theta is the start angle on the unit circle, delta the turn, forced negative without sweep
    // and positive with it.
    double theta = vectorAngle(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
    double delta = vectorAngle((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
    if (!sweep && delta > 0)
        delta -= 2 * std::numbers::pi;
    else if (sweep && delta < 0)
        delta += 2 * std::numbers::pi;
    // Degenerate numbers fall back to a straight line rather than anchors at NaN.
    if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy)) {
        line();
        return;
    }
    // At most a quarter turn per cubic keeps the curve within a hair of the ellipse.
    int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)));
    double step = delta / pieces;
    // The handle length for each piece, taken along the tangent: for a quarter turn k is about
    // 0.5523.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    auto point = [&](double t, double& px, double& py) {
        double ex = rx * std::cos(t), ey = ry * std::sin(t);
        px = cosPhi * ex - sinPhi * ey + cx;
        py = sinPhi * ex + cosPhi * ey + cy;
    };
    auto derivative = [&](double t, double& px, double& py) {
        double ex = -rx * std::sin(t), ey = ry * std::cos(t);
        px = cosPhi * ex - sinPhi * ey;
        py = sinPhi * ex + cosPhi * ey;
    };
    double t = theta;
    for (int i = 0; i < pieces; ++i) {
        double t2 = t + step;
        double ax, ay, bx, by, d1x, d1y, d2x, d2y;
        point(t, ax, ay);
        point(t2, bx, by);
        derivative(t, d1x, d1y);
        derivative(t2, d2x, d2y);
        // The outgoing handle goes on the anchor the piece starts from, the previous piece's end
        // or the arc's start.
        auto& from = into.anchors.back();
        from.outX = ax + k * d1x;
        from.outY = ay + k * d1y;
        Subpath::Anchor to{bx, by, bx - k * d2x, by - k * d2y, bx, by};
        if (i + 1 == pieces) {
            // End exactly where the command said, not where the cosine lands.
            to.inX += x - bx;
            to.inY += y - by;
            to.x = to.outX = x;
            to.y = to.outY = y;
        }
        into.anchors.push_back(to);
        t = t2;
    }
}

}  // namespace simhost::svg
