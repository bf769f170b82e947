#!/usr/bin/env python3
"""Writes the GlyphStrike level scenes from one table, so the eight levels share their layout and differ only in
what makes them harder: how many soldiers, how many come at once, how often, and how fast they walk.

    python3 games/GlyphStrike/levels/make_glyph_levels.py

It rewrites assets/Scenes/GlyphStrike_<N>.json. The scripts that win and lose the levels come from the level
solver (for the default seed); make_glyph_scripts.py plays each level once to learn its soldiers and checks a
plan of its own.
"""

import json
import os
import sys

# name: (soldiers, numSpawn, spawnTime, speed). The soldiers' places and digits are drawn anew at every begin
# from the game's random source (the run's --seed; a fixed default headless).
LEVELS = {
    "GlyphStrike_1": (4, 1, 3.0, 0.45),
    "GlyphStrike_2": (5, 1, 2.6, 0.5),
    "GlyphStrike_3": (6, 1, 2.2, 0.55),
    "GlyphStrike_4": (7, 1, 2.0, 0.6),
    "GlyphStrike_5": (8, 2, 2.8, 0.6),
    "GlyphStrike_6": (9, 1, 1.6, 0.7),
    "GlyphStrike_7": (10, 2, 2.4, 0.75),
    "GlyphStrike_8": (12, 2, 2.3, 0.85),
}
# The first level shows the gesture: a hand drawing a digit (a 2) where strokes are drawn, until the first touch.
FIRST = "GlyphStrike_1"
HINT = {"name": "GestureHint", "prefab": "Prefabs/UI/GestureHint",
        "components": [{"type": "UI.GestureHint", "override": True, "kind": "STROKE", "loopTime": 2.0,
                        "path": [[205, 765], [235, 738], [282, 732], [318, 758], [314, 805], [272, 858],
                                 [218, 922], [202, 948], [340, 948]]}]}
RADIUS = 3.6
DEAD_RANGE = 1.1


def scene(name, soldiers, num_spawn, spawn_time, speed):
    walk = (RADIUS - DEAD_RANGE) / speed
    return {
        "//": f"{name}: {soldiers} soldiers, {num_spawn} every {spawn_time} s, {walk:.1f} s from the circle to "
              f"the ring. Made by games/GlyphStrike/levels/make_glyph_levels.py.",
        "entities": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 12.2, -7.6], "rotation": [56, 0, 0],
             "components": [
                 {"type": "Camera", "fieldOfView": 70, "backgroundColor": "#3c5a3a",
                  "cullingMask": ["Default", "TransparentFX", "UI", "Ground", "TouchZone"]},
                 {"type": "PointerRaycaster", "eventMask": ["TouchZone"], "includeWorldCanvases": False}],
             "children": [
                 {"//": "The drawing surface: in front of the camera and square, so strokes keep their shape.",
                  "name": "TouchZone", "id": 40, "layer": "TouchZone", "position": [0, 0, 3],
                  "scale": [6, 6, 0.02],
                  "components": [
                      {"type": "BoxCollider"},
                      {"type": "PointerEventRelay", "useDragThreshold": False, "events": [
                          {"event": "down", "target": {"ref": 2}, "method": "OnPointerDown"},
                          {"event": "drag", "target": {"ref": 2}, "method": "OnDrag"},
                          {"event": "up", "target": {"ref": 2}, "method": "OnPointerUp"}]}],
                  "children": [
                      {"name": "Trail", "id": 41, "prefab": "Prefabs/Effects/FingerTrail", "position": [0, 0, -1]},
                      {"name": "StrokeFeedback", "id": 42, "prefab": "Prefabs/Effects/StrokeFeedback"}]}]},
            {"name": "Sun", "rotation": [55, 25, 0], "components": [{"type": "Light", "intensity": 1.05}]},
            {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0.5], "scale": [30, 1, 30],
             "components": [{"type": "MeshFilter", "mesh": "Cube"},
                            {"type": "MeshRenderer", "materials": [{"shader": "Lit", "color": "#5f8a4a"}]}]},
            {"name": "Game", "id": 1,
             "components": [{
                 "type": "GlyphStrikeGame.Game", "id": 2,
                 "characterAnimator": {"ref": 3}, "ObstaclesParent": {"ref": 4},
                 "dashLineMaterial": {"shader": "Unlit", "color": "#fff3c4"},
                 "gestureSprites": ["0", "1", "2", "3"],
                 "TouchZone": {"ref": 40}, "trailObject": {"ref": 41},
                 "strokeFeedback": {"ref": 42},
                 "FXTemplate": {"prefab": "Prefabs/GlyphStrike/HitFX"},
                 "WeaponTemplate": {"prefab": "Prefabs/GlyphStrike/Weapon"},
                 "numSpawn": num_spawn, "spawnTime": spawn_time, "Radius": RADIUS, "speed": speed,
                 "deadRange": DEAD_RANGE}]},
            {"name": "ZombieBody", "rotation": [0, 180, 0],
             "children": [{"name": "Zombie", "id": 3, "prefab": "Prefabs/Characters/Zombie"}]},
            {"name": "Soldiers", "id": 4,
             "children": [{"name": f"Soldier{i + 1}", "prefab": "Prefabs/GlyphStrike/Soldier", "active": False,
                           "position": [0, 0, 12]} for i in range(soldiers)]},
        ] + ([HINT] if name == FIRST else []),
    }


def main():
    folder = os.path.join(os.getcwd(), "assets", "Scenes")
    if not os.path.isdir(folder):
        sys.exit(f"run from the repository root: {folder} is missing")
    for name, row in LEVELS.items():
        path = os.path.join(folder, name + ".json")
        with open(path + ".tmp", "w", encoding="utf-8", newline="\n") as out:
            json.dump(scene(name, *row), out, indent=1)
            out.write("\n")
        os.replace(path + ".tmp", path)
        print(path)


if __name__ == "__main__":
    main()
