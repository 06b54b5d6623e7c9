#!/usr/bin/env python3
"""Writes what flies in the demo's ranged fights: the arrow as a 3D Studio file (ITRW_ARROW.3DS), a
thin four-sided shaft of length 80 along the x axis with its head at -x (the way a shot arrow
flies), with its Targa texture (../textures/ITRW_ARROW.TGA: a dark head, a wooden shaft, light
fletching), and the trail a flying arrow draws behind it (../textures/ARROWSTRIP.TGA: a white
streak fading to both edges).

Run from anywhere: python3 demo/data/meshes/make_demo_ranged_content.py
"""
import os

from make_demo_content import HERE, TEXTURES, mesh3ds, targa, write

LENGTH, HALF = 80.0, 0.8


def arrow():
    verts, uvs, tris = [], [], []
    # four long sides around the x axis; u runs from the head (0) to the fletching (1)
    sides = [((0, 1), (0, -1)), ((0, -1), (-1, 0)), ((-1, 0), (0, 1)), ((0, 1), (1, 0))]
    corners = [(HALF, HALF), (HALF, -HALF), (-HALF, -HALF), (-HALF, HALF)]
    for k in range(4):
        a, b = corners[k], corners[(k + 1) % 4]
        base = len(verts)
        for x, u in ((-LENGTH / 2, 0.0), (LENGTH / 2, 1.0)):
            verts += [(x, a[0], a[1]), (x, b[0], b[1])]
            uvs += [(u, 1.0), (u, 0.0)]
        tris += [(base, base + 2, base + 3), (base, base + 3, base + 1)]
    material = ("ITRW_ARROW", (60, 50, 40), (200, 170, 130), (40, 40, 40), "ITRW_ARROW.TGA")
    return mesh3ds("ARROW", [material], verts, uvs, [(a, b, c, "ITRW_ARROW") for a, b, c in tris])


def arrow_texture(x, y):
    if x < 4:
        return (60, 60, 70)
    if x >= 26:
        return (230, 225, 210)
    return (150, 110, 60)


def strip(x, y):
    edge = abs(y - 3.5) / 3.5
    v = int(round(255 * (1 - edge) ** 1.5))
    return (v, v, v)


if __name__ == "__main__":
    write(os.path.join(HERE, "ITRW_ARROW.3DS"), arrow())
    write(os.path.join(TEXTURES, "ITRW_ARROW.TGA"), targa(32, 8, arrow_texture))
    write(os.path.join(TEXTURES, "ARROWSTRIP.TGA"), targa(32, 8, strip))
