#!/usr/bin/env bash
# Reads pattern files made by other programs as a new user would and compares what tesselwright holds of
# them with rsvg-convert's picture of the files themselves: Inkscape's stock patterns, openclipart's files
# that hold patterns, hatch fills from gnuplot, matplotlib and fig2dev, the samples as cairo and the PDF
# converters write them again (CairoSVG, pdftocairo, mutool), and the npm package svg-patterns.
# None of these files is committed: the script installs the Debian packages that ship or make them and the
# npm package (pinned by scripts/real-files/package-lock.json), and makes the plots itself.
#
#   scripts/real-files.sh [OUT]   # default out/real-files; the tables are OUT/tables.md
#
# Needs a build (build/linux/bin/tesselwright, or TESSELWRIGHT=path).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
out="$(realpath -m "${1:-out/real-files}")"
program="${TESSELWRIGHT:-$root/build/linux/bin/tesselwright}"
[ -x "$program" ] || { echo "real-files: no program at $program; build it first (cmake --build --preset linux --target tesselwright)" >&2; exit 1; }

packages=(inkscape openclipart-svg gnuplot-nox python3-matplotlib python3-pil fig2dev librsvg2-bin
          python3-cairosvg poppler-utils mupdf-tools)
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "real-files: installing ${missing[*]}" >&2
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

rm -rf "$out"
files="$out/files"
mkdir -p "$files"
sources=()

# Inkscape's stock patterns (three of them are bitmaps only; they are left out, and said so).
for f in /usr/share/inkscape/paint/patterns.svg; do
    [ -f "$f" ] && sources+=("inkscape=$f")
done

# openclipart: every file that holds a pattern.
while IFS= read -r f; do
    sources+=("openclipart=$f")
done < <(grep -rl --include='*.svg' '<pattern' /usr/share/openclipart 2>/dev/null | sort)

# gnuplot's pattern fills.
gnuplot <<GNUPLOT
set terminal svg size 600,400
set output "$files/gnuplot-patterns.svg"
set style fill pattern border
set boxwidth 0.8
set xrange [-0.5:7.5]
set yrange [0:4]
plot for [i=0:7] '+' using (i):(1 + i % 3) every ::0::0 with boxes fillstyle pattern i notitle
GNUPLOT
sources+=("gnuplot=$files/gnuplot-patterns.svg")

# matplotlib's hatches.
/usr/bin/python3 - "$files/matplotlib-hatches.svg" <<'PYTHON'
import sys
import matplotlib
matplotlib.use("svg")
import matplotlib.pyplot as plt
hatches = ["/", "\\", "|", "-", "+", "x", "o", "O", ".", "*", "//", "xx"]
figure, axes = plt.subplots(figsize=(6, 4))
bars = axes.bar(range(len(hatches)), [1 + i % 3 for i in range(len(hatches))], color="white", edgecolor="black")
for bar, hatch in zip(bars, hatches):
    bar.set_hatch(hatch)
figure.savefig(sys.argv[1])
PYTHON
sources+=("matplotlib=$files/matplotlib-hatches.svg")

# fig2dev: boxes with each of xfig's 22 area patterns (fill styles 41 to 62).
{
    printf '#FIG 3.2\nLandscape\nCenter\nInches\nLetter\n100.00\nSingle\n-2\n1200 2\n'
    for i in $(seq 0 21); do
        x=$(( (i % 6) * 1500 )); y=$(( (i / 6) * 1500 ))
        printf '2 2 0 1 0 %d 50 -1 %d 0.000 0 0 -1 0 0 5\n\t %d %d %d %d %d %d %d %d %d %d\n' \
            $(( i % 8 )) $(( 41 + i )) $x $y $((x + 1200)) $y $((x + 1200)) $((y + 1200)) $x $((y + 1200)) $x $y
    done
} > "$files/fig2dev-patterns.fig"
fig2dev -L svg "$files/fig2dev-patterns.fig" "$files/fig2dev-patterns.svg"
sources+=("fig2dev=$files/fig2dev-patterns.svg")

# The samples written again by cairo (CairoSVG), and through a PDF (rsvg-convert's) by pdftocairo and
# mutool: each pattern's tile becomes a clipped <g> that the pattern holds through <use>.
for sample in "$root"/samples/*.svg; do
    name=$(basename "$sample" .svg)
    /usr/bin/python3 -m cairosvg "$sample" -f svg -o "$files/cairosvg-$name.svg"
    rsvg-convert -f pdf -o "$files/$name.pdf" "$sample"
    pdftocairo -svg "$files/$name.pdf" "$files/pdftocairo-$name.svg"
    mutool convert -o "$files/mutool-$name.svg" "$files/$name.pdf" 2>/dev/null
    # mutool numbers the pages it writes.
    [ -f "$files/mutool-$name.svg" ] || mv "$files/mutool-${name}1.svg" "$files/mutool-$name.svg"
    sources+=("cairosvg=$files/cairosvg-$name.svg" "pdftocairo=$files/pdftocairo-$name.svg"
              "mutool=$files/mutool-$name.svg")
done

# svg-patterns from npm, each style with its defaults.
npm_dir="$out/npm"
mkdir -p "$npm_dir"
cp "$here/real-files/package.json" "$here/real-files/package-lock.json" "$npm_dir/"
(cd "$npm_dir" && npm ci --no-audit --no-fund --silent)
NODE_PATH="$npm_dir/node_modules" node "$here/real-files/make_svg_patterns.js" "$files"
for f in "$files"/svg-patterns-*.svg; do
    sources+=("svg-patterns=$f")
done

/usr/bin/python3 "$here/real-files/compare.py" --program "$program" --out "$out/compared" "${sources[@]}" \
    > "$out/tables.md"
cat "$out/tables.md"
