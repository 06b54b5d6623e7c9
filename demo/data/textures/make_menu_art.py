#!/usr/bin/env python3
"""Draws the demo's menu art: the menu fonts with their highlight twins, the backgrounds, the
list's scroll marks, the slider and the button pictures.

    python3 make_menu_art.py

Fonts (same glyphs and grid as make_fonts.py): FONT_MENU.TGA (white) and FONT_MENU_HI.TGA
(gold), FONT_SMALL_HI.TGA (gold twin of FONT_SMALL.TGA). A menu item names the plain font;
the engine finds the highlight font by inserting "_hi" before the extension.
Pictures: MENU_BACK.TGA (out of game), MENU_BACK_INGAME.TGA (see-through, over the game),
O.TGA and U.TGA (scroll marks up and down), MENU_SLIDER_BACK.TGA, MENU_SLIDER_POS.TGA,
MENU_BUTTON_ON.TGA and MENU_BUTTON_OFF.TGA.
All are 32-bit Targa files, top row first.
"""
import os

import make_fonts

HERE = os.path.dirname(os.path.abspath(__file__))
WHITE = (255, 255, 255, 255)
GOLD = (255, 204, 72, 255)


def font(name, scale, tex_w, tex_h, ink):
    make_fonts.make_font(os.path.join(HERE, name), scale, tex_w, tex_h, ink)


def picture(name, w, h, pixel):
    make_fonts.write_tga(os.path.join(HERE, name), w, h, [pixel(x, y) for y in range(h) for x in range(w)])


def mix(c0, c1, t):
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c0, c1))


def background(alpha):
    top, bottom = (38, 30, 46, alpha), (10, 8, 14, alpha)

    def pixel(x, y):
        edge = min(x, y, 255 - x, 255 - y)
        if edge < 3:
            return (150, 120, 70, 255)
        if edge < 5:
            return (60, 46, 30, 255)
        return mix(top, bottom, y / 255)
    return pixel


def arrow(up):
    def pixel(x, y):
        row = y if up else 15 - y
        half = row // 2
        if 3 <= row <= 12 and abs(x - 7.5) <= half + 0.5:
            return GOLD
        return (0, 0, 0, 0)
    return pixel


def slider_back(x, y):
    if 6 <= y <= 9:
        return (90, 80, 70, 255) if y < 8 else (40, 34, 30, 255)
    return (0, 0, 0, 0)


def slider_pos(x, y):
    d = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
    if d <= 7:
        return mix(GOLD, (120, 80, 20, 255), d / 7)
    return (0, 0, 0, 0)


def button(on):
    face = (70, 150, 70, 255) if on else (110, 40, 40, 255)

    def pixel(x, y):
        edge = min(x, y, 31 - x, 31 - y)
        if edge < 2:
            return (150, 120, 70, 255)
        if on and abs(x - y) <= 1 and 8 <= x <= 24:
            return WHITE
        if not on and (abs(x - y) <= 1 or abs(x + y - 31) <= 1) and 8 <= x <= 24:
            return WHITE
        return face
    return pixel


if __name__ == '__main__':
    font('FONT_MENU.TGA', 2, 512, 512, WHITE)
    font('FONT_MENU_HI.TGA', 2, 512, 512, GOLD)
    font('FONT_SMALL_HI.TGA', 1.5, 256, 256, GOLD)
    picture('MENU_BACK.TGA', 256, 256, background(235))
    picture('MENU_BACK_INGAME.TGA', 256, 256, background(150))
    picture('O.TGA', 16, 16, arrow(True))
    picture('U.TGA', 16, 16, arrow(False))
    picture('MENU_SLIDER_BACK.TGA', 64, 16, slider_back)
    picture('MENU_SLIDER_POS.TGA', 16, 16, slider_pos)
    picture('MENU_BUTTON_ON.TGA', 32, 32, button(True))
    picture('MENU_BUTTON_OFF.TGA', 32, 32, button(False))
