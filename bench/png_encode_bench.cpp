// Writing a rendered picture as a PNG file, apart from drawing it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/host.hpp"
#include "core/host_error.hpp"
#include "dialog/dialog_toolkit.hpp"
#include "document/document.hpp"
#include "render/render.hpp"

namespace {

// The picture of a result the filter built on the sample document: preset "Multiple fills" thrown with
// Tumble, as the README shows it.
simhost::render::Image ResultPicture(int size, bool translucent) {
    simhost::Host host;
    host.loadPlugin(TESSELWRIGHT_PLUGIN_PATH);
    host.random().reseed(7);
    if (host.startup() != kNoErr)
        throw simhost::HostError("the plug-in did not start");
    host.dialogs().script("Vrom_Tesselwright",
                          {simhost::UserAction::choose(95, "Multiple fills"), simhost::UserAction::press(81)});
    if (host.getParameters() != kNoErr || host.go() != kNoErr)
        throw simhost::HostError("the filter did not run");
    simhost::render::Image image = simhost::render::renderImage(host.document(), {size, size});
    host.shutdown();
    if (translucent) {
        // Fade the picture from clear on the left to opaque on the right (premultiplied).
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                std::uint8_t* p = image.pixels.data() + static_cast<std::size_t>(y) * image.stride + 4 * x;
                const unsigned alpha = static_cast<unsigned>(255 * x / std::max(1, image.width - 1));
                for (int c = 0; c < 4; ++c)
                    p[c] = static_cast<std::uint8_t>(p[c] * alpha / 255);
            }
    }
    return image;
}

// Arguments: size in pixels, translucent (1) or opaque (0).
void BM_EncodePng(benchmark::State& state) {
    const simhost::render::Image image = ResultPicture(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> png = simhost::render::encodePng(image);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodePng)->Args({1000, 0})->Args({1000, 1})->Args({500, 0})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
