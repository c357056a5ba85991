/*
 * Composes, inverts and rotates the plane's affine maps; an inverse is refused whenever it cannot
 * be held in finite doubles.
 */
#include "affine.hpp"

#include <cmath>
#include <numbers>

namespace simhost::geometry {

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

Affine Affine::operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

std::optional<Affine> Affine::inverse() const {
    double det = determinant();
    if (!std::isfinite(det) || std::abs(det) < 1e-12)
        return std::nullopt;
    // The linear part inverts as the adjugate over the determinant, and the translation is then
    // solved so that r(this(p)) = p.
    Affine r{d / det, -b / det, -c / det, a / det, 0, 0};
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    // Even with a determinant of at least 1e-12, large entries can overflow the quotients, so the
    // result is checked as well.
    if (!r.finite())
        return std::nullopt;
    return r;
}

bool Affine::finite() const {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(tx) &&
           std::isfinite(ty);
}

// For example, rotate(90) maps (1, 0) to (0, 1).
Affine Affine::rotate(double degrees) {
    double c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
    return {c, s, -s, c, 0, 0};
}

}  // namespace simhost::geometry
