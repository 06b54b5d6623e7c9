#!/usr/bin/env python3
"""Writes DEMO_ARENA.3DS, the demo's bare-mesh level: a 3D Studio mesh that the game loads as a
world by itself (a world file name ending in ".3DS" becomes one level object). A stone floor of
2000 x 2000 at y 0 in tiles of 500, ringed by a wall 300 high whose faces look inwards.

Engine axes, y up, centimetres. Run from anywhere: python3 demo/data/meshes/make_demo_arena.py
"""
import os

from make_demo_content import write
from make_demo_level import Mesh, write_3ds

HERE = os.path.dirname(os.path.abspath(__file__))

MATERIALS = {  # name: diffuse colour
    "DEMO_ARENAFLOOR": (130, 120, 100),
    "DEMO_ARENAWALL": (100, 95, 90),
}


def arena():
    m = Mesh()
    for i in range(4):
        for k in range(4):
            x, z = -1000 + 500 * i, -1000 + 500 * k
            m.quad([(x, 0, z), (x, 0, z + 500), (x + 500, 0, z + 500), (x + 500, 0, z)], "DEMO_ARENAFLOOR")
    lo, hi, h = -1000, 1000, 300
    wall = "DEMO_ARENAWALL"
    m.quad([(hi, 0, lo), (hi, 0, hi), (hi, h, hi), (hi, h, lo)], wall)
    m.quad([(lo, 0, hi), (lo, h, hi), (hi, h, hi), (hi, 0, hi)], wall)
    m.quad([(lo, 0, lo), (hi, 0, lo), (hi, h, lo), (lo, h, lo)], wall)
    m.quad([(lo, 0, lo), (lo, h, lo), (lo, h, hi), (lo, 0, hi)], wall)
    return m


def main():
    write(os.path.join(HERE, "DEMO_ARENA.3DS"), write_3ds(arena(), "ARENA", MATERIALS))


if __name__ == "__main__":
    main()
