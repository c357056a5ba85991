#pragma once

// The set-up the drag benchmarks share: the plug-in started in a host, its record asking for the preview at
// a given number of repeats, and a dialog session whose user actions are the code being measured.

#include <benchmark/benchmark.h>

#include <functional>

#include "dialog/dialog_toolkit.hpp"
#include "host/host.hpp"
#include "product/settings_dialog.hpp"

namespace bench_support {

// The settings dialog, as the toolkit's scripts name it.

// Starts the plug-in in `host` and makes its parameter record (a first Get Parameters whose dialog is
// cancelled, which leaves the document as it was), then sets the record to `repeats` repeat layers with
// "Preview" ticked, so that every change in the next dialog rebuilds the preview. Otherwise the benchmark is
// marked as failed with the reason, and the answer is false.
bool startWithPreview(simhost::Host& host, benchmark::State& state, int repeats);

// Opens the settings dialog, hands it to `operate` (the benchmark's loop) and closes it with OK. When the
// dialog run failed the benchmark is marked so, and the answer is false.
bool runDialog(simhost::Host& host, benchmark::State& state, std::function<void(simhost::Dialog&)> operate);

// Whether the newest top-level art carries a preview of `repeats` repeats (its pattern fills, one per
// repeat and the front one); otherwise the benchmark is marked as failed, since the events measured did not
// build what they should.
bool builtPreview(simhost::Host& host, benchmark::State& state, int repeats);

}  // namespace bench_support
