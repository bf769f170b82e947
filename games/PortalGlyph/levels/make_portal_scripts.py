#!/usr/bin/env python3
"""Writes the script that idles each PortalGlyph level.

The winning scripts are written by tools/level-solver (build/tools/level-solver/level-solver LEVEL...);
this generator still plays its own winning plan as a cross-check that the level can be won that way.

The input of the game is which portal's digit to draw and when. The plan keeps the finger busy: whenever it is
free it draws the digit of the portal that has been ready longest (a recharging portal ignores its digit), so
zombies leave faster than the soldier shoots them and one gets through. The generator plays the plan headless,
reads when the first bite landed and keeps only the strokes begun before it. Strokes are the hand-typed digits
of tests/data/digits_drawn.txt, one point per frame, each after a "# draw D" comment that tests/gestures checks.

The idle script draws nothing: no zombie ever leaves, and the level stays unwon.

    python3 games/PortalGlyph/levels/make_portal_scripts.py [build/app/zombie-party]
"""

import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "GlyphStrike", "levels"))
from make_glyph_scripts import FRAME, GAP, densified, placed, play, typed_strokes  # noqa: E402
from make_portal_levels import LEVELS  # noqa: E402

RECHARGE = 1.0
DRAW_FOR = 40.0  # seconds of strokes planned; the bite comes well before


def stroke_lines(digit, points, now):
    lines = [f"# draw {digit}"]
    t = (math.ceil(now * 60 - 0.5) + 0.5) / 60
    lines.append(f"{t:.4f} down {points[0][0]} {points[0][1]}")
    for x, y in points[1:]:
        t += FRAME
        lines.append(f"{t:.4f} move {x} {y}")
    t += FRAME
    lines.append(f"{t:.4f} up {points[-1][0]} {points[-1][1]}")
    return lines, t


def plan(start, portals, strokes):
    ready = [start] * portals
    strokes_out = []  # (begin time, lines)
    now = start + 0.2
    used = 0
    while now < start + DRAW_FOR:
        digit = min(range(portals), key=lambda d: (ready[d], d))
        now = max(now, ready[digit] + FRAME)
        choices = strokes[str(digit)]
        lines, end = stroke_lines(digit, placed(densified(choices[used % len(choices)]), used), now)
        used += 1
        strokes_out.append((now, lines))
        ready[digit] = end + FRAME + RECHARGE + 0.05
        now = end + GAP
    return strokes_out


def main():
    game = sys.argv[1] if len(sys.argv) > 1 else os.path.join("build", "app", "zombie-party")
    folder = os.path.join(os.getcwd(), "tests", "levels")
    if not os.path.isdir(folder) or not os.path.exists(game):
        sys.exit("run from the repository root with a built game")
    strokes = typed_strokes()
    for level, (angles, _distance, _speed, _timer) in LEVELS.items():
        log = play(game, level, "2 quit\n", 2)
        start = re.search(r"\[PortalGlyph\] playing at ([0-9.]+) s", log)
        if not start:
            sys.exit(f"{level}: the run does not say when play starts:\n{log[-2000:]}")
        planned = plan(float(start.group(1)), len(angles), strokes)
        script = [line for _, lines in planned for line in lines]
        log = play(game, level, "\n".join(script) + f"\n{DRAW_FOR + 8:.1f} quit\n", DRAW_FOR + 8)
        bite = re.search(r"\[PortalGlyph\] a bite landed at ([0-9.]+) s", log)
        if not bite:
            sys.exit(f"{level}: no zombie got through in {DRAW_FOR} s of strokes")
        landed = float(bite.group(1))
        kept = [lines for begin, lines in planned if begin < landed]
        win = [f"# Wins {level}: draws the digit of the portal ready longest until a zombie gets through",
               f"# (at {landed:.1f} s). Made by games/PortalGlyph/levels/make_portal_scripts.py.",
               *[line for lines in kept for line in lines], f"{landed + 6.0:.3f} quit"]
        lose = [f"# Idles in {level}: nothing is drawn, no zombie leaves, the level stays unwon.", "20 quit"]
        # The winning script comes from the level solver; the plan is played as a cross-check only.
        for suffix, text in ((".lose.script", lose),):
            path = os.path.join(folder, level + suffix)
            with open(path + ".tmp", "w", encoding="utf-8", newline="\n") as out:
                out.write("\n".join(text) + "\n")
            os.replace(path + ".tmp", path)
        log = play(game, level, "\n".join(win) + "\n", landed + 6)
        won = f"completed_level_1 {level}" in log
        sent = len(re.findall(r"zombie out of portal", log))
        print(f"{level}: {len(angles)} portals, {len(kept)} strokes, {sent} zombies sent, "
              f"{'won' if won else 'NOT WON'} at {landed:.1f} s")
        if not won:
            sys.exit(log[-3000:])


if __name__ == "__main__":
    main()
