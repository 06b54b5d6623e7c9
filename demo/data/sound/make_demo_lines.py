#!/usr/bin/env python3
"""Writes the waves of the demo's spoken lines into this directory: for every unit of the
output-unit library ../scripts/content/cutscene/ou.csl whose sound (its "name" entry, the
token followed by ".WAV") is not here yet, a stand-in for speech: one short tone per word of the
unit's subtitle, each word a little higher or lower, with a pause after a comma or a full stop.
The voice comes from the token: the hero's lines (voice 15, "_15_") are higher than the
farmer's (voice 3: "_03_" and "SVM_3_"), the shepherd's (voice 2: "_02_") lower still. Stored as IMA ADPCM at 22050 Hz like THUNDER.WAV; the
pitches follow from the words alone, so every run writes the same bytes.
Run from anywhere: python3 demo/data/sound/make_demo_lines.py [--all]   (--all: write every wave anew)
"""
import os
import sys

from make_demo_sounds import HERE, ima_adpcm, tones, write

LIBRARY = os.path.join(HERE, "..", "scripts", "content", "cutscene", "ou.csl")


def units(path):
    """(token, subtitle, wave name) of every unit, in file order."""
    out, token, text = [], None, ""
    with open(path, encoding="latin-1") as f:
        for line in f:
            entry = line.strip()
            if entry.startswith("blockName=string:"):
                token, text = entry.split(":", 1)[1], ""
            elif entry.startswith("text=string:"):
                text = entry.split(":", 1)[1]
            elif entry.startswith("name=string:") and token:
                out.append((token, text, entry.split(":", 1)[1]))
    return out


def base_pitch(token):
    if "_15_" in token:
        return 210.0
    return 120.0 if "_02_" in token else 150.0


def speech(token, text):
    base, parts = base_pitch(token), []
    for k, word in enumerate(text.split()):
        letters = sum(c.isalpha() for c in word) or 1
        # the word's letters choose its step above or below the voice's pitch
        step = (sum(ord(c) for c in word.lower()) % 7 - 3) * 0.04
        parts.append((0.05 + 0.025 * letters, [base * (1 + step), base * (1 + step) * 2]))
        parts.append((0.18 if word[-1] in ",.!?" else 0.04, []))
    return tones(parts or [(0.2, [base])], 0.35)


if __name__ == "__main__":
    everything = "--all" in sys.argv[1:]
    for token, text, wave in units(LIBRARY):
        if everything or not os.path.exists(os.path.join(HERE, wave)):
            write(wave, ima_adpcm(speech(token, text)))
