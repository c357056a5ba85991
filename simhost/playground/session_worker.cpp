/*
 * Runs one playground session from start to finish. It builds a Host, loads the optional document
 * and the plug-in, and registers a live user for the settings dialog; that user reads protocol
 * lines from `in` and answers on `out`. It then runs startup, Get Parameters and go, and writes
 * one closing JSON line. The user's two callbacks share `opened`, `host`, `in` and `out` by
 * reference, so they must only run while runSessionWorker is still on the stack. `next` answers
 * "look" and "sheet N" itself and hands every other line to the dialog as an action; `performed`
 * answers the action afterwards.
 */
#include "session_worker.hpp"

#include <algorithm>
#include <exception>
#include <istream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialog/dialog_toolkit.hpp"
#include "dialog/user.hpp"
#include "dialog_state.hpp"
#include "document/document.hpp"
#include "host/host.hpp"
#include "product/settings_dialog.hpp"
#include "render/render.hpp"
#include "report/run_report.hpp"
#include "session_protocol.hpp"
#include "throw_sheet.hpp"

namespace simhost::playground {

namespace {

// dump(-1) writes the object without indentation, so each message is exactly one line. The flush
// puts the answer in the pipe at once, since the server waits for one line per line it wrote.
void writeLine(std::ostream& out, const nlohmann::json& message) {
    // Text the plug-in or the person wrote may hold any byte: never let a bad one cost the session.
    out << message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out.flush();
}

// The seed goes out as text, because a 64-bit value can exceed what a double-based JSON reader
// holds exactly.
nlohmann::json openState(const Dialog& dialog, const Document& document, const std::string& refusal, uint64_t seed,
                         const std::vector<std::string>& notices = {}) {
    return {{"phase", "open"},
            {"dialog", dialogState(dialog)},
            {"document", documentState(document)},
            {"refusal", refusal},
            {"notices", notices},
            {"seed", std::to_string(seed)}};
}

// Joins the host's failures with "; ", so ["a", "b"] gives "a; b"; no failures give an empty
// string.
std::string failuresText(const Host& host) {
    std::string text;
    for (const auto& failure : host.failures())
        text += (text.empty() ? "" : "; ") + failure;
    return text;
}

}  // namespace

int runSessionWorker(const WorkerOptions& options, std::istream& in, std::ostream& out) {
    Host host;
    host.dialogs().throwWith(product::kTumbleButton);
    // Seeded before the plug-in is loaded, so everything drawn from the host's random numbers
    // follows from options.seed, the value each open state reports.
    host.random().reseed(options.seed);
    try {
        if (options.loadDocument)
            options.loadDocument(host);
        host.loadPlugin(options.plugin);
    } catch (const std::exception& error) {
        writeLine(out, {{"phase", "failed"}, {"message", error.what()}});
        return 1;
    }
    // Kept so the run report at the end can compare the document before the filter with the one
    // after it.
    const Document before = host.document();

    // Set the first time the dialog asks for an action. At the end it tells "the dialog never
    // opened" apart from "the dialog was cancelled".
    bool opened = false;
    DialogToolkit::LiveUser user;
    // Called each time the dialog wants an action. Lines answered here ("look", "sheet N",
    // unparsable ones) do not return, so the loop keeps reading until a real action or the end of
    // input.
    user.next = [&](Dialog& dialog) -> std::optional<UserAction> {
        if (!opened) {
            opened = true;
            writeLine(out, openState(dialog, host.document(), "", options.seed));
        }
        std::string line;
        while (std::getline(in, line)) {
            // A trailing CR is dropped so lines ending in CR LF match the commands too.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line == kLookCommand) {
                writeLine(out, openState(dialog, host.document(), "", options.seed));
                continue;
            }
            if (std::optional<int> count = sheetCommandCount(line)) {
                SheetOptions sheet;
                sheet.count = *count;
                // hardware_concurrency may report 0, so at least one copy works at a time.
                sheet.jobs = std::max(1u, std::thread::hardware_concurrency());
                nlohmann::json state = openState(dialog, host.document(), "", options.seed);
                // The sheet is made in forked copies, so the dialog and document reported
                // alongside it are unchanged by it.
                state["sheet"] = throwSheet(dialog, host.dialogs(), host, sheet);
                writeLine(out, state);
                continue;
            }
            try {
                return UserAction::parse(line);
            } catch (const std::exception& error) {
                // A line that is not an action is answered with its parse error as the refusal;
                // the dialog receives nothing and the next line is read.
                writeLine(out, openState(dialog, host.document(), error.what(), options.seed));
            }
        }
        // End of input: no action is returned to the dialog.
        return std::nullopt;
    };
    user.performed = [&](Dialog& dialog, const UserAction&, const std::string& refusal) {
        // Nothing reads the journal of a session, and a long drag would grow it by every call of every
        // event.
        host.journal().clear();
        // What the person should know about the action (a typed value held within its range, say) goes
        // with its answer, as the command line prints it.
        std::vector<std::string> notices = host.dialogs().notices();
        // Forgotten after copying, so each notice is sent with exactly one answer.
        host.dialogs().forgetNotices();
        // The action that closes the dialog is answered once the filter has finished with the result.
        if (!dialog.endRequest())
            writeLine(out, openState(dialog, host.document(), refusal, options.seed, notices));
    };
    // Must be registered before startup, because the dialog opens during Get Parameters.
    host.dialogs().liveUser(kSettingsDialogName, std::move(user));

    const ASErr started = host.startup();
    // Starts as kCanceledErr, so it never reads as success when startup failed and Get Parameters
    // was never called.
    ASErr parameters = kCanceledErr;
    ASErr went = kNoErr;
    bool ran = false;
    if (started == kNoErr) {
        parameters = host.getParameters();
        if (parameters == kNoErr) {
            went = host.go();
            ran = true;
        }
    }
    // Called on every path, whatever startup and Get Parameters answered.
    host.shutdown();

    nlohmann::json end{{"document", documentState(host.document())}};
    // The phase is chosen in order: startup failed; then the dialog never opened; then go never
    // ran (cancelled, or Get Parameters failed after the dialog opened); otherwise the filter ran.
    if (started != kNoErr) {
        end["phase"] = "failed";
        end["message"] = "the plug-in did not start (it answered " + resultText(started) + ")";
    } else if (!opened) {
        end["phase"] = "failed";
        std::string failures = failuresText(host);
        // The host's own failures explain a dialog that did not open better than a result code, so
        // the code is shown only when there are none.
        end["message"] =
            "the settings dialog did not open" +
            (failures.empty() ? " (Get Parameters answered " + resultText(parameters) + ")" : ": " + failures);
    } else if (!ran) {
        end["phase"] = "cancelled";
        end["message"] = "The dialog was cancelled: the document is as it was before.";
    } else {
        end["phase"] = "ok";
        end["message"] = "The filter ran: the design is ready.";
        render::RenderOptions picture;
        picture.width = picture.height = options.resultSize;
        RunSummary summary{options.seed, false, ran, parameters, went};
        nlohmann::json result{{"svg", render::renderSvg(host.document(), picture)},
                              {"report", runReport(host, before, summary)}};
        // A failed PNG does not cost the SVG and report; "pngError" takes its place.
        try {
            auto png = render::renderPng(host.document(), picture);
            result["png"] = base64(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        } catch (const std::exception& error) {
            result["pngError"] = error.what();
        }
        end["result"] = std::move(result);
    }
    if (!host.failures().empty())
        end["failures"] = host.failures();
    writeLine(out, end);
    // A cancelled session and a dialog that never opened still return 0; only a failed startup
    // (or, earlier, a failed load) returns 1.
    return started == kNoErr ? 0 : 1;
}

}  // namespace simhost::playground
