#!/usr/bin/env python3
"""Writes the demo's barrier and lightning content:

- here: the barrier dome MAGICFRONTIER_OUT.3DS, a 3D Studio triangle mesh that is never drawn
  and only carries the bolts: a 16 x 16 grid over the dome centre (-5008.4, -10500, -5597.02)
  lifted onto a sphere of radius 50000 (flat at the centre's height outside it), every cell
  split along the same diagonal, so that no vertex has more than 6 neighbours or lies in more
  than 6 triangles. The grid is offset by half a cell, so no vertex lies on the sector borders
  through the centre; 8 vertices of each quarter rise above 35000 (the sectors' top vertices,
  at most 10 allowed);
- ../textures: the bolt textures THUNDER_A0.TGA (the barrier's bolts), FLASH_A0.TGA (the flash
  visual's default) and LIGHTNINGNEU_BIG_A0.TGA (the flash of a lightning strike): 32 x 64,
  a bright core down the middle fading sideways, with a fixed flicker along the length.

Run from anywhere: python3 demo/data/meshes/make_barrier_content.py
"""
import math
import os

import struct

from make_sky_content import Lcg, mesh3ds, write

HERE = os.path.dirname(os.path.abspath(__file__))
TEXTURES = os.path.join(HERE, "..", "textures")

CENTRE = (-5008.4, -10500.0, -5597.02)
RADIUS = 50000.0
GRID = 16
TOP = 35000.0


def dome():
    cx, cy, cz = CENTRE
    step = 2 * RADIUS / (GRID - 1)
    verts = []
    for j in range(GRID):
        for i in range(GRID):
            dx, dz = (i - (GRID - 1) / 2) * step, (j - (GRID - 1) / 2) * step
            h = math.sqrt(max(0.0, RADIUS * RADIUS - dx * dx - dz * dz))
            verts.append((cx + dx, cy + h, cz + dz))
    tris = []
    for j in range(GRID - 1):
        for i in range(GRID - 1):
            a, b = j * GRID + i, j * GRID + i + 1
            c, d = (j + 1) * GRID + i + 1, (j + 1) * GRID + i
            tris += [(a, c, b), (a, d, c)]  # facing down into the dome
    uvs = [(x / (2 * RADIUS) + 0.5, z / (2 * RADIUS) + 0.5) for x, _, z in verts]
    return verts, uvs, tris


def check(verts, tris):
    neighbours = [set() for _ in verts]
    polys = [0] * len(verts)
    for t in tris:
        for v in t:
            polys[v] += 1
            neighbours[v].update(o for o in t if o != v)
    assert max(len(n) for n in neighbours) <= 8
    assert max(polys) <= 50
    sectors = [0] * 4
    cx, _, cz = CENTRE
    for x, y, z in verts:
        if y <= TOP:
            continue
        if x <= cx and z < cz:
            sectors[0] += 1
        elif x > cx and z <= cz:
            sectors[1] += 1
        elif x > cx and z > cz:
            sectors[2] += 1
        elif x < cx and z > cz:
            sectors[3] += 1
    assert all(1 <= n <= 10 for n in sectors), sectors


def bolt(seed, colour):
    rnd = Lcg(seed)
    flicker = [0.6 + 0.4 * rnd.frac() for _ in range(64)]

    def pixel(x, y):
        d = abs(x - 15.5) / 16
        core = max(0.0, 1 - d * 1.6) ** 2
        k = core * flicker[y]
        r, g, b = colour
        white = max(0.0, 1 - d * 6)  # the hot centre line
        px = [int(min(255, c * k + 255 * white * flicker[y])) for c in (r, g, b)]
        return (px[0], px[1], px[2], int(min(255, 255 * k)))

    return pixel


def targa32_rect(w, h, pixel):
    out = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, w, h, 32, 0x28))
    for y in range(h):
        for x in range(w):
            r, g, b, a = pixel(x, y)
            out += bytes((b, g, r, a))
    return bytes(out)


if __name__ == "__main__":
    v, uv, tr = dome()
    check(v, tr)
    write(os.path.join(HERE, "MAGICFRONTIER_OUT.3DS"), mesh3ds("MAGICFRONTIER", "MAGICFRONTIER", None, v, uv, tr))
    t = lambda name: os.path.join(TEXTURES, name)
    write(t("THUNDER_A0.TGA"), targa32_rect(32, 64, bolt(31, (150, 170, 255))))
    write(t("FLASH_A0.TGA"), targa32_rect(32, 64, bolt(32, (200, 200, 255))))
    write(t("LIGHTNINGNEU_BIG_A0.TGA"), targa32_rect(32, 64, bolt(33, (170, 150, 255))))
