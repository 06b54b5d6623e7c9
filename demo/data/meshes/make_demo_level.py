#!/usr/bin/env python3
"""Writes the demo's compilable outdoor level: DEMO_LEVEL.3DS, a 3D Studio mesh of a grass field
with two buildings, and ../worlds/DEMO_LEVEL.YRV, an uncompiled world holding the mesh as its
level component (the engine compiles it with zCWorld::CompileWorld, outdoor mode).

Engine axes, y up, centimetres. The field is 4000 x 4000 at y 0 in tiles of 500. Each building
is a room of 600 x 600 x 300 (floor at y 1) whose inner faces look into the room, inside an outer
shell 10 further out; its doorway in the -x wall (100 wide, 200 high) is closed at the inner wall
by a portal whose material names the building's sector: P:HUT_OUTSIDE and P:TOWER_OUTSIDE. The
portals face into the rooms.

Run from anywhere: python3 demo/data/meshes/make_demo_level.py
"""
import os

from make_demo_content import mesh3ds

HERE = os.path.dirname(os.path.abspath(__file__))
WORLDS = os.path.join(HERE, "..", "worlds")


MATERIALS = {  # name: diffuse colour
    "DEMO_GRASS": (70, 120, 50),
    "DEMO_HUTFLOOR": (120, 90, 60),
    "DEMO_HUTWALL": (150, 140, 120),
    "DEMO_HUTROOF": (110, 60, 40),
    "P:HUT_OUTSIDE": (200, 200, 255),
    "P:TOWER_OUTSIDE": (200, 200, 255),
}


class Mesh:
    def __init__(self):
        self.verts = []
        self.index = {}
        self.faces = []  # (a, b, c, material)

    def vert(self, p):
        key = tuple(round(c, 3) for c in p)
        if key not in self.index:
            self.index[key] = len(self.verts)
            self.verts.append(key)
        return self.index[key]

    def quad(self, corners, mat):
        """Corners clockwise as seen from the side the face looks to."""
        i = [self.vert(c) for c in corners]
        # Engine polygons run the other way round; the file keeps the engine's order.
        self.faces.append((i[3], i[2], i[1], mat))
        self.faces.append((i[3], i[1], i[0], mat))


def building(m, x0, z0, portal):
    x1, z1 = x0 + 600, z0 + 600
    y0, y1 = 1, 301
    dz0, dz1, dy = z0 + 250, z0 + 350, 201
    wall, floor, roof = "DEMO_HUTWALL", "DEMO_HUTFLOOR", "DEMO_HUTROOF"
    # Inside, looking into the room.
    m.quad([(x0, y0, z0), (x0, y0, z1), (x1, y0, z1), (x1, y0, z0)], floor)
    m.quad([(x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)], roof)
    m.quad([(x1, y0, z0), (x1, y0, z1), (x1, y1, z1), (x1, y1, z0)], wall)
    m.quad([(x0, y0, z1), (x0, y1, z1), (x1, y1, z1), (x1, y0, z1)], wall)
    m.quad([(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0)], wall)
    m.quad([(x0, y0, z0), (x0, y1, z0), (x0, y1, dz0), (x0, y0, dz0)], wall)
    m.quad([(x0, y0, dz1), (x0, y1, dz1), (x0, y1, z1), (x0, y0, z1)], wall)
    m.quad([(x0, dy, dz0), (x0, y1, dz0), (x0, y1, dz1), (x0, dy, dz1)], wall)
    m.quad([(x0, y0, dz0), (x0, dy, dz0), (x0, dy, dz1), (x0, y0, dz1)], portal)
    # Outside, looking out; the shell stands on the grass.
    ox0, ox1, oz0, oz1, oy1 = x0 - 10, x1 + 10, z0 - 10, z1 + 10, y1 + 10
    m.quad([(ox0, oy1, oz0), (ox0, oy1, oz1), (ox1, oy1, oz1), (ox1, oy1, oz0)], roof)
    m.quad([(ox1, 0, oz0), (ox1, oy1, oz0), (ox1, oy1, oz1), (ox1, 0, oz1)], wall)
    m.quad([(ox0, 0, oz1), (ox1, 0, oz1), (ox1, oy1, oz1), (ox0, oy1, oz1)], wall)
    m.quad([(ox0, 0, oz0), (ox0, oy1, oz0), (ox1, oy1, oz0), (ox1, 0, oz0)], wall)
    m.quad([(ox0, 0, oz0), (ox0, 0, dz0), (ox0, oy1, dz0), (ox0, oy1, oz0)], wall)
    m.quad([(ox0, 0, dz1), (ox0, 0, oz1), (ox0, oy1, oz1), (ox0, oy1, dz1)], wall)
    m.quad([(ox0, dy, dz0), (ox0, dy, dz1), (ox0, oy1, dz1), (ox0, oy1, dz0)], wall)


def level():
    m = Mesh()
    for i in range(8):
        for k in range(8):
            x, z = -2000 + 500 * i, -2000 + 500 * k
            m.quad([(x, 0, z), (x, 0, z + 500), (x + 500, 0, z + 500), (x + 500, 0, z)], "DEMO_GRASS")
    building(m, -1300, -300, "P:HUT_OUTSIDE")
    building(m, 700, 600, "P:TOWER_OUTSIDE")
    return m


def write_3ds(m, name="LEVEL", colours=None):
    """The mesh as a 3D Studio file; colours: material name to diffuse colour."""
    materials = [(mat, (r // 2, g // 2, b // 2), (r, g, b), (255, 255, 255), None)
                 for mat, (r, g, b) in (colours or MATERIALS).items()]
    uvs = [((x + z) / 500.0, y / 500.0) for x, y, z in m.verts]
    return mesh3ds(name, materials, m.verts, uvs, m.faces)


def vob(cls, index, bbox, pos, name, visual, static):
    """One top-level vob of the world's tree, without children, in the ASCII archive."""
    return (f"\t\t[% {cls} 0 {index}]\n"
            "\t\t\t{Internals}\n"
            "\t\t\t\tpack=int:0\n"
            "\t\t\t\tpresetName=string:\n"
            f"\t\t\t\tbbox3DWS=rawFloat:{bbox}\n"
            "\t\t\t\ttrafoOSToWSRot=raw:0000803f0000000000000000000000000000803f0000000000000000000000000000803f\n"
            f"\t\t\t\ttrafoOSToWSPos=vec3:{pos}\n"
            "\t\t\t{}\n"
            "\t\t\t{Vob}\n"
            f"\t\t\t\tvobName=string:{name}\n"
            f"\t\t\t\tvisual=string:{visual}\n"
            "\t\t\t\tshowVisual=bool:1\n"
            "\t\t\t\tvisualCamAlign=enum:0\n"
            "\t\t\t\tvisualAniMode=enum:0\n"
            "\t\t\t\tvisualAniModeStrength=float:0\n"
            "\t\t\t\tvobFarClipZScale=float:1\n"
            "\t\t\t\tcdStatic=bool:0\n"
            "\t\t\t\tcdDyn=bool:0\n"
            f"\t\t\t\tstaticVob=bool:{1 if static else 0}\n"
            "\t\t\t\tdynShadow=enum:0\n"
            "\t\t\t\tzbias=int:1\n"
            "\t\t\t\tisAmbient=bool:0\n"
            "\t\t\t{}\n"
            "\t\t\t[visual null]\n"
            "\t\t\t[ai null]\n"
            "\t\t[]\n"
            f"\t\tchilds{index}=int:0\n")


# ---- the route of the characters: waypoints across the field and two free points ----

# name, position (50 above the floor); the ways join them in this order, around the hut to its door
ROUTE = [("WP_ROUTE_YARD", (300, 50, 200)), ("WP_ROUTE_FIELD", (0, 50, -400)),
         ("WP_ROUTE_SOUTHWEST", (-1450, 50, -450)), ("WP_ROUTE_HUTDOOR", (-1450, 50, 0))]
# free points: name, position, facing +z
FREEPOINTS = [("FP_ROUTE_BENCH", (-300, 50, -500)), ("FP_ROUTE_YARD", (400, 50, 300))]


def route_vobs(first_index):
    """The free points as top-level vobs of the world's tree."""
    out = ""
    for i, (name, (x, y, z)) in enumerate(FREEPOINTS):
        bbox = f"{x - 30} {y - 50} {z - 30} {x + 30} {y + 50} {z + 30}"
        out += vob("zCVobSpot", first_index + i, bbox, f"{x} {y} {z}", name, "", False)
    return out


def route_waynet(first_index):
    """The waynet block: a chain of ways through the route's waypoints."""
    def waypoint(key, index, name, pos):
        x, y, z = pos
        return (f"\t\t\t[{key} zCWaypoint 0 {index}]\n"
                f"\t\t\t\twpName=string:{name}\n"
                "\t\t\t\twaterDepth=int:0\n"
                "\t\t\t\tunderWater=bool:0\n"
                f"\t\t\t\tposition=vec3:{x} {y} {z}\n"
                "\t\t\t\tdirection=vec3:0 0 1\n"
                "\t\t\t[]\n")
    out = (f"\t[WayNet % 0]\n\t\t[% zCWayNet 0 {first_index}]\n"
           "\t\t\twaynetVersion=int:1\n\t\t\tnumWaypoints=int:0\n"
           f"\t\t\tnumWays=int:{len(ROUTE) - 1}\n")
    index = first_index + 1
    written = {}
    for w in range(len(ROUTE) - 1):
        for side, (name, pos) in (("l", ROUTE[w]), ("r", ROUTE[w + 1])):
            if name in written:
                out += f"\t\t\t[way{side}{w} -> {written[name]}]\n"
            else:
                out += waypoint(f"way{side}{w}", index, name, pos)
                written[name] = index
                index += 1
    return out + "\t\t[]\n\t[]\n"


WORLD = ("""Yorvan Archive
ver 1
zCArchiverGeneric
ASCII
saveGame 0
END
; The demo's compilable level: the field with the hut and the tower as one level component, and
; the start point of a new game on the field south of both buildings, looking north; the
; characters' route across the field as a waynet and two free points.
; Uncompiled: the engine builds the spatial tree from the component's mesh.
[% zCWorld 1 0]
\t[VobTree % 0]
\t\tchilds0=int:""" + str(2 + len(FREEPOINTS)) + """
""" + vob("zCVobLevelCompo", 1, "-2000 0 -2000 2000 311 2000", "0 0 0", "DEMO_LEVEL", "DEMO_LEVEL.3DS", True)
         + vob("zCVobStartpoint", 2, "-50 100 -1050 50 200 -950", "0 150 -1000", "DEMO_LEVEL_START", "", False)
         + route_vobs(3)
         + """\t[]
""" + route_waynet(3 + len(FREEPOINTS)) + """\t[EndMarker % 0]
\t[]
[]
""")


def main():
    with open(os.path.join(HERE, "DEMO_LEVEL.3DS"), "wb") as f:
        f.write(write_3ds(level()))
    with open(os.path.join(WORLDS, "DEMO_LEVEL.YRV"), "w", newline="\n") as f:
        f.write(WORLD)


if __name__ == "__main__":
    main()
