#!/usr/bin/env python3
"""Draws the demo's desktop art and the chapter fonts.

    python3 make_desktop_art.py

Here: STARTSCREEN.TGA (the start screen behind the out-game menu), SPLASH.TGA (the start-up
splash: 500 x 200, uncompressed 24-bit Targa, bottom row first, as the splash window reads it)
and VIDEOBACK.TGA (black behind a video). One folder up: the chapter fonts
FONT_OLD_20_WHITE.TGA and FONT_OLD_10_WHITE.TGA (glyphs and grid as make_fonts.py).
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TEXTURES = os.path.dirname(HERE)
sys.path.insert(0, TEXTURES)
import make_fonts  # noqa: E402
import make_menu_art  # noqa: E402

WHITE = (255, 255, 255, 255)


def mix(c0, c1, t):
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c0, c1))


def text_mask(text, scale):
    """Set of (x, y) ink pixels of the text in the demo glyphs, and its size."""
    ink, x = set(), 0
    for ch in text:
        art = make_fonts.G.get(ch, ())
        width = max((len(r) for r in art), default=3)
        for ry, line in enumerate(art):
            for rx, dot in enumerate(line):
                if dot == '#':
                    for sy in range(scale):
                        for sx in range(scale):
                            ink.add((x + rx * scale + sx, ry * scale + sy))
        x += (width + 1) * scale
    return ink, x, make_fonts.ROWS * scale


def scene(w, h, title, scale, subtitle=None):
    """Dusk sky over a dark hill line with the title centred in gold."""
    sky_top, sky_low, hill = (24, 20, 44), (120, 70, 50), (14, 12, 18)
    ink, tw, th = text_mask(title, scale)
    tx, ty = (w - tw) // 2, h // 3 - th // 2
    sub, sw, sh = text_mask(subtitle, max(1, scale // 3)) if subtitle else (set(), 0, 0)
    sx, sy = (w - sw) // 2, ty + th + scale * 2
    pixels = []
    for y in range(h):
        for x in range(w):
            ridge = int(h * 0.72 + h * 0.06 * ((x * 7919) % 97) / 97.0 - h * 0.04 * abs((2.0 * x / w) - 1.0))
            c = hill if y > ridge else mix(sky_top, sky_low, y / float(h))
            if (x - tx, y - ty) in ink:
                c = (255, 204, 72)
            elif (x - tx - scale // 2, y - ty - scale // 2) in ink:
                c = (0, 0, 0)
            if (x - sx, y - sy) in sub:
                c = (230, 230, 230)
            pixels.append(c)
    return pixels


def write_tga24(path, w, h, pixels):
    """Uncompressed 24-bit Targa, bottom row first."""
    head = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, w, h, 24, 0)
    body = bytearray()
    for y in range(h - 1, -1, -1):
        for r, g, b in pixels[y * w:(y + 1) * w]:
            body += bytes((b, g, r))
    tmp = path + '.tmp~'
    with open(tmp, 'wb') as f:
        f.write(head + bytes(body))
    os.replace(tmp, path)


if __name__ == '__main__':
    start = scene(256, 256, 'KORVAD II', 3)
    make_fonts.write_tga(os.path.join(HERE, 'STARTSCREEN.TGA'), 256, 256, [c + (255,) for c in start])
    write_tga24(os.path.join(HERE, 'SPLASH.TGA'), 500, 200, scene(500, 200, 'KORVAD II', 6, 'loading ...'))
    make_fonts.write_tga(os.path.join(HERE, 'VIDEOBACK.TGA'), 16, 16, [(0, 0, 0, 255)] * 256)
    make_menu_art.HERE = TEXTURES
    make_menu_art.font('FONT_OLD_20_WHITE.TGA', 2, 256, 512, WHITE)
    make_menu_art.font('FONT_OLD_10_WHITE.TGA', 1, 128, 256, WHITE)
