// How fast this machine moves memory, as a floor for drawing: a 500 × 500 picture of 32-bit pixels is
// 1 MB, and a renderer that lays 41 layers onto it one after another reads and writes those pixels 41 times.
// A copy (every byte read once and written once, the C library's fastest loop) over a picture's worth of
// memory (it stays in the processor's caches), over 41 pictures' worth, and over far more than any cache
// holds. The rate is bytes moved per second of processor time: each byte counts twice.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::int64_t kPicture = 500 * 500 * 4;

void BM_Copy(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> from(size, 1), to(size, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

}  // namespace

BENCHMARK(BM_Copy)->Arg(kPicture)->Arg(41 * kPicture)->Arg(512 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
