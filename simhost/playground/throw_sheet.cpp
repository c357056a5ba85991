/*
 * Makes a sheet of throws by forking one copy of the worker per throw. Each copy performs the
 * throw with a seed derived from a fresh sheet seed, ticks Preview if it is unticked, and renders
 * a PNG. It then writes one JSON line to its standard output, which the parent reads through the
 * child's pipe. Copies run in rounds of `jobs`, and the parent collects a round in number order
 * before forking the next, so no more than `jobs` copies exist at once. Each number from 1 to
 * count ends up in the result: a failed fork, a timeout, a crash or unreadable output becomes an
 * "error" entry.
 */
#include "throw_sheet.hpp"

#include <algorithm>
#include <exception>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "dialog/dialog_toolkit.hpp"
#include "dialog/user.hpp"
#include "explore/throws.hpp"
#include "host/host.hpp"
#include "process/child_process.hpp"
#include "product/parameter_record.hpp"
#include "product/settings_dialog.hpp"
#include "render/render.hpp"
#include "session_protocol.hpp"

namespace simhost::playground {

namespace {

using product::kPreviewBox;

// The copy's whole work: the throw, the preview, one line of JSON, and out.
int takeThrowInCopy(Dialog& dialog, DialogToolkit& toolkit, Host& host, std::uint64_t seed, int size) {
    // The copy's exit code: 0 when the line carries a record and picture, 1 when it carries an
    // error.
    nlohmann::json answer;
    int code = 0;
    try {
        UserAction::throwWithSeed(seed, product::kTumbleButton).perform(dialog, toolkit);
        const Item* preview = dialog.item(kPreviewBox);
        // Ticked only when the item exists and is unticked, so the picture shows the design as
        // previewed.
        if (preview != nullptr && !preview->booleanValue())
            UserAction::tick(kPreviewBox).perform(dialog, toolkit);
        render::RenderOptions picture;
        picture.width = picture.height = size;
        auto png = render::renderPng(host.document(), picture);
        // While the dialog is open the record is its user data: the host holds the record's handle only
        // once Get Parameters has returned.
        void* words = dialog.userData();
        // &words turns the user data pointer into a handle, the form host.parameters() gives.
        answer = {{"record", parametersToJson(words != nullptr ? &words : host.parameters())},
                  {"png", base64(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()))}};
    } catch (const std::exception& error) {
        answer = {{"error", error.what()}};
        code = 1;
    }
    // This is the copy's standard output, wired to the parent's pipe. It is flushed here because
    // the copy ends with _exit, which flushes no C++ stream.
    std::cout << answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n' << std::flush;
    return code;
}

}  // namespace

nlohmann::json throwSheet(Dialog& dialog, DialogToolkit& toolkit, Host& host, const SheetOptions& options) {
    std::random_device device;
    // Drawn from the system's random device, not from the host's seeded numbers, so asking for
    // another sheet gives different throws.
    const std::uint64_t sheetSeed =
        std::uniform_int_distribution<std::uint64_t>(0, explore::kLargestThrowSeed)(device);
    std::vector<nlohmann::json> throws;
    // Kept at least 1, since a step of 0 would never leave the loop. Example: count 12 and jobs 5
    // make rounds 1–5, 6–10 and 11–12.
    const int jobs = static_cast<int>(std::max(options.jobs, 1u));
    // Anything still buffered in std::cout would otherwise be inherited by every copy and written
    // again from each.
    std::cout.flush();
    // In rounds of `jobs` copies: each says one line and ends.
    for (int first = 1; first <= options.count; first += jobs) {
        std::vector<std::pair<int, std::optional<ChildProcess>>> round;
        for (int number = first; number < first + jobs && number <= options.count; ++number) {
            const std::uint64_t seed = explore::throwSeed(sheetSeed, number);
            // The entry exists before the fork, so a copy that could not be made still gets its
            // numbered error below.
            round.emplace_back(number, std::nullopt);
            try {
                // The copy has its own image of this process, so the references it captures point
                // at its own dialog, toolkit and host; the seed is captured by value because it
                // changes each iteration.
                round.back().second.emplace(ChildProcess::fork(
                    [&, seed] { return takeThrowInCopy(dialog, toolkit, host, seed, options.size); }));
            } catch (const std::exception&) {
                // Said below with the throw, like any other failed copy.
            }
        }
        for (auto& [number, child] : round) {
            // The same derivation as in the copy, so the seed reported matches the throw taken.
            const std::uint64_t seed = explore::throwSeed(sheetSeed, number);
            nlohmann::json one{{"number", number}, {"seed", std::to_string(seed)}};
            // No line comes back when the copy was never made, its output closed without a line,
            // or timeLimit passed.
            std::optional<std::string> line = child ? child->receive(options.timeLimit) : std::nullopt;
            // Parsed without exceptions: text that is not JSON becomes a discarded value and falls
            // to the error branch.
            nlohmann::json answer = line ? nlohmann::json::parse(*line, nullptr, false)
                                         : nlohmann::json(nlohmann::json::value_t::discarded);
            if (answer.is_object() && answer.contains("png")) {
                one["record"] = answer["record"];
                one["png"] = answer["png"];
            } else {
                std::string why = answer.is_object() ? answer.value("error", std::string()) : std::string();
                if (child && why.empty())
                    why = "its copy of the session " + child->wait(std::chrono::milliseconds(1000)).describe();
                one["error"] = "throw " + std::to_string(number) + " could not be made: " +
                               (why.empty() ? std::string("the session could not be copied") : why);
            }
            // Reaps every copy before the next round. After an earlier wait this returns the
            // recorded end at once.
            if (child)
                child->wait(std::chrono::milliseconds(1000));
            throws.push_back(std::move(one));
        }
    }
    return {{"seed", std::to_string(sheetSeed)}, {"throws", throws}};
}

}  // namespace simhost::playground
