"""Reads a screen dump of xwd (ZPixmap, 24 or 32 bits per pixel) into rows of (r, g, b) and
writes it as a PNG for a person to look at."""

import struct
import zlib


def read(path, first=0, last=None):
    """(width, height, rows): rows[y][x] = (r, g, b); only the rows first to last (exclusive) are
    decoded, the others are empty."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 100:
        raise ValueError("%s: not a screen dump" % path)
    fields = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, ncolors = fields[14], fields[15], fields[16], fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("%s: unsupported dump (format %d, %d bits)" % (path, pixmap_format, bits_per_pixel))
    start = header_size + ncolors * 12
    if start + bytes_per_line * height > len(data):
        raise ValueError("%s: truncated" % path)
    step = bits_per_pixel // 8

    def shift(mask):
        s = 0
        while mask and not mask & 1:
            mask >>= 1
            s += 1
        return s

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    # the common dump (least significant byte first, a byte per channel): its channels by slicing
    plain = byte_order == 0 and (red_mask, green_mask, blue_mask) == (0xFF0000, 0xFF00, 0xFF)
    rows = []
    for y in range(height):
        if y < first or (last is not None and y >= last):
            rows.append([])
            continue
        line = data[start + y * bytes_per_line: start + y * bytes_per_line + width * step]
        if plain:
            rows.append(list(zip(line[2::step], line[1::step], line[0::step])))
            continue
        row = []
        for x in range(width):
            px = line[x * step: x * step + step]
            v = int.from_bytes(px, "little" if byte_order == 0 else "big")
            row.append(((v & red_mask) >> rs, (v & green_mask) >> gs, (v & blue_mask) >> bs))
        rows.append(row)
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    import sys
    w, h, r = read(sys.argv[1])
    write_png(sys.argv[2], w, h, r)
