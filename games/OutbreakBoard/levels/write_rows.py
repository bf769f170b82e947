#!/usr/bin/env python3
"""Writes README-rows.md, the OutbreakBoard rows of the README's difficulty table, from the level table
(what the player does) and difficulty.json (the level solver's figures).

    python3 games/OutbreakBoard/levels/write_rows.py
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from levels import LEVELS  # noqa: E402


def main():
    with open(os.path.join(HERE, "difficulty.json"), encoding="utf-8") as f:
        figures = {e["level"]: e for e in json.load(f)["levels"]}
    rows = [
        "<!-- OutbreakBoard rows of the README's difficulty table, written by write_rows.py from levels.py and",
        "     difficulty.json. Fewest actions: joystick directions of 0.25 s (one of eight, or the finger lifted)",
        "     in the shortest win the level solver found; the finger stays where the last one put it. Random wins:",
        "     the share of 1,000 random plausible inputs of that many actions that win, each a direction (or a",
        "     lift) kept from the one before three times in four, as by a player who does not look. Winning share:",
        "     the exact share of every order of that length (9 choices a step), where there are few enough. -->",
        "| level | game | what the player does | fewest actions | random wins | winning share |",
        "|---|---|---|---|---|---|",
    ]
    for n, level in enumerate(LEVELS, 1):
        name = "OutbreakBoard_%d" % n
        e = figures.get(name)
        if not e:
            raise SystemExit("%s has no figures in difficulty.json: run the level solver" % name)
        share = e.get("orderWinShare")
        rows.append("| %s | OutbreakBoard | %s | %d | %.3f | %s |" % (
            name, level["what"], e["fewestActions"], e["randomWinShare"],
            "%.4f (every order)" % share if share is not None else "– (too many orders)"))
    path = os.path.join(HERE, "README-rows.md")
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write("\n".join(rows) + "\n")
    os.replace(path + ".tmp", path)
    print("wrote %d rows" % len(LEVELS))


if __name__ == "__main__":
    main()
