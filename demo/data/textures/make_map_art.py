#!/usr/bin/env python3
"""Draws the demo's documents: the map page of the demo level, a letter page and the hero's
heading marks on the map.

    python3 make_map_art.py

DEMO_MAP.TGA (256 x 256): a parchment with the demo's first level seen from above, north up
(world +z), east (+x) right, drawn from the places make_demo_level.py builds: the field's wall
with the gate in its north wall, the path, the pool, the hut and the tower, the ledges, the
stair and the platforms. MAP_LEFT .. MAP_BOTTOM are its world rectangle. DEMO_LETTER.TGA (256 x 512, sides of powers of two,
which the texture conversion keeps, so the sheet shows tall enough for the letter's lines): a
blank parchment sheet with a margin, for text printed over it.
The heading marks are 16 x 16 gold arrows like the list's scroll marks: RO, R, RU, LU, L and LO
(up-right, right, down-right, down-left, left and up-left); the marks up and down are the scroll
marks O.TGA and U.TGA that make_menu_art.py draws.
All are 32-bit Targa files, top row first.
"""
import math
import os

import sys

import make_fonts

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "meshes"))
import make_demo_level as level  # noqa: E402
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


# The map's world rectangle: the field (4000 x 4000) with its wall and a margin of parchment.
# The map script's Doc_SetLevelCoords gives the same corners (left, top, right, bottom).
MAP_LEFT, MAP_TOP, MAP_RIGHT, MAP_BOTTOM = -2200, 2200, 2200, -2200
INK = (92, 60, 34, 255)
PATH = (140, 100, 60, 255)
WATER = (90, 120, 160, 255)
GATE = (120, 70, 30, 255)


def inside(x, z, box, grow=0):
    x0, x1, z0, z1 = box
    return x0 - grow <= x <= x1 + grow and z0 - grow <= z <= z1 + grow


def rim(x, z, box, width):
    """On the box's outline, width centimetres thick inside it."""
    x0, x1, z0, z1 = box
    return inside(x, z, box) and not inside(x, z, (x0 + width, x1 - width, z0 + width, z1 - width))


def demo_map(px, py):
    """The first level from above, drawn from the level generator's own coordinates."""
    w = h = 256
    base = parchment(px, py, w, h)
    # the texel's middle in the world, north (+z) up
    x = MAP_LEFT + (px + 0.5) * (MAP_RIGHT - MAP_LEFT) / w
    z = MAP_TOP - (py + 0.5) * (MAP_TOP - MAP_BOTTOM) / h
    line = (MAP_RIGHT - MAP_LEFT) / w * 1.5  # an outline about a pixel and a half thick
    e, t = 2000, level.FIELD_WALL_THICK
    # the gate's posts in the north wall, drawn a little larger than they stand
    if any(inside(x, z, (gx - 25, gx + 25, level.GATE_Z - 25, level.GATE_Z + 25), 30) for gx in (-175, 175)):
        return GATE
    # the field's wall, open between the gate's posts
    if inside(x, z, (-e - t, e + t, -e - t, e + t)) and not inside(x, z, (-e, e, -e, e)):
        return PATH if z > e and abs(x) < 150 else INK
    # the path from the start point north to the gate
    if inside(x, z, level.PATH_X + level.PATH_Z):
        return PATH
    # the pool, rimmed
    pool = level.POOL_X + level.POOL_Z
    if rim(x, z, pool, line):
        return INK
    if inside(x, z, pool):
        return WATER
    # the hut and the tower: their walls, hatched roofs and the doorway in the west wall
    for x0, z0 in level.BUILDINGS:
        shell = (x0 - 10, x0 + 610, z0 - 10, z0 + 610)
        if inside(x, z, shell):
            door = x < x0 + line and z0 + 250 <= z <= z0 + 350
            if rim(x, z, shell, line):
                return base if door else INK
            return INK if (px + py) % 5 == 0 else base
    # the stone: the ledges, the stair's steps and platform, the two platforms over the gap
    stones = [(x0, x1) + level.LEDGE_Z for x0, x1, _ in level.LEDGES]
    stair = level.STAIR_X + (level.STAIR_Z0, level.DROP_Z[1])
    stones += [stair, level.GAP_X + (level.GAP_FIRST_Z[0] - 100, level.GAP_FIRST_Z[1]),
               level.GAP_X + level.GAP_SECOND_Z]
    if any(rim(x, z, box, line) for box in stones):
        return INK
    if inside(x, z, stair):
        step = (z - level.STAIR_Z0) / level.STAIR_RUN
        if step < level.STAIR_STEPS and step % 1 < 0.25:
            return INK
    # a compass cross in the top left corner
    if (abs(px - 34) <= 1 and 22 <= py <= 46) or (abs(py - 34) <= 1 and 22 <= px <= 46):
        return INK
    return base


def letter(x, y):
    return parchment(x, y, 256, 512)


if __name__ == '__main__':
    for name, degrees in (('RO', -45), ('R', -90), ('RU', -135), ('LU', 135), ('L', 90), ('LO', 45)):
        picture(name + '.TGA', 16, 16, heading(degrees))
    picture('DEMO_MAP.TGA', 256, 256, demo_map)
    picture('DEMO_LETTER.TGA', 256, 512, letter)
