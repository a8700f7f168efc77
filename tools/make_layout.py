#!/usr/bin/env python3
"""Writes resources/figma-elements.json, the editor's layout as the design tool exports it.

The 72 keyboard keys follow one rule (octave origins, a fixed white-key step, black-key offsets),
so they are generated here instead of being typed in by hand. Every coordinate and font size is
rounded to a 32-bit float, because that is what the design tool stores and exports.

    python3 tools/make_layout.py            rewrite the layout file
    python3 tools/make_layout.py --check    exit with status 1 when the file is out of date
"""

import json
import pathlib
import struct
import sys

OUTPUT = pathlib.Path(__file__).resolve().parent.parent / "resources" / "figma-elements.json"

DESIGN_WIDTH = 800
DESIGN_HEIGHT = 414

CREAM = "#f1ffcc"
DARK = "#2f2f2f"


def f32(value):
    """The value as the design tool holds it: a 32-bit float, written as an integer when whole."""
    rounded = struct.unpack("<f", struct.pack("<f", value))[0]
    return int(rounded) if rounded.is_integer() else rounded


def text_style(family, size, weight, colour, box, align="LEFT", letter_spacing=None):
    style = {
        "fontFamily": family,
        "fontStyle": "Bold" if weight >= 700 else "Regular",
        "fontSize": f32(size),
        "fontWeight": weight,
        "color": colour,
    }
    if letter_spacing is not None:
        style["letterSpacing"] = letter_spacing
    style["textAlignHorizontal"] = align
    x, y, width, height = box
    style.update({"x": f32(x), "y": f32(y), "width": f32(width), "height": f32(height)})
    return style


def element(name, bounds, frames=1, picture=None, text=None, style=None, **extra):
    x, y, width, height = bounds
    result = {"name": name, "x": f32(x), "y": f32(y), "width": f32(width), "height": f32(height)}
    if extra.pop("is_bg", False):
        result["isBg"] = True
    result["numFrames"] = frames
    if picture is not None:
        result["imgFile"] = picture
    if text is not None:
        result["textContent"] = text
    for key in ("dynamicText", "vector", "visuals", "shadow", "backgroundBlur"):
        if key in extra:
            result[key] = extra.pop(key)
    if style is not None:
        result["text"] = style
    if "children" in extra:
        result["children"] = extra.pop("children")
    assert not extra, f"unknown keys for {name}: {sorted(extra)}"
    return result


def shadow(alpha, blur, offset_y=0):
    return {"color": "#000000", "alpha": alpha, "blur": blur, "offsetX": 0, "offsetY": offset_y, "spread": 0}


# The three glass panels share one soft shadow and blur whatever lies behind them.
PANEL_EFFECTS = {"shadow": shadow(0.7, 32), "backgroundBlur": 4}


# ---------------------------------------------------------------------------------------------
# Keyboard: six octaves, 0 at the left. Octave n starts at OCTAVE_ORIGINS[n]; its white keys
# follow at WHITE_KEY_STEP, and its black keys sit at fixed offsets from the octave's origin.

OCTAVE_ORIGINS = [0, 119.18856811523438, 238.37713623046875, 357.5657043457031, 476.7542724609375, 595.94287109375]
WHITE_KEY_STEP = 17.03143
WHITE_KEYS = ["c", "d", "e", "f", "g", "a", "b"]
# Octave 0's black keys as the design tool placed them; these are not the nearest 32-bit floats
# to 10.35, 61.59 and so on, so they are written out in full.
BLACK_KEY_OFFSETS = [("csharp", 10.349998474121094), ("dsharp", 27.790000915527344), ("fsharp", 61.589996337890625),
                     ("gsharp", 78.69000244140625), ("asharp", 95.88999938964844)]

WHITE_KEY_SIZE = (16, 70)
BLACK_KEY_SIZE = (12, 47)
WHITE_KEY_Y = 4
BLACK_KEY_Y = 0.871429443359375

# The octave number on each "c" key; the box is as wide as the digit the design tool measured.
OCTAVE_LABEL_WIDTHS = [8, 4, 7, 7, 7, 7]


def white_key(letter, octave):
    x = f32(OCTAVE_ORIGINS[octave]) + WHITE_KEYS.index(letter) * WHITE_KEY_STEP
    is_c = letter == "c"
    label_width = OCTAVE_LABEL_WIDTHS[octave] if is_c else 0
    return element(f"{letter}{octave}", (x, WHITE_KEY_Y, *WHITE_KEY_SIZE), frames=2,
                   picture="pno_key_playable_active_white.svg",
                   text=str(octave) if is_c else "",
                   style=text_style("DM Sans", 10.406142234802246, 700, "#000000",
                                    (4, 53.018890380859375, label_width, 14), letter_spacing=8),
                   dynamicText=True)


def black_key(name, offset, octave):
    # Each octave adds its origin to octave 0's offset in 32-bit float, as the design tool does.
    x = f32(offset) + f32(OCTAVE_ORIGINS[octave])
    return element(f"{name}{octave}", (x, BLACK_KEY_Y, *BLACK_KEY_SIZE), frames=2,
                   picture="pno_key_playable_active_black.svg",
                   shadow=shadow(0.35, 10, offset_y=4))


def keyboard_keys():
    # Highest octave first; within an octave the white keys come before (and so below) the
    # black keys that overlap them.
    keys = []
    for octave in reversed(range(len(OCTAVE_ORIGINS))):
        keys += [white_key(letter, octave) for letter in reversed(WHITE_KEYS)]
        keys += [black_key(name, offset, octave) for name, offset in reversed(BLACK_KEY_OFFSETS)]
    return keys


# ---------------------------------------------------------------------------------------------
# Everything else, back to front.

def rhythm_button(name, x, label, box):
    return element(name, (x, 199, 64, 55), 6, f"{name}.svg", label,
                   text_style("Roboto", 10, 700, CREAM, box))


def speed_button(name, x, label):
    return element(name, (x, 164, 34, 23), 6, f"{name}.svg", label,
                   text_style("DM Sans", 11, 700, CREAM, (0, 5, 34, 14), "CENTER"))


def step_button(name, x, label):
    return element(name, (x, 88, 19, 23), 3, f"{name}.svg", label,
                   text_style("DM Sans", 20, 400, DARK, (4.4287109375, 4, 11, 14)))


def layout_elements():
    return [
        element("background", (0, 0, 800, 414), 1, "background.png", "PITCH ROVER",
                text_style("DM Sans", 37.14, 700, CREAM, (285, 11.714285, 230, 48), letter_spacing=-8),
                is_bg=True,
                children=[
                    element("walk_down", (292, 385, 96, 19), 3, "walk_down.svg", "WALK DOWN",
                            text_style("DM Sans", 10, 700, CREAM, (23, 6, 64, 7))),
                    element("walk_up", (414, 385, 96, 19), 3, "walk_up.svg", "WALK UP",
                            text_style("DM Sans", 10, 700, CREAM, (19, 6, 45, 7))),
                ]),
        element("keyboard", (63, 304, 715, 74), 1, children=keyboard_keys()),
        element("modwheel", (35, 313, 16, 60), 128, "modwheel.svg"),
        element("pitchwheel", (15, 313, 16, 60), 128, "pitchwheel.svg"),
        element("synth_lead_mode", (31, 72, 206, 154), 6, "synth_lead_mode.svg", "Synth Lead Mode",
                text_style("DM Sans", 15, 700, CREAM, (20, 20, 166, 20), "CENTER", -4), **PANEL_EFFECTS),
        element("auto_walk", (265, 72, 253, 195), 6, "auto_walk.svg", "Auto Walk",
                text_style("DM Sans", 15, 700, CREAM, (20, 16, 213, 20), "CENTER", -4), **PANEL_EFFECTS),
        rhythm_button("straight", 290.857177734375, "STRAIGHT", (8, 38, 49, 12)),
        rhythm_button("dotted", 358.857177734375, "DOTTED", (13, 38, 38, 12)),
        rhythm_button("triplet", 426.857177734375, "TRIPLET", (12, 38, 40, 12)),
        speed_button("speed_32nd", 465.857177734375, "1/32"),
        speed_button("speed_16th", 428.857177734375, "1/16"),
        speed_button("speed_8th", 391.857177734375, "1/8"),
        speed_button("speed_quarter", 354.857177734375, "1/4"),
        speed_button("speed_half", 317.857177734375, "1/2"),
        speed_button("speed_whole", 280.857177734375, "1/1"),
        element("mw_to_vel", (281, 84, 64, 27), 6, "mw_to_vel.svg", "VEL",
                text_style("Roboto", 10, 700, CREAM, (41, 8, 18, 12))),
        element("transpose", (546, 72, 223, 133), 1, "transpose.svg", "Transpose",
                text_style("DM Sans", 15, 700, CREAM, (20, 18, 183, 20), letter_spacing=-4), **PANEL_EFFECTS),
        step_button("transpose_dec", 662, "-"),
        element("transpose_slider", (682, 88, 41, 23), 1, None, "0",
                text_style("DM Sans", 13, 700, DARK, (0, 7, 41, 9), "CENTER"),
                dynamicText=True, vector=True,
                visuals={"bg": CREAM, "color": DARK, "fontSize": 13, "fontFamily": "DM Sans",
                         "fontWeight": 700, "textAlignHorizontal": "CENTER"}),
        step_button("transpose_inc", 724, "+"),
        element("title", (287, 22, 227, 27)),
        element("test_tone", (29, 20, 140, 34), 6, "test_tone.svg", "Test Tone",
                text_style("DM Sans", 13.714285, 700, CREAM, (41, 12, 60, 10), "CENTER", -4)),
    ]


def layout_text():
    layout = {"width": DESIGN_WIDTH, "height": DESIGN_HEIGHT, "elements": layout_elements()}
    return json.dumps(layout, indent=2, ensure_ascii=False) + "\n"


def main(arguments):
    text = layout_text()
    if arguments == ["--check"]:
        if not OUTPUT.exists() or OUTPUT.read_text(encoding="utf-8") != text:
            print(f"{OUTPUT} is out of date; run tools/make_layout.py", file=sys.stderr)
            return 1
        return 0
    if arguments:
        print(__doc__, file=sys.stderr)
        return 2
    OUTPUT.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
