// Transform lists: matrix, translate, scale, rotate and the skews, applied as the list reads.
#include <cmath>
#include <string>
#include <vector>

#include "syntax_detail.hpp"

namespace simhost::svg {

using detail::isSpace;
using detail::readNumber;
using detail::skipSeparators;
using geometry::radians;

// Reads the list left to right and multiplies each function's matrix onto the right of the product
// so far. A function that cannot be read returns at once with the error set and the matrix as
// built up to that point.
TransformResult parseTransform(std::string_view text) {
    TransformResult result;
    std::size_t pos = 0;
    auto fail = [&](const std::string& why) {
        result.error = why;
        return result;
    };
    while (true) {
        // Commas and spaces between functions are skipped alike, so "scale(2),rotate(9)" and
        // "scale(2) rotate(9)" read the same.
        while (pos < text.size() && (isSpace(text[pos]) || text[pos] == ','))
            ++pos;
        if (pos >= text.size())
            break;
        std::size_t nameStart = pos;
        while (pos < text.size() &&
               ((text[pos] >= 'a' && text[pos] <= 'z') || (text[pos] >= 'A' && text[pos] <= 'Z')))
            ++pos;
        std::string name(text.substr(nameStart, pos - nameStart));
        while (pos < text.size() && isSpace(text[pos]))
            ++pos;
        // A function needs a name of ASCII letters followed, after optional spaces, by '('. Digits
        // or a bare "(" where a name belongs are refused here.
        if (name.empty() || pos >= text.size() || text[pos] != '(')
            return fail(quotedForMessage(text.substr(nameStart), 20) + " is no transform function");
        ++pos;
        std::vector<double> args;
        while (true) {
            while (pos < text.size() && isSpace(text[pos]))
                ++pos;
            // An empty list such as "rotate()" ends here with no arguments, so the arity check
            // below refuses it.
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
        if (name == "matrix" && count == 6) {
            m = {args[0], args[1], args[2], args[3], args[4], args[5]};
        } else if (name == "translate" && (count == 1 || count == 2)) {
            // translate's y defaults to 0 and scale's y defaults to its x: "translate(5)" moves
            // only along x, and "scale(2)" doubles both axes.
            m = Affine::translate(args[0], count == 2 ? args[1] : 0.0);
        } else if (name == "scale" && (count == 1 || count == 2)) {
            m = Affine::scale(args[0], count == 2 ? args[1] : args[0]);
        } else if (name == "rotate" && (count == 1 || count == 3)) {
            // SVG's y points down, so a positive angle turns clockwise on screen; the matrix is the same.
            m = Affine::rotate(args[0]);
            // rotate(a, cx, cy) moves the centre to the origin, turns, and moves it back, so the
            // point (cx, cy) stays where it was.
            if (count == 3)
                m = Affine::translate(args[1], args[2]) * m * Affine::translate(-args[1], -args[2]);
        } else if (name == "skewX" && count == 1) {
            // Skew angles are in degrees. skewX(45) puts tan 45° = 1 in the third entry, so x
            // gains one unit for each unit of y.
            m = {1, 0, std::tan(radians(args[0])), 1, 0, 0};
        } else if (name == "skewY" && count == 1) {
            m = {1, std::tan(radians(args[0])), 0, 1, 0, 0};
        } else {
            // Any other name, or a known name with the wrong count such as "matrix(1,0,0,1)", is
            // refused, and the message gives the count.
            return fail(quotedForMessage(name + "()") + " with " + std::to_string(count) + " argument" +
                        (count == 1 ? "" : "s") + " is no transform function");
        }
        result.matrix = result.matrix * m;
    }
    // This is checked once, after the whole list, so an overflow in any product (for example
    // scale(1e300) applied twice) ends in this one refusal.
    if (!result.matrix.finite())
        return fail("the transform is too large to compute");
    return result;
}

}  // namespace simhost::svg
