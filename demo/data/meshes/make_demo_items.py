#!/usr/bin/env python3
"""Writes a small 3D Studio mesh for every item of the demo (their script instances name these
files as VISUAL), built from boxes in engine axes (y up), each with a Targa texture of its own
colours in ../textures/: the sword, the bow, gold coins, an apple, the shed key, the lock pick, an
unlit and a burning torch, Aldo's tools, the map, the letter and the fire-bolt rune. Sizes are in centimetres, as the
items lie in the world: an item coming to rest turns its up axis (y) to the ground, so the long
ones lie along z; the inventory frames each one by its bounding box.

Run from anywhere: python3 demo/data/meshes/make_demo_items.py
"""
import os

from make_demo_content import HERE, TEXTURES, cross, mesh3ds, targa, write


def box(parts, cx, cy, cz, sx, sy, sz, row):
    """Appends a box of size (sx, sy, sz) at its centre to parts (verts, uvs, tris); its faces
    take the texture's row `row` (0 top, 3 bottom) of a 4-row texture."""
    verts, uvs, tris = parts
    faces = [((0, 0, -1), (0, 1, 0)), ((0, 0, 1), (0, 1, 0)), ((1, 0, 0), (0, 1, 0)),
             ((-1, 0, 0), (0, 1, 0)), ((0, 1, 0), (0, 0, 1)), ((0, -1, 0), (0, 0, -1))]
    half = (sx / 2, sy / 2, sz / 2)
    v0, v1 = row / 4.0 + 0.02, (row + 1) / 4.0 - 0.02
    for n, up in faces:
        right = cross(n, up)
        base = len(verts)
        for (su, sv), (u, v) in (((-1, 1), (0.05, v0)), ((1, 1), (0.95, v0)), ((1, -1), (0.95, v1)),
                                 ((-1, -1), (0.05, v1))):
            p = tuple((n[i] + su * right[i] + sv * up[i]) * half[i] for i in range(3))
            verts.append((cx + p[0], cy + p[1], cz + p[2]))
            uvs.append((u, 1.0 - v))
        tris += [(base, base + 3, base + 2), (base, base + 2, base + 1)]


def item(name, rows, boxes):
    """One item: rows are four (r, g, b) colours of its texture, boxes (cx, cy, cz, sx, sy, sz,
    row) the parts of its mesh."""
    parts = ([], [], [])
    for b in boxes:
        box(parts, *b)
    verts, uvs, tris = parts
    material = (name, (60, 60, 60), (220, 220, 220), (60, 60, 60), name + ".TGA")
    mesh = mesh3ds(name[:10], [material], verts, uvs, [(a, b, c, name) for a, b, c in tris])

    def pixel(x, y):
        r, g, b = rows[min(3, y // 4)]
        shade = 0.85 + 0.15 * ((x + y) % 2)
        return (int(r * shade), int(g * shade), int(b * shade))

    write(os.path.join(HERE, name + ".3DS"), mesh)
    write(os.path.join(TEXTURES, name + ".TGA"), targa(16, 16, pixel))


STEEL, DARK, WOOD, LEATHER = (200, 205, 215), (70, 70, 80), (150, 105, 60), (110, 70, 40)
GOLD, BRASS, RED, FLAME = (240, 200, 60), (200, 160, 70), (200, 30, 30), (255, 150, 30)
PARCHMENT = (225, 205, 155)

ITEMS = {
    # blade along y as a hand holds it (laid below), cross guard, grip and pommel
    "ITMW_SWORD": ([STEEL, DARK, LEATHER, BRASS],
                   [(0, 35, 0, 5, 70, 1.2, 0), (0, -1, 0, 18, 2.5, 3, 1), (0, -9, 0, 3, 14, 3, 2),
                    (0, -17, 0, 4.5, 3, 4.5, 3)]),
    # a stave bent back at both ends, and the string
    "ITRW_BOW": ([WOOD, WOOD, (230, 230, 220), LEATHER],
                 [(0, 0, 0, 3, 60, 3, 3), (-4, 45, 0, 3, 32, 3, 0), (-4, -45, 0, 3, 32, 3, 1),
                  (-10, 0, 0, 0.6, 118, 0.6, 2)]),
    # a small pile of coins
    "ITMI_GOLD": ([GOLD, GOLD, BRASS, GOLD],
                  [(0, 0.5, 0, 5, 1, 5, 0), (0.8, 1.6, 0.6, 5, 1, 5, 1), (-0.6, 2.7, -0.4, 5, 1, 5, 2),
                   (5.5, 0.5, -1, 5, 1, 5, 3)]),
    "ITFO_APPLE": ([RED, RED, (170, 20, 20), (90, 60, 30)],
                   [(0, 4, 0, 8, 7, 8, 0), (0, 4, 0, 9, 5, 6, 1), (0, 4, 0, 6, 5, 9, 2), (0, 8.5, 0, 1, 3, 1, 3)]),
    "ITKE_KEY": ([BRASS, BRASS, DARK, BRASS],
                 [(0, 0, 0, 10, 1.2, 1.2, 0), (-6.5, 0, 0, 4, 4, 1, 1), (4, -1.5, 0, 1.2, 2.5, 1, 2),
                  (2.5, -1.2, 0, 1, 1.8, 1, 3)]),
    "ITKE_LOCKPICK": ([STEEL, STEEL, DARK, LEATHER],
                      [(0, 0, 0, 12, 0.5, 0.5, 0), (6.2, 0.5, 0, 0.5, 1.5, 0.5, 1), (-7, 0, 0, 3, 1.2, 1.2, 3)]),
    "ITLS_TORCH": ([(60, 40, 25), WOOD, WOOD, LEATHER],
                   [(0, 22, 0, 3, 44, 3, 1), (0, 47, 0, 5, 8, 5, 0), (0, 40, 0, 4, 2, 4, 3)]),
    "ITLS_TORCHBURNING": ([FLAME, WOOD, (255, 230, 120), LEATHER],
                          [(0, 22, 0, 3, 44, 3, 1), (0, 47, 0, 5, 8, 5, 0), (0, 53, 0, 3.5, 6, 3.5, 2),
                           (0, 40, 0, 4, 2, 4, 3)]),
    # Aldo's tools: a leather roll with a hammer and a chisel sticking out of it
    "ITMI_ALDOSTOOLS": ([LEATHER, WOOD, STEEL, DARK],
                        [(0, 4, 0, 30, 8, 10, 0), (-6, 4, 9, 3, 3, 14, 1), (-6, 4, 17, 9, 4, 4, 2),
                         (8, 4, 9, 2, 2, 12, 2), (0, 4, 0, 31, 2, 11, 3)]),
    # the map: a parchment roll tied with a cord
    "ITWR_MAP": ([PARCHMENT, PARCHMENT, LEATHER, (190, 165, 115)],
                 [(0, 2, 0, 24, 4, 4, 0), (0, 2, 0, 23, 4.4, 3.2, 1), (0, 2, 0, 2, 4.6, 4.6, 2),
                  (0, 2, 0, 24.4, 3, 3, 3)]),
    # the letter: a folded sheet with a wax seal
    "ITWR_LETTER": ([PARCHMENT, PARCHMENT, RED, (190, 165, 115)],
                    [(0, 0.3, 0, 14, 0.6, 10, 0), (0, 0.8, 0, 13, 0.4, 9, 1), (0, 1.2, 0, 2.5, 0.6, 2.5, 2)]),
    # the fire-bolt rune: a flat grey stone with a glowing mark cut into its face
    "ITRU_FIREBOLT": ([(130, 128, 122), (105, 103, 98), FLAME, (255, 220, 120)],
                      [(0, 1.5, 0, 9, 3, 12, 0), (0, 1.2, 0, 10, 2, 11, 1), (0, 3.1, 0, 1.5, 0.4, 7, 2),
                       (0, 3.1, 1.5, 5, 0.4, 1.5, 3)]),
}

# The long items that lie when let go of, written above as a hand holds them (upright), lie along
# +z with their flat side up: an item at rest on the ground stands on its up axis (y). (The bow
# and the burning torch stay upright: a hand holds them so, by the same axes.)
LYING = ("ITMW_SWORD", "ITLS_TORCH")


def laid(boxes):
    """The boxes turned a quarter about x: y to z, z to -y."""
    return [(cx, -cz, cy, sx, sz, sy, row) for cx, cy, cz, sx, sy, sz, row in boxes]


if __name__ == "__main__":
    for name, (rows, boxes) in ITEMS.items():
        item(name, rows, laid(boxes) if name in LYING else boxes)
