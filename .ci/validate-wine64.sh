#!/usr/bin/env bash
# Runs tesselwright.exe validate --level 1 under wine64 against the win64 plug-in beside it. Without fork(),
# each case is a fresh start of tesselwright.exe, through the Windows side of the child-process code.
set -euo pipefail
windows_bin=${1:?usage: validate-wine64.sh WINDOWS_TESSELWRIGHT_EXE}
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
[ -x "$wine" ] || { echo "validate-wine64: wine64 is not installed (run scripts/setup.sh)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all
"$wine" "$windows_bin" validate --level 1 --seed 1 --timeout 60
