#!/usr/bin/env python3
"""Writes the OutbreakBoard level scenes, assets/Scenes/OutbreakBoard_<N>.json, from the table in levels.py,
and lists them in assets/Scenes/build.json.

    python3 games/OutbreakBoard/levels/make_levels.py
    python3 games/OutbreakBoard/levels/make_levels.py --margin DIR

With --margin, DIR becomes a copy of assets/ (links to it) whose OutbreakBoard levels are harder by a margin:
every soldier sees further and wider, and a portal takes only a step close to its centre. The level solver searches on those (`level-solver --solve-assets DIR`)
while the game binary checks each win on the real levels, so a plan keeps that much room from every view cone and every portal,
as a hand that is never frame-exact needs. (A sight margin only kills sooner; a bite margin would not do: a bite
from elsewhere freezes the zombie at another moment, and the rest of the plan plays out differently.)
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, HERE)
from levels import LEVELS  # noqa: E402

# The zombie crosses a tile in about a quarter of a second at the joystick's full offset (2): 2 * SPEED * 15.
SPEED = 1.0 / 30.0
# The camera looks down the board from behind at this pitch and stands still, framing the whole board in the
# free part of the phone's window: below the HUD and the level's counter, above the cross-promotion banner.
# The joystick rides in front of it, so its mapping to the screen is the same on every level.
CAMERA_PITCH = 64.0
CAMERA_FOV = 60.0
SCREEN_W, SCREEN_H = 540.0, 1170.0
FRAME_TOP, FRAME_BOTTOM, FRAME_SIDE = 430.0, 1045.0, 12.0  # window pixels the board (and heads) stay within
TILE_FOOT = -0.2  # the tiles' underside
HEAD_HEIGHT = 1.2  # a character's head above the floor
TOUCH_DISTANCE = 2.0  # the touch zone's face, in front of the camera
JOYSTICK_SCALE = 0.12  # one joystick unit on screen: about 60 window pixels
# The margins of --margin: tiles more sight, degrees more view cone, and how close to a portal's centre a step
# must come to take it (the game's is 0.25).
SIGHT_MARGIN_RANGE = 0.3
SIGHT_MARGIN_ANGLE = 10.0
MARGIN_PORTAL_REACH = 0.15


def tile(r, c, y=0.0):
    return [float(c), y, float(-r)]


def parse_board(rows):
    width = len(rows[0])
    if any(len(r) != width for r in rows):
        raise SystemExit("board rows differ in length")
    cells, zombie = [], None
    for r, line in enumerate(rows):
        for c, ch in enumerate(line):
            if ch == "#":
                cells.append(0)
            elif ch in ".Z":
                cells.append(1)
                if ch == "Z":
                    zombie = (r, c)
            elif ch.isdigit() and int(ch) >= 2:
                cells.append(int(ch))
            else:
                raise SystemExit("unknown board cell %r" % ch)
    if zombie is None:
        raise SystemExit("the board has no zombie start")
    for v in set(x for x in cells if x > 1):
        if cells.count(v) != 2:
            raise SystemExit("portal %d appears %d times" % (v, cells.count(v)))
    return len(rows), width, cells, zombie


def spawn_places(center, count, width, height):
    # The game's spawning rule, to check that every human stands on floor.
    out, k, m = [], 0.0, 0.0
    for _ in range(count):
        p = (center[0] + k - width / 2.0, center[1] + height / 2.0 - m)
        out.append(p)
        if p[0] + 1 > center[0] + width / 2.0:
            m, k = m + 1, 0.0
        else:
            k += 1
    return out


def to_screen(camera, point):
    """Window pixels (from the top left) of a world point seen from `camera`, looking down the board."""
    pitch = math.radians(CAMERA_PITCH)
    v = [p - c for p, c in zip(point, camera)]
    depth = -v[1] * math.sin(pitch) + v[2] * math.cos(pitch)
    up = v[1] * math.cos(pitch) + v[2] * math.sin(pitch)
    half = math.tan(math.radians(CAMERA_FOV / 2))
    aspect = SCREEN_W / SCREEN_H
    return ((1 + v[0] / (depth * half * aspect)) / 2 * SCREEN_W, (1 - up / (depth * half)) / 2 * SCREEN_H)


def camera_place(rows, cols):
    """The nearest camera over the board's middle column that shows the heads on its top row below the HUD,
    its bottom row above the window's foot and its whole width: every tile, flock and soldier at a glance."""
    pitch = math.radians(CAMERA_PITCH)
    middle = (cols - 1) / 2.0
    for tenth in range(80, 400):
        distance = tenth / 10.0
        for hundredth in range(-2000, 300):
            look = hundredth / 100.0  # the board point (z) in the middle of the view
            camera = [middle, distance * math.sin(pitch), look - distance * math.cos(pitch)]
            if to_screen(camera, [middle, HEAD_HEIGHT, 0.5])[1] < FRAME_TOP:
                continue
            near_y = to_screen(camera, [middle, TILE_FOOT, -(rows - 0.5)])[1]
            near_x = to_screen(camera, [middle + cols / 2.0, TILE_FOOT, -(rows - 0.5)])[0]
            if near_y <= FRAME_BOTTOM and near_x <= SCREEN_W - FRAME_SIDE:
                return camera
            break
    raise SystemExit("a board of %d x %d does not fit the window" % (rows, cols))


def camera_entities(rows, cols):
    position = camera_place(rows, cols)
    half_h = TOUCH_DISTANCE * math.tan(math.radians(CAMERA_FOV / 2))
    relay = [{"event": e, "target": {"ref": 1}, "method": m} for e, m in
             (("down", "OnPointerDown"), ("drag", "OnPointerDrag"), ("up", "OnPointerUp"),
              ("enter", "OnPointerEnter"), ("exit", "OnPointerExit"))]
    marker = lambda name, size, color: {  # noqa: E731
        "name": name, "scale": [size, size, size],
        "components": [{"type": "MeshFilter", "mesh": "Sphere"},
                       {"type": "MeshRenderer", "materials": [{"shader": "Unlit", "color": color}]}]}
    return {
        "name": "Main Camera", "id": 2, "tag": "MainCamera",
        "position": [round(v, 3) for v in position], "rotation": [CAMERA_PITCH, 0, 0],
        "components": [
            {"type": "Camera", "fieldOfView": CAMERA_FOV, "backgroundColor": "#253142",
             "cullingMask": ["Default", "TransparentFX", "TouchZone"]},
            {"type": "PointerRaycaster", "eventMask": ["TouchZone"]},
        ],
        "children": [
            {"//": "The touch zone: an unseen pane across the whole view that takes the pointer.",
             "name": "TouchZone", "layer": "TouchZone", "position": [0, 0, TOUCH_DISTANCE + 0.01],
             "components": [
                 {"type": "BoxCollider", "size": [round(half_h * 4, 3), round(half_h * 4, 3), 0.02]},
                 {"type": "PointerEventRelay", "useDragThreshold": False, "events": relay}]},
            {"//": "The joystick line, from the press point to the finger; its x and y are the board's x and z.",
             "name": "Joystick", "position": [0, 0, TOUCH_DISTANCE],
             "scale": [JOYSTICK_SCALE, JOYSTICK_SCALE, JOYSTICK_SCALE],
             "components": [
                 {"type": "Gameplay.DragController", "id": 5, "firstPoint": {"ref": 6},
                  "secondPoint": {"ref": 7}, "lineRenderer": {"ref": 8}},
                 {"type": "LineRenderer", "id": 8, "startWidth": 0.018, "endWidth": 0.01,
                  "materials": [{"shader": "Unlit", "color": "#ffffff"}],
                  "startColor": "#ffe27a", "endColor": "#ff8a3d"}],
             "children": [
                 {"name": "Press", "id": 6, "children": [marker("Knob", 0.6, "#ffe27a")]},
                 {"name": "Finger", "id": 7, "children": [marker("Tip", 0.45, "#ff8a3d")]}]},
        ],
    }


def board_entity(rows, cols, cells, margin):
    tiles = []
    for r in range(rows):
        for c in range(cols):
            v = cells[c + cols * r]
            if v == 0:
                continue
            look = "TileLight" if (r + c) % 2 == 0 else "TileDark"
            tiles.append({"name": "Tile_%d_%d" % (r, c), "position": tile(r, c, -0.1),
                          "scale": [0.97, 0.2, 0.97],
                          "components": [{"type": "MeshFilter", "mesh": "Cube"},
                                         {"type": "MeshRenderer", "materials": ["Materials/OutbreakBoard/" + look]}]})
            if v > 1:
                tiles.append({"name": "Portal_%d_%d" % (r, c), "position": tile(r, c, 0.01),
                              "scale": [0.75, 0.02, 0.75],
                              "components": [{"type": "MeshFilter", "mesh": "Cylinder"},
                                             {"type": "MeshRenderer",
                                              "materials": ["Materials/OutbreakBoard/Portal%d" % min(v, 5)]}]})
    board = {"type": "OutbreakBoardGame.GameBoard", "id": 20, "boardInfo": {"row": rows, "col": cols, "cells": cells}}
    if margin:
        board["portalReach"] = MARGIN_PORTAL_REACH
    return {"name": "Board", "components": [board], "children": tiles}


def flock_entities(flocks, rows, cols, cells):
    out = []
    for i, f in enumerate(flocks):
        r, c = f["at"]
        center = (float(c), float(-r))
        for (x, z) in spawn_places(center, f["count"], f["width"], f["height"]):
            rr, cc = int(round(-z)), int(round(x))
            if not (0 <= rr < rows and 0 <= cc < cols) or cells[cc + cols * rr] == 0:
                raise SystemExit("a human of flock %d stands off the floor at row %d, column %d" % (i, rr, cc))
        out.append({"name": "Flock_%d" % (i + 1),
                    "components": [{"type": "OutbreakBoardGame.FlockOfCharacters", "id": 40 + i,
                                    "maxHuman": f["count"], "spawnWidth": f["width"], "spawnHeight": f["height"],
                                    "spawnPoint": {"ref": 60 + i},
                                    "humanTemplates": {"prefab": "Prefabs/OutbreakBoard/Human"}}],
                    "children": [{"name": "Spawn", "id": 60 + i, "position": [center[0], 0, center[1]]}]})
    return out


def soldier_entities(soldiers, rows, cols, cells, margin):
    out = []
    for k, s in enumerate(soldiers):
        base = 100 + 10 * k
        r, c = s["at"]
        if not (0 <= r < rows and 0 <= c < cols) or cells[c + cols * r] == 0:
            # A watch post off the floor: characters cannot step on it, the soldier stands on it.
            out.append({"name": "Post_%d" % (k + 1), "position": tile(r, c, -0.15), "scale": [0.8, 0.3, 0.8],
                        "components": [{"type": "MeshFilter", "mesh": "Cube"},
                                       {"type": "MeshRenderer", "materials": ["Materials/OutbreakBoard/Edge"]}]})
        solider = {"type": "OutbreakBoardGame.Solider", "override": True}
        entity = {"prefab": "Prefabs/OutbreakBoard/Soldier", "name": "Soldier_%d" % (k + 1),
                  "position": tile(r, c), "rotation": [0, s["facing"], 0],
                  "overrides": [{"path": "Display/Sight", "components": [
                      {"type": "Gameplay.FieldOfView", "override": True,
                       "range": s["range"] + (SIGHT_MARGIN_RANGE if margin else 0),
                       "angle": s["angle"] + (SIGHT_MARGIN_ANGLE if margin else 0)}]}],
                  "components": [solider]}
        if "turns" in s:
            entity["components"].insert(0, {
                "type": "Gameplay.TurningObject", "id": base + 1, "isPingPong": True,
                "infos": [{"angle": a, "waitTime": w, "rotateTime": t} for (a, w, t) in s["turns"]]})
            solider["turningObj"] = {"ref": base + 1}
        out.append(entity)
        if "patrol" in s:
            points = s["patrol"]
            first = tile(*points[0])
            out.append({"name": "Beat_%d" % (k + 1), "position": first,
                        "components": [{"type": "Gameplay.MovingObject", "id": base + 2, "baseSpeed": s["speed"],
                                        "isWaitAtTheEnd": True, "waitTime": 1.0}],
                        "children": [{"name": "P%d" % i,
                                      "position": [a - b for a, b in zip(tile(*p), first)]}
                                     for i, p in enumerate(points[1:], 1)]})
            solider["path"] = {"ref": base + 2}
    return out


def level_scene(n, level, margin=False):
    rows, cols, cells, zombie = parse_board(level["board"])
    flocks = level["flocks"]
    entities = [
        camera_entities(rows, cols),
        {"name": "Sun", "rotation": [55, 30, 0], "components": [{"type": "Light", "intensity": 1.0}]},
        {"name": "Backdrop", "position": [(cols - 1) / 2.0, -0.35, -(rows - 1) / 2.0],
         "scale": [cols + 30, 0.2, rows + 30],
         "components": [{"type": "MeshFilter", "mesh": "Cube"},
                        {"type": "MeshRenderer", "materials": ["Materials/OutbreakBoard/Backdrop"]}]},
        board_entity(rows, cols, cells, margin),
        {"name": "Game", "components": [{
            "type": "OutbreakBoardGame.Game", "id": 1, "zombie": {"ref": 30},
            "flocks": [{"ref": 40 + i} for i in range(len(flocks))],
            "gameBoard": {"ref": 20}, "controller": {"ref": 5}}]},
        {"prefab": "Prefabs/OutbreakBoard/Zombie", "name": "Zombie", "position": tile(*zombie),
         "components": [{"type": "OutbreakBoardGame.Zombie", "id": 30, "override": True, "Speed": SPEED}]},
    ]
    if level.get("hint"):
        # The hand drags the joystick from the press point straight up, as the first touch should.
        entities.append({"name": "GestureHint", "prefab": "Prefabs/UI/GestureHint",
                         "components": [{"type": "UI.GestureHint", "override": True, "kind": "DRAG",
                                         "path": [[270, 820], [270, 700]]}]})
    entities += flock_entities(flocks, rows, cols, cells)
    entities += soldier_entities(level.get("soldiers", []), rows, cols, cells, margin)
    return {"//": "OutbreakBoard level OutbreakBoard_%d, written by games/OutbreakBoard/levels/make_levels.py." % n,
            "entities": entities}


def write(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def linked_assets(out):
    """`out` as a copy of assets/ made of links, with a Scenes folder of its own to write levels into."""
    assets = os.path.join(ROOT, "assets")
    os.makedirs(os.path.join(out, "Scenes"), exist_ok=True)
    for name in os.listdir(assets):
        if name != "Scenes" and not os.path.lexists(os.path.join(out, name)):
            os.symlink(os.path.join(assets, name), os.path.join(out, name))
    for name in os.listdir(os.path.join(assets, "Scenes")):
        link = os.path.join(out, "Scenes", name)
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(os.path.join(assets, "Scenes", name), link)
    return os.path.join(out, "Scenes")


def main():
    margin = len(sys.argv) == 3 and sys.argv[1] == "--margin"
    if len(sys.argv) != 1 and not margin:
        raise SystemExit(__doc__)
    scenes = linked_assets(sys.argv[2]) if margin else os.path.join(ROOT, "assets", "Scenes")
    names = []
    for n, level in enumerate(LEVELS, 1):
        name = "OutbreakBoard_%d" % n
        path = os.path.join(scenes, name + ".json")
        if os.path.lexists(path):
            os.remove(path)  # a link into assets/ is replaced, never written through
        write(path, json.dumps(level_scene(n, level, margin), indent=1) + "\n")
        names.append("Scenes/%s.json" % name)
    if margin:
        print("wrote %d levels with margins into %s" % (len(names), scenes))
        return
    build_path = os.path.join(scenes, "build.json")
    with open(build_path, encoding="utf-8") as f:
        build = json.load(f)
    listed = [s for s in build["scenes"] if not s.startswith("Scenes/OutbreakBoard_")]
    build["scenes"] = listed + names
    write(build_path, json.dumps(build, indent=2, ensure_ascii=False) + "\n")
    print("wrote %d levels" % len(names))


if __name__ == "__main__":
    main()
