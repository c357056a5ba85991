// Writing a rendered picture as a PNG file, apart from drawing it: the host's writer, and beside it
// (BM_ZlibPng) the writer it had before, zlib's fastest level, on the same pictures in the same run. The
// CPU column is every thread's processor time (a large picture is compressed on two threads); Time is the
// wall time.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/host_error.hpp"
#include "dialog/dialog_toolkit.hpp"
#include "document/document.hpp"
#include "host/host.hpp"
#include "product/parameter_record.hpp"
#include "product/settings_dialog.hpp"
#include "render/render.hpp"
#include "support/preview_session.hpp"
#include "support/zlib_png.hpp"

namespace {

namespace render = simhost::render;

// The picture of a result the filter built on the sample document: preset "Multiple fills" thrown with
// Tumble, as the README shows it.
render::Image ResultPicture(int size, bool translucent) {
    simhost::Host host;
    host.loadPlugin(TESSELWRIGHT_PLUGIN_PATH);
    host.random().reseed(7);
    if (host.startup() != kNoErr)
        throw simhost::HostError("the plug-in did not start");
    host.dialogs().script(simhost::product::kSettingsDialogName,
                          {simhost::UserAction::choose(simhost::product::kPresetsPopup, "Multiple fills"),
                           simhost::UserAction::press(simhost::product::kTumbleButton)});
    if (host.getParameters() != kNoErr || host.go() != kNoErr)
        throw simhost::HostError("the filter did not run");
    render::Image image = render::renderImage(host.document(), {size, size});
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

// The picture drag_bench writes after a drag event: the 40-repeat preview at 500 by 500, its layers
// straight or turned (the front one at 33 degrees, the repeats at 10).
render::Image DragPicture(benchmark::State& state, bool turned) {
    simhost::Host host;
    render::Image image;
    if (!bench_support::startWithPreview(host, state, 40))
        return image;
    if (turned) {
        simhost::setParameter(host.parameters(), "frontRotate=33");
        simhost::setParameter(host.parameters(), "behindRotate=10");
    }
    bench_support::runDialog(host, state, [&](simhost::Dialog& dialog) {
        host.dialogs().track(dialog.at(160), {kADMButtonDownModifier, ADMPoint{550, 300}});
        image = render::renderImage(host.document(), {500, 500, 0.05});
    });
    return image;
}

// The sheet `tesselwright explore --seed 7 --size 240` writes (twelve throws, about 1000 pixels wide),
// read back: the sheet is opaque, so its pixels come back exactly.
render::Image SheetPicture() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("png_encode_bench_" + std::to_string(::getpid()));
    const std::string command = std::string(TESSELWRIGHT_PROGRAM) + " explore --seed 7 --size 240 --out " +
                                folder.string() + " > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        throw simhost::HostError("tesselwright explore did not make its sheet");
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create_from_png((folder / "sheet.png").c_str()), cairo_surface_destroy);
    std::filesystem::remove_all(folder);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw simhost::HostError("the sheet could not be read back");
    render::Image image{cairo_image_surface_get_width(surface.get()),
                        cairo_image_surface_get_height(surface.get()),
                        cairo_image_surface_get_stride(surface.get()),
                        {}};
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    image.pixels.assign(data, data + static_cast<std::size_t>(image.stride) * image.height);
    return image;
}

enum Picture { kStraightDrag, kTurnedDrag, kSheet, kResult1000, kTranslucent1000, kResult500 };

// Each picture is made once per run, whichever benchmark asks first.
const render::Image& Get(benchmark::State& state, Picture which) {
    static std::map<Picture, render::Image> made;
    auto found = made.find(which);
    if (found != made.end())
        return found->second;
    render::Image image;
    switch (which) {
        case kStraightDrag:
        case kTurnedDrag:
            image = DragPicture(state, which == kTurnedDrag);
            break;
        case kSheet:
            image = SheetPicture();
            break;
        case kResult1000:
        case kTranslucent1000:
        case kResult500:
            image = ResultPicture(which == kResult500 ? 500 : 1000, which == kTranslucent1000);
            break;
    }
    return made.emplace(which, std::move(image)).first->second;
}

void Encode(benchmark::State& state, const std::function<std::vector<std::uint8_t>(const render::Image&)>& write) {
    const render::Image& image = Get(state, static_cast<Picture>(state.range(0)));
    if (image.pixels.empty()) {
        state.SkipWithError("the picture was not made");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> png = write(image);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["pixels"] = static_cast<double>(image.width) * image.height;
}

void BM_EncodePng(benchmark::State& state) {
    Encode(state, [](const render::Image& image) { return render::encodePng(image); });
}

void BM_ZlibPng(benchmark::State& state) {
    Encode(state, bench_support::zlibPng);
}

// Argument: the picture (Picture above).
void Pictures(benchmark::internal::Benchmark* b) {
    b->ArgName("picture");
    for (int k = kStraightDrag; k <= kResult500; ++k)
        b->Arg(k);
    b->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_EncodePng)->Apply(Pictures);
BENCHMARK(BM_ZlibPng)->Apply(Pictures);

}  // namespace

BENCHMARK_MAIN();
