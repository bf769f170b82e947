#!/usr/bin/env python3
"""Writes the SpitChain level scenes (assets/Scenes/<LEVEL>.json) from the short table below.

Units: world metres on the plane z = 0, ground at y = 0, the player's zombie on the left. Each human is
(name, x, y, next) with y the height it stands on (a platform is added under it when y > 0); obstacles are
boxes (x, y, width, height) centred at (x, y). Run it again after editing; the level solver then re-tunes and
rewrites the scripts (tools/level-solver)."""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, '..', '..', '..', 'assets', 'Scenes')

# Where the camera ends the intro: the whole level in view on a 540x1170 window.
CAM_END = [0.4, 3.9, -22.0]
CAM_START = [1.6, 2.6, -14.0]
ZOMBIE_X = -2.3
START = [-1.85, 1.45, 0]
LOOKS = ['Prefabs/Characters/HumanA', 'Prefabs/Characters/HumanB', 'Prefabs/Characters/HumanC',
         'Prefabs/Characters/HumanD']

FIRST = 'RidgeGlide_1'
LEVELS = {
    # A single human straight ahead at the zombie's height: almost any forward pull lands.
    'RidgeGlide_1': dict(humans=[('Human', -0.5, 0, None)], obstacles=[], max_speed=1.0),
    # The first chain: hit the near one and it spits at the far one.
    'SpitChain_1': dict(humans=[('Near', 0.4, 0, 'Far'), ('Far', 3.3, 0, None)], obstacles=[], max_speed=2.0),
    # Two humans apart, both in open reach: aim twice.
    'SpitChain_2': dict(humans=[('Near', 0.3, 0, None), ('Far', 2.9, 0, None)], obstacles=[], max_speed=2.0),
    # A human up on a ledge, and one below it that only the chain from above turns (a roof covers it).
    'SpitChain_3': dict(humans=[('Ledge', 2.0, 2.6, 'Under'), ('Under', 3.3, 0, None)],
                        obstacles=[(3.2, 1.95, 1.3, 0.3), (2.75, 0.9, 0.3, 1.8)], max_speed=2.0),
    # Two chains under a roof: one starts just past a wall, the other high on a ledge.
    'SpitChain_4': dict(humans=[('A', 0.1, 0, 'B'), ('B', 1.7, 0, None), ('C', 3.4, 2.4, 'D'), ('D', 2.4, 0, None)],
                        obstacles=[(0.9, 0.9, 0.3, 1.8), (2.05, 2.2, 1.6, 0.3)], max_speed=2.0),
    # Three in a chain, the first far and high: the HUD counts 1, 2, 3 from one shot.
    'SpitChain_5': dict(humans=[('A', 3.2, 3.0, 'B'), ('B', 0.4, 0, 'C'), ('C', 2.0, 0, None)],
                        obstacles=[(1.2, 1.0, 0.4, 2.0)], max_speed=2.0),
    # A crate wall, three crates high: lob over it.
    'SpitChain_6': dict(humans=[('Behind', 2.4, 0, None)],
                        obstacles=[(0.6, 0.36 + 0.74 * k, 0.6, 0.7) for k in range(3)], max_speed=2.0),
    # Five humans, two chains, a roof over the yard, and the far tower at the end of a short slingshot.
    'SpitChain_8': dict(humans=[('Tower', 0.3, 2.8, 'Porch'), ('Porch', 1.5, 0, None), ('Roof', 3.5, 2.4, 'Yard'),
                                ('Yard', 2.4, 0, 'Door'), ('Door', -0.9, 0, None)],
                        obstacles=[(1.95, 2.3, 1.5, 0.3)], max_speed=1.8),
    # A shorter slingshot: the far human on a ledge needs a long pull through the gap between a roof and
    # two walls; the one boxed in below is turned by its chain.
    'SpitChain_7': dict(humans=[('Gap', 3.4, 1.2, 'Pit'), ('Pit', 1.5, 0, None)],
                        obstacles=[(1.5, 3.6, 2.6, 0.4), (0.7, 1.0, 0.3, 2.0), (2.3, 1.0, 0.3, 2.0)],
                        max_speed=1.6),
}


class Ids:
    def __init__(self):
        self.n = 0

    def __call__(self):
        self.n += 1
        return self.n


def box(name, x, y, w, h, material, obstacle, ids):
    comps = [{"type": "MeshFilter", "mesh": "Cube"},
             {"type": "MeshRenderer", "materials": [material]},
             {"type": "BoxCollider"}]
    if obstacle:
        comps.append({"type": "SpitChainGame.Obstacle"})
    return {"name": name, "position": [x, y, 0], "scale": [w, h, 1.2], "components": comps}


def level(name, spec):
    ids = Ids()
    GAME, CAM, MAXCAM, START_ID, ZOMBIE_ANIM, ZOMBIE_RELAY, HUMANS = (ids() for _ in range(7))
    human_ids = {h[0]: ids() for h in spec['humans']}
    humans = []
    obstacles = []
    for hname, x, y, nxt in spec['humans']:
        hid = human_ids[hname]
        disp, mouth, fx = ids(), ids(), ids()
        comp = {"type": "SpitChainGame.Character", "id": hid,
                "variantModels": [{"prefab": p} for p in LOOKS],
                "animatorController": "Animations/Human",
                "display": {"ref": disp}, "pukeTemplate": {"prefab": "Prefabs/SpitChain/HumanSpit"},
                "spittingPoint": {"ref": mouth}, "deadFXPoint": {"ref": fx},
                "nextTarget": {"ref": human_ids[nxt]} if nxt else None}
        humans.append({"name": hname, "position": [x, y, 0],
                       "components": [comp, {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.85, 0],
                                             "size": [0.75, 1.7, 0.9]}],
                       "children": [
                           {"name": "Display", "id": disp, "rotation": [0, -115, 0], "scale": [1.5, 1.5, 1.5]},
                           {"name": "Mouth", "id": mouth, "position": [-0.2, 1.25, 0]},
                           {"name": "FxPoint", "id": fx, "position": [0, 0.95, 0]}]})
        if y > 0:
            obstacles.append(box(hname + "Ledge", x, y / 2, 1.1, y, "Materials/SpitChain/Stone", True, ids))
    for i, (x, y, w, h) in enumerate(spec['obstacles']):
        # Neighbouring crates alternate shades so a stack reads as crates, not one post.
        material = "Materials/SpitChain/Crate" if i % 2 == 0 else "Materials/SpitChain/CrateLight"
        obstacles.append(box("Crate%d" % (i + 1), x, y, w, h, material, True, ids))

    relay_events = [{"event": e, "target": {"ref": GAME}, "method": m} for e, m in
                    [("down", "OnPointerDown"), ("enter", "OnPointerEnter"), ("drag", "OnDrag"),
                     ("up", "OnPointerUp"), ("exit", "OnPointerExit")]]
    entities = [
        {"name": "Main Camera", "id": CAM, "tag": "MainCamera", "position": CAM_START,
         "components": [{"type": "Camera", "fieldOfView": 40, "backgroundColor": "#9fd3f0"},
                        {"type": "PointerRaycaster", "eventMask": ["TouchZone"]}]},
        {"name": "MaxCamPos", "id": MAXCAM, "position": CAM_END},
        {"name": "Sun", "rotation": [40, 25, 0], "components": [{"type": "Light", "intensity": 1.0}]},
        {"name": "Ground", "position": [0.5, -6.0, 3.0], "scale": [30, 12, 8],
         "components": [{"type": "MeshFilter", "mesh": "Cube"},
                        {"type": "MeshRenderer", "materials": ["Materials/SpitChain/Ground"]}]},
        {"name": "Game", "components": [{
            "type": "SpitChainGame.Game", "id": GAME,
            "charactersParent": {"ref": HUMANS}, "startToxicTransform": {"ref": START_ID},
            "pointMaterial": "Materials/SpitChain/AimDot",
            "deadFX": {"prefab": "Prefabs/SpitChain/DeadFX"}, "pukeTemplate": {"prefab": "Prefabs/SpitChain/Slime"},
            "zombieAnimator": {"ref": ZOMBIE_ANIM}, "zombieEventCatcher": {"ref": ZOMBIE_RELAY},
            "mainCamera": {"ref": CAM}, "maxCamPos": {"ref": MAXCAM}, "MAX_SPEED": spec['max_speed']}]},
        {"prefab": "Prefabs/Characters/Zombie", "name": "Zombie", "position": [ZOMBIE_X, 0, 0],
         "rotation": [0, 115, 0], "scale": [1.5, 1.5, 1.5],
         "components": [{"type": "Animator", "id": ZOMBIE_ANIM, "override": True},
                        {"type": "Gameplay.ZombieAnimationCatcher", "id": ZOMBIE_RELAY, "override": True}]},
        {"name": "SpitFrom", "id": START_ID, "position": START},
        {"name": "Humans", "id": HUMANS, "children": humans},
        {"name": "Obstacles", "children": obstacles},
        {"name": "TouchZone", "layer": "TouchZone", "position": [0.4, 3.9, 2.0],
         "components": [{"type": "BoxCollider", "size": [40, 60, 0.2]},
                        {"type": "PointerEventRelay", "useDragThreshold": False, "events": relay_events}]},
    ]
    if name == FIRST:
        # The first level shows the gesture: a hand pulling back from the press point, until the first touch.
        entities.append({"name": "GestureHint", "prefab": "Prefabs/UI/GestureHint",
                         "components": [{"type": "UI.GestureHint", "override": True, "kind": "PULL",
                                         "path": [[380, 760], [292, 808]]}]})
    return {"//": "SpitChain level %s, written by games/SpitChain/levels/make_levels.py." % name,
            "entities": entities}


def main():
    names = sys.argv[1:] or list(LEVELS)
    for name in names:
        path = os.path.join(SCENES, name + '.json')
        with open(path + '.tmp', 'w') as f:
            json.dump(level(name, LEVELS[name]), f, indent=1)
            f.write('\n')
        os.replace(path + '.tmp', path)
        print('wrote', os.path.relpath(path))


if __name__ == '__main__':
    main()
