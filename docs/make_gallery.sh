#!/usr/bin/env bash
# Remakes the pictures of docs/gallery.md into docs/images/gallery/: each entry's command, run as written
# (with --out in a temporary folder), gives its picture; pictures no entry shows any more are removed.
# The test docs.gallery runs the same commands and compares. To add a picture, add an entry (a block with
# one `tesselwright run` command, the picture right under it) and run this.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${TESSELWRIGHT:-build/linux/bin/tesselwright}
exec python3 tests/docs/check_gallery.py --binary "$bin" --remake
