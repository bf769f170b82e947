#!/usr/bin/env python3
"""Writes the character models, their materials, clips and animator controllers, and the shared effects.

The models are built from boxes on one humanoid skeleton, so every clip fits every character:

    Hips                 (the pelvis; falls and hops move it)
      Torso              (the spine)
        Head
        ArmL, ArmR       (shoulders; the soldiers' gun hangs under ArmR as "Gun")
      LegL, LegR         (hips)

Run from the repository root:  python3 assets/source/characters/build_characters.py
Outputs (all JSON under assets/): Prefabs/Characters/*, Prefabs/Effects/*, Materials/Characters/*,
Animations/{Zombie,Human,Soldier,Gunner}.json and Animations/Clips/Characters/*.
"""
import json
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# Material slots of every body (the order of the renderer's materials and of the zombie set).
SKIN, SHIRT, PANTS, HAIR, SHOES, EYES, MOUTH, GEAR = range(8)

HIPS, TORSO, HEAD = "Hips", "Hips/Torso", "Hips/Torso/Head"
ARM_L, ARM_R = "Hips/Torso/ArmL", "Hips/Torso/ArmR"
LEG_L, LEG_R = "Hips/LegL", "Hips/LegR"
GUN = "Hips/Torso/ArmR/Gun"
HIPS_REST = (0, 0.40, 0)


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def r3(v):
    return [round(float(x), 4) for x in v]


# ---- materials -------------------------------------------------------------------------------------------------

MATERIALS = {
    # skin
    "SkinLight": "#f1c9a5", "SkinMedium": "#d9a066", "SkinDark": "#8d5524", "SkinTan": "#e0ac69",
    "ZombieSkin": "#8fbf6a", "InfectedSkin": "#9db77f",
    # clothes
    "ShirtBlue": "#3f7fd9", "ShirtRed": "#d9413f", "HoodieGreen": "#3f9e5a", "ShirtWhite": "#eeeeee",
    "ZombieShirtBlue": "#44546b", "ZombieShirtRed": "#6b3c3a", "ZombieShirtGreen": "#3e5a45",
    "ZombieShirtWhite": "#9a9a86", "ZombieRags": "#6d4a7a",
    "Jeans": "#2f3e5c", "SkirtGrey": "#6b6b70", "Khaki": "#b59f6b", "SuitBlack": "#2a2a2e", "ZombiePants": "#5a4632",
    "Uniform": "#5b6b3a", "UniformDark": "#46522c", "PoliceShirt": "#2c3e66", "PolicePants": "#1f2a44",
    # hair and headgear
    "HairBrown": "#5a3a1e", "HairBlonde": "#e8c15a", "HairBlack": "#1e1e1e", "CapOrange": "#e07b2a",
    "ZombieHair": "#4b4f33", "Helmet": "#4d5a30", "PoliceCap": "#1c2540",
    # shoes, face, gear
    "ShoesWhite": "#f0f0f0", "ShoesBlack": "#222222", "ShoesBrown": "#6b4423",
    "Eyes": "#1b1b1b", "Mouth": "#7a2e2e", "ZombieMouth": "#3b0f0f",
    "TieRed": "#c0392b", "Gunmetal": "#2e2e2e", "Vest": "#333333", "Backpack": "#6b5a3a",
}


def write_materials():
    for name, colour in MATERIALS.items():
        write(f"Materials/Characters/{name}.json", {"shader": "Lit", "color": colour})
    # Zombie eyes glow: unlit.
    write("Materials/Characters/ZombieEyes.json", {"shader": "Unlit", "color": "#ff3b2f"})
    write("Materials/Characters/Shadow.json",
          {"shader": "Sprite", "mainTexture": "Builtin/BlobShadow", "color": [0, 0, 0, 0.45]})
    write("Materials/Effects/Particle.json",
          {"shader": "Sprite", "mainTexture": "Builtin/BlobShadow", "doubleSided": True})
    write("Materials/Effects/Trail.json",
          {"shader": "Sprite", "mainTexture": "Builtin/White", "doubleSided": True})
    write("Materials/Demo/Ground.json", {"shader": "Lit", "color": "#7fa36b"})
    write("Materials/Demo/Tile.json", {"shader": "Lit", "color": "#c9c2a8"})


def mat(name):
    return "Materials/Characters/" + name


# ---- models ----------------------------------------------------------------------------------------------------


class Ids:
    def __init__(self):
        self.next = 1

    def __call__(self):
        self.next += 1
        return self.next - 1


def part(name, slot, pos, size, rot=None, mesh="Cube"):
    e = {"name": name, "position": r3(pos), "scale": r3(size),
         "components": [{"type": "BodyPart", "mesh": mesh, "slot": slot}]}
    if rot:
        e["rotation"] = r3(rot)
    return e


def node(name, pos, children=(), components=None, rot=None):
    e = {"name": name, "position": r3(pos)}
    if rot:
        e["rotation"] = r3(rot)
    if components:
        e["components"] = components
    if children:
        e["children"] = list(children)
    return e


def hair_parts(style):
    if style == "short":
        return [part("HairTop", HAIR, (0, 0.285, -0.005), (0.32, 0.07, 0.29)),
                part("HairBack", HAIR, (0, 0.19, -0.13), (0.32, 0.2, 0.04))]
    if style == "ponytail":
        return [part("HairTop", HAIR, (0, 0.285, -0.005), (0.32, 0.08, 0.29)),
                part("HairBack", HAIR, (0, 0.17, -0.13), (0.32, 0.26, 0.04)),
                part("HairSideL", HAIR, (-0.155, 0.17, 0.0), (0.03, 0.2, 0.24)),
                part("HairSideR", HAIR, (0.155, 0.17, 0.0), (0.03, 0.2, 0.24)),
                part("Ponytail", HAIR, (0, 0.13, -0.18), (0.09, 0.2, 0.07), rot=(-15, 0, 0))]
    if style == "cap":
        return [part("Cap", GEAR, (0, 0.29, 0), (0.32, 0.08, 0.30)),
                part("Brim", GEAR, (0, 0.255, 0.18), (0.30, 0.02, 0.12)),
                part("HairBack", HAIR, (0, 0.2, -0.13), (0.3, 0.12, 0.04))]
    if style == "helmet":
        return [part("Helmet", HAIR, (0, 0.29, 0), (0.34, 0.11, 0.32)),
                part("HelmetRim", HAIR, (0, 0.235, 0), (0.37, 0.03, 0.35))]
    if style == "messy":
        # Thin and patchy: the green scalp shows through.
        return [part("HairTop", HAIR, (0.03, 0.282, -0.05), (0.22, 0.04, 0.18)),
                part("TuftA", HAIR, (-0.08, 0.3, 0.04), (0.08, 0.05, 0.08), rot=(0, 20, 25)),
                part("TuftB", HAIR, (0.08, 0.3, -0.07), (0.07, 0.06, 0.07), rot=(15, 0, -30)),
                part("HairBack", HAIR, (0, 0.2, -0.13), (0.26, 0.12, 0.04))]
    return []


def arm(side, sleeve_long=False, extra=()):
    x = -0.20 if side == "L" else 0.20
    name = "Arm" + side
    sleeve = (0.10, 0.22 if sleeve_long else 0.12, 0.11)
    sleeve_y = -0.10 if sleeve_long else -0.05
    children = [part("Sleeve", SHIRT, (0, sleeve_y, 0), sleeve),
                part("Forearm", SKIN if not sleeve_long else SHIRT, (0, -0.17, 0), (0.08, 0.16, 0.09)),
                part("Hand", SKIN, (0, -0.28, 0), (0.09, 0.07, 0.10))]
    children.extend(extra)
    return node(name, (x, 0.27, 0), children)


def gun(kind):
    """A rifle (soldier) or shotgun (gunner) held in the right hand, pointing along the arm's z."""
    length = 0.38 if kind == "rifle" else 0.32
    pieces = [part("Barrel", GEAR, (0, 0.0, 0.12), (0.05, 0.06, length)),
              part("Grip", GEAR, (0, -0.05, 0.0), (0.04, 0.08, 0.05)),
              part("Stock", GEAR, (0, -0.01, -0.08), (0.045, 0.07, 0.08))]
    if kind == "rifle":
        pieces.append(part("Magazine", GEAR, (0, -0.06, 0.1), (0.035, 0.08, 0.05)))
    muzzle = node("Muzzle", (0, 0.0, 0.12 + length / 2 + 0.02), components=[
        muzzle_flash(), {"type": "ParticleSystemRenderer", "materials": ["Materials/Effects/Particle"]}])
    return node("Gun", (0, -0.28, 0.02), pieces + [muzzle])


def model(look):
    """One character: look gives materials per slot, hair style, extras."""
    ids = Ids()
    renderer_id, shadow_id = ids(), ids()
    head = node("Head", (0, 0.31, 0), [
        part("Face", SKIN, (0, 0.14, 0), (0.30, 0.27, 0.27)),
        part("EyeL", EYES, (-0.07, 0.155, 0.136), (0.05, 0.06, 0.012)),
        part("EyeR", EYES, (0.07, 0.155, 0.136), (0.05, 0.06, 0.012)),
        part("MouthShape", MOUTH, (0, 0.07, 0.136), look.get("mouth", (0.10, 0.025, 0.012))),
        node("MouthPoint", (0, 0.07, 0.2)),
    ] + hair_parts(look["hair"]))
    torso_parts = [part("Chest", SHIRT, (0, 0.16, 0), (0.30, 0.28, 0.18)), head,
                   arm("L", look.get("longSleeves", False)),
                   arm("R", look.get("longSleeves", False), [gun(look["gun"])] if look.get("gun") else []),
                   node("FxPoint", (0, 0.16, 0.12))]
    torso_parts.extend(look.get("torsoExtras", []))
    hips = node("Hips", HIPS_REST, [
        part("Pelvis", PANTS, (0, 0.0, 0), (0.28, 0.10, 0.17)),
        node("Torso", (0, 0.02, 0), torso_parts),
        node("LegL", (-0.075, -0.03, 0), [part("Leg", PANTS, (0, -0.17, 0), (0.11, 0.32, 0.12)),
                                          part("Shoe", SHOES, (0, -0.345, 0.025), (0.12, 0.06, 0.17))]),
        node("LegR", (0.075, -0.03, 0), [part("Leg", PANTS, (0, -0.17, 0), (0.11, 0.32, 0.12)),
                                         part("Shoe", SHOES, (0, -0.345, 0.025), (0.12, 0.06, 0.17))]),
    ])
    shadow = {"name": "Shadow", "id": shadow_id, "position": [0, 0.01, 0], "rotation": [90, 0, 0],
              "scale": [0.7, 0.7, 0.7],
              "components": [{"type": "MeshFilter", "mesh": "Quad"},
                             {"type": "MeshRenderer", "materials": [mat("Shadow")]}]}
    components = [
        {"type": "Animator", "runtimeAnimatorController": look["controller"]},
        {"type": "SkinnedMeshRenderer", "id": renderer_id, "materials": [mat(m) for m in look["materials"]]},
        {"type": "CharacterLook", "meshRenderer": {"ref": renderer_id},
         "zombieMaterials": [mat(m) for m in look["zombie"]], "shadowObj": {"ref": shadow_id}},
    ]
    return {"//": look["about"], "entities": [
        {"name": look["name"], "components": components, "children": [shadow, hips]}]}


def zombie_set(materials, shirt):
    z = list(materials)
    z[SKIN], z[SHIRT], z[EYES], z[MOUTH] = "InfectedSkin", shirt, "ZombieEyes", "ZombieMouth"
    return z


LOOKS = []


def human(name, about, skin, shirt, pants, hair_colour, shoes, style, zombie_shirt, gear="TieRed", extras=()):
    materials = [skin, shirt, pants, hair_colour, shoes, "Eyes", "Mouth", gear]
    LOOKS.append({"name": name, "about": about, "controller": "Animations/Human", "hair": style,
                  "materials": materials, "zombie": zombie_set(materials, zombie_shirt),
                  "torsoExtras": list(extras)})


def define_looks():
    human("HumanA", "A human in a blue T-shirt and jeans, short brown hair.",
          "SkinLight", "ShirtBlue", "Jeans", "HairBrown", "ShoesWhite", "short", "ZombieShirtBlue")
    human("HumanB", "A human with a blonde ponytail, red top and grey skirt.",
          "SkinMedium", "ShirtRed", "SkirtGrey", "HairBlonde", "ShoesBrown", "ponytail", "ZombieShirtRed")
    human("HumanC", "A human in a green hoodie and orange cap.",
          "SkinDark", "HoodieGreen", "Khaki", "HairBlack", "ShoesWhite", "cap", "ZombieShirtGreen",
          gear="CapOrange")
    human("HumanD", "An office worker: white shirt, red tie, black trousers.",
          "SkinTan", "ShirtWhite", "SuitBlack", "HairBlack", "ShoesBlack", "short", "ZombieShirtWhite",
          extras=[part("Tie", GEAR, (0, 0.14, 0.095), (0.05, 0.18, 0.012))])
    zombie = ["ZombieSkin", "ZombieRags", "ZombiePants", "ZombieHair", "ShoesBrown", "ZombieEyes", "ZombieMouth",
              "ZombieRags"]
    LOOKS.append({"name": "Zombie", "about": "The player's zombie: green skin, torn purple shirt, glowing eyes.",
                  "controller": "Animations/Zombie", "hair": "messy", "materials": zombie, "zombie": zombie,
                  "mouth": (0.12, 0.045, 0.012),
                  "torsoExtras": [part("Rag", SHIRT, (0.07, 0.02, 0.07), (0.1, 0.08, 0.05), rot=(0, 0, 25))]})
    soldier = ["SkinLight", "Uniform", "UniformDark", "Helmet", "ShoesBlack", "Eyes", "Mouth", "Gunmetal"]
    LOOKS.append({"name": "Soldier", "about": "A soldier in olive uniform and helmet with a rifle.",
                  "controller": "Animations/Soldier", "hair": "helmet", "materials": soldier,
                  "zombie": zombie_set(soldier, "UniformDark"), "longSleeves": True, "gun": "rifle",
                  "torsoExtras": [part("Backpack", GEAR, (0, 0.17, -0.13), (0.22, 0.22, 0.08))]})
    gunner = ["SkinMedium", "PoliceShirt", "PolicePants", "HairBlack", "ShoesBlack", "Eyes", "Mouth", "PoliceCap"]
    LOOKS.append({"name": "Gunner", "about": "A police gunner in navy with cap, vest and shotgun.",
                  "controller": "Animations/Gunner", "hair": "cap", "materials": gunner,
                  "zombie": zombie_set(gunner, "ZombieShirtBlue"), "gun": "shotgun",
                  "torsoExtras": [part("Vest", GEAR, (0, 0.15, 0.0), (0.32, 0.22, 0.2))]})


# ---- effects ---------------------------------------------------------------------------------------------------


def muzzle_flash():
    return {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.1,
            "rateOverTime": 0, "bursts": [{"time": 0, "count": 8}], "shape": "Cone", "angle": 14, "radius": 0.01,
            "startLifetime": [0.06, 0.12], "startSpeed": [1.5, 3.0], "startSize": [0.06, 0.14],
            "startColor": {"min": "#fff3a0", "max": "#ff9a2a"}, "simulationSpace": "World",
            "sizeOverLifetime": [[0, 1], [1, 0.3]]}


def effect(name, about, system, extra_components=(), children=()):
    comps = [{**system, "type": "ParticleSystem"},
             {"type": "ParticleSystemRenderer", "materials": ["Materials/Effects/Particle"]}]
    comps.extend(extra_components)
    e = {"name": name, "components": comps}
    if children:
        e["children"] = list(children)
    write(f"Prefabs/Effects/{name}.json", {"//": about, "entities": [e]})


def write_effects():
    fade = [[0, "#ffffffff"], [0.7, "#ffffffcc"], [1, "#ffffff00"]]
    effect("ZombieHit", "Green goo bursting from a hit (one-shot; plays when activated).",
           {"looping": False, "duration": 0.3, "rateOverTime": 0, "bursts": [{"time": 0, "count": 26}],
            "shape": "Sphere", "radius": 0.08, "startLifetime": [0.35, 0.7], "startSpeed": [1.2, 2.8],
            "startSize": [0.05, 0.13], "startColor": {"min": "#7bd94a", "max": "#3f8f1f"},
            "gravityModifier": 0.9, "simulationSpace": "World", "sizeOverLifetime": [[0, 1], [1, 0.2]],
            "colorOverLifetime": fade},
           children=[{"name": "Puff", "components": [
               {"type": "ParticleSystem", "looping": False, "duration": 0.2, "rateOverTime": 0,
                "bursts": [{"time": 0, "count": 6}], "shape": "Sphere", "radius": 0.05, "startLifetime": [0.5, 0.8],
                "startSpeed": [0.2, 0.5], "startSize": [0.18, 0.3], "startColor": "#a6e07a99",
                "simulationSpace": "World", "sizeOverLifetime": [[0, 0.6], [1, 1.4]], "colorOverLifetime": fade},
               {"type": "ParticleSystemRenderer", "materials": ["Materials/Effects/Particle"]}]}])
    effect("Infect", "A rising green cloud where a human turns (one-shot).",
           {"looping": False, "duration": 0.4, "rateOverTime": 0,
            "bursts": [{"time": 0, "count": 10}, {"time": 0.15, "count": 8}],
            "shape": "Sphere", "radius": 0.25, "startLifetime": [0.7, 1.2], "startSpeed": [0.2, 0.6],
            "startSize": [0.18, 0.35], "startColor": {"min": "#9be36a", "max": "#5fae3a"},
            "gravityModifier": -0.06, "simulationSpace": "World", "sizeOverLifetime": [[0, 0.5], [1, 1.5]],
            "colorOverLifetime": fade})
    effect("SpitSplash", "Yellow-green slime splashing where a spit lands (one-shot).",
           {"looping": False, "duration": 0.2, "rateOverTime": 0, "bursts": [{"time": 0, "count": 18}],
            "shape": "Hemisphere", "radius": 0.05, "startLifetime": [0.3, 0.55], "startSpeed": [1.0, 2.2],
            "startSize": [0.05, 0.11], "startColor": {"min": "#d9e84a", "max": "#8fbf2a"},
            "gravityModifier": 1.2, "simulationSpace": "World", "sizeOverLifetime": [[0, 1], [1, 0.3]]})
    effect("MuzzleFlash", "A gunshot's flash along the entity's +z (one-shot).", muzzle_flash() | {"playOnAwake": True})
    effect("Confetti", "A celebration burst of coloured flakes (one-shot).",
           {"looping": False, "duration": 0.5, "rateOverTime": 0,
            "bursts": [{"time": 0, "count": 40}, {"time": 0.2, "count": 30}], "shape": "Cone", "angle": 35,
            "radius": 0.2, "startLifetime": [1.2, 2.0], "startSpeed": [2.5, 4.5], "startSize": [0.05, 0.1],
            "startRotation": [0, 360], "startColor": {"min": "#ff4f6d", "max": "#4fa3ff"},
            "gravityModifier": 0.45, "drag": 0.8, "simulationSpace": "World", "colorOverLifetime": fade})
    effect("Smoke", "Looping grey smoke rising from a point.",
           {"looping": True, "duration": 2, "rateOverTime": 8, "shape": "Cone", "angle": 12, "radius": 0.1,
            "startLifetime": [1.5, 2.2], "startSpeed": [0.3, 0.6], "startSize": [0.2, 0.35],
            "startColor": "#8a8a8acc", "simulationSpace": "World", "sizeOverLifetime": [[0, 0.6], [1, 1.6]],
            "colorOverLifetime": fade})
    effect("FingerTrail", "Sparkles left behind a moving point (emits by distance; world space).",
           {"looping": True, "playOnAwake": False, "duration": 1, "rateOverTime": 0, "rateOverDistance": 30,
            "shape": "Point", "startLifetime": 0.35, "startSpeed": [0.05, 0.2], "startSize": [0.08, 0.14],
            "startColor": {"min": "#ffffff", "max": "#9fe8ff"}, "simulationSpace": "World",
            "sizeOverLifetime": [[0, 1], [1, 0]], "colorOverLifetime": fade},
           extra_components=[{"type": "TrailRenderer", "time": 0.3, "startWidth": 0.08, "endWidth": 0,
                              "startColor": "#ffffffcc", "endColor": "#9fe8ff00",
                              "materials": ["Materials/Effects/Trail"]}])


# ---- clips -----------------------------------------------------------------------------------------------------


def clip(name, length, loop, tracks, events=(), extra=None):
    """tracks: {path: {"rotation"|"position"|"scale": [(t, (x, y, z)), ...]}}"""
    out = {"name": name, "length": length, "loop": loop, "tracks": []}
    for path, props in tracks.items():
        for prop, keys in props.items():
            out["tracks"].append({"path": path, "property": prop, "interpolation": "smooth",
                                  "keys": [[round(t, 4), r3(v)] for t, v in keys]})
    if events:
        out["events"] = [{"time": t, "function": f} for t, f in events]
    write(f"Animations/Clips/Characters/{name}.json", out)
    return "Animations/Clips/Characters/" + name


def hips_y(*pairs):
    return [(t, (HIPS_REST[0], y, HIPS_REST[2])) for t, y in pairs]


def mirror(keys):
    """Right arm/leg keys from left ones: the side-swing (y, z) angles change sign."""
    return [(t, (x, -y, -z)) for t, (x, y, z) in keys]


def with_gun(tracks):
    """Keeps the soldier's gun level: its pitch undoes the right arm's."""
    arm = tracks.get(ARM_R, {}).get("rotation")
    if arm:
        tracks[GUN] = {"rotation": [(t, (-x, 0, 0)) for t, (x, y, z) in arm]}
    return tracks


CLIPS = {}


def write_clips():
    c = CLIPS
    # Everyone.
    c["Idle"] = clip("Idle", 2.0, True, {
        HIPS: {"position": hips_y((0, 0.40), (1, 0.392), (2, 0.40))},
        TORSO: {"rotation": [(0, (0, 0, 0)), (1, (2, 0, 0)), (2, (0, 0, 0))]},
        HEAD: {"rotation": [(0, (0, 0, 0)), (1, (-3, 0, 2)), (2, (0, 0, 0))]},
        ARM_L: {"rotation": [(0, (0, 0, -5)), (1, (0, 0, -8)), (2, (0, 0, -5))]},
        ARM_R: {"rotation": mirror([(0, (0, 0, -5)), (1, (0, 0, -8)), (2, (0, 0, -5))])}})
    walk_arm = [(0, (22, 0, -5)), (0.4, (-22, 0, -5)), (0.8, (22, 0, -5))]
    c["Walk"] = clip("Walk", 0.8, True, {
        HIPS: {"position": hips_y((0, 0.40), (0.2, 0.425), (0.4, 0.40), (0.6, 0.425), (0.8, 0.40))},
        TORSO: {"rotation": [(0, (4, 6, 0)), (0.4, (4, -6, 0)), (0.8, (4, 6, 0))]},
        HEAD: {"rotation": [(0, (-3, -4, 0)), (0.4, (-3, 4, 0)), (0.8, (-3, -4, 0))]},
        ARM_L: {"rotation": walk_arm},
        ARM_R: {"rotation": [(t, (-x, 0, 5)) for t, (x, _, _) in walk_arm]},
        LEG_L: {"rotation": [(0, (-28, 0, 0)), (0.4, (28, 0, 0)), (0.8, (-28, 0, 0))]},
        LEG_R: {"rotation": [(0, (28, 0, 0)), (0.4, (-28, 0, 0)), (0.8, (28, 0, 0))]}})
    run_arm = [(0, (50, 0, -8)), (0.25, (-50, 0, -8)), (0.5, (50, 0, -8))]
    c["Run"] = clip("Run", 0.5, True, {
        HIPS: {"position": hips_y((0, 0.40), (0.125, 0.45), (0.25, 0.40), (0.375, 0.45), (0.5, 0.40))},
        TORSO: {"rotation": [(0, (14, 8, 0)), (0.25, (14, -8, 0)), (0.5, (14, 8, 0))]},
        HEAD: {"rotation": [(0, (-10, -6, 0)), (0.25, (-10, 6, 0)), (0.5, (-10, -6, 0))]},
        ARM_L: {"rotation": run_arm},
        ARM_R: {"rotation": [(t, (-x, 0, 8)) for t, (x, _, _) in run_arm]},
        LEG_L: {"rotation": [(0, (-45, 0, 0)), (0.25, (45, 0, 0)), (0.5, (-45, 0, 0))]},
        LEG_R: {"rotation": [(0, (45, 0, 0)), (0.25, (-45, 0, 0)), (0.5, (45, 0, 0))]}})
    die_arm = [(0, (0, 0, -5)), (0.3, (-20, 0, -60)), (0.8, (-10, 0, -85)), (1.2, (-10, 0, -85))]
    c["Die"] = clip("Die", 1.2, False, {
        HIPS: {"position": [(0, HIPS_REST), (0.12, (0, 0.40, -0.03)), (0.55, (0, 0.22, -0.2)),
                            (0.8, (0, 0.12, -0.28)), (1.2, (0, 0.12, -0.28))],
               "rotation": [(0, (0, 0, 0)), (0.12, (-12, 0, 0)), (0.55, (-70, 0, 0)), (0.8, (-90, 0, 0)),
                            (1.2, (-90, 0, 0))]},
        TORSO: {"rotation": [(0, (0, 0, 0)), (0.12, (-10, 0, 0)), (0.8, (5, 0, 0)), (1.2, (5, 0, 0))]},
        HEAD: {"rotation": [(0, (0, 0, 0)), (0.12, (-25, 0, 0)), (0.8, (10, 0, 8)), (1.2, (10, 0, 8))]},
        ARM_L: {"rotation": die_arm}, ARM_R: {"rotation": mirror(die_arm)},
        LEG_L: {"rotation": [(0, (0, 0, 0)), (0.55, (-35, 0, 0)), (0.9, (-5, 0, -8)), (1.2, (-5, 0, -8))]},
        LEG_R: {"rotation": [(0, (0, 0, 0)), (0.55, (-20, 0, 0)), (0.9, (-5, 0, 8)), (1.2, (-5, 0, 8))]}},
        events=[(1.2, "OnDeadEndEvent")])
    cheer_arm = [(0, (0, 0, -150)), (0.15, (-10, 0, -172)), (0.3, (0, 0, -150)), (0.45, (-10, 0, -172)),
                 (0.6, (0, 0, -150))]
    c["Cheer"] = clip("Cheer", 0.6, True, {
        HIPS: {"position": hips_y((0, 0.40), (0.15, 0.50), (0.3, 0.40), (0.45, 0.50), (0.6, 0.40))},
        TORSO: {"rotation": [(0, (-5, 0, 0)), (0.6, (-5, 0, 0))]},
        HEAD: {"rotation": [(0, (-12, 0, 0)), (0.3, (-6, 0, 0)), (0.6, (-12, 0, 0))]},
        ARM_L: {"rotation": cheer_arm}, ARM_R: {"rotation": mirror(cheer_arm)},
        LEG_L: {"rotation": [(0, (0, 0, 0)), (0.15, (-12, 0, -6)), (0.3, (0, 0, 0)), (0.45, (-12, 0, -6)),
                             (0.6, (0, 0, 0))]},
        LEG_R: {"rotation": [(0, (0, 0, 0)), (0.15, (-12, 0, 6)), (0.3, (0, 0, 0)), (0.45, (-12, 0, 6)),
                             (0.6, (0, 0, 0))]}})
    c["Dance"] = clip("Dance", 1.0, True, {
        HIPS: {"position": [(0, (-0.04, 0.40, 0)), (0.25, (0, 0.38, 0)), (0.5, (0.04, 0.40, 0)),
                            (0.75, (0, 0.38, 0)), (1, (-0.04, 0.40, 0))]},
        TORSO: {"rotation": [(0, (0, 0, 8)), (0.5, (0, 0, -8)), (1, (0, 0, 8))]},
        HEAD: {"rotation": [(0, (0, 0, -8)), (0.5, (0, 0, 8)), (1, (0, 0, -8))]},
        ARM_L: {"rotation": [(0, (0, 0, -160)), (0.5, (0, 0, -30)), (1, (0, 0, -160))]},
        ARM_R: {"rotation": [(0, (0, 0, 30)), (0.5, (0, 0, 160)), (1, (0, 0, 30))]},
        LEG_L: {"rotation": [(0, (0, 0, -10)), (0.5, (-8, 0, 0)), (1, (0, 0, -10))]},
        LEG_R: {"rotation": [(0, (-8, 0, 0)), (0.5, (0, 0, 10)), (1, (-8, 0, 0))]}})
    flail = [(0, (0, 0, -120)), (0.3, (-20, 0, -165)), (0.6, (0, 0, -120))]
    c["Floating"] = clip("Floating", 0.6, True, {
        HEAD: {"rotation": [(0, (-15, 0, 0)), (0.6, (-15, 0, 0))]},
        ARM_L: {"rotation": flail}, ARM_R: {"rotation": mirror(flail)},
        LEG_L: {"rotation": [(0, (-30, 0, 0)), (0.3, (20, 0, 0)), (0.6, (-30, 0, 0))]},
        LEG_R: {"rotation": [(0, (20, 0, 0)), (0.3, (-30, 0, 0)), (0.6, (20, 0, 0))]}})

    # Zombies (and humans once turned): arms reaching forward.
    c["ZombieIdle"] = clip("ZombieIdle", 2.0, True, {
        HIPS: {"position": hips_y((0, 0.39), (1, 0.38), (2, 0.39))},
        TORSO: {"rotation": [(0, (8, 0, 4)), (1, (10, 0, -4)), (2, (8, 0, 4))]},
        HEAD: {"rotation": [(0, (5, 0, 12)), (1, (8, 0, 16)), (2, (5, 0, 12))]},
        ARM_L: {"rotation": [(0, (-80, 0, -4)), (1, (-72, 0, -6)), (2, (-80, 0, -4))]},
        ARM_R: {"rotation": [(0, (-76, 0, 4)), (1, (-84, 0, 6)), (2, (-76, 0, 4))]}})
    c["ZombieWalk"] = clip("ZombieWalk", 1.0, True, {
        HIPS: {"position": hips_y((0, 0.39), (0.25, 0.36), (0.5, 0.39), (0.75, 0.36), (1, 0.39))},
        TORSO: {"rotation": [(0, (10, 0, 6)), (0.5, (10, 0, -6)), (1, (10, 0, 6))]},
        HEAD: {"rotation": [(0, (6, 0, 14)), (0.5, (6, 0, 8)), (1, (6, 0, 14))]},
        ARM_L: {"rotation": [(0, (-80, 0, -4)), (0.5, (-68, 0, -4)), (1, (-80, 0, -4))]},
        ARM_R: {"rotation": [(0, (-68, 0, 4)), (0.5, (-82, 0, 4)), (1, (-68, 0, 4))]},
        LEG_L: {"rotation": [(0, (-22, 0, 0)), (0.5, (22, 0, 0)), (1, (-22, 0, 0))]},
        LEG_R: {"rotation": [(0, (22, 0, 0)), (0.5, (-22, 0, 0)), (1, (22, 0, 0))]}})
    c["ZombieRun"] = clip("ZombieRun", 0.6, True, {
        HIPS: {"position": hips_y((0, 0.39), (0.15, 0.43), (0.3, 0.39), (0.45, 0.43), (0.6, 0.39))},
        TORSO: {"rotation": [(0, (20, 0, 6)), (0.3, (20, 0, -6)), (0.6, (20, 0, 6))]},
        HEAD: {"rotation": [(0, (-5, 0, 10)), (0.3, (-5, 0, 4)), (0.6, (-5, 0, 10))]},
        ARM_L: {"rotation": [(0, (-95, 0, -4)), (0.3, (-70, 0, -4)), (0.6, (-95, 0, -4))]},
        ARM_R: {"rotation": [(0, (-70, 0, 4)), (0.3, (-95, 0, 4)), (0.6, (-70, 0, 4))]},
        LEG_L: {"rotation": [(0, (-38, 0, 0)), (0.3, (38, 0, 0)), (0.6, (-38, 0, 0))]},
        LEG_R: {"rotation": [(0, (38, 0, 0)), (0.3, (-38, 0, 0)), (0.6, (38, 0, 0))]}})
    grab = [(0, (-80, 0, -4)), (0.18, (-140, 0, -20)), (0.35, (-95, 0, 8)), (0.7, (-80, 0, -4))]
    c["ZombieAttack"] = clip("ZombieAttack", 0.7, False, {
        HIPS: {"position": [(0, (0, 0.39, 0)), (0.18, (0, 0.39, -0.04)), (0.35, (0, 0.37, 0.10)),
                            (0.7, (0, 0.39, 0))]},
        TORSO: {"rotation": [(0, (10, 0, 0)), (0.18, (-15, 0, 0)), (0.35, (35, 0, 0)), (0.5, (20, 0, 0)),
                             (0.7, (10, 0, 0))]},
        HEAD: {"rotation": [(0, (5, 0, 10)), (0.18, (-20, 0, 0)), (0.35, (20, 0, 0)), (0.7, (5, 0, 10))]},
        ARM_L: {"rotation": grab}, ARM_R: {"rotation": mirror(grab)}},
        events=[(0.35, "OnAttackHitEvent")])
    spit_arm = [(0, (-60, 0, -10)), (0.2, (-40, 0, -25)), (0.3, (-70, 0, -5)), (0.6, (-60, 0, -10))]
    c["ZombieSpit"] = clip("ZombieSpit", 0.6, False, {
        HIPS: {"position": [(0, (0, 0.39, 0)), (0.2, (0, 0.38, -0.03)), (0.3, (0, 0.39, 0.04)),
                            (0.6, (0, 0.39, 0))]},
        TORSO: {"rotation": [(0, (8, 0, 0)), (0.2, (-18, 0, 0)), (0.3, (22, 0, 0)), (0.6, (8, 0, 0))]},
        HEAD: {"rotation": [(0, (5, 0, 0)), (0.2, (-35, 0, 0)), (0.3, (25, 0, 0)), (0.6, (5, 0, 0))]},
        ARM_L: {"rotation": spit_arm}, ARM_R: {"rotation": mirror(spit_arm)}},
        events=[(0.3, "OnSpittingEvent")])
    hold_arm = [(0, (-60, 0, -10)), (1, (-25, 0, -35))]
    c["ZombieHoldSpit"] = clip("ZombieHoldSpit", 1.0, False, {
        HIPS: {"position": [(0, (0, 0.40, 0)), (1, (0, 0.35, -0.05))]},
        TORSO: {"rotation": [(0, (0, 0, 0)), (1, (-28, 0, 0))]},
        HEAD: {"rotation": [(0, (0, 0, 0)), (1, (-35, 0, 0))]},
        ARM_L: {"rotation": hold_arm}, ARM_R: {"rotation": mirror(hold_arm)},
        LEG_L: {"rotation": [(0, (0, 0, 0)), (1, (-15, 0, -4))]},
        LEG_R: {"rotation": [(0, (0, 0, 0)), (1, (10, 0, 4))]}})
    zcheer = [(0, (-20, 0, -140)), (0.2, (-30, 0, -170)), (0.4, (-20, 0, -140)), (0.6, (-30, 0, -170)),
              (0.8, (-20, 0, -140))]
    c["ZombieWin"] = clip("ZombieWin", 0.8, True, {
        HIPS: {"position": hips_y((0, 0.39), (0.2, 0.47), (0.4, 0.39), (0.6, 0.47), (0.8, 0.39))},
        TORSO: {"rotation": [(0, (0, 0, 6)), (0.4, (0, 0, -6)), (0.8, (0, 0, 6))]},
        HEAD: {"rotation": [(0, (-10, 0, 15)), (0.4, (-10, 0, -15)), (0.8, (-10, 0, 15))]},
        ARM_L: {"rotation": zcheer}, ARM_R: {"rotation": mirror(zcheer)}})

    # Humans turning.
    clutch = [(0, (0, 0, -5)), (0.2, (-40, 0, 20)), (1.1, (-45, 0, 25)), (1.7, (-80, 0, -4)), (2.0, (-80, 0, -4))]
    c["Infect"] = clip("Infect", 2.0, False, {
        HIPS: {"position": [(0, HIPS_REST), (0.3, (0, 0.33, 0)), (0.5, (0.02, 0.31, 0)), (0.7, (-0.02, 0.31, 0)),
                            (0.9, (0.02, 0.31, 0)), (1.0, (0, 0.31, 0)), (1.6, (0, 0.39, 0)), (2.0, (0, 0.39, 0))]},
        TORSO: {"rotation": [(0, (0, 0, 0)), (0.2, (40, 0, 0)), (0.45, (38, 0, 8)), (0.65, (42, 0, -8)),
                             (0.85, (38, 0, 8)), (1.05, (40, 0, -6)), (1.4, (20, 0, 0)), (1.8, (8, 0, 4)),
                             (2.0, (8, 0, 4))]},
        HEAD: {"rotation": [(0, (0, 0, 0)), (0.2, (35, 0, 0)), (1.0, (30, 0, -10)), (1.6, (20, 0, 12)),
                            (2.0, (5, 0, 12))]},
        ARM_L: {"rotation": clutch}, ARM_R: {"rotation": mirror(clutch)},
        LEG_L: {"rotation": [(0, (0, 0, 0)), (0.3, (-15, 0, -5)), (1.1, (-15, 0, -5)), (1.6, (0, 0, 0))]},
        LEG_R: {"rotation": [(0, (0, 0, 0)), (0.3, (-10, 0, 5)), (1.1, (-10, 0, 5)), (1.6, (0, 0, 0))]}},
        events=[(1.8, "OnInfectedStandUpEvent")])
    turn_arm = [(0, (0, 0, -5)), (0.2, (-40, 0, 20)), (0.5, (-40, 0, -25)), (0.6, (-70, 0, -5)),
                (1.0, (-78, 0, -4))]
    c["SpitInfect"] = clip("SpitInfect", 1.0, False, {
        HIPS: {"position": [(0, HIPS_REST), (0.25, (0, 0.34, 0)), (0.5, (0, 0.37, -0.03)), (0.6, (0, 0.39, 0.04)),
                            (1.0, (0, 0.39, 0))]},
        TORSO: {"rotation": [(0, (0, 0, 0)), (0.2, (35, 0, 6)), (0.35, (35, 0, -6)), (0.5, (-20, 0, 0)),
                             (0.6, (25, 0, 0)), (1.0, (8, 0, 4))]},
        HEAD: {"rotation": [(0, (0, 0, 0)), (0.25, (30, 0, 0)), (0.5, (-35, 0, 0)), (0.6, (25, 0, 0)),
                            (1.0, (5, 0, 12))]},
        ARM_L: {"rotation": turn_arm}, ARM_R: {"rotation": mirror(turn_arm)}},
        events=[(0.6, "OnSpittingEvent")])

    # Armed: the gun stays level with the horizon whatever the arm does.
    ready_l = (-50, 0, 25)
    c["ArmedIdle"] = clip("ArmedIdle", 2.0, True, with_gun({
        HIPS: {"position": hips_y((0, 0.40), (1, 0.393), (2, 0.40))},
        TORSO: {"rotation": [(0, (0, 0, 0)), (1, (2, 0, 0)), (2, (0, 0, 0))]},
        HEAD: {"rotation": [(0, (0, 0, 0)), (1, (-2, 6, 0)), (2, (0, 0, 0))]},
        ARM_L: {"rotation": [(0, ready_l), (1, (-53, 0, 25)), (2, ready_l)]},
        ARM_R: {"rotation": [(0, (-40, 0, 5)), (1, (-43, 0, 5)), (2, (-40, 0, 5))]}}))
    c["ArmedWalk"] = clip("ArmedWalk", 0.8, True, with_gun({
        HIPS: {"position": hips_y((0, 0.40), (0.2, 0.42), (0.4, 0.40), (0.6, 0.42), (0.8, 0.40))},
        TORSO: {"rotation": [(0, (4, 4, 0)), (0.4, (4, -4, 0)), (0.8, (4, 4, 0))]},
        ARM_L: {"rotation": [(0, ready_l), (0.4, (-46, 0, 25)), (0.8, ready_l)]},
        ARM_R: {"rotation": [(0, (-40, 0, 5)), (0.4, (-36, 0, 5)), (0.8, (-40, 0, 5))]},
        LEG_L: {"rotation": [(0, (-26, 0, 0)), (0.4, (26, 0, 0)), (0.8, (-26, 0, 0))]},
        LEG_R: {"rotation": [(0, (26, 0, 0)), (0.4, (-26, 0, 0)), (0.8, (26, 0, 0))]}}))
    aim_l, aim_r = (-85, 0, 32), (-88, 0, 4)
    c["ArmedPrepare"] = clip("ArmedPrepare", 0.4, False, with_gun({
        TORSO: {"rotation": [(0, (0, 0, 0)), (0.4, (0, -8, 0))]},
        HEAD: {"rotation": [(0, (0, 0, 0)), (0.4, (2, 6, 0))]},
        ARM_L: {"rotation": [(0, ready_l), (0.4, aim_l)]},
        ARM_R: {"rotation": [(0, (-40, 0, 5)), (0.4, aim_r)]}}))
    c["ArmedAim"] = clip("ArmedAim", 1.5, True, with_gun({
        HIPS: {"position": hips_y((0, 0.40), (0.75, 0.395), (1.5, 0.40))},
        TORSO: {"rotation": [(0, (0, -8, 0)), (0.75, (1, -9, 0)), (1.5, (0, -8, 0))]},
        HEAD: {"rotation": [(0, (2, 6, 0)), (1.5, (2, 6, 0))]},
        ARM_L: {"rotation": [(0, aim_l), (0.75, (-84, 0, 32)), (1.5, aim_l)]},
        ARM_R: {"rotation": [(0, aim_r), (0.75, (-87, 0, 4)), (1.5, aim_r)]}}))
    c["ArmedShoot"] = clip("ArmedShoot", 0.35, False, with_gun({
        HIPS: {"position": [(0, HIPS_REST), (0.05, (0, 0.40, -0.025)), (0.25, HIPS_REST), (0.35, HIPS_REST)]},
        TORSO: {"rotation": [(0, (0, -8, 0)), (0.05, (-8, -8, 0)), (0.25, (0, -8, 0)), (0.35, (0, -8, 0))]},
        HEAD: {"rotation": [(0, (2, 6, 0)), (0.05, (-4, 6, 0)), (0.25, (2, 6, 0))]},
        ARM_L: {"rotation": [(0, aim_l), (0.05, (-95, 0, 32)), (0.25, aim_l), (0.35, aim_l)]},
        ARM_R: {"rotation": [(0, aim_r), (0.05, (-100, 0, 4)), (0.25, aim_r), (0.35, aim_r)]}}))
    up_r = [(0, (-165, 0, 8)), (0.35, (-175, 0, 8)), (0.7, (-165, 0, 8))]
    c["ArmedWin"] = clip("ArmedWin", 0.7, True, with_gun({
        HIPS: {"position": hips_y((0, 0.40), (0.175, 0.47), (0.35, 0.40), (0.525, 0.47), (0.7, 0.40))},
        HEAD: {"rotation": [(0, (-12, 0, 0)), (0.35, (-6, 0, 0)), (0.7, (-12, 0, 0))]},
        ARM_L: {"rotation": [(0, (0, 0, -150)), (0.35, (-10, 0, -170)), (0.7, (0, 0, -150))]},
        ARM_R: {"rotation": up_r}}))


# ---- controllers -----------------------------------------------------------------------------------------------

FADE = 0.12


def controller(name, triggers, bools, states, default, groups, exits, floating=None):
    """states: {state: (clip, speed)}; groups: [(source states, [(trigger, destination)])] where the first
    group whose sources hold a state gives its trigger transitions; exits: {state: destination} after one pass;
    floating: (states that can lose the ground, the floating state, where landing goes)."""
    params = [{"name": t, "type": "trigger"} for t in triggers]
    params += [{"name": b, "type": "bool", "default": d} for b, d in bools]
    out_states = []
    for sname, (clip_path, speed) in states.items():
        s = {"name": sname, "clip": clip_path}
        if speed != 1:
            s["speed"] = speed
        transitions = []
        for sources, moves in groups:
            if sname in sources:
                for trig, dest in moves:
                    duration = 0 if dest == "HoldSpit" else (0.05 if trig == "shoot" else FADE)
                    transitions.append({"to": dest, "conditions": [{"param": trig}], "duration": duration})
                break
        if floating and sname in floating[0]:
            transitions.append({"to": floating[1], "conditions": [{"param": "HitGround", "mode": "ifNot"}],
                                "duration": FADE})
        if floating and sname == floating[1]:
            transitions.append({"to": floating[2], "conditions": [{"param": "HitGround", "mode": "if"}],
                                "duration": FADE})
        if sname in exits:
            transitions.append({"to": exits[sname], "hasExitTime": True, "exitTime": 1, "duration": FADE})
        if transitions:
            s["transitions"] = transitions
        out_states.append(s)
    data = {"name": name, "parameters": params,
            "layers": [{"name": "Base Layer", "defaultState": default, "states": out_states}]}
    write(f"Animations/{name}.json", data)
    return data


def write_controllers():
    c = CLIPS
    # The zombie: every state but death answers every trigger (re-firing one restarts it, so none is left
    # pending to fire later by surprise).
    zombie_states = {"Idle": (c["ZombieIdle"], 1), "Walk": (c["ZombieWalk"], 1), "Run": (c["ZombieRun"], 1),
                     "Attack": (c["ZombieAttack"], 1), "Spit": (c["ZombieSpit"], 1),
                     "HoldSpit": (c["ZombieHoldSpit"], 1), "Win": (c["ZombieWin"], 1), "Dance": (c["Dance"], 1),
                     "Floating": (c["Floating"], 1), "Die": (c["Die"], 1)}
    zombie_moves = [("die", "Die"), ("attack", "Attack"), ("spit", "Spit"), ("holdSpit", "HoldSpit"),
                    ("idle", "Idle"), ("zombieIdle", "Idle"), ("walk", "Walk"), ("zombieWalk", "Walk"),
                    ("run", "Run"), ("win", "Win"), ("dance", "Dance")]
    controller("Zombie", [t for t, _ in zombie_moves], [("HitGround", True)], zombie_states, "Idle",
               [([s for s in zombie_states if s != "Die"], zombie_moves)],
               {"Attack": "Idle", "Spit": "Idle"}, (["Idle", "Walk", "Run"], "Floating", "Idle"))

    # Humans: a human half and, after "infect" (or "spit", turning and spitting at once), a zombie half that
    # answers the same triggers with zombie moves. The turning itself only gives way to death.
    human_states = {"Idle": (c["Idle"], 1), "Walk": (c["Walk"], 1), "Run": (c["Run"], 1), "Win": (c["Cheer"], 1),
                    "Dance": (c["Dance"], 1), "Floating": (c["Floating"], 1),
                    "Infect": (c["Infect"], 1), "SpitInfect": (c["SpitInfect"], 1),
                    "ZombieIdle": (c["ZombieIdle"], 1), "ZombieWalk": (c["ZombieWalk"], 1),
                    "ZombieAttack": (c["ZombieAttack"], 1), "ZombieSpit": (c["ZombieSpit"], 1),
                    "ZombieWin": (c["ZombieWin"], 1), "Die": (c["Die"], 1)}
    human_moves = [("die", "Die"), ("infect", "Infect"), ("spit", "SpitInfect"), ("attack", "ZombieAttack"),
                   ("idle", "Idle"), ("walk", "Walk"), ("run", "Run"), ("win", "Win"), ("dance", "Dance"),
                   ("zombieIdle", "ZombieIdle"), ("zombieWalk", "ZombieWalk")]
    turned_moves = [("die", "Die"), ("attack", "ZombieAttack"), ("spit", "ZombieSpit"), ("idle", "ZombieIdle"),
                    ("zombieIdle", "ZombieIdle"), ("walk", "ZombieWalk"), ("zombieWalk", "ZombieWalk"),
                    ("run", "ZombieWalk"), ("win", "ZombieWin"), ("dance", "ZombieWin"), ("infect", "ZombieIdle")]
    triggers = sorted({t for t, _ in human_moves} | {t for t, _ in turned_moves})
    controller("Human", triggers, [("HitGround", True)], human_states, "Idle",
               [(["Idle", "Walk", "Run", "Win", "Dance", "Floating"], human_moves),
                (["ZombieIdle", "ZombieWalk", "ZombieAttack", "ZombieSpit", "ZombieWin"], turned_moves),
                (["Infect", "SpitInfect"], [("die", "Die")])],
               {"Infect": "ZombieIdle", "SpitInfect": "ZombieIdle", "ZombieAttack": "ZombieIdle",
                "ZombieSpit": "ZombieIdle"},
               (["Idle", "Walk", "Run"], "Floating", "Idle"))

    # Soldiers and gunners: the same armed moves. A shot returns to aiming, so a shooter keeps its pose.
    armed_states = {"Idle": (c["ArmedIdle"], 1), "Walk": (c["ArmedWalk"], 1), "Run": (c["ArmedWalk"], 1.6),
                    "Prepare": (c["ArmedPrepare"], 1), "Aim": (c["ArmedAim"], 1), "Shoot": (c["ArmedShoot"], 1),
                    "Win": (c["ArmedWin"], 1), "Floating": (c["Floating"], 1), "Die": (c["Die"], 1)}
    armed_moves = [("die", "Die"), ("shoot", "Shoot"), ("prepare", "Prepare"), ("idle", "Idle"), ("walk", "Walk"),
                   ("run", "Run"), ("win", "Win")]
    for name in ("Soldier", "Gunner"):
        controller(name, [t for t, _ in armed_moves], [("HitGround", True)], armed_states, "Idle",
                   [([s for s in armed_states if s != "Die"], armed_moves)],
                   {"Prepare": "Aim", "Shoot": "Aim"}, (["Idle", "Walk", "Run"], "Floating", "Idle"))


def main():
    define_looks()
    write_materials()
    write_effects()
    write_clips()
    write_controllers()
    for look in LOOKS:
        write(f"Prefabs/Characters/{look['name']}.json", model(look))
    print(f"wrote {len(LOOKS)} characters, {len(CLIPS)} clips, {len(MATERIALS) + 7} materials", file=sys.stderr)


if __name__ == "__main__":
    main()
