// Path data: the commands of a path's "d" as subpaths of anchors with cubic handles, and elliptical arcs
// turned into cubic curves.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

#include "syntax_detail.hpp"

namespace simhost::svg {

using detail::isSpace;
using detail::readNumber;
using detail::skipSeparators;
using geometry::radians;

namespace {

// Parses the text of a path's "d" attribute into subpaths, one pass per PathReader. read walks the
// text command by command and hands each set of numbers to segment. segment turns relative numbers
// into absolute ones and calls moveTo, lineTo, curveTo, quadTo or appendArc. Those calls add
// anchors to current_, and finishSubpath moves current_ into result_. State is shared across
// commands: the current point, the subpath start that Z returns to, and the last control point
// that S and T reflect. On an error, result_ keeps the subpaths finished so far, together with an
// error message and a position.
class PathReader {
  public:
    explicit PathReader(std::string_view text) : s_(text) {}

    // After a command letter, numbers may repeat without the letter: "L1 2 3 4" is two lines. A
    // letter other than a path command stops the read at that letter.
    PathDataResult read() {
        skipSpaces();
        char command = 0;
        bool first = true;
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (std::isalpha(static_cast<unsigned char>(c))) {
                if (std::string_view("MmZzLlHhVvCcSsQqTtAa").find(c) == std::string_view::npos)
                    return fail("'" + std::string(1, c) + "' is no path command");
                if (first && c != 'M' && c != 'm')
                    return fail("path data must begin with a move (M or m)");
                command = c;
                ++pos_;
                skipSpaces();
                first = false;
                // Z takes no numbers and skips one comma after itself. Numbers directly after it
                // are reported as an error further down.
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
            // After a move, further pairs become lines, so "M0 0 10 10" gives a move to (0,0) and
            // a line to (10,10).
            if (command == 'M')
                command = 'L';
            else if (command == 'm')
                command = 'l';
            skipSpaces();
        }
        // Adds the last subpath if it is still open. Subpaths that were closed were already added
        // by close.
        finishSubpath();
        return std::move(result_);
    }

  private:
    // The position is pos_ at the time of the call, which points at the offending command letter.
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

    // On success this also skips one comma and white space, so "1,2" and "1 2" read the same.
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
        // Reads exactly one character, so "00" is two flags and "011" is two flags followed by the
        // number 1.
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

    // Both handles sit on the anchor itself, which makes a corner with straight segments on either
    // side.
    Subpath::Anchor anchorAt(double x, double y) { return {x, y, x, y, x, y}; }

    // A move first finishes the previous subpath, even one with a single anchor, so "M0 0 M5 5"
    // gives two subpaths.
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
        // Only needed after Z, because read makes sure the first command is a move.
        if (!open_)
            moveTo(startX_, startY_);
    }

    void lineTo(double x, double y) {
        ensureOpen();
        current_.anchors.push_back(anchorAt(x, y));
        x_ = x;
        y_ = y;
    }

    // The first control point becomes the previous anchor's outgoing handle, and the second
    // becomes the new anchor's incoming handle.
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

    // Closing twice in a row does nothing the second time.
    void close() {
        if (!open_)
            return;
        auto& anchors = current_.anchors;
        // A last anchor on the first one is the same anchor: it keeps the incoming handle.
        if (anchors.size() > 1 && anchors.back().x == anchors.front().x && anchors.back().y == anchors.front().y) {
            // For example, "M0 0 L10 0 L0 0 Z" leaves anchors (0,0) and (10,0) in a closed
            // subpath.
            anchors.front().inX = anchors.back().inX;
            anchors.front().inY = anchors.back().inY;
            anchors.pop_back();
        }
        current_.closed = true;
        finishSubpath();
        x_ = startX_;
        y_ = startY_;
        // The current point returns to the subpath start. S and T after Z do not reflect any
        // control point.
        lastControl_ = 0;
    }

    // Only an open subpath with anchors is added. current_ is always reset afterwards.
    void finishSubpath() {
        if (open_ && !current_.anchors.empty())
            result_.subpaths.push_back(std::move(current_));
        current_ = Subpath();
        open_ = false;
    }

    bool segment(char command) {
        bool relative = std::islower(static_cast<unsigned char>(command)) != 0;
        // Relative offsets use the current point as it was before this segment.
        double ox = relative ? x_ : 0, oy = relative ? y_ : 0;
        char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        double v[6];
        // Every segment first clears lastControl_, so only a curve directly before S or T is
        // reflected.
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
                // For example, with the current point at (10,0) and the last second control point
                // at (8,-2), the first handle becomes (12,2).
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
                // T reflects the control point of the previous Q or T, because quadTo stores it in
                // cx_ and cy_ for each of them.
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
                // appendArc starts from the last anchor, so the subpath must be open first.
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

    // A quadratic curve becomes a cubic with each handle two thirds of the way to the control
    // point. From (0,0) with control (3,3) to (6,0), the handles are (2,2) and (4,2).
    void quadTo(double qx, double qy, double x, double y) {
        curveTo(x_ + 2.0 / 3.0 * (qx - x_), y_ + 2.0 / 3.0 * (qy - y_), x + 2.0 / 3.0 * (qx - x),
                y + 2.0 / 3.0 * (qy - y), x, y);
        cx_ = qx;
        cy_ = qy;
        lastControl_ = 'Q';
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    PathDataResult result_;
    Subpath current_;
    // True while current_ is a subpath that has been started and not yet closed or finished.
    bool open_ = false;
    double x_ = 0, y_ = 0, startX_ = 0, startY_ = 0;
    double cx_ = 0, cy_ = 0;  // the last curve's control point, for S and T
    char lastControl_ = 0;    // 'C' or 'Q' after such a curve
};

}  // namespace

// Each call uses a new reader, so no state is kept between calls.
PathDataResult parsePathData(std::string_view text) {
    return PathReader(text).read();
}

void appendArc(Subpath& into, double rx, double ry, double angle, bool largeArc, bool sweep, double x, double y) {
    // With no anchor to start from, the arc starts at its own end point, and the zero-length check
    // below then adds nothing.
    if (into.anchors.empty())
        into.anchors.push_back({x, y, x, y, x, y});
    auto& start = into.anchors.back();
    double x0 = start.x, y0 = start.y;
    auto line = [&] { into.anchors.push_back({x, y, x, y, x, y}); };
    // An arc ending where it starts adds nothing.
    if (x0 == x && y0 == y)
        return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    // A zero radius makes the arc a straight line to the end point.
    if (rx == 0 || ry == 0) {
        line();
        return;
    }
    // The endpoint form turned into the centre form, radii scaled up where they cannot reach.
    double phi = radians(angle), cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    double dx = (x0 - x) / 2, dy = (y0 - y) / 2;
    double x1 = cosPhi * dx + sinPhi * dy, y1 = -sinPhi * dx + cosPhi * dy;
    // When lambda > 1 the ellipse is too small to reach both points. Multiplying both radii by the
    // square root of lambda makes lambda exactly 1, which puts the centre on the chord's midpoint.
    double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double root = denominator == 0 ? 0 : std::sqrt(std::max(0.0, numerator / denominator));
    // The two flags choose which of the two possible centres is used.
    if (largeArc == sweep)
        root = -root;
    double cxp = root * rx * y1 / ry, cyp = -root * ry * x1 / rx;
    double cx = cosPhi * cxp - sinPhi * cyp + (x0 + x) / 2, cy = sinPhi * cxp + cosPhi * cyp + (y0 + y) / 2;
    auto vectorAngle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    // theta is the start angle on the unit circle. delta is the swept angle, adjusted below so
    // that its sign follows the sweep flag.
    double theta = vectorAngle(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
    double delta = vectorAngle((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
    if (!sweep && delta > 0)
        delta -= 2 * std::numbers::pi;
    else if (sweep && delta < 0)
        delta += 2 * std::numbers::pi;
    if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy)) {
        line();
        return;
    }
    // At most a quarter turn per cubic keeps the curve within a hair of the ellipse.
    int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)));
    double step = delta / pieces;
    // k is the handle length as a fraction of the tangent. For a quarter turn, 4/3 × tan(π/8) ≈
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
        auto& from = into.anchors.back();
        // Each handle lies along the ellipse's tangent at its end of the piece: forward from the
        // start, backward from the end.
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
        // Each piece starts at the angle where the previous one ended.
        t = t2;
    }
}

}  // namespace simhost::svg
