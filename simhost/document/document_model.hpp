#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hostapi/types.h"

// The records the document is made of: art, paints, gradients, styles, swatches, symbols, spot colours,
// views, and the style parser's working objects.
namespace simhost {

// Every object the plug-in can hold a handle to is named by an id. Ids are never reused, not even across
// an undo, so a handle to something that vanished stays recognisably stale instead of naming a newcomer.
using ObjectId = std::uint64_t;

template <class Handle>
Handle handleOf(ObjectId id) {
    return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(id));
}
template <class Handle>
ObjectId idOf(Handle handle) {
    return static_cast<ObjectId>(reinterpret_cast<std::uintptr_t>(handle));
}

// An anchor of a path with its two bezier handles; a corner has both handles on the anchor.
struct PathSegment {
    AIRealPoint p{};
    AIRealPoint in{};
    AIRealPoint out{};
};

// Artwork coordinates: points, the vertical axis pointing up.
struct Bounds {
    float left = 0, bottom = 0, right = 0, top = 0;
    float width() const { return right - left; }
    float height() const { return top - bottom; }
};

// A compound path is one shape made of several paths, its children: they are filled together under the
// compound's fill rule (`evenodd`), so that one subpath can cut a hole into another, and share its style.
enum class ArtKind { Path, Group, CompoundPath };

// The paint of one entry of an art style's appearance list.
struct PaintField {
    enum class Kind { Fill, Stroke };
    Kind kind = Kind::Fill;
    AIColor color{};         // a fill's colour (strokes keep theirs in `stroke`)
    bool overprint = false;  // a fill's overprint
    AIStrokeStyle stroke{};
    std::optional<int32_t> mode;   // the blend dictionary's "Mode", when it had one
    std::optional<float> opacity;  // its "Opacity"
};

struct Art {
    ObjectId id = 0;
    ArtKind kind = ArtKind::Path;
    ObjectId parent = 0;  // 0: top level of the document, or the root of a definition
    std::vector<ObjectId> children;
    std::vector<PathSegment> segments;
    bool closed = true;
    AIPathStyle pathStyle{};
    // The art style the art shows; none means the plain style of its path style.
    std::optional<ObjectId> artStyle;
    // Transparency, which a host keeps beside the path style, so a new path style leaves it: the whole
    // object's (a group's covers its children as one picture), and its plain fill's and stroke's own.
    float opacity = 1.0f;
    float fillOpacity = 1.0f;
    float strokeOpacity = 1.0f;
};

// A gradient: its colour stops along the ramp (offsets 0 to 1, in order). Where it lies in a fill is the
// fill colour's business (AIGradientStyle); beyond the ends the end colours go on.
struct Gradient {
    enum class Kind { Linear, Radial };
    struct Stop {
        float offset = 0;
        AIColor color{};
        float opacity = 1.0f;
    };
    ObjectId id = 0;
    std::string name;
    Kind kind = Kind::Linear;
    std::vector<Stop> stops;
};

struct ArtStyle {
    ObjectId id = 0;
    std::string name;                // set once the style was added to the named list
    bool listed = false;             // in the document's list of named styles now
    std::vector<PaintField> fields;  // top-most first, as the host's appearance list reads
};

struct PatternSwatch {
    ObjectId id = 0;
    std::string name;
    ObjectId art = 0;  // the definition: a group whose direct children make the tile
    Bounds tile;       // one period of the tiling, in the definition art's coordinates
};

struct Symbol {
    ObjectId id = 0;
    std::string name;
    ObjectId art = 0;  // a copy of the art it was made from
};

// A spot colour: its appearance is the base colour at the tint of the fill.
struct CustomColor {
    ObjectId id = 0;
    std::string name;
    AIColor base{};
};

// A window onto the document. The view point (0, 0) is the window's top left corner, in pixels.
struct DocumentView {
    ObjectId id = 0;
    int32_t width = 800;
    int32_t height = 600;
    float zoom = 1.0f;
    AIRealPoint center{250.0f, 250.0f};
};

// A paint field the plug-in is assembling: loose, or held by a parser.
struct ParserField {
    ObjectId id = 0;
    PaintField paint;
    ObjectId dictionary = 0;  // the blend dictionary the field holds a reference to, if any
    ObjectId parser = 0;      // 0 while loose
    bool hostDefault = false;
};

struct Dictionary {
    ObjectId id = 0;
    int32_t references = 1;
    std::map<ObjectId, std::variant<int32_t, float>> entries;  // by key id
};

}  // namespace simhost
