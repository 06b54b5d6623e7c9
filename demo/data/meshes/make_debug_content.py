#!/usr/bin/env python3
"""Writes what the developer displays show: the camera debug display's marker of the player pose,
a small bottle (ITFO_BOOZE_01.3DS, an eight-sided body with a neck, 30 high), and its dots, small
apples (ITFO_APPLE_01.3DS, a twelve-sided ball of radius 5), both untextured; and the background
of a character's statistics window (../textures/MENU_INGAME.TGA: dark parchment with a lighter
frame); and the effect editor's edit vob (INVISIBLE_ZCVOB.3DS, a dark octahedron of radius 5 that
marks where edited effects start when there is no hero).

Run from anywhere: python3 demo/data/meshes/make_debug_content.py
"""
import math
import os

from make_demo_content import HERE, TEXTURES, mesh3ds, targa, write


def lathe(name, material, profile, sides):
    """A closed body of revolution about the y axis; profile: (radius, height) from bottom to
    top, the first and last radius 0."""
    verts, tris = [], []
    rings = []
    for r, y in profile:
        ring = []
        for k in range(sides if r > 0 else 1):
            a = 2 * math.pi * k / sides
            ring.append(len(verts))
            verts.append((r * math.cos(a), y, r * math.sin(a)))
        rings.append(ring)
    for lower, upper in zip(rings, rings[1:]):
        for k in range(sides):
            a0, a1 = lower[k % len(lower)], lower[(k + 1) % len(lower)]
            b0, b1 = upper[k % len(upper)], upper[(k + 1) % len(upper)]
            if a0 != a1:
                tris.append((a0, b0, a1))
            if b0 != b1:
                tris.append((a1, b0, b1))
    return mesh3ds(name, [material], verts, None, [(a, b, c, material[0]) for a, b, c in tris])


def bottle():
    profile = [(0, 0), (6, 0), (6, 18), (2.5, 23), (2.5, 30), (0, 30)]
    material = ("ITFO_BOOZE_01", (40, 60, 40), (70, 140, 80), (200, 200, 200), None)
    return lathe("BOOZE", material, profile, 8)


def apple():
    profile = [(5 * math.sin(math.pi * i / 6), 5 - 5 * math.cos(math.pi * i / 6)) for i in range(7)]
    profile[0], profile[-1] = (0, 0), (0, 10)
    material = ("ITFO_APPLE_01", (70, 20, 20), (200, 40, 30), (120, 120, 120), None)
    return lathe("APPLE", material, profile, 12)


def edit_vob_marker():
    verts = [(5, 0, 0), (-5, 0, 0), (0, 5, 0), (0, -5, 0), (0, 0, 5), (0, 0, -5)]
    tris = [(0, 2, 4), (4, 2, 1), (1, 2, 5), (5, 2, 0), (4, 3, 0), (1, 3, 4), (5, 3, 1), (0, 3, 5)]
    material = ("INVISIBLE_ZCVOB", (10, 10, 10), (30, 30, 30), (0, 0, 0), None)
    return mesh3ds("INVISIBLE_ZCVOB", [material], verts, None, [(a, b, c, material[0]) for a, b, c in tris])


def parchment(x, y):
    edge = min(x, y, 63 - x, 63 - y)
    if edge < 3:
        return (150, 120, 80)
    grain = ((x * 7 + y * 13) % 11) * 2
    return (52 + grain, 40 + grain, 28 + grain // 2)


if __name__ == "__main__":
    write(os.path.join(HERE, "ITFO_BOOZE_01.3DS"), bottle())
    write(os.path.join(HERE, "ITFO_APPLE_01.3DS"), apple())
    write(os.path.join(HERE, "INVISIBLE_ZCVOB.3DS"), edit_vob_marker())
    write(os.path.join(TEXTURES, "MENU_INGAME.TGA"), targa(64, 64, parchment))
