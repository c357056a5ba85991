// Large documents, at three sizes each, to show how time grows with the file: many shapes in the art (each a
// <rect> filled with one pattern), many <pattern>s (each a swatch of two shapes), and one path of many
// random points. Three steps are timed apart:
//
// - Read: the SVG text, already in memory, read into a document.
// - Design: the plug-in designs on that document with its defaults (Get Parameters, whose dialog draws its
//   preview and is closed with OK, then Go), as `tesselwright run --document` does.
// - Report: the run's report written item by item, as the command line writes it, to a stream that keeps
//   nothing (its bytes are counted).
//
// Memory is measured on the whole command (`farm-bench`, or /usr/bin/time -f %M); see docs/performance.md.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>

#include "core/host_error.hpp"
#include "dialog/dialog_toolkit.hpp"
#include "host/host.hpp"
#include "product/settings_dialog.hpp"
#include "report/large_json.hpp"
#include "report/run_report.hpp"
#include "svg/svg_reader.hpp"

namespace {

enum Kind { kShapes = 0, kPatterns = 1, kPathPoints = 2 };

const char kHeader[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\"><defs>\n"
    "<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" width=\"10\" height=\"10\">"
    "<rect width=\"5\" height=\"5\" fill=\"red\"/><circle cx=\"7\" cy=\"7\" r=\"2\" fill=\"blue\"/></pattern>\n";

std::string largeDocument(Kind kind, int count) {
    std::string text = kHeader;
    char buffer[256];
    if (kind == kPatterns) {
        for (int i = 0; i < count; ++i) {
            std::snprintf(buffer, sizeof buffer,
                          "<pattern id=\"p%d\" patternUnits=\"userSpaceOnUse\" width=\"10\" height=\"10\"><rect "
                          "width=\"5\" height=\"5\" fill=\"#%06x\"/><circle cx=\"7\" cy=\"7\" r=\"2\" "
                          "fill=\"blue\"/></pattern>\n",
                          i, (i * 2654435761u) & 0xFFFFFFu);
            text += buffer;
        }
    }
    text += "</defs>\n";
    if (kind == kShapes) {
        for (int i = 0; i < count; ++i) {
            std::snprintf(buffer, sizeof buffer,
                          "<rect x=\"%d\" y=\"%d\" width=\"8\" height=\"8\" fill=\"url(#p)\"/>\n", i % 1000,
                          i / 1000);
            text += buffer;
        }
    } else if (kind == kPathPoints) {
        std::mt19937 random(1);
        std::uniform_real_distribution<double> coordinate(0, 1000);
        text += "<path fill=\"url(#p)\" d=\"M";
        for (int i = 0; i < count; ++i) {
            std::snprintf(buffer, sizeof buffer, "%.3f,%.3f ", coordinate(random), coordinate(random));
            text += buffer;
        }
        text += "Z\"/>\n";
    } else {
        text += "<rect width=\"100\" height=\"100\" fill=\"url(#p)\"/>\n";
    }
    return text + "</svg>\n";
}

void setCounters(benchmark::State& state, const std::string& text) {
    state.counters["megabytes"] = static_cast<double>(text.size()) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

void BM_ReadLargeDocument(benchmark::State& state) {
    const std::string text = largeDocument(static_cast<Kind>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        auto result = simhost::svg::readSvgText(text, "bench.svg");
        benchmark::DoNotOptimize(result);
    }
    setCounters(state, text);
}

// A host with the document read and the plug-in started.
struct DesignSession {
    explicit DesignSession(const std::string& text) {
        host.document() = simhost::svg::readSvgText(text, "bench.svg").document;
        host.random().reseed(20261212);
        host.loadPlugin(TESSELWRIGHT_PLUGIN_PATH);
        if (host.startup() != kNoErr)
            throw simhost::HostError("the plug-in did not start");
    }
    // The settings dialog (its preview drawn on the document, then OK) and Go, as `run` sends them. Go keeps
    // the dialog's preview as the design, so the two together are what designing costs. True when a design
    // was added to the art.
    bool design() {
        const std::size_t before = host.document().topLevelArt().size();
        host.dialogs().script(simhost::product::kSettingsDialogName, {simhost::UserAction::ok()});
        return host.getParameters() == kNoErr && host.go() == kNoErr &&
               host.document().topLevelArt().size() > before;
    }
    simhost::Host host;
};

void BM_DesignOnLargeDocument(benchmark::State& state) {
    const std::string text = largeDocument(static_cast<Kind>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<DesignSession>(text);
        state.ResumeTiming();
        if (!session->design()) {
            state.SkipWithError("the plug-in made no design");
            break;
        }
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    setCounters(state, text);
}

// Counts what is written and keeps none of it.
class CountingBuffer : public std::streambuf {
  public:
    std::size_t count = 0;

  protected:
    int_type overflow(int_type c) override {
        ++count;
        return c;
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count += static_cast<std::size_t>(n);
        return n;
    }
};

void BM_ReportOnLargeDocument(benchmark::State& state) {
    const std::string text = largeDocument(static_cast<Kind>(state.range(0)), static_cast<int>(state.range(1)));
    DesignSession session(text);
    const simhost::DocumentBefore before = simhost::rememberBefore(session.host.document());
    if (!session.design()) {
        state.SkipWithError("the plug-in made no design");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        simhost::LargeJson large;
        nlohmann::json report = simhost::runReport(session.host, before, {}, large);
        CountingBuffer sink;
        std::ostream out(&sink);
        large.write(out, report);
        bytes = sink.count;
    }
    setCounters(state, text);
    state.counters["report megabytes"] = static_cast<double>(bytes) / 1e6;
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int count : {25000, 50000, 100000})
        b->Args({kShapes, count});
    for (int count : {25000, 50000, 100000})
        b->Args({kPatterns, count});
    for (int count : {50000, 100000, 200000})
        b->Args({kPathPoints, count});
    b->ArgNames({"kind", "count"})->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
}

BENCHMARK(BM_ReadLargeDocument)->Apply(Sizes);
BENCHMARK(BM_DesignOnLargeDocument)->Apply(Sizes);
BENCHMARK(BM_ReportOnLargeDocument)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
