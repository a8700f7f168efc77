#!/usr/bin/python3
"""Writes every picture of Pitch Rover's panel into resources/ (or the folder given).

    /usr/bin/python3 tools/art/generate_art.py [OUTPUT_FOLDER]

Needs Debian's python3-fonttools, python3-pil, python3-cairo and python3-numpy. Labels are set
from the font files in resources/, so fetch-fonts.sh must have run first. The output is the
same byte for byte on every run.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import background  # noqa: E402
import controls  # noqa: E402
import keysandwheels  # noqa: E402
from palette import RESOURCES, Fonts  # noqa: E402
from svgkit import document  # noqa: E402


def pictures(fonts):
    """File name, whether its frames are nested, and the picture itself (w, h, frames)."""
    yield "synth_lead_mode.svg", True, controls.synthLeadMode(fonts)
    yield "auto_walk.svg", True, controls.autoWalk(fonts)
    yield "transpose.svg", True, controls.transposePanel(fonts)
    yield "test_tone.svg", True, controls.testTone(fonts)
    yield "mw_to_vel.svg", True, controls.modWheelToVelocity(fonts)
    yield "transpose_dec.svg", True, controls.transposeStep(-1)
    yield "transpose_inc.svg", True, controls.transposeStep(+1)

    for stem, label in [("whole", "1/1"), ("half", "1/2"), ("quarter", "1/4"), ("8th", "1/8"), ("16th", "1/16"),
                        ("32nd", "1/32")]:
        yield f"speed_{stem}.svg", True, controls.speedButton(fonts, label, f"sp{stem}")

    yield "straight.svg", True, controls.rhythmButton(fonts, "STRAIGHT", "straight", (8, 38, 49, 12))
    yield "dotted.svg", True, controls.rhythmButton(fonts, "DOTTED", "dotted", (13, 38, 38, 12))
    yield "triplet.svg", True, controls.rhythmButton(fonts, "TRIPLET", "triplet", (12, 38, 40, 12))

    yield "walk_down.svg", False, controls.walkIndicator(fonts, -1)
    yield "walk_up.svg", False, controls.walkIndicator(fonts, +1)
    yield "anchor.svg", False, controls.anchorMarker()
    yield "handle.svg", False, controls.rangeHandle()

    for kind in ["playable_active", "playable_inactive", "keysnap_active", "keysnap_inactive"]:
        yield f"pno_key_{kind}_white.svg", True, keysandwheels.whiteKey(kind)
        yield f"pno_key_{kind}_black.svg", True, keysandwheels.blackKey(kind)

    yield "modwheel.svg", True, keysandwheels.wheel("mod")
    yield "pitchwheel.svg", True, keysandwheels.wheel("pitch")


def main():
    output = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else RESOURCES
    os.makedirs(output, exist_ok=True)
    fonts = Fonts()

    for fileName, nested, (width, height, frames) in pictures(fonts):
        with open(os.path.join(output, fileName), "w", encoding="utf-8", newline="\n") as file:
            file.write(document(width, height, frames, nested))

    background.write(fonts, os.path.join(output, "background.png"))
    print(f"art written to {output}")


if __name__ == "__main__":
    main()
