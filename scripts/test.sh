#!/usr/bin/env bash
# Installs what is needed, builds every preset, and runs all tests: the Linux test suite (plain and with
# sanitizers), the shippable 32-bit plug-in checked statically and run by the 32-bit tesselwright.exe under
# 32-bit wine (compared with the Linux build, and validated), and the win64 build's validator under wine64.
set -euo pipefail
cd "$(dirname "$0")/.."

step() { printf '\n== %s\n' "$*"; }

scripts/setup.sh

step "win32: the shippable Vrom_Tesselwright.aip and the 32-bit tesselwright.exe"
cmake --preset win32 >/dev/null
cmake --build --preset win32

step "Linux build and tests"
cmake --preset linux >/dev/null
cmake --build --preset linux
ctest --preset linux -j2

step "plain Release build, as a packager builds it: no preset, and not one warning"
cmake -S . -B build/rel -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/rel --parallel 2 2>&1 | tee build/rel/build.log
if grep -q "warning:" build/rel/build.log; then
    echo "test: the plain Release build gave warnings (see build/rel/build.log)" >&2
    exit 1
fi
build/rel/bin/tesselwright run --preset "Multiple fills" --tumble --seed 7 --out build/rel/smoke/result

step "validate --level 2: the plug-in through every flow, a sample of the fault sweep, hostile records"
build/linux/bin/tesselwright validate --level 2 --seed 1 --jobs 2

step "win32: the artefact checked statically"
.ci/check-win32.sh build/win32 build/linux/bin/tesselwright

step "Linux build and tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset linux-asan >/dev/null
cmake --build --preset linux-asan
ctest --preset linux-asan -j2

step "validate --level 2 on the sanitizer build (one job: a sanitizer build forks its cases from one thread)"
build/linux-asan/bin/tesselwright validate --level 2 --seed 1 --jobs 1

step "wine32: the shipped .aip in the 32-bit tesselwright.exe agrees with the Linux build and passes validate --level 1"
.ci/compare-wine32.sh build/linux/bin/tesselwright build/win32

step "win64: validate --level 1 under wine64, each case a fresh start of tesselwright.exe (the Windows child processes)"
cmake --preset win64 >/dev/null
cmake --build --preset win64
.ci/validate-wine64.sh build/win64/bin/tesselwright.exe

step "fuzz targets: a short run of each from its seed corpus"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
for target in dialog_session resource_readers script_readers png_deflate; do
    mkdir -p "build/fuzz/corpus/$target"
    log="build/fuzz/$target.log"
    flags=()
    # The plug-in takes all its memory from the host, which the target checks after Shutdown; the leak scan
    # after each input found only the host's own session state and took most of the time.
    [ "$target" = dialog_session ] && flags=(-detect_leaks=0)
    if ! (cd build/fuzz && bin/${target}_fuzz -max_total_time=20 -print_final_stats=1 "${flags[@]}" "corpus/$target" \
        "../../fuzz/corpus/$target") >"$log" 2>&1; then
        tail -n 60 "$log" >&2
        echo "fuzz: $target found a fault (above; the input is in build/fuzz as crash-*)" >&2
        exit 1
    fi
    echo "$target: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') executions in 20 s"
done

step "all tests passed"
