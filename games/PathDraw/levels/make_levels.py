#!/usr/bin/env python3
"""Writes the PathDraw level scenes from one table: the zombies (start and route colour), the humans (some
walking a patrol), the obstacles (some sliding back and forth) and the gunners (a view cone, standing,
turning or patrolling). Ground x runs -2.6..2.6 (left to right on screen) and z -3.6..3.5 (bottom to top) below the HUD.

    python3 games/PathDraw/levels/make_levels.py

It rewrites assets/Scenes/PathDraw_<N>.json and lists them in assets/Scenes/build.json.
"""

import json
import math
import os
import sys

RED, BLUE, YELLOW = "#ff3b30", "#1e7bff", "#ffd60a"

# Each level: zombies [(x, z, colour)], humans [(x, z) or (x, z, [patrol points], speed)],
# obstacles [(x, z, width, depth) or (..., [patrol points], speed)],
# gunners [(x, z, facing degrees (0 = up the screen, 90 = right), range, angle, turns or patrol)].
LEVELS = {
    "PathDraw_1": dict(what="one zombie, one human in the open: draw a line to the human",
                       zombies=[(0, -3.2, RED)], humans=[(0, -0.4)], hint=True),
    "PathDraw_2": dict(what="two humans one behind the other: one route through both",
                       zombies=[(0, -3.4, RED)], humans=[(-0.5, -1.1), (0.6, 1.4)]),
    "PathDraw_3": dict(what="a gunner watches the straight way: go round his cone",
                       zombies=[(-1.2, -3.4, RED)], humans=[(-1.2, 2.6)],
                       gunners=[(-2.35, -0.3, 90, 2.4, 50, None)]),
    "PathDraw_4": dict(what="a wall between the zombie and the human: steer round it",
                       zombies=[(0.3, -3.4, RED)], humans=[(0.3, 2.2)],
                       obstacles=[(0.3, -0.6, 2.6, 0.45)]),
    "PathDraw_5": dict(what="a human walks to and fro, another waits beyond a crate",
                       zombies=[(0, -3.4, RED)],
                       humans=[(-1.8, 0.0, [(1.8, 0.0)], 0.5), (1.4, 2.8)],
                       obstacles=[(0.5, 1.6, 1.2, 0.5)]),
    "PathDraw_6": dict(what="a crate slides across the only gap in a wall: time the run",
                       zombies=[(0, -3.4, RED)], humans=[(0, 2.6)],
                       obstacles=[(-1.7, 0, 2.0, 0.45), (1.7, 0, 2.0, 0.45),
                                  (-1.2, -0.9, 0.6, 0.5, [(1.2, -0.9)], 0.5)]),
    "PathDraw_7": dict(what="two zombies, a wall between them and a crate in front of each",
                       zombies=[(-1.3, -3.4, RED), (1.3, -3.4, BLUE)],
                       humans=[(-1.0, 2.4), (1.0, 2.4)],
                       obstacles=[(0, 0.5, 0.3, 6.0), (-1.3, -1.2, 0.8, 0.5), (1.3, -1.2, 0.8, 0.5)]),
    "PathDraw_8": dict(what="two zombies share one narrow gap; a turning gunner watches the way out",
                       zombies=[(-1.5, -3.4, RED), (1.5, -3.4, BLUE)],
                       humans=[(-1.4, 2.4), (1.4, 2.4)],
                       obstacles=[(-1.7, 0.3, 2.2, 0.45), (1.7, 0.3, 2.2, 0.45)],
                       gunners=[(0, 3.4, 180, 1.3, 50, [(45, 1.0, 0.8)])]),
}

# The ground the camera shows, and the canvas laid over it (its texture is 512 x 1280; the brush texture is
# 128 texels high, at brushSize 0.4375 56 texels: the canvas is 1280 / 56 brush heights high, and level
# units are 3/5 of canvas units).
CANVAS_SIZE = 1280 / 56
GROUND_DEPTH = CANVAS_SIZE * 0.6
GROUND_WIDTH = CANVAS_SIZE * 512 / 1280 * 0.6


def obstacle_entity(i, o, next_id):
    x, z, w, d = o[:4]
    box = {"name": f"Obstacle{i}", "layer": "Obstacle", "position": [x, 0, z],
           "components": [{"type": "BoxCollider", "size": [w, 0.8, d], "center": [0, 0.4, 0]}],
           "children": [{"name": "Look", "position": [0, 0.4, 0], "scale": [w, 0.8, d],
                         "components": [{"type": "MeshFilter", "mesh": "Cube"},
                                        {"type": "MeshRenderer", "materials": [
                                            {"shader": "Lit", "color": "#b07a45" if len(o) == 4 else "#d94f4f"}]}]}]}
    if len(o) == 4:
        return [box]
    box_id, path_id = next_id(), next_id()
    box["id"] = box_id
    path = {"name": f"Obstacle{i}Path", "position": [x, 0, z],
            "components": [{"type": "Gameplay.MovingObject", "id": path_id, "baseSpeed": o[5]}],
            "children": [{"name": f"P{k}", "position": [px, 0, pz]} for k, (px, pz) in enumerate(o[4])]}
    mover = {"name": f"Obstacle{i}Mover", "components": [
        {"type": "PathDrawGame.MovingItem", "movingObject": {"ref": path_id}, "Display": {"ref": box_id}}]}
    return [box, path, mover]


def scene(name, spec):
    ids = iter(range(100, 10000))
    next_id = lambda: next(ids)
    zombies, chars = [], []
    for i, (x, z, colour) in enumerate(spec["zombies"]):
        cid = next_id()
        chars.append({"ref": cid})
        zombies.append({"name": f"Zombie{i}", "prefab": "Prefabs/PathDraw/Zombie", "position": [x, 0, z],
                        "components": [{"type": "PathDrawGame.Character", "id": cid, "override": True,
                                        "pathColor": colour}]})
    humans, extra = [], []
    for i, h in enumerate(spec["humans"]):
        x, z = h[0], h[1]
        entity = {"name": f"Human{i}", "prefab": "Prefabs/PathDraw/Human", "position": [x, 0, z]}
        humans.append(entity)
        if len(h) > 2:
            hid, path_id = next_id(), next_id()
            entity["id"] = hid
            extra.append({"name": f"Human{i}Path", "position": [x, 0, z],
                          "components": [{"type": "Gameplay.MovingObject", "id": path_id, "baseSpeed": h[3]}],
                          "children": [{"name": f"P{k}", "position": [px, 0, pz]} for k, (px, pz) in enumerate(h[2])]})
            extra.append({"name": f"Human{i}Mover", "components": [
                {"type": "PathDrawGame.MovingItem", "movingObject": {"ref": path_id}, "Display": {"ref": hid},
                 "shouldTurnFace": True}]})
    for i, o in enumerate(spec.get("obstacles", [])):
        extra += obstacle_entity(i, o, next_id)
    for i, (x, z, facing, rng, angle, moves) in enumerate(spec.get("gunners", [])):
        gid = next_id()
        gunner = {"name": f"Gunner{i}", "prefab": "Prefabs/PathDraw/Gunner", "position": [x, 0, z],
                  "components": [{"type": "PathDrawGame.Gunner", "id": gid, "override": True, "range": rng}],
                  "overrides": [{"path": "Display", "rotation": [0, facing, 0]},
                                {"path": "Display/FOV", "components": [
                                    {"type": "Gameplay.FieldOfView", "override": True, "range": rng, "angle": angle}]}]}
        if moves and isinstance(moves[0], tuple) and len(moves[0]) == 3:
            tid = next_id()
            gunner["components"].append({"type": "Gameplay.TurningObject", "id": tid, "isPingPong": True,
                                         "infos": [{"angle": a, "waitTime": w, "rotateTime": r} for a, w, r in moves]})
            gunner["components"][0]["turningObj"] = {"ref": tid}
        extra.append(gunner)

    if spec.get("hint"):
        # The first level shows a hand drawing from the zombie to the first human until the first touch.
        (zx, zz, _), (hx, hz) = spec["zombies"][0], spec["humans"][0][:2]
        stroke = [[round(270 + 100 * (zx + (hx - zx) * k / 4), 1), round(720 - 86.6 * (zz + (hz - zz) * k / 4), 1)]
                  for k in range(5)]
        extra.append({"name": "GestureHint", "prefab": "Prefabs/UI/GestureHint",
                      "components": [{"type": "UI.GestureHint", "override": True, "kind": "STROKE", "path": stroke}]})
    game_id, canvas_id, cam_id, brush_id, surface_id, humans_id = (next_id() for _ in range(6))
    return {
        "//": f"{name}: {spec['what']}. Made by games/PathDraw/levels/make_levels.py.",
        "entities": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 17.995, -8.831], "rotation": [60, 0, 0],
             "components": [
                 {"type": "Camera", "orthographic": True, "orthographicSize": 5.85, "backgroundColor": "#2b3a2e",
                  "cullingMask": ["Default", "TransparentFX", "UI", "Ground", "Obstacle", "Item", "TouchZone"]},
                 {"type": "PointerRaycaster", "eventMask": ["TouchZone"], "includeWorldCanvases": False}]},
            {"name": "Canvas Camera", "position": [0, 0, -10], "components": [
                {"type": "Camera", "id": cam_id, "orthographic": True, "depth": -1,
                 "targetTexture": "RenderTextures/PathDraw/Canvas", "cullingMask": ["Brush"],
                 "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 0]}]},
            {"name": "Sun", "rotation": [60, 30, 0], "components": [{"type": "Light", "intensity": 1.0}]},
            {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "scale": [8, 1, 22],
             "components": [{"type": "MeshFilter", "mesh": "Cube"},
                            {"type": "MeshRenderer", "materials": [{"shader": "Lit", "color": "#7d9a62"}]},
                            {"type": "BoxCollider"}]},
            {"//": "Shows the canvas on the ground: turned half round so the canvas's (-x, -z) lands where it was drawn.",
             "name": "Paint", "position": [0, 0.01, 0], "rotation": [0, 180, 0],
             "scale": [round(GROUND_WIDTH / 10, 5), 1, round(GROUND_DEPTH / 10, 5)],
             "components": [{"type": "MeshFilter", "mesh": "Plane"},
                            {"type": "MeshRenderer", "id": surface_id, "materials": [
                                {"shader": "Sprite", "mainTexture": "RenderTextures/PathDraw/Canvas",
                                 "properties": {"_PaintColor": [0, 0, 0, 1]}}]}]},
            {"name": "Brush", "id": brush_id, "layer": "Brush", "components": [
                {"type": "MeshFilter", "mesh": "Meshes/PathDraw/Brush"},
                {"type": "MeshRenderer", "enabled": False,
                 "materials": [{"shader": "Sprite", "mainTexture": "Builtin/Disc", "color": RED, "doubleSided": True}]}]},
            {"name": "Canvas", "components": [
                {"type": "PathDrawGame.DrawCanvas", "id": canvas_id, "canvasCamera": {"ref": cam_id},
                 "brushObj": {"ref": brush_id}, "maxBrushDistance": 0.01,
                 "brushSize": 0.4375, "drawCanvasRenderer": {"ref": surface_id},
                 "clearTexture": "Textures/PathDraw/Clear"}]},
            {"//": "The drawing surface: the ground the camera shows; pointer rays hit it.",
             "name": "TouchZone", "layer": "TouchZone", "position": [0, 0, 0], "components": [
                {"type": "BoxCollider", "size": [GROUND_WIDTH + 2, 0.02, GROUND_DEPTH + 2]},
                {"type": "PointerEventRelay", "useDragThreshold": False, "events": [
                    {"event": "down", "target": {"ref": game_id}, "method": "OnTouchDown"},
                    {"event": "drag", "target": {"ref": game_id}, "method": "OnTouchDrag"},
                    {"event": "up", "target": {"ref": game_id}, "method": "OnTouchUp"},
                    {"event": "enter", "target": {"ref": game_id}, "method": "OnTouchEnter"},
                    {"event": "exit", "target": {"ref": game_id}, "method": "OnTouchExit"}]}]},
            {"name": "Game", "components": [
                {"type": "PathDrawGame.Game", "id": game_id, "canvasRenderer": {"ref": canvas_id}, "chars": chars,
                 "hitDistance": 0.5, "humanParent": {"ref": humans_id},
                 "startLane": {"prefab": "Prefabs/PathDraw/StartLane"}}]},
            {"name": "Zombies", "children": zombies},
            {"name": "Humans", "id": humans_id, "children": humans},
        ] + extra,
    }


def main():
    root = os.getcwd()
    folder = os.path.join(root, "assets", "Scenes")
    if not os.path.isdir(folder):
        sys.exit(f"run from the repository root: {folder} is missing")
    for name, spec in LEVELS.items():
        with open(os.path.join(folder, name + ".json"), "w") as f:
            json.dump(scene(name, spec), f, indent=1)
            f.write("\n")
    build_path = os.path.join(folder, "build.json")
    with open(build_path) as f:
        build = json.load(f)
    for name in LEVELS:
        entry = f"Scenes/{name}.json"
        if entry not in build["scenes"]:
            build["scenes"].append(entry)
    with open(build_path + ".tmp", "w") as f:
        json.dump(build, f, indent=2, ensure_ascii=False)
        f.write("\n")
    os.replace(build_path + ".tmp", build_path)
    print(f"wrote {len(LEVELS)} PathDraw levels")


if __name__ == "__main__":
    main()
