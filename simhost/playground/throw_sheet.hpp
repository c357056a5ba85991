#pragma once

// A sheet of throws inside a playground session: each throw is taken in a forked copy of the session's
// worker, from the dialog as it stands, so the session itself is untouched until the person takes one of
// them with the user action "throw SEED", which makes the same throw in the session.

#include <chrono>
#include <nlohmann/json.hpp>

namespace simhost {
class Dialog;
class DialogToolkit;
class Host;
}  // namespace simhost

namespace simhost::playground {

struct SheetOptions {
    int count = 12;
    int size = 160;     // each picture's width and height in pixels
    unsigned jobs = 1;  // copies at work at once
    std::chrono::milliseconds timeLimit{20000};
};

// {"seed": "S", "throws": [{"number": n, "seed": "s", "record": {...}, "png": base64}]}: the sheet's seed
// drawn afresh (not from the host's random numbers, which the session's script replays), each throw's seed
// derived from it as `tesselwright explore` derives them, the record after the throw and a picture of the
// design (with "Preview" ticked in the copy when it was not). A throw whose copy failed holds "error", a
// sentence, instead of the record and picture. Must be called from the worker's only thread.
nlohmann::json throwSheet(Dialog& dialog, DialogToolkit& toolkit, Host& host, const SheetOptions& options);

}  // namespace simhost::playground
