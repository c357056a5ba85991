/*
 * Turns outlines of anchors into cairo paths and turns cairo's path back into straight edges in
 * device space. appendPath clears the current path and adds one cubic-curve subpath per outline
 * through the matrix `m`. anchorCount totals the anchors of a shape. flattenedEdges takes a
 * flattened copy of the current path and makes an edge for each line, closing every subpath.
 */
#ifdef SIMHOST_HAVE_CAIRO
#include "outline_paths.hpp"

#include "core/host_error.hpp"

namespace simhost::render::detail {

namespace {

// One outline as a subpath of the current path.
void appendSubpath(cairo_t* cr, const Art& art, const Affine& m) {
    const auto& s = art.segments;
    if (s.empty())
        return;
    auto to = [&](AIRealPoint p, double& x, double& y) { m.apply(p.h, p.v, x, y); };
    double x, y;
    to(s[0].p, x, y);
    cairo_move_to(cr, x, y);
    std::size_t n = s.size();
    // An open outline of n anchors has n-1 curves. A closed one has one more, from the last anchor
    // back to the first, which the modulo below picks: for n=3 closed, the curves are 0→1, 1→2 and
    // 2→0.
    std::size_t count = art.closed ? n : n - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const PathSegment& from = s[i];
        const PathSegment& next = s[(i + 1) % n];
        double x1, y1, x2, y2, x3, y3;
        to(from.out, x1, y1);
        to(next.in, x2, y2);
        to(next.p, x3, y3);
        cairo_curve_to(cr, x1, y1, x2, y2, x3, y3);
    }
    if (art.closed)
        cairo_close_path(cr);
}

}  // namespace

void appendPath(cairo_t* cr, const std::vector<const Art*>& shape, const Affine& m) {
    cairo_new_path(cr);
    for (const Art* outline : shape)
        appendSubpath(cr, *outline, m);
}

std::size_t anchorCount(const std::vector<const Art*>& shape) {
    std::size_t count = 0;
    for (const Art* outline : shape)
        count += outline->segments.size();
    return count;
}

std::vector<Edge> flattenedEdges(cairo_t* cr) {
    std::vector<Edge> edges;
    cairo_path_t* path = cairo_copy_path_flat(cr);
    if (path == nullptr || path->status != CAIRO_STATUS_SUCCESS) {
        cairo_path_destroy(path);
        throw HostError("there is not enough memory to draw the picture");
    }
    double startX = 0, startY = 0, x = 0, y = 0;
    bool open = false;
    auto lineTo = [&](double tx, double ty) {
        edges.push_back({x, y, tx, ty});
        x = tx, y = ty;
    };
    // Each entry's header length counts the header and its points, so `i` steps to the next
    // header.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t& d = path->data[i];
        if (d.header.type == CAIRO_PATH_MOVE_TO || d.header.type == CAIRO_PATH_LINE_TO) {
            double px = path->data[i + 1].point.x;
            double py = path->data[i + 1].point.y;
            // The flattened copy is in user space, so each point is mapped to device space.
            cairo_user_to_device(cr, &px, &py);
            if (d.header.type == CAIRO_PATH_MOVE_TO) {
                // A new subpath first closes the previous one with an edge back to its start, so
                // each subpath ends up closed even without close_path.
                if (open)
                    lineTo(startX, startY);
                startX = x = px, startY = y = py;
                open = true;
            } else {
                lineTo(px, py);
            }
        } else if (d.header.type == CAIRO_PATH_CLOSE_PATH && open) {
            lineTo(startX, startY);
        }
    }
    if (open)
        lineTo(startX, startY);
    cairo_path_destroy(path);
    return edges;
}

}  // namespace simhost::render::detail
#endif
