#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the Windows checks need. Safe to run again:
# packages already present are left alone.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config python3 file
    make                                   # the generator of a plain CMake build (the presets use ninja)
    llvm                                   # llvm-rc compiles the plug-in's resources for the Linux build
    libgtest-dev libgmock-dev libbenchmark-dev
    libcairo2-dev libspng-dev zlib1g-dev nlohmann-json3-dev libcli11-dev
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
    wine64                                 # runs the win64 build of tesselwright.exe
    valgrind
    libpugixml-dev                         # reads SVG documents (--document)
    clang-14 libclang-rt-14-dev            # the fuzz preset: libFuzzer with the sanitizers
    librsvg2-bin chromium                  # the SVG written must look like the PNG in other programs (tests)
    libcpp-httplib-dev                     # the playground's web server (tesselwright serve)
)
# The browser test's driver comes from npm: take node and npm from Debian unless the machine has them.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all build packages are installed"
else
    echo "setup: installing ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# playwright-core, pinned by tests/browser/package-lock.json; it drives Debian's chromium and downloads no
# browser of its own.
browser_tests="$(dirname "$0")/../tests/browser"
if [ ! -f "$browser_tests/node_modules/.package-lock.json" ] ||
    [ "$browser_tests/package-lock.json" -nt "$browser_tests/node_modules/.package-lock.json" ]; then
    echo "setup: installing the browser test's npm packages"
    (cd "$browser_tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
