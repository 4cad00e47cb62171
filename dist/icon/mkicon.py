#!/usr/bin/env python3
"""Draws the Veldante icons (48 x 48 RGBA PNG): a little tile map with a pond,
a house and a walking hero, as the player shows its games; and the same scene
on a page with a folded corner for the game archives' file type.

Run from anywhere: python3 dist/icon/mkicon.py (writes beside this script).
Only the standard library is used, so the output is the same on any machine.
"""
import os
import struct
import zlib

SIZE = 48
GRASS = [(64, 152, 64), (80, 170, 72)]
WATER = (48, 96, 200)
WAVE = (150, 190, 250)
WALL = (230, 214, 170)
ROOF = (190, 48, 40)
DOOR = (96, 56, 32)
SKIN = (250, 200, 160)
TUNIC = (40, 60, 160)
HAIR = (120, 70, 20)
EDGE = (24, 32, 40)
PAPER = (246, 246, 240)
FOLD = (200, 200, 192)


def blank():
    return [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]


def put(img, x, y, rgb, alpha=255):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        img[y][x] = (*rgb, alpha)


def box(img, x0, y0, x1, y1, rgb, inside=None):
    for y in range(y0, y1):
        for x in range(x0, x1):
            if inside is None or inside(x, y):
                put(img, x, y, rgb)


def scene(img, x0, y0, x1, y1):
    """Grass tiles of 6 pixels, a pond, a house and a hero within the area."""
    for y in range(y0, y1):
        for x in range(x0, x1):
            put(img, x, y, GRASS[((x - x0) // 6 + (y - y0) // 6) % 2])
    w, h = x1 - x0, y1 - y0
    # The pond in the lower left, with two wave marks.
    px, py = x0 + w // 10, y0 + h * 6 // 10
    box(img, px, py, px + w * 4 // 10, py + h * 3 // 10, WATER)
    for wx in (px + 3, px + 9):
        for k in range(3):
            put(img, wx + k, py + 4 + (k % 2), WAVE)
    # The house in the upper right: roof over walls with a door.
    hx, hy = x0 + w * 55 // 100, y0 + h * 15 // 100
    hw = w * 35 // 100
    for r in range(hw // 2):
        box(img, hx + hw // 2 - r - 1, hy + r, hx + hw // 2 + r + 1, hy + r + 1, ROOF)
    box(img, hx + 1, hy + hw // 2, hx + hw - 1, hy + hw // 2 + hw * 6 // 10, WALL)
    box(img, hx + hw // 2 - 2, hy + hw // 2 + hw * 6 // 10 - 6, hx + hw // 2 + 2, hy + hw // 2 + hw * 6 // 10, DOOR)
    # The hero in the middle, facing down.
    cx, cy = x0 + w * 45 // 100, y0 + h * 45 // 100
    box(img, cx - 2, cy, cx + 3, cy + 2, HAIR)
    box(img, cx - 2, cy + 2, cx + 3, cy + 5, SKIN)
    box(img, cx - 3, cy + 5, cx + 4, cy + 10, TUNIC)
    box(img, cx - 2, cy + 10, cx, cy + 12, EDGE)
    box(img, cx + 1, cy + 10, cx + 3, cy + 12, EDGE)


def frame(img, x0, y0, x1, y1, inside=None):
    for y in range(y0, y1):
        for x in range(x0, x1):
            if (x in (x0, x1 - 1) or y in (y0, y1 - 1)) and (inside is None or inside(x, y)):
                put(img, x, y, EDGE)


def appicon():
    img = blank()
    rounded = lambda x, y: not ((x < 3 or x > 44) and (y < 3 or y > 44) and
                                min(x, 47 - x) + min(y, 47 - y) < 3)
    box(img, 2, 2, 46, 46, EDGE, rounded)
    scene(img, 4, 4, 44, 44)
    return img


def fileicon():
    img = blank()
    cut = lambda x, y: not (x - 28 > y - 2)   # the folded top-right corner
    box(img, 6, 2, 42, 46, PAPER, cut)
    frame(img, 6, 2, 42, 46, cut)
    for k in range(14):
        put(img, 28 + k, 2 + k, EDGE)
    box(img, 29, 3, 42, 16, FOLD, lambda x, y: x - 28 <= y - 2 and x < 41 and y >= 3)
    scene(img, 10, 18, 38, 42)
    frame(img, 9, 17, 39, 43)
    return img


def png(img):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in img)
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, img in (("veldante.png", appicon()), ("veldante-mime.png", fileicon())):
        with open(os.path.join(here, name), "wb") as f:
            f.write(png(img))
