"""The OutbreakBoard level table: one entry per level, in play order.

A board is rows of characters: '.' floor, '#' no tile, '2'..'9' floor with that portal (two cells share a
number), 'Z' the zombie's start (floor). Row 0 is the top of the screen; tile (row r, column c) is centred at
(c, 0, -r). A flock stands on a grid of 1-unit spacing: `at` is its spawn point (row, column), `count` humans,
`width` and `height` the spawn area (4 per row for width 3, 3 per row for width 2; the first row `height` / 2
above the spawn point). A soldier stands at `at` facing `facing` degrees (0 = up the screen, 90 = right), sees
`range` tiles within `angle` degrees; `turns` are (angle, wait, rotate time) steps run back and forth, `patrol`
the tiles it walks through and back at `speed`. `what` is the line of the difficulty table; `hint` shows the
hand dragging the joystick up until the first touch.
"""

LEVELS = [
    {   # an open board, one small flock straight ahead: learn to steer
        "what": "drag to steer the zombie up an open board into one small flock; its chain does the rest",
        "board": [
            ".....",
            ".....",
            ".....",
            ".....",
            ".....",
            "..Z..",
            ".....",
        ],
        "flocks": [{"at": (1, 2), "count": 3, "width": 2, "height": 0}],
        "hint": True,
    },
    {   # holes in the floor: go round them to a bigger flock
        "what": "walk round two holes in the floor to a flock of five",
        "board": [
            "......",
            "......",
            "......",
            "##..##",
            "##..##",
            "......",
            "...Z..",
            "......",
        ],
        "flocks": [{"at": (2, 1), "count": 5, "width": 2, "height": 2}],
    },
    {   # no floor between the rooms: step onto the portal
        "what": "two rooms with no floor between: walk onto the portal to reach the flock",
        "board": [
            ".....",
            ".....",
            ".....",
            "2....",
            "#####",
            "#####",
            ".....",
            "....2",
            "Z....",
            ".....",
        ],
        "flocks": [{"at": (1, 3), "count": 5, "width": 2, "height": 2}],
    },
    {   # two flocks apart: the chain stays in its own flock, so bite both
        "what": "two flocks apart: a chain stays in its own flock, so bite into both",
        "board": [
            ".......",
            ".......",
            ".......",
            "...#...",
            "...#...",
            ".......",
            "##...##",
            "...Z...",
            ".......",
        ],
        "flocks": [
            {"at": (1, 1), "count": 4, "width": 2, "height": 0},
            {"at": (1, 5), "count": 3, "width": 2, "height": 0},
        ],
    },
    {   # the first soldier: he turns to and fro between two flocks; keep out of his sight
        "what": "the first soldier turns to and fro between two flocks: keep out of his view cone",
        "board": [
            ".......",
            ".......",
            ".......",
            ".......",
            ".......",
            ".......",
            ".......",
            "...Z...",
            ".......",
        ],
        "flocks": [
            {"at": (1, 2), "count": 3, "width": 2, "height": 0},
            {"at": (0, 5), "count": 3, "width": 2, "height": 0},
        ],
        "soldiers": [
            {"at": (3, 3), "facing": 180, "range": 3.2, "angle": 70,
             "turns": [(70, 1.0, 0.9)]},
        ],
    },
    {   # a soldier walks his beat across the board, between you and the flocks
        "what": "a soldier patrols across the board between the zombie and two flocks: cross behind him",
        "board": [
            ".......",
            ".......",
            ".......",
            ".......",
            ".......",
            ".......",
            ".......",
            ".......",
            "...Z...",
            ".......",
        ],
        "flocks": [
            {"at": (1, 1), "count": 4, "width": 2, "height": 0},
            {"at": (1, 5), "count": 4, "width": 2, "height": 0},
        ],
        "soldiers": [
            {"at": (4, 0), "facing": 90, "range": 3.4, "angle": 90,
             "patrol": [(4, 0), (4, 6)], "speed": 0.6},
        ],
    },
    {   # a small flock at home, then one way through: a corridor two soldiers watch in turn
        "what": "a small flock at home, then one corridor that two turning soldiers watch in turn, and two flocks beyond",
        "board": [
            ".......",
            ".......",
            ".......",
            "###.###",
            "###.###",
            "###.###",
            ".......",
            "...Z...",
            ".......",
        ],
        "flocks": [
            {"at": (1, 1), "count": 4, "width": 2, "height": 0},
            {"at": (1, 5), "count": 4, "width": 2, "height": 0},
            {"at": (8, 1), "count": 2, "width": 2, "height": 0},
        ],
        "soldiers": [
            {"at": (3, 1), "facing": 90, "range": 2.7, "angle": 50,
             "turns": [(80, 1.3, 0.7)]},
            {"at": (5, 5), "facing": 270, "range": 2.7, "angle": 50,
             "turns": [(80, 1.3, 0.7)]},
        ],
    },
    {   # four flocks, a gap to the middle room, a portal to the far room, a beat and a watch
        "what": "four flocks, a gap in the wall, a portal to the far room, a patrolling and a turning soldier",
        "board": [
            ".......",
            ".......",
            "...3...",
            "#######",
            ".......",
            ".......",
            ".......",
            "##...##",
            ".......",
            "..Z..3.",
            ".......",
        ],
        "flocks": [
            {"at": (1, 1), "count": 3, "width": 2, "height": 0},
            {"at": (1, 5), "count": 3, "width": 2, "height": 0},
            {"at": (5, 1), "count": 4, "width": 2, "height": 0},
            {"at": (10, 1), "count": 2, "width": 2, "height": 0},
        ],
        "soldiers": [
            {"at": (6, 6), "facing": 270, "range": 3.0, "angle": 70,
             "turns": [(70, 1.2, 0.8)]},
            {"at": (4, 3), "facing": 90, "range": 2.8, "angle": 70,
             "patrol": [(4, 3), (4, 6)], "speed": 0.3},
        ],
    },
]
