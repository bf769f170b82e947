"""The OutbreakBoard level table: one entry per level, in play order.

A board is rows of characters: '.' floor, '#' no tile, '2'..'9' floor with that portal (two cells share a
number), 'Z' the zombie's start (floor). Row 0 is the top of the screen; tile (row r, column c) is centred at
(c, 0, -r). A flock stands on a grid of 1-unit spacing: `at` is its spawn point (row, column), `count` humans,
`width` and `height` the spawn area (4 per row for width 3, 3 per row for width 2; the first row `height` / 2
above the spawn point). A soldier stands at `at` facing `facing` degrees (0 = up the screen, 90 = right), sees
`range` tiles within `angle` degrees; `turns` are (angle, wait, rotate time) steps run back and forth, `patrol`
the tiles it walks through and back at `speed`.
"""

LEVELS = [
    {   # an open board, one small flock straight ahead: learn to steer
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
    },
    {   # holes in the floor: go round them to a bigger flock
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
    {   # two flocks apart: the chain stays in its own flock, so bite both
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
    {   # no floor between the rooms: step onto the portal
        "board": [
            ".....",
            ".....",
            ".....",
            "..2..",
            "#####",
            "#####",
            ".....",
            "..2..",
            "..Z..",
            ".....",
        ],
        "flocks": [{"at": (1, 2), "count": 5, "width": 2, "height": 2}],
    },
    {   # the first soldier: he turns to and fro; keep out of his sight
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
        "flocks": [{"at": (1, 1), "count": 5, "width": 2, "height": 2}],
        "soldiers": [
            {"at": (3, 6), "facing": 270, "range": 3.0, "angle": 60,
             "turns": [(60, 1.2, 0.8)]},
        ],
    },
    {   # a soldier walks his beat between two flocks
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
            {"at": (1, 1), "count": 3, "width": 2, "height": 0},
            {"at": (1, 5), "count": 3, "width": 2, "height": 0},
        ],
        "soldiers": [
            {"at": (4, 0), "facing": 90, "range": 2.5, "angle": 70,
             "patrol": [(4, 0), (4, 6)], "speed": 0.35},
        ],
    },
    {   # one way through, a corridor two soldiers watch in turn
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
        ],
        "soldiers": [
            {"at": (3, 1), "facing": 90, "range": 2.6, "angle": 50,
             "turns": [(80, 1.5, 0.7)]},
            {"at": (5, 5), "facing": 270, "range": 2.6, "angle": 50,
             "turns": [(80, 1.5, 0.7)]},
        ],
    },
    {   # three flocks, a portal to the far room, a beat and a watch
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
        ],
        "soldiers": [
            {"at": (6, 6), "facing": 270, "range": 2.6, "angle": 60,
             "turns": [(70, 1.2, 0.8)]},
            {"at": (8, 0), "facing": 90, "range": 2.2, "angle": 60,
             "patrol": [(8, 0), (8, 3)], "speed": 0.3},
        ],
    },
]
