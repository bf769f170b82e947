#!/usr/bin/env python3
"""Draws the evaluation strokes for the digit recogniser, independently of the shipped templates.

The templates (make_digit_templates.py) are clean strokes built from arcs and Bezier pieces at an even speed.
These strokes come from a different model on purpose: each digit style is a handful of key points (written here
afresh, not taken from the templates) joined by Catmull-Rom splines with sharp corners where a pen turns; every
stroke gets its own key-point wobble, width, slant, rotation, size and place on a 1080x1920 window; it is then
"written" with a speed profile that slows into corners and ends, sampled at a pointer rate of 60 or 120 Hz, with
tremor, jitter, occasional resting points at the start, end flicks and whole-pixel rounding.

Run from the repository root:

    python3 tools/gestures/make_digit_eval.py

It rewrites tests/data/digits_eval.txt (one stroke per line, "x,y;x,y;..." in window pixels, y down: the input
of `zombie-data recognize`) and tests/data/digits_eval_labels.txt (the digit drawn on the same line).
"""

import math
import os
import random
import sys

SEED = 20240517
COUNTS = {"0": 40, "1": 40, "2": 40, "3": 40, "4": 15, "5": 15, "6": 15, "7": 15, "8": 15, "9": 15}
WINDOW = (1080, 1920)

# A style is (weight, key points). A key point is (x, y) in a frame 1 unit tall (y down), or ("corner", x, y)
# where the pen changes direction sharply. The functions build styles that need a parameter per stroke.


def zero(rng):
    start = math.radians(rng.uniform(-125, -55))
    clockwise = rng.random() < 0.3
    sweep = math.radians(rng.uniform(335, 395)) * (1 if clockwise else -1)
    egg = rng.uniform(-0.12, 0.12)
    width = rng.uniform(0.22, 0.36)
    points = []
    for i in range(13):
        a = start + sweep * i / 12
        r = 1 + egg * math.sin(a)
        points.append((0.4 + width * r * math.cos(a), 0.5 + 0.5 * r * math.sin(a)))
    return points


def one(rng):
    if rng.random() < 0.5:
        lean = rng.uniform(-0.03, 0.03)
        return [(0.4, 0.0), (0.4 + lean, 0.5), (0.4, 1.0)]
    flag = rng.uniform(0.12, 0.32)
    angle = math.radians(rng.uniform(20, 60))
    return [(0.42 - flag * math.cos(angle), flag * math.sin(angle)), ("corner", 0.42, 0.0), (0.42, 0.5), (0.42, 1.0)]


STYLES = {
    "0": [(1.0, zero)],
    "1": [(1.0, one)],
    "2": [
        (0.6, [(0.08, 0.26), (0.3, 0.04), (0.58, 0.02), (0.8, 0.2), (0.72, 0.46), (0.42, 0.72),
               ("corner", 0.04, 1.0), (0.5, 0.99), (0.95, 0.98)]),
        (0.25, [(0.1, 0.22), (0.35, 0.02), (0.7, 0.06), (0.76, 0.32), (0.5, 0.62), (0.2, 0.88), (0.08, 0.99),
                (0.02, 0.92), (0.14, 0.87), (0.35, 0.95), (0.92, 0.96)]),
        (0.15, [(0.05, 0.12), (0.45, -0.02), (0.82, 0.14), ("corner", 0.08, 1.0), (0.95, 1.0)]),
    ],
    "3": [
        (0.55, [(0.1, 0.12), (0.4, 0.0), (0.74, 0.08), (0.76, 0.3), (0.52, 0.45), ("corner", 0.36, 0.48),
                (0.68, 0.55), (0.84, 0.75), (0.68, 0.95), (0.35, 1.0), (0.04, 0.88)]),
        (0.2, [(0.08, 0.1), (0.42, 0.0), (0.72, 0.12), (0.66, 0.36), (0.42, 0.5), (0.36, 0.44), (0.48, 0.42),
               (0.75, 0.56), (0.82, 0.8), (0.6, 0.98), (0.25, 0.97), (0.05, 0.85)]),
        (0.25, [(0.04, 0.0), ("corner", 0.82, 0.01), ("corner", 0.38, 0.42), (0.74, 0.52), (0.86, 0.76),
                (0.62, 0.98), (0.28, 0.98), (0.06, 0.86)]),
    ],
    "4": [
        (0.5, [(0.14, 0.0), ("corner", 0.04, 0.64), ("corner", 0.9, 0.64), ("corner", 0.66, 0.04), (0.66, 1.0)]),
        (0.5, [(0.6, 0.0), ("corner", 0.02, 0.66), ("corner", 0.88, 0.66), ("corner", 0.6, 0.02), (0.6, 1.0)]),
    ],
    "5": [
        (1.0, [(0.82, 0.0), ("corner", 0.18, 0.02), ("corner", 0.14, 0.44), (0.5, 0.38), (0.8, 0.58),
               (0.76, 0.88), (0.42, 1.0), (0.06, 0.9)]),
    ],
    "6": [
        (1.0, [(0.68, 0.02), (0.34, 0.2), (0.12, 0.55), (0.16, 0.86), (0.42, 1.0), (0.68, 0.88), (0.7, 0.64),
               (0.44, 0.55), (0.14, 0.7)]),
    ],
    "7": [
        (0.6, [(0.02, 0.0), ("corner", 0.86, 0.02), (0.34, 1.0)]),
        (0.2, [(0.02, 0.14), ("corner", 0.04, 0.0), ("corner", 0.84, 0.03), (0.6, 0.4), (0.44, 1.0)]),
        (0.2, [(0.0, 0.04), ("corner", 0.8, 0.0), (0.55, 0.45), (0.44, 1.0)]),
    ],
    "8": [
        (0.6, [(0.62, 0.06), (0.38, 0.0), (0.14, 0.14), (0.24, 0.36), (0.58, 0.54), (0.8, 0.78), (0.56, 1.0),
               (0.2, 0.92), (0.24, 0.64), (0.54, 0.42), (0.72, 0.2), (0.6, 0.02)]),
        (0.4, [(0.2, 0.06), (0.44, 0.0), (0.7, 0.14), (0.6, 0.36), (0.26, 0.56), (0.08, 0.8), (0.34, 1.0),
               (0.7, 0.9), (0.64, 0.62), (0.32, 0.42), (0.14, 0.2), (0.26, 0.03)]),
    ],
    "9": [
        (0.6, [(0.72, 0.14), (0.5, 0.0), (0.22, 0.1), (0.18, 0.32), (0.4, 0.46), (0.64, 0.38),
               ("corner", 0.74, 0.16), (0.71, 0.6), (0.68, 1.0)]),
        (0.4, [(0.74, 0.12), (0.48, 0.0), (0.2, 0.12), (0.2, 0.36), (0.44, 0.44), (0.66, 0.34),
               ("corner", 0.75, 0.14), (0.72, 0.7), (0.46, 1.0)]),
    ],
}


def catmull_rom(run, steps=24):
    """Centripetal-free uniform Catmull-Rom through the run's points (ends doubled)."""
    if len(run) < 3:
        return [(run[0][0] + (run[-1][0] - run[0][0]) * i / steps, run[0][1] + (run[-1][1] - run[0][1]) * i / steps)
                for i in range(steps + 1)]
    padded = [run[0]] + run + [run[-1]]
    out = []
    for i in range(1, len(padded) - 2):
        p0, p1, p2, p3 = padded[i - 1], padded[i], padded[i + 1], padded[i + 2]
        for k in range(steps):
            t = k / steps
            out.append(tuple(0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t * t
                                    + (-a + 3 * b - 3 * c + d) * t * t * t) for a, b, c, d in zip(p0, p1, p2, p3)))
    out.append(run[-1])
    return out


def runs_of(keys, rng, wobble):
    """Splits the key points at corners into smooth runs, wobbling every key point."""
    runs, current = [], []
    for key in keys:
        corner = len(key) == 3
        x, y = key[1:] if corner else key
        point = (x + rng.gauss(0, wobble), y + rng.gauss(0, wobble))
        current.append(point)
        if corner and len(current) > 1:
            runs.append(current)
            current = [point]
    if len(current) > 1:
        runs.append(current)
    return runs


def write(runs, rng):
    """Samples the pen: slow into corners and ends, at a fixed pointer rate; returns unit-frame points."""
    paths = [catmull_rom(run) for run in runs]
    lengths = [sum(math.dist(a, b) for a, b in zip(path, path[1:])) for path in paths]
    total = sum(lengths)
    rate = rng.choice([60, 60, 120])
    duration = rng.uniform(0.35, 1.3) * (0.6 + 0.4 * total)
    samples = max(14, int(duration * rate))
    # Time spent per run follows its length; inside a run the speed is a bell that never reaches zero.
    out = []
    floor = rng.uniform(0.15, 0.35)
    for path, length in zip(paths, lengths):
        count = max(3, round(samples * length / total))
        cumulative = [0.0]
        for a, b in zip(path, path[1:]):
            cumulative.append(cumulative[-1] + math.dist(a, b))
        for i in range(count):
            u = i / (count - 1)
            # Distance covered by time u under speed floor + (1 - floor) * sin(pi u), normalised.
            covered = floor * u + (1 - floor) * (1 - math.cos(math.pi * u)) / 2
            target = covered * cumulative[-1]
            j = next((k for k in range(1, len(cumulative)) if cumulative[k] >= target), len(cumulative) - 1)
            span = cumulative[j] - cumulative[j - 1]
            t = 0 if span == 0 else (target - cumulative[j - 1]) / span
            a, b = path[j - 1], path[j]
            point = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
            if out and i == 0:
                continue  # the corner is already the last point of the previous run
            out.append(point)
    return out


def place(points, rng):
    """Width, slant, rotation, size and position on the window; tremor and jitter; pixels with y down."""
    width = rng.uniform(0.65, 1.3)
    slant = rng.uniform(-0.32, 0.22)  # negative leans the top to the right
    angle = math.radians(rng.gauss(0, 6))
    height = rng.choice([rng.uniform(70, 160), rng.uniform(160, 320), rng.uniform(320, 520)])
    cx, cy = rng.uniform(0.3, 0.7) * WINDOW[0], rng.uniform(0.35, 0.75) * WINDOW[1]
    tremor_amp = rng.uniform(0.0, 0.012)
    tremor_freq = rng.uniform(4, 9)
    phase = rng.uniform(0, 2 * math.pi)
    jitter = min(rng.uniform(0.0, 1.2), 0.006 * height)
    out = []
    n = len(points)
    for i, (x, y) in enumerate(points):
        x, y = (x - 0.4) * width, y - 0.5
        x -= slant * y
        x, y = x * math.cos(angle) - y * math.sin(angle), x * math.sin(angle) + y * math.cos(angle)
        wave = tremor_amp * math.sin(phase + 2 * math.pi * tremor_freq * i / n)
        x, y = x + wave, y + 0.7 * wave
        out.append((cx + x * height + rng.gauss(0, jitter), cy + y * height + rng.gauss(0, jitter)))
    return out, height


def finish(points, height, rng):
    """Resting points at the press, an occasional flick at the lift, and whole pixels on some devices."""
    if rng.random() < 0.3:
        points = [points[0]] * rng.randint(1, 3) + points
    if rng.random() < 0.15 and len(points) > 2:
        (x0, y0), (x1, y1) = points[-2], points[-1]
        d = math.dist((x0, y0), (x1, y1)) or 1.0
        turn = math.radians(rng.uniform(-100, 100))
        dx, dy = (x1 - x0) / d, (y1 - y0) / d
        dx, dy = dx * math.cos(turn) - dy * math.sin(turn), dx * math.sin(turn) + dy * math.cos(turn)
        flick = rng.uniform(0.03, 0.07) * height
        points = points + [(x1 + dx * flick * k / 3, y1 + dy * flick * k / 3) for k in (1, 2, 3)]
    whole = rng.random() < 0.5
    return [(round(x), round(y)) if whole else (round(x, 1), round(y, 1)) for x, y in points]


def number(value):
    text = f"{value:.1f}"
    return text[:-2] if text.endswith(".0") else text


def main():
    rng = random.Random(SEED)
    strokes, labels = [], []
    for digit, count in COUNTS.items():
        styles = STYLES[digit]
        for _ in range(count):
            style = rng.choices([s for _, s in styles], weights=[w for w, _ in styles])[0]
            keys = style(rng) if callable(style) else style
            points, height = place(write(runs_of(keys, rng, 0.022), rng), rng)
            strokes.append(";".join(f"{number(x)},{number(y)}" for x, y in finish(points, height, rng)))
            labels.append(digit)
    folder = os.path.join(os.getcwd(), "tests", "data")
    if not os.path.isdir(folder):
        sys.exit(f"run from the repository root: {folder} is missing")
    for name, lines in (("digits_eval.txt", strokes), ("digits_eval_labels.txt", labels)):
        path = os.path.join(folder, name)
        with open(path + ".tmp", "w", encoding="utf-8", newline="\n") as out:
            out.write("\n".join(lines) + "\n")
        os.replace(path + ".tmp", path)
        print(f"{path}: {len(lines)} lines")


if __name__ == "__main__":
    main()
