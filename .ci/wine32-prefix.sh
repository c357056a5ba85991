# Sourced by the wine32 checks: sets $wine to the 32-bit wine loader and $WINEPREFIX to a prefix kept in $1
# (making one costs minutes under the emulator, so it is kept between runs), and $work to a throwaway folder
# removed at exit. The prefix is wine's default kind beside wine64, which runs 32-bit programs through its
# syswow64 folder; a WINEARCH=win32 prefix served by wine64's wineserver fails to start ("could not load
# kernel32.dll"). $2 is the calling check's name, for the message when something is missing.
# shellcheck source=wine32-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine32-env.sh"
if [ ! -x "$wine" ] || ! file -b "$wine" | grep -q "Intel 80386"; then
    echo "$2: the 32-bit wine is not installed (run scripts/setup.sh)" >&2
    exit 1
fi
if ! grep -qs "^enabled" /proc/sys/fs/binfmt_misc/tesselwright-i386 /proc/sys/fs/binfmt_misc/qemu-i386; then
    echo "$2: 32-bit programs cannot run here: qemu-i386 is not registered with binfmt_misc (run scripts/setup.sh)" >&2
    exit 1
fi
mkdir -p "$1"
WINEPREFIX=$(cd "$1" && pwd)/prefix
export WINEPREFIX
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
