#!/usr/bin/python3
"""Fails when the pictures in resources/ are not what generate_art.py writes, so nobody edits
the output by hand or forgets to regenerate it. SVGs must match byte for byte; the background
may differ by the last bit of a colour channel, which rasterisers on other processors may do.

    /usr/bin/python3 tools/art/check_art.py
"""

import os
import subprocess
import sys
import tempfile

import numpy
from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
resources = os.path.normpath(os.path.join(here, "..", "..", "resources"))

with tempfile.TemporaryDirectory() as fresh:
    subprocess.run([sys.executable, os.path.join(here, "generate_art.py"), fresh], check=True, stdout=subprocess.DEVNULL)
    problems = []

    for name in sorted(os.listdir(fresh)):
        committed = os.path.join(resources, name)

        if not os.path.exists(committed):
            problems.append(f"{name}: missing from resources/")
        elif name.endswith(".png"):
            a = numpy.asarray(Image.open(committed).convert("RGBA"), numpy.int16)
            b = numpy.asarray(Image.open(os.path.join(fresh, name)).convert("RGBA"), numpy.int16)
            if a.shape != b.shape or numpy.abs(a - b).max() > 2:
                problems.append(f"{name}: differs from a fresh rendering")
        else:
            with open(committed, "rb") as x, open(os.path.join(fresh, name), "rb") as y:
                if x.read() != y.read():
                    problems.append(f"{name}: differs from the generator's output")

for problem in problems:
    print(problem)

print("the art in resources/ is up to date" if not problems else "run tools/art/generate_art.py and commit its output")
sys.exit(1 if problems else 0)
