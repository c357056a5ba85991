#!/usr/bin/env bash
# Runs tesselwright.exe validate --level 1 under wine64 against the win64 plug-in beside it. Without fork(),
# each case is a fresh start of tesselwright.exe, through the Windows side of the child-process code.
set -euo pipefail
windows_bin=${1:?usage: validate-wine64.sh WINDOWS_TESSELWRIGHT_EXE}
# shellcheck source=wine64-prefix.sh
source "$(cd "$(dirname "$0")" && pwd)/wine64-prefix.sh" validate-wine64
"$wine" "$windows_bin" validate --level 1 --seed 1 --timeout 60
