// What one drag event on a drag button costs while "Preview" is ticked: the page refresh reads all 51
// controls back, undoes the previous preview and rebuilds the result with 40 repeat layers. The second
// benchmark adds what a host does next, drawing the document (500 by 500 pixels, PNG); the third does the
// same with the layers turned at angles that are not right angles (the front one at 33 degrees, the repeats
// at 10), whose tiles are read across their rows. The drawing shares large pictures with a second thread,
// which the CPU column (this thread's time) leaves out: process_cpu_ms is every thread's processor time per
// event, and the wall time (Time) is what a user waits for on an idle machine.
#include <benchmark/benchmark.h>

#include <ctime>

#include "dialog/dialog_toolkit.hpp"
#include "document/document.hpp"
#include "host/host.hpp"
#include "product/parameter_record.hpp"
#include "render/render.hpp"
#include "support/preview_session.hpp"

namespace {

constexpr int kRepeats = 40;

// Drag events on the front horizontal-scale button, alternating between two mouse points so that every
// event really changes the value.
void DragWithPreview(benchmark::State& state, bool renderPng, bool turned = false) {
    simhost::Host host;
    if (!bench_support::startWithPreview(host, state, kRepeats))
        return;
    if (turned) {
        simhost::setParameter(host.parameters(), "frontRotate=33");
        simhost::setParameter(host.parameters(), "behindRotate=10");
    }

    std::size_t bytes = 0;
    double processSeconds = 0;
    bool ran = bench_support::runDialog(host, state, [&](simhost::Dialog& dialog) {
        simhost::Item& button = dialog.at(160);
        int32_t step = 0;
        timespec start{}, end{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
        for (auto _ : state) {
            const ADMPoint point{step % 2 == 0 ? 550 : 560, 300};
            host.dialogs().track(button, {kADMButtonDownModifier, point});
            if (renderPng) {
                bytes += simhost::render::renderPng(host.document(), {500, 500, 0.05}).size();
            }
            ++step;
            // The journal would otherwise grow by every call of every event.
            state.PauseTiming();
            host.journal().clear();
            state.ResumeTiming();
        }
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
        processSeconds = static_cast<double>(end.tv_sec - start.tv_sec) +
                         1e-9 * static_cast<double>(end.tv_nsec - start.tv_nsec);
    });
    // Make sure the events measured built what they should: one preview with its 41 pattern fills.
    if (!ran || !bench_support::builtPreview(host, state, kRepeats))
        return;
    state.counters["process_cpu_ms"] =
        benchmark::Counter(1000 * processSeconds, benchmark::Counter::kAvgIterations);
    if (renderPng) {
        state.counters["png_bytes"] =
            benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    }
}

void BM_DragEventWithPreview(benchmark::State& state) {
    DragWithPreview(state, false);
}

void BM_DragEventWithPreviewAndPng(benchmark::State& state) {
    DragWithPreview(state, true);
}

void BM_DragEventWithTurnedPreviewAndPng(benchmark::State& state) {
    DragWithPreview(state, true, true);
}

}  // namespace

BENCHMARK(BM_DragEventWithPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragEventWithPreviewAndPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragEventWithTurnedPreviewAndPng)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
