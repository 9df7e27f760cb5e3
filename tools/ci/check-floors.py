#!/usr/bin/env python3
"""Fails, naming file and line, when a file under src/ includes a header of a higher floor, or of a
higher room of its own floor, or of a room beside its own; and when a file stands in a room that the
table of rooms does not know.

Floors, lowest first: vector, state, stage, audio, core, ui. A file may include its own floor and
any floor below it. The editor reaches into audio only for the meters and the playback
configuration. The vector library includes nothing but its own headers and the standard library.

Inside a floor the rooms (its sub-folders) stand in the order of ROOMS, bottom first: a file may
include its own room and the rooms below it, never a room above it nor one beside it (rooms of one
step stand side by side). "" is the floor's own folder. A room with rooms of its own has a table of
its own under "floor/room". docs/ARCHITECTURE.md describes the rooms.
Usage: check-floors.py [SOURCE_ROOT]   (default: the src/ folder beside tools/)"""
import os
import re
import sys

FLOORS = ["vector", "state", "stage", "audio", "core", "ui"]

# The audio headers the editor may include (the meters and the playback configuration).
UI_AUDIO_HEADERS = {
    "audio/path/LevelBroadcaster.h",
    "audio/dsp/PlaybackConfiguration.h",
}

# Rooms of each floor, bottom first; each step is the set of rooms that stand side by side.
ROOMS = {
    "vector": [{"base"}, {"kernels"}, {"fft"}, {"xcorr"}],
    "vector/kernels": [{"ops", "entries"}, {"bodies"}, {"dispatch"}],
    "vector/fft": [{"plan"}, {"complex"}, {"real"}, {"dispatch"}],
    "state": [{""}],
    "stage": [{"geometry"}, {"rooms", "microphones"}, {"sources"}, {"render"}],
    "audio": [{"dsp"}, {"reflections"}, {"room"}, {"path"}],
    "core": [{""}],
    "ui": [{"base"}, {"widgets"}, {"stage", "global", "instance", "list", "presets", "toolbar"}, {""}],
}

QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ANGLED = re.compile(r'^\s*#\s*include\s*<([^>]+)>')


def floor_of(path):
    top = path.split("/", 1)[0]
    return FLOORS.index(top) if top in FLOORS else None


def room_of(path):
    """The chain of (table, room, step) from the floor down to the file's room; step None when the
    table does not know the room. path is relative to the source root."""
    parts = path.split("/")
    table, chain, depth = parts[0], [], 1
    while table in ROOMS:
        room = parts[depth] if depth < len(parts) - 1 else ""
        step = next((i for i, rooms in enumerate(ROOMS[table]) if room in rooms), None)
        chain.append((table, room, step))
        if step is None or room == "":
            break
        table, depth = f"{table}/{room}", depth + 1
    return chain


def room_name(chain):
    table, room, _ = chain[-1]
    return f"{table}/{room}" if room else f"{table} (its own folder)"


def room_fault(own, other):
    """What is wrong with a file of room chain own including one of room chain other, or None."""
    for (table, room, step), (_, other_room, other_step) in zip(own, other):
        if other_step is None:
            return None  # reported once, at the file that stands there
        if room == other_room:
            continue
        if other_step > step:
            return "above it"
        if other_step == step:
            return "beside it"
        return None
    return None


def resolve(relative, target, root):
    """The included file relative to the source root: beside the including file if it is there, else
    from the root."""
    beside = os.path.normpath(os.path.join(os.path.dirname(relative), target)).replace(os.sep, "/")
    if not beside.startswith("../") and os.path.isfile(os.path.join(root, beside)):
        return beside
    return target


def check(root):
    faults = []
    for directory, folders, names in os.walk(root):
        folders.sort()
        for name in sorted(names):
            if not name.endswith((".h", ".cpp", ".inl")):
                continue
            full = os.path.join(directory, name)
            relative = os.path.relpath(full, root).replace(os.sep, "/")
            own = floor_of(relative)
            if own is None:
                continue
            own_rooms = room_of(relative)
            if own_rooms and own_rooms[-1][2] is None:
                faults.append(f"{relative}: stands in {room_name(own_rooms)}, a room the table of rooms does not know")
                own_rooms = []
            with open(full, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    quoted = QUOTED.match(line)
                    if quoted:
                        target = quoted.group(1)
                        other = floor_of(target)
                        if other is not None:
                            if FLOORS[own] == "ui" and FLOORS[other] == "audio":
                                if target not in UI_AUDIO_HEADERS:
                                    faults.append(f"{relative}:{number}: the editor reaches into audio beyond the meters: {target}")
                            elif other > own:
                                faults.append(f"{relative}:{number}: {FLOORS[own]} includes {FLOORS[other]}: {target}")
                        included = resolve(relative, target, root)
                        if own_rooms and floor_of(included) == own:
                            other_rooms = room_of(included)
                            fault = room_fault(own_rooms, other_rooms)
                            if fault:
                                faults.append(f"{relative}:{number}: {room_name(own_rooms)} includes "
                                              f"{room_name(other_rooms)}, a room {fault}: {target}")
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
        print(f"{len(faults)} fault(s): includes that run up a floor or a room, or across rooms side by side, and files in rooms the table does not know")
        return 1
    print("every include stays on its floor and in its room or below, and every file stands in a known room")
    return 0


if __name__ == "__main__":
    sys.exit(main())
