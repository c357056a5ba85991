// Colours as CSS writes them: #hex with or without alpha, the colour functions (rgb, rgba, hsl, hsla,
// device-cmyk, gray)
// and the 148 keywords.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "syntax_detail.hpp"

namespace simhost::svg::detail {

namespace {

// Reads a CSS colour string into a Paint of kind Color. parseColour trims the text and chooses one
// path. Text starting with '#' is hex digits. Text containing '(' goes to parseColourFunction,
// which splits the inside with functionArguments into Argument values and builds the colour for
// rgb/rgba, hsl/hsla, device-cmyk or gray/grey. Any other text is looked up case-insensitively,
// first as "transparent" and then in kNamedColours, whose packed 24-bit values fromHex24 unpacks.
// Every result builds its AIColor with rgbColour, or sets the AIColor kind directly for CMYK and
// gray. alpha is set only when the text gives one.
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

}  // namespace

// Stores the channels as floats with kind kThreeColor and does no clamping. Callers either clamp
// first or pass values that are already in 0 to 1. The value-initialised AIColor leaves every
// other member zero.
AIColor rgbColour(double r, double g, double b) {
    AIColor c{};
    c.kind = kThreeColor;
    c.c.rgb = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
    return c;
}

namespace {

// Unpacks 0xRRGGBB one byte per channel. For example, 0x336699 gives 51/255, 102/255 and 153/255,
// which is 0.2, 0.4 and 0.6.
AIColor fromHex24(unsigned v) {
    return rgbColour(((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0);
}

// Returns -1 for any character that is not a hex digit, and parseColour then rejects the whole
// colour. Upper and lower case give the same value.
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
    // Holds percentages already divided by 100 and angles already turned into degrees, so callers
    // read the final number from here.
    double value = 0;
    bool percent = false;
    bool degrees = false;  // an angle with its unit (deg, grad, rad, turn), held in degrees
};
// Returns nullopt as soon as any argument is not a number. This includes a trailing unit it does
// not know: in "10px", 10 is read, "px" matches no angle unit, and the next readNumber fails at
// 'p'.
std::optional<std::vector<Argument>> functionArguments(std::string_view inside) {
    std::vector<Argument> args;
    std::size_t pos = 0;
    inside = trim(inside);
    while (pos < inside.size()) {
        auto number = readNumber(inside, pos);
        if (!number)
            return std::nullopt;
        Argument a{*number, false};
        // A percentage becomes a fraction here, so 50% is stored as 0.5 and later code never
        // divides it again.
        if (pos < inside.size() && inside[pos] == '%') {
            a.percent = true;
            a.value /= 100.0;
            ++pos;
        } else {
            // Units are matched case-sensitively and only directly after the number. grad counts
            // 400 to a turn, hence 0.9 degrees each. rad's factor is degrees per radian. For
            // example, 0.5turn gives 180 and 100grad gives 90.
            static const std::pair<std::string_view, double> kAngles[] = {
                {"deg", 1.0}, {"grad", 0.9}, {"rad", 57.29577951308232}, {"turn", 360.0}};
            for (auto [unit, toDegrees] : kAngles)
                if (inside.substr(pos, unit.size()) == unit) {
                    a.value *= toDegrees;
                    a.degrees = true;
                    pos += unit.size();
                    break;
                }
        }
        args.push_back(a);
        // Allows white space around at most one comma or slash. In "1,,2" the second comma stays,
        // readNumber fails on it, and the whole list is rejected.
        while (pos < inside.size() && isSpace(inside[pos]))
            ++pos;
        if (pos < inside.size() && (inside[pos] == ',' || inside[pos] == '/'))
            ++pos;
        while (pos < inside.size() && isSpace(inside[pos]))
            ++pos;
    }
    // Empty or all-space text inside the parentheses gives an empty list. Every function branch
    // then rejects it on its argument count.
    return args;
}

// The caller has already lowercased and trimmed the name. Each branch checks its argument count
// before it reads any argument, and an unknown name gives nullopt.
std::optional<Paint> parseColourFunction(const std::string& name, std::string_view inside) {
    auto args = functionArguments(inside);
    if (!args)
        return std::nullopt;
    Paint paint;
    paint.kind = Paint::Kind::Color;
    // A percentage is already a fraction, and a bare number is divided by the channel's full
    // scale. rgb(255 128 0) gives 1, about 0.502, and 0.
    auto channel = [](const Argument& a, double scale) { return a.percent ? a.value : a.value / scale; };
    if (name == "rgb" || name == "rgba") {
        if (args->size() != 3 && args->size() != 4)
            return std::nullopt;
        // Clamping comes after the conversion, so rgb(300 0 0) gives a red of 1 and -5% gives 0.
        paint.color = rgbColour(std::clamp(channel((*args)[0], 255), 0.0, 1.0),
                                std::clamp(channel((*args)[1], 255), 0.0, 1.0),
                                std::clamp(channel((*args)[2], 255), 0.0, 1.0));
        if (args->size() == 4)
            paint.alpha = static_cast<float>(std::clamp((*args)[3].value, 0.0, 1.0));
        return paint;
    }
    if (name == "hsl" || name == "hsla") {
        // Hue in degrees (a bare number is degrees too), saturation and lightness as percentages; CSS takes
        // bare numbers for these in its newer syntax, as percentages without the sign.
        if (args->size() != 3 && args->size() != 4)
            return std::nullopt;
        const Argument& hueArgument = (*args)[0];
        // A percentage hue, or an angle given for saturation or lightness, has no meaning here and
        // is rejected.
        if (hueArgument.percent || (*args)[1].degrees || (*args)[2].degrees)
            return std::nullopt;
        auto fraction = [](const Argument& a) {
            return std::clamp(a.percent ? a.value : a.value / 100.0, 0.0, 1.0);
        };
        // fmod keeps the sign, so a negative hue needs the extra turn: -30 becomes 330, and 480
        // becomes 120.
        double hue = std::fmod(hueArgument.value, 360.0);
        if (hue < 0)
            hue += 360.0;
        double saturation = fraction((*args)[1]), lightness = fraction((*args)[2]);
        // high and low are the brightest and darkest channel levels. For hsl(0, 100%, 50%),
        // lightness 0.5 and saturation 1 give high = 0.5 × 2 = 1 and low = 2 × 0.5 − 1 = 0.
        double high =
            lightness <= 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
        double low = 2 * lightness - high;
        // One wrap is enough because the hue is in [0, 360), so hue ± 120 stays within [-120,
        // 480). The curve rises over 0 to 60, stays high up to 180, falls over 180 to 240, and
        // stays low after that.
        auto hueChannel = [&](double h) {
            h = h < 0 ? h + 360.0 : h >= 360.0 ? h - 360.0 : h;
            if (h < 60)
                return low + (high - low) * h / 60;
            if (h < 180)
                return high;
            if (h < 240)
                return low + (high - low) * (240 - h) / 60;
            return low;
        };
        // Red samples 120 degrees ahead of the hue and blue 120 behind it. For hue 0: red
        // hueChannel(120) = high = 1, green hueChannel(0) = low = 0, and blue hueChannel(-120),
        // wrapped to 240, = low = 0. That gives pure red.
        paint.color = rgbColour(hueChannel(hue + 120), hueChannel(hue), hueChannel(hue - 120));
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
        // A percentage is already a fraction, so device-cmyk(50% 0 0 0) and device-cmyk(0.5 0 0 0)
        // give the same ink.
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
        // Lightness is inverted into ink, so gray(25) stores 0.75, and gray(100) stores 0.
        c.c.g.gray = static_cast<float>(1.0 - std::clamp(lightness, 0.0, 1.0));
        paint.color = c;
        if (args->size() == 2)
            paint.alpha = static_cast<float>(std::clamp((*args)[1].value, 0.0, 1.0));
        return paint;
    }
    return std::nullopt;
}

}  // namespace

// The checks run in order: hex, then a function, then keywords. Text that is empty after trimming
// gives nullopt.
std::optional<Paint> parseColour(std::string_view text) {
    text = trim(text);
    if (text.empty())
        return std::nullopt;
    Paint paint;
    paint.kind = Paint::Kind::Color;
    if (!text.empty() && text.front() == '#') {
        std::string_view digits = text.substr(1);
        std::vector<int> d;
        for (char c : digits) {
            int v = hexDigit(c);
            if (v < 0)
                return std::nullopt;
            d.push_back(v);
        }
        // Each short digit is repeated, which is the same as multiplying by 17: f gives 255 and 8
        // gives 136. So #f80 is (1, 136/255, 0).
        if (d.size() == 3 || d.size() == 4) {
            paint.color = rgbColour(d[0] * 17 / 255.0, d[1] * 17 / 255.0, d[2] * 17 / 255.0);
            if (d.size() == 4)
                paint.alpha = static_cast<float>(d[3] * 17 / 255.0);
            return paint;
        }
        if (d.size() == 6 || d.size() == 8) {
            // Each pair of digits forms one byte: #ff8000 gives digits 15, 15, 8, 0, 0, 0, which
            // make 255, 128 and 0.
            paint.color =
                rgbColour((d[0] * 16 + d[1]) / 255.0, (d[2] * 16 + d[3]) / 255.0, (d[4] * 16 + d[5]) / 255.0);
            if (d.size() == 8)
                paint.alpha = static_cast<float>((d[6] * 16 + d[7]) / 255.0);
            return paint;
        }
        // Any other digit count is rejected, including a bare '#' and five or seven digits.
        return std::nullopt;
    }
    // The name is whatever comes before the first '(', and the text must end with ')'. In "RGB (
    // 1, 2, 3 )" the name becomes "rgb" and the inside is " 1, 2, 3 ".
    auto open = text.find('(');
    if (open != std::string_view::npos) {
        if (text.back() != ')')
            return std::nullopt;
        return parseColourFunction(lower(trim(text.substr(0, open))),
                                   text.substr(open + 1, text.size() - open - 2));
    }
    // Keywords match without regard to case, so "Red" and "RED" find the same entry.
    std::string name = lower(text);
    if (name == "transparent") {
        // transparent is black with alpha 0. The channels are black only so that the colour is
        // defined.
        paint.color = rgbColour(0, 0, 0);
        paint.alpha = 0;
        return paint;
    }
    // This is a linear scan of the table, and the first equal name wins. An unknown word gives
    // nullopt.
    for (const NamedColour& n : kNamedColours)
        if (n.name == name) {
            paint.color = fromHex24(n.rgb);
            return paint;
        }
    return std::nullopt;
}

}  // namespace simhost::svg::detail
