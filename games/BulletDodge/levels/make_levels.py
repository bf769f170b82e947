#!/usr/bin/env python3
"""Writes the BulletDodge level scenes (assets/Scenes/BulletDodge_<N>.json) from the table below.

Each level: the zombie's walk (how far it walks before it spits, how fast) and its line of soldiers (where each
stands, how often it shoots, how fast its shots fly, bullet or fire ball). Run it from anywhere:
    python3 games/BulletDodge/levels/make_levels.py
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
SCENES = os.path.join(ROOT, "assets", "Scenes")

# The camera stands behind the zombie, tilted down so the lane and the soldiers at its far end fit the
# phone-sized window; the touch zone is a plane in front of it, so a drag maps evenly onto sideways steps.
CAMERA = {"position": [0, 10.0, -8.0], "pitch": 35, "fov": 70}
TOUCH_DISTANCE = 24.0
# How far the zombie may step aside: the whole lane stays in the narrow window.
LANE = 3.0

# soldiers: (x, z beyond the spitting line, shootTimer, bulletSpeed, "BULLET" | "FIRE_BALL")
LEVELS = [
    {"what": "one soldier and slow bullets, to learn to step aside",
     "distance": 6.0, "speed": 0.8, "gap": 7.0,
     "soldiers": [(0.0, 0.0, 2.5, 5.0, "BULLET")]},
    {"what": "one soldier, quicker shots",
     "distance": 8.5, "speed": 0.8, "gap": 7.0,
     "soldiers": [(0.0, 0.0, 2.0, 7.0, "BULLET")]},
    {"what": "two soldiers apart",
     "distance": 11.5, "speed": 0.8, "gap": 7.0,
     "soldiers": [(-2.0, 0.0, 1.8, 9.0, "BULLET"), (2.0, 0.0, 2.1, 9.0, "BULLET")]},
    {"what": "a fire ball, wide and slow",
     "distance": 10.0, "speed": 0.8, "gap": 7.0,
     "soldiers": [(-1.8, 0.0, 2.0, 11.0, "BULLET"), (1.8, 0.5, 1.7, 7.0, "FIRE_BALL")]},
    {"what": "three soldiers, lines of fire that cross",
     "distance": 12.0, "speed": 0.8, "gap": 7.0,
     "soldiers": [(-3.0, 0.0, 1.6, 11.0, "BULLET"), (0.0, 0.5, 1.9, 11.0, "BULLET"),
                  (3.0, 0.0, 1.75, 11.0, "BULLET")]},
    {"what": "three soldiers and a fire ball, faster bullets",
     "distance": 12.5, "speed": 0.8, "gap": 7.0,
     "soldiers": [(-2.8, 0.0, 1.5, 13.0, "BULLET"), (0.0, 0.5, 1.8, 8.0, "FIRE_BALL"),
                  (2.8, 0.0, 1.4, 13.0, "BULLET")]},
    {"what": "four soldiers, short timers",
     "distance": 12.0, "speed": 0.8, "gap": 7.0,
     "soldiers": [(-3.3, 0.0, 1.3, 14.0, "BULLET"), (-1.1, 0.5, 1.5, 14.0, "BULLET"),
                  (1.1, 0.5, 1.4, 14.0, "BULLET"), (3.3, 0.0, 1.6, 14.0, "BULLET")]},
    {"what": "a shorter walk under denser fire, two fire balls",
     "distance": 9.0, "speed": 0.7, "gap": 6.0,
     "soldiers": [(-3.3, 0.0, 1.5, 14.0, "BULLET"), (-1.1, 0.5, 1.9, 8.0, "FIRE_BALL"),
                  (1.1, 0.5, 1.8, 8.0, "FIRE_BALL"), (3.3, 0.0, 1.4, 14.0, "BULLET")]},
]

# The first level shows a hand dragging sideways under the zombie until the first touch.
HINT = {"name": "GestureHint", "prefab": "Prefabs/UI/GestureHint",
        "components": [{"type": "UI.GestureHint", "override": True, "kind": "DRAG",
                        "path": [[190, 990], [350, 990]]}]}

GAME = 1
CAMERA_ID = 2
TOUCH_ID = 3
ZOMBIE_ID = 10
BODY_ID = 11
PUKE_ID = 12
ZOMBIE_FX_ID = 13
SOLDIERS_ID = 20


def describe(level):
    """The level in a few words, with its figures: for the README's difficulty table."""
    soldiers = level["soldiers"]
    timers = sorted(s[2] for s in soldiers)
    speeds = sorted(s[3] for s in soldiers)
    balls = sum(1 for s in soldiers if s[4] == "FIRE_BALL")
    span = lambda v: ("%g" % v[0]) if v[0] == v[-1] else ("%g-%g" % (v[0], v[-1]))
    return ("drag sideways: %s (%d soldier%s%s, a shot every %s s each at %s units/s, %.1f s of walking)"
            % (level["what"], len(soldiers), "" if len(soldiers) == 1 else "s",
               ", %d fire ball%s" % (balls, "" if balls == 1 else "s") if balls else "", span(timers), span(speeds),
               level["distance"] / level["speed"]))


def soldier(i, s):
    x, dz, timer, bullet_speed, kind = s
    return {"name": "Soldier%d" % (i + 1), "prefab": "Prefabs/BulletDodge/Soldier", "position": [x, 0, dz],
            "components": [{"type": "BulletDodgeGame.Solider", "override": True, "shootTimer": timer,
                            "bulletSpeed": bullet_speed, "bulletType": kind}]}


def scene(n, level, hit_range=None):
    distance = level["distance"]
    line_z = distance + level["gap"]
    walk = distance / level["speed"]
    comment = ("BulletDodge_%d: %s. %d soldier%s, %.1f s of walking. Made by games/BulletDodge/levels/make_levels.py."
               % (n, level["what"], len(level["soldiers"]), "" if len(level["soldiers"]) == 1 else "s", walk))
    relay = {"type": "PointerEventRelay", "useDragThreshold": False,
             "events": [{"event": e, "target": {"ref": GAME}, "method": m}
                        for e, m in (("down", "OnPointerDown"), ("drag", "OnDrag"), ("up", "OnPointerUp"))]}
    lane_length = line_z + 16
    return {
        "//": comment,
        "entities": [
            {"name": "Main Camera", "id": CAMERA_ID, "tag": "MainCamera", "position": CAMERA["position"],
             "rotation": [CAMERA["pitch"], 0, 0],
             "components": [
                 {"type": "Camera", "fieldOfView": CAMERA["fov"], "backgroundColor": "#8fc3e0",
                  "cullingMask": ["Default", "TransparentFX", "UI", "Ground", "TouchZone"]},
                 {"type": "PointerRaycaster", "eventMask": ["TouchZone"], "includeWorldCanvases": False}],
             "children": [
                 {"//": "Where drags are read: a wide plane square to the camera.",
                  "name": "TouchZone", "id": TOUCH_ID, "layer": "TouchZone", "position": [0, 0, TOUCH_DISTANCE],
                  "components": [{"type": "BoxCollider", "size": [120, 200, 0.2]}, relay]}]},
            {"name": "Sun", "rotation": [55, 25, 0], "components": [{"type": "Light", "intensity": 1.05}]},
            {"name": "Ground", "layer": "Ground", "position": [0, -0.5, line_z / 2 - 5], "scale": [40, 1, lane_length + 30],
             "components": [{"type": "MeshFilter", "mesh": "Cube"},
                            {"type": "MeshRenderer", "materials": [{"shader": "Lit", "color": "#6f9a52"}]}]},
            {"//": "The lane the zombie can use.",
             "name": "Lane", "position": [0, 0.005, line_z / 2 - 5], "scale": [2 * LANE + 1.0, 0.01, lane_length],
             "components": [{"type": "MeshFilter", "mesh": "Cube"},
                            {"type": "MeshRenderer", "materials": [{"shader": "Lit", "color": "#b9a47a"}]}]},
            {"//": "Where the zombie stops and spits.",
             "name": "SpitLine", "position": [0, 0.02, distance], "scale": [2 * LANE + 1.0, 0.02, 0.25],
             "components": [{"type": "MeshFilter", "mesh": "Cube"},
                            {"type": "MeshRenderer", "materials": [{"shader": "Unlit", "color": "#7ee04a"}]}]},
            {"name": "Game", "components": [
                {"type": "BulletDodgeGame.Game", "id": GAME, "zombie": {"ref": ZOMBIE_ID},
                 "solidersParent": {"ref": SOLDIERS_ID}, "bulletTemplate": {"prefab": "Prefabs/BulletDodge/Bullet"}}]},
            {"name": "Zombie", "id": ZOMBIE_ID, "components": [
                {"type": "BulletDodgeGame.Zombie", "mainCamera": {"ref": CAMERA_ID}, "animator": {"ref": BODY_ID},
                 "animCatcher": {"ref": BODY_ID}, "display": {"ref": BODY_ID}, "puke": {"ref": PUKE_ID},
                 "deadFX": {"ref": ZOMBIE_FX_ID}, "distance": distance, "speed": level["speed"], "moveLimitRange": LANE,
                 **({"hitRange": hit_range} if hit_range is not None else {})}],
             "children": [
                 {"name": "Display", "id": BODY_ID, "prefab": "Prefabs/Characters/Zombie", "scale": [1.5, 1.5, 1.5],
                  "children": [
                      {"name": "Puke", "id": PUKE_ID, "prefab": "Prefabs/BulletDodge/Puke", "active": False,
                       "position": [0, 1.0, 0.3]},
                      {"name": "DeadFX", "id": ZOMBIE_FX_ID, "prefab": "Prefabs/Effects/ZombieHit",
                       "position": [0, 0.7, 0],
                       "components": [{"type": "ParticleSystem", "override": True, "playOnAwake": False}]}]}]},
            {"name": "Soldiers", "id": SOLDIERS_ID, "position": [0, 0, line_z],
             "children": [soldier(i, s) for i, s in enumerate(level["soldiers"])]},
        ] + ([HINT] if n == 1 else []),
    }


def main(hit_range=None):
    """hit_range: a wider hit radius than the game's, for solving with room to spare (make_scripts.py)."""
    for n, level in enumerate(LEVELS, start=1):
        path = os.path.join(SCENES, "BulletDodge_%d.json" % n)
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as out:
            json.dump(scene(n, level, hit_range), out, indent=1)
            out.write("\n")
        os.replace(tmp, path)
    build = os.path.join(SCENES, "build.json")
    with open(build, encoding="utf-8") as f:
        data = json.load(f)
    names = ["Scenes/BulletDodge_%d.json" % n for n in range(1, len(LEVELS) + 1)]
    scenes = [s for s in data["scenes"] if not s.startswith("Scenes/BulletDodge_")] + names
    if scenes != data["scenes"]:
        data["scenes"] = scenes
        with open(build + ".tmp", "w", encoding="utf-8") as out:
            json.dump(data, out, indent=2)
            out.write("\n")
        os.replace(build + ".tmp", build)
    print("wrote %d BulletDodge levels" % len(LEVELS))


if __name__ == "__main__":
    main()
