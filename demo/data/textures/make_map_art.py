#!/usr/bin/env python3
"""Draws the demo's documents: the map page of the demo level, a letter page and the hero's
heading marks on the map.

    python3 make_map_art.py

DEMO_MAP.TGA (256 x 256): a parchment with the demo level seen from above, north up (world +z),
its border the level's extent. DEMO_LETTER.TGA (256 x 320): a blank parchment sheet with a
margin, for text printed over it.
The heading marks are 16 x 16 gold arrows like the list's scroll marks: RO, R, RU, LU, L and LO
(up-right, right, down-right, down-left, left and up-left); the marks up and down are the scroll
marks O.TGA and U.TGA that make_menu_art.py draws.
All are 32-bit Targa files, top row first.
"""
import math
import os

import make_fonts

HERE = os.path.dirname(os.path.abspath(__file__))
GOLD = (255, 204, 72, 255)
CLEAR = (0, 0, 0, 0)


def picture(name, w, h, pixel):
    make_fonts.write_tga(os.path.join(HERE, name), w, h, [pixel(x, y) for y in range(h) for x in range(w)])


def heading(degrees):
    """The scroll mark's up arrow turned counter-clockwise by degrees."""
    a = math.radians(degrees)

    def pixel(x, y):
        dx, dy = x - 7.5, y - 7.5
        # back into the up arrow's frame
        ux = dx * math.cos(a) - dy * math.sin(a)
        uy = dx * math.sin(a) + dy * math.cos(a)
        row = uy + 7.5
        if 3 <= row <= 12.5 and abs(ux) <= row // 2 + 0.5:
            return GOLD
        return CLEAR
    return pixel


def parchment(x, y, w, h):
    grain = ((x // 16 * 7 + y // 16 * 13) % 5) - 2
    edge = min(x, y, w - 1 - x, h - 1 - y)
    dark = 40 if edge < 3 else (18 if edge < 8 else 0)
    return (222 + grain - dark, 200 + grain - dark, 150 + grain - dark, 255)


def demo_map(x, y):
    w = h = 256
    ink = (92, 60, 34, 255)
    base = parchment(x, y, w, h)
    # the level's wall all around
    if 12 <= min(x, y, w - 1 - x, h - 1 - y) <= 14:
        return ink
    # the path from the start point in the south to the middle
    if abs(x - 128) <= 2 and 128 <= y <= 236:
        return (140, 100, 60, 255)
    # a pond in the west, hills in the east
    if (x - 70) ** 2 + (y - 90) ** 2 <= 22 ** 2:
        return (90, 120, 160, 255)
    if (x - 190) ** 2 + (y - 80) ** 2 <= 30 ** 2 and (x + y) % 6 == 0:
        return ink
    # a compass cross in the top left corner
    if (abs(x - 34) <= 1 and 22 <= y <= 46) or (abs(y - 34) <= 1 and 22 <= x <= 46):
        return ink
    return base


def letter(x, y):
    return parchment(x, y, 256, 320)


if __name__ == '__main__':
    for name, degrees in (('RO', -45), ('R', -90), ('RU', -135), ('LU', 135), ('L', 90), ('LO', 45)):
        picture(name + '.TGA', 16, 16, heading(degrees))
    picture('DEMO_MAP.TGA', 256, 256, demo_map)
    picture('DEMO_LETTER.TGA', 256, 320, letter)
