#!/usr/bin/env python3
"""Draws the program's artwork: the logo banner (logo.jpg, 129 x 39, and logo@2x.jpg, the
same drawing at twice the size for screens at 200 %), the program icon (MAINICON.ico,
32 x 32, 16 colours) and the same icon as bramblecourt.png for Linux desktops, with a
smooth 256 x 256 version of it (bramblecourt-256.png) for their larger views.

Run from this folder; needs ImageMagick's `convert` for the JPEG. The outputs are committed,
so a build never runs this."""

import struct
import subprocess
import zlib

SIZE = 32
# A 16-colour palette: index 0 is the (masked) background.
PALETTE = [
    (0, 0, 0), (64, 40, 8), (120, 80, 16), (176, 128, 24),
    (224, 176, 40), (248, 216, 96), (255, 240, 176), (255, 255, 255),
] + [(0, 0, 0)] * 8


def coin_pixel(x, y):
    """Palette index of one icon pixel: a gold coin with a rim and a raised bar."""
    dx, dy = x - 15.5, y - 15.5
    r2 = dx * dx + dy * dy
    if r2 > 15.2 ** 2:
        return 0
    if r2 > 13.6 ** 2:
        return 1  # dark outline
    if r2 > 11.5 ** 2:
        return 3 if dx + dy > 0 else 5  # rim, lit from the top left
    if abs(dx) < 2.5 and abs(dy) < 8:
        return 6 if dx < 0 else 4  # the bar across the middle
    if abs(dy) < 2 and abs(dx) < 6:
        return 6 if dy < 0 else 4
    return 4 if dx + dy > 4 else 5


def icon_pixels():
    return [[coin_pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]


def write_ico(path, pixels):
    rows = []
    for row in reversed(pixels):  # bitmaps run bottom-up
        packed = bytes((row[i] << 4) | row[i + 1] for i in range(0, SIZE, 2))
        rows.append(packed)
    xor = b"".join(rows)
    mask_rows = []
    for row in reversed(pixels):
        bits = 0
        for x, index in enumerate(row):
            if index == 0:
                bits |= 1 << (31 - x)
        mask_rows.append(struct.pack(">I", bits))
    mask = b"".join(mask_rows)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    with open(path, "wb") as out:
        out.write(directory + entry + image)


def write_png(path, pixels):
    raw = b""
    for row in pixels:
        raw += b"\0" + b"".join(
            bytes(PALETTE[i]) + (b"\0" if i == 0 else b"\xff") for i in row)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def write_large_icon(path, size, samples=4):
    """The icon's coin at SIZE x SIZE, each pixel the average of SAMPLES x SAMPLES points of
    the same 32 x 32 geometry, so the rim and bar stay sharp and the edge is smooth."""
    scale = SIZE / size
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            totals = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    # coin_pixel takes pixel indices; their centres sit at index + 0.5.
                    x = (px + (sx + 0.5) / samples) * scale - 0.5
                    y = (py + (sy + 0.5) / samples) * scale - 0.5
                    index = coin_pixel(x, y)
                    if index:
                        r, g, b = PALETTE[index]
                        totals[0] += r
                        totals[1] += g
                        totals[2] += b
                        totals[3] += 1
            covered = totals[3]
            if covered:
                row += bytes(round(c / covered) for c in totals[:3])
            else:
                row += b"\0\0\0"
            row.append(round(255 * covered / (samples * samples)))
        rows.append(bytes(row))
    write_rgba_png(path, size, rows)


def write_rgba_png(path, size, rows):
    """A square 8-bit RGBA PNG from rows of packed RGBA bytes."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def write_logo(path, scale=1):
    """The banner drawn afresh at `scale` times its size, so that each copy is sharp."""
    subprocess.run([
        "convert", "-size", f"{129 * scale}x{39 * scale}", "gradient:#232a3a-#10131c",
        "-font", "DejaVu-Sans-Bold", "-pointsize", str(24 * scale), "-fill", "#f4e7b8",
        "-gravity", "center", "-annotate", f"+0+{scale}", "GOLD",
        "-colorspace", "sRGB", "-type", "TrueColor", "-interlace", "none",
        "-sampling-factor", "2x2", "-strip", "-quality", "80", "jpeg:" + path,
    ], check=True)


if __name__ == "__main__":
    pixels = icon_pixels()
    write_ico("MAINICON.ico", pixels)
    write_png("bramblecourt.png", pixels)
    write_logo("logo.jpg")
    write_logo("logo@2x.jpg", 2)
    write_large_icon("bramblecourt-256.png", 256)
