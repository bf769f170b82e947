#!/usr/bin/env python3
"""Writes a second evaluation set for the digit recogniser, from a pen model shared with neither the templates
(make_digit_templates.py: arcs and Bezier pieces at an even speed) nor the first set (make_digit_eval.py:
Catmull-Rom splines).

Here a pen with mass is steered through a list of via points, written afresh for each style, by a critically
damped spring: it cuts round corners a little, overshoots none and slows where the path turns, as a finger does.
A via point marked "corner" is reached closely before the pen moves on; others are passed within a looser
radius. Each stroke gets its own via-point wobble, stiffness, width, slant, turn, size, place and pointer rate
(60, 90 or 120 Hz), a little sensor noise and whole-pixel rounding. The styles include the forms other hands
showed us: a 4 in one stroke (down the diagonal, across, then the stem), a 6 begun at the upper right with a
wide arc, 7 with and without a serif, 1 with a flag.

Run from the repository root:

    python3 tools/gestures/make_digit_hands.py

It rewrites tests/data/digits_eval_hands.txt (one stroke per line, "x,y;..." in window pixels, y down) and
tests/data/digits_eval_hands_labels.txt (the digit drawn on the same line).
"""

import math
import os
import random
import sys

SEED = 91017
COUNT = 30  # strokes per digit
WINDOW = (1080, 1920)
C = "corner"

# Via points in a frame 1 unit tall, x right, y down; ("corner", x, y) is reached closely.
STYLES = {
    "0": [
        [(0.45, 0.0), (0.15, 0.12), (0.02, 0.5), (0.15, 0.88), (0.45, 1.0), (0.72, 0.86), (0.8, 0.5),
         (0.7, 0.14), (0.46, 0.0), (0.3, 0.06)],
        [(0.42, 0.0), (0.7, 0.12), (0.8, 0.5), (0.68, 0.88), (0.4, 1.0), (0.12, 0.86), (0.04, 0.5),
         (0.16, 0.12), (0.44, 0.02)],
        [(0.72, 0.16), (0.45, 0.0), (0.14, 0.14), (0.02, 0.52), (0.16, 0.9), (0.46, 1.0), (0.74, 0.84),
         (0.8, 0.46), (0.7, 0.14)],
    ],
    "1": [
        [(C, 0.4, 0.0), (0.41, 0.5), (C, 0.4, 1.0)],
        [(C, 0.18, 0.24), (C, 0.44, 0.0), (0.44, 0.5), (C, 0.44, 1.0)],
        [(C, 0.28, 0.12), (C, 0.44, 0.0), (0.43, 0.55), (C, 0.42, 1.0)],
    ],
    "2": [
        [(0.06, 0.22), (0.36, 0.0), (0.7, 0.08), (0.74, 0.34), (0.5, 0.62), (C, 0.06, 1.0), (C, 0.88, 0.99)],
        [(0.1, 0.28), (0.28, 0.04), (0.62, 0.02), (0.76, 0.26), (0.6, 0.56), (0.3, 0.84), (0.12, 0.98),
         (0.06, 0.88), (0.24, 0.86), (C, 0.9, 0.97)],
        [(0.04, 0.16), (0.42, 0.0), (0.76, 0.18), (C, 0.08, 1.0), (C, 0.9, 1.0)],
    ],
    "3": [
        [(0.08, 0.1), (0.42, 0.0), (0.7, 0.14), (0.6, 0.38), (C, 0.34, 0.48), (0.66, 0.56), (0.78, 0.8),
         (0.56, 0.98), (0.2, 0.96), (0.04, 0.84)],
        [(C, 0.06, 0.02), (C, 0.76, 0.02), (C, 0.34, 0.42), (0.7, 0.52), (0.8, 0.78), (0.56, 0.98),
         (0.22, 0.96), (0.04, 0.84)],
        [(0.1, 0.14), (0.38, 0.0), (0.64, 0.1), (0.62, 0.34), (0.4, 0.47), (0.62, 0.6), (0.7, 0.84),
         (0.44, 1.0), (0.08, 0.9)],
    ],
    "4": [
        # Down the diagonal, across, then up to the stem's top and down it: the form read as 9 before.
        [(C, 0.58, 0.0), (C, 0.02, 0.68), (C, 0.9, 0.68), (C, 0.64, 0.02), (C, 0.64, 1.0)],
        [(C, 0.52, 0.0), (C, 0.06, 0.64), (C, 0.86, 0.64), (C, 0.62, 0.64), (C, 0.62, 0.04), (C, 0.62, 1.0)],
        [(C, 0.16, 0.0), (C, 0.08, 0.62), (C, 0.88, 0.62), (C, 0.66, 0.02), (C, 0.66, 1.0)],
    ],
    "5": [
        [(C, 0.8, 0.02), (C, 0.2, 0.0), (C, 0.16, 0.44), (0.5, 0.38), (0.76, 0.6), (0.7, 0.88), (0.4, 1.0),
         (0.08, 0.9)],
        [(C, 0.74, 0.0), (C, 0.22, 0.02), (C, 0.18, 0.4), (0.56, 0.42), (0.78, 0.68), (0.6, 0.95),
         (0.26, 0.98), (0.06, 0.84)],
    ],
    "6": [
        # Begun at the upper right with a wide arc: the form read as 5 before.
        [(0.86, 0.16), (0.6, 0.0), (0.26, 0.08), (0.06, 0.4), (0.08, 0.78), (0.36, 1.0), (0.68, 0.9),
         (0.74, 0.64), (0.48, 0.5), (0.16, 0.62)],
        [(0.66, 0.0), (0.36, 0.16), (0.14, 0.5), (0.16, 0.86), (0.42, 1.0), (0.68, 0.86), (0.66, 0.62),
         (0.42, 0.56), (0.16, 0.68)],
    ],
    "7": [
        [(C, 0.02, 0.02), (C, 0.84, 0.0), (C, 0.36, 1.0)],
        [(C, 0.02, 0.2), (C, 0.04, 0.0), (C, 0.84, 0.02), (0.58, 0.45), (C, 0.44, 1.0)],
        [(C, 0.0, 0.04), (C, 0.8, 0.0), (0.58, 0.42), (C, 0.48, 1.0)],
    ],
    "8": [
        [(0.64, 0.08), (0.38, 0.0), (0.14, 0.14), (0.26, 0.38), (0.58, 0.54), (0.76, 0.8), (0.52, 1.0),
         (0.2, 0.9), (0.26, 0.62), (0.56, 0.42), (0.7, 0.18), (0.6, 0.02)],
        [(0.22, 0.08), (0.46, 0.0), (0.7, 0.16), (0.58, 0.38), (0.26, 0.56), (0.1, 0.82), (0.36, 1.0),
         (0.7, 0.88), (0.62, 0.6), (0.3, 0.42), (0.16, 0.18), (0.3, 0.02)],
    ],
    "9": [
        [(0.74, 0.12), (0.46, 0.0), (0.2, 0.14), (0.2, 0.36), (0.46, 0.46), (C, 0.74, 0.18), (0.72, 0.6),
         (C, 0.7, 1.0)],
        [(0.72, 0.1), (0.44, 0.0), (0.18, 0.16), (0.24, 0.4), (0.5, 0.44), (C, 0.76, 0.14), (0.7, 0.7),
         (C, 0.5, 1.0)],
    ],
}


def pen(vias, rng):
    """Steers a pen with mass through the via points; returns its path sampled every 1 ms (unit frame)."""
    stiffness = rng.uniform(900, 1600)  # per second squared; critically damped below
    damping = 2 * math.sqrt(stiffness)
    step = 0.001
    loose = rng.uniform(0.05, 0.09)
    x, y = vias[0][-2:]
    vx = vy = 0.0
    path = [(x, y)]
    for via in vias[1:]:
        tx, ty = via[-2:]
        radius = 0.015 if via[0] == C else loose
        for _ in range(4000):
            ax = stiffness * (tx - x) - damping * vx
            ay = stiffness * (ty - y) - damping * vy
            vx += ax * step
            vy += ay * step
            x += vx * step
            y += vy * step
            path.append((x, y))
            if math.hypot(tx - x, ty - y) < radius:
                break
    return path


def stroke(vias, rng):
    wobble = 0.025
    vias = [v[:-2] + (v[-2] + rng.gauss(0, wobble), v[-1] + rng.gauss(0, wobble)) for v in vias]
    path = pen(vias, rng)
    rate = rng.choice([60, 90, 120])
    every = max(1, round(1000 / rate * rng.uniform(0.5, 1.0)))  # quicker or slower writers
    samples = path[::every] + [path[-1]]
    width = rng.uniform(0.7, 1.25)
    slant = rng.uniform(-0.3, 0.2)
    angle = math.radians(rng.gauss(0, 5))
    height = rng.uniform(90, 480)
    cx, cy = rng.uniform(0.3, 0.7) * WINDOW[0], rng.uniform(0.35, 0.75) * WINDOW[1]
    noise = rng.uniform(0.0, 1.0)
    whole = rng.random() < 0.6
    out = []
    for px, py in samples:
        px, py = (px - 0.4) * width, py - 0.5
        px -= slant * py
        px, py = px * math.cos(angle) - py * math.sin(angle), px * math.sin(angle) + py * math.cos(angle)
        px, py = cx + px * height + rng.gauss(0, noise), cy + py * height + rng.gauss(0, noise)
        out.append((round(px), round(py)) if whole else (round(px, 1), round(py, 1)))
    return out


def number(value):
    text = f"{value:.1f}" if isinstance(value, float) else str(value)
    return text[:-2] if text.endswith(".0") else text


def main():
    rng = random.Random(SEED)
    strokes, labels = [], []
    for digit, styles in STYLES.items():
        for i in range(COUNT):
            points = stroke(styles[i % len(styles)], rng)
            strokes.append(";".join(f"{number(x)},{number(y)}" for x, y in points))
            labels.append(digit)
    folder = os.path.join(os.getcwd(), "tests", "data")
    if not os.path.isdir(folder):
        sys.exit(f"run from the repository root: {folder} is missing")
    for name, lines in (("digits_eval_hands.txt", strokes), ("digits_eval_hands_labels.txt", labels)):
        path = os.path.join(folder, name)
        with open(path + ".tmp", "w", encoding="utf-8", newline="\n") as out:
            out.write("\n".join(lines) + "\n")
        os.replace(path + ".tmp", path)
        print(f"{path}: {len(lines)} lines")


if __name__ == "__main__":
    main()
