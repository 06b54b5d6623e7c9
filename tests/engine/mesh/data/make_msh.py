#!/usr/bin/env python3
"""Writes the compiled mesh fixtures of the mesh tests from the file layout itself.

The mesh (built the same way by the tests): seven vertices in the y = 0 plane, two quads A and
B of one material side by side and a triangle C without material; every corner normal is its
polygon's plane normal (flat normals).

  shared.msh      as the writer stores it: features shared per vertex (9 features, 11 corners)
  percorner.msh   with "YRVSAVEOLDMETHOD": one feature per corner (11)
  oldstyle.msh    an older file: its lightmap in a 0xB025 chunk with its own compiled texture
                  record ("ZTEX", RGB 565, 16 x 8, texel i = i * 257), feature indices in the
                  upper half of their words

Run from this directory: python3 make_msh.py
"""
import struct

MAT_NAME = b"MSH_FIXTURE_MAT"

VERTS = [(0, 0, 0), (100, 0, 0), (100, 0, 100), (0, 0, 100), (200, 0, 0), (200, 0, 100), (150, 0, 200)]
QUAD_UV = {0: (-0.375, -0.25), 1: (0.0, -0.25), 2: (0.0, 0.25), 3: (-0.375, 0.25), 4: (0.375, -0.25),
           5: (0.375, 0.25)}
TRI_UV = {2: (0.5, 0.5), 5: (0.75, 0.5), 6: (0.625, 0.75)}

# polygon: corners (vertex indices), uv per corner, static light (b, g, r, a), material index, flags
POLYS = [
    ([0, 1, 2, 3], [QUAD_UV[v] for v in (0, 1, 2, 3)], (30, 20, 10, 255), 0, (0x10, 0xFF, 0xFF)),
    ([1, 4, 5, 2], [QUAD_UV[v] for v in (1, 4, 5, 2)], (60, 50, 40, 255), 0, (0x10, 0xFF, 0xFF)),
    ([2, 5, 6], [TRI_UV[v] for v in (2, 5, 6)], (90, 80, 70, 255), -1, (0x18, 0x07, 0x00)),
]


def f32(*v):
    return b"".join(struct.pack("<f", x) for x in v)


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v)


def chunk(cid, data):
    return u16(cid) + u32(len(data)) + data


def crc16(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def astring(s):
    return u32(len(s)) + s


def material_archive():
    i32 = lambda v: struct.pack("<i", v)
    entries = b"".join([
        astring(MAT_NAME),            # name
        i32(2),                       # matGroup STONE
        bytes([50, 100, 200, 255]),   # color (b, g, r, a)
        f32(45.0),                    # smoothAngle
        astring(b""),                 # texture
        astring(b"1 1"),              # texScale
        f32(0.0),                     # texAniFPS
        i32(0),                       # texAniMapMode
        astring(b"0 0"),              # texAniMapDir
        i32(0), i32(0), i32(0),       # noCollDet, noLightmap, lodDontCollapse
        astring(b""),                 # detailObject
        f32(1.0),                     # detailObjectScale
        i32(0), i32(0),               # forceOccluder, environmentalMapping
        f32(1.0),                     # environmentalMappingStrength
        i32(0), i32(2),               # waveMode, waveSpeed
        f32(30.0), f32(100.0),        # waveMaxAmplitude, waveGridSize
        i32(0),                       # ignoreSunLight
        i32(1),                       # alphaFunc NONE
        u32(8) + f32(2.34375, 2.34375),  # defaultMapping (raw)
    ])
    checksum = crc16(u16(0) + u16(9))  # archive versions of zCObject and zCMaterial
    obj = bytes([0x20]) + u16(0) + u16(1) + u16(9) + u16(checksum) + u32(0) + u32(len(entries)) + entries
    body = i32(1) + astring(MAT_NAME) + obj + i32(0)  # count, name, object, alpha testing
    names = u32(2) + u16(0) + u16(len(b"zCMaterial")) + b"zCMaterial"
    header = b"Yorvan Archive\r\nver 1\r\nzCArchiverGeneric\r\nBINARY\r\nsaveGame 0\r\nEND\r\n"
    return header + u32(1) + u32(len(body)) + body + names


def boxes():
    mins, maxs = (-1, -2, -3), (201, 2, 201)
    centre = [(a + b) / 2 for a, b in zip(mins, maxs)]
    extent = [(b - a) / 2 for a, b in zip(mins, maxs)]
    return f32(*mins, *maxs) + f32(*centre) + f32(1, 0, 0, 0, 1, 0, 0, 0, 1) + f32(*extent) + u16(0)


def plane_normal(p):
    """The polygon's plane as the engine computes it: unit((c0 - c1) x (c2 - c1)), distance
    normal . c0, in single precision (keeping the sign of zero components)."""
    c0, c1, c2 = (VERTS[v] for v in POLYS[p][0][:3])
    f = lambda x: struct.unpack("<f", struct.pack("<f", x))[0]
    a = [f(c0[i] - c1[i]) for i in range(3)]
    b = [f(c2[i] - c1[i]) for i in range(3)]
    n = [f(f(a[1] * b[2]) - f(a[2] * b[1])), f(f(a[2] * b[0]) - f(a[0] * b[2])), f(f(a[0] * b[1]) - f(a[1] * b[0]))]
    length = f(sum(f(x * x) for x in n) ** 0.5)
    n = [f(x / length) for x in n]
    return n, f(sum(f(n[i] * c0[i]) for i in range(3)))


def shared_features():
    """The writer's sharing: polygons from the last, corners from the last; a corner takes the
    newest feature of its vertex that is equal (here: same uv, all normals equal)."""
    feats, per_vertex, corner_feat = [], {}, {}
    for p in reversed(range(len(POLYS))):
        corners, uvs, light, _, _ = POLYS[p]
        for c in reversed(range(len(corners))):
            v = corners[c]
            use = None
            for k in reversed(per_vertex.get(v, [])):
                fu, fv = feats[k][0]
                if abs(fu - uvs[c][0]) <= 0.03 and abs(fv - uvs[c][1]) <= 0.03:
                    use = k
                    break
            if use is None:
                use = len(feats)
                feats.append((uvs[c], light, plane_normal(p)[0]))
                per_vertex.setdefault(v, []).append(use)
            corner_feat[(p, c)] = use
    return feats, corner_feat


def per_corner_features():
    feats, corner_feat = [], {}
    for p, (corners, uvs, light, _, _) in enumerate(POLYS):
        for c in range(len(corners)):
            corner_feat[(p, c)] = len(feats)
            feats.append((uvs[c], light, plane_normal(p)[0]))
    return feats, corner_feat


def msh(feats, corner_feat, lightmap_chunk=b"", lightmap_of=None, shift_features=False):
    out = chunk(0xB000, u16(9) + bytes(16) + b"\n")
    out += chunk(0xB010, boxes())
    out += chunk(0xB020, material_archive())
    out += lightmap_chunk
    out += chunk(0xB030, u32(len(VERTS)) + b"".join(f32(*v) for v in VERTS))
    out += chunk(0xB040, u32(len(feats)) + b"".join(f32(*uv) + bytes(light) + f32(*n) for uv, light, n in feats))
    polys = u32(len(POLYS))
    for p, (corners, _, _, mat, flags) in enumerate(POLYS):
        lm = lightmap_of(p) if lightmap_of else -1
        normal, dist = plane_normal(p)
        polys += struct.pack("<hh", mat, lm) + f32(dist, *normal) + bytes(flags) + bytes([len(corners)])
        for c, v in enumerate(corners):
            fi = corner_feat[(p, c)]
            polys += u32(v) + u32(fi << 16 if shift_features else fi)
    out += chunk(0xB050, polys)
    out += chunk(0xB060, b"")
    return out


def main():
    with open("shared.msh", "wb") as f:
        f.write(msh(*shared_features()))
    with open("percorner.msh", "wb") as f:
        f.write(msh(*per_corner_features()))
    # one lightmap with its own texture: origin, up, right, then the stand-in texture record
    texels = b"".join(u16((i * 257) & 0xFFFF) for i in range(16 * 8))
    # cookie, version 0, format 8 (RGB 565), size, one level, reference size, average colour
    texture = b"ZTEX" + u32(0) + u32(8) + u32(16) + u32(8) + u32(1) + u32(16) + u32(8) + u32(0xFF336699) + texels
    lm = chunk(0xB025, u32(1) + f32(1, 2, 3, 0, 0, 0.5, 0.25, 0, 0) + texture)
    with open("oldstyle.msh", "wb") as f:
        f.write(msh(*shared_features(), lightmap_chunk=lm, lightmap_of=lambda p: 0 if p == 0 else -1,
                    shift_features=True))


if __name__ == "__main__":
    main()
