#!/usr/bin/env bash
# The shipped file, run: the 32-bit tesselwright.exe under 32-bit wine loads the 32-bit Vrom_Tesselwright.aip
# and makes a set of runs, whose reports must agree with the Linux build's (whole numbers and texts exactly,
# other numbers to the last bits of a float), then validates the .aip at level 1. Every start of wine costs
# about a minute under the emulator, so all of it is one batch in one process.
#
#   .ci/compare-wine32.sh LINUX_TESSELWRIGHT WIN32_BUILD_DIR
#
# TESSELWRIGHT_COMPARE_SEED (default 7) moves every run's seed, to compare runs nobody chose.
set -euo pipefail
linux_bin=${1:?usage: compare-wine32.sh LINUX_TESSELWRIGHT WIN32_BUILD_DIR}
build_dir=${2:?usage: compare-wine32.sh LINUX_TESSELWRIGHT WIN32_BUILD_DIR}
windows_bin="$build_dir/bin/tesselwright.exe"
plugin="$build_dir/bin/Vrom_Tesselwright.aip"
seed=${TESSELWRIGHT_COMPARE_SEED:-7}
here=$(cd "$(dirname "$0")" && pwd)
for f in "$linux_bin" "$windows_bin" "$plugin"; do
    [ -f "$f" ] || { echo "compare-wine32: $f does not exist (build the linux and win32 presets)" >&2; exit 1; }
done
windows_bin=$(realpath "$windows_bin")
plugin=$(realpath "$plugin")

# shellcheck source=wine32-prefix.sh
source "$here/wine32-prefix.sh" "$build_dir/wine" compare-wine32

names=()
batch="$work/batch.txt"
linux_batch="$work/linux-batch.txt"
# The same run for both builds: a line of the 32-bit batch and one of the Linux batch.
add_run() {
    local name=$1
    shift
    names+=("$name")
    local words="" word
    for word in "$@" --size 64; do words+=" $(printf '%q' "$word")"; done
    echo "run --plugin $(printf '%q' "$plugin")$words --out $(printf '%q' "$work/windows-$name")" >>"$batch"
    echo "run$words --out $(printf '%q' "$work/linux-$name")" >>"$linux_batch"
}

# Every preset (each entry of the presets popup, 95), thrown with Tumble.
presets=$("$linux_bin" dialog --items | sed -n 's/^ *95 .*; \([0-9]*\) entries)$/\1/p')
[ -n "$presets" ] || { echo "compare-wine32: tesselwright dialog --items lists no presets popup" >&2; exit 1; }
for ((index = 0; index < presets; index++)); do
    add_run "preset-$index" --seed $((seed + index)) --choose "95#$index" --tumble
done
# The preview ticked, Shuffle, and drags on both pages.
add_run preview --seed $((seed + 100)) --tick 3 --preset "Multiple fills" --shuffle --page Front \
    --drag 164=200,150 --page Behind --drag 165=600,450 --shuffle --drag 165=-50,700
# A recolouring preview, then Cancel: the swatches must be as they were.
add_run cancel --seed $((seed + 200)) --tick 3 --page Tweak --choose "94#7" --tumble --cancel
# A recorded action replayed with values out of range.
add_run replay --seed $((seed + 300)) --set baseShape=6 --set repeatCount=12 --set transformLinking=4 \
    --set colorModification=7 --set patternBlendMode=16 --set fillBlendMode=16 --set preview=0
add_run out-of-range --seed $((seed + 400)) --set baseShape=11 --set repeatCount=100000 --set colorModification=-3

printf 'validate --plugin %q --level 1 --seed %q --in-process --timeout 120\n' "$plugin" "$seed" >>"$batch"

started=$(date +%s)
if ! "$wine" "$windows_bin" batch "$batch" >"$work/wine.out" 2>"$work/wine.err"; then
    tail -n 20 "$work/wine.out" >&2
    tail -n 40 "$work/wine.err" >&2
    echo "compare-wine32: tesselwright.exe failed under wine32 (its last output and wine's errors above)" >&2
    exit 1
fi
echo "compare-wine32: ${#names[@]} runs and validate --level 1 in one wine32 process, $(($(date +%s) - started)) s"
grep -v "^Wrote\|^ *and \|^The report" "$work/wine.out" | tail -n 12

if ! "$linux_bin" batch "$linux_batch" >"$work/linux.out" 2>&1; then
    cat "$work/linux.out" >&2
    echo "compare-wine32: the Linux build failed on a run (above)" >&2
    exit 1
fi

failed=0
for name in "${names[@]}"; do
    if python3 "$here/compare_reports.py" "$work/linux-$name.json" "$work/windows-$name.json"; then
        echo "compare-wine32: the $name run agrees"
    else
        echo "compare-wine32: the $name run differs (above)" >&2
        failed=1
    fi
done
exit $failed
