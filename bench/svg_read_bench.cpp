// Reading an SVG document into the host's document: a file of 10 MB holding 1,000 pattern swatches, each
// with 33 curved paths and rounded rectangles in RGB, four-colour and gray, plus a page of shapes filled
// with them. One iteration reads the whole text (already in memory) into a document.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "svg/svg_reader.hpp"

namespace {

std::string largeDocument(int patterns) {
    std::string text =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
        "width=\"1000\" height=\"1000\"><defs>\n";
    char buffer[512];
    for (int p = 0; p < patterns; ++p) {
        std::snprintf(
            buffer, sizeof buffer,
            "<pattern id=\"p%d\" inkscape:label=\"Swatch %d\" patternUnits=\"userSpaceOnUse\" width=\"40\" "
            "height=\"40\">\n<rect width=\"40\" height=\"40\" fill=\"#%06x\"/>\n",
            p, p, (p * 2654435761u) & 0xFFFFFF);
        text += buffer;
        for (int i = 0; i < 33; ++i) {
            // Coordinates stay inside the 40-unit tile; for example p=1, i=2 gives x=15, y=29.
            double x = (i * 7 + p) % 40, y = (i * 13 + p * 3) % 40;
            const char* fill = i % 3 == 0   ? "device-cmyk(0.1 0.7 0.2 0)"
                               : i % 3 == 1 ? "gray(35%)"
                                            : "rgb(20%, 60%, 80%)";
            std::snprintf(
                buffer, sizeof buffer,
                "<path d=\"M%.3f %.3f c2.5 -4.25 7.75 -4.25 10.5 0 s4.125 6.5 -1.25 8.75 "
                "q-3.5 2.25 -6.75 -0.5 t-2.5 -4.25 a3.5 3.5 0 0 1 0 -4 l1.25 0.5 h2 v-1 z\" fill=\"%s\" "
                "transform=\"rotate(%d %.1f %.1f)\"/>\n"
                "<rect x=\"%.2f\" y=\"%.2f\" width=\"4.5\" height=\"3.25\" rx=\"1\" style=\"fill:%s\"/>\n",
                x, y, fill, i * 12, x, y, y, x, fill);
            text += buffer;
        }
        text += "</pattern>\n";
    }
    text += "</defs>\n";
    // One 30×30 rect per swatch on a 32-column grid 31 units apart: p=33 lands at x=31, y=31, and
    // p=999 at row 31 (y=961), still inside the 1000-high page.
    for (int p = 0; p < patterns; ++p) {
        std::snprintf(buffer, sizeof buffer,
                      "<rect x=\"%d\" y=\"%d\" width=\"30\" height=\"30\" fill=\"url(#p%d)\"/>\n", (p % 32) * 31,
                      (p / 32) * 31, p);
        text += buffer;
    }
    return text + "</svg>\n";
}

void BM_ReadSvgDocument(benchmark::State& state) {
    // The text is built before the timed loop, so iterations measure only readSvgText.
    const std::string text = largeDocument(static_cast<int>(state.range(0)));
    std::size_t swatches = 0;
    for (auto _ : state) {
        auto result = simhost::svg::readSvgText(text, "bench.svg");
        // The count from the last iteration becomes the swatches counter.
        swatches = result.document.patterns().size();
        // Keeps the parsed document from being optimised away.
        benchmark::DoNotOptimize(result);
    }
    state.counters["megabytes"] = static_cast<double>(text.size()) / 1e6;
    state.counters["swatches"] = static_cast<double>(swatches);
    // Iterations times the text size gives the reported throughput in bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
// One run with 1,000 swatches, reported in milliseconds.
BENCHMARK(BM_ReadSvgDocument)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
