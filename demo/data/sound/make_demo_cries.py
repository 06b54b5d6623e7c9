#!/usr/bin/env python3
"""Writes the pain and death cries of voice 3 (the farmer's) into this directory, as the
damage road plays them: SVM_3_AARGH.WAV and its variants SVM_3_AARGH_1.WAV to SVM_3_AARGH_3.WAV
(a short falling groan over rough noise, each a little higher or shorter), and SVM_3_DEAD.WAV (a
long falling moan that dies away). Mono 16-bit at 22050 Hz; the noise comes from the demo's fixed
sequence, so every run writes the same bytes.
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
