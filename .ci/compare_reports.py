#!/usr/bin/env python3
"""Compares two tesselwright JSON reports: equal structure, texts and whole numbers; other numbers equal
to within the last bits of a 32-bit real (the plug-in computes in float, and two C libraries' trigonometry
may round its last bits apart). The output file names and the platform are expected to differ and are
skipped."""
import json
import struct
import sys

SKIPPED = {"outputs", "platform", "plugin"}

# At most this many 32-bit reals apart; and nearer zero than a float's own noise there, as after cancelling.
FLOAT_STEPS = 4
NEAR_ZERO = 2.0**-20


def float_order(x):
    """The position of x rounded to a 32-bit real among all of them, so that neighbours differ by 1."""
    bits = struct.unpack("<i", struct.pack("<f", x))[0]
    return bits if bits >= 0 else -(bits & 0x7FFFFFFF)


def close(a, b):
    if isinstance(a, int) and isinstance(b, int):
        return a == b
    a, b = float(a), float(b)
    if a == b or (abs(a) < NEAR_ZERO and abs(b) < NEAR_ZERO):
        return True
    try:
        return abs(float_order(a) - float_order(b)) <= FLOAT_STEPS
    except OverflowError:
        return False


def compare(a, b, path, problems):
    if isinstance(a, dict) and isinstance(b, dict):
        for key in sorted(set(a) | set(b)):
            if key in SKIPPED:
                continue
            if key not in a or key not in b:
                problems.append(f"{path}/{key}: only in {'first' if key in a else 'second'} report")
                continue
            compare(a[key], b[key], f"{path}/{key}", problems)
    elif isinstance(a, list) and isinstance(b, list):
        if len(a) != len(b):
            problems.append(f"{path}: {len(a)} items against {len(b)}")
        for i, (x, y) in enumerate(zip(a, b)):
            compare(x, y, f"{path}[{i}]", problems)
    elif isinstance(a, bool) or isinstance(b, bool):
        if a != b:
            problems.append(f"{path}: {a!r} against {b!r}")
    elif isinstance(a, (int, float)) and isinstance(b, (int, float)):
        if not close(a, b):
            problems.append(f"{path}: {a!r} against {b!r}")
    elif a != b:
        problems.append(f"{path}: {a!r} against {b!r}")


def main():
    with open(sys.argv[1]) as f:
        first = json.load(f)
    with open(sys.argv[2]) as f:
        second = json.load(f)
    problems = []
    compare(first, second, "", problems)
    if problems:
        print(f"the reports differ in {len(problems)} places:", file=sys.stderr)
        for p in problems[:40]:
            print("  " + p, file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
