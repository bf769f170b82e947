"""The LatchPuzzle levels, one idea each (make_levels.py writes them). Pins: `at` the bar's centre, `pull` the
side its knob is on (the way it flies out), `actions` the calls its pull makes: (entry, method[, argument])."""

LEVELS = {
    'LatchPuzzle_1': dict(
        idea='one pin under the zombie: tap it, and the zombie drops to the human',
        blocks=[{'rect': (-2.85, 4.0, 1.3, 0.4)}, {'rect': (0.15, 4.0, 0.9, 0.4)}],
        pins=[dict(name='Pin', at=(-1.35, 4.1), length=1.9, pull='left', actions=[('Zombie', 'TriggerAction')])],
        zombie=dict(at=(-1.05, 4.2), human='Human', face=1),
        humans=[dict(name='Human', at=(2.2, 0), face=-1)],
    ),
}
