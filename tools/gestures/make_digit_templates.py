#!/usr/bin/env python3
"""Draws the digit templates shipped in numbers.dat and the recorder's default recognizer.dat.

Each form is one continuous stroke built from a few curve pieces in a unit frame (x right, y down, the digit about
1 wide and 1.5 tall), in the direction people draw it. Every form is then written by several hands: each hand
gets its own width, slant, small turn, slow wobble, start and end (a little earlier or later along the path),
size, place and pointer rate, drawn from a fixed seed so the file is reproducible. Points are placed on a
1080x1920 window in pixels and written in the frame the games hand to the recogniser: the touch zone's, which is
y up (pixels from the window's bottom-left corner). Run from the repository root:

    python3 tools/gestures/make_digit_templates.py

It rewrites assets/source/numbers.txt and assets/source/recognizer.txt; the build turns them into .dat files.
The evaluation strokes (make_digit_eval.py, make_digit_hands.py, tests/data/digits_drawn.txt) are drawn by other
models and never share strokes with these.
"""

import math
import os
import random
import sys

STEPS_PER_PIECE = 200
SEED = 7031
HANDS_PER_FORM = 4
# Digits whose forms others write in more ways get more hands.
EXTRA_HANDS = {"4": 4, "5": 2}
WINDOW_HEIGHT = 1920


def line(*corners):
    """A polyline through the given corners."""
    def piece():
        out = []
        for (x0, y0), (x1, y1) in zip(corners, corners[1:]):
            for i in range(STEPS_PER_PIECE):
                t = i / STEPS_PER_PIECE
                out.append((x0 + (x1 - x0) * t, y0 + (y1 - y0) * t))
        out.append(corners[-1])
        return out
    return piece


def arc(cx, cy, rx, ry, start_deg, end_deg):
    """An elliptic arc; angles grow clockwise on screen (0 = right, 90 = down)."""
    def piece():
        out = []
        for i in range(STEPS_PER_PIECE + 1):
            a = math.radians(start_deg + (end_deg - start_deg) * i / STEPS_PER_PIECE)
            out.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
        return out
    return piece


def bezier(p0, p1, p2, p3):
    def piece():
        out = []
        for i in range(STEPS_PER_PIECE + 1):
            t = i / STEPS_PER_PIECE
            u = 1 - t
            out.append(tuple(u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d
                             for a, b, c, d in zip(p0, p1, p2, p3)))
        return out
    return piece


def curve(fx, fy, t0, t1):
    def piece():
        return [(fx(t0 + (t1 - t0) * i / STEPS_PER_PIECE), fy(t0 + (t1 - t0) * i / STEPS_PER_PIECE))
                for i in range(STEPS_PER_PIECE + 1)]
    return piece


# name -> list of (form label, pieces). Every form is one continuous stroke.
FORMS = {
    "0": [
        ("oval from the top, anticlockwise", [arc(0.5, 0.75, 0.45, 0.72, -90, -465)]),
        ("oval from the top, clockwise", [arc(0.5, 0.75, 0.45, 0.72, -90, 280)]),
        ("round from the upper left, anticlockwise", [arc(0.5, 0.75, 0.46, 0.7, -130, -500)]),
        ("oval from the upper right, anticlockwise", [arc(0.5, 0.75, 0.42, 0.74, -55, -430)]),
        ("narrow oval from the top, anticlockwise", [arc(0.5, 0.75, 0.3, 0.74, -95, -460)]),
        ("oval from the left, clockwise", [arc(0.5, 0.75, 0.45, 0.72, 180, 545)]),
        ("oval from the right, anticlockwise", [arc(0.5, 0.75, 0.45, 0.72, 0, -365)]),
        ("oval from the bottom, clockwise", [arc(0.5, 0.75, 0.44, 0.73, 90, 460)]),
        ("oval from the bottom, anticlockwise", [arc(0.5, 0.75, 0.44, 0.73, 90, -280)]),
    ],
    "1": [
        ("plain stroke down", [line((0.5, 0.0), (0.5, 1.5))]),
        ("flag then down", [line((0.22, 0.38), (0.56, 0.0), (0.56, 1.5))]),
        ("short flag then down", [line((0.38, 0.2), (0.56, 0.0), (0.56, 1.5))]),
        ("long low flag then down", [line((0.1, 0.5), (0.56, 0.0), (0.56, 1.5))]),
        ("flag at a steep angle then down", [line((0.3, 0.45), (0.56, 0.0), (0.56, 1.5))]),
        ("flat flag then down", [line((0.12, 0.3), (0.56, 0.0), (0.54, 1.5))]),
    ],
    "2": [
        ("round top, straight base", [arc(0.5, 0.42, 0.42, 0.4, 195, 380),
                                      bezier((0.895, 0.557), (0.85, 0.85), (0.4, 1.15), (0.02, 1.5)),
                                      line((0.02, 1.5), (1.0, 1.48))]),
        ("round top, looped base", [arc(0.5, 0.42, 0.42, 0.4, 195, 380),
                                    bezier((0.895, 0.557), (0.85, 0.85), (0.45, 1.1), (0.15, 1.38)),
                                    bezier((0.15, 1.38), (-0.06, 1.58), (-0.04, 1.22), (0.28, 1.4)),
                                    line((0.28, 1.4), (1.0, 1.46))]),
        ("flatter top, straight base", [bezier((0.05, 0.22), (0.3, -0.06), (0.98, -0.06), (0.86, 0.42)),
                                        line((0.86, 0.42), (0.02, 1.5), (1.0, 1.5))]),
        ("narrow round top, straight base", [arc(0.5, 0.4, 0.32, 0.38, 190, 385),
                                             bezier((0.79, 0.561), (0.76, 0.85), (0.45, 1.15), (0.15, 1.5)),
                                             line((0.15, 1.5), (0.9, 1.5))]),
    ],
    "3": [
        ("two round bumps", [arc(0.5, 0.37, 0.38, 0.33, 200, 450), arc(0.5, 1.08, 0.45, 0.4, 270, 510)]),
        ("flat top, round bottom", [line((0.05, 0.0), (0.9, 0.0), (0.35, 0.6)),
                                    arc(0.5, 1.05, 0.45, 0.45, 250, 510)]),
        ("small top bump, large bottom bump", [arc(0.45, 0.3, 0.3, 0.28, 200, 450),
                                               arc(0.45, 1.0, 0.5, 0.48, 270, 505)]),
        ("two bumps with a small middle loop", [arc(0.5, 0.37, 0.38, 0.33, 200, 470),
                                                arc(0.42, 0.76, 0.1, 0.06, 110, -70),
                                                arc(0.5, 1.1, 0.45, 0.38, 280, 510)]),
        ("pointed middle", [arc(0.45, 0.38, 0.4, 0.36, 200, 430), line((0.5, 0.74), (0.3, 0.75)),
                            arc(0.45, 1.1, 0.48, 0.38, 240, 510)]),
    ],
    "4": [
        ("open: down, across, up to the stem and down", [line((0.15, 0.0), (0.05, 0.95), (1.0, 0.95),
                                                              (0.72, 0.05), (0.72, 1.5))]),
        ("closed: slant, across, back up and down the stem", [line((0.72, 0.0), (0.0, 1.0), (1.0, 1.0),
                                                                   (0.72, 0.0), (0.72, 1.5))]),
        ("down the diagonal, across, then the stem from above", [line((0.55, 0.0), (0.02, 1.0), (1.0, 1.0),
                                                                      (0.7, 0.1), (0.7, 1.5))]),
        ("down the diagonal, across, up the stem and back down it", [line((0.6, 0.0), (0.0, 1.0), (0.98, 1.0),
                                                                          (0.7, 1.0), (0.7, 0.05), (0.7, 1.5))]),
        ("wide: down, long bar, up to the stem and down", [line((0.2, 0.0), (0.05, 0.96), (1.3, 0.96),
                                                                (0.98, 0.06), (0.98, 1.5))]),
        ("narrow: slant, short bar, a step back, up the stem and down", [line((0.6, 0.0), (0.1, 0.95), (0.82, 0.95),
                                                                              (0.64, 0.95), (0.6, 0.02), (0.6, 1.5))]),
        ("a small tick, then slant, across, back up and down the stem", [line((0.62, 0.14), (0.72, 0.0), (0.0, 1.0),
                                                                              (1.0, 1.0), (0.72, 0.0), (0.72, 1.5))]),
        ("steep diagonal, short bar, tall stem", [line((0.45, 0.0), (0.1, 0.9), (0.9, 0.9), (0.62, 0.0),
                                                       (0.62, 1.5))]),
    ],
    "5": [
        ("hat first, then down and round", [line((0.9, 0.0), (0.15, 0.0), (0.1, 0.62)),
                                            bezier((0.1, 0.62), (0.5, 0.45), (1.05, 0.6), (0.95, 1.05)),
                                            bezier((0.95, 1.05), (0.88, 1.5), (0.3, 1.6), (0.05, 1.35))]),
        ("short hat, round belly", [line((0.75, 0.02), (0.2, 0.0), (0.15, 0.55)),
                                    arc(0.5, 1.02, 0.45, 0.45, 235, 500)]),
        ("boxy: hat, neck, flat belly top, square side", [line((0.9, 0.0), (0.12, 0.03), (0.14, 0.7), (0.8, 0.72),
                                                                (0.88, 1.2), (0.6, 1.5), (0.05, 1.5))]),
        ("hat left to right, back along it, then down and round",
         [line((0.15, 0.0), (0.9, 0.0), (0.18, 0.02), (0.12, 0.62)),
          bezier((0.12, 0.62), (0.5, 0.45), (1.05, 0.6), (0.95, 1.05)),
          bezier((0.95, 1.05), (0.88, 1.5), (0.3, 1.6), (0.05, 1.35))]),
        ("no hat: neck and belly", [line((0.2, 0.0), (0.15, 0.6)), arc(0.5, 1.02, 0.45, 0.45, 235, 500)]),
        ("long hat, sharp neck, flat-topped belly", [line((0.85, 0.0), (0.2, 0.0), (0.15, 0.66), (0.55, 0.6)),
                                                     bezier((0.55, 0.6), (0.95, 0.62), (1.0, 1.3), (0.5, 1.48)),
                                                     line((0.5, 1.48), (0.05, 1.32))]),
    ],
    "6": [
        ("curve down, loop anticlockwise", [bezier((0.75, 0.0), (0.3, 0.1), (0.05, 0.6), (0.08, 1.1)),
                                            arc(0.5, 1.1, 0.42, 0.38, 180, -150)]),
        ("straighter back, small loop", [line((0.7, 0.0), (0.15, 0.95)),
                                         arc(0.5, 1.15, 0.38, 0.33, 145, -190)]),
        ("from the upper right, wide arc over the top", [arc(0.62, 0.72, 0.52, 0.7, -40, -180),
                                                         arc(0.52, 1.08, 0.42, 0.4, 180, -160)]),
        ("curve down, loop clockwise from its bottom", [bezier((0.8, 0.0), (0.4, 0.2), (0.3, 0.8), (0.5, 1.48)),
                                                        arc(0.5, 1.1, 0.4, 0.38, 90, 430)]),
        ("straight back, small loop clockwise", [line((0.75, 0.0), (0.45, 1.48)),
                                                 arc(0.5, 1.16, 0.36, 0.32, 100, 440)]),
        ("hooked top, round loop", [bezier((0.9, 0.15), (0.6, -0.1), (0.1, 0.2), (0.06, 0.95)),
                                    arc(0.5, 1.08, 0.44, 0.4, 180, -170)]),
    ],
    "7": [
        ("across, then slant down", [line((0.0, 0.0), (1.0, 0.0), (0.35, 1.5))]),
        ("small tick, across, slant", [line((0.0, 0.22), (0.02, 0.0), (1.0, 0.02), (0.4, 1.5))]),
        ("across, then curved stem", [line((0.0, 0.05), (1.0, 0.0)),
                                      bezier((1.0, 0.0), (0.7, 0.5), (0.5, 0.9), (0.45, 1.5))]),
        ("long serif, across, straight stem", [line((0.0, 0.4), (0.0, 0.0), (1.0, 0.0), (0.45, 1.5))]),
        ("steep stem", [line((0.05, 0.0), (0.95, 0.0), (0.6, 1.5))]),
    ],
    "8": [
        ("from the top to the left, S then back up",
         [curve(lambda t: 0.5 - 0.42 * math.sin(2 * t), lambda t: 0.75 - 0.72 * math.cos(t), 0.12, 2 * math.pi + 0.1)]),
        ("from the top to the right",
         [curve(lambda t: 0.5 + 0.42 * math.sin(2 * t), lambda t: 0.75 - 0.72 * math.cos(t), 0.12, 2 * math.pi + 0.1)]),
        ("from the upper right over the top, like an S",
         [curve(lambda t: 0.5 - 0.42 * math.sin(2 * t), lambda t: 0.75 - 0.72 * math.cos(t), -0.4, 2 * math.pi - 0.3)]),
        ("from the middle up to the right: the top loop, then the bottom one",
         [curve(lambda t: 0.5 + 0.42 * math.sin(2 * t), lambda t: 0.75 - 0.72 * math.cos(t), math.pi / 2,
                math.pi / 2 - 2 * math.pi)]),
        ("from the middle up to the left: the top loop, then the bottom one",
         [curve(lambda t: 0.5 - 0.42 * math.sin(2 * t), lambda t: 0.75 - 0.72 * math.cos(t), math.pi / 2,
                math.pi / 2 - 2 * math.pi)]),
        ("from the upper left over the top, like a mirrored S",
         [curve(lambda t: 0.5 + 0.42 * math.sin(2 * t), lambda t: 0.75 - 0.72 * math.cos(t), -0.4, 2 * math.pi - 0.3)]),
    ],
    "9": [
        ("loop anticlockwise, straight stem", [arc(0.5, 0.38, 0.4, 0.36, -20, -340),
                                               line((0.876, 0.503), (0.85, 1.5))]),
        ("loop anticlockwise, curved stem", [arc(0.5, 0.38, 0.4, 0.36, -20, -340),
                                             bezier((0.876, 0.503), (0.9, 0.9), (0.8, 1.3), (0.45, 1.5))]),
        ("small flat loop, long slanted tail", [arc(0.5, 0.3, 0.4, 0.26, -20, -340),
                                                bezier((0.876, 0.389), (0.86, 0.8), (0.7, 1.2), (0.3, 1.5))]),
        ("pointed loop, straight stem", [arc(0.45, 0.36, 0.38, 0.3, -10, -330),
                                         line((0.8, 0.2), (0.85, 0.1), (0.78, 1.5))]),
        ("loop clockwise from the stem, straight stem", [arc(0.5, 0.38, 0.4, 0.36, 15, 370),
                                                          line((0.894, 0.443), (0.86, 1.5))]),
        ("loop clockwise from the stem, curved stem", [arc(0.5, 0.38, 0.4, 0.36, 15, 370),
                                                        bezier((0.894, 0.443), (0.9, 0.9), (0.8, 1.3), (0.45, 1.5))]),
        ("open loop anticlockwise from its top, curved stem", [arc(0.5, 0.42, 0.4, 0.36, -110, -410),
                                                               bezier((0.757, 0.144), (0.8, 0.7), (0.74, 1.2), (0.45, 1.5))]),
    ],
}

# Every form is written by HANDS_PER_FORM hands (more for EXTRA_HANDS). The first is the form as designed, upright; the others lean,
# narrow or widen it and start or stop a little off the designed ends.
def hands(rng, count=HANDS_PER_FORM):
    out = [dict(width=1.0, slant=0.0, turn=0.0, wobble=0.0, trim=(0.0, 0.0), height=300.0, left=380.0, top=760.0,
                count=56, phases=(0.0, 0.0))]
    for _ in range(count - 1):
        out.append(dict(width=rng.uniform(0.7, 1.15), slant=rng.uniform(-0.3, 0.18), turn=math.radians(rng.gauss(0, 5)),
                        wobble=rng.uniform(0.005, 0.02), trim=(rng.uniform(-0.03, 0.05), rng.uniform(-0.02, 0.04)),
                        height=rng.uniform(160, 420), left=rng.uniform(150, 700), top=rng.uniform(500, 1200),
                        count=rng.choice([32, 42, 56, 72]), phases=(rng.uniform(0, 6.3), rng.uniform(0, 6.3))))
    return out


def even_points(dense, count):
    """`count` points evenly spaced along the dense polyline: a finger moving at a steady speed."""
    lengths = [0.0]
    for (x0, y0), (x1, y1) in zip(dense, dense[1:]):
        lengths.append(lengths[-1] + math.hypot(x1 - x0, y1 - y0))
    total = lengths[-1]
    out = []
    j = 0
    for i in range(count):
        target = total * i / (count - 1)
        while j < len(lengths) - 2 and lengths[j + 1] < target:
            j += 1
        span = lengths[j + 1] - lengths[j]
        t = 0.0 if span == 0 else (target - lengths[j]) / span
        (x0, y0), (x1, y1) = dense[j], dense[j + 1]
        out.append((x0 + (x1 - x0) * t, y0 + (y1 - y0) * t))
    return out


def trimmed(dense, start, end):
    """The path begun `start` of its length later (earlier when negative, along its first direction) and ended
    `end` earlier (later when negative)."""
    def extend(a, b, fraction, total):
        d = math.dist(a, b) or 1.0
        return (b[0] + (b[0] - a[0]) / d * fraction * total, b[1] + (b[1] - a[1]) / d * fraction * total)
    total = sum(math.dist(a, b) for a, b in zip(dense, dense[1:]))
    out = list(dense)
    if start < 0:
        out.insert(0, extend(dense[min(5, len(dense) - 1)], dense[0], -start, total))
    if end < 0:
        out.append(extend(dense[max(-6, -len(dense))], dense[-1], -end, total))
    def cut_front(points, fraction):
        left = fraction * total
        while len(points) > 2 and math.dist(points[0], points[1]) <= left:
            left -= math.dist(points[0], points[1])
            points = points[1:]
        return points
    if start > 0:
        out = cut_front(out, start)
    if end > 0:
        out = list(reversed(cut_front(list(reversed(out)), end)))
    return out


def draw(pieces, hand):
    dense = []
    for piece in pieces:
        dense.extend(piece())
    dense = trimmed(dense, *hand["trim"])
    scale = hand["height"] / 1.5
    cos_t, sin_t = math.cos(hand["turn"]), math.sin(hand["turn"])
    out = []
    points = even_points(dense, hand["count"])
    for i, (x, y) in enumerate(points):
        # Lean about the middle height, narrow about the middle, then a slow wobble along the path.
        x = 0.5 + (x - 0.5) * hand["width"] - hand["slant"] * (y - 0.75)
        u = i / (len(points) - 1)
        x += hand["wobble"] * math.sin(hand["phases"][0] + 2 * math.pi * 1.5 * u)
        y += hand["wobble"] * math.sin(hand["phases"][1] + 2 * math.pi * 2.0 * u)
        x, y = x - 0.5, y - 0.75
        x, y = x * cos_t - y * sin_t, x * sin_t + y * cos_t
        out.append((hand["left"] + (x + 0.5) * scale, WINDOW_HEIGHT - (hand["top"] + (y + 0.75) * scale)))
    return out


def number(value):
    text = f"{value:.1f}"
    return text[:-2] if text.endswith(".0") else text


def template_line(name, points):
    return name + "|" + ";".join(f"{number(x)},{number(y)}" for x, y in points) + "\n"


def main():
    root = os.getcwd()
    numbers = []
    for name, forms in FORMS.items():
        for label, pieces in forms:
            # Each form has its own hands, so adding a form leaves the others' strokes as they were.
            rng = random.Random(f"{SEED} {name} {label}")
            for hand in hands(rng, HANDS_PER_FORM + EXTRA_HANDS.get(name, 0)):
                numbers.append(template_line(name, draw(pieces, hand)))
    # The recorder starts from one plain example of each digit.
    upright = hands(random.Random(SEED))[0]
    recorder = [template_line(name, draw(forms[0][1], upright)) for name, forms in FORMS.items()]

    for file_name, lines in (("numbers.txt", numbers), ("recognizer.txt", recorder)):
        path = os.path.join(root, "assets", "source", file_name)
        if not os.path.isdir(os.path.dirname(path)):
            sys.exit(f"run from the repository root: {os.path.dirname(path)} is missing")
        with open(path + ".tmp", "w", encoding="utf-8", newline="\n") as out:
            out.writelines(lines)
        os.replace(path + ".tmp", path)
        print(f"{path}: {len(lines)} templates")


if __name__ == "__main__":
    main()
