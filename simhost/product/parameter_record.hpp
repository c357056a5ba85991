#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "hostapi/types.h"

namespace simhost {

// The layout of the filter's parameter record as the host sees it: 62 consecutive 32-bit words. The host
// never includes the plug-in's headers, so it keeps its own description of the words: for the report
// (every field by name) and for replaying a record (`--set FIELD=VALUE`).
enum class WordKind { Integer, Real, Boolean };

// The range of the control or list that shows a word. The pattern indices' is the sample document's six
// swatches; a document of another count has its own.
struct ControlRange {
    double minimum;
    double maximum;
};

struct RecordWord {
    std::string_view name;
    WordKind kind;
    // What the settings dialog lets a person set (a replayed record may hold anything of the kind).
    std::string_view range;
    // The same in numbers; nothing for check boxes (0 or 1) and the words no control shows.
    std::optional<ControlRange> control = std::nullopt;
};

inline constexpr std::size_t kParameterWords = 62;

inline constexpr std::array<RecordWord, kParameterWords> kParameterRecord{
    {{"frontPatternIndex", WordKind::Integer, "0 to the document's last pattern (its position among the swatches)",
      ControlRange{0, 5}},
     {"viewZoom", WordKind::Real, "1 to 500 (percent)", ControlRange{1, 500}},
     {"shapeWidth", WordKind::Real, "0 to 4000 (points)", ControlRange{0, 4000}},
     {"shapeHeight", WordKind::Real, "0 to 4000 (points)", ControlRange{0, 4000}},
     {"shapeX", WordKind::Real, "-5000 to 5000 (points)", ControlRange{-5000, 5000}},
     {"shapeY", WordKind::Real, "-5000 to 5000 (points)", ControlRange{-5000, 5000}},
     {"frontScaleH", WordKind::Real, "5 to 1000 (percent)", ControlRange{5, 1000}},
     {"behindScaleH", WordKind::Real, "5 to 1000 (percent)", ControlRange{5, 1000}},
     {"frontScaleV", WordKind::Real, "5 to 1000 (percent)", ControlRange{5, 1000}},
     {"behindScaleV", WordKind::Real, "5 to 1000 (percent)", ControlRange{5, 1000}},
     {"frontRotate", WordKind::Real, "-360 to 360 (degrees)", ControlRange{-360, 360}},
     {"behindRotate", WordKind::Real, "-360 to 360 (degrees)", ControlRange{-360, 360}},
     {"frontShiftAngle", WordKind::Real, "-360 to 360 (degrees)", ControlRange{-360, 360}},
     {"behindShiftAngle", WordKind::Real, "-360 to 360 (degrees)", ControlRange{-360, 360}},
     {"frontShiftDistance", WordKind::Real, "-4000 to 4000 (points)", ControlRange{-4000, 4000}},
     {"behindShiftDistance", WordKind::Real, "-4000 to 4000 (points)", ControlRange{-4000, 4000}},
     {"frontShearAngle", WordKind::Real, "-360 to 360 (degrees)", ControlRange{-360, 360}},
     {"behindShearAngle", WordKind::Real, "-360 to 360 (degrees)", ControlRange{-360, 360}},
     {"frontShearAxis", WordKind::Real, "-360 to 360 (degrees)", ControlRange{-360, 360}},
     {"behindShearAxis", WordKind::Real, "-360 to 360 (degrees)", ControlRange{-360, 360}},
     {"frontReflectAngle", WordKind::Real, "-360 to 360 (degrees)", ControlRange{-360, 360}},
     {"behindReflectAngle", WordKind::Real, "-4000 to 4000 (degrees)", ControlRange{-4000, 4000}},
     {"randomFrontRotate", WordKind::Boolean, "0 or 1"},
     {"frontReflect", WordKind::Boolean, "0 or 1"},
     {"behindReflect", WordKind::Boolean, "0 or 1"},
     {"randomFrontScale", WordKind::Boolean, "0 or 1"},
     {"randomFrontOpacity", WordKind::Boolean, "0 or 1"},
     {"randomFrontPattern", WordKind::Boolean, "0 or 1"},
     {"linkScaling", WordKind::Boolean, "0 or 1"},
     {"linkPatterns", WordKind::Boolean, "0 or 1"},
     {"randomFrontReflectAngle", WordKind::Boolean, "0 or 1"},
     {"randomBehindReflectAngle", WordKind::Boolean, "0 or 1"},
     {"randomFrontShear", WordKind::Boolean, "0 or 1"},
     {"randomBehindShear", WordKind::Boolean, "0 or 1"},
     {"randomFrontShift", WordKind::Boolean, "0 or 1"},
     {"randomBehindShift", WordKind::Boolean, "0 or 1"},
     {"createSymbol", WordKind::Boolean, "0 or 1"},
     {"useSwatch", WordKind::Boolean, "0 or 1"},
     {"swapPatterns", WordKind::Boolean, "0 or 1"},
     {"behindPatternIndex", WordKind::Integer,
      "0 to the document's last pattern (its position among the swatches)", ControlRange{0, 5}},
     {"repeatCount", WordKind::Integer, "1 to 40", ControlRange{1, 40}},
     {"presetIndex", WordKind::Integer, "0 to 9 (entry of the presets popup)", ControlRange{0, 9}},
     {"randomBehindRotate", WordKind::Boolean, "0 or 1"},
     {"randomBehindScale", WordKind::Boolean, "0 or 1"},
     {"randomBehindOpacity", WordKind::Boolean, "0 or 1"},
     {"randomBehindPattern", WordKind::Boolean, "0 or 1"},
     {"noPermanentStyle", WordKind::Boolean, "0 or 1"},
     {"colorModification", WordKind::Integer, "0 to 13 (entry of the colour popup)", ControlRange{0, 13}},
     {"patternBlendMode", WordKind::Integer, "0 to 16 (entry of the blend popup; 16 draws a mode per fill)",
      ControlRange{0, 16}},
     {"baseShape", WordKind::Integer, "0 to 10 (entry of the shape popup)", ControlRange{0, 10}},
     {"reserved", WordKind::Integer, "not read by the plug-in"},
     {"transformLinking", WordKind::Integer, "0 to 5 (entry of the linking popup)", ControlRange{0, 5}},
     {"activePage", WordKind::Integer, "1 to 5 (Front, Behind, Size, Tweak, Settings)", ControlRange{1, 5}},
     {"fillBlendMode", WordKind::Integer, "0 to 17 (entry of the fill popup; 17 is no random-colour fill)",
      ControlRange{0, 17}},
     {"preview", WordKind::Boolean, "0 or 1"},
     {"finalRun", WordKind::Boolean, "0 or 1 (set by the plug-in before every build)"},
     {"previewDrawn", WordKind::Boolean, "0 or 1 (set by the plug-in)"},
     {"dialogLeft", WordKind::Integer, "screen pixels"},
     {"dialogTop", WordKind::Integer, "screen pixels"},
     {"dialogRight", WordKind::Integer, "screen pixels"},
     {"dialogBottom", WordKind::Integer, "screen pixels"},
     {"dialogBoundsSaved", WordKind::Boolean, "0 or 1"}}};

// The word's index, or nothing for an unknown name; the name's case does not matter.
std::optional<std::size_t> parameterWordIndex(std::string_view name);

// What a field's kind is called in listings: "whole number", "real number", "0 or 1".
std::string_view wordKindWords(WordKind kind);

// The host fills new memory with this byte pattern; a word that still holds it was never written.
inline constexpr uint32_t kNeverWrittenWord = 0xCDCDCDCD;

// Every field by name, with its value read as its kind; a word never written reads "0xCDCDCDCD (never
// written)" rather than as the number its bytes happen to spell.
nlohmann::json parametersToJson(AIMdMemoryHandle record);

// Sets a field from text ("repeatCount=4", "frontRotate=12.5", "useSwatch=1"); throws HostError with a
// clear sentence for an unknown field (listing the fields) or a value that does not fit its kind.
void setParameter(AIMdMemoryHandle record, std::string_view assignment);

}  // namespace simhost
