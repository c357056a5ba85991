/*
 * Holds what the document and style suites share. doc() hands out the suite context's document,
 * and each check turns a bad handle, a null out-pointer or a colour naming a dead object into
 * refuseArgument's answer, with a message saying what was wrong.
 */
#include "document_calls.hpp"

#include <utility>

#include "suite_call.hpp"

namespace simhost {

Document& doc() {
    return suiteContext().document;
}

ASErr staleHandle(const std::string& operation, const char* kind, const void* handle) {
    // The message tells a null handle from a non-null one the document did not know, e.g. "null
    // art (…)" against "stale or foreign art (…)".
    return refuseArgument(operation, (handle ? std::string("stale or foreign ") : std::string("null ")) + kind +
                                         " (" + journalText(handle) + ")");
}
ASErr nullOut(const std::string& operation) {
    return refuseArgument(operation, "null result pointer");
}

const Art* artOf(AIArtHandle handle) {
    return std::as_const(doc()).art(idOf(handle));
}

bool colorValid(const AIColor& color) {
    switch (color.kind) {
        case kGrayColor:
        case kFourColor:
        case kThreeColor:
        case kNoneColor:
            return true;
        case kGradient:
            return doc().gradient(idOf(color.c.b.gradient)) != nullptr;
        case kPattern:
            return doc().pattern(idOf(color.c.p.pattern)) != nullptr;
        case kCustomColor:
            return doc().customColor(idOf(color.c.c.color)) != nullptr;
    }
    // Reached only for a kind outside the listed enumerators, and such a colour is refused.
    return false;
}

ASErr checkColor(const std::string& operation, const AIColor& color) {
    if (colorValid(color))
        return kNoErr;
    return refuseArgument(operation, "colour of kind " + std::to_string(static_cast<int>(color.kind)) +
                                         " names a stale or foreign object");
}

}  // namespace simhost
