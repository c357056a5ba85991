/*
 * Turns the host's gray, RGB and four-colour values into screen RGB and formats them as hex. Each
 * channel is first checked for being finite and then held within 0 to 1, so a value out of range
 * is clamped rather than refused.
 */
#include "colour.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace simhost::geometry {

namespace {
double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
}  // namespace

std::optional<Rgb> processColour(const AIColor& color) {
    switch (color.kind) {
        case kGrayColor: {
            if (!std::isfinite(color.c.g.gray))
                return std::nullopt;
            // Gray is held as ink, so 0 is white: a gray of 0.25 shows as 0.75.
            double v = 1.0 - clamp01(color.c.g.gray);
            return Rgb{v, v, v};
        }
        case kThreeColor: {
            const auto& c = color.c.rgb;
            if (!std::isfinite(c.red) || !std::isfinite(c.green) || !std::isfinite(c.blue))
                return std::nullopt;
            return Rgb{clamp01(c.red), clamp01(c.green), clamp01(c.blue)};
        }
        case kFourColor: {
            const auto& c = color.c.f;
            if (!std::isfinite(c.cyan) || !std::isfinite(c.magenta) || !std::isfinite(c.yellow) ||
                !std::isfinite(c.black))
                return std::nullopt;
            // Each channel of light times what black leaves.
            double k = 1.0 - clamp01(c.black);
            return Rgb{(1.0 - clamp01(c.cyan)) * k, (1.0 - clamp01(c.magenta)) * k, (1.0 - clamp01(c.yellow)) * k};
        }
        default:
            return std::nullopt;
    }
}

std::string hexColour(const Rgb& colour) {
    char buffer[8];
    auto byte = [](double v) { return static_cast<unsigned>(std::lround(v * 255.0)); };
    // Each channel is rounded to a byte, halves away from zero: 0.5 × 255 = 127.5 gives 128, so a
    // mid gray is "#808080".
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", byte(colour.r), byte(colour.g), byte(colour.b));
    return buffer;
}

std::string hexColour(const AIColor& color) {
    const std::optional<Rgb> rgb = processColour(color);
    return rgb ? hexColour(*rgb) : "none";
}

}  // namespace simhost::geometry
