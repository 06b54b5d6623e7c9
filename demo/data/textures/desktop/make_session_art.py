#!/usr/bin/env python3
"""Draws the game session's desktop pictures.

    python3 make_session_art.py

LOADING.TGA (a new game's load screen), LOADING_DEMO_LEVEL.TGA and LOADING_DEMO_LEVEL2.TGA (the
load screens of a level change into the demo level and into its second level), SAVING.TGA (the save screen), the status bars' pictures
BAR_BACK.TGA, BAR_TEMPMAX.TGA, BAR_HEALTH.TGA, BAR_MISC.TGA (dive time) and BAR_MANA.TGA, and
the dialogue views' backgrounds DLG_CONVERSATION.TGA, DLG_AMBIENT.TGA, DLG_CHOICE.TGA and
DLG_NOISE.TGA. All are 32-bit Targa files as make_fonts.write_tga writes them.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import make_fonts  # noqa: E402
from make_desktop_art import mix, scene  # noqa: E402


def solid(w, h, colour, border=None):
    """A filled rectangle, optionally framed one pixel wide."""
    px = []
    for y in range(h):
        for x in range(w):
            edge = border and (x in (0, w - 1) or y in (0, h - 1))
            px.append(border if edge else colour)
    return px


def gradient(w, h, top, bottom):
    """A bar fill lighter at the top, as if lit from above."""
    return [mix(top, bottom, y / max(1, h - 1)) + (255,) for y in range(h) for _ in range(w)]


def panel(w, h, tint, alpha):
    """A dialogue background: a translucent dark panel with a thin light frame."""
    return solid(w, h, tint + (alpha,), (200, 180, 120, 255))


def write(name, w, h, pixels):
    make_fonts.write_tga(os.path.join(HERE, name), w, h, pixels)


if __name__ == '__main__':
    write('LOADING.TGA', 128, 128, [c + (255,) for c in scene(128, 128, 'LOADING', 2)])
    write('LOADING_DEMO_LEVEL.TGA', 128, 128, [c + (255,) for c in scene(128, 128, 'DEMO', 2, 'loading')])
    write('LOADING_DEMO_LEVEL2.TGA', 128, 128, [c + (255,) for c in scene(128, 128, 'TRACK', 2, 'loading')])
    write('SAVING.TGA', 64, 40, [c + (255,) for c in scene(64, 40, 'SAVING', 1)])
    write('BAR_BACK.TGA', 64, 8, solid(64, 8, (20, 16, 12, 200), (120, 100, 60, 255)))
    write('BAR_TEMPMAX.TGA', 32, 8, gradient(32, 8, (90, 90, 90), (50, 50, 50)))
    write('BAR_HEALTH.TGA', 32, 8, gradient(32, 8, (230, 60, 50), (120, 20, 20)))
    write('BAR_MISC.TGA', 32, 8, gradient(32, 8, (120, 200, 240), (30, 90, 150)))
    write('BAR_MANA.TGA', 32, 8, gradient(32, 8, (90, 110, 250), (30, 30, 140)))
    write('DLG_CONVERSATION.TGA', 32, 16, panel(32, 16, (10, 10, 20), 170))
    write('DLG_AMBIENT.TGA', 32, 16, panel(32, 16, (20, 16, 10), 120))
    write('DLG_CHOICE.TGA', 32, 16, panel(32, 16, (10, 20, 10), 190))
    write('DLG_NOISE.TGA', 32, 16, panel(32, 16, (20, 10, 10), 120))
