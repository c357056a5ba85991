// The shapes the shape construction suite makes: rectangles, rounded rectangles, ovals, polygons, stars.
#include <cmath>
#include <numbers>

#include "document.hpp"
#include "path_points.hpp"

namespace simhost {

namespace {
constexpr double kPi = std::numbers::pi;
}  // namespace

// Reverses the segments first when asked, then stores them as a new art object carrying the
// document's current path style and appends its id to the layer.
ObjectId Document::addShape(std::vector<PathSegment> segments, bool reversed) {
    if (reversed)
        reverseSegments(segments);
    Art a;
    a.id = nextId();
    a.segments = std::move(segments);
    a.pathStyle = contents_.currentPathStyle;
    contents_.layer.push_back(a.id);
    // The id is copied out here because a is moved into putArt and must not be read afterwards.
    ObjectId id = a.id;
    putArt(std::move(a));
    return id;
}

ObjectId Document::newRectangular(Shape shape, float top, float left, float bottom, float right, bool reversed) {
    if (shape == Shape::Rect)
        return addShape({corner(left, top), corner(right, top), corner(right, bottom), corner(left, bottom)},
                        reversed);
    // ry is top minus bottom, so top is taken as the larger value: for top 10, left 0, bottom 0,
    // right 20 the centre is (10, 5) with radii 10 and 5. Each radius times kKappa gives the
    // handle length.
    float cx = (left + right) / 2, cy = (top + bottom) / 2;
    float rx = (right - left) / 2, ry = (top - bottom) / 2;
    float kx = rx * kKappa, ky = ry * kKappa;
    // Counter-clockwise in artwork space from the right-most point, like the rectangle's turn.
    std::vector<PathSegment> s = {
        {{cx + rx, cy}, {cx + rx, cy - ky}, {cx + rx, cy + ky}},
        {{cx, cy + ry}, {cx + kx, cy + ry}, {cx - kx, cy + ry}},
        {{cx - rx, cy}, {cx - rx, cy + ky}, {cx - rx, cy - ky}},
        {{cx, cy - ry}, {cx - kx, cy - ry}, {cx + kx, cy - ry}},
    };
    return addShape(std::move(s), reversed);
}

ObjectId Document::newRegularPolygon(int32_t sides, float cx, float cy, float radius, bool reversed) {
    std::vector<PathSegment> s;
    for (int32_t i = 0; i < sides; ++i) {
        // Angles grow counter-clockwise: 4 sides of radius 10 about (0, 0) give corners near (0,
        // 10), (-10, 0), (0, -10) and (10, 0).
        double angle = kPi / 2 + 2 * kPi * i / sides;  // the first corner straight up
        s.push_back(corner(static_cast<float>(cx + radius * std::cos(angle)),
                           static_cast<float>(cy + radius * std::sin(angle))));
    }
    return addShape(std::move(s), reversed);
}

ObjectId Document::newStar(int32_t points, float cx, float cy, float radius1, float radius2, bool reversed) {
    std::vector<PathSegment> s;
    // A star has twice as many corners as points, each half a point's angle apart. Even corners
    // lie on radius1, so the first one, straight up, does too, and odd corners lie on radius2. 5
    // points give 10 corners 36 degrees apart.
    for (int32_t i = 0; i < 2 * points; ++i) {
        double angle = kPi / 2 + kPi * i / points;
        double r = i % 2 == 0 ? radius1 : radius2;
        s.push_back(
            corner(static_cast<float>(cx + r * std::cos(angle)), static_cast<float>(cy + r * std::sin(angle))));
    }
    return addShape(std::move(s), reversed);
}

}  // namespace simhost
