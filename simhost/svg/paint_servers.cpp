// A paint as the document's colour: none, a colour, the current colour, a pattern swatch (with its transform
// and swatch for the caller), or a gradient (gradients.cpp). What refers to nothing drawable is counted.
#include "read_context.hpp"

#ifdef SIMHOST_HAVE_PUGIXML

namespace simhost::svg::detail {

// The colour of a paint for the document, or nothing for none.
std::optional<AIColor> colourOf(ReadContext& context, const Paint& paint, const Style& style, bool insideSwatch,
                                Affine* patternTransformOut, ObjectId* patternOut, const PaintPlace* place) {
    switch (paint.kind) {
        case Paint::Kind::None:
            return std::nullopt;
        case Paint::Kind::Color:
            return paint.color;
        case Paint::Kind::CurrentColor:
            return style.color ? std::optional<AIColor>(style.color->color) : Document::rgb(0, 0, 0);
        case Paint::Kind::Reference: {
            auto pattern = context.patterns.find(paint.reference);
            if (pattern == context.patterns.end()) {
                auto target = context.ids.find(paint.reference);
                std::string kind = target == context.ids.end() ? "" : localName(target->second.name());
                if ((kind == "linearGradient" || kind == "radialGradient") && place != nullptr)
                    return gradientColour(context, target->second, place->toArtwork, place->box);
                else
                    context.leave("reference", "fill that refers to nothing drawable",
                                  "fills that refer to nothing drawable",
                                  paint.hasFallback ? "drawn in their fallback colour" : "drawn without a fill");
                return paint.hasFallback ? std::optional<AIColor>(paint.color) : std::nullopt;
            }
            if (pattern->second.swatch == 0)
                return paint.hasFallback ? std::optional<AIColor>(paint.color) : std::nullopt;
            if (insideSwatch) {
                context.leave("nested pattern", "pattern fill inside a pattern swatch",
                              "pattern fills inside pattern swatches", "drawn without a fill");
                return std::nullopt;
            }
            if (pattern->second.swatch == 0)
                return std::nullopt;  // a pattern that draws nothing
            if (patternTransformOut != nullptr)
                *patternTransformOut = pattern->second.transform;
            if (patternOut != nullptr)
                *patternOut = pattern->second.swatch;
            return Document::patternColor(pattern->second.swatch);
        }
    }
    return std::nullopt;
}

}  // namespace simhost::svg::detail

#endif
