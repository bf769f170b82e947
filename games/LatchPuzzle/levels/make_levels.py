#!/usr/bin/env python3
"""Writes the LatchPuzzle level scenes (assets/Scenes/LatchPuzzle_<N>.json) from the table in levels.py.

Units: world metres on the plane z = 0, the ground floor at y = 0, the window showing x in -2.81..2.81 and
y in about -1.5..10.7 on a 540x1170 window (the camera's size 5 fitted to 9:16, centred on y = 4.6): 96 pixels a
metre; the HUD covers the top above y = 9 and the banner the bottom below y = -0.3. Everything
that stands or falls is a 2D body; blocks are static ground, pins kinematic bars on the "Ground" layer that
fly out when pulled; the pin's actions name other entries of the level. Run it again after editing the table;
then run the level solver (tools/level-solver LatchPuzzle_<N>) to rewrite the scripts and the figures."""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from levels import LEVELS  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
SCENES = os.path.join(ROOT, 'assets', 'Scenes')

LOOKS = ['Prefabs/Characters/HumanA', 'Prefabs/Characters/HumanB', 'Prefabs/Characters/HumanC',
         'Prefabs/Characters/HumanD']
CAMERA_Y = 4.6
CAMERA_SIZE = 5
PIN_THICKNESS = 0.2
ZOMBIE_SIZE = (0.55, 1.25)
COLORS = {'block': '#5b6b7c', 'pin': '#d9a93a', 'knob': '#e8553f', 'crate': '#b07a3c', 'ball': '#4f8fd6',
          'wall': '#243142', 'floor': '#3d4b5c'}


def mat(color):
    return {"shader": "Lit", "color": color}


class Ids:
    def __init__(self):
        self.n = 100

    def __call__(self):
        self.n += 1
        return self.n


def cube(scale, color, position=(0, 0, 0)):
    return {"name": "Look", "position": list(position), "scale": list(scale),
            "components": [{"type": "MeshFilter", "mesh": "Cube"},
                           {"type": "MeshRenderer", "materials": [mat(color)]}]}


def block(b):
    x, y, w, h = b['rect']
    return {"name": b.get('name', 'Block'), "layer": "Ground", "position": [x, y, 0], "scale": [w, h, 0.6],
            "rotation": [0, 0, b.get('angle', 0)],
            "components": [{"type": "MeshFilter", "mesh": "Cube"},
                           {"type": "MeshRenderer", "materials": [mat(b.get('color', COLORS['block']))]},
                           {"type": "BoxCollider2D"}]}


PULL = {'left': (-1, 0), 'right': (1, 0), 'up': (0, 1), 'down': (0, -1)}


def pin(p, ids, names):
    """A bar of length L centred at (x, y); it pulls out towards `pull`, where its knob is."""
    x, y = p['at']
    length = p['length']
    px, py = PULL[p['pull']]
    horizontal = py == 0
    size = [length, PIN_THICKNESS] if horizontal else [PIN_THICKNESS, length]
    touch = [length + 0.5, 0.9] if horizontal else [0.9, length + 0.5]
    pid = names[p['name']]
    half = length / 2
    start = [px * half, py * half, 0]
    end = [-px * half, -py * half, 0]
    calls = []
    for action in p['actions']:
        target, method = action[0], action[1]
        call = {"target": {"ref": names[target]}, "method": method}
        if len(action) > 2:
            call["arg"] = action[2]
        calls.append(call)
    relay = {"type": "PointerEventRelay", "events": [
        {"event": e, "target": {"ref": pid}, "method": m}
        for e, m in (("down", "OnPointerDown"), ("drag", "OnDrag"), ("up", "OnPointerUp"), ("click", "OnClick"))]}
    bar = [length, 0.14, 0.3] if horizontal else [0.14, length, 0.3]
    return {"name": p['name'], "layer": "Ground", "position": [x, y, 0],
            "components": [
                {"type": "Rigidbody2D", "bodyType": "Kinematic"},
                # Frictionless: the fly-out must not drag along what rests on the bar.
                {"type": "BoxCollider2D", "size": size, "friction": 0},
                {"type": "LatchPuzzleGame.Pin", "id": pid, "startPin": {"ref": ids_of(p, 'start')},
                 "middlePin": {"ref": ids_of(p, 'middle')}, "endPin": {"ref": ids_of(p, 'end')},
                 "doneAction": calls}],
            "children": [
                {"name": "StartPin", "id": ids_of(p, 'start'), "position": start},
                {"name": "MiddlePin", "id": ids_of(p, 'middle'), "position": [0, 0, 0]},
                {"name": "EndPin", "id": ids_of(p, 'end'), "position": end},
                # In front of the blocks it runs through, so the bar and its knob show.
                cube(bar, COLORS['pin'], (0, 0, -0.35)),
                {"name": "Knob", "position": [start[0] + px * 0.15, start[1] + py * 0.15, -0.45],
                 "scale": [0.36, 0.36, 0.36],
                 "components": [{"type": "MeshFilter", "mesh": "Sphere"},
                                {"type": "MeshRenderer", "materials": [mat(COLORS['knob'])]}]},
                {"name": "Touch", "layer": "TouchZone",
                 "position": [px * 0.15, py * 0.15, 0],
                 "components": [{"type": "BoxCollider2D", "isTrigger": True, "size": touch}, relay]}]}


_marker_ids = {}


def ids_of(p, which):
    return _marker_ids[(p['name'], which)]


def path_entity(name, points, speed, pid, wait):
    first = points[0]
    return {"name": name + "Path", "position": [first[0], first[1], 0],
            "components": [{"type": "Gameplay.MovingObject", "id": pid, "baseSpeed": speed,
                            "isWaitAtTheEnd": wait > 0, "waitTime": max(wait, 0.01)}],
            "children": [{"name": "P%d" % i, "position": [q[0] - first[0], q[1] - first[1], 0]}
                         for i, q in enumerate(points[1:], 1)]}


def ladder(name, x, y0, y1):
    """Rails and rungs to show where a patrol climbs; nothing collides with them."""
    h = y1 - y0
    parts = [cube((0.08, h, 0.08), COLORS['pin'], (dx, h / 2, 0.35)) for dx in (-0.25, 0.25)]
    n = int(h / 0.35)
    parts += [cube((0.5, 0.06, 0.06), COLORS['pin'], (0, 0.2 + i * 0.35, 0.35)) for i in range(n)]
    return {"name": name, "position": [x, y0, 0], "children": parts}


def facing(direction):
    return 110 if direction > 0 else -110


def zombie(z, names, ids, out):
    x, y = z['at']
    zid = names[z.get('name', 'Zombie')]
    anim, catcher, display, fx = ids(), ids(), ids(), ids()
    comp = {"type": "LatchPuzzleGame.Zombie", "id": zid, "human": {"ref": names[z['human']]},
            "animator": {"ref": anim}, "display": {"ref": display}, "catcher": {"ref": catcher},
            "attackFX": {"ref": fx}}
    if 'path' in z:
        pid = ids()
        out.append(path_entity(z.get('name', 'Zombie'), z['path'], z.get('speed', 0.5), pid, z.get('wait', 0)))
        comp["Path"] = {"ref": pid}
    w, h = ZOMBIE_SIZE
    out.append({"name": z.get('name', 'Zombie'), "position": [x, y, 0],
                "components": [
                    {"type": "Rigidbody2D", "constraints": 4, "mass": 1},
                    {"type": "BoxCollider2D", "size": [w, h], "offset": [0, h / 2], "friction": 0.2},
                    comp],
                "children": [
                    {"name": "Display", "id": display, "rotation": [0, facing(z.get('face', 1)), 0],
                     "children": [{"prefab": "Prefabs/Characters/Zombie", "name": "Model",
                                   "components": [{"type": "Animator", "id": anim, "override": True},
                                                  {"type": "Gameplay.ZombieAnimationCatcher", "id": catcher,
                                                   "override": True}]}]},
                    {"prefab": "Prefabs/Effects/Infect", "name": "AttackFX", "active": False, "position": [0.45 * z.get('face', 1), 1.0, -0.3],
                     "components": [{"type": "ParticleSystem", "id": fx, "override": True, "playOnAwake": False}]}]})


def human(hu, names, ids, out):
    x, y = hu['at']
    display = ids()
    comp = {"type": "LatchPuzzleGame.Human", "id": names[hu['name']], "display": {"ref": display},
            "animatorController": "Animations/Human",
            "variantModels": [{"prefab": p} for p in LOOKS[hu.get('look', 0):] + LOOKS[:hu.get('look', 0)]][:1]}
    if 'path' in hu:
        pid = ids()
        out.append(path_entity(hu['name'], hu['path'], hu.get('speed', 0.5), pid, hu.get('wait', 0)))
        comp["Path"] = {"ref": pid}
    out.append({"name": hu['name'], "position": [x, y, 0], "components": [comp],
                "children": [{"name": "Display", "id": display, "rotation": [0, facing(hu.get('face', -1)), 0]}]})


def gunner(g, names, ids, out):
    x, y = g['at']
    anim, display, muzzle, hit = ids(), ids(), ids(), ids()
    comp = {"type": "LatchPuzzleGame.Gunner", "id": names[g['name']], "zombie": {"ref": names[g['zombie']]},
            "animator": {"ref": anim}, "display": {"ref": display}, "gunShotFX": {"ref": muzzle},
            "zombieHitFX": {"ref": hit}}
    if 'path' in g:
        pid = ids()
        out.append(path_entity(g['name'], g['path'], g.get('speed', 0.5), pid, g.get('wait', 0)))
        comp["Path"] = {"ref": pid}
    out.append({"name": g['name'], "position": [x, y, 0], "components": [comp],
                "children": [
                    {"name": "Display", "id": display, "rotation": [0, facing(g.get('face', -1)), 0],
                     "children": [{"prefab": "Prefabs/Characters/Gunner", "name": "Model",
                                   "components": [{"type": "Animator", "id": anim, "override": True}],
                                   "overrides": [{"path": "Hips/Torso/ArmR/Gun/Muzzle", "id": muzzle}]}]}]})
    out.append({"prefab": "Prefabs/Effects/ZombieHit", "name": g['name'] + "HitFX", "active": False, "position": [x, y + 1, -0.5],
                "components": [{"type": "ParticleSystem", "id": hit, "override": True, "playOnAwake": False}]})


def crate(c, names):
    x, y = c['at']
    if c.get('frozen'):
        # A hair above its pin: made dynamic as the pin flies out, it must not be kicked by the bar's end.
        y += 0.05
    s = c.get('size', 0.8)
    body = {"type": "Rigidbody2D", "id": names[c['name']], "mass": c.get('mass', 2)}
    if c.get('frozen'):
        body["bodyType"] = "Kinematic"
    return {"name": c['name'], "layer": "Ground", "position": [x, y, 0], "scale": [s, s, s],
            "components": [{"type": "MeshFilter", "mesh": "Cube"},
                           {"type": "MeshRenderer", "materials": [mat(COLORS['crate'])]},
                           body, {"type": "BoxCollider2D", "friction": 0.6}]}


def ball(b, names):
    x, y = b['at']
    r = b.get('radius', 0.35)
    body = {"type": "Rigidbody2D", "id": names[b['name']], "mass": b.get('mass', 1)}
    if b.get('frozen'):
        body["bodyType"] = "Kinematic"
    return {"name": b['name'], "layer": "Ground", "position": [x, y, 0], "scale": [2 * r, 2 * r, 2 * r],
            "components": [{"type": "MeshFilter", "mesh": "Sphere"},
                           {"type": "MeshRenderer", "materials": [mat(COLORS['ball'])]},
                           body, {"type": "CircleCollider2D", "radius": 0.5, "friction": 0.3}]}


def window_point(x, y):
    """A world point in pixels of the 540 x 1170 window, y down (the camera's fitted size spans 1170 pixels)."""
    per_metre = 1170 / (2 * CAMERA_SIZE * (9 / 16) / (540 / 1170))
    return round(270 + x * per_metre, 1), round(585 - (y - CAMERA_Y) * per_metre, 1)


def level(name, entry):
    ids = Ids()
    names = {}
    for kind in ('pins', 'humans', 'gunners', 'crates', 'balls'):
        for e in entry.get(kind, []):
            names[e['name']] = ids()
    names[entry['zombie'].get('name', 'Zombie')] = ids()
    _marker_ids.clear()
    for p in entry.get('pins', []):
        for which in ('start', 'middle', 'end'):
            _marker_ids[(p['name'], which)] = ids()
    out = [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, CAMERA_Y, -10],
         "components": [{"type": "Camera", "orthographic": True, "orthographicSize": CAMERA_SIZE,
                         "backgroundColor": "#16202c"},
                        {"type": "UI.CameraScale"},
                        {"type": "PointerRaycaster", "eventMask": ["TouchZone"], "hitTriggers": True,
                         "include3D": False, "includeWorldCanvases": False}]},
        {"name": "Sun", "rotation": [35, 20, 0], "components": [{"type": "Light", "intensity": 1.0}]},
        {"name": "Backdrop", "position": [0, CAMERA_Y, 1.5], "scale": [8, 16, 0.2],
         "components": [{"type": "MeshFilter", "mesh": "Cube"},
                        {"type": "MeshRenderer", "materials": [mat(COLORS['wall'])]}]},
        {"name": "Game", "components": [{"type": "LatchPuzzleGame.Game", "boundsMin": [-3.6, -3],
                                         "boundsMax": [3.6, 13]},
                                        {"type": "LatchPuzzleGame.LevelInfo"}]},
    ]
    for i, rect in enumerate(entry.get('floor', [(0, -0.6, 6.2, 1.2)])):
        out.append(block({'name': 'Floor%d' % i if i else 'Floor', 'rect': rect, 'color': COLORS['floor']}))
    for i, (x, y0, y1) in enumerate(entry.get('ladders', [])):
        out.append(ladder('Ladder%d' % i, x, y0, y1))
    for b in entry.get('blocks', []):
        out.append(block(b))
    for p in entry.get('pins', []):
        out.append(pin(p, ids, names))
    zombie(entry['zombie'], names, ids, out)
    for hu in entry.get('humans', []):
        human(hu, names, ids, out)
    for g in entry.get('gunners', []):
        gunner(g, names, ids, out)
    for c in entry.get('crates', []):
        out.append(crate(c, names))
    for b in entry.get('balls', []):
        out.append(ball(b, names))
    if 'hint' in entry:
        # The first level shows a hand tapping its pin until the player's first touch.
        x, y = next(p['at'] for p in entry['pins'] if p['name'] == entry['hint'])
        out.append({"name": "GestureHint", "prefab": "Prefabs/UI/GestureHint",
                    "components": [{"type": "UI.GestureHint", "override": True, "kind": "TAP",
                                    "path": [list(window_point(x, y))]}]})
    return {"//": "LatchPuzzle level %s, written by games/LatchPuzzle/levels/make_levels.py: %s" %
                  (name, entry['idea']), "entities": out}


def main():
    for name in sorted(LEVELS, key=lambda n: int(n.split('_')[1])):
        path = os.path.join(SCENES, name + '.json')
        tmp = path + '.tmp'
        with open(tmp, 'w') as f:
            json.dump(level(name, LEVELS[name]), f, indent=1)
            f.write('\n')
        os.replace(tmp, path)
        print('wrote', os.path.relpath(path, ROOT))
    # The app contains what it lists: each level once, after the others.
    build = os.path.join(SCENES, 'build.json')
    with open(build) as f:
        listed = json.load(f, object_pairs_hook=dict)
    for name in sorted(LEVELS, key=lambda n: int(n.split('_')[1])):
        entry = 'Scenes/%s.json' % name
        if entry not in listed['scenes']:
            listed['scenes'].append(entry)
    with open(build + '.tmp', 'w') as f:
        json.dump(listed, f, indent=2, ensure_ascii=False)
        f.write('\n')
    os.replace(build + '.tmp', build)


if __name__ == '__main__':
    main()
