# Sourced by the wine64 checks: sets $wine to wine64 and gives it a throwaway prefix in $work, removed at
# exit. $1 is the calling check's name, for the message when wine64 is missing.
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
[ -x "$wine" ] || { echo "$1: wine64 is not installed (run scripts/setup.sh)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all
