#!/usr/bin/env bash
# Proves that the downloads are reproducible: clones the current commit twice, at two paths of different
# lengths, runs scripts/release.sh in each, and compares what they made byte for byte. Two full builds of
# the release preset: count on half an hour or more on two cores.
#
#   scripts/check-reproducible.sh [WORK_FOLDER]     # default: a new folder under /tmp, removed when it agrees
set -euo pipefail
cd "$(dirname "$0")/.."
commit=$(git rev-parse HEAD)
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "check-reproducible: note: uncommitted changes are not in the clones; checking commit $commit" >&2
fi
work=${1:-$(mktemp -d /tmp/tesselwright-repro.XXXXXX)}
mkdir -p "$work"

for clone in a "second-clone-at-a-longer-path"; do
    rm -rf "${work:?}/$clone"
    git clone --quiet --no-checkout . "$work/$clone"
    git -C "$work/$clone" checkout --quiet "$commit"
    echo "check-reproducible: building the downloads in $work/$clone"
    "$work/$clone/scripts/release.sh" "$work/dist-$clone" | sed 's/^/    /'
done

if cmp -s "$work/dist-a/SHA256SUMS" "$work/dist-second-clone-at-a-longer-path/SHA256SUMS"; then
    echo "check-reproducible: both builds of $commit gave the same bytes:"
    sed 's/^/    /' "$work/dist-a/SHA256SUMS"
    [ $# -ge 1 ] || rm -rf "$work"
    exit 0
fi
echo "check-reproducible: the two builds differ:" >&2
diff "$work/dist-a/SHA256SUMS" "$work/dist-second-clone-at-a-longer-path/SHA256SUMS" >&2 || true
if command -v diffoscope >/dev/null; then
    echo "check-reproducible: where (diffoscope):" >&2
    for file in $(cut -d' ' -f3 "$work/dist-a/SHA256SUMS"); do
        diffoscope "$work/dist-a/$file" "$work/dist-second-clone-at-a-longer-path/$file" >&2 || true
    done
else
    echo "check-reproducible: Debian's diffoscope shows where; the builds are kept in $work" >&2
fi
exit 1
