#!/usr/bin/env python3
"""Draws the pictures of the game's developer aids:

- MAPPOS.TGA (16 x 16, 32-bit Targa): the hero's marker on the older document maps, a red ring
  with a dark dot in the middle on a clear ground;
- the key-help panel's key caps in desktop/, 8-bit PCX with one plane and a 256-colour palette
  (colour 0 is the clear ground): K-ALT.PCX, K-ALTH.PCX (highlighted), K-ALTP.PCX (pressed),
  the same three for CTRL, the cursor caps K-CUP.PCX, K-CDOWN.PCX, K-CLEFT.PCX, K-CRIGHT.PCX,
  K-CNONE.PCX (no direction) and K-BOTH.PCX (both modifier caps side by side).

Run from anywhere: python3 demo/data/textures/make_console_art.py
"""
import os
import struct

import make_fonts

HERE = os.path.dirname(os.path.abspath(__file__))
DESKTOP = os.path.join(HERE, "desktop")

# palette indices
CLEAR, EDGE, CAP, HIGH, PRESSED, INK = 0, 1, 2, 3, 4, 5
PALETTE = [(0, 0, 0), (40, 34, 26), (150, 140, 120), (230, 210, 140), (100, 90, 76), (20, 16, 12)]
PALETTE += [(0, 0, 0)] * (256 - len(PALETTE))

# 3 x 5 letters for the modifier caps
LETTERS = {
    "A": ["010", "101", "111", "101", "101"],
    "L": ["100", "100", "100", "100", "111"],
    "T": ["111", "010", "010", "010", "010"],
    "C": ["011", "100", "100", "100", "011"],
    "R": ["110", "101", "110", "101", "101"],
}


def write_pcx(path, width, height, pixels):
    """8-bit run-length PCX, one plane, the palette at the end."""
    head = bytearray(128)
    head[0:4] = bytes((10, 5, 1, 8))
    struct.pack_into("<HHHHHH", head, 4, 0, 0, width - 1, height - 1, 72, 72)
    head[65] = 1
    struct.pack_into("<HH", head, 66, width, 1)
    body = bytearray()
    for y in range(height):
        row = pixels[y * width:(y + 1) * width]
        x = 0
        while x < width:
            run = 1
            while x + run < width and run < 63 and row[x + run] == row[x]:
                run += 1
            if run > 1 or row[x] >= 192:
                body += bytes((192 | run, row[x]))
            else:
                body.append(row[x])
            x += run
    body.append(12)
    for r, g, b in PALETTE:
        body += bytes((r, g, b))
    tmp = path + ".tmp~"
    with open(tmp, "wb") as f:
        f.write(bytes(head) + bytes(body))
    os.replace(tmp, path)


def cap(width, height, face, marks):
    """A key cap: an edge, the face colour, and the ink pixels of marks (x, y) inside."""
    out = []
    for y in range(height):
        for x in range(width):
            if x in (0, width - 1) or y in (0, height - 1):
                out.append(EDGE if 0 < x < width - 1 or 0 < y < height - 1 else CLEAR)
            elif (x, y) in marks:
                out.append(INK)
            else:
                out.append(face)
    return out


def word_marks(text, x0, y0):
    marks = set()
    for i, ch in enumerate(text):
        for dy, row in enumerate(LETTERS[ch]):
            for dx, bit in enumerate(row):
                if bit == "1":
                    marks.add((x0 + i * 4 + dx, y0 + dy))
    return marks


def arrow_marks(direction, size):
    c = size // 2
    marks = set()
    for i in range(5):
        for j in range(-i, i + 1):
            if direction == "up":
                marks.add((c + j, c - 3 + i))
            elif direction == "down":
                marks.add((c + j, c + 3 - i))
            elif direction == "left":
                marks.add((c - 3 + i, c + j))
            elif direction == "right":
                marks.add((c + 3 - i, c + j))
    if direction == "none":
        marks = {(c + dx, c + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
    return marks


def marker(x, y):
    d2 = (x - 7.5) ** 2 + (y - 7.5) ** 2
    if 16 <= d2 <= 42:
        return (220, 30, 30, 255)
    if d2 <= 3:
        return (60, 10, 10, 255)
    return (0, 0, 0, 0)


def main():
    make_fonts.write_tga(os.path.join(HERE, "MAPPOS.TGA"), 16, 16,
                         [marker(x, y) for y in range(16) for x in range(16)])
    os.makedirs(DESKTOP, exist_ok=True)
    for key, text in (("ALT", "ALT"), ("CTRL", "CTRL")):
        w = 4 + len(text) * 4 + 3
        marks = word_marks(text, 4, 5)
        for suffix, face in (("", CAP), ("H", HIGH), ("P", PRESSED)):
            write_pcx(os.path.join(DESKTOP, "K-%s%s.PCX" % (key, suffix)), w, 16, cap(w, 16, face, marks))
    for name in ("up", "down", "left", "right", "none"):
        write_pcx(os.path.join(DESKTOP, "K-C%s.PCX" % name.upper()), 16, 16, cap(16, 16, CAP, arrow_marks(name, 16)))
    both = word_marks("ALT", 4, 5) | word_marks("CTRL", 20, 5)
    write_pcx(os.path.join(DESKTOP, "K-BOTH.PCX"), 39, 16, cap(39, 16, HIGH, both))


if __name__ == "__main__":
    main()
