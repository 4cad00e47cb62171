#!/usr/bin/env python3
"""Draws the demo town's art: the master palette, the title backdrop, the
tileset and the walkabout sprite sets. Only the standard library is used;
every pixel is one of the 256 palette colours. Run it from anywhere:
    python3 games/demo/art/makeart.py
"""
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def writepng(name, w, h, pixels, alpha=False):
    """pixels: rows of (r, g, b) or (r, g, b, a) tuples."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for p in row:
            raw.extend(p[:4] if alpha else p[:3])
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    head = struct.pack(">IIBBBBB", w, h, 8, 6 if alpha else 2, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# ------------------------------------------------------------ the palette
# 16 families of 16 shades, dark to light. Family 0 is grey; the others are
# hues chosen for a town: greens, browns, blues, reds, skin and stone.
FAMILIES = [
    (128, 128, 128), (60, 150, 60), (110, 170, 50), (130, 90, 50), (170, 130, 80),
    (50, 90, 170), (60, 150, 200), (170, 50, 40), (200, 90, 60), (230, 180, 140),
    (150, 140, 120), (210, 190, 60), (140, 60, 150), (220, 120, 170), (90, 110, 90), (240, 240, 230),
]


def shade(base, s):
    # s 0..15: from near black through the base colour to near white.
    t = s / 15.0
    if t < 0.6:
        k = t / 0.6
        return tuple(int(c * (0.1 + 0.9 * k)) for c in base)
    k = (t - 0.6) / 0.4
    return tuple(int(c + (255 - c) * 0.75 * k) for c in base)


PALETTE = [shade(FAMILIES[f], s) for f in range(16) for s in range(16)]
PALETTE[0] = (0, 0, 0)


def col(family, s):
    return PALETTE[16 * family + s]


GREY, GREEN, LEAF, BROWN, WOOD, BLUE, SKY, RED, ROOF, SKIN, STONE, GOLD, PURPLE, PINK, MOSS, WHITE = range(16)


def palettepng():
    rows = [[PALETTE[16 * (y // 8) + x // 8] for x in range(128)] for y in range(128)]
    writepng("palette.png", 128, 128, rows)


# ------------------------------------------------------------ tileset
class Sheet:
    def __init__(self, w, h, fill=(0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[fill for _ in range(w)] for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x, y, w, h, c):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.put(i, j, c)


def tile(sheet, t):
    return (20 * (t % 16), 20 * (t // 16))


def grass(s, ox, oy, rnd):
    for y in range(20):
        for x in range(20):
            s.put(ox + x, oy + y, col(GREEN, rnd.choice((7, 8, 8, 9))))
    for _ in range(6):
        x, y = rnd.randrange(20), rnd.randrange(18)
        s.put(ox + x, oy + y, col(LEAF, 11))
        s.put(ox + x, oy + y + 1, col(GREEN, 6))


def water(s, ox, oy, phase):
    for y in range(20):
        for x in range(20):
            wave = (x + 2 * y + 5 * phase) % 10
            s.put(ox + x, oy + y, col(BLUE, 8 if wave < 6 else 9) if wave != 0 else col(SKY, 12))


def drawtileset():
    s = Sheet(320, 200)
    rnd = random.Random(4)
    # 0 stays empty (colour 0): upper layers show nothing there.
    ox, oy = tile(s, 1); grass(s, ox, oy, rnd)                      # 1 grass
    ox, oy = tile(s, 2)                                               # 2 path
    for y in range(20):
        for x in range(20):
            s.put(ox + x, oy + y, col(WOOD, rnd.choice((9, 10, 10, 11))))
    ox, oy = tile(s, 3); water(s, ox, oy, 0)                          # 3 still water
    ox, oy = tile(s, 4)                                               # 4 stone wall
    for y in range(20):
        for x in range(20):
            brick = ((x + (10 if (y // 5) % 2 else 0)) % 10 == 0) or y % 5 == 0
            s.put(ox + x, oy + y, col(STONE, 5 if brick else rnd.choice((8, 9))))
    ox, oy = tile(s, 5)                                               # 5 house wall (timber)
    for y in range(20):
        for x in range(20):
            beam = x in (0, 19) or y in (0, 10)
            s.put(ox + x, oy + y, col(BROWN, 5) if beam else col(WHITE, 9 + (x + y) % 2))
    ox, oy = tile(s, 6)                                               # 6 door
    s.rect(ox, oy, 20, 20, col(WHITE, 9))
    s.rect(ox + 4, oy + 3, 12, 17, col(BROWN, 6))
    for y in range(3, 20, 4):
        s.rect(ox + 4, oy + y, 12, 1, col(BROWN, 4))
    s.put(ox + 13, oy + 12, col(GOLD, 12))
    ox, oy = tile(s, 7)                                               # 7 tree (transparent edges)
    for y in range(20):
        for x in range(20):
            d = (x - 9.5) ** 2 + (y - 8) ** 2
            if d < 70:
                s.put(ox + x, oy + y, col(GREEN, 5 + (3 if (x * 7 + y * 3) % 5 == 0 else 0) - (1 if d > 45 else 0)))
    s.rect(ox + 8, oy + 15, 4, 5, col(BROWN, 6))
    ox, oy = tile(s, 8); grass(s, ox, oy, rnd)                      # 8 flowers on grass
    for fx, fy, c in ((4, 5, RED), (13, 3, GOLD), (8, 12, PINK), (15, 14, WHITE), (3, 15, PURPLE)):
        for dx, dy in ((0, -1), (-1, 0), (1, 0), (0, 1)):
            s.put(ox + fx + dx, oy + fy + dy, col(c, 11))
        s.put(ox + fx, oy + fy, col(GOLD, 14))
    for t, edge in ((9, None), (10, "low")):                         # 9 roof, 10 roof eave
        ox, oy = tile(s, t)
        for y in range(20):
            for x in range(20):
                row = y % 5
                s.put(ox + x, oy + y, col(ROOF, 6 if row == 4 else 8 + ((x // 5 + y // 5) % 2)))
        if edge == "low":
            s.rect(ox, oy + 16, 20, 4, col(BROWN, 4))
    ox, oy = tile(s, 11)                                              # 11 fence (transparent)
    s.rect(ox, oy + 8, 20, 2, col(WOOD, 7))
    s.rect(ox, oy + 14, 20, 2, col(WOOD, 7))
    for x in (2, 17):
        s.rect(ox + x, oy + 5, 2, 13, col(WOOD, 6))
    ox, oy = tile(s, 12)                                              # 12 window wall
    for y in range(20):
        for x in range(20):
            beam = x in (0, 19) or y in (0, 19)
            s.put(ox + x, oy + y, col(BROWN, 5) if beam else col(WHITE, 9))
    s.rect(ox + 5, oy + 5, 10, 9, col(SKY, 11))
    s.rect(ox + 9, oy + 5, 2, 9, col(BROWN, 5))
    ox, oy = tile(s, 13)                                              # 13 plank bridge over water
    water(s, ox, oy, 0)
    for y in range(1, 19):
        s.rect(ox, oy + y, 20, 1, col(WOOD, 8 if y % 4 else 5))
    s.rect(ox, oy, 20, 1, col(BROWN, 3))
    s.rect(ox, oy + 19, 20, 1, col(BROWN, 3))
    for x in (2, 17):
        s.rect(ox + x, oy, 1, 20, col(BROWN, 4))
    # 112-115: four frames of moving water for the animated range at 160.
    for f in range(4):
        ox, oy = tile(s, 112 + f)
        water(s, ox, oy, f)
    # Tiles left unused get a faint grid so a wrong tile number shows.
    for t in range(14, 160):
        if 112 <= t < 116:
            continue
        ox, oy = tile(s, t)
        s.rect(ox, oy, 20, 1, col(GREY, 3))
        s.rect(ox, oy, 1, 20, col(GREY, 3))
    writepng("tileset.png", 320, 200, s.px)


# ------------------------------------------------------------ title
def drawtitle():
    s = Sheet(320, 200)
    for y in range(200):
        for x in range(320):
            if y < 120:
                s.put(x, y, col(SKY, 13 - y // 12))
            else:
                s.put(x, y, col(GREEN, 8 - (y - 120) // 20))
    rnd = random.Random(9)
    for hx in range(0, 320, 2):   # hills
        top = 110 + int(12 * __import__("math").sin(hx / 30.0)) + rnd.randrange(2)
        s.rect(hx, top, 2, 125 - top, col(MOSS, 7))
    for i, (hx, w) in enumerate(((60, 40), (120, 50), (200, 44))):   # roofs of a town
        s.rect(hx, 130, w, 30, col(WHITE, 9))
        for j in range(16):
            s.rect(hx - 4 + j, 114 + j, w + 8 - 2 * j, 1, col(ROOF, 8))
        s.rect(hx + w // 2 - 4, 146, 8, 14, col(BROWN, 6))
    # The name in big blocks, our own lettering: V E L D A N T E.
    glyphs = {
        "V": ["X...X", "X...X", "X...X", ".X.X.", "..X.."],
        "E": ["XXXXX", "X....", "XXXX.", "X....", "XXXXX"],
        "L": ["X....", "X....", "X....", "X....", "XXXXX"],
        "D": ["XXXX.", "X...X", "X...X", "X...X", "XXXX."],
        "A": [".XXX.", "X...X", "XXXXX", "X...X", "X...X"],
        "N": ["X...X", "XX..X", "X.X.X", "X..XX", "X...X"],
        "T": ["XXXXX", "..X..", "..X..", "..X..", "..X.."],
    }
    x0 = 160 - (8 * 36) // 2 + 4
    for i, ch in enumerate("VELDANTE"):
        for gy, row in enumerate(glyphs[ch]):
            for gx, c in enumerate(row):
                if c == "X":
                    s.rect(x0 + i * 36 + gx * 6 + 2, 32 + gy * 6 + 2, 6, 6, col(GREY, 2))
                    s.rect(x0 + i * 36 + gx * 6, 32 + gy * 6, 6, 6, col(GOLD, 12))
    writepng("title.png", 320, 200, s.px)


# ------------------------------------------------------------ walkabouts
def walker(name, hair, tunic, legs, skin=(SKIN, 10)):
    """Eight 20x20 frames side by side: frame 2d + s is direction d (0 up,
    1 right, 2 down, 3 left) in step s. Transparent where alpha is 0."""
    clear = (0, 0, 0, 0)
    s = Sheet(160, 20, clear)
    def c(fam, sh):
        return col(fam, sh) + (255,)
    for d in range(4):
        for st in range(2):
            ox = 20 * (2 * d + st)
            s.rect(ox + 6, oy_head := 2, 8, 7, c(*skin))           # head
            s.rect(ox + 6, 1, 8, 3, c(*hair))                      # hair
            if d == 0:
                s.rect(ox + 6, 1, 8, 7, c(*hair))                  # back of the head
            elif d == 2:
                s.put(ox + 8, 5, c(GREY, 1)); s.put(ox + 11, 5, c(GREY, 1))
            elif d == 1:
                s.put(ox + 12, 5, c(GREY, 1)); s.rect(ox + 6, 1, 3, 6, c(*hair))
            else:
                s.put(ox + 7, 5, c(GREY, 1)); s.rect(ox + 11, 1, 3, 6, c(*hair))
            s.rect(ox + 5, 9, 10, 6, c(*tunic))                    # body
            s.rect(ox + 5, 14, 10, 1, c(BROWN, 4))                 # belt
            step = 1 if st else -1
            s.rect(ox + 6, 15, 3, 4 + (step if d % 2 == 0 else 0), c(*legs))
            s.rect(ox + 11, 15, 3, 4 - (step if d % 2 == 0 else 0), c(*legs))
            if d % 2 == 1:   # side view: one leg forward
                s.rect(ox + 6 + (2 if st else 0), 15, 3, 4, c(*legs))
            s.rect(ox + 3, 10 + (1 if st else 0), 2, 4, c(*skin))  # arms
            s.rect(ox + 15, 11 - (1 if st else 0), 2, 4, c(*skin))
    writepng(name, 160, 20, s.px, alpha=True)


def framesheet(name, draw):
    """Eight 20x20 frames as walker() lays them out, each drawn by
    draw(put, rect, d, st) with put/rect taking a (family, shade) colour."""
    clear = (0, 0, 0, 0)
    s = Sheet(160, 20, clear)
    for d in range(4):
        for st in range(2):
            ox = 20 * (2 * d + st)
            def put(x, y, c, ox=ox):
                if 0 <= x < 20 and 0 <= y < 20:
                    s.put(ox + x, y, col(*c) + (255,))
            def rect(x, y, w, h, c, put=put):
                for j in range(y, y + h):
                    for i in range(x, x + w):
                        put(i, j, c)
            draw(put, rect, d, st)
    writepng(name, 160, 20, s.px, alpha=True)


def boat(put, rect, d, st):
    # A rowing boat with a small sail, seen from above; the hull lies along
    # the direction it faces and bobs a pixel between the two steps.
    bob = st
    hull, rim, sail, mast = (BROWN, 6), (BROWN, 3), (WHITE, 13), (WOOD, 5)
    if d % 2 == 0:
        rect(6, 2 + bob, 8, 16, rim)
        rect(7, 3 + bob, 6, 14, hull)
        tip = 1 + bob if d == 0 else 18 + bob
        rect(8, tip, 4, 1, rim)
        rect(9, 9 + bob, 2, 2, mast)
        rect(4, 7 + bob, 12, 2, sail)
        rect(7, 13 + bob, 6, 1, rim)
    else:
        rect(2, 6 + bob, 16, 8, rim)
        rect(3, 7 + bob, 14, 6, hull)
        tip = 18 if d == 1 else 1
        rect(tip, 8 + bob, 1, 4, rim)
        rect(9, 9 + bob, 2, 2, mast)
        rect(7, 4 + bob, 2, 12, sail)
        rect(13, 7 + bob, 1, 6, rim)


def griffin(put, rect, d, st):
    # A golden griffin: lion body, eagle head and wide wings that beat
    # between the two steps.
    body, dark, wing, beak, eye = (GOLD, 9), (BROWN, 6), (WOOD, 12), (GOLD, 14), (GREY, 1)
    up = st == 0
    if d % 2 == 0:
        rect(7, 5, 6, 11, body)
        rect(8, 16, 4, 2, dark)                     # tail
        wy = 4 if up else 8
        rect(1, wy, 6, 5, wing); rect(13, wy, 6, 5, wing)
        rect(0, wy + 1, 1, 3, dark); rect(19, wy + 1, 1, 3, dark)
        if d == 2:
            rect(8, 2, 4, 4, (WHITE, 12))          # head towards us
            put(9, 3, eye); put(10, 3, eye)
            rect(9, 5, 2, 2, beak)
        else:
            rect(8, 1, 4, 4, (WHITE, 12))
    else:
        rect(4, 8, 12, 6, body)
        rect(5, 14, 2, 4, dark); rect(13, 14, 2, 4, dark)   # legs
        wy = 2 if up else 5
        rect(6, wy, 8, 5, wing)
        hx = 14 if d == 1 else 2
        rect(hx, 5, 4, 5, (WHITE, 12))
        put(hx + (2 if d == 1 else 1), 6, eye)
        bx = 18 if d == 1 else 1
        rect(bx, 7, 1, 2, beak)
        tx = 2 if d == 1 else 16
        rect(tx, 9, 2, 2, dark)


def dog(put, rect, d, st):
    # A small brown dog with a darker ear and a wagging tail.
    fur, dark, nose, tongue = (BROWN, 7), (BROWN, 4), (GREY, 1), (PINK, 10)
    leg = 1 if st else 0
    if d % 2 == 0:
        rect(7, 6, 6, 10, fur)
        rect(7, 15 + leg, 2, 3 - leg, dark); rect(11, 16 - leg, 2, 2 + leg, dark)
        if d == 2:
            rect(7, 3, 6, 5, fur)
            rect(6, 3, 1, 3, dark); rect(13, 3, 1, 3, dark)
            put(8, 5, nose); put(11, 5, nose); put(9, 7, nose); put(10, 7, nose)
            put(10, 8, tongue)
        else:
            rect(7, 4, 6, 4, fur)
            rect(6, 4, 1, 3, dark); rect(13, 4, 1, 3, dark)
            rect(9 + leg, 16, 2, 3, dark)          # tail
    else:
        rect(4, 9, 11, 5, fur)
        for x in (5, 12):
            rect(x + (leg if x == 5 else -leg), 14, 2, 4, dark)
        hx = 13 if d == 1 else 2
        rect(hx, 6, 5, 5, fur)
        rect(hx + (1 if d == 1 else 3), 5, 1, 3, dark)
        put(hx + (4 if d == 1 else 0), 8, nose)
        tx = 2 if d == 1 else 16
        rect(tx, 7 - leg, 2, 3, dark)


def signpost(put, rect, d, st):
    # A wooden post with a board; it looks the same from every side.
    post, board, edge, ink = (BROWN, 5), (WOOD, 11), (BROWN, 3), (GREY, 2)
    rect(9, 9, 2, 10, post)
    rect(2, 3, 16, 8, edge)
    rect(3, 4, 14, 6, board)
    for x in (5, 6, 8, 10, 11, 13):
        put(x, 6, ink)
    for x in (5, 7, 8, 9, 12, 14):
        put(x, 8, ink)


def palettetext():
    with open(os.path.join(HERE, "palette.txt"), "w") as f:
        f.write("# The master palette the demo art is drawn in (written by makeart.py).\n")
        for c in PALETTE:
            f.write("%d %d %d\n" % c)


def main():
    palettepng()
    palettetext()
    drawtileset()
    drawtitle()
    walker("hero.png", (GOLD, 9), (BLUE, 8), (BROWN, 5))
    walker("elder.png", (WHITE, 12), (PURPLE, 7), (GREY, 5))
    walker("child.png", (BROWN, 4), (RED, 9), (MOSS, 6))
    walker("merchant.png", (RED, 5), (GREEN, 8), (BROWN, 6))
    walker("boatman.png", (GREY, 4), (SKY, 9), (BLUE, 4))
    walker("keeper.png", (BROWN, 7), (GOLD, 8), (BROWN, 3))
    walker("bram.png", (BROWN, 3), (MOSS, 8), (GREY, 4))
    walker("cato.png", (GREY, 12), (PURPLE, 9), (BROWN, 5))
    walker("carpenter.png", (RED, 6), (WOOD, 9), (BLUE, 5))
    walker("hermit.png", (WHITE, 14), (GREEN, 5), (BROWN, 4))
    framesheet("boat.png", boat)
    framesheet("griffin.png", griffin)
    framesheet("dog.png", dog)
    framesheet("signpost.png", signpost)
    import battleart
    battleart.main()


if __name__ == "__main__":
    main()
