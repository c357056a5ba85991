/*
 * Helpers the benchmarks call in order: startWithPreview starts the plug-in and sets repeats and
 * preview on its parameter record, runDialog runs the caller's work inside the scripted settings
 * dialog and then presses OK, and builtPreview checks what that work built. Each helper reports a
 * failure through SkipWithError and returns false.
 */
#include "preview_session.hpp"

#include <string>
#include <utility>

#include "dialog/user.hpp"
#include "document/document.hpp"
#include "product/parameter_record.hpp"
#include "product/settings_dialog.hpp"

namespace bench_support {

bool startWithPreview(simhost::Host& host, benchmark::State& state, int repeats) {
    host.loadPlugin(TESSELWRIGHT_PLUGIN_PATH);
    if (host.startup() != kNoErr) {
        state.SkipWithError("the plug-in did not start");
        return false;
    }
    // A cancelled first Get Parameters creates the record with its defaults and leaves the
    // document unchanged, so only the record's existence is checked, not the return code.
    host.dialogs().script(simhost::product::kSettingsDialogName, {simhost::UserAction::cancel()});
    host.getParameters();
    if (host.parameters() == nullptr) {
        state.SkipWithError("no parameter record");
        return false;
    }
    simhost::setParameter(host.parameters(), "repeatCount=" + std::to_string(repeats));
    simhost::setParameter(host.parameters(), "preview=1");
    return true;
}

bool runDialog(simhost::Host& host, benchmark::State& state, std::function<void(simhost::Dialog&)> operate) {
    host.dialogs().script(simhost::product::kSettingsDialogName,
                          {simhost::UserAction::run(std::move(operate)), simhost::UserAction::ok()});
    // A failure the host recorded during the dialog counts even when Get Parameters returned
    // kNoErr.
    if (host.getParameters() != kNoErr || !host.failures().empty()) {
        state.SkipWithError("the dialog run failed");
        return false;
    }
    return true;
}

bool builtPreview(simhost::Host& host, benchmark::State& state, int repeats) {
    const auto& art = host.document().topLevelArt();
    // The preview is taken to be the last top-level art.
    const simhost::Art* preview = art.empty() ? nullptr : host.document().art(art.back());
    const simhost::ArtStyle* style =
        preview && preview->artStyle ? host.document().style(*preview->artStyle) : nullptr;
    // With repeats at 40 the style needs at least 41 fields, one per pattern fill.
    if (style == nullptr || style->fields.size() < static_cast<std::size_t>(repeats) + 1) {
        const std::string reason =
            "the events measured built no preview with " + std::to_string(repeats) + " repeats";
        state.SkipWithError(reason.c_str());
        return false;
    }
    return true;
}

}  // namespace bench_support
