#!/usr/bin/env python3
"""Writes the demo's second level: DEMO_LEVEL2.3DS, a 3D Studio mesh of a sandy track 3000 long
and 1000 wide between four walls with the barn at its east end, and ../worlds/source/DEMO_LEVEL2.YRV
(compiled into ../worlds/ by the build), an uncompiled world holding the mesh as its level
component, the level's start point in the middle, a start vob at each end of the track
("DEMO_LEVEL2_WEST", "DEMO_LEVEL2_EAST") where a level change from the first level puts the hero,
the barn's interactive objects, and Aldo's shed key and an old sword on the track before the barn door. Beside it
BARN_SHUTTER.3DS (the shutter the barn's lever moves), OC_MOB_CHEST_LARGE.3DS (the shape of the
dust a destroyed object leaves) and, in ../worlds/, the fire's vob trees FIRETREE_LARGE.YRV and
FIRETREE_SMALL.YRV.

Engine axes, y up, centimetres. The track runs along x from -1500 to 1500 at y 0, in tiles of 500;
the walls at both ends and along both sides are 300 high and look inwards. The barn stands across
the track's east end (x 500 to 1300) on the line of the arrival from the first level: the hero
arrives at the west end facing east, walks past the key to the barn door in its west wall, through
the barn and out of its back opening into the trigger back to the first level.

Run from anywhere: python3 demo/data/meshes/make_demo_level2.py
"""
import os
import struct

from make_demo_content import write
from make_demo_items import item
from make_demo_level import ROT_EAST, ROT_NORTH, ROT_SOUTH, Mesh, block, change_level, vob, write_3ds

HERE = os.path.dirname(os.path.abspath(__file__))
WORLDS = os.path.join(HERE, "..", "worlds")

MATERIALS = {  # name: diffuse colour
    "DEMO_SAND": (190, 170, 120),
    "DEMO_TRACKWALL": (120, 100, 80),
    "DEMO_BARNWALL": (140, 95, 55),
    "DEMO_BARNROOF": (100, 60, 40),
    "DEMO_LOFT": (170, 130, 80),
}
# facing -x
ROT_WEST = "0000000000000000000080bf000000000000803f000000000000803f0000000000000000"

# The barn: its walls 20 thick and 450 high; the door's way in the west wall (200 wide, 240 high)
# and the back opening in the east wall (300 wide, 260 high) on the line z 0; the loft in its
# north-east corner, 250 above the floor.
BARN_X, BARN_HIGH, WALL = (500, 1300), 450, 10
DOOR_HALF, DOOR_HIGH = 100, 240
BACK_HALF, BACK_HIGH = 150, 260
LOFT_X, LOFT_Z, LOFT_Y = (950, 1290), (120, 490), 250


def wall_with_way(m, x, half, high):
    """A wall across the track at x with a way through it around z 0."""
    t, h = WALL, BARN_HIGH
    block(m, x - t, x + t, -500, -half, h, "DEMO_BARNWALL")
    block(m, x - t, x + t, half, 500, h, "DEMO_BARNWALL")
    block(m, x - t, x + t, -half, half, h, "DEMO_BARNWALL", bottom=high)
    # the top of the way, seen from below
    m.quad([(x - t, high, -half), (x + t, high, -half), (x + t, high, half), (x - t, high, half)], "DEMO_BARNWALL")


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
    # the barn across the track: the two walls with their ways, its sides inside the track's
    # (the track's sides stop at 300), the roof and the loft
    (x0, x1), h = BARN_X, BARN_HIGH
    wall_with_way(m, x0, DOOR_HALF, DOOR_HIGH)
    wall_with_way(m, x1, BACK_HALF, BACK_HIGH)
    m.quad([(x0, 0, hi - 1), (x0, h, hi - 1), (x1, h, hi - 1), (x1, 0, hi - 1)], "DEMO_BARNWALL")
    m.quad([(x0, 0, lo + 1), (x1, 0, lo + 1), (x1, h, lo + 1), (x0, h, lo + 1)], "DEMO_BARNWALL")
    block(m, x0 - WALL, x1 + WALL, lo, hi, h + 15, "DEMO_BARNROOF", bottom=h)
    m.quad([(x0, h, lo), (x1, h, lo), (x1, h, hi), (x0, h, hi)], "DEMO_BARNROOF")
    (lx0, lx1), (lz0, lz1) = LOFT_X, LOFT_Z
    block(m, lx0, lx1, lz0, lz1, LOFT_Y, "DEMO_LOFT", bottom=LOFT_Y - 15)
    m.quad([(lx0, LOFT_Y - 15, lz0), (lx1, LOFT_Y - 15, lz0), (lx1, LOFT_Y - 15, lz1), (lx0, LOFT_Y - 15, lz1)],
           "DEMO_LOFT")
    return m


# ---- the level's vobs -----------------------------------------------------------------------

def mob_lines(focus, state_num=1, trigger_target="", extra="", on_state="", rewind=False):
    """The entries of a usable object after the vob's: the mob's, the usable object's, then
    extra (those of its class); on_state the stem of the script functions its states call; a
    rewinding one steps back to state 0 by itself once it is left."""
    return ("\t\t\t{MOB}\n"
            f"\t\t\t\tfocusName=string:{focus}\n"
            "\t\t\t\thitpoints=int:10\n"
            "\t\t\t\tdamage=int:0\n"
            "\t\t\t\tmoveable=bool:0\n"
            "\t\t\t\ttakeable=bool:0\n"
            "\t\t\t\tfocusOverride=bool:0\n"
            "\t\t\t\tsoundMaterial=enum:0\n"
            "\t\t\t\tvisualDestroyed=string:\n"
            "\t\t\t\towner=string:\n"
            "\t\t\t\townerGuild=string:\n"
            "\t\t\t{}\n"
            "\t\t\tisDestroyed=bool:0\n"
            f"\t\t\tstateNum=int:{state_num}\n"
            f"\t\t\ttriggerTarget=string:{trigger_target}\n"
            "\t\t\tuseWithItem=string:\n"
            "\t\t\tconditionFunc=string:\n"
            f"\t\t\tonStateFunc=string:{on_state}\n"
            f"\t\t\trewind=bool:{1 if rewind else 0}\n"
            + extra)


def lockable(locked, key, combination):
    return ("\t\t\t{Lockable}\n"
            f"\t\t\t\tlocked=bool:{1 if locked else 0}\n"
            f"\t\t\t\tkeyInstance=string:{key}\n"
            f"\t\t\t\tpickLockStr=string:{combination}\n"
            "\t\t\t{}\n")


def container(locked, key, combination, contents):
    return (lockable(locked, key, combination) +
            "\t\t\t{Container}\n"
            f"\t\t\t\tcontains=string:{contents}\n"
            "\t\t\t{}\n")


# no fire name: the small fire, which suits the ring of stones indoors
FIRE = ("\t\t\t{Fire}\n"
        "\t\t\t\tfireSlot=string:BIP01 FIRE\n"
        "\t\t\t\tfireVobtreeName=string:\n"
        "\t\t\t{}\n")


def box_around(x, y, z, hx, hy, hz):
    return f"{x - hx} {y} {z - hz} {x + hx} {y + hy} {z + hz}"


# The shutter on the inside of the barn's south wall, which the lever opens (up by 130) and
# shuts: its two key frames, position and rotation (x, y, z, w) each. It answers the lever's
# trigger and untrigger, whose instigator is the character using the lever (the player or another).
SHUTTER = (1150, 80, -485)


def shutter_lines():
    x, y, z = SHUTTER
    frames = b"".join(struct.pack("<7f", x, yy, z, 0, 0, 0, 1) for yy in (y, y + 130))
    return ("\t\t\ttriggerTarget=string:\n"
            "\t\t\t{Trigger}\n"
            "\t\t\t\t{ActivationFilter}\n"
            "\t\t\t\t\tflags=raw:07\n"
            "\t\t\t\t\tfilterFlags=raw:31\n"
            "\t\t\t\t\trespondToVobName=string:\n"
            "\t\t\t\t\tnumCanBeActivated=int:-1\n"
            "\t\t\t\t\tretriggerWaitSec=float:0\n"
            "\t\t\t\t\tdamageThreshold=float:0\n"
            "\t\t\t\t{}\n"
            "\t\t\t\t{FireBehavior}\n"
            "\t\t\t\t\tfireDelaySec=float:0\n"
            "\t\t\t\t{}\n"
            "\t\t\t{}\n"
            "\t\t\t{Mover}\n"
            "\t\t\t\tmoverBehavior=enum:1\n"
            "\t\t\t\ttouchBlockerDamage=float:0\n"
            "\t\t\t\tstayOpenTimeSec=float:2\n"
            "\t\t\t\tmoverLocked=bool:0\n"
            "\t\t\t\tautoLinkEnabled=bool:0\n"
            "\t\t\t\tautoRotate=bool:0\n"
            "\t\t\t\t{Keyframe}\n"
            "\t\t\t\t\tnumKeyframes=word:2\n"
            "\t\t\t\t\tmoveSpeed=float:0.3\n"
            "\t\t\t\t\tposLerpType=enum:1\n"
            "\t\t\t\t\tspeedType=enum:2\n"
            f"\t\t\t\t\tkeyframes=raw:{frames.hex()}\n"
            "\t\t\t\t{}\n"
            "\t\t\t\t{Sound}\n"
            "\t\t\t\t\tsfxOpenStart=string:\n"
            "\t\t\t\t\tsfxOpenEnd=string:\n"
            "\t\t\t\t\tsfxMoving=string:\n"
            "\t\t\t\t\tsfxCloseStart=string:\n"
            "\t\t\t\t\tsfxCloseEnd=string:\n"
            "\t\t\t\t\tsfxLock=string:\n"
            "\t\t\t\t\tsfxUnlock=string:\n"
            "\t\t\t\t\tsfxUseLocked=string:\n"
            "\t\t\t\t{}\n"
            "\t\t\t{}\n")


def barn(first):
    """The barn's objects as top-level vobs from the index first on: (vob text, count)."""
    # class, name, visual, position, rotation, box half sizes (x, height, z), entries
    objects = [
        # the door fills the way in the west wall; locked, Aldo's key or the combination opens it
        ("oCMobDoor", "BARN_DOOR", "DOOR_BARN.MDS", (BARN_X[0], 0, 0), ROT_WEST, (10, 240, 100),
         mob_lines("DOOR", extra=lockable(True, "ITKE_SHED", "LRRL"))),
        # inside by the door, looking at the way in: the chest (the level's start-up puts a few
        # gold pieces in), and the fire place beside it, its place near enough to the chest's
        # for the fire to be used from where the chest leaves the hero
        ("oCMobContainer", "BARN_CHEST", "CHEST_BARN.MDS", (800, 0, -90), ROT_WEST, (30, 62, 50),
         mob_lines("CHEST", extra=container(False, "", "", ""))),
        ("oCMobFire", "BARN_FIRE", "FIREPLACE_BARN.MDS", (800, 0, -220), ROT_WEST, (45, 15, 45),
         mob_lines("FIREPLACE", extra=FIRE)),
        # the ladder against the loft's edge, climbed from the south; the chest with Aldo's tools
        # on the loft
        ("oCMobLadder", "BARN_LADDER", "LADDER_5.MDS", (1100, 0, 115), ROT_SOUTH, (30, 262, 5),
         mob_lines("LADDER", state_num=0)),
        ("oCMobContainer", "LOFT_CHEST", "CHEST_BARN.MDS", (1010, LOFT_Y, 400), ROT_SOUTH, (50, 62, 30),
         mob_lines("TOOLCHEST", extra=container(False, "", "", "ITMI_ALDOSTOOLS"))),
        # the bed along the north wall, where the hero sleeps until morning (BED_SLEEP_S1 of the
        # scripts): it rewinds, so that he lies down on it again the next night; the lever by the
        # south wall with the shutter beside it
        ("oCMobBed", "BARN_BED", "BED_BARN.MDS", (700, 0, 430), ROT_SOUTH, (100, 70, 45),
         mob_lines("BED", on_state="BED_SLEEP", rewind=True)),
        ("oCMobSwitch", "BARN_LEVER", "LEVER_BARN.MDS", (1000, 0, -460), ROT_NORTH, (10, 165, 10),
         mob_lines("LEVER", trigger_target="BARN_SHUTTER")),
    ]
    out = ""
    for i, (cls, name, visual, (x, y, z), rot, (hx, hy, hz), extra) in enumerate(objects):
        out += vob(cls, first + i, box_around(x, y, z, hx, hy, hz), f"{x} {y} {z}", name, visual, False, rot=rot,
                   cd_dyn=True, extra=extra)
    x, y, z = SHUTTER
    out += vob("zCMover", first + len(objects), box_around(x, y, z, 70, 140, 5), f"{x} {y} {z}", "BARN_SHUTTER",
               "BARN_SHUTTER.3DS", False, cd_dyn=True, extra=shutter_lines())
    # Aldo's shed key on the track before the door
    kx = KEY_X
    out += vob("oCItem", first + len(objects) + 1, f"{kx - 10} 0 -10 {kx + 10} 5 10", f"{kx} 2 0", "ITKE_SHED", "",
               False, extra="\t\t\titemInstance=string:ITKE_SHED\n")
    # where the level's start-up puts the crawler that guards the loft's chest
    x, y, z = CRAWLER_SPOT
    out += vob("zCVob", first + len(objects) + 2, box_around(x, y, z, 10, 10, 10), f"{x} {y} {z}", "BARN_LOFT_CRAWLER",
               "", False)
    # an old sword left by the key: the hero comes unarmed, the crawler waits in the loft
    sz = SWORD_Z
    out += vob("oCItem", first + len(objects) + 3, f"{kx - 10} 0 {sz - 40} {kx + 10} 5 {sz + 40}", f"{kx} 2 {sz}",
               "ITMW_SWORD", "", False, extra="\t\t\titemInstance=string:ITMW_SWORD\n")
    return out, len(objects) + 4


# on the loft beside the chest, out of sight of the way through the barn below (the loft hides it);
# a hero coming up the ladder has it ahead on his right
CRAWLER_SPOT = (1240, LOFT_Y + 5, 300)


# a few steps ahead of the hero's arrival from the first level; the sword beside the key
KEY_X = -1000
SWORD_Z = 45

# The way from the first level: the hero arrives at the west end facing east; the trigger back
# lies beyond the barn's back opening, across the track's end.
WAY_BACK = (vob("zCVob", 5, "-1250 100 -50 -1150 200 50", "-1200 150 0", "DEMO_LEVEL2_FROM1", "", False, rot=ROT_EAST)
            + change_level(6, f"{BARN_X[1] + 40} 0 -500 1500 300 500", f"{(BARN_X[1] + 1540) // 2} 150 0",
                           "DEMO_LEVEL2_TO1", "DEMO_LEVEL.YRV", "DEMO_LEVEL_FROM2"))
BARN, BARN_COUNT = barn(7)

WORLD = ("""Yorvan Archive
ver 1
zCArchiverGeneric
ASCII
saveGame 0
END
; The demo's second level: the sandy track with the barn as one level component, its start point
; in the middle and a start vob at each end for the level changes from the first level; the way
; back beyond the barn; the barn's door, chests, fire place, ladder, bed, lever and shutter, and
; Aldo's shed key and an old sword before the door.
; Uncompiled: the engine builds the spatial tree from the component's mesh.
[% zCWorld 1 0]
\t[VobTree % 0]
\t\tchilds0=int:""" + str(6 + BARN_COUNT) + """
""" + vob("zCVobLevelCompo", 1, "-1500 0 -500 1500 465 500", "0 0 0", "DEMO_LEVEL2", "DEMO_LEVEL2.3DS", True)
         + vob("zCVobStartpoint", 2, "-50 100 -50 50 200 50", "0 150 0", "DEMO_LEVEL2_START", "", False)
         + vob("zCVob", 3, "-1250 100 -50 -1150 200 50", "-1200 150 0", "DEMO_LEVEL2_WEST", "", False)
         + vob("zCVob", 4, "1150 100 -50 1250 200 50", "1200 150 0", "DEMO_LEVEL2_EAST", "", False)
         + WAY_BACK
         + BARN
         + """\t[]
\t[EndMarker % 0]
\t[]
[]
""")


def fire_light(index, scale):
    """The fire's glow: a dynamic light above the flames whose range flickers."""
    y, r = 30 * scale, 500 * scale
    return vob("zCVobLight", index, f"-{r} {y - r} -{r} {r} {y + r} {r}", f"0 {y} 0", "FIRE_LIGHT", "", False,
               show=False, extra=(
                   "\t\t\tlightPresetInUse=string:\n"
                   "\t\t\tlightType=enum:0\n"
                   f"\t\t\trange=float:{r}\n"
                   "\t\t\tcolor=color:255 170 90 255\n"
                   "\t\t\tspotConeAngle=float:0\n"
                   "\t\t\tlightStatic=bool:0\n"
                   "\t\t\tlightQuality=enum:2\n"
                   "\t\t\tlensflareFX=string:\n"
                   "\t\t\t{Dynamic Light}\n"
                   "\t\t\t\tturnedOn=bool:1\n"
                   "\t\t\t\trangeAniScale=string:1 0.9 1 0.85 0.95\n"
                   "\t\t\t\trangeAniFPS=float:6\n"
                   "\t\t\t\trangeAniSmooth=bool:1\n"
                   "\t\t\t\tcolorAniList=string:\n"
                   "\t\t\t\tcolorAniFPS=float:0\n"
                   "\t\t\t\tcolorAniSmooth=bool:1\n"
                   "\t\t\t\tcanMove=bool:1\n"
                   "\t\t\t{}\n"))


def fire_tree(comment, scale):
    """A fire's vob tree: the flames at its root, the smoke above them and the fire's light as
    its children."""
    def pfx(index, name, pfx_name, y, childs):
        h = 20 * scale
        return vob("zCPFXControler", index, f"-{h} {y} -{h} {h} {y + 40 * scale} {h}", f"0 {y} 0", name, "", False,
                   childs=childs, extra=(f"\t\t\tpfxName=string:{pfx_name}\n"
                                         "\t\t\tkillVobWhenDone=bool:0\n"
                                         "\t\t\tpfxStartOn=bool:1\n"))
    return ("Yorvan Archive\nver 1\nzCArchiverGeneric\nASCII\nsaveGame 0\nEND\n"
            f"; {comment}\n"
            "; Merged into a world when a fire place is lit, at the fire place's fire node.\n"
            "[% zCWorld 1 0]\n\t[VobTree % 0]\n\t\tchilds0=int:1\n"
            + pfx(1, "FIRE_FLAMES", "DEMO_FIRE.PFX", 0, 2)
            + pfx(2, "FIRE_SMOKE", "DEMO_SMOKE.PFX", 40 * scale, 0)
            + fire_light(3, scale)
            + "\t[]\n\t[EndMarker % 0]\n\t[]\n[]\n")


def shutter():
    m = Mesh()
    block(m, -70, 70, -5, 5, 140, "DEMO_BARNWALL")
    m.quad([(-70, 0, -5), (70, 0, -5), (70, 0, 5), (-70, 0, 5)], "DEMO_BARNWALL")
    return m


def main():
    write(os.path.join(HERE, "DEMO_LEVEL2.3DS"), write_3ds(track(), "TRACK", MATERIALS))
    write(os.path.join(HERE, "BARN_SHUTTER.3DS"), write_3ds(shutter(), "SHUTTER", {"DEMO_BARNWALL": (110, 75, 45)}))
    # the dust of a destroyed object takes the shape of a large chest
    item("OC_MOB_CHEST_LARGE", [(95, 65, 40), (95, 65, 40), (90, 90, 100), (95, 65, 40)],
         [(0, 25, 0, 100, 50, 60, 0), (0, 56, 0, 100, 12, 60, 1), (0, 3, 0, 104, 6, 64, 2)])
    with open(os.path.join(WORLDS, "source", "DEMO_LEVEL2.YRV"), "w", newline="\n") as f:
        f.write(WORLD)
    for name, comment, scale in (("FIRETREE_LARGE.YRV", "A large fire: high flames, their smoke and glow.", 2),
                                 ("FIRETREE_SMALL.YRV", "A small fire: low flames, a little smoke and a glow.", 1)):
        with open(os.path.join(WORLDS, name), "w", newline="\n") as f:
            f.write(fire_tree(comment, scale))


if __name__ == "__main__":
    main()
