#!/usr/bin/env python3
"""Draws the blood of the demo's characters.

    python3 make_blood.py    writes ZBLOODSPLAT2.TGA (the decal a hit leaves on the ground) and
                             DEMO_PFX_BLOOD.TGA (the drops of the blood trail, PFX_BLOOD)

A dark red splat with ragged lobes and a few loose drops around it, and a small soft drop.
32-bit uncompressed Targa files, top row first, as make_particles.py writes them.
"""
import math
import os

from make_particles import clamp, radial, write_tga


def splat(x, y):
    c = 31.5
    dx, dy = x - c, y - c
    r = math.hypot(dx, dy) / c
    a = math.atan2(dy, dx)
    # the rim wanders in seven lobes; drops lie outside it
    rim = 0.55 + 0.12 * math.sin(7 * a) + 0.06 * math.sin(3 * a + 1.3)
    drops = ((48, 14, 3.5), (10, 40, 2.5), (52, 50, 3.0), (18, 8, 2.0))
    inside = r < rim or any(math.hypot(x - px, y - py) < pr for px, py, pr in drops)
    if not inside:
        return (90, 0, 0, 0)
    depth = 1 - min(1.0, r / rim) if r < rim else 0.4
    return (clamp(90 + 60 * depth), 0, 0, clamp(170 + 70 * depth))


def drop(x, y):
    r = radial(16, x, y)
    return (170, 10, 10, clamp(255 * (1 - r) ** 1.2))


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    write_tga(os.path.join(here, 'ZBLOODSPLAT2.TGA'), 64, 64, splat)
    write_tga(os.path.join(here, 'DEMO_PFX_BLOOD.TGA'), 16, 16, drop)
