#pragma once

// The line protocol between the playground server and a session worker, over the worker's standard input
// and output. Every line the server writes is answered by exactly one line of JSON; the worker also
// writes one line unasked, when the session starts (the open dialog, or why it could not open).
//
// Server → worker:
//   look                 the current state, changing nothing
//   sheet N              the current state with "sheet": N throws (1 to 24) taken in copies of the session,
//                        changing nothing (see throw_sheet.hpp); "throw SEED" then takes one of them
//   <a script line>      a user action as `tesselwright run --script` reads it: "type 10=250", "ok", ...
//   (end of input)       the person went away: the dialog is cancelled and the worker ends
//
// Worker → server, one JSON object per line:
//   {"phase": "open", "dialog": {...}, "document": {...}, "refusal": "...", "seed": N}
//       the dialog is open; "refusal" (empty when the action was done) says why the last action could not
//       be performed
//   {"phase": "ok" | "cancelled" | "failed", "document": {...}, "message": "...", "result": {...}}
//       the session is over: after OK, "result" holds "svg", "png" (base64) and "report"; the worker then
//       ends by itself

#include <optional>
#include <string>
#include <string_view>

#include "product/settings_dialog.hpp"

namespace simhost::playground {

inline constexpr std::string_view kLookCommand = "look";
inline constexpr int kMostThrowsOnASheet = 24;
using product::kSettingsDialogName;

// N of a "sheet N" line; nothing for any other line, or a count outside 1 to kMostThrowsOnASheet.
std::optional<int> sheetCommandCount(std::string_view line);
// The "sheet N" line.
std::string sheetCommand(int count);

std::string base64(std::string_view bytes);
// Nothing when the text is not base64.
bool fromBase64(std::string_view text, std::string& bytes);

}  // namespace simhost::playground

#include <nlohmann/json.hpp>

namespace simhost::playground {

// The script line for one action the page sends, such as {"kind": "type", "item": 10, "text": "250"}
// → "type 10=250". `dialog` is the dialog's last state: an item must be one of its items. Throws
// HostError with a sentence for anything else (an unknown kind or item, a missing or unfit field, text
// with line breaks). Kinds: press, type, tick, untick, choose (by "index" or "text"), drag ("h", "v" and
// optionally "button": false for a tracking event without the mouse button down), move ("dx", "dy"),
// page ("name"), throw ("seed": a whole number, or its digits as text, as a sheet gives it),
// pan ("h", "v": the artwork point the document's view is to be centred on), ok, cancel.
std::string actionLine(const nlohmann::json& action, const nlohmann::json& dialog);

}  // namespace simhost::playground
