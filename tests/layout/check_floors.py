#!/usr/bin/env python3
"""Checks that the stand-in host's rooms include only rooms below them.

The rooms and what lies below each are read from simhost/CMakeLists.txt (its simhost_room lines); cli/ and
playground/ stand above them all. Prints every include that runs back up, and fails when there is one.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
simhost = root / "simhost"

below = {}
for match in re.finditer(r"^simhost_room\((\w+)(?: BELOW ([\w ]+))?\)", (simhost / "CMakeLists.txt").read_text(), re.M):
    room, rooms = match.group(1), (match.group(2) or "").split()
    unknown = [r for r in rooms if r not in below]
    if unknown:
        sys.exit(f"check_floors: {room} is listed above {', '.join(unknown)}, which come later or not at all")
    reach = set(rooms)
    for r in rooms:
        reach |= below[r]
    below[room] = reach
if not below:
    sys.exit("check_floors: simhost/CMakeLists.txt lists no rooms")
fronts = {"cli", "playground"}

faults = []
for path in sorted(simhost.rglob("*")):
    if path.suffix not in (".cpp", ".hpp") or path.parent == simhost:
        continue
    room = path.relative_to(simhost).parts[0]
    if room not in below and room not in fronts:
        faults.append(f"{path.relative_to(root)}: the room {room}/ is not listed in simhost/CMakeLists.txt")
        continue
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        include = re.match(r'\s*#\s*include\s+"(\w+)/', line)
        if not include or include.group(1) in ("hostapi", room):
            continue
        target = include.group(1)
        if room in fronts:
            if target == "cli" or (target in fronts and room == "playground"):
                faults.append(f"{path.relative_to(root)}:{number}: {room}/ includes {target}/, a front end")
        elif target not in below[room]:
            faults.append(f"{path.relative_to(root)}:{number}: {room}/ includes {target}/, which is not below it")

for fault in faults:
    print(fault)
print(f"check_floors: {len(below)} rooms, {len(faults)} include(s) running back up")
sys.exit(1 if faults else 0)
