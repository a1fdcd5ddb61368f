#!/usr/bin/env python3
"""Draws Tovi's eight flower icons (16 x 16, 16-colour palette, with an AND mask) as .ico files.

The generated files are committed under resources/icons/, so a build never runs this; run it
again after changing the artwork:  tools/make_icons.py [--preview DIR]
--preview also writes each icon enlarged eight times as a .ppm picture for looking at.
"""
import argparse
import math
import os
import struct

SIZE = 16

# Palette entries the artwork uses (index 0 stays black: it is what transparent pixels hold).
PALETTE = {
    "outline_blue": (0x10, 0x28, 0x78),
    "petal_blue": (0x38, 0x70, 0xE8),
    "light_blue": (0x98, 0xC0, 0xFF),
    "outline_green": (0x0C, 0x50, 0x10),
    "petal_green": (0x28, 0xB0, 0x30),
    "light_green": (0x98, 0xE8, 0x88),
    "outline_red": (0x70, 0x08, 0x08),
    "petal_red": (0xD8, 0x28, 0x20),
    "light_red": (0xFF, 0x98, 0x88),
    "centre": (0xF8, 0xD8, 0x20),
    "white": (0xFF, 0xFF, 0xFF),
    "badge_edge": (0x20, 0x20, 0x20),
    "badge_fill": (0x18, 0x20, 0x60),
    "badge_red": (0xD0, 0x18, 0x18),
    "badge_amber": (0xE8, 0x88, 0x10),
}
NAMES = ["transparent"] + list(PALETTE)
INDEX = {name: i for i, name in enumerate(NAMES)}

# Five round petals around a round centre; a pixel belongs to what covers most of its 4 x 4
# samples, so the petals keep a dark seam between them.
CENTRE = 8.0
PETALS = 5
PETAL_DISTANCE = 4.6
PETAL_RADIUS = 3.0
CENTRE_RADIUS = 2.3


def petal_centres():
    for k in range(PETALS):
        angle = -math.pi / 2 + k * 2 * math.pi / PETALS
        yield CENTRE + PETAL_DISTANCE * math.cos(angle), CENTRE + PETAL_DISTANCE * math.sin(angle)


def part_at(px, py):
    """'centre', a petal number, or None for the point (px, py)."""
    if math.hypot(px - CENTRE, py - CENTRE) <= CENTRE_RADIUS:
        return "centre"
    best = None
    for k, (cx, cy) in enumerate(petal_centres()):
        d = math.hypot(px - cx, py - cy)
        if d <= PETAL_RADIUS and (best is None or d < best[0]):
            best = (d, k)
    return best and best[1]


def label(x, y):
    votes = {}
    for i in range(4):
        for j in range(4):
            part = part_at(x + (i + 0.5) / 4, y + (j + 0.5) / 4)
            votes[part] = votes.get(part, 0) + 1
    part, count = max(votes.items(), key=lambda kv: kv[1])
    if part is None and count < 10:  # mostly covered by something: take the largest other part
        part = max((kv for kv in votes.items() if kv[0] is not None), key=lambda kv: kv[1])[0]
    return part


def flower(colour):
    parts = [[label(x, y) for x in range(SIZE)] for y in range(SIZE)]
    centres = list(petal_centres())
    pixels = [["transparent"] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            part = parts[y][x]
            if part is None:
                continue
            if part == "centre":
                pixels[y][x] = "centre"
                continue
            neighbours = [parts[y + dy][x + dx] if 0 <= x + dx < SIZE and 0 <= y + dy < SIZE else None
                          for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))]
            if any(n is None or (n != part and n != "centre") for n in neighbours):
                pixels[y][x] = "outline_" + colour
                continue
            cx, cy = centres[part]
            lit = (x + 0.5 - cx) + (y + 0.5 - cy) < -1.0
            pixels[y][x] = ("light_" if lit else "petal_") + colour
    return pixels


def badge(pixels, left, top, rows, fill, margin, ink=None):
    """Draws a framed box with `rows` (strings, '#' = ink) inside `margin` pixels of fill; the
    ink is dark on white, white on the other fills, unless given."""
    width, height = len(rows[0]) + 2 + 2 * margin, len(rows) + 2 + 2 * margin
    for y in range(top, top + height):
        for x in range(left, left + width):
            border = y in (top, top + height - 1) or x in (left, left + width - 1)
            pixels[y][x] = "badge_edge" if border else fill
    ink = ink or ("badge_edge" if fill == "white" else "white")
    for j, row in enumerate(rows):
        for i, c in enumerate(row):
            if c == "#":
                pixels[top + 1 + margin + j][left + 1 + margin + i] = ink
    return pixels


DOTS = ["#.#.#"]
NA = ["#..#.###",
      "##.#.#.#",
      "#.##.###",
      "#..#.#.#",
      "#..#.#.#"]
BAR = ["#####"]          # do not disturb: a no-entry sign
HOURGLASS = ["###",      # occupied
             ".#.",
             "###"]
SMILE = [".#.#.",        # free for chat
         ".....",
         "#...#",
         ".###."]

# Resource id, file name, picture; the contact image list takes them in this order.
ICONS = [
    (16, "invisible.ico", lambda: flower("blue")),
    (17, "online.ico", lambda: flower("green")),
    (18, "offline.ico", lambda: flower("red")),
    (19, "away.ico", lambda: badge(flower("green"), 7, 11, DOTS, "white", 1)),
    (20, "not_available.ico", lambda: badge(flower("green"), 6, 9, NA, "badge_fill", 0)),
    (21, "do_not_disturb.ico", lambda: badge(flower("green"), 7, 11, BAR, "badge_red", 1)),
    (22, "occupied.ico", lambda: badge(flower("green"), 9, 9, HOURGLASS, "badge_amber", 1, ink="badge_edge")),
    (23, "free_for_chat.ico", lambda: badge(flower("green"), 7, 8, SMILE, "white", 1)),
]


def ico_bytes(pixels):
    """One-image .ico: header, directory entry, BITMAPINFOHEADER (double height), the 16-entry
    palette (index 0, black, is what transparent pixels hold, then the colours in PALETTE's
    order), 4-bit colour rows and 1-bit mask rows, both bottom-up, rows padded to 4 bytes.
    Sixteen colours are all the artwork has, so every icon is drawn exactly, in a quarter of
    the room a 256-colour palette takes."""
    colours = [(0, 0, 0)] + list(PALETTE.values())
    assert len(colours) <= 16, "a 4-bit icon holds 16 colours"
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    palette += b"\0" * (16 * 4 - len(palette))
    colour = b""
    for row in reversed(pixels):
        colour += bytes(INDEX[row[x]] << 4 | INDEX[row[x + 1]] for x in range(0, SIZE, 2))
    mask = b""
    for row in reversed(pixels):
        bits = 0
        for p in row:
            bits = (bits << 1) | (p == "transparent")
        mask += struct.pack(">H", bits) + b"\0\0"
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0, len(colour) + len(mask), 0, 0, 16, 0)
    image = header + palette + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 22)
    return directory + image


def ppm_bytes(pixels, scale=8, background=(0xC0, 0xC0, 0xC0)):
    rgb = dict(PALETTE, transparent=background)
    out = bytearray(b"P6 %d %d 255\n" % (SIZE * scale, SIZE * scale))
    for row in pixels:
        line = b"".join(bytes(rgb[p]) * scale for p in row)
        out += line * scale
    return bytes(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--out", default=os.path.join(here, "..", "resources", "icons"))
    parser.add_argument("--preview", help="folder for enlarged .ppm pictures")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for _, name, draw in ICONS:
        pixels = draw()
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(ico_bytes(pixels))
        if args.preview:
            os.makedirs(args.preview, exist_ok=True)
            with open(os.path.join(args.preview, name.replace(".ico", ".ppm")), "wb") as f:
                f.write(ppm_bytes(pixels))


if __name__ == "__main__":
    main()
