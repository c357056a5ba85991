// The viewport, which percentages are measured against, and the view fitted to the artboard.
#include "read_context.hpp"

#include <algorithm>

#ifdef SIMHOST_HAVE_PUGIXML

namespace simhost::svg::detail {

namespace {

// The zoom range of a view, as illustration hosts offer it (3.125 % to 6400 %).
constexpr double kLeastZoom = 1.0 / 32, kMostZoom = 64.0;

}  // namespace

double viewport(pugi::xml_node root, const char* attribute, int viewBoxIndex) {
    std::vector<double> box = parseNumberList(root.attribute("viewBox").value());
    if (box.size() == 4 && box[static_cast<std::size_t>(viewBoxIndex)] > 0)
        return box[static_cast<std::size_t>(viewBoxIndex)];
    auto length = parseLength(root.attribute(attribute).value());
    return length && *length > 0 ? *length : 100.0;
}

// A file opens with its artboard (the SVG's viewport, in user units) fitted in the window, as an
// illustration host opens one; drag buttons read positions through this view.
void fitViewToArtboard(ReadContext& context, pugi::xml_node root) {
    std::vector<double> box = parseNumberList(root.attribute("viewBox").value());
    const bool hasBox = box.size() == 4 && box[2] > 0 && box[3] > 0;
    const double left = hasBox ? box[0] : 0.0, top = hasBox ? box[1] : 0.0;
    for (DocumentView& view : context.result.document.views()) {
        double zoom = std::min(view.width / context.viewportWidth, view.height / context.viewportHeight);
        view.zoom = static_cast<float>(std::clamp(zoom, kLeastZoom, kMostZoom));
        // Flipped as the art is: artwork y points up.
        view.center = AIRealPoint{static_cast<float>(left + context.viewportWidth / 2),
                                  static_cast<float>(-(top + context.viewportHeight / 2))};
    }
}

}  // namespace simhost::svg::detail

#endif
