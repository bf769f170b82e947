#!/usr/bin/env python3
"""Puts a "begin" line at the top of level scripts, so they play the same whatever comes before the level.

A level script is written against a run without the splash (--offline --splash 0). Its "begin" line names the
game time at which the level's game began in such a run; a run with the splash (or a slow network) reaches that
moment later, and the script's later lines move with it. Run this after writing or solving a script:

    tools/level-scripts/add_begin.py build/app/zombie-party tests/levels/*.script
"""
import math
import os
import re
import subprocess
import sys
import tempfile

BEGIN_COMMENT = "# Waits for the level's game to begin (after the splash, when there is one)."
SHIFT_LINE = re.compile(r"the level began ([0-9.]+) s later than written")


def level_of(path):
    name = os.path.basename(path)
    return re.sub(r"(\.lose)?\.script$", "", name)


def begin_time(game, level):
    with tempfile.TemporaryDirectory() as work:
        probe = os.path.join(work, "probe.script")
        with open(probe, "w") as f:
            f.write("0 begin\n0.1 quit\n")
        run = subprocess.run([game, "--headless", "--offline", "--splash", "0", "--data-dir",
                              os.path.join(work, "data"), "--levels", level + ",Level_After", "--script", probe,
                              "--seconds", "60"], capture_output=True, text=True, timeout=120)
        found = SHIFT_LINE.search(run.stdout + run.stderr)
        if not found:
            raise SystemExit(f"{level}: the level's game never began in a run without the splash")
        # Rounded up: a begin written at or after the frame it waits for leaves the script's timing alone.
        return math.ceil(float(found.group(1)) * 1000 - 1e-6) / 1000


def rewrite(path, at):
    with open(path) as f:
        lines = f.read().splitlines()
    kept = [l for l in lines if l != BEGIN_COMMENT and not re.match(r"^\s*[0-9.]+\s+begin\s*$", l)]
    head = 0
    while head < len(kept) and (not kept[head].strip() or kept[head].lstrip().startswith("#")):
        head += 1
    for l in kept[head:]:
        word = l.split()
        if word and not word[0].startswith("#") and float(word[0]) < at:
            raise SystemExit(f"{path}: '{l}' comes before the level begins ({at:.3f} s)")
    out = kept[:head] + [BEGIN_COMMENT, f"{at:.3f} begin"] + kept[head:]
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write("\n".join(out) + "\n")
    os.replace(tmp, path)


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    game = sys.argv[1]
    cache = {}
    for path in sys.argv[2:]:
        level = level_of(path)
        if level not in cache:
            cache[level] = begin_time(game, level)
        rewrite(path, cache[level])
        print(f"{path}: begin at {cache[level]:.3f} s")


if __name__ == "__main__":
    main()
