#!/usr/bin/env python3
"""Writes the demo's second level: DEMO_LEVEL2.3DS, a 3D Studio mesh of a sandy track 3000 long
and 1000 wide between four walls with a gate across it, and ../worlds/source/DEMO_LEVEL2.YRV
(compiled into ../worlds/ by the build), an uncompiled world holding the mesh as its level
component, the level's start point in the middle and a start vob at each end of the track ("DEMO_LEVEL2_WEST", "DEMO_LEVEL2_EAST") where a level change from the first level
puts the hero.

Engine axes, y up, centimetres. The track runs along x from -1500 to 1500 at y 0, in tiles of 500;
the walls at both ends and along both sides are 300 high and look inwards.

Run from anywhere: python3 demo/data/meshes/make_demo_level2.py
"""
import os

from make_demo_content import write
from make_demo_level import ROT_EAST, Mesh, change_level, gate, vob, write_3ds

HERE = os.path.dirname(os.path.abspath(__file__))
WORLDS = os.path.join(HERE, "..", "worlds", "source")

MATERIALS = {  # name: diffuse colour
    "DEMO_SAND": (190, 170, 120),
    "DEMO_TRACKWALL": (120, 100, 80),
    "DEMO_GATE": (150, 105, 55),
}


def track():
    m = Mesh()
    for i in range(6):
        for k in range(2):
            x, z = -1500 + 500 * i, -500 + 500 * k
            m.quad([(x, 0, z), (x, 0, z + 500), (x + 500, 0, z + 500), (x + 500, 0, z)], "DEMO_SAND")
    lo, hi, h = -500, 500, 300
    m.quad([(1500, 0, lo), (1500, 0, hi), (1500, h, hi), (1500, h, lo)], "DEMO_TRACKWALL")
    m.quad([(-1500, 0, lo), (-1500, h, lo), (-1500, h, hi), (-1500, 0, hi)], "DEMO_TRACKWALL")
    # its sides, so that no one walks off the track
    m.quad([(-1500, 0, hi), (-1500, h, hi), (1500, h, hi), (1500, 0, hi)], "DEMO_TRACKWALL")
    m.quad([(-1500, 0, lo), (1500, 0, lo), (1500, h, lo), (-1500, h, lo)], "DEMO_TRACKWALL")
    # the gate across the track around the trigger back to the first level
    gate(m, GATE_X, 0, False, half=500, high=290)
    return m


# The way from the first level: the hero arrives at the west end facing east, and four metres on
# a trigger in a gate across the track takes him back to the first level.
GATE_X = -800
WAY_BACK = (vob("zCVob", 5, "-1250 100 -50 -1150 200 50", "-1200 150 0", "DEMO_LEVEL2_FROM1", "", False, rot=ROT_EAST)
            + change_level(6, f"{GATE_X - 100} 0 -500 {GATE_X + 100} 300 500", f"{GATE_X} 150 0", "DEMO_LEVEL2_TO1",
                           "DEMO_LEVEL.YRV", "DEMO_LEVEL_FROM2"))

WORLD = ("""Yorvan Archive
ver 1
zCArchiverGeneric
ASCII
saveGame 0
END
; The demo's second level: the sandy track as one level component, its start point in the middle
; and a start vob at each end for the level changes from the first level.
; Uncompiled: the engine builds the spatial tree from the component's mesh.
[% zCWorld 1 0]
\t[VobTree % 0]
\t\tchilds0=int:6
""" + vob("zCVobLevelCompo", 1, "-1500 0 -500 1500 300 500", "0 0 0", "DEMO_LEVEL2", "DEMO_LEVEL2.3DS", True)
         + vob("zCVobStartpoint", 2, "-50 100 -50 50 200 50", "0 150 0", "DEMO_LEVEL2_START", "", False)
         + vob("zCVob", 3, "-1250 100 -50 -1150 200 50", "-1200 150 0", "DEMO_LEVEL2_WEST", "", False)
         + vob("zCVob", 4, "1150 100 -50 1250 200 50", "1200 150 0", "DEMO_LEVEL2_EAST", "", False)
         + WAY_BACK
         + """\t[]
\t[EndMarker % 0]
\t[]
[]
""")


def main():
    write(os.path.join(HERE, "DEMO_LEVEL2.3DS"), write_3ds(track(), "TRACK", MATERIALS))
    with open(os.path.join(WORLDS, "DEMO_LEVEL2.YRV"), "w", newline="\n") as f:
        f.write(WORLD)


if __name__ == "__main__":
    main()
