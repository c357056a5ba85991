#!/usr/bin/python3
"""Reads pattern files made by other programs as a new user would, and compares what tesselwright holds of
them with what rsvg-convert draws of the files themselves.

Each file is laid out as a sheet: one square per <pattern> of the file, filled with it, ahead of the file's own
art (which is hidden, so that both programs draw the same squares), and the sheet's viewBox is the frame that
tesselwright's picture puts around its art. Both programs draw the sheet at the same size; the share of pixels
whose colour differs by more than a tenth of the range in some channel is the measure. Prints a Markdown table
per file and one per source."""
import argparse
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

from PIL import Image, ImageChops

SVG = "http://www.w3.org/2000/svg"
NAMESPACES = {
    "": SVG,
    "xlink": "http://www.w3.org/1999/xlink",
    "inkscape": "http://www.inkscape.org/namespaces/inkscape",
    "sodipodi": "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd",
}
DEFINITIONS = {"defs", "pattern", "linearGradient", "radialGradient", "style", "metadata", "title", "desc",
               "namedview", "script", "symbol", "marker", "clipPath", "mask", "filter"}
CELL, GAP, SIZE, TOLERANCE = 100, 20, 600, 26


def local(tag):
    return tag.rsplit("}", 1)[-1] if isinstance(tag, str) else ""


def sheet(source, target):
    """Writes the sheet of `source` to `target`; returns the number of <pattern> elements with an id."""
    for prefix, uri in NAMESPACES.items():
        ET.register_namespace(prefix, uri)
    tree = ET.parse(source)
    root = tree.getroot()
    ids = [p.get("id") for p in root.iter() if local(p.tag) == "pattern" and p.get("id")]
    for child in list(root):
        if local(child.tag) not in DEFINITIONS:
            style = child.get("style", "").strip().rstrip(";")
            child.set("style", (style + ";" if style else "") + "display:none")
    columns = max(1, int(len(ids) ** 0.5 + 0.999))
    rows = max(1, (len(ids) + columns - 1) // columns)
    group = ET.Element("{%s}g" % SVG)
    for n, pattern_id in enumerate(ids):
        ET.SubElement(group, "{%s}rect" % SVG, {
            "x": str((n % columns) * (CELL + GAP)), "y": str((n // columns) * (CELL + GAP)),
            "width": str(CELL), "height": str(CELL), "style": "fill:url(#%s);stroke:none" % pattern_id})
    root.insert(0, group)
    width = columns * CELL + (columns - 1) * GAP
    height = rows * CELL + (rows - 1) * GAP
    margin = 0.05 * SIZE
    scale = min((SIZE - 2 * margin) / width, (SIZE - 2 * margin) / height)
    side = SIZE / scale
    for name in ("transform", "preserveAspectRatio"):
        root.attrib.pop(name, None)
    root.set("width", str(SIZE))
    root.set("height", str(SIZE))
    root.set("viewBox", "%g %g %g %g" % (width / 2 - side / 2, height / 2 - side / 2, side, side))
    tree.write(target, encoding="utf-8", xml_declaration=True)
    return len(ids)


def on_white(path):
    picture = Image.open(path).convert("RGBA")
    page = Image.new("RGBA", picture.size, "white")
    page.alpha_composite(picture)
    return page.convert("RGB")


def differing_share(ours, theirs):
    a, b = on_white(ours), on_white(theirs)
    if a.size != b.size:
        return None
    difference = ImageChops.difference(a, b).split()
    worst = ImageChops.lighter(ImageChops.lighter(difference[0], difference[1]), difference[2])
    histogram = worst.histogram()
    return sum(histogram[TOLERANCE + 1:]) / (a.size[0] * a.size[1])


def examine(program, source, folder):
    name = os.path.splitext(os.path.basename(source))[0]
    row = {"file": name, "patterns": 0, "swatches": 0, "difference": None, "note": ""}
    laid = os.path.join(folder, name + "-sheet.svg")
    try:
        row["patterns"] = sheet(source, laid)
    except ET.ParseError as error:
        row["note"] = "not read by Python's XML parser either: %s" % error
        return row
    if row["patterns"] == 0:
        row["note"] = "no pattern with an id"
        return row
    ours = os.path.join(folder, name)
    run = subprocess.run([program, "run", "--document", laid, "--cancel", "--seed", "1", "--size", str(SIZE),
                          "--out", ours], capture_output=True, text=True, errors="replace")
    notes = [line.replace(laid + ": ", "").replace("tesselwright: ", "") for line in run.stderr.splitlines()
             if line.strip()]
    if run.returncode != 0:
        row["note"] = "refused (exit %d): %s" % (run.returncode, " / ".join(notes)[:300])
        return row
    with open(ours + ".json") as report:
        row["swatches"] = len(json.load(report)["swatches"]["before"])
    theirs = os.path.join(folder, name + "-rsvg.png")
    convert = subprocess.run(["rsvg-convert", laid, "-o", theirs], capture_output=True, text=True)
    if convert.returncode != 0:
        row["note"] = "rsvg-convert cannot draw it: " + convert.stderr.strip()[:200]
    else:
        row["difference"] = differing_share(ours + ".png", theirs)
    row["note"] = row["note"] or " / ".join(n for n in notes if "left out" in n)[:300]
    return row


def percent(share):
    return "–" if share is None else "%.1f %%" % (100 * share)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("sources", nargs="+", help="SOURCE=FILE pairs: the source's name and one of its files")
    args = parser.parse_args()
    rows = {}
    for pair in args.sources:
        source, path = pair.split("=", 1)
        folder = os.path.join(args.out, source)
        os.makedirs(folder, exist_ok=True)
        rows.setdefault(source, []).append(examine(args.program, path, folder))
        print("%s: %s" % (source, path), file=sys.stderr)
    print("| source | file | patterns | swatches | pixels differing | left out or refused |")
    print("|---|---|---|---|---|---|")
    for source, found in rows.items():
        for r in found:
            print("| %s | %s | %d | %d | %s | %s |" % (source, r["file"], r["patterns"], r["swatches"],
                                                     percent(r["difference"]), r["note"].replace("|", "/")))
    print()
    print("| source | files | patterns | swatches | files refused | pixels differing: median | worst |")
    print("|---|---|---|---|---|---|---|")
    for source, found in rows.items():
        shares = sorted(r["difference"] for r in found if r["difference"] is not None)
        refused = sum(1 for r in found if r["note"].startswith("refused"))
        median = shares[len(shares) // 2] if shares else None
        print("| %s | %d | %d | %d | %d | %s | %s |" % (
            source, len(found), sum(r["patterns"] for r in found), sum(r["swatches"] for r in found), refused,
            percent(median), percent(shares[-1] if shares else None)))


if __name__ == "__main__":
    main()
