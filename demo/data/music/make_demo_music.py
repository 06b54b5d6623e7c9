#!/usr/bin/env python3
"""Writes the demo's music: the segment files (*.SGT) and their streams (*.OGG), and the
jingle's stream. Each stream is a few bars of a chord pattern made here, at the segment's tempo,
encoded to Ogg Vorbis by the ffmpeg command (Debian's ffmpeg package, needed only to remake the
files). Run from anywhere: python3 make_demo_music.py"""
import math
import os
import struct
import subprocess
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 22050

# name: (tempo, beats per measure, measures, chord roots in Hz, brightness, band)
SEGMENTS = {
    "FARM_DAY":    (100, 4, 4, [261.63, 349.23, 392.00, 261.63], 0.5, "DEMO_BAND"),
    "FARM_NIGHT":  (72, 3, 4, [220.00, 174.61, 196.00, 220.00], 0.2, "DEMO_BAND"),
    "FARM_THREAT": (120, 4, 4, [246.94, 246.94, 261.63, 233.08], 0.7, "DEMO_BAND"),
    "FARM_FIGHT":  (150, 4, 4, [196.00, 207.65, 196.00, 185.00], 0.9, "FIGHT_BAND"),
    "FARM_ENTER":  (90, 4, 2, [293.66, 392.00], 0.4, "DEMO_BAND"),
    "MENU":        (80, 4, 4, [196.00, 261.63, 220.00, 174.61], 0.3, "DEMO_BAND"),
    "DEFAULT":     (100, 4, 2, [261.63, 261.63], 0.3, "DEMO_BAND"),
}
# motifs of every style: name -> (stream, notes in Hz, note length in beats)
MOTIFS = {"TALENT": ("JINGLE_TALENT", [523.25, 659.25, 783.99, 1046.50], 0.5)}


def tone(freq, t, bright):
    v = math.sin(2 * math.pi * freq * t)
    v += bright * 0.5 * math.sin(2 * math.pi * 2 * freq * t)
    v += bright * 0.25 * math.sin(2 * math.pi * 3 * freq * t)
    return v


def chord_pattern(tempo, beats, measures, roots, bright):
    beat = 60.0 / tempo
    total = int(RATE * beat * beats * measures)
    out = []
    for i in range(total):
        t = i / RATE
        m = min(int(t / (beat * beats)), measures - 1)
        root = roots[m % len(roots)]
        in_beat = (t % beat) / beat
        env = 0.35 + 0.65 * math.exp(-4.0 * in_beat)
        v = tone(root, t, bright) + 0.7 * tone(root * 1.2599, t, bright) + 0.6 * tone(root * 1.4983, t, bright)
        out.append(0.18 * env * v)
    return out


def melody(notes, tempo, length):
    beat = 60.0 / tempo
    n = int(RATE * beat * length)
    out = []
    for f in notes:
        for i in range(n):
            t = i / RATE
            out.append(0.4 * math.exp(-3.0 * t / (beat * length)) * tone(f, t, 0.3))
    return out


def write_ogg(samples, name):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, name + ".wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", wav, "-ac", "2", "-c:a", "libvorbis", "-q:a", "0",
                        "-fflags", "+bitexact", "-map_metadata", "-1", os.path.join(HERE, name + ".OGG")], check=True)


def main():
    for name, (tempo, beats, measures, roots, bright, band) in SEGMENTS.items():
        write_ogg(chord_pattern(tempo, beats, measures, roots, bright), name)
        with open(os.path.join(HERE, name + ".SGT"), "w", newline="\n") as f:
            f.write("# made by make_demo_music.py: the music is %s.OGG beside this file\n" % name)
            f.write("tempo %d\nbeats %d\nband %s\n" % (tempo, beats, band))
            for motif, (stream, _, _) in MOTIFS.items():
                f.write("motif %s %s\n" % (motif, stream))
    for motif, (stream, notes, length) in MOTIFS.items():
        write_ogg(melody(notes, 120, length), stream)


if __name__ == "__main__":
    main()
