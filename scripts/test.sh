#!/usr/bin/env bash
# Installs what is needed, builds every preset, and runs all tests: the Linux test suite (plain and with
# sanitizers), the shippable 32-bit plug-in checked statically and run by the 32-bit tesselwright.exe under
# 32-bit wine (compared with the Linux build, and validated), and the win64 build's validator under wine64.
#
# The stages run quickest first, so that a fault shows as early as it can. Each builds what it needs, so any
# one runs alone; a stage that fails says so and how to run it again:
#
#   scripts/test.sh                     # every stage
#   scripts/test.sh --list              # the stages, in order
#   scripts/test.sh --only validate     # setup, then the stages named (a comma-separated list)
set -euo pipefail
cd "$(dirname "$0")/.."

stages=(linux-tests validate release win32 wine32 fuzz asan win64)
declare -A about=(
    [linux-tests]="Linux build and tests"
    [validate]="validate --level 2: the plug-in through every flow and control, a sample of the fault sweep, hostile records"
    [release]="plain Release build, as a packager builds it: no preset, and not one warning"
    [win32]="win32: the shippable Vrom_Tesselwright.aip and the 32-bit tesselwright.exe, built and checked statically"
    [wine32]="wine32: the shipped .aip in the 32-bit tesselwright.exe agrees with the Linux build and passes validate --level 1"
    [fuzz]="fuzz targets: a short run of each from its seed corpus"
    [asan]="Linux build and tests with AddressSanitizer and UndefinedBehaviorSanitizer, and validate --level 2 on it"
    [win64]="win64: validate --level 1 under wine64, each case a fresh start of tesselwright.exe (the Windows child processes)"
)

usage() {
    echo "usage: scripts/test.sh [--list | --only STAGE[,STAGE...]]; the stages: ${stages[*]}" >&2
    exit 2
}

chosen=("${stages[@]}")
case "${1:-}" in
    "") ;;
    --list)
        for stage in "${stages[@]}"; do printf '%-12s %s\n' "$stage" "${about[$stage]}"; done
        exit 0
        ;;
    --only)
        [ $# -eq 2 ] || usage
        IFS=, read -r -a chosen <<<"$2"
        for stage in "${chosen[@]}"; do
            [ -n "${about[$stage]+set}" ] || { echo "test: there is no stage \"$stage\"" >&2; usage; }
        done
        ;;
    *) usage ;;
esac

linux_build() {
    cmake --preset linux >/dev/null
    cmake --build --preset linux
}

win32_build() {
    cmake --preset win32 >/dev/null
    cmake --build --preset win32
}

stage_linux-tests() {
    linux_build
    ctest --preset linux -j2
}

stage_validate() {
    linux_build
    build/linux/bin/tesselwright validate --level 2 --seed 1 --jobs 2
}

stage_release() {
    cmake -S . -B build/rel -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build/rel --parallel 2 2>&1 | tee build/rel/build.log
    if grep -q "warning:" build/rel/build.log; then
        echo "test: the plain Release build gave warnings (see build/rel/build.log)" >&2
        return 1
    fi
    build/rel/bin/tesselwright run --preset "Multiple fills" --tumble --seed 7 --out build/rel/smoke/result
}

stage_win32() {
    linux_build
    win32_build
    .ci/check-win32.sh build/win32 build/linux/bin/tesselwright
}

stage_wine32() {
    linux_build
    win32_build
    .ci/compare-wine32.sh build/linux/bin/tesselwright build/win32
}

stage_fuzz() {
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz
    for target in dialog_session resource_readers script_readers png_deflate; do
        mkdir -p "build/fuzz/corpus/$target"
        local log="build/fuzz/$target.log"
        local flags=()
        # The plug-in takes all its memory from the host, which the target checks after Shutdown; the leak
        # scan after each input found only the host's own session state and took most of the time.
        [ "$target" = dialog_session ] && flags=(-detect_leaks=0)
        if ! (cd build/fuzz && bin/${target}_fuzz -max_total_time=20 -print_final_stats=1 "${flags[@]}" \
            "corpus/$target" "../../fuzz/corpus/$target") >"$log" 2>&1; then
            tail -n 60 "$log" >&2
            echo "fuzz: $target found a fault (above; the input is in build/fuzz as crash-*)" >&2
            return 1
        fi
        echo "$target: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') executions in 20 s"
    done
}

stage_asan() {
    cmake --preset linux-asan >/dev/null
    cmake --build --preset linux-asan
    ctest --preset linux-asan -j2
    # One job: a sanitizer build forks its cases from one thread.
    build/linux-asan/bin/tesselwright validate --level 2 --seed 1 --jobs 1
}

stage_win64() {
    cmake --preset win64 >/dev/null
    cmake --build --preset win64
    .ci/validate-wine64.sh build/win64/bin/tesselwright.exe
}

scripts/setup.sh

started=$(date +%s)
count=${#chosen[@]}
number=0
for stage in "${chosen[@]}"; do
    number=$((number + 1))
    printf '\n== %s (stage %d of %d: %s)\n' "${about[$stage]}" "$number" "$count" "$stage"
    begun=$(date +%s)
    # In a subshell, so that `set -e` stops the stage at its first failing command and the script can still
    # say which stage it was (inside an `if` the shell would ignore `set -e` altogether).
    set +e
    (
        set -e
        "stage_$stage"
    )
    status=$?
    set -e
    if [ $status -ne 0 ]; then
        echo >&2
        echo "test: stage \"$stage\" ($number of $count) failed after $(($(date +%s) - begun)) s." >&2
        echo "test: run it alone with: scripts/test.sh --only $stage" >&2
        exit 1
    fi
    echo "-- $stage passed in $(($(date +%s) - begun)) s"
done

printf '\n== all tests passed (%s) in %d s\n' "${chosen[*]}" "$(($(date +%s) - started))"
