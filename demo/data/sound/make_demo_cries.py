#!/usr/bin/env python3
"""Writes the pain and death cries into this directory, as the damage road plays them
(SVM_<voice>_AARGH with its variants _1, _2, ... for pain, SVM_<voice>_DEAD for a killing hit):
- voice 3 (the farmer's): SVM_3_AARGH.WAV and SVM_3_AARGH_1.WAV to SVM_3_AARGH_3.WAV (a short
  falling groan over rough noise, each a little higher or shorter), SVM_3_DEAD.WAV (a long falling
  moan that dies away);
- voice 15 (the hero's): SVM_15_AARGH.WAV, SVM_15_AARGH_1.WAV to SVM_15_AARGH_3.WAV, SVM_15_DEAD.WAV,
  the same groans a little lower;
- voice 0 (the crawler's): SVM_0_AARGH.WAV, SVM_0_AARGH_1.WAV to SVM_0_AARGH_3.WAV (a hiss with a
  shrill rising chirp), SVM_0_DEAD.WAV (a long hiss under a falling squeal).
Mono 16-bit at 22050 Hz; the noise comes from the demo's fixed sequence, so every run writes the
same bytes.
Run from anywhere: python3 demo/data/sound/make_demo_cries.py
"""
from make_demo_sounds import mono, noise, sweep, write


def cry(seconds, f0, f1, seed, rough=0.25):
    voice = sweep(seconds, f0, f1, 0.45, wobble=0.04)
    grit = noise(seed, seconds, 0.5, rough, 3.0)
    return [a + b for a, b in zip(voice, grit)]


if __name__ == "__main__":
    write("SVM_3_AARGH.WAV", mono(cry(0.35, 260, 170, 61)))
    for k, (seconds, f0, f1) in enumerate(((0.30, 300, 190), (0.40, 240, 150), (0.25, 330, 220)), start=1):
        write("SVM_3_AARGH_%d.WAV" % k, mono(cry(seconds, f0, f1, 61 + k)))
    write("SVM_3_DEAD.WAV", mono(cry(1.1, 230, 90, 66, rough=0.15)))
    write("SVM_15_AARGH.WAV", mono(cry(0.35, 200, 130, 71)))
    for k, (seconds, f0, f1) in enumerate(((0.30, 230, 150), (0.40, 180, 120), (0.25, 250, 170)), start=1):
        write("SVM_15_AARGH_%d.WAV" % k, mono(cry(seconds, f0, f1, 71 + k)))
    write("SVM_15_DEAD.WAV", mono(cry(1.2, 190, 70, 75, rough=0.15)))
    # the crawler: more hiss than voice, and higher
    write("SVM_0_AARGH.WAV", mono(cry(0.25, 900, 1400, 81, rough=0.6)))
    for k, (seconds, f0, f1) in enumerate(((0.20, 1100, 1600), (0.30, 800, 1300), (0.18, 1200, 1700)), start=1):
        write("SVM_0_AARGH_%d.WAV" % k, mono(cry(seconds, f0, f1, 81 + k, rough=0.6)))
    write("SVM_0_DEAD.WAV", mono(cry(0.9, 1500, 400, 83, rough=0.7)))
