"""The LatchPuzzle levels, one idea each (make_levels.py writes them). Pins: `at` the bar's centre, `pull` the
side its knob is on (the way it flies out), `actions` the calls its pull makes: (entry, method[, argument]).
A crate held by a pin is frozen (kinematic) until its pin's pull makes it dynamic: it falls at once, however
long it has rested.
Rects are (centre x, centre y, width, height). Paths are the points a character walks, back and forth."""

# The zombie's shelf, top left: a pin across the gap between two blocks.
SHELF = [{'rect': (-2.5, 4.8, 1.0, 0.4)}, {'rect': (0.1, 4.8, 0.8, 0.4)}]
ZOMBIE_PIN = dict(name='ZombiePin', at=(-1.1, 4.9), length=1.8, pull='left', actions=[('Zombie', 'TriggerAction')])
ZOMBIE = dict(at=(-1.0, 5.0), human='Human', face=1)
# A gunner on a ledge at the right, caged by an upright pin: pulling it frees him.
GUNNER_LEDGE = {'rect': (2.15, 2.45, 1.3, 0.3)}
CAGE = dict(name='CagePin', at=(1.4, 3.4), length=1.6, pull='up', actions=[('Gunner', 'TriggerAction')])
GUNNER = dict(name='Gunner', at=(2.2, 2.6), zombie='Zombie', face=-1)
# An upright pin on the floor between the zombie's landing and the human: it must go first.
WALL_PIN = dict(name='WallPin', at=(0.4, 0.95), length=1.9, pull='up', actions=[])
# A pit in the floor between them, 0.9 wide and 0.8 deep, and a crate held above it that fills it.
PIT_FLOOR = [(-1.55, -0.6, 3.1, 1.2), (2.0, -0.6, 2.2, 1.2), (0.45, -1.0, 0.9, 0.4)]
PIT_PIN = dict(name='CratePin', at=(0.45, 3.0), length=0.9, pull='right', actions=[('Crate', 'SetBodyType', 0)])
PIT_CRATE = dict(name='Crate', at=(0.45, 3.51), size=0.82, frozen=True)
# A harmless pin on the left holding a crate over the floor behind the zombie.
DECOY_PIN = dict(name='LeftPin', at=(-2.2, 2.3), length=1.0, pull='left',
                 actions=[('LeftCrate', 'SetBodyType', 0)])
DECOY_CRATE = dict(name='LeftCrate', at=(-2.2, 2.76), size=0.7, frozen=True)
# A balcony at the right, its ladder down to the floor, and a human walking them.
BALCONY = {'rect': (0.95, 2.85, 3.1, 0.3)}
LADDER = (2.75, 0.0, 3.0)
PATROL = dict(name='Human', at=(-0.2, 3.0), path=[(-0.2, 3.0), (2.75, 3.0), (2.75, 0.0), (-0.2, 0.0)], speed=0.25,
              wait=0.8, face=1)

LEFT_LEDGE = {'rect': (-2.35, 2.4, 0.9, 0.3)}
LEFT_CAGE = dict(CAGE, at=(-1.75, 3.35))
LEFT_GUNNER = dict(GUNNER, at=(-2.45, 2.55), face=1)

LEVELS = {
    'LatchPuzzle_1': dict(
        idea='one pin under the zombie: tap it, and the zombie drops to the human',
        hint='ZombiePin',
        blocks=SHELF, pins=[ZOMBIE_PIN], zombie=ZOMBIE,
        humans=[dict(name='Human', at=(1.9, 0), face=-1)],
    ),
    'LatchPuzzle_2': dict(
        idea='two pins: one drops the zombie, the other frees a gunner',
        blocks=SHELF + [GUNNER_LEDGE], pins=[CAGE, ZOMBIE_PIN], zombie=ZOMBIE,
        humans=[dict(name='Human', at=(1.0, 0), face=-1)], gunners=[GUNNER],
    ),
    'LatchPuzzle_3': dict(
        idea='three pins alike: two only drop crates out of the way',
        blocks=SHELF + [{'rect': (2.2, 3.0, 1.0, 0.3)}],
        pins=[DECOY_PIN, dict(name='RightPin', at=(2.2, 4.6), length=1.0, pull='right',
                       actions=[('RightCrate', 'SetBodyType', 0)]), ZOMBIE_PIN],
        zombie=ZOMBIE, humans=[dict(name='Human', at=(1.4, 0), face=-1)],
        crates=[DECOY_CRATE, dict(name='RightCrate', at=(2.2, 5.06), size=0.7, frozen=True)],
    ),
    'LatchPuzzle_4': dict(
        idea='an upright pin bars the way: pull it before the zombie goes',
        blocks=SHELF, pins=[ZOMBIE_PIN, WALL_PIN], zombie=ZOMBIE,
        humans=[dict(name='Human', at=(1.9, 0), face=-1)],
    ),
    'LatchPuzzle_5': dict(
        idea='a pit on the way: drop the crate into it first',
        floor=PIT_FLOOR, blocks=SHELF, pins=[ZOMBIE_PIN, PIT_PIN], zombie=ZOMBIE,
        humans=[dict(name='Human', at=(2.0, 0), face=-1)], crates=[PIT_CRATE],
    ),
    'LatchPuzzle_7': dict(
        idea='the barring pin, and a gunner behind another',
        blocks=SHELF + [GUNNER_LEDGE], pins=[CAGE, ZOMBIE_PIN, WALL_PIN], zombie=ZOMBIE,
        humans=[dict(name='Human', at=(1.9, 0), face=-1)], gunners=[GUNNER],
    ),
    'LatchPuzzle_6': dict(
        idea='the human walks the balcony and the ladder: drop the zombie when he comes down; a gunner waits',
        floor=[(-0.1, -0.6, 6.0, 1.2)], blocks=SHELF + [BALCONY, LEFT_LEDGE], ladders=[LADDER],
        pins=[LEFT_CAGE, ZOMBIE_PIN], zombie=ZOMBIE, humans=[PATROL], gunners=[LEFT_GUNNER],
    ),
    'LatchPuzzle_9': dict(
        idea='the pit and its crate, a gunner and a harmless pin',
        floor=PIT_FLOOR, blocks=SHELF + [GUNNER_LEDGE],
        pins=[DECOY_PIN, ZOMBIE_PIN, PIT_PIN, dict(CAGE, at=(1.5, 3.4))], zombie=ZOMBIE,
        humans=[dict(name='Human', at=(2.0, 0), face=-1)], gunners=[dict(GUNNER, at=(2.3, 2.6))],
        crates=[PIT_CRATE, DECOY_CRATE],
    ),
    'LatchPuzzle_10': dict(
        idea='two crates over the way: one fills the pit, the other blocks the path',
        floor=PIT_FLOOR,
        blocks=[{'rect': (-2.75, 4.8, 0.5, 0.4)}, {'rect': (-0.4, 4.8, 0.8, 0.4)}, GUNNER_LEDGE],
        pins=[dict(ZOMBIE_PIN, at=(-1.55, 4.9), length=1.6),
              dict(name='MiddlePin', at=(-0.3, 2.4), length=1.0, pull='right',
                   actions=[('MiddleCrate', 'SetBodyType', 0)]),
              PIT_PIN, dict(CAGE, at=(1.5, 3.4))],
        zombie=dict(ZOMBIE, at=(-1.6, 5.0)), humans=[dict(name='Human', at=(2.0, 0), face=-1)],
        gunners=[dict(GUNNER, at=(2.3, 2.6))],
        crates=[PIT_CRATE, dict(name='MiddleCrate', at=(-0.45, 2.86), size=0.7, frozen=True)],
    ),
    'LatchPuzzle_8': dict(
        idea='the walking human, the barring pin and a caged gunner',
        floor=[(-0.1, -0.6, 6.0, 1.2)], blocks=SHELF + [BALCONY, LEFT_LEDGE], ladders=[LADDER],
        pins=[LEFT_CAGE, ZOMBIE_PIN, WALL_PIN], zombie=ZOMBIE, humans=[PATROL], gunners=[LEFT_GUNNER],
    ),
    'LatchPuzzle_11': dict(
        idea='a ball held on a slope: freed, it rolls down and drops into the pit; a caged gunner, a harmless pin',
        floor=[(-1.25, -0.6, 3.7, 1.2), (2.3, -0.6, 1.6, 1.2), (1.05, -1.1, 0.9, 0.4)],
        blocks=SHELF + [LEFT_LEDGE, {'name': 'Slope', 'rect': (2.05, 2.55, 1.9, 0.25), 'angle': 14}],
        pins=[dict(DECOY_PIN, at=(-2.2, 1.3)), LEFT_CAGE, ZOMBIE_PIN,
              dict(name='BallPin', at=(1.72, 3.25), length=1.2, pull='up', actions=[('Ball', 'SetBodyType', 0)])],
        zombie=ZOMBIE, humans=[dict(name='Human', at=(2.5, 0), face=-1)], gunners=[LEFT_GUNNER],
        crates=[dict(DECOY_CRATE, at=(-2.2, 1.76))], balls=[dict(name='Ball', at=(2.15, 3.17), radius=0.44, frozen=True)],
    ),
}
