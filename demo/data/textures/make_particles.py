#!/usr/bin/env python3
"""Draws the particle textures of the demo's particle script.

    python3 make_particles.py    writes DEMO_PFX_FIRE.TGA, DEMO_PFX_SMOKE.TGA, DEMO_PFX_SPARK.TGA,
                                 DEMO_PFX_TRAIL.TGA, DEMO_PFX_MARK.TGA, DEMO_DECAL.TGA and
                                 ZWEAPONTRAIL.TGA

Soft round blobs whose alpha falls off towards the rim (fire hotter in the core, smoke
mottled), a bright spark, a trail strip fading along its length, a scorch mark, a decal (a painted ring)
for the demo level, and the pale streak a swung weapon leaves (the engine's weapon trail). 32-bit uncompressed Targa files, top row first.
"""
import math
import os
import struct


def write_tga(path, width, height, pixel, alpha=True):
    """pixel(x, y) gives (r, g, b, a); without alpha a 24-bit file of (r, g, b): an opaque texture
    (the engine takes every 32-bit one for a texture with alpha, which opaque-only rays pass)."""
    header = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32 if alpha else 24,
                         0x28 if alpha else 0x20)
    body = bytearray()
    for y in range(height):
        for x in range(width):
            if alpha:
                r, g, b, a = pixel(x, y)
                body += bytes((b, g, r, a))
            else:
                r, g, b = pixel(x, y)
                body += bytes((b, g, r))
    with open(path, 'wb') as f:
        f.write(header + body)


def radial(size, x, y):
    c = (size - 1) / 2
    return min(1.0, math.hypot(x - c, y - c) / c)


def clamp(v):
    return max(0, min(255, int(round(v))))


def fire(x, y):
    r = radial(32, x, y)
    a = (1 - r) ** 1.5
    return (255, clamp(120 + 135 * (1 - r)), clamp(40 + 200 * (1 - r) ** 3), clamp(255 * a))


def smoke(x, y):
    r = radial(32, x, y)
    n = 0.85 + 0.15 * math.sin(x * 0.9) * math.cos(y * 0.7)
    return (255, 255, 255, clamp(255 * (1 - r) ** 2 * n))


def spark(x, y):
    r = radial(16, x, y)
    return (255, 255, 255, clamp(255 * (1 - r) ** 0.8))


def trail(x, y):
    t = 1 - abs(x - 7.5) / 7.5
    return (255, 255, 255, clamp(255 * t))


def weapon_trail(x, y):
    t = 1 - abs(x - 7.5) / 7.5
    return (225, 232, 255, clamp(160 * t ** 1.5))


def mark(x, y):
    r = radial(32, x, y)
    return (30, 26, 22, clamp(220 * (1 - r) ** 0.6))


def decal(x, y):
    r = radial(64, x, y)
    ring = 1.0 if 0.55 < r < 0.8 else 0.0
    return (220, 180, 40, 255 if ring else 0)


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    for name, size, f in (('DEMO_PFX_FIRE.TGA', 32, fire), ('DEMO_PFX_SMOKE.TGA', 32, smoke),
                          ('DEMO_PFX_SPARK.TGA', 16, spark), ('DEMO_PFX_TRAIL.TGA', 16, trail),
                          ('DEMO_PFX_MARK.TGA', 32, mark), ('DEMO_DECAL.TGA', 64, decal),
                          ('ZWEAPONTRAIL.TGA', 16, weapon_trail)):
        write_tga(os.path.join(here, name), size, size, f)
