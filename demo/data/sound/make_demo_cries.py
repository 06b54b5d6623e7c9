#!/usr/bin/env python3
"""Writes the pain and death cries into this directory, as the damage road plays them
(SVM_<voice>_AARGH with its variants _1, _2, ... for pain, SVM_<voice>_DEAD for a killing hit):
- voice 3 (the farmer's): SVM_3_AARGH.WAV and SVM_3_AARGH_1.WAV to SVM_3_AARGH_3.WAV (a short
  falling groan over rough noise, each a little higher or shorter), SVM_3_DEAD.WAV (a long falling
  moan that dies away);
- voice 15 (the hero's): SVM_15_AARGH.WAV, SVM_15_AARGH_1.WAV to SVM_15_AARGH_3.WAV, SVM_15_DEAD.WAV,
  the same groans a little lower;
- voice 2 (the shepherd's and the archer's): SVM_2_AARGH.WAV, SVM_2_AARGH_1.WAV to
  SVM_2_AARGH_3.WAV, SVM_2_DEAD.WAV, the same groans higher and thinner;
- voice 4 (the fighter's): SVM_4_AARGH.WAV, SVM_4_AARGH_1.WAV to SVM_4_AARGH_3.WAV,
  SVM_4_DEAD.WAV, the same groans deepest and roughest;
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
    write("SVM_2_AARGH.WAV", mono(cry(0.30, 340, 230, 91, rough=0.2)))
    for k, (seconds, f0, f1) in enumerate(((0.28, 370, 250), (0.36, 320, 210), (0.24, 400, 270)), start=1):
        write("SVM_2_AARGH_%d.WAV" % k, mono(cry(seconds, f0, f1, 91 + k, rough=0.2)))
    write("SVM_2_DEAD.WAV", mono(cry(1.0, 320, 120, 95, rough=0.12)))
    write("SVM_4_AARGH.WAV", mono(cry(0.38, 160, 100, 101, rough=0.35)))
    for k, (seconds, f0, f1) in enumerate(((0.32, 180, 115), (0.42, 150, 95), (0.28, 190, 125)), start=1):
        write("SVM_4_AARGH_%d.WAV" % k, mono(cry(seconds, f0, f1, 101 + k, rough=0.35)))
    write("SVM_4_DEAD.WAV", mono(cry(1.3, 155, 55, 105, rough=0.2)))
    # the crawler: more hiss than voice, and higher
    write("SVM_0_AARGH.WAV", mono(cry(0.25, 900, 1400, 81, rough=0.6)))
    for k, (seconds, f0, f1) in enumerate(((0.20, 1100, 1600), (0.30, 800, 1300), (0.18, 1200, 1700)), start=1):
        write("SVM_0_AARGH_%d.WAV" % k, mono(cry(seconds, f0, f1, 81 + k, rough=0.6)))
    write("SVM_0_DEAD.WAV", mono(cry(0.9, 1500, 400, 83, rough=0.7)))
