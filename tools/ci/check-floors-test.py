#!/usr/bin/env python3
"""Runs check-floors.py on small source trees written to a temporary folder, one tree per case, and
checks its verdict and the faults it names."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-floors.py")

# name, files of the tree {path: text}, faults the checker must print (empty: the tree passes).
CASES = [
    ("a down include passes",
     {"ui/base/Look.h": "", "ui/widgets/Button.h": '#include "ui/base/Look.h"\n'},
     []),
    ("an up-room include fails",
     {"ui/base/Look.h": '#pragma once\n#include "ui/widgets/Button.h"\n', "ui/widgets/Button.h": ""},
     ["ui/base/Look.h:2: ui/base includes ui/widgets, a room above it: ui/widgets/Button.h"]),
    ("a side-by-side include fails",
     {"ui/list/List.h": '#include "ui/presets/Presets.h"\n', "ui/presets/Presets.h": ""},
     ["ui/list/List.h:1: ui/list includes ui/presets, a room beside it: ui/presets/Presets.h"]),
    ("a room the table does not know fails",
     {"ui/sidebar/Side.h": '#include "ui/base/Look.h"\n', "ui/base/Look.h": ""},
     ["ui/sidebar/Side.h: stands in ui/sidebar, a room the table of rooms does not know"]),
    ("a file directly in a floor without a room of its own fails",
     {"audio/Loose.h": ""},
     ["audio/Loose.h: stands in audio (its own folder), a room the table of rooms does not know"]),
    ("the editor root includes its panels; a panel includes no root file",
     {"ui/Editor.h": '#include "ui/list/List.h"\n', "ui/list/List.h": '#include "ui/Editor.h"\n'},
     ["ui/list/List.h:1: ui/list includes ui (its own folder), a room above it: ui/Editor.h"]),
    ("rooms of rooms: down across floors' rooms and inside passes, up inside fails",
     {"vector/fft/plan/Plan.h": '#include "vector/base/Status.h"\n',
      "vector/fft/real/Split.inl": '#include "vector/fft/plan/Plan.h"\n',
      "vector/fft/plan/Tables.inl": '#include "vector/fft/real/Split.inl"\n',
      "vector/xcorr/Lags.cpp": '#include "vector/fft/real/Split.inl"\n',
      "vector/kernels/ops/Ops.inl": '#include "vector/fft/plan/Plan.h"\n',
      "vector/base/Status.h": ""},
     ["vector/fft/plan/Tables.inl:1: vector/fft/plan includes vector/fft/real, a room above it: vector/fft/real/Split.inl",
      "vector/kernels/ops/Ops.inl:1: vector/kernels/ops includes vector/fft/plan, a room above it: vector/fft/plan/Plan.h"]),
    ("the rooms of the kernels: down passes, up and across the two bottom rooms fail",
     {"vector/kernels/dispatch/Class0.cpp": '#include "vector/kernels/bodies/Walk.inl"\n#include "vector/kernels/ops/Ops.inl"\n',
      "vector/kernels/bodies/Walk.inl": '#include "vector/kernels/entries/List.h"\n#include "vector/kernels/dispatch/Library.h"\n',
      "vector/kernels/entries/List.h": '#include "vector/kernels/ops/Ops.inl"\n',
      "vector/kernels/ops/Ops.inl": "",
      "vector/kernels/dispatch/Library.h": "",
      "vector/kernels/Loose.inl": ""},
     ["vector/kernels/bodies/Walk.inl:2: vector/kernels/bodies includes vector/kernels/dispatch, a room above it: vector/kernels/dispatch/Library.h",
      "vector/kernels/entries/List.h:1: vector/kernels/entries includes vector/kernels/ops, a room beside it: vector/kernels/ops/Ops.inl",
      "vector/kernels/Loose.inl: stands in vector/kernels (its own folder), a room the table of rooms does not know"]),
    ("a file in the fft folder itself stands in no room",
     {"vector/fft/Stray.h": ""},
     ["vector/fft/Stray.h: stands in vector/fft (its own folder), a room the table of rooms does not know"]),
    ("relative includes are followed to the file they name",
     {"vector/fft/dispatch/Class0.cpp": '#include "Beside.inl"\n#include "../../kernels/ops/Ops.inl"\n',
      "vector/fft/dispatch/Beside.inl": "",
      "vector/kernels/ops/Ops.inl": "",
      "vector/fft/plan/Plan.h": '#include "../real/Split.inl"\n',
      "vector/fft/real/Split.inl": ""},
     ["vector/fft/plan/Plan.h:1: vector/fft/plan includes vector/fft/real, a room above it: ../real/Split.inl"]),
    ("the floor check stands as before",
     {"stage/geometry/Surface.h": '#include "audio/dsp/Delay.h"\n',
      "ui/widgets/Meter.h": '#include "audio/path/LevelBroadcaster.h"\n#include "audio/dsp/Delay.h"\n',
      "vector/base/Status.h": "#include <juce_core/juce_core.h>\n",
      "audio/dsp/Delay.h": "", "audio/path/LevelBroadcaster.h": ""},
     ["stage/geometry/Surface.h:1: stage includes audio: audio/dsp/Delay.h",
      "ui/widgets/Meter.h:2: the editor reaches into audio beyond the meters: audio/dsp/Delay.h",
      "vector/base/Status.h:1: the vector library includes JUCE: juce_core/juce_core.h"]),
]


def run_checker(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        result = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
    return result.returncode, result.stdout.splitlines()


class CheckFloorsTest(unittest.TestCase):
    def test_cases(self):
        for name, files, faults in CASES:
            with self.subTest(name):
                code, lines = run_checker(files)
                self.assertEqual(sorted(lines[:-1]), sorted(faults), name)
                self.assertEqual(code, 1 if faults else 0, name)


if __name__ == "__main__":
    unittest.main()
