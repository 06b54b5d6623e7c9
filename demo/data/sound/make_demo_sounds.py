#!/usr/bin/env python3
"""Writes the demo's sound effects into this directory (the weather sounds rain_01.wav and
snow_01.wav come from ../meshes/make_sky_content.py):

- DEFAULT.WAV: the fall-back of every wave that is missing (a short low beep);
- the menu sounds MENU_BROWSE.WAV, MENU_SELECT.WAV, MENU_ESC.WAV, MENU_APPLY.WAV, NEWGAME.WAV
  and the start sound GAMESTART.WAV (the one stereo wave: a chord moving from left to right);
- STEP_1.WAV to STEP_3.WAV: three footsteps of filtered noise (the alternatives of STEP);
- DOOR_OPEN.WAV, a creaking sweep;
- GREET_V0.WAV, GREET_V0_A1.WAV, GREET_V1.WAV: two voices of a greeting, the first with an
  alternative (tone sequences standing in for speech);
- THUNDER.WAV: the barrier's thunder, decaying low noise, stored as IMA ADPCM;
- DRAWSOUND_WO.WAV, DRAWSOUND_ME.WAV, UNDRAWSOUND_WO.WAV, UNDRAWSOUND_ME.WAV: drawing and
  sheathing a weapon of wood (a dull scrape) and of metal (a rising or falling ring);
- INV_OPEN.WAV, INV_CLOSE.WAV: a leather bag opening (a rustle and a rising blip) and closing.

Everything but GAMESTART.WAV is mono 16-bit (or 4-bit ADPCM) at 22050 Hz. The noise comes from
a fixed linear congruential sequence, so every run writes the same bytes.
Run from anywhere: python3 demo/data/sound/make_demo_sounds.py
"""
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "meshes"))
from make_sky_content import Lcg  # noqa: E402  the demo's one noise sequence

RATE = 22050


def clip(v):
    return max(-32768, min(32767, int(round(v * 32767))))


def envelope(i, n, attack=0.005, release=0.03):
    a, r = int(attack * RATE) or 1, int(release * RATE) or 1
    return min(1.0, i / a, (n - 1 - i) / r if n - 1 - i < r else 1.0)


def tones(parts, level=0.5):
    """Consecutive tones: (seconds, [frequencies]) each."""
    out = []
    for seconds, freqs in parts:
        n = int(seconds * RATE)
        for i in range(n):
            v = sum(math.sin(2 * math.pi * f * i / RATE) for f in freqs) / max(1, len(freqs))
            out.append(v * level * envelope(i, n))
    return out


def sweep(seconds, f0, f1, level=0.4, wobble=0.0):
    n, phase, out = int(seconds * RATE), 0.0, []
    for i in range(n):
        f = f0 + (f1 - f0) * i / n
        f *= 1 + wobble * math.sin(2 * math.pi * 9 * i / RATE)
        phase += 2 * math.pi * f / RATE
        out.append(math.sin(phase) * level * envelope(i, n, release=0.08))
    return out


def noise(seed, seconds, smooth, level, decay):
    rnd, n, last, out = Lcg(seed), int(seconds * RATE), 0.0, []
    for i in range(n):
        last = last * smooth + (rnd.frac() * 2 - 1) * (1 - smooth)
        out.append(last * level * math.exp(-decay * i / RATE) * envelope(i, n, attack=0.002))
    return out


def pcm16(channels, frames):
    """frames: one list of floats per channel."""
    data = bytearray()
    for i in range(len(frames[0])):
        for c in range(channels):
            data += struct.pack("<h", clip(frames[c][i]))
    block = 2 * channels
    fmt = struct.pack("<HHIIHH", 1, channels, RATE, RATE * block, block, 16)
    return riff([(b"fmt ", fmt), (b"data", bytes(data))])


STEP_INDEX = [-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8]
STEP_TABLE = [
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80,
    88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544,
    598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749,
    3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635,
    13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767]


def ima_adpcm(samples, block_align=512):
    """Mono IMA ADPCM: blocks of a 4-byte header (first sample, step index) and 4-bit codes."""
    per_block = (block_align - 4) * 2 + 1
    ints = [clip(v) for v in samples]
    count = len(ints)
    ints += [0] * ((-len(ints)) % per_block)
    data, index = bytearray(), 0
    for b in range(0, len(ints), per_block):
        block = ints[b:b + per_block]
        predicted = block[0]
        data += struct.pack("<hBB", predicted, index, 0)
        codes = []
        for s in block[1:]:
            step = STEP_TABLE[index]
            diff, code = s - predicted, 0
            if diff < 0:
                code, diff = 8, -diff
            delta = step >> 3
            if diff >= step:
                code |= 4
                diff -= step
                delta += step
            if diff >= step >> 1:
                code |= 2
                diff -= step >> 1
                delta += step >> 1
            if diff >= step >> 2:
                code |= 1
                delta += step >> 2
            predicted = max(-32768, min(32767, predicted - delta if code & 8 else predicted + delta))
            index = max(0, min(88, index + STEP_INDEX[code]))
            codes.append(code)
        for i in range(0, len(codes), 2):
            data.append(codes[i] | (codes[i + 1] << 4))
    avg = RATE * block_align // per_block
    fmt = struct.pack("<HHIIHHHH", 0x11, 1, RATE, avg, block_align, 4, 2, per_block)
    return riff([(b"fmt ", fmt), (b"fact", struct.pack("<I", count)), (b"data", bytes(data))])


def riff(chunks):
    body = b"WAVE"
    for tag, payload in chunks:
        body += tag + struct.pack("<I", len(payload)) + payload + (b"\0" if len(payload) & 1 else b"")
    return b"RIFF" + struct.pack("<I", len(body)) + body


def mono(samples):
    return pcm16(1, [samples])


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


if __name__ == "__main__":
    write("DEFAULT.WAV", mono(tones([(0.25, [330])], 0.3)))
    write("MENU_BROWSE.WAV", mono(tones([(0.04, [1400])], 0.35)))
    write("MENU_SELECT.WAV", mono(tones([(0.05, [880]), (0.07, [1320])], 0.4)))
    write("MENU_ESC.WAV", mono(tones([(0.05, [990]), (0.08, [660])], 0.4)))
    write("MENU_APPLY.WAV", mono(tones([(0.06, [660, 990]), (0.12, [880, 1320])], 0.4)))
    write("NEWGAME.WAV", mono(sweep(0.6, 220, 880, 0.4)))
    chord = tones([(1.2, [262, 330, 392])], 0.5)
    n = len(chord)
    write("GAMESTART.WAV", pcm16(2, [[v * (1 - i / n) for i, v in enumerate(chord)],
                                     [v * (i / n) for i, v in enumerate(chord)]]))
    for k, (seed, smooth) in enumerate(((31, 0.6), (32, 0.7), (33, 0.5)), start=1):
        write("STEP_%d.WAV" % k, mono(noise(seed, 0.15, smooth, 0.8, 25.0)))
    write("DOOR_OPEN.WAV", mono(sweep(0.7, 180, 260, 0.35, wobble=0.05)))
    write("GREET_V0.WAV", mono(tones([(0.12, [300]), (0.10, [360]), (0.16, [280])], 0.4)))
    write("GREET_V0_A1.WAV", mono(tones([(0.10, [320]), (0.18, [260])], 0.4)))
    write("GREET_V1.WAV", mono(tones([(0.12, [440]), (0.10, [520]), (0.16, [400])], 0.4)))
    write("THUNDER.WAV", ima_adpcm(noise(41, 1.6, 0.97, 1.8, 2.2)))
    write("DRAWSOUND_WO.WAV", mono(noise(51, 0.3, 0.85, 0.9, 6.0)))
    write("UNDRAWSOUND_WO.WAV", mono(noise(52, 0.25, 0.9, 0.9, 8.0)))
    ring = sweep(0.35, 1800, 2600, 0.3)
    write("DRAWSOUND_ME.WAV", mono([a + b for a, b in zip(ring, noise(53, 0.35, 0.3, 0.3, 9.0))]))
    ring = sweep(0.28, 2400, 1600, 0.3)
    write("UNDRAWSOUND_ME.WAV", mono([a + b for a, b in zip(ring, noise(54, 0.28, 0.3, 0.3, 10.0))]))
    write("INV_OPEN.WAV", mono([a + b for a, b in zip(noise(61, 0.18, 0.6, 0.5, 12.0), tones([(0.18, [520])], 0.2))]))
    write("INV_CLOSE.WAV", mono([a + b for a, b in zip(noise(62, 0.16, 0.6, 0.5, 14.0), tones([(0.16, [390])], 0.2))]))
