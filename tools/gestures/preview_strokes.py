#!/usr/bin/env python3
"""Draws strokes into a contact sheet PNG (needs ImageMagick) to check templates and evaluation strokes by eye.

    python3 tools/gestures/preview_strokes.py assets/source/numbers.txt /tmp/numbers.png
    python3 tools/gestures/preview_strokes.py tests/data/digits_eval.txt /tmp/eval.png [labels file]

Template lines ("name|x,y;...", touch-zone frame, y up) and plain stroke lines ("x,y;...", window pixels, y
down) are both read and drawn upright. The start of each stroke is a green dot, its end a red one.
"""

import subprocess
import sys

CELL = 160
COLUMNS = 12
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def read(path, labels_path=None):
    labels = []
    if labels_path:
        with open(labels_path, encoding="utf-8") as f:
            labels = [line.strip() for line in f]
    strokes = []
    with open(path, encoding="utf-8") as f:
        for index, line in enumerate(f):
            line = line.strip()
            if not line:
                continue
            name, _, text = line.rpartition("|")
            if labels:
                name = labels[index]
            points = [tuple(float(v) for v in p.split(",")[:2]) for p in text.split(";") if "," in p]
            if "|" in line:
                points = [(x, -y) for x, y in points]
            strokes.append((name, points))
    return strokes


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    strokes = read(sys.argv[1], sys.argv[3] if len(sys.argv) > 3 else None)
    rows = (len(strokes) + COLUMNS - 1) // COLUMNS
    draw = []
    for i, (name, points) in enumerate(strokes):
        if len(points) < 2:
            continue
        ox, oy = (i % COLUMNS) * CELL, (i // COLUMNS) * CELL
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        size = max(max(xs) - min(xs), max(ys) - min(ys), 1e-6)
        scale = (CELL - 30) / size
        cells = [(ox + 15 + (x - min(xs)) * scale, oy + 20 + (y - min(ys)) * scale) for x, y in points]
        draw += ["-stroke", "black", "-fill", "none", "-draw",
                 "polyline " + " ".join(f"{x:.1f},{y:.1f}" for x, y in cells)]
        (sx, sy), (ex, ey) = cells[0], cells[-1]
        draw += ["-stroke", "none", "-fill", "green", "-draw", f"circle {sx:.1f},{sy:.1f} {sx + 4:.1f},{sy:.1f}"]
        draw += ["-fill", "red", "-draw", f"circle {ex:.1f},{ey:.1f} {ex + 3:.1f},{ey:.1f}"]
        draw += ["-fill", "blue", "-draw", f"text {ox + 3},{oy + 12} '{name} {len(points)}'"]
    subprocess.run(["/usr/bin/convert", "-size", f"{COLUMNS * CELL}x{rows * CELL}", "xc:white", "-font", FONT, "-pointsize", "11",
                    "-strokewidth", "1.5"]
                   + draw + [sys.argv[2]], check=True)


if __name__ == "__main__":
    main()
