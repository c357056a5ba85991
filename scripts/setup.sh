#!/usr/bin/env bash
# Installs the Debian and npm packages the project needs, in stages. Safe to run again: what is present is
# left alone.
#
#   scripts/setup.sh build    what building and running tesselwright needs (the main job, scripts/demo.sh)
#   scripts/setup.sh          all of it: also the Windows toolchains, both wines (32-bit programs run through
#                             qemu-i386, registered here), clang for the fuzz targets, the browser and what
#                             the other tests use (scripts/test.sh)
#
# One line per stage on the terminal; the package manager's own output goes to build/setup.log.
set -euo pipefail
cd "$(dirname "$0")/.."
scope=${1:-all}
case "$scope" in
    build | all) ;;
    *) echo "usage: scripts/setup.sh [build]" >&2; exit 2 ;;
esac

mkdir -p build
log=$PWD/build/setup.log
: >"$log"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

fail() {
    echo "setup: $1; the last lines of $log:" >&2
    tail -n 25 "$log" >&2
    exit 1
}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

updated=0
# Installs the packages of one stage that are missing, saying one line for the stage.
stage() {
    local name=$1
    shift
    local missing=()
    for p in "$@"; do installed "$p" || missing+=("$p"); done
    if [ ${#missing[@]} -eq 0 ]; then
        echo "setup: $name: installed"
        return
    fi
    printf 'setup: %s: installing %s ... ' "$name" "${missing[*]}"
    local started=$SECONDS
    if [ $updated -eq 0 ]; then
        $sudo apt-get update >>"$log" 2>&1 || fail "apt-get update failed"
        updated=1
    fi
    $sudo apt-get install -y --no-install-recommends "${missing[@]}" >>"$log" 2>&1 ||
        fail "installing ${missing[*]} failed"
    echo "done, $((SECONDS - started)) s"
}

# Building and running the program: the Linux plug-in, the stand-in host, its tests and benchmarks.
build_packages=(
    cmake ninja-build g++ pkg-config python3 file
    make                                   # the generator of a plain CMake build (the presets use ninja)
    llvm                                   # llvm-rc compiles the plug-in's resources for the Linux build
    patch                                  # makes the validator's broken plug-in copies (tests/validate/broken)
    libgtest-dev libgmock-dev libbenchmark-dev
    libcairo2-dev zlib1g-dev nlohmann-json3-dev libcli11-dev
    libpugixml-dev                         # reads SVG documents (--document)
    libcpp-httplib-dev                     # the playground's web server (tesselwright serve)
    libhwy-dev                             # the PNG renderer's pixel stages, at the processor's widest vectors
)
stage "build tools and libraries" "${build_packages[@]}"
[ "$scope" = build ] && exit 0

stage "Windows toolchains (the shippable .aip, tesselwright.exe)" \
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
stage "zip (the Windows download, scripts/release.sh)" zip
stage "wine64 (the win64 tesselwright.exe)" wine64
stage "qemu-user-static (32-bit programs on this kernel)" qemu-user-static

# These kernels refuse 32-bit ELF programs; qemu-i386 runs them once registered with binfmt_misc, and
# Debian ships no i386 entry for an amd64 machine. The F flag opens the interpreter now, so it is found
# from inside any later mount namespace too.
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/register" ]; then
    $sudo mount -t binfmt_misc binfmt_misc "$binfmt" >>"$log" 2>&1 ||
        fail "cannot mount binfmt_misc at $binfmt (a container needs the privilege to)"
fi
if [ -e "$binfmt/qemu-i386" ] || [ -e "$binfmt/tesselwright-i386" ]; then
    echo "setup: qemu-i386 for 32-bit programs: registered"
else
    magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    printf ':tesselwright-i386:M::%s:%s:/usr/bin/qemu-i386-static:F' "$magic" "$mask" |
        $sudo tee "$binfmt/register" >/dev/null || fail "cannot register qemu-i386 with binfmt_misc"
    echo "setup: qemu-i386 for 32-bit programs: registered now"
fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
    updated=0
fi
stage "wine32 (the 32-bit tesselwright.exe and the shipped .aip)" wine32:i386

# Installed is not the same as working: prove that a 32-bit Windows program starts, with a one-line program
# from the i686 toolchain run in the prefix the wine32 checks keep (build/win32/wine). The first start makes
# that prefix, minutes under the emulator; the proof is then kept for this kernel and these packages.
probe_started() {
    local name="wine32 start of a 32-bit Windows program"
    local dir=build/win32/wine
    local stamp="$dir/started-32-bit"
    local versions
    versions="$(uname -r) $(dpkg-query -W -f='${Version} ' wine32:i386 qemu-user-static 2>/dev/null)"
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$versions" ]; then
        echo "setup: $name: works"
        return
    fi
    if [ -d "$dir/prefix" ]; then
        printf 'setup: %s: trying (a minute or more under the emulator) ... ' "$name"
    else
        printf 'setup: %s: trying (the first start makes the wine prefix, minutes under the emulator) ... ' "$name"
    fi
    local started=$SECONDS
    mkdir -p "$dir" build/setup
    printf '#include <stdio.h>\nint main(void) { puts("32-bit program started"); return 0; }\n' >build/setup/probe32.c
    i686-w64-mingw32-gcc -static -o build/setup/probe32.exe build/setup/probe32.c >>"$log" 2>&1 ||
        fail "$name: the i686 toolchain could not build the probe program"
    local out
    # shellcheck source=../.ci/wine32-env.sh
    out=$(source .ci/wine32-env.sh && WINEPREFIX=$(cd "$dir" && pwd)/prefix timeout 2400 \
        "$wine" build/setup/probe32.exe 2>build/setup/probe32.err | tr -d '\r') || true
    cat build/setup/probe32.err >>"$log"
    if [ "$out" != "32-bit program started" ]; then
        local reason
        # wine's own sentence of why it stopped, not its notes on the missing display
        reason=$(grep -v 'nodrv_CreateWindow\|systray\|:ole:\|created the configuration\|has been updated' \
            build/setup/probe32.err | grep -m1 -i 'fail\|could not\|cannot\|error\|c0000' ||
            tail -n 1 build/setup/probe32.err)
        echo "failed" >&2
        echo "setup: $name: 32-bit Windows programs do not start under 32-bit wine here: ${reason:-no output and no error from wine}" >&2
        exit 1
    fi
    echo "$versions" >"$stamp"
    echo "done, $((SECONDS - started)) s"
}
probe_started

stage "clang and libFuzzer (the fuzz targets)" clang-14 libclang-rt-14-dev
stage "valgrind, rsvg and chromium (the other tests)" valgrind librsvg2-bin chromium
# The browser test's driver comes from npm: take node and npm from Debian unless the machine has them.
command -v npm >/dev/null 2>&1 || stage "node and npm (the browser test's driver)" nodejs npm

# playwright-core and axe-core, pinned by tests/browser/package-lock.json; playwright-core drives Debian's
# chromium and downloads no browser of its own, and axe-core checks the page for accessibility faults.
browser_tests=tests/browser
if [ ! -f "$browser_tests/node_modules/.package-lock.json" ] ||
    [ "$browser_tests/package-lock.json" -nt "$browser_tests/node_modules/.package-lock.json" ]; then
    printf 'setup: npm packages of the browser test: installing ... '
    (cd "$browser_tests" && npm ci --no-audit --no-fund --loglevel=error) >>"$log" 2>&1 || fail "npm ci failed"
    echo "done"
else
    echo "setup: npm packages of the browser test: installed"
fi
