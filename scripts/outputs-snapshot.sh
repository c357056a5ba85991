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
        echo "run --seed $seed --choose 95#$index --size 160 --out $out/run/preset$index-seed$seed" >>"$batch"
        echo "run --seed $seed --choose 95#$index --tumble --size 160 --out $out/run/preset$index-seed$seed-tumble" >>"$batch"
    done
done
echo "run --seed 3 --tick 3 --preset 'Multiple fills' --shuffle --page Front --drag 164=200,150 --page Behind --drag 165=600,450 --size 200 --out $out/run/drags" >>"$batch"
echo "run --seed 5 --tick 3 --page Tweak --choose 94#7 --tumble --cancel --size 200 --out $out/run/cancel" >>"$batch"
echo "run --seed 9 --set baseShape=6 --set repeatCount=12 --set transformLinking=4 --set colorModification=7 --size 200 --out $out/run/replay" >>"$batch"
echo "run --seed 9 --set baseShape=11 --set repeatCount=100000 --set colorModification=-3 --size 200 --out $out/run/out-of-range" >>"$batch"
echo "run --seed 7 --size 1000 --preset 'Multiple fills' --tumble --out $out/run/large" >>"$batch"

# Every document nobody here has to remember: the samples and the test documents.
while IFS= read -r -d '' svg; do
    name=$(echo "${svg%.*}" | tr '/' '_')
    echo "run --document $(printf '%q' "$svg") --cancel --size 200 --out $out/documents/$name-cancel" >>"$batch"
    echo "run --document $(printf '%q' "$svg") --seed 7 --tumble --size 200 --out $out/documents/$name-tumble" >>"$batch"
done < <(find samples tests -type f \( -name '*.svg' -o -name '*.svgz' \) -print0 | sort -z)

# A document that is refused still answers with a sentence; keep going past it.
"$bin" batch "$batch" >"$out/batch.out" 2>&1 || true
sed -i "s|$out|OUT|g" "$out/batch.out"

"$bin" dialog --out "$out/dialog" --format both >/dev/null
"$bin" dialog --items >"$out/dialog/items.txt"
"$bin" inspect --json >"$out/inspect.json"
"$bin" fields >"$out/fields.txt"
"$bin" validate --level 2 --seed 7 --jobs 2 --json "$out/validate.json" >/dev/null 2>&1 || true

# A playground session driven over the worker's line protocol, as the server drives it.
printf '%s\n' look "page Front" "type 10=250" "tick 3" "tumble" "sheet 3" "throw 11" "ok" |
    "$bin" session --seed 7 >"$out/session.jsonl" 2>"$out/session.err" || true
echo "outputs-snapshot: $(find "$out" -type f | wc -l) files in $out"
