#!/usr/bin/env python3
"""Writes the demo's compilable outdoor level: DEMO_LEVEL.3DS, a 3D Studio mesh of a grass field
with two buildings, a path and a gate, DEMO_LEVEL_WALL.3DS, the wall around the field,
DEMO_BENCH.3DS, the bench by the field's free point, ../worlds/source/DEMO_MATERIALS.MAT, the
water of the pool, ../textures/DEMO_WATER.TGA, its texture, and
../worlds/source/DEMO_LEVEL.YRV, an uncompiled world holding the two meshes as its level
components (the build compiles it into ../worlds/ by the program's own compile, outdoor mode).

Engine axes, y up, centimetres. The field is 4000 x 4000 at y 0 in tiles of 500. Each building
is a room of 600 x 600 x 300 (floor at y 1) whose inner faces look into the room, inside an outer
shell 10 further out; its doorway in the -x wall (100 wide, 200 high) is closed at the inner wall
by a portal whose material names the building's sector: P:HUT_OUTSIDE and P:TOWER_OUTSIDE. The
portals face into the rooms. Around them: ledges of three heights, a stair up to a platform
with a deep drop, two platforms with a jumpable gap, and a pool with steps down into it (see
the constants below).

Run from anywhere: python3 demo/data/meshes/make_demo_level.py
"""
import os

from make_demo_content import mesh3ds, targa
from make_sky_content import value_noise

HERE = os.path.dirname(os.path.abspath(__file__))
WORLDS = os.path.join(HERE, "..", "worlds", "source")


MATERIALS = {  # name: diffuse colour
    "DEMO_GRASS": (70, 120, 50),
    "DEMO_HUTFLOOR": (120, 90, 60),
    "DEMO_HUTWALL": (150, 140, 120),
    "DEMO_HUTROOF": (110, 60, 40),
    "DEMO_STONE": (130, 130, 125),
    "DEMO_POOL": (90, 80, 60),
    "DEMO_WATER": (40, 80, 160),
    "DEMO_GATE": (150, 105, 55),
    "DEMO_PATH": (125, 100, 70),
    "P:HUT_OUTSIDE": (200, 200, 255),
    "P:TOWER_OUTSIDE": (200, 200, 255),
}


class Mesh:
    def __init__(self):
        self.verts = []
        self.index = {}
        self.faces = []  # (a, b, c, material)
        self.uvs = {}  # vertex: texture corner, where a face maps its own

    def vert(self, p):
        key = tuple(round(c, 3) for c in p)
        if key not in self.index:
            self.index[key] = len(self.verts)
            self.verts.append(key)
        return self.index[key]

    def quad(self, corners, mat, uv=None):
        """Corners clockwise as seen from the side the face looks to; uv: the texture corner of a
        position, for a textured face (the others keep the default mapping)."""
        i = [self.vert(c) for c in corners]
        if uv:
            for k, c in zip(i, corners):
                self.uvs[k] = uv(c)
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


def block(m, x0, x1, z0, z1, top, mat="DEMO_STONE", bottom=0):
    """A solid block standing on the ground: its top and four sides, looking out."""
    m.quad([(x0, top, z0), (x0, top, z1), (x1, top, z1), (x1, top, z0)], mat)
    m.quad([(x0, bottom, z0), (x0, top, z0), (x1, top, z0), (x1, bottom, z0)], mat)
    m.quad([(x0, bottom, z1), (x1, bottom, z1), (x1, top, z1), (x0, top, z1)], mat)
    m.quad([(x1, bottom, z0), (x1, top, z0), (x1, top, z1), (x1, bottom, z1)], mat)
    m.quad([(x0, bottom, z0), (x0, bottom, z1), (x0, top, z1), (x0, top, z0)], mat)


def gate(m, x, z, across_x, half=200, post=50, high=320, mat="DEMO_GATE"):
    """A gate standing on the ground at (x, z): two posts and a beam over the way between them,
    seen from every side. across_x: the gate spans x (the way through it runs along z); else it
    spans z. The way between the posts is 2 * (half - post) wide and high - 60 high."""
    beam = high - 60

    def box(a0, a1, b0, b1, top, bottom=0):
        # a runs across the way, b along it
        if across_x:
            block(m, x + a0, x + a1, z + b0, z + b1, top, mat, bottom)
        else:
            block(m, x + b0, x + b1, z + a0, z + a1, top, mat, bottom)
    box(-half, -half + post, -post // 2, post // 2, high)
    box(half - post, half, -post // 2, post // 2, high)
    box(-half + post, half - post, -post // 2, post // 2, high, beam)
    # the beam's underside, looking down onto the way
    a0, a1, b0, b1 = -half + post, half - post, -post // 2, post // 2
    if across_x:
        m.quad([(x + a0, beam, z + b0), (x + a1, beam, z + b0), (x + a1, beam, z + b1), (x + a0, beam, z + b1)], mat)
    else:
        m.quad([(x + b0, beam, z + a0), (x + b0, beam, z + a1), (x + b1, beam, z + a1), (x + b1, beam, z + a0)], mat)


# The gate into the second level at the end of the way north from the start point, a long walk
# ahead of it on the field: it stands in the field's north wall (2000 to 2050), the only way
# through it, and the level-change trigger fills the opening between its posts.
GATE_Z = 2025
# The way to it: a path of packed earth from the start point north to the gate.
PATH_X, PATH_Z = (-100, 100), (-1100, 2000)


# The climbing ground south of the start: ledges of the three heights a jump up tells apart (above
# the step height 60: a low climb; above 100: a middle climb; above 200: a jump up and a hang),
# each faced from the north.
LEDGES = [(300, 500, 80), (600, 800, 150), (900, 1100, 260)]  # x0, x1, top
LEDGE_Z = (-1800, -1500)
# The stair in the south-west: 15 steps of 40 up to a platform at 600 whose north edge drops to
# the grass, deeper than a character's fall-down height (a fall that hurts).
STAIR_X = (-1900, -1600)
STAIR_STEPS, STAIR_RISE, STAIR_RUN, STAIR_Z0 = 15, 40, 60, -1900
DROP_Z = (-1000, -800)
# In the north-east: two platforms 100 high with a gap of 150 between them, a jump across, and
# two steps up to the first.
GAP_X = (1400, 1900)
GAP_FIRST_Z, GAP_SECOND_Z = (1150, 1450), (1600, 1950)
# The hut west of the path and the tower north-east of the start: each room's corner (x0, z0).
BUILDINGS = [(-1300, -300), (700, 600)]
# In the east: a pool 400 deep in place of two grass tiles, its surface 30 below the grass. Steps
# down its north end lead into the water: the hero wades in and swims at the surface where it
# reaches his chest; from the other edges he falls in and dives.
POOL_X, POOL_Z, POOL_FLOOR, POOL_SURFACE = (1500, 2000), (-500, 500), -400, -30
POOL_STEPS, POOL_STEP_RISE, POOL_STEP_RUN = 5, 40, 50


def level():
    m = Mesh()
    for i in range(8):
        for k in range(8):
            x, z = -2000 + 500 * i, -2000 + 500 * k
            if POOL_X[0] <= x < POOL_X[1] and POOL_Z[0] <= z < POOL_Z[1]:
                continue
            m.quad([(x, 0, z), (x, 0, z + 500), (x + 500, 0, z + 500), (x + 500, 0, z)], "DEMO_GRASS")
    # the path lies 1 above the grass, so that both are seen
    (x0, x1), (z0, z1) = PATH_X, PATH_Z
    m.quad([(x0, 1, z0), (x0, 1, z1), (x1, 1, z1), (x1, 1, z0)], "DEMO_PATH")
    gate(m, 0, GATE_Z, True)
    for (x0, z0), portal in zip(BUILDINGS, ("P:HUT_OUTSIDE", "P:TOWER_OUTSIDE")):
        building(m, x0, z0, portal)
    for x0, x1, top in LEDGES:
        block(m, x0, x1, LEDGE_Z[0], LEDGE_Z[1], top)
    for i in range(STAIR_STEPS):
        z = STAIR_Z0 + STAIR_RUN * i
        block(m, STAIR_X[0], STAIR_X[1], z, z + STAIR_RUN, STAIR_RISE * (i + 1))
    top = STAIR_RISE * STAIR_STEPS
    block(m, STAIR_X[0], STAIR_X[1], STAIR_Z0 + STAIR_RUN * STAIR_STEPS, DROP_Z[1], top)
    block(m, GAP_X[0], GAP_X[1], GAP_FIRST_Z[0] - 100, GAP_FIRST_Z[0] - 50, 50)
    block(m, GAP_X[0], GAP_X[1], GAP_FIRST_Z[0] - 50, GAP_FIRST_Z[0], 75)
    block(m, GAP_X[0], GAP_X[1], GAP_FIRST_Z[0], GAP_FIRST_Z[1], 100)
    block(m, GAP_X[0], GAP_X[1], GAP_SECOND_Z[0], GAP_SECOND_Z[1], 100)
    # the pool: floor and walls looking in, the surface seen from above and from below
    (x0, x1), (z0, z1), y0 = POOL_X, POOL_Z, POOL_FLOOR
    m.quad([(x0, y0, z0), (x0, y0, z1), (x1, y0, z1), (x1, y0, z0)], "DEMO_POOL")
    m.quad([(x0, y0, z0), (x1, y0, z0), (x1, 0, z0), (x0, 0, z0)], "DEMO_POOL")
    m.quad([(x0, y0, z1), (x0, 0, z1), (x1, 0, z1), (x1, y0, z1)], "DEMO_POOL")
    m.quad([(x0, y0, z0), (x0, 0, z0), (x0, 0, z1), (x0, y0, z1)], "DEMO_POOL")
    m.quad([(x1, y0, z0), (x1, y0, z1), (x1, 0, z1), (x1, 0, z0)], "DEMO_POOL")
    for i in range(POOL_STEPS):
        block(m, x0, x1, z1 - POOL_STEP_RUN * (i + 1), z1 - POOL_STEP_RUN * i, -POOL_STEP_RISE * (i + 1), "DEMO_POOL",
              y0)
    # the surface's texture lies flat on it (the default mapping runs along walls)
    w = POOL_SURFACE
    flat = lambda p: (p[0] / WATER_TILE, p[2] / WATER_TILE)
    m.quad([(x0, w, z0), (x0, w, z1), (x1, w, z1), (x1, w, z0)], "DEMO_WATER", flat)
    m.quad([(x0, w, z0), (x1, w, z0), (x1, w, z1), (x0, w, z1)], "DEMO_WATER", flat)
    return m


# The field's wall: 50 thick just outside its edges and 700 high, higher than the stair's
# platform (600) with a jump on top, so that no one walks or jumps off the field.
FIELD_WALL_THICK, FIELD_WALL_HIGH = 50, 700
FIELD_WALL_MATERIALS = {"DEMO_FIELDWALL": (140, 130, 115)}


def field_wall():
    m = Mesh()
    e, t, h = 2000, FIELD_WALL_THICK, FIELD_WALL_HIGH
    block(m, -e - t, e + t, -e - t, -e, h, "DEMO_FIELDWALL")
    # the north wall with the gate's opening (its posts stand in it), above the gate the lintel,
    # behind it the opening's back
    block(m, -e - t, -200, e, e + t, h, "DEMO_FIELDWALL")
    block(m, 200, e + t, e, e + t, h, "DEMO_FIELDWALL")
    block(m, -200, 200, e, e + t, h, "DEMO_FIELDWALL", bottom=320)
    block(m, -200, 200, e + t, e + t + 10, 320, "DEMO_FIELDWALL")
    block(m, -e - t, -e, -e, e, h, "DEMO_FIELDWALL")
    block(m, e, e + t, -e, e, h, "DEMO_FIELDWALL")
    return m


def write_3ds(m, name="LEVEL", colours=None):
    """The mesh as a 3D Studio file; colours: material name to diffuse colour."""
    materials = [(mat, (r // 2, g // 2, b // 2), (r, g, b), (255, 255, 255), None)
                 for mat, (r, g, b) in (colours or MATERIALS).items()]
    uvs = [m.uvs.get(i, ((x + z) / 500.0, y / 500.0)) for i, (x, y, z) in enumerate(m.verts)]
    return mesh3ds(name, materials, m.verts, uvs, m.faces)


# Rotations of a vob (its 3 x 3 matrix row by row, little-endian floats): facing +z, facing +x,
# facing -z.
ROT_NORTH = "0000803f0000000000000000000000000000803f0000000000000000000000000000803f"
ROT_EAST = "00000000000000000000803f000000000000803f00000000000080bf0000000000000000"
ROT_SOUTH = "000080bf0000000000000000000000000000803f000000000000000000000000000080bf"


def vob(cls, index, bbox, pos, name, visual, static, rot=ROT_NORTH, cd_dyn=False, extra="", show=True, childs=0):
    """One vob of the world's tree in the ASCII archive, its childs children following it; extra:
    the lines of its class after the vob's own."""
    return (f"\t\t[% {cls} 0 {index}]\n"
            "\t\t\t{Internals}\n"
            "\t\t\t\tpack=int:0\n"
            "\t\t\t\tpresetName=string:\n"
            f"\t\t\t\tbbox3DWS=rawFloat:{bbox}\n"
            f"\t\t\t\ttrafoOSToWSRot=raw:{rot}\n"
            f"\t\t\t\ttrafoOSToWSPos=vec3:{pos}\n"
            "\t\t\t{}\n"
            "\t\t\t{Vob}\n"
            f"\t\t\t\tvobName=string:{name}\n"
            f"\t\t\t\tvisual=string:{visual}\n"
            f"\t\t\t\tshowVisual=bool:{1 if show else 0}\n"
            "\t\t\t\tvisualCamAlign=enum:0\n"
            "\t\t\t\tvisualAniMode=enum:0\n"
            "\t\t\t\tvisualAniModeStrength=float:0\n"
            "\t\t\t\tvobFarClipZScale=float:1\n"
            "\t\t\t\tcdStatic=bool:0\n"
            f"\t\t\t\tcdDyn=bool:{1 if cd_dyn else 0}\n"
            f"\t\t\t\tstaticVob=bool:{1 if static else 0}\n"
            "\t\t\t\tdynShadow=enum:0\n"
            "\t\t\t\tzbias=int:1\n"
            "\t\t\t\tisAmbient=bool:0\n"
            "\t\t\t{}\n"
            "\t\t\t[visual null]\n"
            "\t\t\t[ai null]\n"
            + extra +
            "\t\t[]\n"
            f"\t\tchilds{index}=int:{childs}\n")


# ---- the route of the characters: waypoints across the field and two free points ----

# name, position (50 above the floor); the ways join them in this order, around the hut to its door
ROUTE = [("WP_ROUTE_YARD", (300, 50, 200)), ("WP_ROUTE_FIELD", (0, 50, -400)),
         ("WP_ROUTE_SOUTHWEST", (-1450, 50, -450)), ("WP_ROUTE_HUTDOOR", (-1450, 50, 0))]
# branches off the route: (from, to) of each way, new waypoints with their positions. South past
# the stair's side to its foot and up its steps onto the platform; east of the tower to the steps
# of the two platforms, onto the first and across the gap onto the second.
BRANCH_WAYPOINTS = {
    "WP_ROUTE_STAIRSOUTH": (-1450, 50, -1960), "WP_ROUTE_STAIRFOOT": (-1750, 50, -1960),
    "WP_ROUTE_STAIRTOP": (-1750, 650, -900),
    "WP_ROUTE_EAST": (1400, 50, 550), "WP_ROUTE_GAPSTEPS": (1650, 50, 1000),
    "WP_ROUTE_GAPNEAR": (1650, 150, 1350), "WP_ROUTE_GAPFAR": (1650, 150, 1750),
    # Aldo's day: his field east of the start point, his bed inside the hut
    "WP_ALDO_FIELD": (500, 50, -600), "WP_ALDO_BED": (-1000, 50, 0),
    # on the ground just before the start point, where the level's start-up lays the map
    "WP_START_MAP": (0, 2, -930),
}
BRANCHES = [("WP_ROUTE_SOUTHWEST", "WP_ROUTE_STAIRSOUTH"), ("WP_ROUTE_STAIRSOUTH", "WP_ROUTE_STAIRFOOT"),
            ("WP_ROUTE_STAIRFOOT", "WP_ROUTE_STAIRTOP"),
            ("WP_ROUTE_YARD", "WP_ROUTE_EAST"), ("WP_ROUTE_EAST", "WP_ROUTE_GAPSTEPS"),
            ("WP_ROUTE_GAPSTEPS", "WP_ROUTE_GAPNEAR"), ("WP_ROUTE_GAPNEAR", "WP_ROUTE_GAPFAR"),
            ("WP_ROUTE_FIELD", "WP_ALDO_FIELD"), ("WP_ROUTE_HUTDOOR", "WP_ALDO_BED"),
            ("WP_ROUTE_FIELD", "WP_START_MAP")]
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
    """The waynet block: the route's chain of ways and its branches."""
    def waypoint(key, index, name, pos):
        x, y, z = pos
        return (f"\t\t\t[{key} zCWaypoint 0 {index}]\n"
                f"\t\t\t\twpName=string:{name}\n"
                "\t\t\t\twaterDepth=int:0\n"
                "\t\t\t\tunderWater=bool:0\n"
                f"\t\t\t\tposition=vec3:{x} {y} {z}\n"
                "\t\t\t\tdirection=vec3:0 0 1\n"
                "\t\t\t[]\n")
    positions = dict(ROUTE) | BRANCH_WAYPOINTS
    ways = [(ROUTE[w][0], ROUTE[w + 1][0]) for w in range(len(ROUTE) - 1)] + BRANCHES
    out = (f"\t[WayNet % 0]\n\t\t[% zCWayNet 0 {first_index}]\n"
           "\t\t\twaynetVersion=int:1\n\t\t\tnumWaypoints=int:0\n"
           f"\t\t\tnumWays=int:{len(ways)}\n")
    index = first_index + 1
    written = {}
    for w, ends in enumerate(ways):
        for side, name in zip("lr", ends):
            pos = positions[name]
            if name in written:
                out += f"\t\t\t[way{side}{w} -> {written[name]}]\n"
            else:
                out += waypoint(f"way{side}{w}", index, name, pos)
                written[name] = index
                index += 1
    return out + "\t\t[]\n\t[]\n"

# ---- the music: the farm's zone over the middle of the field, the default zone elsewhere ----

# name, class, box (x0 y0 z0 x1 y1 z1), priority. A zone's themes are named after the last part of
# its name (system\music.src): FARM_DAY_STD, FARM_NGT_THR, ..., DEFAULT_DAY_STD.
MUSIC_ZONES = [("MZ_DEMO_FARM", "oCZoneMusic", (-1500, -500, -1500, 1500, 1500, 1500), 1),
               ("MZ_DEMO_DEFAULT", "oCZoneMusicDefault", (-2000, -500, -2000, 2000, 1500, 2000), 0)]


def music_zone_vobs(first_index):
    out = ""
    for i, (name, cls, box, priority) in enumerate(MUSIC_ZONES):
        x0, y0, z0, x1, y1, z1 = box
        extra = ("\t\t\t{DynaMusic}\n"
                 "\t\t\t\tenabled=bool:1\n"
                 f"\t\t\t\tpriority=int:{priority}\n"
                 "\t\t\t\tellipsoid=bool:0\n"
                 "\t\t\t\treverbLevel=float:-3.219\n"
                 "\t\t\t\tvolumeLevel=float:1\n"
                 "\t\t\t\tloop=bool:1\n"
                 "\t\t\t{}\n")
        out += vob(cls, first_index + i, f"{x0} {y0} {z0} {x1} {y1} {z1}",
                   f"{(x0 + x1) // 2} {(y0 + y1) // 2} {(z0 + z1) // 2}", name, "", False, extra=extra)
    return out


def change_level(index, bbox, pos, name, level, start_vob):
    """A level-change trigger: touched by the hero, it takes him to the start vob of the level."""
    extra = ("\t\t\ttriggerTarget=string:\n"
             "\t\t\t{Trigger}\n"
             "\t\t\t\t{ActivationFilter}\n"
             "\t\t\t\t\tflags=raw:07\n"
             "\t\t\t\t\tfilterFlags=raw:12\n"
             "\t\t\t\t\trespondToVobName=string:\n"
             "\t\t\t\t\tnumCanBeActivated=int:-1\n"
             "\t\t\t\t\tretriggerWaitSec=float:1\n"
             "\t\t\t\t\tdamageThreshold=float:0\n"
             "\t\t\t\t{}\n"
             "\t\t\t\t{FireBehavior}\n"
             "\t\t\t\t\tfireDelaySec=float:0\n"
             "\t\t\t\t{}\n"
             "\t\t\t{}\n"
             f"\t\t\tlevelName=string:{level}\n"
             f"\t\t\tstartVobName=string:{start_vob}\n")
    return vob("oCTriggerChangeLevel", index, bbox, pos, name, "", False, cd_dyn=True, extra=extra)


# The way north from the start point ends in the gate, whose trigger leads into the second level;
# coming back the hero stands a few steps south of the gate, facing back along the path.
LEVEL_CHANGE = change_level(3, f"-150 0 {GATE_Z - 35} 150 260 {GATE_Z + 25}", f"0 130 {GATE_Z - 5}", "DEMO_LEVEL_TO2",
                            "DEMO_LEVEL2.YRV", "DEMO_LEVEL2_FROM1")
RETURN_VOB = vob("zCVob", 4, f"-50 100 {GATE_Z - 350} 50 200 {GATE_Z - 250}", f"0 150 {GATE_Z - 300}",
                 "DEMO_LEVEL_FROM2", "", False, rot=ROT_SOUTH)

# The watch's fighter stands on the field south-east of the start point, behind the camera of a
# new game and off the way north.
FIGHTER_INDEX = 5 + len(FREEPOINTS) + len(MUSIC_ZONES)
FIGHTER = vob("oCNpc", FIGHTER_INDEX, "-50 0 -50 50 180 50", "800 90 -1800", "WATCH_BRANDT", "", False,
              extra="\t\t\tnpcInstance=string:WATCH_BRANDT\n")

# A few steps north of the start point, on the way to the gate: a torch and three gold pieces to
# pick up (an item of a level file is one piece).
ITEMS_INDEX = FIGHTER_INDEX + 2
LEVEL_ITEMS = [("ITLSTORCH", (0, 5, -860)), ("ITMI_GOLD", (-35, 2, -840)), ("ITMI_GOLD", (35, 2, -840)),
               ("ITMI_GOLD", (0, 2, -810))]


def item_vobs(first_index):
    out = ""
    for i, (instance, (x, y, z)) in enumerate(LEVEL_ITEMS):
        out += vob("oCItem", first_index + i, f"{x - 10} {y - 5} {z - 10} {x + 10} {y + 5} {z + 10}", f"{x} {y} {z}",
                   instance, "", False, extra=f"\t\t\titemInstance=string:{instance}\n")
    return out


# The cutscene trigger a few steps north of the start point that the opening scene waits for (the
# hero stands in no trigger when he enters the world). Aldo comes with the level's start-up, which
# inserts him at his field's waypoint, where the opening scene finds him.
TRIGGER_INDEX = ITEMS_INDEX + len(LEVEL_ITEMS)
INTRO_TRIGGER = vob("oCCSTrigger", TRIGGER_INDEX, "-250 0 -780 250 300 -700", "0 150 -740",
                    "DEMO_INTRO_TRIGGER", "", False, cd_dyn=True,
                    extra=("\t\t\ttriggerTarget=string:DEMO_INTRO.CS\n"
                           "\t\t\t{Trigger}\n"
                           "\t\t\t\t{ActivationFilter}\n"
                           "\t\t\t\t\tflags=raw:07\n"
                           "\t\t\t\t\tfilterFlags=raw:3f\n"
                           "\t\t\t\t\trespondToVobName=string:\n"
                           "\t\t\t\t\tnumCanBeActivated=int:-1\n"
                           "\t\t\t\t\tretriggerWaitSec=float:0\n"
                           "\t\t\t\t\tdamageThreshold=float:0\n"
                           "\t\t\t\t{}\n"
                           "\t\t\t\t{FireBehavior}\n"
                           "\t\t\t\t\tfireDelaySec=float:0\n"
                           "\t\t\t\t{}\n"
                           "\t\t\t{}\n"))
# The bench by the field's free point, which the level's set-up gives its evening state; the
# letter and the apple the level's start-up lays there lie on its seat.
BENCH = vob("zCVob", TRIGGER_INDEX + 1, "-350 0 -530 -250 50 -470", "-300 25 -500", "BENCH", "DEMO_BENCH.3DS",
            False)
BENCH_MATERIALS = {"DEMO_BENCH": (120, 85, 50)}


def bench():
    """The bench about its vob's position (25 above the grass): a seat 100 long, 60 deep and 8
    thick on two trestles, from the grass to the seat's top at 25."""
    m = Mesh()
    block(m, -50, 50, -30, 30, 25, "DEMO_BENCH", bottom=17)
    m.quad([(-50, 17, -30), (50, 17, -30), (50, 17, 30), (-50, 17, 30)], "DEMO_BENCH")
    for x in (-40, 30):
        block(m, x, x + 10, -25, 25, 17, "DEMO_BENCH", bottom=-25)
    return m


# The field's wall as a second level component.
FIELD_WALL = vob("zCVobLevelCompo", FIGHTER_INDEX + 1, f"-2050 0 -2050 2050 {FIELD_WALL_HIGH} 2060", "0 0 0",
                 "DEMO_LEVEL_WALL", "DEMO_LEVEL_WALL.3DS", True)

WORLD = ("""Yorvan Archive
ver 1
zCArchiverGeneric
ASCII
saveGame 0
END
; The demo's compilable level: the field with the hut and the tower as one level component, and
; the start point of a new game on the field south of both buildings, looking north along the
; path to the gate, the trigger into the second level in the gate and the start vob for the way
; back south of it; the characters' route across the field, up the stair and over the gap as a
; waynet, two free points, the farm's music zone and the level's default music zone; the watch's
; fighter; the wall around the field as a second level component; a torch and gold pieces just
; north of the start point; the cutscene trigger a few steps north of the start point that the
; opening scene waits for (the hero stands in no trigger when he enters). Aldo's field and bed
; are waypoints: the level's start-up inserts him there.
; Uncompiled: the engine builds the spatial tree from the component's mesh.
[% zCWorld 1 0]
\t[VobTree % 0]
\t\tchilds0=int:""" + str(8 + len(FREEPOINTS) + len(MUSIC_ZONES) + len(LEVEL_ITEMS)) + """
""" + vob("zCVobLevelCompo", 1, "-2000 -400 -2000 2000 611 2000", "0 0 0", "DEMO_LEVEL", "DEMO_LEVEL.3DS", True)
         + vob("zCVobStartpoint", 2, "-50 100 -1050 50 200 -950", "0 150 -1000", "DEMO_LEVEL_START", "", False)
         + LEVEL_CHANGE + RETURN_VOB
         + route_vobs(5)
         + music_zone_vobs(5 + len(FREEPOINTS))
         + FIGHTER
         + FIELD_WALL
         + item_vobs(ITEMS_INDEX)
         + INTRO_TRIGGER + BENCH
         + """\t[]
""" + route_waynet(TRIGGER_INDEX + 2) + """\t[EndMarker % 0]
\t[]
[]
""")


# What the level's 3D Studio file cannot say of its materials, made before the compile loads the
# level (the mesh shares them by name): the pool's surface is water, seen through. Water takes
# its opacity from the corners' light, which an untextured surface draws with none: the water
# needs its texture to be seen at all.
WATER_MATERIALS = [("DEMO_WATER", MATERIALS["DEMO_WATER"] + (170,), "DEMO_WATER.TGA")]
# The world size of one repetition of the water's texture.
WATER_TILE = 250.0


def water_texture(size=64):
    """Blue-green ripples, seamless (the noise wraps)."""
    broad, fine = value_noise(31, 4), value_noise(32, 16)

    def pixel(x, y):
        v = 0.6 * broad(x / size, y / size) + 0.4 * fine(x / size, y / size)
        return tuple(int(round(lo + (hi - lo) * v)) for lo, hi in zip((30, 100, 105), (95, 175, 165)))

    return targa(size, size, pixel)


def material_archive(materials):
    entries = []
    for i, (name, colour, texture) in enumerate(materials):
        entries.append(f"""\t[material{i} zCMaterial 9 {i}]
\t\tname=string:{name}
\t\tmatGroup=enum:5
\t\tcolor=color:{' '.join(str(c) for c in colour)}
\t\tsmoothAngle=float:0
\t\ttexture=string:{texture}
\t\ttexScale=string:128 128
\t\ttexAniFPS=float:0
\t\ttexAniMapMode=enum:0
\t\ttexAniMapDir=string:0 0
\t\tnoCollDet=bool:0
\t\tnoLightmap=bool:0
\t\tlodDontCollapse=bool:0
\t\tdetailObject=string:
\t\tdetailObjectScale=float:1
\t\tforceOccluder=bool:0
\t\tenvironmentalMapping=bool:0
\t\tenvironmentalMappingStrength=float:1
\t\twaveMode=enum:0
\t\twaveSpeed=enum:0
\t\twaveMaxAmplitude=float:0
\t\twaveGridSize=float:100
\t\tignoreSunLight=bool:0
\t\talphaFunc=enum:2
\t\t{{Internals}}
\t\t\tdefaultMapping=raw:0000803f0000803f
\t\t{{}}
\t[]
""")
    return ("Yorvan Archive\nver 1\nzCArchiverGeneric\nASCII\nsaveGame 0\nEND\n"
            "; The water materials of the demo's levels, read by the level compile before the levels.\n"
            f"count=int:{len(materials)}\n" + "".join(entries))


def main():
    with open(os.path.join(WORLDS, "DEMO_MATERIALS.MAT"), "w", newline="\n") as f:
        f.write(material_archive(WATER_MATERIALS))
    with open(os.path.join(HERE, "..", "textures", "DEMO_WATER.TGA"), "wb") as f:
        f.write(water_texture())
    with open(os.path.join(HERE, "DEMO_LEVEL.3DS"), "wb") as f:
        f.write(write_3ds(level()))
    with open(os.path.join(HERE, "DEMO_BENCH.3DS"), "wb") as f:
        f.write(write_3ds(bench(), "BENCH", BENCH_MATERIALS))
    with open(os.path.join(HERE, "DEMO_LEVEL_WALL.3DS"), "wb") as f:
        f.write(write_3ds(field_wall(), "FIELDWALL", FIELD_WALL_MATERIALS))
    with open(os.path.join(WORLDS, "DEMO_LEVEL.YRV"), "w", newline="\n") as f:
        f.write(WORLD)


if __name__ == "__main__":
    main()
