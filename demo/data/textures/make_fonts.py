#!/usr/bin/env python3
"""Draws the demo fonts as font textures: a grid of 16 x 14 cells, one pixel of grid colour
around every cell (dark, see-through), the characters 32 to 255 row by row, light glyphs with a
dark edge one pixel wide on black (the edge keeps a glyph readable over the sky as over a dark
menu).

    python3 make_fonts.py            writes FONT_DEFAULT.TGA (twice the size: 20 pixels high
                                     with its edge) and FONT_SMALL.TGA (one and a half times:
                                     15 pixels high)

The engine measures the glyphs and writes the font data files itself on first use (the edge is
dark grey, not black, so that it counts as part of the glyph). Every glyph is designed on 9 rows:
capitals on rows 0-6, small letters on rows 2-6 with descenders on rows 7-8.
"""
import os
import struct

# The grid is dark and see-through, so that the filtering of the glyphs' outer texels does not
# bleed its colour into them (the engine tells the grid by its colour alone).
GRID = (8, 0, 8)
WHITE = (255, 255, 255, 255)
EDGE = (24, 20, 16, 255)

G = {}


def glyph(chars, *rows):
    for c in chars:
        G[c] = rows


# Rows are listed top to bottom; '#' is ink. Missing rows at the bottom are blank.
glyph('!', '#', '#', '#', '#', '#', '.', '#')
glyph('"', '#.#', '#.#')
glyph('#', '.#.#.', '#####', '.#.#.', '.#.#.', '.#.#.', '#####', '.#.#.')
glyph('$', '..#..', '.####', '#.#..', '.###.', '..#.#', '####.', '..#..')
glyph('%', '##..#', '##.#.', '..#..', '.#...', '#..##', '...##', '.....')
glyph('&', '.##..', '#..#.', '.##..', '.#...', '#.#.#', '#..#.', '.##.#')
glyph("'", '#', '#')
glyph('(', '.#', '#.', '#.', '#.', '#.', '#.', '.#')
glyph(')', '#.', '.#', '.#', '.#', '.#', '.#', '#.')
glyph('*', '.....', '#.#.#', '.###.', '#####', '.###.', '#.#.#')
glyph('+', '.....', '..#..', '..#..', '#####', '..#..', '..#..')
glyph(',', '..', '..', '..', '..', '..', '.#', '.#', '#.')
glyph('-', '....', '....', '....', '####')
glyph('.', '.', '.', '.', '.', '.', '.', '#')
glyph('/', '....#', '...#.', '...#.', '..#..', '.#...', '.#...', '#....')
glyph('0', '.###.', '#...#', '#..##', '#.#.#', '##..#', '#...#', '.###.')
glyph('1', '.#.', '##.', '.#.', '.#.', '.#.', '.#.', '###')
glyph('2', '.###.', '#...#', '....#', '...#.', '..#..', '.#...', '#####')
glyph('3', '####.', '....#', '....#', '.###.', '....#', '....#', '####.')
glyph('4', '...#.', '..##.', '.#.#.', '#..#.', '#####', '...#.', '...#.')
glyph('5', '#####', '#....', '####.', '....#', '....#', '#...#', '.###.')
glyph('6', '.###.', '#....', '#....', '####.', '#...#', '#...#', '.###.')
glyph('7', '#####', '....#', '...#.', '..#..', '.#...', '.#...', '.#...')
glyph('8', '.###.', '#...#', '#...#', '.###.', '#...#', '#...#', '.###.')
glyph('9', '.###.', '#...#', '#...#', '.####', '....#', '....#', '.###.')
glyph(':', '.', '.', '#', '.', '.', '.', '#')
glyph(';', '..', '..', '.#', '..', '..', '.#', '.#', '#.')
glyph('<', '...#', '..#.', '.#..', '#...', '.#..', '..#.', '...#')
glyph('=', '....', '....', '####', '....', '####')
glyph('>', '#...', '.#..', '..#.', '...#', '..#.', '.#..', '#...')
glyph('?', '.###.', '#...#', '....#', '...#.', '..#..', '.....', '..#..')
glyph('@', '.###.', '#...#', '#.###', '#.#.#', '#.###', '#....', '.###.')
glyph('A', '.###.', '#...#', '#...#', '#####', '#...#', '#...#', '#...#')
glyph('B', '####.', '#...#', '#...#', '####.', '#...#', '#...#', '####.')
glyph('C', '.###.', '#...#', '#....', '#....', '#....', '#...#', '.###.')
glyph('D', '####.', '#...#', '#...#', '#...#', '#...#', '#...#', '####.')
glyph('E', '#####', '#....', '#....', '####.', '#....', '#....', '#####')
glyph('F', '#####', '#....', '#....', '####.', '#....', '#....', '#....')
glyph('G', '.###.', '#...#', '#....', '#.###', '#...#', '#...#', '.####')
glyph('H', '#...#', '#...#', '#...#', '#####', '#...#', '#...#', '#...#')
glyph('I', '###', '.#.', '.#.', '.#.', '.#.', '.#.', '###')
glyph('J', '..###', '...#.', '...#.', '...#.', '...#.', '#..#.', '.##..')
glyph('K', '#...#', '#..#.', '#.#..', '##...', '#.#..', '#..#.', '#...#')
glyph('L', '#....', '#....', '#....', '#....', '#....', '#....', '#####')
glyph('M', '#...#', '##.##', '#.#.#', '#.#.#', '#...#', '#...#', '#...#')
glyph('N', '#...#', '##..#', '#.#.#', '#..##', '#...#', '#...#', '#...#')
glyph('O', '.###.', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.')
glyph('P', '####.', '#...#', '#...#', '####.', '#....', '#....', '#....')
glyph('Q', '.###.', '#...#', '#...#', '#...#', '#.#.#', '#..#.', '.##.#')
glyph('R', '####.', '#...#', '#...#', '####.', '#.#..', '#..#.', '#...#')
glyph('S', '.####', '#....', '#....', '.###.', '....#', '....#', '####.')
glyph('T', '#####', '..#..', '..#..', '..#..', '..#..', '..#..', '..#..')
glyph('U', '#...#', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.')
glyph('V', '#...#', '#...#', '#...#', '#...#', '#...#', '.#.#.', '..#..')
glyph('W', '#...#', '#...#', '#...#', '#.#.#', '#.#.#', '#.#.#', '.#.#.')
glyph('X', '#...#', '#...#', '.#.#.', '..#..', '.#.#.', '#...#', '#...#')
glyph('Y', '#...#', '#...#', '.#.#.', '..#..', '..#..', '..#..', '..#..')
glyph('Z', '#####', '....#', '...#.', '..#..', '.#...', '#....', '#####')
glyph('[', '##', '#.', '#.', '#.', '#.', '#.', '##')
glyph('\\', '#....', '.#...', '.#...', '..#..', '...#.', '...#.', '....#')
glyph(']', '##', '.#', '.#', '.#', '.#', '.#', '##')
glyph('^', '..#..', '.#.#.', '#...#')
glyph('_', '.....', '.....', '.....', '.....', '.....', '.....', '.....', '#####')
glyph('`', '#.', '.#')
glyph('a', '....', '....', '.##.', '...#', '.###', '#..#', '.###')
glyph('b', '#...', '#...', '###.', '#..#', '#..#', '#..#', '###.')
glyph('c', '...', '...', '.##', '#..', '#..', '#..', '.##')
glyph('d', '...#', '...#', '.###', '#..#', '#..#', '#..#', '.###')
glyph('e', '....', '....', '.##.', '#..#', '####', '#...', '.###')
glyph('f', '.##', '#..', '###', '#..', '#..', '#..', '#..')
glyph('g', '....', '....', '.###', '#..#', '#..#', '#..#', '.###', '...#', '.##.')
glyph('h', '#...', '#...', '###.', '#..#', '#..#', '#..#', '#..#')
glyph('i', '#', '.', '#', '#', '#', '#', '#')
glyph('j', '.#', '..', '.#', '.#', '.#', '.#', '.#', '.#', '#.')
glyph('k', '#...', '#...', '#..#', '#.#.', '##..', '#.#.', '#..#')
glyph('l', '#.', '#.', '#.', '#.', '#.', '#.', '.#')
glyph('m', '.....', '.....', '##.#.', '#.#.#', '#.#.#', '#.#.#', '#.#.#')
glyph('n', '....', '....', '###.', '#..#', '#..#', '#..#', '#..#')
glyph('o', '....', '....', '.##.', '#..#', '#..#', '#..#', '.##.')
glyph('p', '....', '....', '###.', '#..#', '#..#', '#..#', '###.', '#...', '#...')
glyph('q', '....', '....', '.###', '#..#', '#..#', '#..#', '.###', '...#', '...#')
glyph('r', '...', '...', '#.#', '##.', '#..', '#..', '#..')
glyph('s', '....', '....', '.###', '#...', '.##.', '...#', '###.')
glyph('t', '.#.', '.#.', '###', '.#.', '.#.', '.#.', '..#')
glyph('u', '....', '....', '#..#', '#..#', '#..#', '#..#', '.###')
glyph('v', '.....', '.....', '#...#', '#...#', '#...#', '.#.#.', '..#..')
glyph('w', '.....', '.....', '#...#', '#...#', '#.#.#', '#.#.#', '.#.#.')
glyph('x', '....', '....', '#..#', '#..#', '.##.', '#..#', '#..#')
glyph('y', '....', '....', '#..#', '#..#', '#..#', '#..#', '.###', '...#', '.##.')
glyph('z', '....', '....', '####', '...#', '.##.', '#...', '####')
glyph('{', '..#', '.#.', '.#.', '#..', '.#.', '.#.', '..#')
glyph('|', '#', '#', '#', '#', '#', '#', '#', '#', '#')
glyph('}', '#..', '.#.', '.#.', '..#', '.#.', '.#.', '#..')
glyph('~', '.....', '.....', '.#...', '#.#.#', '...#.')
# The German letters of code page 1252: capitals with dots keep to rows 0-6.
glyph('\xc4', '#...#', '.###.', '#...#', '#...#', '#####', '#...#', '#...#')
glyph('\xd6', '#...#', '.###.', '#...#', '#...#', '#...#', '#...#', '.###.')
glyph('\xdc', '#...#', '.....', '#...#', '#...#', '#...#', '#...#', '.###.')
glyph('\xe4', '....', '#..#', '.##.', '...#', '.###', '#..#', '.###')
glyph('\xf6', '....', '#..#', '....', '.##.', '#..#', '#..#', '.##.')
glyph('\xfc', '....', '#..#', '....', '#..#', '#..#', '#..#', '.###')
glyph('\xdf', '.##.', '#..#', '#..#', '###.', '#..#', '#..#', '#.#.', '#...')

ROWS = 9
WIDEST = max(len(r) for rows in G.values() for r in rows)


def write_tga(path, width, height, pixels):
    """32-bit run-length Targa, top-down, pixels as (r, g, b, a) row by row."""
    head = struct.pack('<BBBHHBHHHHBB', 0, 0, 10, 0, 0, 0, 0, 0, width, height, 32, 0x28)
    body = bytearray()
    for y in range(height):  # packets never cross a row
        row = [bytes((b, g, r, a)) for r, g, b, a in pixels[y * width:(y + 1) * width]]
        x = 0
        while x < width:
            run = 1
            while x + run < width and run < 128 and row[x + run] == row[x]:
                run += 1
            if run > 1:
                body += bytes((0x80 | (run - 1),)) + row[x]
                x += run
                continue
            raw = 1
            while x + raw < width and raw < 128 and (x + raw + 1 >= width or row[x + raw] != row[x + raw + 1]):
                raw += 1
            body += bytes((raw - 1,)) + b''.join(row[x:x + raw])
            x += raw
    tmp = path + '.tmp~'
    with open(tmp, 'wb') as f:
        f.write(head + bytes(body))
    os.replace(tmp, path)


def _span(n, scale):
    """The pixels design pixel n covers at the scale (1.5 doubles every second one)."""
    return range(int(n * scale), int((n + 1) * scale))


def make_font(path, scale, tex_w, tex_h, ink=WHITE, edge=EDGE):
    """The font at a scale of the design (1, 1.5, 2 ...) in ink, each glyph ringed by edge."""
    # a column of air on the left, the edge on both sides and a design column of air on the right
    cell_w = int(WIDEST * scale) + int(scale) + 3
    cell_h = int(ROWS * scale) + 2
    cols, rows = 16, 14
    grid_w, grid_h = cols * (cell_w + 1) + 1, rows * (cell_h + 1) + 1
    assert grid_w <= tex_w and grid_h <= tex_h and grid_h > 50 and grid_w > 50
    img = [[(0, 0, 0, 0)] * tex_w for _ in range(tex_h)]
    for y in range(grid_h):
        for x in range(grid_w):
            if x % (cell_w + 1) == 0 or y % (cell_h + 1) == 0:
                img[y][x] = GRID + (0,)
    for k in range(cols * rows):
        art = G.get(chr(32 + k))
        if not art:
            continue
        left = 1 + (k % cols) * (cell_w + 1) + 2
        top = 1 + (k // cols) * (cell_h + 1) + 1
        dots = set()
        for ry, line in enumerate(art):
            for rx, dot in enumerate(line):
                if dot == '#':
                    dots.update((left + x, top + y) for y in _span(ry, scale) for x in _span(rx, scale))
        for x, y in dots:
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    if (x + dx, y + dy) not in dots:
                        img[y + dy][x + dx] = edge
        for x, y in dots:
            img[y][x] = ink
    write_tga(path, tex_w, tex_h, [p for row in img for p in row])

if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    make_font(os.path.join(here, 'FONT_DEFAULT.TGA'), 2, 512, 512)
    make_font(os.path.join(here, 'FONT_SMALL.TGA'), 1.5, 256, 256)
