#!/usr/bin/env python3
"""Checks that every picture of docs/gallery.md is what the command above it makes, byte for byte.

gallery.md pairs a fenced block holding one `tesselwright run ...` command with the picture under it,
![caption](images/gallery/NAME.png). Every command is seeded, so running it again (with --out in a
temporary folder added) must give the committed PNG exactly. With --remake the pictures are written
instead, and pictures no entry names any more are removed: docs/make_gallery.sh calls it so.

Usage: check_gallery.py --binary PATH/TO/tesselwright [--repository DIR] [--remake]
"""
import argparse
import pathlib
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import shell_words  # noqa: E402

PICTURE = re.compile(r"^!\[[^\]]*\]\((images/gallery/([\w.-]+)\.png)\)\s*$")
FENCE = re.compile(r"^```")


class GalleryError(Exception):
    pass


def entries(gallery):
    """Yields (line number, command as written, its words, picture name) for every command-and-picture pair.

    A picture of images/gallery/ must stand right under its block (blank lines between at most)."""
    lines = gallery.read_text().splitlines()
    pending = None  # (line number, words) of the last one-command block not yet given a picture
    i = 0
    while i < len(lines):
        line = lines[i]
        if FENCE.match(line):
            start = i + 1
            i += 1
            body = []
            while i < len(lines) and not FENCE.match(lines[i]):
                body.append(lines[i])
                i += 1
            if i == len(lines):
                raise GalleryError(f"{gallery}:{start}: a code block is never closed")
            body = [b for b in body if b.strip()]
            pending = (start + 1, body) if body else None
        else:
            picture = PICTURE.match(line)
            if picture:
                if pending is None:
                    raise GalleryError(f"{gallery}:{i + 1}: the picture {picture.group(1)} has no command above it")
                number, body = pending
                if len(body) != 1:
                    raise GalleryError(f"{gallery}:{number}: the block above {picture.group(1)} must hold one command")
                words = shell_words.split(body[0])
                if words[:2] != ["tesselwright", "run"]:
                    raise GalleryError(f"{gallery}:{number}: the command above {picture.group(1)} is no "
                                       "`tesselwright run`")
                if "--out" in words:
                    raise GalleryError(f"{gallery}:{number}: the command above {picture.group(1)} names --out; "
                                       "the check chooses where to write")
                yield number, body[0].strip(), words, picture.group(2)
                pending = None
            elif line.strip():
                pending = None  # a picture belongs to the block right above it, with only blank lines between
        i += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True, help="the tesselwright program to run")
    parser.add_argument("--repository", default=str(pathlib.Path(__file__).resolve().parents[2]))
    parser.add_argument("--remake", action="store_true", help="write the pictures instead of comparing them")
    options = parser.parse_args()

    root = pathlib.Path(options.repository).resolve()
    binary = str(pathlib.Path(options.binary).resolve())
    gallery = root / "docs" / "gallery.md"
    folder = root / "docs" / "images" / "gallery"
    try:
        pairs = list(entries(gallery))
    except (GalleryError, ValueError, OSError) as error:
        print(f"check_gallery: {error}")
        return 1
    if not pairs:
        print(f"check_gallery: {gallery} pairs no command with a picture")
        return 1

    failures, seen = [], set()
    remake_hint = f"remake them with: TESSELWRIGHT={options.binary} docs/make_gallery.sh (then look at them)"
    with tempfile.TemporaryDirectory(prefix="gallery-") as work:
        for number, shown, words, name in pairs:
            if name in seen:
                failures.append(f"docs/gallery.md:{number}: images/gallery/{name}.png is shown twice")
                continue
            seen.add(name)
            out = pathlib.Path(work) / name
            # Run from the repository, so that samples/... in a command is found as a reader finds it.
            result = subprocess.run([binary] + words[1:] + ["--out", str(out)], cwd=root, capture_output=True,
                                    text=True, timeout=120)
            if result.returncode != 0:
                failures.append(f"docs/gallery.md:{number}: `{shown}` failed with exit code {result.returncode}: "
                                f"{result.stderr.strip()}")
                continue
            made = out.with_suffix(".png").read_bytes()
            committed = folder / f"{name}.png"
            if options.remake:
                folder.mkdir(parents=True, exist_ok=True)
                committed.write_bytes(made)
                print(f"images/gallery/{name}.png: {shown}")
            elif not committed.exists():
                failures.append(f"docs/gallery.md:{number}: images/gallery/{name}.png is missing; `{shown}` makes it")
            elif committed.read_bytes() != made:
                failures.append(f"docs/gallery.md:{number}: images/gallery/{name}.png is not what `{shown}` makes "
                                f"now ({committed.stat().st_size} bytes committed, {len(made)} made)")
    stale = sorted(p.name for p in folder.glob("*.png") if p.stem not in seen)
    if options.remake:
        for name in stale:
            (folder / name).unlink()
            print(f"images/gallery/{name}: removed, no entry shows it")
    else:
        failures += [f"docs/images/gallery/{name}: no entry of docs/gallery.md shows it" for name in stale]

    for failure in failures:
        print(failure)
    if failures and not options.remake:
        print(remake_hint)
    print(f"check_gallery: {len(pairs)} pictures, {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
