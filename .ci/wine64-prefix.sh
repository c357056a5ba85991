# shellcheck shell=bash
# Sourced by the wine64 checks: sets $wine to wine64 and gives it a throwaway prefix in $work, removed at
# exit. $1 is the calling check's name, for the message when wine64 is missing.
# Making the prefix also starts wine's 32-bit helpers when the 32-bit wine is installed, so the settings of
# 32-bit starts under qemu apply here too.
# shellcheck source=wine32-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine32-env.sh"
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
[ -x "$wine" ] || { echo "$1: wine64 is not installed (run scripts/setup.sh)" >&2; exit 1; }
work=$(mktemp -d)
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all
# The prefix's wineserver outlives the last program by a few seconds and writes into the prefix as it ends,
# so removing the folder under it can fail: the server is stopped and waited for first.
remove_work() {
    local server
    for server in "$(dirname "$wine")/wineserver" /usr/lib/wine/wineserver; do
        if [ -x "$server" ]; then
            "$server" -k 2>/dev/null || true
            "$server" -w 2>/dev/null || true
            break
        fi
    done
    rm -rf "$work"
}
trap remove_work EXIT
