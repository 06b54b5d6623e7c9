#!/usr/bin/env python3
"""Writes the demo's first animated character as ASCII exports (the exporter's text layout):

  WLK_BODY.ASC  the skeleton and the skinned body (mesh and tree)
  WLK_WALK.ASC  a walk cycle of 21 frames (transform tracks)
  WLK_IDLE.ASC  a breathing idle of 11 frames (transform tracks)

The walker is a small stick figure: a pelvis bone with two legs and a spine with a head. Its
body is one box per bone, skinned to that bone (the knees and the neck blend two bones).
Its pieces (header, bones, mesh blocks, skin weights) serve make_demo_humans.py as well.
Run from this folder: python3 make_demo_walker.py
"""

import math

T = "\t"


def vec(v):
    return T.join("%.4f" % c for c in v)


# bone name, parent, position in the exporter's frame (z up), box half sizes
BONES = [
    ("BIP01", None, (0, 0, 90), None),
    ("BIP01 PELVIS", "BIP01", (0, 0, 90), (14, 8, 6)),
    ("BIP01 SPINE", "BIP01 PELVIS", (0, 0, 100), (16, 9, 22)),
    ("BIP01 HEAD", "BIP01 SPINE", (0, 0, 150), (9, 9, 10)),
    ("BIP01 L THIGH", "BIP01 PELVIS", (8, 0, 86), (5, 5, 22)),
    ("BIP01 L CALF", "BIP01 L THIGH", (8, 0, 44), (4, 4, 20)),
    ("BIP01 R THIGH", "BIP01 PELVIS", (-8, 0, 86), (5, 5, 22)),
    ("BIP01 R CALF", "BIP01 R THIGH", (-8, 0, 44), (4, 4, 20)),
]


def header(out, last_frame):
    out.append("*3DSMAX_ASCIIEXPORT\t104")
    out.append('*COMMENT "made by make_demo_walker.py"')
    out.append("*SCENE {")
    out.append(T + '*SCENE_FILENAME "walker"')
    out.append(T + "*SCENE_FIRSTFRAME 0")
    out.append(T + "*SCENE_LASTFRAME %d" % last_frame)
    out.append(T + "*SCENE_FRAMESPEED 25")
    out.append(T + "*SCENE_TICKSPERFRAME 160")
    out.append("}")


def node_tm(out, name, pos):
    out.append(T + "*NODE_TM {")
    out.append(T + T + '*NODE_NAME "%s"' % name)
    out.append(T + T + "*TM_ROW0 1.0000\t0.0000\t0.0000")
    out.append(T + T + "*TM_ROW1 0.0000\t1.0000\t0.0000")
    out.append(T + T + "*TM_ROW2 0.0000\t0.0000\t1.0000")
    out.append(T + T + "*TM_ROW3 " + vec(pos))
    out.append(T + T + "*TM_POS " + vec(pos))
    out.append(T + T + "*TM_ROTAXIS 0.0000\t0.0000\t0.0000")
    out.append(T + T + "*TM_ROTANGLE 0.0000")
    out.append(T + T + "*TM_SCALE 1.0000\t1.0000\t1.0000")
    out.append(T + T + "*TM_SCALEAXIS 0.0000\t0.0000\t0.0000")
    out.append(T + T + "*TM_SCALEAXISANG 0.0000")
    out.append(T + "}")


def bone_object(out, name, parent, pos, track=None):
    out.append("*HELPEROBJECT {")
    out.append(T + '*NODE_NAME "%s"' % name)
    if parent:
        out.append(T + '*NODE_PARENT "%s"' % parent)
    node_tm(out, name, pos)
    if track:
        positions, rotations = track
        out.append(T + "*TM_ANIMATION {")
        out.append(T + T + '*NODE_NAME "%s"' % name)
        out.append(T + T + "*CONTROL_POS_TRACK {")
        for i, p in enumerate(positions):
            out.append(T + T + T + "*CONTROL_POS_SAMPLE %d\t%s" % (i * 160, vec(p)))
        out.append(T + T + "}")
        out.append(T + T + "*CONTROL_ROT_TRACK {")
        for i, (axis, angle) in enumerate(rotations):
            out.append(T + T + T + "*CONTROL_ROT_SAMPLE %d\t%s\t%.4f" % (i * 160, vec(axis), angle))
        out.append(T + T + "}")
        out.append(T + "}")
    out.append("}")


def body():
    """Boxes around the bones, with their vertices, faces, texture coordinates and weights."""
    verts, faces, weights = [], [], []
    for bi, (name, parent, pos, half) in enumerate(BONES):
        if not half:
            continue
        cx, cy, cz = pos
        hx, hy, hz = half
        # the box hangs below the bone's start, except spine and head which rise above it
        up = name in ("BIP01 SPINE", "BIP01 HEAD", "BIP01 PELVIS")
        z0, z1 = (cz, cz + 2 * hz) if up else (cz - 2 * hz, cz)
        base = len(verts)
        for k in range(8):
            x = cx + (hx if k & 1 else -hx)
            y = cy + (hy if k & 2 else -hy)
            z = z1 if k & 4 else z0
            verts.append((x, y, z))
            links = [(name, 1.0)]
            # the lower corners of a thigh follow the calf a little, those of the head the spine
            if name.endswith("THIGH") and not k & 4:
                links = [(name, 0.6), (name.replace("THIGH", "CALF"), 0.4)]
            if name == "BIP01 HEAD" and not k & 4:
                links = [(name, 0.7), ("BIP01 SPINE", 0.3)]
            weights.append(links)
        quads = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
        for a, b, c, d in quads:
            faces.append((base + a, base + b, base + c))
            faces.append((base + a, base + c, base + d))
    return verts, faces, weights


def mesh_block(out, keyword, verts, faces, mtl=None):
    """A mesh block with its faces (material ids mtl, else 0) and texture corners, box face by box face."""
    i = T
    out.append(i + keyword + " {")
    out.append(i + T + "*TIMEVALUE 0")
    out.append(i + T + "*MESH_NUMVERTEX %d" % len(verts))
    out.append(i + T + "*MESH_NUMFACES %d" % len(faces))
    out.append(i + T + "*MESH_VERTEX_LIST {")
    for n, v in enumerate(verts):
        out.append(i + T + T + "*MESH_VERTEX %4d\t%s" % (n, vec(v)))
    out.append(i + T + "}")
    out.append(i + T + "*MESH_FACE_LIST {")
    for n, (a, b, c) in enumerate(faces):
        out.append(i + T + T + "*MESH_FACE %4d:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    0"
                   "\t *MESH_SMOOTHING 1 \t*MESH_MTLID %d" % (n, a, b, c, mtl[n] if mtl else 0))
    out.append(i + T + "}")
    tverts = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
    out.append(i + T + "*MESH_NUMTVERTEX %d" % len(tverts))
    out.append(i + T + "*MESH_TVERTLIST {")
    for n, t in enumerate(tverts):
        out.append(i + T + T + "*MESH_TVERT %d\t%s" % (n, vec(t)))
    out.append(i + T + "}")
    out.append(i + T + "*MESH_NUMTVFACES %d" % len(faces))
    out.append(i + T + "*MESH_TFACELIST {")
    for n in range(len(faces)):
        corners = (0, 1, 2) if n % 2 == 0 else (0, 2, 3)
        out.append(i + T + T + "*MESH_TFACE %d\t%d\t%d\t%d" % ((n,) + corners))
    out.append(i + T + "}")
    out.append(i + "}")


def soft_skin_weights(out, node, weights):
    """The weights of a soft-skinned node: one line per vertex, (bone, weight) pairs."""
    out.append("*MESH_SOFTSKINVERTS {")
    out.append(node)
    out.append("%d" % len(weights))
    for links in weights:
        out.append("%d\t" % len(links) + T.join('"%s"\t%.4f' % (n, w) for n, w in links))
    out.append("}")


def write_body():
    out = []
    header(out, 0)
    out.append("*MATERIAL_LIST {")
    out.append(T + "*MATERIAL_COUNT 1")
    out.append(T + "*MATERIAL 0 {")
    out.append(T + T + '*MATERIAL_NAME "SKIN"')
    out.append(T + T + '*MATERIAL_CLASS "Standard"')
    out.append(T + T + "*MATERIAL_DIFFUSE 0.7000\t0.5500\t0.4000")
    out.append(T + T + "*MAP_DIFFUSE {")
    out.append(T + T + T + '*MAP_NAME "SKIN"')
    out.append(T + T + T + '*BITMAP "C:\\maps\\DEFAULT.TGA"')
    out.append(T + T + T + "*BITMAP_FILTER Pyramidal")
    out.append(T + T + "}")
    out.append(T + "}")
    out.append("}")
    for name, parent, pos, _ in BONES:
        bone_object(out, name, parent, pos)
    verts, faces, weights = body()
    out.append("*GEOMOBJECT {")
    out.append(T + '*NODE_NAME "ZM_BODY"')
    node_tm(out, "ZM_BODY", (0, 0, 90))
    mesh_block(out, "*MESH_SOFTSKIN", verts, faces)
    out.append(T + "*WIREFRAME_COLOR 0.6000\t0.6000\t0.6000")
    out.append(T + "*MATERIAL_REF 0")
    out.append("}")
    soft_skin_weights(out, "ZM_BODY", weights)
    return out


def write_anims(bones, clips):
    """clips: (frames, pose) one after another in one file; pose(name, pos, t) -> (pos, axis, angle)."""
    out = []
    header(out, sum(f for f, _ in clips) - 1)
    for name, parent, pos, _ in bones:
        positions, rotations = [], []
        for frames, pose in clips:
            for f in range(frames):
                p, axis, angle = pose(name, pos, f / (frames - 1))
                positions.append(p)
                rotations.append((axis, angle))
        bone_object(out, name, parent, pos, (positions, rotations))
    return out


def walk(name, pos, t):
    swing = math.sin(2 * math.pi * t)
    x, y, z = pos
    if name == "BIP01":
        return (x, y + 60 * t, z + 2 * abs(swing)), (1, 0, 0), 0.0
    if name == "BIP01 L THIGH":
        return pos, (1, 0, 0), 0.45 * swing
    if name == "BIP01 R THIGH":
        return pos, (1, 0, 0), -0.45 * swing
    if name.endswith("CALF"):
        return pos, (1, 0, 0), -0.3 * (1 + swing) / 2
    if name == "BIP01 SPINE":
        return pos, (0, 0, 1), 0.1 * swing
    return pos, (1, 0, 0), 0.0


def idle(name, pos, t):
    breath = math.sin(2 * math.pi * t)
    x, y, z = pos
    if name == "BIP01 SPINE":
        return pos, (1, 0, 0), 0.04 * breath
    if name == "BIP01 HEAD":
        return pos, (0, 0, 1), 0.08 * breath
    return pos, (1, 0, 0), 0.0


def save(name, lines):
    with open(name, "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    save("WLK_BODY.ASC", write_body())
    save("WLK_WALK.ASC", write_anims(BONES, [(21, walk)]))
    save("WLK_IDLE.ASC", write_anims(BONES, [(11, idle)]))
