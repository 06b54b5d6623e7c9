#!/usr/bin/env python3
"""Writes the demo's sky and weather content:

- ../textures: the day and night layer textures the sky states name (SKYDAY_LAYER0_A0.TGA,
  SKYDAY_LAYER1_A0.TGA, SKYNIGHT_LAYER0_A0.TGA, SKYNIGHT_LAYER1_A0.TGA), the per-level day
  cloud layer of a level named DEMO (SKYDAY_DEMO_LAYER1_A0.TGA), the rain clouds
  (SKYRAINCLOUDS.TGA), the rain streak and splash (SKYRAIN.TGA, SKYRAINSPLASH.TGA) and the
  snow flake (SNOW.TGA); all 64x64, 32 bits with alpha;
- here: the three sky domes (SKYDOME_LAYER1.3DS and SKYDOME_LAYER2.3DS for the two layers,
  SKYDOME_LAYER3.3DS for the rain clouds) and the horizon colour
  layer (SKYDOME_COLORLAYER.3DS) as 3D Studio sources: half spheres opening downwards with a
  short skirt below the horizon, faces towards the centre;
- ../sound: the looping weather sounds rain_01.wav and snow_01.wav (mono 16-bit, 22050 Hz,
  one second of filtered noise).

The noise comes from a fixed linear congruential sequence, so every run writes the same bytes.
Run from anywhere: python3 demo/data/meshes/make_sky_content.py
"""
import math
import os
import struct

from make_demo_content import mesh3ds as demo_mesh3ds

HERE = os.path.dirname(os.path.abspath(__file__))
TEXTURES = os.path.join(HERE, "..", "textures")
SOUND = os.path.join(HERE, "..", "sound")


class Lcg:
    def __init__(self, seed):
        self.s = seed

    def next(self):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return self.s

    def frac(self):
        return self.next() / 0x7FFFFFFF


def targa32(size, pixel):
    out = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, size, size, 32, 0x28))
    for y in range(size):
        for x in range(size):
            r, g, b, a = pixel(x, y)
            out += bytes((b, g, r, a))
    return bytes(out)


def value_noise(seed, cells):
    rnd = Lcg(seed)
    grid = [[rnd.frac() for _ in range(cells)] for _ in range(cells)]

    def at(u, v):  # u, v in [0, 1), wrapping
        x, y = u * cells, v * cells
        x0, y0 = int(x) % cells, int(y) % cells
        x1, y1 = (x0 + 1) % cells, (y0 + 1) % cells
        fx, fy = x - int(x), y - int(y)
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        top = grid[y0][x0] * (1 - fx) + grid[y0][x1] * fx
        bottom = grid[y1][x0] * (1 - fx) + grid[y1][x1] * fx
        return top * (1 - fy) + bottom * fy

    return at


def clouds(seed, base, alpha_scale):
    n1, n2 = value_noise(seed, 4), value_noise(seed + 1, 8)

    def pixel(x, y):
        v = 0.65 * n1(x / 64, y / 64) + 0.35 * n2(x / 64, y / 64)
        a = max(0, min(255, int((v - 0.35) * 2.2 * 255 * alpha_scale)))
        return base + (a,)

    return pixel


def stars(seed):
    rnd = Lcg(seed)
    points = {(rnd.next() % 64, rnd.next() % 64) for _ in range(40)}

    def pixel(x, y):
        if (x, y) in points:
            return (255, 255, 255, 255)
        return (10, 10, 40, 255)

    return pixel


def streak(x, y):
    d = abs(x - 31.5) / 32
    a = max(0, int((1 - d * 6) * 200 * (1 - y / 80)))
    return (200, 210, 230, a)


def ring(x, y):
    r = math.hypot(x - 31.5, y - 31.5) / 32
    a = max(0, int((1 - abs(r - 0.7) * 5) * 220))
    return (220, 230, 255, a)


def flake(x, y):
    r = math.hypot(x - 31.5, y - 31.5) / 32
    a = max(0, int((1 - r) * 255))
    return (255, 255, 255, a)


def dome(radius, skirt, rings=8, segments=16):
    """A half sphere of the radius opening downwards plus a ring below the horizon at -skirt;
    faces towards the centre. Engine axes (y up)."""
    verts = [(0.0, radius, 0.0)]
    for i in range(1, rings + 1):
        el = math.pi / 2 * (1 - i / rings)
        for s in range(segments):
            az = 2 * math.pi * s / segments
            verts.append((radius * math.cos(el) * math.cos(az), radius * math.sin(el),
                          radius * math.cos(el) * math.sin(az)))
    for s in range(segments):
        az = 2 * math.pi * s / segments
        verts.append((radius * math.cos(az), -skirt, radius * math.sin(az)))
    tris = []
    for s in range(segments):
        tris.append((0, 1 + (s + 1) % segments, 1 + s))
    for i in range(rings):
        a0, a1 = 1 + i * segments, 1 + (i + 1) * segments
        for s in range(segments):
            s1 = (s + 1) % segments
            tris.append((a0 + s, a0 + s1, a1 + s1))
            tris.append((a0 + s, a1 + s1, a1 + s))
    uvs = [(x / (2 * radius) + 0.5, z / (2 * radius) + 0.5) for x, y, z in verts]
    return verts, uvs, tris


def mesh3ds(name, material, texture, verts, uvs, tris):
    """One grey mesh object of a single material; uvs with v from the image's top."""
    materials = [(material, (150, 150, 150), (150, 150, 150), (0, 0, 0), texture)]
    return demo_mesh3ds(name, materials, verts, [(u, 1.0 - v) for u, v in uvs],
                        [(a, b, d, material) for a, b, d in tris])


def wav(seed, smooth, level):
    rnd = Lcg(seed)
    rate, n = 22050, 22050
    samples, last = bytearray(), 0.0
    for _ in range(n):
        last = last * smooth + (rnd.frac() * 2 - 1) * (1 - smooth)
        samples += struct.pack("<h", int(max(-1, min(1, last * level)) * 32767))
    header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
    return header + fmt + b"data" + struct.pack("<I", len(samples)) + bytes(samples)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    t = lambda name: os.path.join(TEXTURES, name)
    write(t("SKYDAY_LAYER1_A0.TGA"), targa32(64, clouds(11, (255, 255, 255), 1.0)))
    write(t("SKYDAY_DEMO_LAYER1_A0.TGA"), targa32(64, clouds(12, (255, 240, 220), 1.0)))
    write(t("SKYDAY_LAYER0_A0.TGA"), targa32(64, clouds(13, (235, 240, 255), 0.6)))
    write(t("SKYNIGHT_LAYER0_A0.TGA"), targa32(64, stars(14)))
    write(t("SKYNIGHT_LAYER1_A0.TGA"), targa32(64, clouds(15, (120, 120, 170), 0.8)))
    write(t("SKYRAINCLOUDS.TGA"), targa32(64, clouds(16, (110, 110, 120), 1.4)))
    write(t("SKYRAIN.TGA"), targa32(64, streak))
    write(t("SKYRAINSPLASH.TGA"), targa32(64, ring))
    write(t("SNOW.TGA"), targa32(64, flake))
    for i, (r, skirt) in enumerate(((100.0, 20.0), (90.0, 20.0), (80.0, 20.0)), start=1):
        v, uv, tr = dome(r, skirt)
        write(os.path.join(HERE, "SKYDOME_LAYER%d.3DS" % i), mesh3ds("DOME%d" % i, "SKYDOME%d" % i, None, v, uv, tr))
    v, uv, tr = dome(100.0, 30.0, rings=4)
    write(os.path.join(HERE, "SKYDOME_COLORLAYER.3DS"), mesh3ds("COLORLAYER", "SKYCOLORLAYER", None, v, uv, tr))
    write(os.path.join(SOUND, "rain_01.wav"), wav(21, 0.3, 0.5))
    write(os.path.join(SOUND, "snow_01.wav"), wav(22, 0.97, 0.6))
