#!/usr/bin/env python3
"""Rewrites the default configuration's play order: RidgeGlide_1 first, then one level of each game per round,
each game's levels in their own order; a game that runs out drops out of the rounds.

Usage: tools/level-order/make_play_order.py [assets/source/config.json]
The games and their order of turns are GAMES below; a game's levels are its scenes <Game>_<N>.json."""
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
FIRST = "RidgeGlide_1"
GAMES = ["SpitChain", "GlyphStrike", "PortalGlyph", "BulletDodge", "LatchPuzzle", "PathDraw", "OutbreakBoard"]


def levels_of(game):
    found = []
    for scene in (ROOT / "assets" / "Scenes").glob(f"{game}_*.json"):
        m = re.fullmatch(rf"{game}_(\d+)", scene.stem)
        if m:
            found.append((int(m.group(1)), scene.stem))
    return [name for _, name in sorted(found)]


def play_order():
    queues = [levels_of(g) for g in GAMES]
    order = [FIRST]
    while any(queues):
        for q in queues:
            if q:
                order.append(q.pop(0))
    return order


def main():
    path = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "assets" / "source" / "config.json"
    text = path.read_text()
    start = text.index('"levelsData"')
    open_at = text.index("[", start)
    close_at = text.index("]", open_at)
    body = ",\n".join(f'    "{name}"' for name in play_order())
    path.write_text(text[: open_at + 1] + "\n" + body + "\n  " + text[close_at:])
    print(f"{path}: {len(play_order())} levels")


if __name__ == "__main__":
    main()
