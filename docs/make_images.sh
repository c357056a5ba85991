#!/usr/bin/env bash
# Regenerates the pictures in the README from the Linux build: results of a few runs and the settings
# dialog's five pages. Each result's caption in the README is the command below, word for word (without
# --out); every run is seeded, so the pictures are reproducible.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${TESSELWRIGHT:-build/linux/bin/tesselwright}
images=docs/images
mkdir -p "$images"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# picture NAME ARGUMENTS...: docs/images/NAME.png from `tesselwright run ARGUMENTS...`.
picture() {
    local name=$1
    shift
    local shown="" word
    for word in "$@"; do
        if [[ $word == *" "* ]]; then shown+=" \"$word\""; else shown+=" $word"; fi
    done
    echo "$name.png: tesselwright run$shown"
    "$bin" run "$@" --out "$work/$name" >/dev/null
    cp "$work/$name.png" "$images/$name.png"
}

picture multiple-fills-tumble --preset "Multiple fills" --tumble --seed 7 --size 480
picture color-mix --preset "Color mix" --seed 7 --size 240
# These presets keep the patterns; the sample's first (Checker) is grey, so Stars, Dots and Weave are chosen.
picture star --preset Star --page Front --type 8=4 --page Behind --type 30=1 --size 240
picture subtle-rotate --preset "Subtle rotate" --page Front --type 8=5 --size 240
# Seed 2 draws two different patterns (Dots in front of Checker); seed 7 drew Checker twice.
picture random-patterns --preset "Random patterns" --page Size --choose 91=Hexagon --type 39=3 --seed 2 --size 240

# The samples of the README's section on documents: each as it is (the dialog cancelled), and a result.
for sample in tiles folk-ornament tech-grid; do
    picture "sample-$sample" --document "samples/$sample.svg" --cancel --size 200
    picture "sample-$sample-result" --document "samples/$sample.svg" --preset "Color mix" --tumble --seed 1 --size 200
done

# The README's sheet of throws: 12 throws of Tumble from the preset "Random fill / multiply".
echo "explore-sheet.png: tesselwright explore --preset \"Random fill / multiply\" --seed 12 --size 160"
"$bin" explore --preset "Random fill / multiply" --seed 12 --size 160 --out "$work/explore" \
    >/dev/null 2>&1
cp "$work/explore/sheet.png" "$images/explore-sheet.png"

echo "dialog-*.png: tesselwright dialog"
"$bin" dialog --out "$work/dialog" >/dev/null
for page in Front Behind Size Tweak Settings; do
    cp "$work/dialog/$page.png" "$images/dialog-$(echo "$page" | tr '[:upper:]' '[:lower:]').png"
done
echo "pictures written to $images"
