#!/usr/bin/env python3
"""Solves the BulletDodge levels with the level solver, which writes tests/levels/BulletDodge_<N>.script (the
dodge path it found) and .lose.script (standing still), both checked with the game binary; then keeps the
solver's figures per level in games/BulletDodge/levels/difficulty.json and README-rows.md.

The shared difficulty table (assets/Data/level_difficulty.json) is left as it was. Usage:
    python3 games/BulletDodge/levels/make_scripts.py build/tools/level-solver/level-solver [LEVEL...]
"""
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, HERE)
import make_levels  # noqa: E402

SHARED = os.path.join(ROOT, "assets", "Data", "level_difficulty.json")
SCRIPTS = os.path.join(ROOT, "tests", "levels")
OWN = os.path.join(HERE, "difficulty.json")
ROWS = os.path.join(HERE, "README-rows.md")


def write(path, text):
    with open(path + ".tmp", "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(path + ".tmp", path)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    solver = sys.argv[1]
    levels = sys.argv[2:] or ["BulletDodge_%d" % n for n in range(1, len(make_levels.LEVELS) + 1)]
    with open(SHARED, encoding="utf-8") as f:
        shared_before = f.read()
    try:
        run = subprocess.run([solver, *levels, "--workers", "5"], capture_output=True, text=True)
        print(run.stdout, end="")
        print(run.stderr, end="", file=sys.stderr)
        with open(SHARED, encoding="utf-8") as f:
            solved = {e["level"]: e for e in json.load(f)["levels"] if e["level"] in levels}
    finally:
        write(SHARED, shared_before)
    own = {"levels": []}
    if os.path.exists(OWN):
        with open(OWN, encoding="utf-8") as f:
            own = json.load(f)
    entries = {e["level"]: e for e in own["levels"]}
    entries.update(solved)
    order = ["BulletDodge_%d" % n for n in range(1, len(make_levels.LEVELS) + 1)]
    own["levels"] = [entries[name] for name in order if name in entries]
    write(OWN, json.dumps(own, indent=1, ensure_ascii=False) + "\n")
    rows = ["| level | game | what the player does | fewest actions | random wins | winning share |",
            "|---|---|---|---|---|---|"]
    for n, level in enumerate(make_levels.LEVELS, start=1):
        e = entries.get("BulletDodge_%d" % n)
        if not e:
            continue
        rows.append("| BulletDodge_%d | BulletDodge | %s | %d | %.3f | – (too many paths) |"
                    % (n, make_levels.describe(level), e["fewestActions"], e["randomWinShare"]))
    write(ROWS, "\n".join(rows) + "\n")
    if run.returncode != 0:
        sys.exit("the solver failed on some level (see above)")


if __name__ == "__main__":
    main()
