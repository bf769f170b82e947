#!/usr/bin/env python3
"""Writes the PortalGlyph level scenes from one table: the soldier in the middle, the portals around him (digit
order is their order in the scene), how fast the zombies walk and how often the soldier shoots.

    python3 games/PortalGlyph/levels/make_portal_levels.py

It rewrites assets/Scenes/PortalGlyph_<N>.json; make_portal_scripts.py writes their scripts.
"""

import json
import math
import os
import sys

# name: (portal angles in degrees, 0 = right of the soldier, anticlockwise seen from above; distance from the
#        soldier; zombieSpeed; the soldier's shootTimer)
# A person sends at most one zombie a second (0.7 s to draw a digit, 0.3 s before the next), so the soldier
# always shoots slower than that: each zombie sent narrows his lead, and a zombie gets through once the queue
# outlives its appearing (1 s), its walk and its bite. A closer shootTimer to a second and a longer walk need
# more zombies in a row; more portals leave more room for a wrong digit.
LEVELS = {
    "PortalGlyph_1": ([180, 0], 1.9, 0.6, 2.0),
    "PortalGlyph_2": ([200, 340], 2.0, 0.6, 1.7),
    "PortalGlyph_3": ([180, 60, 300], 2.0, 0.55, 1.6),
    "PortalGlyph_4": ([240, 120, 0], 2.1, 0.55, 1.5),
    "PortalGlyph_5": ([225, 135, 45, 315], 2.1, 0.5, 1.45),
    "PortalGlyph_6": ([270, 170, 10, 90], 2.2, 0.5, 1.4),
    "PortalGlyph_7": ([210, 130, 60, 330, 270], 2.2, 0.47, 1.34),
    "PortalGlyph_8": ([90, 150, 210, 270, 330, 30], 2.2, 0.44, 1.28),
}


# The first level shows the gesture: a hand drawing a portal's digit (a 1) where strokes are drawn, until the
# first touch.
FIRST = "PortalGlyph_1"
HINT = {"name": "GestureHint", "prefab": "Prefabs/UI/GestureHint",
        "components": [{"type": "UI.GestureHint", "override": True, "kind": "STROKE",
                        "path": [[238, 780], [268, 738], [270, 860], [270, 990]]}]}


def scene(name, angles, distance, zombie_speed, shoot_timer):
    portals = []
    for digit, angle in enumerate(angles):
        a = math.radians(angle)
        portals.append({
            "name": f"Portal{digit}", "prefab": "Prefabs/PortalGlyph/Portal",
            "position": [round(distance * math.cos(a), 3), 0, round(distance * math.sin(a), 3)],
            "overrides": [{"path": "Sign/Digit",
                           "components": [{"type": "Text", "override": True, "text": str(digit)}]}]})
    return {
        "//": f"{name}: {len(angles)} portals {distance} from the soldier, zombies at {zombie_speed}, a shot every "
              f"{shoot_timer} s. Made by games/PortalGlyph/levels/make_portal_levels.py.",
        "entities": [
            {"//": "Close enough that the soldier and the zombies stand out (10 m from the middle of play); the widest "
                   "layout still fits the phone's width.",
             "name": "Main Camera", "tag": "MainCamera", "position": [0, 8.29, -4.89], "rotation": [56, 0, 0],
             "components": [
                 {"type": "Camera", "fieldOfView": 70, "backgroundColor": "#2d2440",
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
            {"name": "Sun", "rotation": [55, 25, 0], "components": [{"type": "Light", "intensity": 1.0}]},
            {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0.5], "scale": [30, 1, 30],
             "components": [{"type": "MeshFilter", "mesh": "Cube"},
                            {"type": "MeshRenderer", "materials": [{"shader": "Lit", "color": "#6b7f5a"}]}]},
            {"name": "Game", "id": 1,
             "components": [{
                 "type": "PortalGlyphGame.Game", "id": 2,
                 "zombieTemplate": {"prefab": "Prefabs/PortalGlyph/Zombie"}, "solider": {"ref": 3},
                 "FXTemplate": {"prefab": "Prefabs/PortalGlyph/ShotFX"}, "trailObject": {"ref": 41},
                 "gestureSprites": [str(d) for d in range(len(angles))], "TouchZone": {"ref": 40},
                 "strokeFeedback": {"ref": 42},
                 "PortalsParent": {"ref": 4}, "zombieSpeed": zombie_speed}]},
            {"name": "Soldier", "id": 3, "prefab": "Prefabs/Characters/Soldier", "rotation": [0, 180, 0],
             "components": [{"type": "PortalGlyphGame.Solider", "shootTimer": shoot_timer}]},
            {"name": "Portals", "id": 4, "children": portals},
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
