#!/usr/bin/env bash
# Builds the downloads and writes them into dist/ (or the folder given as the first argument):
#   Tesselwright-<version>-win32.zip               the shippable Vrom_Tesselwright.aip and INSTALL.txt
#   tesselwright-<version>-linux-x86_64.tar.gz     the stand-in host, the Linux plug-in and the manuals
#   SHA256SUMS                                     the checksums of both, for `sha256sum -c`
# The version is the project's, in CMakeLists.txt. Run scripts/setup.sh first on a fresh machine
# (the win32 toolchain is not part of the main job's set-up).
#
# The same commit gives the same bytes, whoever builds it and wherever the clone is: the compilers keep no
# build path, the PE header no link time, and the archives hold their entries in name order, with the
# commit's time, owner root and fixed permissions. So a download can be checked by building it again.
set -euo pipefail
cd "$(dirname "$0")/.."
dist=$(realpath -m "${1:-dist}")
mkdir -p "$dist"

# Every time stamp a download holds is the commit's, so two builds of it agree.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
    echo "release: note: the working tree has changes that are not committed; the downloads hold them" >&2
fi

version=$(sed -n 's/^project(Tesselwright VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# build PRESET TARGET...: configures and builds what one download holds.
build() {
    local preset=$1
    shift
    echo "release: building the $preset preset"
    cmake --preset "$preset" >/dev/null
    nice cmake --build --preset "$preset" --parallel 2 --target "$@" >"build/$preset-release.log" 2>&1 || {
        tail -n 40 "build/$preset-release.log" >&2
        echo "release: the $preset build failed (the whole log is build/$preset-release.log)" >&2
        exit 1
    }
}

# install PRESET COMPONENT FOLDER: the component's files under FOLDER, with the same times and permissions
# on every machine (a umask of 002 would otherwise give group-writable files).
install_component() {
    cmake --install "build/$1" --component "$2" --prefix "$3" >/dev/null
    find "$3" -type d -exec chmod 755 {} +
    find "$3" -type f -perm /111 -exec chmod 755 {} +
    find "$3" -type f ! -perm /111 -exec chmod 644 {} +
    find "$3" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

zip_name="Tesselwright-$version-win32.zip"
build win32 tesselwright_plugin
install_component win32 plugin "$stage/win32"
rm -f "$dist/$zip_name"
# -X: no uid/gid or extra time fields; the list in name order fixes the entries' order.
(cd "$stage/win32" && find . -type f -printf '%P\n' | sort | zip -q -X -D "$dist/$zip_name" -@)

tar_base="tesselwright-$version-linux-x86_64"
build release all
install_component release tool "$stage/$tar_base"
tar --create --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    -C "$stage" "$tar_base" | gzip -9 -n >"$dist/$tar_base.tar.gz"

(cd "$dist" && sha256sum "$zip_name" "$tar_base.tar.gz" >SHA256SUMS)
for download in "$zip_name" "$tar_base.tar.gz" SHA256SUMS; do
    echo "release: $dist/$download ($(du -k "$dist/$download" | cut -f1) KiB)"
done
