#!/usr/bin/env python3
"""Writes the evaluation set of the other ways people draw each digit: both directions of a loop, other start
points, a back-stroke, a stem drawn upwards, a 4 written in one stroke with a short step back along its bar.

The strokes come from a pen model shared with neither the templates (make_digit_templates.py: arcs and Bezier
pieces at an even speed) nor the other evaluation sets (Catmull-Rom splines, a spring-steered pen). Here a stroke
is a sum of quick pen movements, one per leg between two via points, each with a log-normal speed profile that
starts before the previous one has ended (the way fast handwriting is usually modelled): corners round off where
two movements overlap and the pen slows where the path turns. The via points are written afresh for each way;
every stroke gets its own via-point wobble, overlap, width, slant, turn, size, place, pointer rate (60, 90 or
120 Hz), sensor noise, an occasional resting point at the press and whole-pixel rounding.

Run from the repository root:

    python3 tools/gestures/make_digit_ways.py

It rewrites tests/data/digits_ways.txt (one stroke per line, "x,y;..." in window pixels, y down) and
tests/data/digits_ways_labels.txt (the digit drawn on the same line).
"""

import math
import os
import random
import sys

SEED = 250103
COUNT = 60  # strokes per digit, shared in turn among its ways
WINDOW = (1080, 1920)


def ring(cx, cy, rx, ry, start_deg, sweep_deg, steps=10):
    """Via points round an ellipse; angles grow clockwise on screen (0 = right, 90 = down)."""
    return [(cx + rx * math.cos(math.radians(start_deg + sweep_deg * i / steps)),
             cy + ry * math.sin(math.radians(start_deg + sweep_deg * i / steps))) for i in range(steps + 1)]


# Via points in a frame 1 unit tall, x right, y down. Each digit lists the ways it is drawn.
WAYS = {
    "0": [
        ring(0.4, 0.5, 0.32, 0.5, 90, 370),     # from the bottom, clockwise
        ring(0.4, 0.5, 0.32, 0.5, 90, -370),    # from the bottom, anticlockwise
        ring(0.4, 0.5, 0.3, 0.5, 180, 365),     # from the left, clockwise
        ring(0.4, 0.5, 0.3, 0.5, 0, -365),      # from the right, anticlockwise
        ring(0.4, 0.5, 0.34, 0.5, -60, 380),    # from the upper right, clockwise
    ],
    "1": [
        [(0.4, 1.0), (0.41, 0.5), (0.4, 0.0)],                        # drawn upwards
        [(0.2, 0.2), (0.42, 0.0), (0.42, 0.5), (0.42, 1.0)],          # flag, then down
        [(0.44, 0.0), (0.43, 0.5), (0.42, 0.94), (0.5, 1.0)],          # down with a small foot
    ],
    "2": [
        [(0.02, 0.3), (0.1, 0.08), (0.4, 0.0), (0.7, 0.1), (0.72, 0.34), (0.45, 0.66), (0.06, 1.0),
         (0.5, 0.99), (0.86, 0.98)],                                  # started low on the left
        [(0.12, 0.14), (0.4, 0.0), (0.7, 0.14), (0.6, 0.44), (0.2, 0.82), (0.08, 0.98), (0.0, 0.9),
         (0.16, 0.84), (0.4, 0.94), (0.9, 0.96)],                     # a curl at the base
        [(0.04, 0.04), (0.74, 0.02), (0.7, 0.2), (0.06, 1.0), (0.86, 1.0)],  # Z-like, flat top
    ],
    "3": [
        [(0.06, 0.14), (0.36, 0.0), (0.68, 0.12), (0.62, 0.36), (0.38, 0.48), (0.66, 0.58), (0.76, 0.82),
         (0.5, 1.0), (0.14, 0.94)],                                   # two bumps
        [(0.04, 0.02), (0.76, 0.02), (0.36, 0.44), (0.7, 0.54), (0.8, 0.8), (0.52, 1.0), (0.08, 0.9)],
        [(0.16, 0.24), (0.14, 0.06), (0.4, 0.0), (0.7, 0.12), (0.62, 0.38), (0.4, 0.48), (0.68, 0.6),
         (0.74, 0.86), (0.44, 1.0), (0.06, 0.88)],                    # a small curl at the start
    ],
    "4": [
        # Down the diagonal, across, a short step back along the bar, up to the stem's top and down it.
        [(0.56, 0.0), (0.02, 0.66), (0.9, 0.66), (0.7, 0.66), (0.64, 0.02), (0.64, 1.0)],
        # Open 4 with the same step back.
        [(0.14, 0.0), (0.06, 0.62), (0.88, 0.62), (0.7, 0.62), (0.66, 0.0), (0.66, 1.0)],
        # Down the diagonal, across, straight up the stem and down again.
        [(0.6, 0.0), (0.0, 0.68), (0.86, 0.68), (0.62, 0.7), (0.62, 0.02), (0.62, 1.0)],
        # Down, across, up to the stem's top: the stem drawn last from above, with a hook at the bottom.
        [(0.16, 0.0), (0.08, 0.64), (0.9, 0.64), (0.68, 0.02), (0.68, 0.96), (0.6, 1.0)],
        # Narrow, with the step back along the bar.
        [(0.5, 0.0), (0.1, 0.62), (0.7, 0.62), (0.6, 0.62), (0.56, 0.0), (0.56, 1.0)],
        # A small tick before the diagonal.
        [(0.5, 0.1), (0.56, 0.0), (0.02, 0.66), (0.86, 0.66), (0.64, 0.02), (0.64, 1.0)],
        # Closed, with a hook at the bottom of the stem.
        [(0.56, 0.0), (0.02, 0.66), (0.86, 0.66), (0.64, 0.02), (0.64, 1.0), (0.56, 0.94)],
    ],
    "5": [
        [(0.8, 0.0), (0.2, 0.02), (0.16, 0.44), (0.5, 0.38), (0.76, 0.6), (0.7, 0.88), (0.4, 1.0), (0.06, 0.9)],
        # The hat drawn left to right, then back along it and down.
        [(0.2, 0.0), (0.78, 0.0), (0.22, 0.02), (0.18, 0.44), (0.54, 0.4), (0.78, 0.64), (0.66, 0.94),
         (0.3, 1.0), (0.04, 0.88)],
        # No hat: the neck and the belly.
        [(0.2, 0.0), (0.16, 0.44), (0.52, 0.4), (0.78, 0.64), (0.68, 0.92), (0.34, 1.0), (0.06, 0.88)],
    ],
    "6": [
        # Down the back and round the loop clockwise: the loop begins on its right side.
        [(0.64, 0.0), (0.42, 0.2), (0.34, 0.5), (0.4, 0.98)] + ring(0.4, 0.76, 0.26, 0.24, 90, 345, 8)[1:],
        # Anticlockwise loop, begun at the upper right with a wide arc.
        [(0.78, 0.12), (0.54, 0.0), (0.22, 0.1), (0.06, 0.44), (0.1, 0.82), (0.36, 1.0), (0.64, 0.9),
         (0.7, 0.66), (0.44, 0.52), (0.14, 0.66)],
        # Anticlockwise, a straight back and a small loop.
        [(0.6, 0.0), (0.2, 0.6), (0.16, 0.86), (0.38, 1.0), (0.62, 0.88), (0.6, 0.68), (0.38, 0.62),
         (0.18, 0.74)],
        # Clockwise again, a rounder back.
        [(0.7, 0.04), (0.4, 0.06), (0.18, 0.3), (0.16, 0.62), (0.36, 0.98)] + ring(0.4, 0.76, 0.26, 0.23, 100, 330, 8)[1:],
    ],
    "7": [
        [(0.02, 0.02), (0.84, 0.0), (0.36, 1.0)],
        [(0.0, 0.2), (0.02, 0.0), (0.82, 0.02), (0.56, 0.46), (0.42, 1.0)],
        [(0.04, 0.1), (0.4, 0.0), (0.84, 0.02), (0.62, 0.4), (0.46, 1.0)],   # a rising bar
    ],
    "8": [
        # From the top to the right (a mirrored S), then back up.
        [(0.42, 0.0), (0.68, 0.1), (0.6, 0.34), (0.24, 0.56), (0.1, 0.82), (0.38, 1.0), (0.7, 0.86),
         (0.6, 0.6), (0.24, 0.4), (0.14, 0.14), (0.4, 0.0)],
        # From the middle: the top loop first, then the bottom one.
        [(0.4, 0.5), (0.66, 0.32), (0.6, 0.06), (0.38, 0.0), (0.16, 0.1), (0.16, 0.32), (0.4, 0.5),
         (0.7, 0.7), (0.62, 0.96), (0.36, 1.0), (0.1, 0.86), (0.16, 0.64), (0.42, 0.5)],
        # From the top to the left.
        [(0.5, 0.02), (0.22, 0.0), (0.12, 0.2), (0.36, 0.44), (0.7, 0.66), (0.62, 0.96), (0.3, 0.98),
         (0.12, 0.76), (0.4, 0.52), (0.66, 0.3), (0.64, 0.08), (0.48, 0.0)],
        # From the upper right over the top, like an S.
        [(0.7, 0.16), (0.5, 0.0), (0.2, 0.06), (0.18, 0.3), (0.5, 0.5), (0.74, 0.74), (0.56, 0.98),
         (0.22, 0.96), (0.16, 0.7), (0.44, 0.46), (0.7, 0.22)],
    ],
    "9": [
        # Anticlockwise loop, then the stem.
        [(0.72, 0.14), (0.46, 0.0), (0.2, 0.12), (0.2, 0.36), (0.46, 0.46), (0.72, 0.2), (0.72, 0.6),
         (0.7, 1.0)],
        # Clockwise loop begun where the stem joins it, then the stem.
        [(0.72, 0.3), (0.5, 0.46), (0.24, 0.38), (0.2, 0.14), (0.46, 0.0), (0.72, 0.1), (0.72, 0.6),
         (0.68, 1.0)],
        # Anticlockwise loop begun at its top, a curved tail.
        [(0.52, 0.0), (0.26, 0.06), (0.16, 0.26), (0.3, 0.44), (0.56, 0.42), (0.7, 0.22), (0.6, 0.02),
         (0.7, 0.16), (0.7, 0.54), (0.62, 0.86), (0.36, 1.0)],
    ],
}


def lognormal_cdf(t, mu, sigma):
    if t <= 0:
        return 0.0
    return 0.5 * (1 + math.erf((math.log(t) - mu) / (sigma * math.sqrt(2))))


def pen(vias, rng):
    """The pen's path sampled every millisecond: one log-normal movement per leg, each started a share of the
    previous one's duration after it (less than all of it, so the movements overlap)."""
    legs = list(zip(vias, vias[1:]))
    overlap = rng.uniform(0.3, 0.45)
    starts, params = [], []
    t0 = 0.0
    for (x0, y0), (x1, y1) in legs:
        length = math.hypot(x1 - x0, y1 - y0)
        # Longer legs take a little longer (a third of a second for the whole digit's height).
        duration = 0.08 + 0.25 * length
        sigma = rng.uniform(0.3, 0.42)
        mu = math.log(duration / 3)
        starts.append(t0)
        params.append((mu, sigma, x1 - x0, y1 - y0))
        t0 += duration * overlap
    end = t0 + 0.35
    path = []
    steps = int(end * 1000)
    for k in range(steps + 1):
        t = k / 1000
        x, y = vias[0]
        for start, (mu, sigma, dx, dy) in zip(starts, params):
            share = lognormal_cdf(t - start, mu, sigma)
            x += dx * share
            y += dy * share
        path.append((x, y))
    # The pen rests once it has got there: drop the still tail.
    while len(path) > 2 and math.dist(path[-1], path[-2]) < 1e-5:
        path.pop()
    return path


def stroke(vias, rng):
    wobble = 0.02
    vias = [(x + rng.gauss(0, wobble), y + rng.gauss(0, wobble)) for x, y in vias]
    path = pen(vias, rng)
    rate = rng.choice([60, 90, 120])
    slower = rng.uniform(1.0, 1.6)  # people draw slower than a quick writer
    every = max(1, round(1000 / rate / slower))
    samples = path[::every] + [path[-1]]
    width = rng.uniform(0.7, 1.25)
    slant = rng.uniform(-0.3, 0.2)
    angle = math.radians(rng.gauss(0, 6))
    height = rng.uniform(90, 480)
    cx, cy = rng.uniform(0.3, 0.7) * WINDOW[0], rng.uniform(0.35, 0.75) * WINDOW[1]
    noise = rng.uniform(0.0, 1.0)
    whole = rng.random() < 0.6
    if rng.random() < 0.25:
        samples = [samples[0]] * rng.randint(1, 3) + samples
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
    for digit, ways in WAYS.items():
        for i in range(COUNT):
            points = stroke(ways[i % len(ways)], rng)
            strokes.append(";".join(f"{number(x)},{number(y)}" for x, y in points))
            labels.append(digit)
    folder = os.path.join(os.getcwd(), "tests", "data")
    if not os.path.isdir(folder):
        sys.exit(f"run from the repository root: {folder} is missing")
    for name, lines in (("digits_ways.txt", strokes), ("digits_ways_labels.txt", labels)):
        path = os.path.join(folder, name)
        with open(path + ".tmp", "w", encoding="utf-8", newline="\n") as out:
            out.write("\n".join(lines) + "\n")
        os.replace(path + ".tmp", path)
        print(f"{path}: {len(lines)} lines")


if __name__ == "__main__":
    main()
