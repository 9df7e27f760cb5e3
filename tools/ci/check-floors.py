#!/usr/bin/env python3
"""Fails, naming file and line, when a file under src/ includes a header of a higher floor.

Floors, lowest first: vector, state, stage, audio, core, ui. A file may include its own floor and
any floor below it. The editor reaches into audio only for the meters and the playback
configuration. The vector library includes nothing but its own headers and the standard library.
Usage: check-floors.py [SOURCE_ROOT]   (default: the src/ folder beside tools/)"""
import os
import re
import sys

FLOORS = ["vector", "state", "stage", "audio", "core", "ui"]
UI_AUDIO_HEADERS = {"audio/path/LevelBroadcaster.h", "audio/dsp/PlaybackConfiguration.h"}
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ANGLED = re.compile(r'^\s*#\s*include\s*<([^>]+)>')


def floor_of(path):
    top = path.split("/", 1)[0]
    return FLOORS.index(top) if top in FLOORS else None


def check(root):
    faults = []
    for directory, _, names in os.walk(root):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp", ".inl")):
                continue
            full = os.path.join(directory, name)
            relative = os.path.relpath(full, root).replace(os.sep, "/")
            own = floor_of(relative)
            if own is None:
                continue
            with open(full, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    quoted = QUOTED.match(line)
                    if quoted:
                        target = quoted.group(1)
                        other = floor_of(target)
                        if other is None:
                            continue
                        if FLOORS[own] == "ui" and FLOORS[other] == "audio":
                            if target not in UI_AUDIO_HEADERS:
                                faults.append(f"{relative}:{number}: the editor reaches into audio beyond the meters: {target}")
                        elif other > own:
                            faults.append(f"{relative}:{number}: {FLOORS[own]} includes {FLOORS[other]}: {target}")
                        continue
                    angled = ANGLED.match(line)
                    if angled and FLOORS[own] == "vector" and angled.group(1).startswith("juce"):
                        faults.append(f"{relative}:{number}: the vector library includes JUCE: {angled.group(1)}")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src")
    faults = check(os.path.abspath(root))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) run up a floor")
        return 1
    print("every include stays on its floor or below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
