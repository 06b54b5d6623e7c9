#!/usr/bin/env python3
"""Draws the developer console's background CONSOLE.TGA: a dark blue-grey panel that lightens
towards the bottom, with a one-pixel lighter frame. The console draws it half transparent.

    python3 make_console.py          writes CONSOLE.TGA beside this script
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 64


def pixel(x, y):
    if x in (0, SIZE - 1) or y in (0, SIZE - 1):
        return (110, 130, 160)
    shade = y * 24 // SIZE
    return (16 + shade, 22 + shade, 40 + shade)


def targa(width, height):
    """Uncompressed 24-bit Targa, rows from the top."""
    out = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0x20))
    for y in range(height):
        for x in range(width):
            r, g, b = pixel(x, y)
            out += bytes((b, g, r))
    return bytes(out)


if __name__ == "__main__":
    with open(os.path.join(HERE, "CONSOLE.TGA"), "wb") as f:
        f.write(targa(SIZE, SIZE))
