#!/usr/bin/env python3
"""Solves the BulletDodge levels with the level solver and keeps what comes of it.

1. The levels are written with the zombie a little wider than it is (ROOMS[0] units more hit radius) and
   solved: the solver writes tests/levels/BulletDodge_<N>.script (the dodge path it found, so every shot misses
   by that much at least: a person's hand and a slow window's frames have room to spare) and .lose.script
   (standing still), both checked with the game binary. A level it cannot solve so is tried with less room.
2. The levels are written as they ship and solved again without writing, for their published figures: their
   entries in assets/Data/level_difficulty.json are replaced by these (the widened runs' are not kept), and
   the rows for the README's difficulty table are printed.

Usage:
    python3 games/BulletDodge/levels/make_scripts.py build/tools/level-solver/level-solver [LEVEL...]
        [--figures-only]  (step 2 alone: the scripts stay)
"""
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, HERE)
import make_levels  # noqa: E402

ROOMS = [0.25, 0.15, 0.05, 0.0]
GAME_HIT_RANGE = 0.5  # the zombie's hit radius in the game's code (the levels keep it)
SHARED = os.path.join(ROOT, "assets", "Data", "level_difficulty.json")
ALL = ["BulletDodge_%d" % n for n in range(1, len(make_levels.LEVELS) + 1)]


def write(path, text):
    with open(path + ".tmp", "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(path + ".tmp", path)


def solve(solver, levels, *extra):
    run = subprocess.run([solver, *levels, "--workers", "5", *extra], capture_output=True, text=True)
    print(run.stdout, end="")
    print(run.stderr, end="", file=sys.stderr)
    return run


def figures(stdout):
    """The solver's table rows: level -> (fewest actions, random wins, tries)."""
    out = {}
    for line in stdout.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        # An unsolved level's row has no fewest actions.
        if len(cells) >= 6 and cells[0] in ALL and cells[1] == "BulletDodgeGame.Game" and cells[2] != "0":
            out[cells[0]] = (int(cells[2]), float(cells[3]), int(cells[5]))
    return out


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    solver = sys.argv[1]
    figures_only = "--figures-only" in sys.argv
    levels = [a for a in sys.argv[2:] if not a.startswith("--")] or ALL
    with open(SHARED, encoding="utf-8") as f:
        shared_before = f.read()
    left = list(levels)
    room_of = {}
    try:
        for room in ([] if figures_only else ROOMS):
            make_levels.main(hit_range=GAME_HIT_RANGE + room)
            run = solve(solver, left)
            done = [l for l in left if "%s: game check: win script wins, lose script stays unwon" % l in run.stdout]
            room_of.update({l: room for l in done})
            left = [l for l in left if l not in done]
            if not left:
                break
    finally:
        write(SHARED, shared_before)
        make_levels.main()
    shipped = solve(solver, levels, "--dry-run")
    found = figures(shipped.stdout)

    shared = json.loads(shared_before)
    entries = {e["level"]: e for e in shared["levels"]}
    for level, (fewest, share, tries) in found.items():
        entries[level] = {"level": level, "game": "BulletDodgeGame.Game", "fewestActions": fewest,
                          "randomWinShare": share, "tries": tries}
    others = [e for e in shared["levels"] if e["level"] not in ALL]
    shared["levels"] = others + [entries[name] for name in ALL if name in entries]
    write(SHARED, json.dumps(shared, indent=1, ensure_ascii=False) + "\n")
    rows = ["| level | game | what the player does | fewest actions | random wins | winning share |",
            "|---|---|---|---|---|---|"]
    for n, level in enumerate(make_levels.LEVELS, start=1):
        e = entries.get("BulletDodge_%d" % n)
        if e:
            rows.append("| BulletDodge_%d | BulletDodge | %s | %d | %.3f | – (too many paths) |"
                        % (n, make_levels.describe(level), e["fewestActions"], e["randomWinShare"]))
    rows += ["",
             "BulletDodge's figures: an action is half a second of the one long drag, a sideways step of the zombie "
             "(stay, or 1 or 2 units left or right, at most a few hundred pixels a second); fewest actions counts "
             "the steps that move in the path the solver found (breadth-first with a beam); random wins is the "
             "share of 1,000 paths of as many half seconds, each step drawn at random from the five; the winning "
             "share is not published (far too many paths). The scripts are solved with the zombie %.2f units "
             "wider than it is (less on the hardest levels), so every shot misses them by that much." % ROOMS[0]]
    print("\n".join(rows))
    for level in [] if figures_only else levels:
        print("%s: %s" % (level, "scripted with %.2f units to spare" % room_of[level] if level in room_of
                          else "NOT scripted"))
    if (left and not figures_only) or shipped.returncode != 0:
        sys.exit("the solver failed on some level (see above)")


if __name__ == "__main__":
    main()
