#!/usr/bin/env bash
# Builds the downloads and writes them into dist/:
#   Tesselwright-<version>-win32.zip               the shippable Vrom_Tesselwright.aip and INSTALL.txt
#   tesselwright-<version>-linux-x86_64.tar.gz     the stand-in host and the Linux plug-in
# The version is the project's, in CMakeLists.txt. Run scripts/setup.sh first on a fresh machine
# (the win32 toolchain is not part of the main job's set-up).
set -euo pipefail
cd "$(dirname "$0")/.."
dist=$PWD/dist
mkdir -p "$dist"

for preset in win32 release; do
    echo "release: building the $preset preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --parallel 2 >"build/$preset-release.log" 2>&1 || {
        tail -n 40 "build/$preset-release.log" >&2
        echo "release: the $preset build failed (the whole log is build/$preset-release.log)" >&2
        exit 1
    }
    (cd "build/$preset" && cpack -B "$dist" >/dev/null)
done
rm -rf "$dist/_CPack_Packages"

version=$(sed -n 's/^project(Tesselwright VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
for download in "Tesselwright-$version-win32.zip" "tesselwright-$version-linux-x86_64.tar.gz"; do
    [ -f "$dist/$download" ] || { echo "release: $download was not made" >&2; exit 1; }
    echo "release: dist/$download ($(du -k "$dist/$download" | cut -f1) KiB)"
done
