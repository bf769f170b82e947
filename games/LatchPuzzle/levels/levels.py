"""The LatchPuzzle levels, one idea each (make_levels.py writes them). Pins: `at` the bar's centre, `pull` the
side its knob is on (the way it flies out), `actions` the calls its pull makes: (entry, method[, argument])."""

LEVELS = {
    'LatchPuzzle_1': dict(
        idea='one pin under the zombie: tap it, and the zombie drops to the human',
        blocks=[{'rect': (-2.5, 4.8, 1.0, 0.4)}, {'rect': (0.1, 4.8, 0.8, 0.4)}],
        pins=[dict(name='Pin', at=(-1.1, 4.9), length=1.8, pull='left', actions=[('Zombie', 'TriggerAction')])],
        zombie=dict(at=(-1.0, 5.0), human='Human', face=1),
        humans=[dict(name='Human', at=(1.9, 0), face=-1)],
    ),
}
