#!/usr/bin/env python3
"""Writes the built-in early-reflection impulse responses of the rooms.

For every room but Free Field two files, <Room>_IR1.wav and <Room>_IR2.wav: RIFF/WAVE, IEEE float
(format 3), mono, 48000 Hz, 32 bits, 512 samples, followed by one LIST/INFO chunk that pads each
file to exactly FILE_BYTES bytes. The output depends only on this script (seeded noise, fixed
arithmetic), so running it again reproduces the committed files byte for byte.

Usage: irgen.py [--out DIR] [--check]
"""

import argparse
import math
import os
import random
import struct
import sys
import zlib

SAMPLE_RATE = 48000
LENGTH = 512
FILE_BYTES = 3780
FADE_OUT = 48  # samples of raised-cosine fade at the end, so the truncation does not click

# Per room: decay time constant of the diffuse part (ms), one-pole low-pass coefficient of the
# noise (0 = bright, near 1 = dark), energy of the diffuse part relative to the leading impulse, and
# the discrete early spikes (delay in ms, linear gain) that give each room its own colour.
ROOMS = {
    "Cathedral":     (6.0, 0.30, 2.0, [(0.9, 0.45), (2.3, -0.30), (4.1, 0.25), (6.8, 0.18)]),
    "Chamber":       (2.8, 0.45, 1.1, [(0.6, 0.40), (1.7, 0.28), (3.2, -0.18)]),
    "Church":        (5.0, 0.35, 1.8, [(0.8, 0.42), (2.0, -0.32), (3.6, 0.22), (5.9, 0.15)]),
    "ConcertHallA":  (4.0, 0.40, 1.4, [(0.7, 0.38), (1.9, 0.26), (3.3, -0.20), (5.0, 0.12)]),
    "ConcertHallB":  (4.5, 0.38, 1.5, [(0.5, 0.35), (1.5, -0.28), (2.9, 0.24), (4.6, 0.14)]),
    "Opera":         (3.4, 0.55, 1.0, [(0.6, 0.33), (1.8, 0.22), (3.0, -0.15)]),
    "ScoringStageA": (3.0, 0.50, 1.0, [(0.4, 0.36), (1.3, 0.24), (2.6, -0.16)]),
    "ScoringStageB": (3.6, 0.45, 1.3, [(0.5, 0.37), (1.6, -0.25), (3.1, 0.20)]),
    "Studio":        (1.8, 0.60, 0.6, [(0.3, 0.30), (1.0, 0.18), (2.1, -0.10)]),
}

# IR2 mixes this share of fresh noise energy into IR1's diffuse part and moves its spikes by up to
# this many samples, so the convolver's wander between the two stays subtle.
VARIANT_SHARE = 0.12
VARIANT_SHIFT = 1


def shaped_noise(rnd, lowpass):
    state = 0.0
    out = []
    for _ in range(LENGTH):
        state = lowpass * state + (1.0 - lowpass) * rnd.gauss(0.0, 1.0)
        out.append(state)
    return out


def response(name, variant):
    decay_ms, lowpass, diffuse, spikes = ROOMS[name]
    seed = zlib.crc32(name.encode("ascii"))
    noise = shaped_noise(random.Random(seed), lowpass)
    variant_rnd = random.Random(seed ^ 0x5A5A5A5A)
    if variant:
        fresh = shaped_noise(variant_rnd, lowpass)
        keep = math.sqrt(1.0 - VARIANT_SHARE)
        mix = math.sqrt(VARIANT_SHARE)
        noise = [keep * a + mix * b for a, b in zip(noise, fresh)]

    envelope = [math.exp(-1000.0 * n / SAMPLE_RATE / decay_ms) for n in range(LENGTH)]
    shaped = [e * v for e, v in zip(envelope, noise)]
    scale = math.sqrt(diffuse / sum(v * v for v in shaped))
    samples = [scale * v for v in shaped]

    samples[0] += 1.0
    for index, (delay_ms, gain) in enumerate(spikes):
        position = int(round(delay_ms * SAMPLE_RATE / 1000.0))
        if variant:
            position += variant_rnd.randint(-VARIANT_SHIFT, VARIANT_SHIFT)
        samples[max(1, min(LENGTH - 1, position))] += gain

    for n in range(FADE_OUT):
        samples[LENGTH - FADE_OUT + n] *= 0.5 * (1.0 + math.cos(math.pi * (n + 1) / FADE_OUT))

    # Unit energy: the reflection taps alone set the level of the early reflections.
    energy = math.sqrt(sum(v * v for v in samples))
    return [v / energy for v in samples]


def chunk(tag, payload):
    data = tag + struct.pack("<I", len(payload)) + payload
    return data + (b"\0" if len(payload) % 2 else b"")


def wav_bytes(name, variant, samples):
    fmt = struct.pack("<HHIIHH", 3, 1, SAMPLE_RATE, SAMPLE_RATE * 4, 4, 32)
    data = b"".join(struct.pack("<f", v) for v in samples)
    body = chunk(b"fmt ", fmt) + chunk(b"data", data)

    title = "%s_IR%d" % (name, 2 if variant else 1)
    software = "tamvira irgen"
    comment = "Early-reflection shaper of %s: seeded noise under the room's envelope." % name
    fixed = 12 + len(chunk(b"INAM", title.encode("ascii") + b"\0")) + len(chunk(b"ISFT", software.encode("ascii") + b"\0"))
    comment_chunk_bytes = FILE_BYTES - 12 - len(body) - fixed
    comment_payload = comment.encode("ascii")
    comment_payload += b" " * (comment_chunk_bytes - 8 - 1 - len(comment_payload)) + b"\0"
    info = (b"INFO" + chunk(b"INAM", title.encode("ascii") + b"\0")
            + chunk(b"ISFT", software.encode("ascii") + b"\0") + chunk(b"ICMT", comment_payload))
    body += chunk(b"LIST", info)

    result = b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WAVE" + body
    assert len(result) == FILE_BYTES, (title, len(result))
    return result


def all_files():
    for name in ROOMS:
        for variant in (False, True):
            file_name = "%s_IR%d.wav" % (name, 2 if variant else 1)
            yield file_name, wav_bytes(name, variant, response(name, variant))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "resources", "ir"))
    parser.add_argument("--check", action="store_true", help="compare with the files in --out instead of writing")
    args = parser.parse_args()

    out_dir = os.path.normpath(args.out)
    mismatches = 0
    if not args.check:
        os.makedirs(out_dir, exist_ok=True)
    for file_name, data in all_files():
        path = os.path.join(out_dir, file_name)
        if args.check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                print("differs: " + path)
                mismatches += 1
        else:
            with open(path, "wb") as f:
                f.write(data)
            print("wrote " + path)
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
