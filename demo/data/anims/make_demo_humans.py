#!/usr/bin/env python3
"""Writes the demo's human characters and their creature stand-in, as ASCII exports and scripts:

  HUMANS.MDS            the human base model: skeleton with the inventory slot nodes, the two
                        body mesh libraries it may wear, standing, walking and one-handed anis,
                        and the moves of make_demo_human_moves.py and
                        make_demo_ranged_moves.py (HUM_RANGED.ASC)
  HUM_ITEM.ASC          taking, dropping, drinking and eating (make_demo_loose_moves.py)
  HUM_MOB.ASC           using the barn's objects and the shrug T_DONTKNOW (make_demo_mob_moves.py)
  HUM_BODY_NAKED0.ASC   skeleton and the plain body (soft-skinned boxes), texture
                        HUM_BODY_NAKED_V0_C0.TGA with variants V0..V1 and colours C0..C1
  HUM_BODY_COAT0.ASC    the same skeleton in a long coat, texture HUM_BODY_COAT_V0_C0.TGA
  HUM_BASE.ASC          the base animations, one frame range each
  HUM_DOWN.ASC          the wounded tries to rise of make_demo_chars4_moves.py
  HUM_HURT.ASC          the stumbles and the flinch of make_demo_dmg_moves.py
  HUMANS_WOUNDED.MDS    the "_wounded" overlay: a bent stand and walk (HUM_WOUNDED.ASC)
  HUMANS_SPRINT.MDS     the sprint overlay: a longer run step (HUM_SPRINT.ASC)
  HUMANS_SWIM.MDS       the slow swim overlay: calmer strokes (HUM_SWIM.ASC)
  HUMANS_TORCH.MDS      the overlay of a burning torch in the hand: the left arm raised in the
                        stand and the run (HUM_TORCH.ASC)
  HUMANS_1HST1.MDS      the one-handed fight overlays of talent skills 1 and 2 (HUM_1HST.ASC)
  HUMANS_1HST2.MDS
  HUM_HEAD_BALD.MMS     the head morph mesh: HUM_HEAD_BALD.ASC with head and teeth textures
                        (HUM_HEAD_V0_C0.TGA, HUM_TEETH_V0.TGA and their variants) and the four
                        standard face animations S_HOSTILE, S_ANGRY, S_NEUTRAL, S_FRIENDLY
                        and the random blink R_EYESBLINK
  CRAWLBUG.MDS          the crawler of the barn's loft and the creature a character falls back
                        to when its model cannot be had: CRW_BODY.ASC, a shell on the human
                        skeleton, with the humans' animations

and the textures into ../textures. Run from this folder: python3 make_demo_humans.py
"""

import math
import os
import sys

import make_demo_chars4_moves as down_moves
import make_demo_human_moves as moves
import make_demo_dmg_moves as hurt
import make_demo_loose_moves as item_moves
import make_demo_mob_moves as mob_moves
import make_demo_ranged_moves as ranged
import make_demo_weapons_moves  # (also adds the weapon moves to moves)
from make_demo_walker import T, bone_object, header, mesh_block, node_tm, save, soft_skin_weights, write_anims
from make_demo_walker import walk as walker_walk

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "textures"))
from make_particles import write_tga  # noqa: E402

# bone name, parent, position (exporter frame, z up, y forward), box (x half, y half, z from, z to)
BONES = [
    ("BIP01", None, (0, 0, 90), None),
    ("BIP01 PELVIS", "BIP01", (0, 0, 90), (14, 8, 84, 100)),
    ("BIP01 SPINE", "BIP01 PELVIS", (0, 0, 100), (16, 9, 100, 140)),
    ("BIP01 NECK", "BIP01 SPINE", (0, 0, 140), (5, 5, 140, 146)),
    ("BIP01 HEAD", "BIP01 NECK", (0, 0, 146), None),
    ("BIP01 L UPPERARM", "BIP01 SPINE", (20, 0, 138), (4, 4, 112, 138)),
    ("BIP01 L FOREARM", "BIP01 L UPPERARM", (20, 0, 112), (3.5, 3.5, 88, 112)),
    ("BIP01 R UPPERARM", "BIP01 SPINE", (-20, 0, 138), (4, 4, 112, 138)),
    ("BIP01 R FOREARM", "BIP01 R UPPERARM", (-20, 0, 112), (3.5, 3.5, 88, 112)),
    ("BIP01 L THIGH", "BIP01 PELVIS", (8, 0, 86), (5, 5, 44, 86)),
    ("BIP01 L CALF", "BIP01 L THIGH", (8, 0, 44), (4, 4, 2, 44)),
    ("BIP01 R THIGH", "BIP01 PELVIS", (-8, 0, 86), (5, 5, 44, 86)),
    ("BIP01 R CALF", "BIP01 R THIGH", (-8, 0, 44), (4, 4, 2, 44)),
]
# the nodes at which vobs hang (no mesh, no animation)
SLOTS = [
    ("ZS_RIGHTHAND", "BIP01 R FOREARM", (-20, 2, 88)),
    ("ZS_LEFTHAND", "BIP01 L FOREARM", (20, 2, 88)),
    ("ZS_SWORD", "BIP01 PELVIS", (13, 0, 90)),
    ("ZS_LONGSWORD", "BIP01 SPINE", (0, -10, 130)),
    ("ZS_BOW", "BIP01 SPINE", (6, -10, 125)),
    ("ZS_CROSSBOW", "BIP01 SPINE", (-6, -10, 125)),
    ("ZS_SHIELD", "BIP01 L FOREARM", (24, 0, 100)),
    ("ZS_HELMET", "BIP01 HEAD", (0, 0, 160)),
    ("ZS_TORSO", "BIP01 SPINE", (0, 0, 120)),
]
# the coat: a wider torso and a skirt down to the knees, hung on the pelvis and the thighs
COAT = {"BIP01 PELVIS": (17, 11, 60, 100), "BIP01 SPINE": (18, 11, 100, 140)}

# texture colours (r, g, b) by variant and colour number
BODY_NAKED = {(0, 0): (200, 90, 60), (1, 0): (60, 170, 70), (0, 1): (120, 50, 30), (1, 1): (30, 100, 40)}
BODY_COAT = {(0, 0): (70, 80, 190), (1, 0): (190, 180, 60), (0, 1): (40, 45, 110), (1, 1): (110, 100, 30)}
HEAD = {(0, 0): (220, 160, 120), (1, 0): (60, 200, 210), (0, 1): (130, 90, 60), (1, 1): (30, 110, 120)}
TEETH = {0: (240, 240, 230), 1: (150, 140, 120)}


# ---- the bodies ----------------------------------------------------------------------------------

def box(verts, faces, weights, half, links):
    hx, hy, z0, z1, cx = half
    base = len(verts)
    for k in range(8):
        x = cx + (hx if k & 1 else -hx)
        y = hy if k & 2 else -hy
        z = z1 if k & 4 else z0
        verts.append((x, y, z))
        weights.append(links(k))
    for a, b, c, d in [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]:
        faces.append((base + a, base + b, base + c))
        faces.append((base + a, base + c, base + d))


def body(boxes):
    verts, faces, weights = [], [], []
    for name, _, pos, half in BONES:
        half = boxes.get(name, half)
        if not half:
            continue
        hx, hy, z0, z1 = half

        def links(k, name=name):
            # the lower corners of a thigh follow the calf a little
            if name.endswith("THIGH") and not k & 4:
                return [(name, 0.6), (name.replace("THIGH", "CALF"), 0.4)]
            return [(name, 1.0)]

        box(verts, faces, weights, (hx, hy, z0, z1, pos[0]), links)
    return verts, faces, weights


def materials(out, entries):
    """entries: (name, bitmap) one material each, or a list of them as one multi material."""
    out.append("*MATERIAL_LIST {")
    out.append(T + "*MATERIAL_COUNT 1")
    out.append(T + "*MATERIAL 0 {")
    if len(entries) == 1:
        material(out, 2, entries[0])
    else:
        out.append(T + T + '*MATERIAL_NAME "MULTI"')
        out.append(T + T + '*MATERIAL_CLASS "Multi/Sub-Object"')
        out.append(T + T + "*NUMSUBMTLS %d" % len(entries))
        for i, e in enumerate(entries):
            out.append(T + T + "*SUBMATERIAL %d {" % i)
            material(out, 3, e)
            out.append(T + T + "}")
    out.append(T + "}")
    out.append("}")


def material(out, depth, entry):
    name, bitmap = entry
    i = T * depth
    out.append(i + '*MATERIAL_NAME "%s"' % name)
    out.append(i + '*MATERIAL_CLASS "Standard"')
    out.append(i + "*MATERIAL_DIFFUSE 1.0000\t1.0000\t1.0000")
    out.append(i + "*MAP_DIFFUSE {")
    out.append(i + T + '*MAP_NAME "%s"' % name)
    out.append(i + T + '*BITMAP "C:\\maps\\%s"' % bitmap)
    out.append(i + T + "*BITMAP_FILTER Pyramidal")
    out.append(i + "}")


def skeleton(out):
    for name, parent, pos, _ in BONES:
        bone_object(out, name, parent, pos)
    for name, parent, pos in SLOTS:
        bone_object(out, name, parent, pos)


def write_body(texture, boxes):
    out = []
    header(out, 0)
    materials(out, [("BODY", texture)])
    skeleton(out)
    verts, faces, weights = body(boxes)
    out.append("*GEOMOBJECT {")
    out.append(T + '*NODE_NAME "ZM_BODY"')
    node_tm(out, "ZM_BODY", (0, 0, 90))
    mesh_block(out, "*MESH_SOFTSKIN", verts, faces)
    out.append(T + "*MATERIAL_REF 0")
    out.append("}")
    soft_skin_weights(out, "ZM_BODY", weights)
    return out


# ---- animations --------------------------------------------------------------------------------

def ranges(clips):
    first, result = 0, []
    for frames, _ in clips:
        result.append((first, first + frames - 1))
        first += frames
    return result


def stand(name, pos, t):
    if name == "BIP01 SPINE":
        return pos, (1, 0, 0), 0.03 * math.sin(2 * math.pi * t)
    return pos, (1, 0, 0), 0.0


def walk(name, pos, t, bend=0.0):
    """The walker's legs, with swinging arms and the spine bent forward by bend (radians / 0.5)."""
    swing = math.sin(2 * math.pi * t)
    if name.endswith("UPPERARM"):
        return pos, (1, 0, 0), (-0.3 if "L " in name else 0.3) * swing
    if name == "BIP01 SPINE":
        return pos, (1, 0, 0), 0.5 * bend
    p, axis, angle = walker_walk(name, pos, t)
    if name == "BIP01":
        # the exporter's -y is the character's forward
        p = (p[0], 2 * pos[1] - p[1], p[2] - 6 * bend)
    return p, axis, angle


def arm_raised(side, lift, under=stand):
    """The pose under it with the arm of side ("L" or "R") raised forward by lift (radians)."""
    def pose(name, pos, t):
        if name == "BIP01 %s UPPERARM" % side:
            return pos, (1, 0, 0), lift
        if name == "BIP01 %s FOREARM" % side:
            return pos, (1, 0, 0), 0.4 * lift
        return under(name, pos, t)
    return pose


def guard(lift):
    """The one-handed stand: the right arm raised by lift (radians)."""
    return arm_raised("R", lift)


def strike(reach):
    def pose(name, pos, t):
        swing = math.sin(math.pi * t)
        if name == "BIP01 R UPPERARM":
            return pos, (1, 0, 0), 0.6 + reach * swing
        if name == "BIP01 SPINE":
            return pos, (0, 0, 1), 0.2 * swing
        return stand(name, pos, t)
    return pose


def hunched(name, pos, t):
    if name == "BIP01 SPINE":
        return pos, (1, 0, 0), 0.5 + 0.05 * math.sin(2 * math.pi * t)
    if name.endswith("THIGH"):
        return pos, (1, 0, 0), 0.15
    return pos, (1, 0, 0), 0.0


BASE_CLIPS = [(6, stand), (11, walk), (6, guard(0.7))]
BASE_NAMES = ["S_RUN", "S_RUNL", "S_1HRUN"]
WOUNDED_CLIPS = [(6, hunched), (11, lambda n, p, t: walk(n, p, t, bend=1.0))]
WOUNDED_NAMES = ["S_RUN", "S_RUNL"]
# the sprint overlay's longer run step, the slow swim overlay's slower strokes
SPRINT_CLIPS = [(9, lambda n, p, t: moves.step(45)(n, p, t))]
SWIM_CLIPS = [(13, moves.swim(25, 0))]
# the torch overlay: the stand and the run step with the torch held up in the left hand
TORCH_CLIPS = [(6, arm_raised("L", 0.8)), (11, arm_raised("L", 0.8, walk))]
TORCH_NAMES = ["S_RUN", "S_RUNL"]
# skill 1 first, then skill 2: each a stand and a strike
FIGHT_CLIPS = [(6, guard(0.9)), (6, strike(1.0)), (6, guard(1.2)), (6, strike(1.4))]


def ani_lines(names, file, frame_ranges, next_of=None):
    lines = []
    for name, (first, last) in zip(names, frame_ranges):
        nxt = (next_of or {}).get(name, name)
        lines.append(T + T + 'ani ("%s" 1 "%s" 0.1 0.1 M. "%s" F %d %d)' % (name, nxt, file, first, last))
    return lines


def model_script(name, comment, mesh_and_tree, no_mesh, registered, anis):
    lines = ["// " + c for c in comment] + ['Model ("%s")' % name, "{"]
    lines.append(T + 'meshAndTree ("%s"%s)' % (mesh_and_tree, " DONT_USE_MESH" if no_mesh else ""))
    for mesh in registered:
        lines.append(T + 'registerMesh ("%s")' % mesh)
    lines += ["", T + "aniEnum", T + "{", T + T + "aniMaxFps (25)"] + anis + [T + "}", "}"]
    return lines


# ---- the head --------------------------------------------------------------------------------------

HEAD_BOX = (9, 9, 146, 166)
TEETH_QUAD = (4, 9.5, 150, 153)
# the expressions: which corners of the head box move, and by how much (z)
EXPRESSIONS = [
    ("S_HOSTILE", lambda v: (0, 0, -3) if v[2] > 160 and v[1] > 0 else (0, 0, 0)),
    ("S_ANGRY", lambda v: (0, 0, -2) if v[2] > 160 else (0, 0, 0)),
    ("S_NEUTRAL", lambda v: (0, 0, 1) if v[2] > 160 else (0, 0, 0)),
    ("S_FRIENDLY", lambda v: (0, 0, 8) if v[2] > 160 else (0, 0, 0)),
]


def head_shape():
    verts, faces, mtl = [], [], []
    hx, hy, z0, z1 = HEAD_BOX
    box(verts, faces, [], (hx, hy, z0, z1, 0), lambda k: [])
    mtl += [0] * len(faces)
    tx, ty, tz0, tz1 = TEETH_QUAD
    base = len(verts)
    verts += [(-tx, ty, tz0), (tx, ty, tz0), (tx, ty, tz1), (-tx, ty, tz1)]
    faces += [(base, base + 1, base + 2), (base, base + 2, base + 3)]
    mtl += [1, 1]
    return verts, faces, mtl


def write_head():
    verts, faces, mtl = head_shape()
    frames = [verts]
    for _, move in EXPRESSIONS:
        for s in (1 / 3, 2 / 3, 1.0):
            frames.append([tuple(c + s * d for c, d in zip(v, move(v))) for v in verts])
    out = []
    header(out, len(frames) - 1)
    materials(out, [("HEAD", "HUM_HEAD_V0_C0.TGA"), ("TEETH", "HUM_TEETH_V0.TGA")])
    out.append("*GEOMOBJECT {")
    out.append(T + '*NODE_NAME "ZM_HEAD"')
    node_tm(out, "ZM_HEAD", (0, 0, 146))
    out.append(T + "*MESH_ANIMATION {")
    for f in frames:
        # the frames keep the indentation of a plain mesh block: the importer reads by tab position
        mesh_block(out, "*MESH", f, faces, mtl)
    out.append(T + "}")
    out.append(T + "*MATERIAL_REF 0")
    out.append("}")
    script = ["// The demo's head: a head box with teeth and the four standard face animations.",
              "// Made with make_demo_humans.py beside it.",
              'morphMesh ("HUM_HEAD_BALD")', "{", T + 'morphRef ("HUM_HEAD_BALD.ASC")']
    for i, (name, _) in enumerate(EXPRESSIONS):
        script.append(T + 'morphAni ("%s" 1 0.2 -1 0.2 "" "HUM_HEAD_BALD.ASC" %d %d)' % (name, 1 + 3 * i, 3 + 3 * i))
    # the random blink of the living: a quick nod of the angry frames on its own layer
    script.append(T + 'morphAni ("R_EYESBLINK" 2 0.05 0 0.05 "" "HUM_HEAD_BALD.ASC" 4 6)')
    script.append("}")
    return out, script


# ---- the creature ------------------------------------------------------------------------------

# The crawler wears the human skeleton, so that it walks, fights, flinches and dies by the humans'
# moves: a low shell hung on the pelvis, a head on the spine, mandibles on the forearms (they bite
# when the arms strike) and six legs on the thighs and calves (they scuttle with the steps). Boxes
# in the exporter frame (-y forward): centre x, centre y, half x, half y, z from, z to, bone.
# The shell stands waist-high to a man: a lower crawler would count as below the height of a
# standing fighter, who could then neither be reached by its bite nor strike it.
CRAWLER_BOXES = [
    (0, 0, 28, 42, 24, 72, "BIP01 PELVIS"),
    (0, -50, 15, 12, 30, 62, "BIP01 SPINE"),
    (9, -68, 3, 9, 32, 40, "BIP01 L FOREARM"),
    (-9, -68, 3, 9, 32, 40, "BIP01 R FOREARM"),
] + [(side * 33, y, 4, 4, 0, 36, "BIP01 %s %s" % ("L" if side > 0 else "R", bone))
     for side in (1, -1) for y, bone in ((-28, "THIGH"), (0, "CALF"), (28, "THIGH"))]


CRAWLER_SHELL = (70, 52, 34)  # a dark brown chitin


def write_crawlbug():
    verts, faces, weights = [], [], []
    for cx, cy, hx, hy, z0, z1, bone in CRAWLER_BOXES:
        base = len(verts)
        box(verts, faces, weights, (hx, hy, z0, z1, cx), lambda k, bone=bone: [(bone, 1.0)])
        for i in range(base, len(verts)):
            x, y, z = verts[i]
            verts[i] = (x, y + cy, z)
    out = []
    header(out, 0)
    materials(out, [("SHELL", "CRW_SHELL.TGA")])
    skeleton(out)
    out.append("*GEOMOBJECT {")
    out.append(T + '*NODE_NAME "ZM_BODY"')
    node_tm(out, "ZM_BODY", (0, 0, 90))
    mesh_block(out, "*MESH_SOFTSKIN", verts, faces)
    out.append(T + "*MATERIAL_REF 0")
    out.append("}")
    soft_skin_weights(out, "ZM_BODY", weights)
    return out


# ---- textures ----------------------------------------------------------------------------------

def write_textures(folder):
    def solid(path, rgb):
        # a light border shows where a texture sits on a box
        write_tga(os.path.join(folder, path), 8, 8,
                  lambda x, y: rgb + (255,) if 0 < x < 7 and 0 < y < 7 else tuple(min(255, c + 30) for c in rgb) + (255,))

    for (v, c), rgb in BODY_NAKED.items():
        solid("HUM_BODY_NAKED_V%d_C%d.TGA" % (v, c), rgb)
    for (v, c), rgb in BODY_COAT.items():
        solid("HUM_BODY_COAT_V%d_C%d.TGA" % (v, c), rgb)
    for (v, c), rgb in HEAD.items():
        solid("HUM_HEAD_V%d_C%d.TGA" % (v, c), rgb)
    for v, rgb in TEETH.items():
        solid("HUM_TEETH_V%d.TGA" % v, rgb)
    solid("CRW_SHELL.TGA", CRAWLER_SHELL)


if __name__ == "__main__":
    save("HUM_BODY_NAKED0.ASC", write_body("HUM_BODY_NAKED_V0_C0.TGA", {}))
    save("HUM_BODY_COAT0.ASC", write_body("HUM_BODY_COAT_V0_C0.TGA", COAT))
    moves.SKELETON.update({name: (parent, pos) for name, parent, pos, _ in BONES})
    save("HUM_BASE.ASC", write_anims(BONES, BASE_CLIPS + moves.clips()))
    save(moves.LOOK_ASC, write_anims([b for b in BONES if b[0] in moves.LOOK_BONES], moves.look_clips()))
    save(down_moves.ASC, write_anims(BONES, down_moves.clips()))
    save(item_moves.ASC, write_anims(BONES, item_moves.clips()))
    save(mob_moves.ASC, write_anims(BONES, mob_moves.clips()))
    save("HUM_WOUNDED.ASC", write_anims(BONES, WOUNDED_CLIPS))
    save("HUM_1HST.ASC", write_anims(BONES, FIGHT_CLIPS))
    human_anis = (ani_lines(BASE_NAMES, "HUM_BASE.ASC", ranges(BASE_CLIPS)) +
                  moves.lines(sum(f for f, _ in BASE_CLIPS), "HUM_BASE.ASC") +
                  ranged.lines(save, write_anims, BONES) +
                  down_moves.lines() + item_moves.lines() + hurt.lines() + mob_moves.lines())
    save("HUMANS.MDS", model_script(
        "HUMANS", ["The demo's humans: skeleton with the inventory slot nodes, the bodies they may wear",
                   "(mesh libraries), standing, walking and one-handed animations.",
                   "Made with make_demo_humans.py beside it."],
        "HUM_BODY_NAKED0.ASC", True, ["HUM_BODY_NAKED0.ASC", "HUM_BODY_COAT0.ASC"], human_anis))
    save(hurt.ASC, write_anims(BONES, hurt.clips()))
    save("HUMANS_WOUNDED.MDS", model_script(
        "HUMANS_WOUNDED", ["The wounded hero: a bent stand and walk over the human base model.",
                           "Made with make_demo_humans.py beside it."],
        "HUM_BODY_NAKED0.ASC", True, [],
        ani_lines(WOUNDED_NAMES, "HUM_WOUNDED.ASC", ranges(WOUNDED_CLIPS))))
    save("HUM_SPRINT.ASC", write_anims(BONES, SPRINT_CLIPS))
    save("HUMANS_SPRINT.MDS", model_script(
        "HUMANS_SPRINT", ["Sprinting: a longer run step over the human base model.",
                          "Made with make_demo_humans.py beside it."],
        "HUM_BODY_NAKED0.ASC", True, [],
        ani_lines(["S_RUNL"], "HUM_SPRINT.ASC", ranges(SPRINT_CLIPS))))
    save("HUM_SWIM.ASC", write_anims(BONES, SWIM_CLIPS))
    save("HUMANS_SWIM.MDS", model_script(
        "HUMANS_SWIM", ["Slow swimming: calmer strokes over the human base model.",
                        "Made with make_demo_humans.py beside it."],
        "HUM_BODY_NAKED0.ASC", True, [],
        ani_lines(["S_SWIMF"], "HUM_SWIM.ASC", ranges(SWIM_CLIPS))))
    save("HUM_TORCH.ASC", write_anims(BONES, TORCH_CLIPS))
    save("HUMANS_TORCH.MDS", model_script(
        "HUMANS_TORCH", ["Carrying a burning torch: the stand and the run step with the left arm raised, over",
                         "the human base model. Made with make_demo_humans.py beside it."],
        "HUM_BODY_NAKED0.ASC", True, [],
        ani_lines(TORCH_NAMES, "HUM_TORCH.ASC", ranges(TORCH_CLIPS))))
    fight = ranges(FIGHT_CLIPS)
    for skill in (1, 2):
        anis = ani_lines(["S_1HRUN", "S_1HATTACK"], "HUM_1HST.ASC", fight[2 * skill - 2:2 * skill],
                         {"S_1HATTACK": "S_1HRUN"})
        # the attack is one blow, tagged as the base model's attacks are, or it would land none
        first, last = fight[2 * skill - 1]
        anis.append(T + T + "{")
        for at, tag, *args in make_demo_weapons_moves.combo_tags(1, last - first + 1):
            anis.append(T + T + T + '*eventTag (%d "%s"%s)' % (first + at, tag, "".join(' "%s"' % a for a in args)))
        anis.append(T + T + "}")
        save("HUMANS_1HST%d.MDS" % skill, model_script(
            "HUMANS_1HST%d" % skill, ["One-handed fighting at talent skill %d over the human base model." % skill,
                                      "Made with make_demo_humans.py beside it."],
            "HUM_BODY_NAKED0.ASC", True, [], anis))
    head, morph = write_head()
    save("HUM_HEAD_BALD.ASC", head)
    save("HUM_HEAD_BALD.MMS", morph)
    save("CRW_BODY.ASC", write_crawlbug())
    save("CRAWLBUG.MDS", model_script(
        "CRAWLBUG", ["The crawler of the barn's loft, also the creature a character falls back to when its",
                     "model cannot be had: a shell on the human skeleton, moving by the humans' animations.",
                     "Made with make_demo_humans.py beside it."],
        "CRW_BODY.ASC", False, [], human_anis))
    write_textures(os.path.join("..", "textures"))
