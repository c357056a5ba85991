#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "document_model.hpp"

// The anchors shapes are built from.
namespace simhost {

// Handle length of a quarter-circle bezier, relative to the radius.
inline constexpr float kKappa = 0.5522847498f;

// An anchor with both handles on it.
inline PathSegment corner(float x, float y) {
    AIRealPoint p{x, y};
    return {p, p, p};
}

// The same outline drawn the other way round.
inline void reverseSegments(std::vector<PathSegment>& segments) {
    std::reverse(segments.begin(), segments.end());
    for (auto& s : segments)
        std::swap(s.in, s.out);
}

}  // namespace simhost
