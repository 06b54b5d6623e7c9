#!/usr/bin/env python3
"""Draws the textures of the inventory and container screens.

    python3 make_inventory_art.py

- INV_BACK.TGA, INV_BACK_CONTAINER.TGA, INV_BACK_PLUNDER.TGA, INV_BACK_STEAL.TGA,
  INV_BACK_BUY.TGA, INV_BACK_SELL.TGA: the grid's background (and the information panel's) by
  the screen's mode: dark translucent cloth, tinted brown (own inventory), green (a chest), grey
  (a body), blue (a victim's pockets), gold (buying) and red (selling);
- INV_TITLE.TGA: the plate behind the title, a darker band with a light rim;
- INV_SLOT.TGA, INV_SLOT_EQUIPPED.TGA, INV_SLOT_HIGHLIGHTED.TGA,
  INV_SLOT_EQUIPPED_HIGHLIGHTED.TGA: one cell of the grid with a thin frame, the equipped ones
  with a warm inner tint, the selected ones with a bright frame;
- INV_DESC.tga: the information panel before it takes the mode's background.
All are 32-bit uncompressed Targa files with alpha, top row first.
"""
import os

from make_particles import write_tga

HERE = os.path.dirname(os.path.abspath(__file__))


def background(tint):
    def pixel(x, y):
        weave = 6 if (x // 2 + y // 2) % 2 else 0
        edge = min(x, y, 63 - x, 63 - y)
        if edge == 0:
            return (10, 10, 10, 230)
        return tuple(min(255, c + weave) for c in tint) + (190,)
    return pixel


def cell(frame, inner):
    def pixel(x, y):
        edge = min(x, y, 31 - x, 31 - y)
        if edge <= 1:
            return frame + (255,)
        if edge == 2:
            return (20, 18, 16, 200)
        return inner + (110,)
    return pixel


def title(x, y):
    edge = min(x, y, 127 - x, 31 - y)
    if edge == 0:
        return (200, 180, 140, 255)
    return (40, 32, 24, 220)


BACKS = {
    "INV_BACK.TGA": (48, 36, 26),
    "INV_BACK_CONTAINER.TGA": (28, 46, 30),
    "INV_BACK_PLUNDER.TGA": (44, 44, 48),
    "INV_BACK_STEAL.TGA": (26, 32, 54),
    "INV_BACK_BUY.TGA": (60, 50, 20),
    "INV_BACK_SELL.TGA": (58, 24, 22),
}

if __name__ == "__main__":
    for name, tint in BACKS.items():
        write_tga(os.path.join(HERE, name), 64, 64, background(tint))
    write_tga(os.path.join(HERE, "INV_DESC.tga"), 64, 64, background((40, 40, 40)))
    write_tga(os.path.join(HERE, "INV_TITLE.TGA"), 128, 32, title)
    write_tga(os.path.join(HERE, "INV_SLOT.TGA"), 32, 32, cell((110, 96, 70), (30, 26, 22)))
    write_tga(os.path.join(HERE, "INV_SLOT_EQUIPPED.TGA"), 32, 32, cell((150, 110, 50), (90, 60, 20)))
    write_tga(os.path.join(HERE, "INV_SLOT_HIGHLIGHTED.TGA"), 32, 32, cell((250, 235, 180), (70, 62, 48)))
    write_tga(os.path.join(HERE, "INV_SLOT_EQUIPPED_HIGHLIGHTED.TGA"), 32, 32, cell((255, 220, 120), (120, 84, 30)))
