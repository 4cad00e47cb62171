"""The demo's battle art: the field backdrop, the heroes' battle frames, the
enemies, a sword and the attack pictures. Called by makeart.py; uses its
palette and PNG writer, and only the standard library."""
import math
import random

import makeart as M
from makeart import col, GREY, GREEN, LEAF, BROWN, WOOD, BLUE, SKY, RED, ROOF, SKIN, STONE, GOLD, PURPLE, PINK, MOSS, WHITE

CLEAR = (0, 0, 0, 0)


class Frames:
    """n frames of w x h side by side; drawing is relative to frame f."""
    def __init__(self, w, h, n):
        self.w, self.h, self.n = w, h, n
        self.s = M.Sheet(w * n, h, CLEAR)

    def put(self, f, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.s.put(f * self.w + x, y, col(*c) + (255,))

    def rect(self, f, x, y, w, h, c):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.put(f, i, j, c)

    def disc(self, f, cx, cy, r, c):
        for j in range(int(cy - r), int(cy + r) + 1):
            for i in range(int(cx - r), int(cx + r) + 1):
                if (i - cx) ** 2 + (j - cy) ** 2 <= r * r:
                    self.put(f, i, j, c)

    def save(self, name):
        M.writepng(name, self.w * self.n, self.h, self.s.px, alpha=True)


def backdrop():
    s = M.Sheet(320, 200)
    rnd = random.Random(4)
    for y in range(200):
        for x in range(320):
            if y < 90:
                s.put(x, y, col(SKY, 13 - y // 15))
            else:
                s.put(x, y, col(GREEN, rnd.choice((6, 7, 7, 8))))
    for hx in range(0, 320, 2):
        top = 78 + int(8 * math.sin(hx / 24.0))
        s.rect(hx, top, 2, 92 - top, col(MOSS, 6))
    for _ in range(60):   # tufts of grass
        x, y = rnd.randrange(320), rnd.randrange(100, 195)
        s.rect(x, y, 1, 3, col(LEAF, 10))
        s.rect(x + 2, y + 1, 1, 2, col(LEAF, 9))
    M.writepng("battlefield.png", 320, 200, s.px)


def hero(name, hair, tunic, legs, holds):
    """Eight 32 x 40 frames: stand, step, two swings, cast, hurt, weak, down."""
    fr = Frames(32, 40, 8)
    skin = (SKIN, 10)
    for f in range(8):
        if f == 7:   # lying down
            fr.rect(f, 2, 30, 8, 7, skin)
            fr.rect(f, 2, 29, 8, 3, hair)
            fr.rect(f, 10, 30, 12, 7, tunic)
            fr.rect(f, 22, 32, 8, 4, legs)
            continue
        lean = {5: 3, 6: 2}.get(f, 0)
        drop = 3 if f == 6 else 0
        hx = 11 + lean
        fr.rect(f, hx, 4 + drop, 10, 9, skin)              # head
        fr.rect(f, hx, 3 + drop, 10, 3, hair)
        fr.rect(f, hx, 3 + drop, 3, 8, hair)               # facing left: hair at the back is right
        fr.put(f, hx + 2, 8 + drop, (GREY, 1))             # eye
        fr.rect(f, 9 + lean, 13 + drop, 14, 13, tunic)     # body
        fr.rect(f, 9 + lean, 24 + drop, 14, 2, (BROWN, 4))
        step = 2 if f == 1 else 0
        fr.rect(f, 10 + step, 26, 5, 13 - drop // 2, legs)
        fr.rect(f, 17 - step, 26, 5, 13 - drop // 2, legs)
        if f in (2, 3):   # arm forward with the weapon hand
            fr.rect(f, 3 if f == 3 else 5, 15 if f == 3 else 12, 7, 3, skin)
        elif f == 4:      # both arms up to cast
            fr.rect(f, 7, 5, 3, 9, skin)
            fr.rect(f, 22, 5, 3, 9, skin)
            fr.disc(f, 8, 3, 2, holds)
        else:
            fr.rect(f, 7 + lean, 15 + drop, 3, 8, skin)
            fr.rect(f, 22 + lean, 15 + drop, 3, 8, skin)
    fr.save(name)


def sword():
    fr = Frames(24, 24, 2)
    for k in range(14):   # frame 0 raised, frame 1 swung down-left
        fr.put(0, 12, 2 + k, (WHITE, 12)); fr.put(0, 13, 2 + k, (GREY, 9))
        fr.put(1, 20 - k, 6 + k // 2, (WHITE, 12)); fr.put(1, 20 - k, 7 + k // 2, (GREY, 9))
    fr.rect(0, 9, 16, 7, 2, (GOLD, 9)); fr.rect(0, 12, 18, 2, 4, (BROWN, 5))
    fr.rect(1, 19, 4, 2, 6, (GOLD, 9)); fr.rect(1, 21, 5, 3, 2, (BROWN, 5))
    fr.save("sword.png")


def slime(name, body, size, eyes=2):
    fr = Frames(size, size, 1)
    r = size * 0.42
    cx, cy = size / 2, size - r - 1
    for j in range(size):
        for i in range(size):
            dx, dy = (i - cx) / r, (j - cy) / (r * 0.8)
            if dx * dx + dy * dy <= 1 and j <= size - 2:
                shade = body[1] + (2 if dy < -0.4 and dx < 0 else 0)
                fr.put(0, i, j, (body[0], shade))
    for e in range(eyes):
        ex = int(cx - r / 3 + e * (2 * r / 3))
        fr.rect(0, ex - 1, int(cy - 2), 3, 4, (WHITE, 14))
        fr.put(0, ex - 1, int(cy), (GREY, 1))
    fr.save(name)


def bat():
    fr = Frames(34, 34, 1)
    fr.disc(0, 17, 16, 6, (PURPLE, 5))
    for k in range(12):   # wings
        fr.rect(0, 11 - k, 12 - k // 2, 1, 4 + k // 3, (PURPLE, 4))
        fr.rect(0, 22 + k, 12 - k // 2, 1, 4 + k // 3, (PURPLE, 4))
    fr.put(0, 15, 15, (RED, 12)); fr.put(0, 19, 15, (RED, 12))
    fr.put(0, 16, 20, (WHITE, 14)); fr.put(0, 18, 20, (WHITE, 14))
    fr.save("bat.png")


def pickpocket():
    fr = Frames(34, 34, 1)
    fr.rect(0, 12, 4, 10, 9, (SKIN, 9))
    fr.rect(0, 11, 2, 12, 5, (GREY, 3))          # hood
    fr.rect(0, 11, 2, 3, 10, (GREY, 3))
    fr.rect(0, 14, 8, 6, 2, (GREY, 2))           # mask
    fr.put(0, 15, 8, (WHITE, 14)); fr.put(0, 19, 8, (WHITE, 14))
    fr.rect(0, 10, 13, 14, 12, (GREY, 5))        # cloak
    fr.rect(0, 12, 25, 4, 8, (BROWN, 4))
    fr.rect(0, 18, 25, 4, 8, (BROWN, 4))
    fr.disc(0, 26, 20, 3, (GOLD, 10))            # a purse
    fr.save("pickpocket.png")


def golem():
    fr = Frames(80, 80, 1)
    rnd = random.Random(2)
    fr.rect(0, 22, 6, 36, 26, (STONE, 7))        # head
    fr.rect(0, 10, 30, 60, 30, (STONE, 6))       # body
    fr.rect(0, 0, 32, 10, 28, (STONE, 5))        # arms
    fr.rect(0, 70, 32, 10, 28, (STONE, 5))
    fr.rect(0, 18, 60, 16, 20, (STONE, 5))       # legs
    fr.rect(0, 46, 60, 16, 20, (STONE, 5))
    for _ in range(40):
        fr.put(0, rnd.randrange(10, 70), rnd.randrange(8, 78), (STONE, 3))
    fr.rect(0, 30, 16, 6, 4, (GOLD, 13)); fr.rect(0, 44, 16, 6, 4, (GOLD, 13))
    fr.rect(0, 34, 26, 12, 2, (GREY, 2))
    fr.disc(0, 40, 44, 6, (RED, 9))              # the heart stone
    fr.save("golem.png")


def effect(name, draw):
    fr = Frames(50, 50, 3)
    for f in range(3):
        draw(fr, f)
    fr.save(name)


def slash(fr, f):
    for k in range(30):
        x, y = 10 + k, 40 - k - 4 * f + 4
        fr.rect(f, x, y, 2, 2, (WHITE, 14 - f))
        if k % 3 == 0:
            fr.put(f, x + 2, y + 2, (SKY, 12))


def sparkle(fr, f):
    rnd = random.Random(10 + f)
    for _ in range(14):
        x, y = rnd.randrange(6, 44), rnd.randrange(6, 44)
        fr.rect(f, x - 2, y, 5, 1, (GREEN, 13))
        fr.rect(f, x, y - 2, 1, 5, (GREEN, 13))
        fr.put(f, x, y, (WHITE, 15))


def flame(fr, f):
    for j in range(50):
        w = int(14 * math.sin(math.pi * j / 50) * (1 + 0.2 * math.sin(j / 3.0 + f * 2)))
        for i in range(25 - w, 25 + w):
            inner = abs(i - 25) < w / 2
            fr.put(f, i, 49 - j, (GOLD, 13) if inner else (RED, 10))


def boom(fr, f):
    r = 8 + 7 * f
    fr.disc(f, 25, 25, r, (ROOF, 10))
    fr.disc(f, 25, 25, r * 0.6, (GOLD, 13))
    fr.disc(f, 25, 25, r * 0.25, (WHITE, 15))


def main():
    backdrop()
    hero("hero-battle.png", (GOLD, 9), (BLUE, 8), (BROWN, 5), (SKY, 12))
    hero("mage-battle.png", (RED, 5), (PURPLE, 8), (GREY, 5), (PINK, 12))
    sword()
    slime("slime.png", (GREEN, 8), 50)
    slime("slimelet.png", (LEAF, 9), 34, eyes=1)
    bat()
    pickpocket()
    golem()
    effect("slash.png", slash)
    effect("sparkle.png", sparkle)
    effect("flame.png", flame)
    effect("boom.png", boom)
