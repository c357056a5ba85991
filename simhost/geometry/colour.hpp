#pragma once

#include <optional>
#include <string>

#include "hostapi/types.h"

// How a colour of the host's shows on screen: the one rule the renderers draw with and the reader checks
// the colour markers of a written design against.
namespace simhost::geometry {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// Gray, RGB and four-colour as they show (channels held within 0 to 1); nothing for any other kind and for
// channels that are not finite. Spot colours need the document, which holds their base (see render/).
std::optional<Rgb> processColour(const AIColor& color);

// "#rrggbb".
std::string hexColour(const Rgb& colour);
// The same for a process colour; "none" for anything else.
std::string hexColour(const AIColor& color);

}  // namespace simhost::geometry
