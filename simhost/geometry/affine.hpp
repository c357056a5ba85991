#pragma once

#include <optional>

// Plane geometry the reader and the renderers share.
namespace simhost::geometry {

double radians(double degrees);

// x' = a·x + c·y + tx, y' = b·x + d·y + ty (the host's AIRealMatrix layout, in doubles).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // (this · other)(p) = this(other(p)): `other` applies first.
    Affine operator*(const Affine& other) const;
    std::optional<Affine> inverse() const;
    bool finite() const;
    double determinant() const { return a * d - b * c; }
    void apply(double x, double y, double& outX, double& outY) const {
        outX = a * x + c * y + tx;
        outY = b * x + d * y + ty;
    }
    static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotate(double degrees);
};

}  // namespace simhost::geometry
