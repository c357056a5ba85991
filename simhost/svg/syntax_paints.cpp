// Paints (none, currentColor, a colour, or a reference with a fallback) and our own exact colour markers.
#include <string>
#include <vector>

#include "geometry/colour.hpp"
#include "syntax_detail.hpp"

namespace simhost::svg {

using detail::isSpace;
using detail::parseColour;
using detail::readNumber;
using detail::rgbColour;
using detail::trim;

// Reads fill and stroke paints and checks colour markers against a fill. parsePaint matches the
// keywords none and currentColor without regard to case, then a url() reference with an optional
// fallback colour, and otherwise parses the text as a colour through parseColour.
// applyColourMarker reads a word followed by space-separated numbers, builds a gray, CMYK or RGB
// colour from them, and keeps it only when it agrees with the given fill.
std::optional<Paint> parsePaint(std::string_view text) {
    text = trim(text);
    if (text.empty())
        return std::nullopt;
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
    // "URL(" is accepted because the lowercased word is tested. The original text is still used
    // for the id, so its case is kept.
    if (word.starts_with("url(")) {
        auto close = text.find(')');
        if (close == std::string_view::npos)
            return std::nullopt;
        std::string_view inside = trim(text.substr(4, close - 4));
        // One pair of matching quotes is stripped. The id must then start with '#', and it is
        // stored without that '#'.
        if (inside.size() >= 2 && (inside.front() == '"' || inside.front() == '\'') &&
            inside.back() == inside.front())
            inside = inside.substr(1, inside.size() - 2);
        if (inside.empty() || inside.front() != '#')
            return std::nullopt;
        Paint reference;
        reference.kind = Paint::Kind::Reference;
        reference.reference = std::string(inside.substr(1));
        // A fallback is kept only when it parses as a colour. Other text, such as "none", is
        // ignored and the reference is still returned. Only the colour is copied, not the alpha.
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

// Numbers are separated only by white space, so a comma makes readNumber fail and the marker is
// rejected.
std::optional<AIColor> applyColourMarker(std::string_view marker, const AIColor& fill) {
    marker = trim(marker);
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
    // A bare "gray" needs an RGB fill with three equal channels. The gray is stored as ink, so a
    // fill of 0.25 in each channel gives 0.75.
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
    // Values are not clamped. The marker is accepted only when geometry::hexColour gives the same
    // result for it as for the fill.
    if (geometry::hexColour(c) != geometry::hexColour(fill))
        return std::nullopt;
    return c;
}

}  // namespace simhost::svg
