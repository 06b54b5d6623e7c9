#!/usr/bin/env python3
"""Writes the demo's first mesh sources: a textured crate as a 3D Studio file (DEMO_CRATE.3DS)
and its Targa texture (../textures/DEMO_CRATE.TGA), plus the default texture DEFAULT.TGA, and the
blob shadow that vobs cast on the ground: _intern/GROUNDSHADOW.3DS, a square of side 100 facing
up, with ../textures/GROUNDSHADOW.TGA, dark in the middle and white at the rim (the engine
multiplies it onto the ground).

The crate is a cube of side 100 around the origin in engine axes (y up); every face shows the
whole texture upright as seen from outside. The texture has four quadrants: red top left, green
top right, blue bottom left, yellow bottom right (colours exact in 16-bit and compressed forms).

Run from anywhere: python3 demo/data/meshes/make_demo_content.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
TEXTURES = os.path.join(HERE, "..", "textures")


class Chunks:
    """3D Studio chunks: u16 id, u32 length including the 6-byte header, nested."""

    def __init__(self):
        self.out = bytearray()
        self.open = []

    def begin(self, cid):
        self.open.append(len(self.out))
        self.out += struct.pack("<HI", cid, 0)

    def end(self):
        start = self.open.pop()
        struct.pack_into("<I", self.out, start + 2, len(self.out) - start)

    def raw(self, fmt, *values):
        self.out += struct.pack("<" + fmt, *values)

    def string(self, s):
        self.out += s.encode("ascii") + b"\0"

    def rgb(self, holder, r, g, b):
        self.begin(holder)
        self.begin(0x0011)
        self.raw("BBB", r, g, b)
        self.end()
        self.end()


def mesh3ds(name, materials, verts, uvs, faces):
    """A 3D Studio file of one mesh object. materials: (name, ambient, diffuse, specular, texture
    file or None) with (r, g, b) colours; verts in engine axes; uvs as the file holds them (v from
    the image's bottom) or None; faces (a, b, c, material name), grouped by material in the order
    of materials."""
    c = Chunks()
    c.begin(0x4D4D)
    c.begin(0x0002); c.raw("I", 3); c.end()
    c.begin(0x3D3D)
    c.begin(0x3D3E); c.raw("I", 3); c.end()
    for mat, ambient, diffuse, specular, texture in materials:
        c.begin(0xAFFF)
        c.begin(0xA000); c.string(mat); c.end()
        c.rgb(0xA010, *ambient)
        c.rgb(0xA020, *diffuse)
        c.rgb(0xA030, *specular)
        if texture:
            c.begin(0xA200)
            c.begin(0xA300); c.string(texture); c.end()
            c.end()
        c.end()
    c.begin(0x0100); c.raw("f", 1.0); c.end()
    c.begin(0x4000)
    c.string(name)
    c.begin(0x4100)
    c.begin(0x4110)
    c.raw("H", len(verts))
    for x, y, z in verts:
        c.raw("fff", x, z, y)  # the file's second and third axes are the engine's third and second
    c.end()
    if uvs is not None:
        c.begin(0x4140)
        c.raw("H", len(uvs))
        for u, v in uvs:
            c.raw("ff", u, v)
        c.end()
    c.begin(0x4120)
    c.raw("H", len(faces))
    for a, b, d, _ in faces:
        c.raw("HHHH", a, b, d, 7)
    for mat, *_ in materials:
        group = [i for i, f in enumerate(faces) if f[3] == mat]
        c.begin(0x4130)
        c.string(mat)
        c.raw("H", len(group))
        for i in group:
            c.raw("H", i)
        c.end()
    while c.open:
        c.end()
    return bytes(c.out)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def crate():
    half = 50.0
    faces = [  # outward normal, up as seen from outside
        ((0, 0, -1), (0, 1, 0)), ((0, 0, 1), (0, 1, 0)),
        ((1, 0, 0), (0, 1, 0)), ((-1, 0, 0), (0, 1, 0)),
        ((0, 1, 0), (0, 0, 1)), ((0, -1, 0), (0, 0, -1)),
    ]
    verts, uvs, tris = [], [], []
    for n, up in faces:
        right = cross(n, up)
        def corner(su, sv):
            return tuple(half * (n[i] + su * right[i] + sv * up[i]) for i in range(3))
        base = len(verts)
        # top left, top right, bottom right, bottom left; (u, v) with v = 0 at the image's top
        for (su, sv), uv in (((-1, 1), (0, 0)), ((1, 1), (1, 0)), ((1, -1), (1, 1)), ((-1, -1), (0, 1))):
            verts.append(corner(su, sv))
            uvs.append(uv)
        tl, tr, br, bl = base, base + 1, base + 2, base + 3
        tris += [(tl, bl, br), (tl, br, tr)]

    material = ("DEMO_CRATE", (60, 50, 40), (200, 160, 120), (255, 255, 255), "DEMO_CRATE.TGA")
    # the file counts v from the image's bottom
    return mesh3ds("CRATE", [material], verts, [(u, 1.0 - v) for u, v in uvs],
                   [(a, b, d, "DEMO_CRATE") for a, b, d in tris])


def ground_shadow():
    half = 50.0
    # seen from above: top left, top right, bottom right, bottom left (z grows towards the top)
    verts = [(-half, 0.0, half), (half, 0.0, half), (half, 0.0, -half), (-half, 0.0, -half)]
    uvs = [(0, 0), (1, 0), (1, 1), (0, 1)]
    tl, tr, br, bl = 0, 1, 2, 3
    material = ("GROUNDSHADOW", (255, 255, 255), (255, 255, 255), (0, 0, 0), "GROUNDSHADOW.TGA")
    return mesh3ds("GROUNDSHADOW", [material], verts, [(u, 1.0 - v) for u, v in uvs],
                   [(tl, bl, br, "GROUNDSHADOW"), (tl, br, tr, "GROUNDSHADOW")])


def blob(x, y):
    d = (((x - 15.5) / 15.5) ** 2 + ((y - 15.5) / 15.5) ** 2) ** 0.5
    g = int(round(80 + 175 * min(1.0, d)))
    return (g, g, g)


def targa(width, height, pixel):
    """Uncompressed 24-bit Targa, rows from the top; pixel(x, y) gives (r, g, b)."""
    out = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0x20))
    for y in range(height):
        for x in range(width):
            r, g, b = pixel(x, y)
            out += bytes((b, g, r))
    return bytes(out)


def quadrants(x, y):
    top, left = y < 16, x < 16
    if top:
        return (255, 0, 0) if left else (0, 255, 0)
    return (0, 0, 255) if left else (255, 255, 0)


def checker(x, y):
    return (255, 0, 255) if (x // 4 + y // 4) % 2 == 0 else (0, 0, 0)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    write(os.path.join(HERE, "DEMO_CRATE.3DS"), crate())
    write(os.path.join(TEXTURES, "DEMO_CRATE.TGA"), targa(32, 32, quadrants))
    write(os.path.join(TEXTURES, "DEFAULT.TGA"), targa(8, 8, checker))
    os.makedirs(os.path.join(HERE, "_intern"), exist_ok=True)
    write(os.path.join(HERE, "_intern", "GROUNDSHADOW.3DS"), ground_shadow())
    write(os.path.join(TEXTURES, "GROUNDSHADOW.TGA"), targa(32, 32, blob))
