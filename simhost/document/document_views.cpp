// The windows onto the document, which an undo leaves as they are.
#include "document.hpp"

namespace simhost {

// Linear search by id. The pointer is into views_, so an addView that grows the vector can move
// the view it points to.
DocumentView* Document::view(ObjectId id) {
    for (auto& v : views_)
        if (v.id == id)
            return &v;
    return nullptr;
}

// The view's centre pixel maps to v.center, and y is negated because view rows grow downward.
// Example: width 800, zoom 2, p.h 500 gives x = center.h + (500 - 400) / 2 = center.h + 50.
AIRealPoint Document::viewToArtwork(const DocumentView& v, AIPoint p) {
    double x = v.center.h + (p.h - v.width / 2.0) / v.zoom;
    double y = v.center.v - (p.v - v.height / 2.0) / v.zoom;
    return {static_cast<float>(x), static_cast<float>(y)};
}

ObjectId Document::addView(int32_t width, int32_t height, float zoom, AIRealPoint center) {
    DocumentView v;
    v.id = nextId();
    v.width = width;
    v.height = height;
    v.zoom = zoom;
    v.center = center;
    views_.push_back(v);
    return v.id;
}

}  // namespace simhost
