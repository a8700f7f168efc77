"""Colours and fonts of the Pitch Rover panel, in one place so every picture agrees."""

import os

from typeset import Face

BACKGROUND = "#1a1a2e"
TITLE = "#f1ffcc"            # titles, labels and the anchor marker
TITLE_DEEP = "#d3e69c"
ACCENT = "#64c8ff"           # selected controls, range handles, the walk cursor
ACCENT_HOVER = "#82d7ff"
INK_DARK = "#14182a"         # text on lit buttons
INK_BUTTON = "#2f2f2f"       # text on the pale transpose buttons
MUTED = "#8d8fb0"            # captions and hints
QUIET = "#5d5f84"

PANEL_TOP = "#282846"
PANEL_BOTTOM = "#1f1f37"
PANEL_EDGE = "#3b3b62"

# Key colours: white and black face of each key state, after the theme's keyboard reference
# (the grey of an out-of-scale black key is lifted a little so it still tells from a black one).
KEYS = {
    "playable_active": ("#f7f7f2", "#101014"),
    "playable_inactive": ("#888888", "#5a5a5a"),
    "keysnap_active": ("#9ec5e8", "#4272a8"),
    "keysnap_inactive": ("#da8181", "#78201f"),
}

# Six-frame strips: (on, pressed, hovered) for frames 0 off, 1 on, 2 off pressed, 3 on pressed,
# 4 off hover, 5 on hover. Three-frame strips: normal, pressed, hover.
SIX_STATES = [(False, False, False), (True, False, False), (False, True, False),
              (True, True, False), (False, False, True), (True, False, True)]
THREE_STATES = [(False, False), (True, False), (False, True)]

RESOURCES = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "resources"))


class Fonts:
    """The faces the art is set in, all taken from the embedded font files."""

    def __init__(self, resources=RESOURCES):
        self.bold = Face(os.path.join(resources, "DMSans-Bold.ttf"))
        self.regular = Face(os.path.join(resources, "DMSans-VariableFont_opsz,wght.ttf"), {"opsz": 14, "wght": 400})
        self.medium = Face(os.path.join(resources, "DMSans-VariableFont_opsz,wght.ttf"), {"opsz": 14, "wght": 600})
        self.display = Face(os.path.join(resources, "DMSans-VariableFont_opsz,wght.ttf"), {"opsz": 40, "wght": 800})
        self.roboto = Face(os.path.join(resources, "Roboto-VariableFont_wdth,wght.ttf"), {"wght": 700, "wdth": 100})


def mix(colourA, colourB, amount):
    """The colour amount of the way from A to B, as #rrggbb."""
    a = [int(colourA[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(colourB[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * amount):02x}" for x, y in zip(a, b))


def rgb(colour):
    """#rrggbb as floats 0..1."""
    return tuple(int(colour[i:i + 2], 16) / 255 for i in (1, 3, 5))
