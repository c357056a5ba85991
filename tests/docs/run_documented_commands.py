#!/usr/bin/env python3
"""Runs every command that README.md and docs/*.md mark runnable, and checks every link they hold.

A fenced block whose info string holds the word `runnable` (```` ```sh runnable ````) is run a line at a
time: blank lines and lines starting with # are skipped, a trailing \\ joins the next line, and every line
must be a `tesselwright` command. Each runs in bash in a fresh temporary folder that holds `samples/` (a
link to the repository's), with the folder of --binary first on PATH, so that it runs as written. It must
exit with 0 and write the files it says it writes (run: OUT.svg, .png and .json; explore: the sheet and its
page; dialog: its pages; validate --json: the report), none of them empty; a command that writes nothing
must print something.

Every relative link and image of those files must name a file that exists, and a #section of a Markdown
file a heading it has.

Usage: run_documented_commands.py --binary PATH/TO/tesselwright [--repository DIR] [FILE.md ...]
"""
import argparse
import os
import pathlib
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import shell_words  # noqa: E402

FENCE = re.compile(r"^(\s*)(```+|~~~+)\s*(.*)$")
LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
PAGES = ["Front", "Behind", "Size", "Tweak", "Settings"]


def blocks(text):
    """Yields (line number of the first line inside, info words, lines) for every fenced block."""
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        opening = FENCE.match(lines[i])
        if not opening:
            i += 1
            continue
        fence, info, start = opening.group(2), opening.group(3).split(), i + 2
        body = []
        i += 1
        while i < len(lines) and not (lines[i].strip().startswith(fence) and not lines[i].strip().strip(fence[0])):
            body.append(lines[i])
            i += 1
        yield start, info, body
        i += 1


def commands(body, first):
    """The commands of a block: (line number, text), with continued lines joined."""
    found, pending, pending_line = [], "", None
    for number, line in enumerate(body, first):
        stripped = line.strip()
        if not pending and (not stripped or stripped.startswith("#")):
            continue
        if pending_line is None:
            pending_line = number
        if stripped.endswith("\\"):
            pending += stripped[:-1] + " "
            continue
        found.append((pending_line, pending + stripped))
        pending, pending_line = "", None
    if pending:
        found.append((pending_line, pending.strip()))
    return found


def option(words, name, default=None):
    """The value of the last --NAME VALUE or --NAME=VALUE among WORDS."""
    value = default
    for i, word in enumerate(words):
        if word == name and i + 1 < len(words):
            value = words[i + 1]
        elif word.startswith(name + "="):
            value = word[len(name) + 1:]
    return value


def expected_files(words):
    """The files a tesselwright command says it writes, from its options, as `tesselwright X --help` has them."""
    command = words[1] if len(words) > 1 else ""
    if "--help" in words or "-h" in words:
        return []
    if command == "run":
        out = option(words, "--out", "out/tesselwright")
        files = [f"{out}.svg", f"{out}.png", f"{out}.json"]
        frames = option(words, "--frames")
        if frames:
            files.append(f"{frames}/frame-000-open.png")
        return files
    if command == "explore":
        out = option(words, "--out", "out/explore")
        return [f"{out}/{name}" for name in ("sheet.png", "index.html", "explore.json", "throw-01.png", "throw-01.svg")]
    if command == "dialog":
        if "--items" in words:
            return []
        out = option(words, "--out", "out/dialog")
        form = option(words, "--format", "png")
        kinds = ["png", "svg"] if form == "both" else [form]
        page = option(words, "--page")
        pages = [p for p in PAGES if page is None or p.lower() == page.strip().lower()]
        return [f"{out}/{p}.{kind}" for p in pages for kind in kinds]
    if command == "validate":
        report = option(words, "--json")
        return [report] if report else []
    return []


def check_command(path, number, text, binary_dir, root):
    """Runs one command in a fresh folder; returns the failures as sentences."""
    where = f"{path}:{number}: `{text}`"
    try:
        words = shell_words.split(text)
    except ValueError as error:
        return [f"{where}: {error}"]
    if not words or words[0] != "tesselwright":
        return [f"{where}: a runnable block holds only tesselwright commands (leave the marker off this one)"]
    if len(words) > 1 and words[1] == "serve":
        return [f"{where}: serve runs until it is stopped, so it cannot be marked runnable"]
    with tempfile.TemporaryDirectory(prefix="documented-") as folder:
        os.symlink(root / "samples", pathlib.Path(folder) / "samples")
        environment = dict(os.environ, PATH=f"{binary_dir}{os.pathsep}{os.environ.get('PATH', '')}")
        try:
            result = subprocess.run(["bash", "-c", text], cwd=folder, env=environment, capture_output=True,
                                    text=True, timeout=120)
        except subprocess.TimeoutExpired:
            return [f"{where}: still running after 120 s"]
        if result.returncode != 0:
            said = (result.stderr.strip() or result.stdout.strip()).splitlines()
            return [f"{where}: exit code {result.returncode}" + (f": {said[-1]}" if said else "")]
        failures = []
        expected = expected_files(words)
        for name in expected:
            made = pathlib.Path(folder) / name
            if not made.is_file():
                failures.append(f"{where}: wrote no {name}")
            elif made.stat().st_size == 0:
                failures.append(f"{where}: wrote {name} empty")
        if not expected and not result.stdout.strip():
            failures.append(f"{where}: wrote no file and printed nothing")
        return failures


def slug(heading):
    """The anchor a Markdown renderer gives a heading: lower case, punctuation dropped, spaces as hyphens."""
    text = re.sub(r"`|\*\*|\*|_(?=\w)|(?<=\w)_", "", heading.strip().lower())
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def prose(text):
    """Yields (line number, line) for the lines of TEXT outside fenced blocks (a block ends at a fence of
    its own kind, at least as long, so a ```` block may show a ``` one)."""
    fence = None
    for number, line in enumerate(text.splitlines(), 1):
        opening = FENCE.match(line)
        if fence is None and opening:
            fence = opening.group(2)
        elif fence is not None:
            if line.strip().startswith(fence) and not line.strip().strip(fence[0]):
                fence = None
        else:
            yield number, line


def anchors(path):
    found, counts = set(), {}
    for _, line in prose(path.read_text()):
        heading = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
        if heading:
            base = slug(heading.group(1))
            n = counts.get(base, 0)
            counts[base] = n + 1
            found.add(base if n == 0 else f"{base}-{n}")
    return found


def check_links(path, root):
    """Every relative link and image of PATH resolves; returns the failures and the number checked."""
    failures, checked = [], 0
    for number, line in prose(path.read_text()):
        for target in LINK.findall(re.sub(r"`[^`]*`", "", line)):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
                continue  # a web address or mail link: nothing here to resolve
            checked += 1
            file_part, _, anchor = target.partition("#")
            linked = (path.parent / file_part).resolve() if file_part else path
            shown = f"{path.relative_to(root)}:{number}: the link {target}"
            if not linked.exists():
                missing = linked.relative_to(root) if linked.is_relative_to(root) else linked
                failures.append(f"{shown} names nothing ({missing} is missing)")
            elif anchor and linked.suffix == ".md" and anchor not in anchors(linked):
                failures.append(f"{shown}: {linked.name} has no heading #{anchor}")
    return failures, checked


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True, help="the tesselwright program the commands run")
    parser.add_argument("--repository", default=str(pathlib.Path(__file__).resolve().parents[2]))
    parser.add_argument("files", nargs="*", help="Markdown files (default: README.md and docs/*.md)")
    options = parser.parse_args()

    root = pathlib.Path(options.repository).resolve()
    binary = pathlib.Path(options.binary).resolve()
    if not binary.is_file():
        print(f"run_documented_commands: {options.binary} is no file")
        return 1
    if binary.name != "tesselwright":
        print(f"run_documented_commands: {options.binary} must be named tesselwright, as the commands call it")
        return 1
    files = [pathlib.Path(f).resolve() for f in options.files]
    files = files or [root / "README.md"] + sorted((root / "docs").glob("*.md"))

    failures, ran, links = [], 0, 0
    for path in files:
        shown = path.relative_to(root) if path.is_relative_to(root) else path
        for first, info, body in blocks(path.read_text()):
            if "runnable" not in info:
                continue
            for number, text in commands(body, first):
                ran += 1
                failures += check_command(shown, number, text, binary.parent, root)
        link_failures, checked = check_links(path, root)
        failures += link_failures
        links += checked

    for failure in failures:
        print(failure)
    if ran == 0:
        failures.append("no block is marked runnable")
        print("run_documented_commands: no block is marked runnable (```sh runnable): nothing was run")
    print(f"run_documented_commands: {ran} commands and {links} links in {len(files)} files, "
          f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
