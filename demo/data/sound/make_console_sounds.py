#!/usr/bin/env python3
"""Writes the key-help panel's sounds into this directory: HELP_ON.WAV, a short rising pair of
tones as the panel shows, and HELP_OFF.WAV, the falling pair as it hides (mono 16-bit at
22050 Hz, the tone helpers of make_demo_sounds.py).
Run from anywhere: python3 demo/data/sound/make_console_sounds.py
"""
import make_demo_sounds as snd

if __name__ == "__main__":
    snd.write("HELP_ON.WAV", snd.mono(snd.tones([(0.05, [740]), (0.07, [1110])], 0.35)))
    snd.write("HELP_OFF.WAV", snd.mono(snd.tones([(0.05, [1110]), (0.07, [740])], 0.35)))
