#!/usr/bin/env python3
"""Draws the gesture hint's hand (a pointing hand, white with a dark outline) into assets/Textures/UI/Hand.png.

    python3 tools/ui/make_hand_sprite.py

The shapes are distance fields (a palm, the pointing finger, three folded fingers and the thumb), so the edges
are smooth at any size. The fingertip is at (48, 8) of the 128 x 160 picture: the hint's pivot."""
import math
import os
import struct
import zlib

W, H = 128, 160
OUTLINE = 4.5
FILL = (255, 255, 255)
SHADE = (222, 228, 236)
EDGE = (28, 36, 51)


def capsule(px, py, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy)) - r


def rounded_box(px, py, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def hand(px, py):
    parts = [
        rounded_box(px, py, 32, 74, 112, 152, 24),
        capsule(px, py, 48, 21, 48, 96, 13),
        capsule(px, py, 72, 78, 72, 98, 11.5),
        capsule(px, py, 92, 82, 92, 100, 11),
        capsule(px, py, 109, 88, 109, 104, 9.5),
        capsule(px, py, 34, 118, 17, 90, 11),
    ]
    return min(parts), parts


def pixel(x, y):
    d, parts = hand(x + 0.5, y + 0.5)
    alpha = max(0.0, min(1.0, 0.5 - d))
    if alpha == 0:
        return (0, 0, 0, 0)
    # The outline, and a thin line where a folded finger meets the palm.
    inner = -d
    edge = max(0.0, min(1.0, OUTLINE - inner + 0.5))
    # The folded fingers' tops show as thin lines over the palm.
    for folded in parts[2:5]:
        if abs(folded) < 1.0 and parts[0] < -2 and y < 100:
            edge = max(edge, 0.8 * (1 - abs(folded)))
    fill = SHADE if y > 120 else FILL
    rgb = tuple(round(f * (1 - edge) + e * edge) for f, e in zip(fill, EDGE))
    return rgb + (round(255 * alpha),)


def png(rows):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    path = os.path.join(os.getcwd(), "assets", "Textures", "UI", "Hand.png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    rows = [[pixel(x, y) for x in range(W)] for y in range(H)]
    with open(path + ".tmp", "wb") as out:
        out.write(png(rows))
    os.replace(path + ".tmp", path)
    print(path)


if __name__ == "__main__":
    main()
