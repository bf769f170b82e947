#!/usr/bin/env python3
"""Keeps the solver's PathDraw figures in games/PathDraw/levels/difficulty.json (the shape of
assets/Data/level_difficulty.json, which the lead fills from it):

    build/tools/level-solver/level-solver PathDraw_1 ... PathDraw_8 && python3 games/PathDraw/levels/keep_difficulty.py

The solver merges its rows into assets/Data/level_difficulty.json; this copies the PathDraw ones out, in level
order, and then puts that shared file back as git has it.
"""

import json
import os
import subprocess
import sys


def main():
    root = os.getcwd()
    shared = os.path.join(root, "assets", "Data", "level_difficulty.json")
    ours = os.path.join(root, "games", "PathDraw", "levels", "difficulty.json")
    if not os.path.exists(shared):
        sys.exit(f"run from the repository root: {shared} is missing")
    with open(shared) as f:
        rows = [r for r in json.load(f).get("levels", []) if r.get("game") == "PathDrawGame.Game"]
    kept = {}
    if os.path.exists(ours):
        with open(ours) as f:
            kept = {r["level"]: r for r in json.load(f).get("levels", [])}
    for r in rows:
        kept[r["level"]] = r
    ordered = sorted(kept.values(), key=lambda r: int(r["level"].rsplit("_", 1)[1]))
    with open(ours + ".tmp", "w") as f:
        json.dump({"levels": ordered}, f, indent=1)
        f.write("\n")
    os.replace(ours + ".tmp", ours)
    subprocess.run(["git", "checkout", "--", shared], check=False)
    print(f"kept {len(rows)} PathDraw rows in {ours}")


if __name__ == "__main__":
    main()
