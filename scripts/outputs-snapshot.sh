#!/usr/bin/env bash
# Writes what the program makes into one folder, so that a change that should change no behaviour (moving
# and renaming code) can be shown to leave every output byte for byte as it was:
#
#   scripts/outputs-snapshot.sh build/linux/bin/tesselwright /tmp/before     # on the commit before
#   scripts/outputs-snapshot.sh build/linux/bin/tesselwright /tmp/after      # on the commit after
#   diff -r /tmp/before /tmp/after && echo identical
#
# It holds: `run` on every preset at several seeds, with and without Tumble (SVG, PNG and report); every
# SVG document under samples/ and tests/, as drawn and filtered; the dialog command's pages and item list;
# inspect and fields; the validator's level 2 report; and a playground session replayed over its protocol.
set -euo pipefail
bin=$(realpath "${1:?usage: outputs-snapshot.sh TESSELWRIGHT OUT_DIR}")
out=${2:?usage: outputs-snapshot.sh TESSELWRIGHT OUT_DIR}
cd "$(dirname "$0")/.."
rm -rf "$out"
mkdir -p "$out"/run "$out"/documents "$out"/dialog
out=$(realpath "$out")

batch="$out/batch.txt"
presets=$("$bin" dialog --items | sed -n 's/^ *95 .*; \([0-9]*\) entries)$/\1/p')
[ -n "$presets" ] || { echo "outputs-snapshot: dialog --items lists no presets popup" >&2; exit 1; }
for ((index = 0; index < presets; index++)); do
    for seed in 1 7 42; do
        echo "run --seed $seed --choose 95#$index --size 160 --out run/preset$index-seed$seed" >>"$batch"
        echo "run --seed $seed --choose 95#$index --tumble --size 160 --out run/preset$index-seed$seed-tumble" >>"$batch"
    done
done
echo "run --seed 3 --tick 3 --preset 'Multiple fills' --shuffle --page Front --drag 164=200,150 --page Behind --drag 165=600,450 --size 200 --out run/drags" >>"$batch"
echo "run --seed 5 --tick 3 --page Tweak --choose 94#7 --tumble --cancel --size 200 --out run/cancel" >>"$batch"
echo "run --seed 9 --set baseShape=6 --set repeatCount=12 --set transformLinking=4 --set colorModification=7 --size 200 --out run/replay" >>"$batch"
echo "run --seed 9 --set baseShape=11 --set repeatCount=100000 --set colorModification=-3 --size 200 --out run/out-of-range" >>"$batch"
echo "run --seed 7 --size 1000 --preset 'Multiple fills' --tumble --out run/large" >>"$batch"

# Every document nobody here has to remember: the samples and the test documents.
# They are copied in first, so that the reports name them alike wherever the checkout lies.
mkdir -p "$out/documents/in"
while IFS= read -r -d '' svg; do
    name=$(echo "${svg%.*}" | tr '/' '_')
    cp "$svg" "$out/documents/in/$name.${svg##*.}"
    in=documents/in/$name.${svg##*.}
    echo "run --document $in --seed 3 --cancel --size 200 --out documents/$name-cancel" >>"$batch"
    echo "run --document $in --seed 7 --tumble --size 200 --out documents/$name-tumble" >>"$batch"
done < <(find samples tests -path '*/node_modules' -prune -o -type f \( -name '*.svg' -o -name '*.svgz' \) -print0 | sort -z)

# A document that is refused still answers with a sentence; keep going past it.
(cd "$out" && "$bin" batch batch.txt >batch.out 2>&1) || true
sed -i "s|$out/|OUT/|g" "$out/batch.out"

"$bin" dialog --out "$out/dialog" --format both >/dev/null
"$bin" dialog --items >"$out/dialog/items.txt"
"$bin" inspect --json >"$out/inspect.json"
"$bin" fields >"$out/fields.txt"
"$bin" validate --level 2 --seed 7 --jobs 2 --json "$out/validate-timed.json" >/dev/null 2>&1 || true
# The report's timings and the process's resident memory differ from run to run; nothing else may.
python3 - "$out/validate-timed.json" "$out/validate.json" <<'PY'
import json, sys
import re
def untimed(value):
    if isinstance(value, dict):
        return {k: untimed(v) for k, v in value.items() if k != "seconds"}
    if isinstance(value, list):
        return [untimed(v) for v in value]
    if isinstance(value, str):
        return re.sub(r"[0-9.]+ MiB", "N MiB", value)
    return value
with open(sys.argv[1]) as timed, open(sys.argv[2], "w") as out:
    json.dump(untimed(json.load(timed)), out, indent=1, sort_keys=True)
PY
rm "$out/validate-timed.json"
sed -i "s|$(dirname "$bin")/|BIN/|g" "$out/inspect.json" "$out/validate.json"

# A playground session driven over the worker's line protocol, as the server drives it.
# (No sheet: its throws' seeds are drawn afresh each time, as a person's would be.)
printf '%s\n' look "page Front" "type 10=250" "tick 3" "press 81" "throw 11" "ok" |
    "$bin" session --seed 7 >"$out/session.jsonl" 2>"$out/session.err" || true
echo "outputs-snapshot: $(find "$out" -type f | wc -l) files in $out"
