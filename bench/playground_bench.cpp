// What one drag event costs the playground while "Preview" is ticked at 40 repeats:
//  - WorkerDragStep: the work of the session worker alone: the tracking event (page refresh, undo,
//    rebuild), the dialog's state and the document's SVG through its view, as the JSON line it answers;
//  - DragRequest: a whole request, as the page sends it: HTTP to the server, the line to the worker and
//    back, the answer with every item's state and the new SVG.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "dialog/dialog_toolkit.hpp"
#include "dialog/user.hpp"
#include "host/host.hpp"
#include "playground/dialog_state.hpp"
#include "playground/playground_server.hpp"
#include "support/preview_session.hpp"

namespace {

void BM_WorkerDragStep(benchmark::State& state) {
    simhost::Host host;
    if (!bench_support::startWithPreview(host, state, 40))
        return;
    std::size_t bytes = 0;
    bool ran = bench_support::runDialog(host, state, [&](simhost::Dialog& dialog) {
        int step = 0;
        for (auto _ : state) {
            auto drag = simhost::UserAction::drag(160, {step++ % 2 == 0 ? 550 : 560, 300});
            drag.perform(dialog, host.dialogs());
            nlohmann::json line{{"phase", "open"},
                                {"dialog", simhost::playground::dialogState(dialog)},
                                {"document", simhost::playground::documentState(host.document())}};
            bytes += line.dump().size();
            state.PauseTiming();
            host.journal().clear();
            state.ResumeTiming();
        }
    });
    if (!ran || !bench_support::builtPreview(host, state, 40))
        return;
    state.counters["line_bytes"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WorkerDragStep)->Unit(benchmark::kMillisecond);

void BM_DragRequest(benchmark::State& state) {
    simhost::playground::ServerOptions options;
    options.port = 0;
    options.plugin = TESSELWRIGHT_PLUGIN_PATH;
    options.workerProgram = TESSELWRIGHT_PROGRAM;
    options.workerArguments = {"session"};
    options.seed = 1;
    simhost::playground::PlaygroundServer server(options);
    int port = server.bind();
    std::thread serving([&] { server.serve(); });
    while (!server.serving())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    httplib::Client client("127.0.0.1", port);

    auto created = client.Post("/api/sessions", "", "application/json");
    std::string id = created && created->status == 201 ? nlohmann::json::parse(created->body).value("id", "") : "";
    std::string actions = "/api/sessions/" + id + "/actions";
    auto post = [&](const nlohmann::json& action) {
        return client.Post(actions, action.dump(), "application/json");
    };
    bool ready = !id.empty();
    for (const auto& action : {nlohmann::json{{"kind", "page"}, {"name", "Size"}},
                               nlohmann::json{{"kind", "type"}, {"item", 39}, {"text", "40"}},
                               nlohmann::json{{"kind", "page"}, {"name", "Front"}}}) {
        if (!ready)
            break;
        auto result = post(action);
        ready = result && result->status == 200;
        // The events measured must rebuild 40 repeats: the spin edit holds what the person typed.
        if (ready && action["kind"] == "type")
            for (const auto& item : nlohmann::json::parse(result->body)["dialog"]["items"])
                if (item["id"] == 39)
                    ready = item["value"] == 40.0;
    }
    if (!ready) {
        state.SkipWithError("the session could not be set up");
    } else {
        std::size_t bytes = 0;
        int step = 0;
        bool failed = false;
        for (auto _ : state) {
            auto result = post({{"kind", "drag"}, {"item", 160}, {"h", step++ % 2 == 0 ? 550 : 560}, {"v", 300}});
            if (!result || result->status != 200) {
                failed = true;
                break;
            }
            bytes += result->body.size();
        }
        if (failed)
            state.SkipWithError("a drag request failed");
        state.counters["response_bytes"] =
            benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    }
    server.stop();
    serving.join();
}
BENCHMARK(BM_DragRequest)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
