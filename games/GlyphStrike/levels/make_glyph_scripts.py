#!/usr/bin/env python3
"""Writes the script that loses each GlyphStrike level.

The winning scripts are written by tools/level-solver (build/tools/level-solver/level-solver LEVEL...);
this generator still plays its own winning plan as a cross-check that the level can be won that way.

The input of the game is which digit to draw and when. The generator plays a level once, idle and headless,
and reads from its log when play starts and when each soldier comes and with which digit (a level fixes its
soldiers with its spawnSeed, and the spawn clock does not depend on input). It then plans the strokes: whenever
the finger is free it draws the digit of the walking soldier closest to shooting (a stroke hits the first
walking soldier with that digit, which is the one nearest the ring among those), and checks that every weapon
lands before its soldier reaches the ring. The strokes are hand-typed digits (tests/data/digits_drawn.txt),
placed in the lower half of the 540x1170 window, one point per frame. Each stroke is preceded by a comment
"# draw D" that tests/gestures checks against the shipped templates.

The losing script draws nothing: every soldier reaches the ring, and the replays stay unwon.

    python3 games/GlyphStrike/levels/make_glyph_scripts.py [build/app/zombie-party]

Needs a built game; rewrites tests/levels/GlyphStrike_<N>.lose.script.
"""

import math
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from make_glyph_levels import DEAD_RANGE, LEVELS, RADIUS  # noqa: E402

APPEAR = 1.0           # a soldier can be targeted once it walks
FLIGHT = 0.5           # the weapon's flight
MARGIN = 0.4           # a weapon lands at least this long before its soldier would shoot
FRAME = 1.0 / 60.0
GAP = 0.3              # between two strokes: a person needs that long
STROKE_BOX = (270.0, 860.0, 260.0)  # centre x, centre y, height in window pixels


def typed_strokes():
    root = os.getcwd()
    with open(os.path.join(root, "tests/data/digits_drawn.txt"), encoding="utf-8") as f:
        strokes = [line.strip() for line in f if line.strip()]
    with open(os.path.join(root, "tests/data/digits_drawn_labels.txt"), encoding="utf-8") as f:
        labels = [line.strip() for line in f if line.strip()]
    out = {}
    for text, label in zip(strokes, labels):
        points = [tuple(float(v) for v in p.split(",")) for p in text.split(";")]
        out.setdefault(label, []).append(points)
    return out


def densified(points, count=42):  # 0.7 s at one point a frame: a person's pace
    """The typed key points with points added along the path, as a finger reports them once per frame."""
    lengths = [0.0]
    for a, b in zip(points, points[1:]):
        lengths.append(lengths[-1] + math.dist(a, b))
    out = []
    j = 0
    for i in range(count):
        target = lengths[-1] * i / (count - 1)
        while j < len(lengths) - 2 and lengths[j + 1] < target:
            j += 1
        span = lengths[j + 1] - lengths[j]
        t = 0.0 if span == 0 else (target - lengths[j]) / span
        (x0, y0), (x1, y1) = points[j], points[j + 1]
        out.append((x0 + (x1 - x0) * t, y0 + (y1 - y0) * t))
    return out


def placed(points, variant):
    """The stroke scaled into the drawing box, shifted a little per use so no two strokes are the same."""
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    height = max(max(ys) - min(ys), 1.0)
    scale = STROKE_BOX[2] / height * (1.0 - 0.08 * (variant % 3))
    cx, cy = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
    dx = [-30, 0, 30, 15, -15][variant % 5]
    return [(round(STROKE_BOX[0] + dx + (x - cx) * scale), round(STROKE_BOX[1] + (y - cy) * scale)) for x, y in points]


def play(game, level, script_text, seconds):
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "run.script")
        with open(script, "w", encoding="utf-8") as f:
            f.write(script_text)
        # Offline and without the splash: play starts at once, as the level scripts' own runs do.
        run = subprocess.run([game, "--headless", "--offline", "--splash", "0", "--data-dir",
                              os.path.join(work, "data"), "--levels", f"{level},Level_After", "--script", script],
                             capture_output=True, text=True, timeout=120)
        return run.stdout + run.stderr


def soldiers_of(game, level, count, num_spawn, every):
    """(digit, spawn time) of each soldier: the digits from the game's log, the times from the spawn clock."""
    log = play(game, level, "3 quit\n", 3)
    start = re.search(r"\[GlyphStrike\] playing at ([0-9.]+) s", log)
    coming = re.search(r"\[GlyphStrike\] soldiers to come: ([0-9 ]+)", log)
    if not start or not coming:
        sys.exit(f"{level}: the run does not say when play starts or which soldiers come:\n{log[-2000:]}")
    digits = [int(d) for d in coming.group(1).split()]
    if len(digits) != count:
        sys.exit(f"{level}: {len(digits)} soldiers in the log, {count} in the table")
    # The spawn clock ticks every `every` seconds of play, from the frame after play starts.
    first = float(start.group(1)) + FRAME
    return [(d, first + every * (i // num_spawn + 1) - FRAME) for i, d in enumerate(digits)]


def plan(level, spawns, speed, strokes):
    walk = (RADIUS - DEAD_RANGE) / speed
    pending = [(at + APPEAR, at + APPEAR + walk, digit, i) for i, (digit, at) in enumerate(spawns)]
    lines = []
    now = pending[0][0] + 0.05
    used = 0
    while pending:
        walking = [p for p in pending if p[0] <= now]
        if not walking:
            now = min(p[0] for p in pending) + 0.05
            continue
        chase, deadline, digit, index = min(walking, key=lambda p: p[1])
        # The stroke hits the first walking soldier with this digit, in the order they came.
        chase, deadline, digit, index = min((p for p in walking if p[2] == digit), key=lambda p: p[3])
        choices = strokes[str(digit)]
        points = placed(densified(choices[used % len(choices)]), used)
        used += 1
        lines.append(f"# draw {digit} (soldier {index + 1})")
        t = (math.ceil(now * 60 - 0.5) + 0.5) / 60  # mid-frame, one point per frame
        lines.append(f"{t:.4f} down {points[0][0]} {points[0][1]}")
        for x, y in points[1:]:
            t += FRAME
            lines.append(f"{t:.4f} move {x} {y}")
        t += FRAME
        lines.append(f"{t:.4f} up {points[-1][0]} {points[-1][1]}")
        lands = t + FLIGHT + FRAME
        if lands > deadline - MARGIN:
            sys.exit(f"{level}: soldier {index + 1} would shoot at {deadline:.2f} s, the weapon lands at {lands:.2f} s")
        pending.remove((chase, deadline, digit, index))
        now = t + GAP
    return lines, now


def main():
    game = sys.argv[1] if len(sys.argv) > 1 else os.path.join("build", "app", "zombie-party")
    folder = os.path.join(os.getcwd(), "tests", "levels")
    if not os.path.isdir(folder) or not os.path.exists(game):
        sys.exit("run from the repository root with a built game")
    strokes = typed_strokes()
    for level, (count, num_spawn, every, speed) in LEVELS.items():
        spawns = soldiers_of(game, level, count, num_spawn, every)
        lines, end = plan(level, spawns, speed, strokes)
        digits = " ".join(str(d) for d, _ in spawns)
        win = [f"# Wins {level}: {count} soldiers showing {digits}; each stroke draws the digit of the walking",
               "# soldier nearest the ring. Made by games/GlyphStrike/levels/make_glyph_scripts.py.", *lines,
               f"{end + 4.0:.3f} quit"]
        lose = [f"# Loses {level}: nothing is drawn, every soldier reaches the ring; the replays stay unwon.",
                f"{end + 14.0:.3f} quit"]
        # The winning script comes from the level solver; the plan is played as a cross-check only.
        for suffix, text in ((".lose.script", lose),):
            path = os.path.join(folder, level + suffix)
            with open(path + ".tmp", "w", encoding="utf-8", newline="\n") as out:
                out.write("\n".join(text) + "\n")
            os.replace(path + ".tmp", path)
        log = play(game, level, "\n".join(win) + "\n", end + 4)
        won = f"completed_level_1 {level}" in log
        print(f"{level}: {count} soldiers ({digits}), {len([l for l in lines if l.startswith('#')])} strokes, "
              f"{'won' if won else 'NOT WON'} by {end:.1f} s")
        if not won:
            sys.exit(log[-3000:])


if __name__ == "__main__":
    main()
