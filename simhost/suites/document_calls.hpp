#pragma once

#include <string>

#include "document/document.hpp"
#include "hostapi/hostapi.h"

// What the document and style suites share: the document they serve, and the checks of the handles and
// colours they are given. A stale or foreign one is answered with kBadParameterErr and recorded in the
// ledger, never followed.
namespace simhost {

Document& doc();
ASErr staleHandle(const std::string& operation, const char* kind, const void* handle);
ASErr nullOut(const std::string& operation);
// Read through the const document: art only read is not copied away from the undo state.
const Art* artOf(AIArtHandle handle);
// Colours may name other objects; those must be live too.
bool colorValid(const AIColor& color);
ASErr checkColor(const std::string& operation, const AIColor& color);

}  // namespace simhost
