#!/usr/bin/env python3
"""Draws the loading-screen bar textures.

    python3 make_progress.py    writes PROGRESS.TGA (the frame) and PROGRESS_BAR.TGA (the bar)

The frame is a dark bevelled box with a lighter rim and a recessed groove in its middle, where
the bar sits (the bar view covers 1200..6992 of the frame's 8192 units). The bar is a warm
amber gradient, lighter at the top edge, so that it reads as a filled tube.
Both are 32-bit uncompressed Targa files, top row first.
"""
import os
import struct


def write_tga(path, width, height, pixel):
    header = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x28)
    body = bytearray()
    for y in range(height):
        for x in range(width):
            r, g, b, a = pixel(x, y)
            body += bytes((b, g, r, a))
    with open(path, 'wb') as f:
        f.write(header + body)


def mix(c0, c1, t):
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c0, c1))


def frame(w, h):
    groove0 = (int(w * 1200 / 8192), int(h * 1200 / 8192))
    groove1 = (int(w * 6992 / 8192), int(h * 6992 / 8192))

    def pixel(x, y):
        edge = min(x, y, w - 1 - x, h - 1 - y)
        if edge == 0:
            return (20, 16, 12, 255)
        if edge <= 2:  # rim: lit from the top left
            lit = (x + y) < (w + h) / 2
            return (150, 128, 96, 255) if lit else (70, 58, 44, 255)
        if groove0[0] <= x < groove1[0] and groove0[1] <= y < groove1[1]:
            return (12, 10, 8, 255)
        t = y / (h - 1)
        r, g, b = mix((64, 52, 40), (34, 28, 22), t)
        return (r, g, b, 235)

    return pixel


def bar(w, h):
    def pixel(x, y):
        t = y / (h - 1)
        if t < 0.35:
            c = mix((255, 232, 150), (236, 160, 40), t / 0.35)
        else:
            c = mix((236, 160, 40), (140, 70, 16), (t - 0.35) / 0.65)
        # a faint stripe every 8 pixels so that movement can be seen
        if (x // 4) % 2 == 0:
            c = tuple(max(0, v - 10) for v in c)
        return c + (255,)

    return pixel


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write_tga(os.path.join(here, 'PROGRESS.TGA'), 256, 32, frame(256, 32))
    write_tga(os.path.join(here, 'PROGRESS_BAR.TGA'), 64, 16, bar(64, 16))


if __name__ == '__main__':
    main()
