#!/usr/bin/env python3
"""Draws the sun, the moon and the lens flare sprites of the demo's sky, and the light that
shiny materials mirror.

    python3 make_sky_lights.py    writes UNSUN5.TGA, MOON.TGA, LENSFLARE_CORONA.TGA,
                                  LENSFLARE_GLOW.TGA, LENSFLARE_RING.TGA, LENSFLARE_HALO.TGA
                                  and ZFLARE1.TGA (the engine's default environment map)

All are drawn additively: a white-hot sun disc in a soft glow, a pale moon with a few darker
maria, a corona of thin rays, a soft glow, a thin ring and a faint filled halo for the flares
along the screen. Colour and alpha both fall off towards the rim, so the sprites fade into the
sky. 32-bit uncompressed Targa files, top row first.
"""
import math
import os

from make_particles import clamp, write_tga


def polar(size, x, y):
    c = (size - 1) / 2
    dx, dy = (x - c) / c, (y - c) / c
    return math.hypot(dx, dy), math.atan2(dy, dx)


def sun(x, y):
    r, _ = polar(64, x, y)
    disc = 1.0 if r < 0.18 else max(0.0, 1 - (r - 0.18) / 0.82) ** 3
    return (clamp(255 * disc), clamp(245 * disc), clamp(220 * disc), clamp(255 * disc))


def moon(x, y):
    r, _ = polar(64, x, y)
    if r > 0.9:
        edge = max(0.0, 1 - (r - 0.9) / 0.1)
    else:
        edge = 1.0
    maria = 1.0
    for cx, cy, rad in ((22, 24, 7), (38, 30, 9), (30, 44, 5)):
        if math.hypot(x - cx, y - cy) < rad:
            maria = 0.75
    v = 235 * maria * edge
    return (clamp(v), clamp(v), clamp(v * 1.05), clamp(255 * edge))


def corona(x, y):
    r, t = polar(64, x, y)
    rays = 0.5 + 0.5 * math.cos(t * 12) ** 8
    f = max(0.0, 1 - r) ** 1.5 * rays
    return (clamp(255 * f), clamp(240 * f), clamp(200 * f), clamp(255 * f))


def glow(x, y):
    r, _ = polar(32, x, y)
    f = max(0.0, 1 - r) ** 2
    return (clamp(255 * f), clamp(220 * f), clamp(170 * f), clamp(255 * f))


def ring(x, y):
    r, _ = polar(64, x, y)
    f = max(0.0, 1 - abs(r - 0.8) / 0.08)
    return (clamp(120 * f), clamp(200 * f), clamp(255 * f), clamp(255 * f))


def halo(x, y):
    r, _ = polar(32, x, y)
    f = 0.6 if r < 0.85 else max(0.0, 1 - (r - 0.85) / 0.15) * 0.6
    return (clamp(255 * f), clamp(170 * f), clamp(90 * f), clamp(255 * f))


def reflection(x, y):
    # a broad soft highlight, nearly white: metal takes its own colour from its texture
    r, _ = polar(64, x, y)
    f = 0.15 + 0.85 * max(0.0, 1 - r) ** 1.5
    return (clamp(255 * f), clamp(250 * f), clamp(240 * f), 255)


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    for name, size, f in (('UNSUN5.TGA', 64, sun), ('MOON.TGA', 64, moon),
                          ('LENSFLARE_CORONA.TGA', 64, corona), ('LENSFLARE_GLOW.TGA', 32, glow),
                          ('LENSFLARE_RING.TGA', 64, ring), ('LENSFLARE_HALO.TGA', 32, halo),
                          ('ZFLARE1.TGA', 64, reflection)):
        write_tga(os.path.join(here, name), size, size, f)
