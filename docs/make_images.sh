#!/usr/bin/env bash
# Regenerates the pictures of README.md and the guides in docs/ from the Linux build: the README's result,
# the samples, the sheet of throws and the settings dialog's five pages. Each picture's command in the
# README or its guide is the command below, word for word (without --out); every run is seeded, so the
# pictures are reproducible. The gallery's pictures are docs/make_gallery.sh's.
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
# The samples of docs/documents.md: each as it is (the dialog cancelled), and a result.
for sample in tiles folk-ornament tech-grid; do
    picture "sample-$sample" --document "samples/$sample.svg" --cancel --size 200
    picture "sample-$sample-result" --document "samples/$sample.svg" --preset "Color mix" --tumble --seed 1 --size 200
done

# The sheet of throws in docs/command-line.md: 12 throws of Tumble from the preset "Random fill / multiply".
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
