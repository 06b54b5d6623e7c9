#!/usr/bin/env python3
"""Writes the models of the barn's interactive objects as ASCII exports and model scripts: each
object's mesh and node tree (NAME_BODY.ASC), its animations (NAME_MOVES.ASC) and its script
(NAME.MDS, the visual the level names), with the textures into ../textures (24-bit, opaque):

  DOOR_BARN.MDS       the barn door: a leaf on the hinge node BIP01 DOOR, the places ZS_POS0_FRONT
                      (outside) and ZS_POS1_BACK (inside); 200 wide, it swings inwards by 90 degrees, so
                      that the open door leaves the doorway free
  CHEST_BARN.MDS      a chest whose lid (BIP01 LID) opens; its place ZS_POS0 in front
  FIREPLACE_BARN.MDS  a ring of stones with the node BIP01 FIRE where the fire burns; ZS_POS0
  LADDER_5.MDS        a ladder of five rungs, 250 high (the states 0 to 4): the places ZS_POS0 at
                      its foot and ZS_POS1 behind its top on the loft, where the way up ends
  BED_BARN.MDS        a bed with the places ZS_POS0_FRONT and ZS_POS1_BACK on its long sides
  LEVER_BARN.MDS      a lever whose handle (BIP01 LEVER) is pulled from up to down; ZS_POS0

Objects with moving parts have the state animations S_S0 and S_S1 and the changes T_S0_2_S1
and T_S1_2_S0 (the first reversed); so has the bed, which looks the same in both, as a rewinding
object steps back to 0 by its own change once its sleeper is up; the others hold their one look
in every state (the ladder S_S0 to S_S4). Exporter axes (z up, -y the object's front, as the importer turns it), centimetres.

Run from this folder: python3 make_demo_mobs.py
"""

import math
import os
import sys

from make_demo_humans import materials
from make_demo_walker import T, header, mesh_block, save, vec

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "textures"))
from make_particles import write_tga  # noqa: E402

# texture name: colour
TEXTURES = {
    "MOB_WOOD.TGA": (150, 105, 60),
    "MOB_DARKWOOD.TGA": (95, 65, 40),
    "MOB_IRON.TGA": (90, 90, 100),
    "MOB_STONE.TGA": (120, 118, 112),
    "MOB_STRAW.TGA": (200, 180, 110),
    "MOB_CLOTH.TGA": (160, 60, 50),
}


def node(out, kind, name, parent, pos, angle=0.0):
    """A node without a mesh (a bone or a slot), turned by angle about the up axis."""
    out.append("*%s {" % kind)
    out.append(T + '*NODE_NAME "%s"' % name)
    if parent:
        out.append(T + '*NODE_PARENT "%s"' % parent)
    node_tm(out, name, pos, angle)
    out.append("}")


def node_tm(out, name, pos, angle=0.0):
    c, s = math.cos(angle), math.sin(angle)
    out.append(T + "*NODE_TM {")
    out.append(T + T + '*NODE_NAME "%s"' % name)
    out.append(T + T + "*TM_ROW0 %s" % vec((c, s, 0)))
    out.append(T + T + "*TM_ROW1 %s" % vec((-s, c, 0)))
    out.append(T + T + "*TM_ROW2 0.0000\t0.0000\t1.0000")
    out.append(T + T + "*TM_ROW3 " + vec(pos))
    out.append(T + T + "*TM_POS " + vec(pos))
    out.append(T + T + "*TM_ROTAXIS %s" % ("0.0000\t0.0000\t1.0000" if angle else "0.0000\t0.0000\t0.0000"))
    out.append(T + T + "*TM_ROTANGLE %.4f" % angle)
    out.append(T + T + "*TM_SCALE 1.0000\t1.0000\t1.0000")
    out.append(T + T + "*TM_SCALEAXIS 0.0000\t0.0000\t0.0000")
    out.append(T + T + "*TM_SCALEAXISANG 0.0000")
    out.append(T + "}")


def boxes_mesh(parts):
    """parts: (x0, x1, y0, y1, z0, z1, material) boxes; the vertices, faces and material ids."""
    verts, faces, mtl = [], [], []
    for x0, x1, y0, y1, z0, z1, m in parts:
        base = len(verts)
        for k in range(8):
            verts.append((x1 if k & 1 else x0, y1 if k & 2 else y0, z1 if k & 4 else z0))
        for a, b, c, d in [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]:
            faces += [(base + a, base + b, base + c), (base + a, base + c, base + d)]
            mtl += [m, m]
    return verts, faces, mtl


class Model:
    """One object: bones (name, parent, pivot, track(t) -> angle about axis or None, axis),
    rigid meshes hung on bones, slot and place nodes, and its states."""

    def __init__(self, name, mats):
        self.name, self.mats = name, mats
        self.bones = [("BIP01", None, (0, 0, 0), None, (0, 0, 1))]
        self.meshes = []   # (node name, bone, boxes)
        self.places = []   # (node name, position, angle about up)

    def bone(self, name, pivot, axis=(0, 0, 1), track=None):
        self.bones.append((name, "BIP01", pivot, track, axis))

    def mesh(self, name, bone, parts):
        self.meshes.append((name, bone, parts))

    def place(self, name, pos, facing_front):
        # a character on a place looks at the object; a node's own forward is the model's back (+y
        # here), so a place in front keeps it and one behind turns round
        self.places.append((name, pos, 0.0 if facing_front else math.pi))

    def write_body(self):
        out = []
        header(out, 0)
        materials(out, [(m[:-4], m) for m in self.mats])
        for name, parent, pivot, _, _ in self.bones:
            node(out, "HELPEROBJECT", name, parent, pivot)
        for name, pos, angle in self.places:
            node(out, "HELPEROBJECT", name, "BIP01", pos, angle)
        for name, bone, parts in self.meshes:
            pivot = next(b[2] for b in self.bones if b[0] == bone)
            verts, faces, mtl = boxes_mesh(parts)
            out.append("*GEOMOBJECT {")
            out.append(T + '*NODE_NAME "%s"' % name)
            out.append(T + '*NODE_PARENT "%s"' % bone)
            node_tm(out, name, pivot)
            mesh_block(out, "*MESH", verts, faces, mtl)
            out.append(T + "*MATERIAL_REF 0")
            out.append("}")
        return out

    def write_moves(self, clips):
        """clips: (frames, k(t)) with k the opening from 0 (state 0) to 1 (state 1)."""
        out = []
        header(out, sum(f for f, _ in clips) - 1)
        for name, parent, pivot, track, axis in self.bones:
            positions, rotations = [], []
            for frames, k in clips:
                for f in range(frames):
                    t = f / (frames - 1)
                    positions.append(pivot)
                    rotations.append((axis, track(k(t)) if track else 0.0))
            out.append("*HELPEROBJECT {")
            out.append(T + '*NODE_NAME "%s"' % name)
            if parent:
                out.append(T + '*NODE_PARENT "%s"' % parent)
            node_tm(out, name, pivot)
            out.append(T + "*TM_ANIMATION {")
            out.append(T + T + '*NODE_NAME "%s"' % name)
            out.append(T + T + "*CONTROL_POS_TRACK {")
            for i, p in enumerate(positions):
                out.append(T + T + T + "*CONTROL_POS_SAMPLE %d\t%s" % (i * 160, vec(p)))
            out.append(T + T + "}")
            out.append(T + T + "*CONTROL_ROT_TRACK {")
            for i, (ax, a) in enumerate(rotations):
                out.append(T + T + T + "*CONTROL_ROT_SAMPLE %d\t%s\t%.4f" % (i * 160, vec(ax), a))
            out.append(T + T + "}")
            out.append(T + "}")
            out.append("}")
        return out

    def write(self, states=1, moving=True):
        body, moves = self.name + "_BODY.ASC", self.name + "_MOVES.ASC"
        save(body, self.write_body())
        if moving:
            # closed, opening, open
            clips = [(2, lambda t: 0.0), (10, lambda t: 0.5 - 0.5 * math.cos(math.pi * t)), (2, lambda t: 1.0)]
            anis = [T + T + 'ani ("S_S0" 1 "S_S0" 0.0 0.0 . "%s" F 0 1)' % moves,
                    T + T + 'ani ("T_S0_2_S1" 1 "S_S1" 0.0 0.0 . "%s" F 2 11)' % moves,
                    T + T + 'ani ("S_S1" 1 "S_S1" 0.0 0.0 . "%s" F 12 13)' % moves,
                    T + T + 'aniAlias ("T_S1_2_S0" 1 "S_S0" 0.0 0.0 . "T_S0_2_S1" R)']
        else:
            clips = [(2, lambda t: 0.0)]
            anis = [T + T + 'ani ("S_S%d" 1 "S_S%d" 0.0 0.0 . "%s" F 0 1)' % (n, n, moves) for n in range(states + 1)]
        save(moves, self.write_moves(clips))
        save(self.name + ".MDS", [
            "// " + self.doc, "// Made with make_demo_mobs.py beside it.",
            'Model ("%s")' % self.name, "{", T + 'meshAndTree ("%s")' % body, "",
            T + "aniEnum", T + "{", T + T + "aniMaxFps (25)"] + anis + [T + "}", "}"])


def door():
    m = Model("DOOR_BARN", ["MOB_WOOD.TGA", "MOB_IRON.TGA"])
    m.doc = "The barn door: its leaf swings inwards on the hinge node, leaving the doorway free."
    # the leaf fills the doorway (200 wide, 240 high) from the hinge at the object's right, its
    # edges a little into the wall, so that no light shows between them
    m.bone("BIP01 DOOR", (-100, 0, 0), track=lambda k: 0.5 * math.pi * k)
    m.mesh("ZM_LEAF", "BIP01 DOOR", [(-102, 103, -3, 3, 0, 243, 0), (75, 88, -6, -3, 100, 112, 1),
                                     (-97, 97, -5, -3, 40, 50, 1), (-97, 97, -5, -3, 185, 195, 1)])
    m.place("ZS_POS0_FRONT", (0, -75, 0), True)
    m.place("ZS_POS1_BACK", (0, 75, 0), False)
    m.write()


def chest():
    m = Model("CHEST_BARN", ["MOB_DARKWOOD.TGA", "MOB_IRON.TGA"])
    m.doc = "A wooden chest: its lid opens on the hinge node at the back."
    m.bone("BIP01 LID", (0, 30, 50), axis=(1, 0, 0), track=lambda k: -1.9 * k)
    m.mesh("ZM_CHEST", "BIP01", [(-50, 50, -30, 30, 0, 50, 0), (-52, 52, -32, 32, 0, 6, 1)])
    m.mesh("ZM_LID", "BIP01 LID", [(-50, 50, -30, 30, 50, 62, 0), (-5, 5, -33, -30, 44, 58, 1)])
    m.place("ZS_POS0", (0, -80, 0), True)
    m.write()


def fireplace():
    m = Model("FIREPLACE_BARN", ["MOB_STONE.TGA", "MOB_DARKWOOD.TGA"])
    m.doc = "A fire place: a ring of stones round the node where the fire burns."
    m.bone("BIP01 FIRE", (0, 0, 10))
    stones = []
    for i in range(8):
        a = i * math.pi / 4
        x, y = 35 * math.cos(a), 35 * math.sin(a)
        stones.append((x - 9, x + 9, y - 9, y + 9, 0, 14, 0))
    stones += [(-25, 25, -3, 3, 0, 6, 1), (-3, 3, -25, 25, 2, 8, 1)]
    m.mesh("ZM_STONES", "BIP01", stones)
    m.place("ZS_POS0", (0, -80, 0), True)
    m.write(states=1, moving=False)


def ladder():
    m = Model("LADDER_5", ["MOB_WOOD.TGA"])
    m.doc = "A ladder of five rungs, 250 high, leaning on the loft behind its top."
    parts = [(-28, -22, -3, 3, 0, 262, 0), (22, 28, -3, 3, 0, 262, 0)]
    for i in range(5):
        z = 25 + 50 * i
        parts.append((-22, 22, -2, 2, z - 2, z + 2, 0))
    m.mesh("ZM_LADDER", "BIP01", parts)
    m.place("ZS_POS0", (0, -35, 0), True)
    # on the loft where the climb up ends (its moves carry the hero 67 on from the foot), facing
    # away from the ladder as a climber does: he steps back onto it and down the rungs facing it
    m.place("ZS_POS1", (0, 32, 250), True)
    m.write(states=4, moving=False)


def bed():
    m = Model("BED_BARN", ["MOB_WOOD.TGA", "MOB_STRAW.TGA", "MOB_CLOTH.TGA"])
    m.doc = "A bed of straw in a wooden frame, to be lain on from either long side."
    m.mesh("ZM_BED", "BIP01", [(-100, 100, -45, 45, 0, 35, 0), (-95, 95, -40, 40, 35, 45, 1),
                               (60, 92, -30, 30, 45, 55, 2), (-100, -92, -45, 45, 0, 70, 0)])
    m.place("ZS_POS0_FRONT", (0, -80, 0), True)
    m.place("ZS_POS1_BACK", (0, 80, 0), False)
    # no moving part, but the changes of its states: the way back to 0 after a night is its own
    m.write()


def lever():
    m = Model("LEVER_BARN", ["MOB_DARKWOOD.TGA", "MOB_IRON.TGA"])
    m.doc = "A lever on a post: its handle is pulled from up to down."
    m.bone("BIP01 LEVER", (0, 0, 100), axis=(1, 0, 0), track=lambda k: 1.2 - 2.4 * k)
    m.mesh("ZM_POST", "BIP01", [(-10, 10, -8, 8, 0, 100, 0)])
    m.mesh("ZM_HANDLE", "BIP01 LEVER", [(-2, 2, -2, 2, 100, 160, 1), (-5, 5, -5, 5, 155, 165, 0)])
    m.place("ZS_POS0", (0, -70, 0), True)
    m.write()


def write_textures(folder):
    for name, rgb in TEXTURES.items():
        # opaque: the objects stop rays that pass what can be seen through (a character's sight)
        write_tga(os.path.join(folder, name), 8, 8,
                  lambda x, y, rgb=rgb: tuple(int(c * (0.85 + 0.15 * ((x + y) % 2))) for c in rgb), alpha=False)


if __name__ == "__main__":
    door()
    chest()
    fireplace()
    ladder()
    bed()
    lever()
    write_textures(os.path.join("..", "textures"))
