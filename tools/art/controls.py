"""The pictures of the panels and buttons, one function per picture, each returning its frames."""

from palette import (ACCENT, ACCENT_HOVER, INK_BUTTON, INK_DARK, MUTED, PANEL_BOTTOM, PANEL_EDGE, PANEL_TOP, QUIET,
                     SIX_STATES, THREE_STATES, TITLE, TITLE_DEEP, mix)
from svgkit import Frame, polygon, polyline, roundedRect
from typeset import number as n


# ---------------------------------------------------------------------------------------------
# Shared pieces

def buttonLook(on, pressed, hovered):
    """Fill (top, bottom), edge and ink colours of a small button in one state."""
    if on:
        if pressed:
            return ("#4aa3d8", "#3989bd"), "#6fbfe9", INK_DARK
        if hovered:
            return ("#a6e4ff", "#6cc4f2"), "#d2f1ff", INK_DARK
        return ("#8ad6ff", "#52b2e8"), "#b4e6ff", INK_DARK

    if pressed:
        return ("#1b1b30", "#222239"), "#3a3a5e", mix(TITLE, "#1b1b30", 0.25)
    if hovered:
        return ("#3a3a62", "#2d2d4c"), "#6a6aa0", TITLE
    return ("#2f2f4e", "#25253f"), "#46466e", mix(TITLE, "#2f2f4e", 0.12)


def button(frame, x, y, w, h, radius, look, sunken=False):
    """A small raised button: a dark lip under a gradient face with a fine light edge."""
    (top, bottom), edge, _ = look
    face = roundedRect(x + 0.5, y + 0.5, w - 1, h - 1.5, radius)
    frame.path(roundedRect(x, y + 0.5, w, h - 0.5, radius + 0.5), fill="#0b0b16", opacity=0.85)
    frame.path(face, fill=frame.linear(0, y, 0, y + h, [(0, top), (1, bottom)]))
    frame.path(face, stroke=edge, strokeWidth=1.0, strokeOpacity=0.9 if not sunken else 0.6)

    if not sunken:
        # A faint sheen over the upper half gives the face its curve.
        frame.path(roundedRect(x + 1.5, y + 1.5, w - 3, (h - 3) * 0.45, max(radius - 1, 0.5)),
                   fill=frame.linear(0, y, 0, y + h * 0.5, [(0, "#ffffff", 0.16), (1, "#ffffff", 0.0)]))


def led(frame, cx, cy, on, colour=ACCENT, radius=3.2):
    """A round indicator lamp; when lit it glows into the panel around it."""
    if on:
        frame.circle(cx, cy, radius * 3.4, frame.radial(cx, cy, radius * 3.4, [(0, colour, 0.45), (1, colour, 0.0)]))
        frame.circle(cx, cy, radius + 0.8, "#0b0b16", 0.8)
        frame.circle(cx, cy, radius, frame.radial(cx - radius * 0.3, cy - radius * 0.3, radius * 1.3,
                                                  [(0, "#ffffff"), (0.35, colour), (1, mix(colour, "#000000", 0.2))]))
    else:
        frame.circle(cx, cy, radius + 0.8, "#0b0b16", 0.8)
        frame.circle(cx, cy, radius, frame.radial(cx - radius * 0.3, cy - radius * 0.3, radius * 1.3,
                                                  [(0, "#4a4c6e"), (1, "#24243a")]))


def switch(frame, x, y, on, pressed, hovered, colour=ACCENT, w=26, h=13):
    """A slide switch: the knob sits right and the track is lit when on."""
    r = h / 2
    track = roundedRect(x, y, w, h, r)
    frame.path(roundedRect(x - 0.5, y - 0.5, w + 1, h + 1.5, r + 0.5), fill="#0b0b16", opacity=0.8)

    if on:
        lit = mix(colour, "#ffffff", 0.2) if hovered else colour
        frame.path(track, fill=frame.linear(0, y, 0, y + h, [(0, mix(lit, "#000000", 0.25)), (1, lit)]))
    else:
        frame.path(track, fill=frame.linear(0, y, 0, y + h, [(0, "#12121f"), (1, "#2a2a44")]))
        frame.path(track, stroke="#7a7cb0" if hovered else "#4a4a72", strokeWidth=0.8)

    knobX = x + w - r if on else x + r
    knobR = r - 1.6
    frame.circle(knobX, y + r + 0.6, knobR + 0.4, "#000000", 0.35)
    knobFace = ("#c9ccd9", "#9a9db2") if pressed else ("#ffffff", "#c4c7d6")
    frame.circle(knobX, y + r, knobR, frame.linear(0, y, 0, y + h, [(0, knobFace[0]), (1, knobFace[1])]))


def panel(frame, w, h, on, pressed, hovered, radius=12):
    """The body of a large toggle panel: a dark glassy plate whose rim lights up when it is on."""
    body = roundedRect(0.5, 0.5, w - 1, h - 1, radius)
    top, bottom = (mix(PANEL_TOP, "#000000", 0.18), mix(PANEL_BOTTOM, "#000000", 0.12)) if pressed else \
                  (mix(PANEL_TOP, "#ffffff", 0.07), mix(PANEL_BOTTOM, "#ffffff", 0.03)) if hovered else (PANEL_TOP, PANEL_BOTTOM)
    frame.path(body, fill=frame.linear(0, 0, 0, h, [(0, top), (1, bottom)]), opacity=0.96)

    if on:
        # The lit plate: a cool glow rising from the top edge.
        frame.path(body, fill=frame.radial(w / 2, 0, w * 0.62, [(0, ACCENT, 0.22), (0.6, ACCENT, 0.06), (1, ACCENT, 0.0)],
                                           scaleY=0.55))

    # Bevel: light catches the upper rim, the lower rim falls into shadow.
    frame.path(roundedRect(1.5, 1.5, w - 3, h - 3, radius - 1),
               stroke=frame.linear(0, 0, 0, h, [(0, "#ffffff", 0.16), (0.25, "#ffffff", 0.03), (1, "#000000", 0.0)]),
               strokeWidth=1.0)

    if hovered and not pressed:
        # Pointing at a panel brightens its whole rim, so it is clear the plate itself is a switch.
        frame.path(roundedRect(1, 1, w - 2, h - 2, radius - 0.5), stroke="#ffffff", strokeWidth=2.0, strokeOpacity=0.06)

    edge = (ACCENT_HOVER if hovered else ACCENT) if on else ("#8282c4" if hovered else PANEL_EDGE)
    frame.path(body, stroke=edge, strokeWidth=1.0, strokeOpacity=0.9 if on else 1.0)


def title(frame, fonts, text, box, align="centre", colour=TITLE, size=15, spacing=-0.04):
    frame.path(fonts.bold.pathInBox(text, size, box, spacing, align), fill=colour)


def caption(frame, fonts, text, box, colour=MUTED, size=7.5, spacing=0.12, align="centre", opacity=1.0):
    frame.path(fonts.bold.pathInBox(text, size, box, spacing, align), fill=colour, opacity=opacity)


# ---------------------------------------------------------------------------------------------
# Panels

def synthLeadMode(fonts):
    """206 x 154, six frames. The plate shows what the mode does: off, every key ends its own
    note, so the line is cut into separate notes; on, the line holds until every key is up."""
    w, h = 206, 154
    frames = []

    for index, (on, pressed, hovered) in enumerate(SIX_STATES):
        f = Frame(f"slm{index}")
        panel(f, w, h, on, pressed, hovered)
        title(f, fonts, "Synth Lead Mode", (20, 20, 166, 20))

        # A small piano roll: four notes walking up. Off they stop and start; on they join.
        roll = (22, 56, 162, 52)
        f.path(roundedRect(*roll, 6), fill="#0d0d1a", opacity=0.75)
        f.path(roundedRect(*roll, 6), stroke="#ffffff", strokeWidth=0.6, strokeOpacity=0.07)

        for row in range(1, 4):
            y = roll[1] + row * roll[3] / 4
            f.path(f"M{n(roll[0] + 6)} {n(y)}H{n(roll[0] + roll[2] - 6)}", stroke="#ffffff", strokeWidth=0.5,
                   strokeOpacity=0.06)

        colour = ACCENT if on else "#6e7096"
        notes = [(30, 96, 40), (68, 85, 34), (100, 74, 38), (136, 63, 40)]

        for position, (x, y, length) in enumerate(notes):
            if on:
                # Legato: each note runs on under the next, joined by a thin tie.
                end = notes[position + 1][0] + 4 if position + 1 < len(notes) else x + length
                f.path(roundedRect(x, y - 3.5, end - x, 7, 2.5), fill=f.linear(0, y - 4, 0, y + 4,
                                                                                   [(0, mix(colour, "#ffffff", 0.35)), (1, colour)]))
                if position + 1 < len(notes):
                    nx, ny = notes[position + 1][0], notes[position + 1][1]
                    f.path(polyline([(end - 2, y - 3.5), (nx + 2, ny + 3.5)]), stroke=colour, strokeWidth=1.2, strokeOpacity=0.8)
            else:
                f.path(roundedRect(x, y - 3.5, length - 12, 7, 2.5), fill=colour)

        if on:
            f.path(roundedRect(*roll, 6), fill=f.radial(roll[0] + roll[2] / 2, roll[1] + roll[3], roll[2] * 0.6,
                                                        [(0, ACCENT, 0.14), (1, ACCENT, 0.0)], scaleY=0.5))

        # The switch row: OFF [switch] ON, the lit word tells the state at a glance.
        caption(f, fonts, "OFF", (52, 122, 24, 14), colour=TITLE if not on else QUIET, size=8, align="right")
        switch(f, 84, 122.5, on, pressed, hovered)
        caption(f, fonts, "ON", (118, 122, 24, 14), colour=ACCENT if on else QUIET, size=8, align="left")
        frames.append(f)

    return w, h, frames


def autoWalk(fonts):
    """253 x 195, six frames. The VEL, rate and feel buttons are separate pictures laid over it."""
    w, h = 253, 195
    frames = []

    for index, (on, pressed, hovered) in enumerate(SIX_STATES):
        f = Frame(f"aw{index}")
        panel(f, w, h, on, pressed, hovered)
        title(f, fonts, "Auto Walk", (20, 16, 213, 20))
        switch(f, 211, 19.5, on, pressed, hovered)

        # A staircase of steps walking up the scale; lit steps when the walk runs by itself.
        baseX, baseY = 46, 76
        for step in range(8):
            x = baseX + step * 21
            height = 5 + step * 3.2
            colour = ACCENT if on else "#4c4e74"
            opacity = (0.45 + 0.55 * step / 7) if on else 0.9
            f.path(roundedRect(x, baseY - height, 15, height, 2), fill=colour, opacity=opacity)
            f.circle(x + 7.5, baseY - height - 4.5, 2.0, TITLE if on else "#5c5e86", 1.0 if on else 0.8)

        f.path(f"M{n(baseX - 6)} {n(baseY + 1.5)}H{n(baseX + 7 * 21 + 21)}", stroke="#ffffff", strokeWidth=0.6, strokeOpacity=0.12)

        # Section captions above the rate row and the feel row.
        caption(f, fonts, "RATE", (15.86, 81, 219, 9), colour=MUTED if on else QUIET)
        caption(f, fonts, "FEEL", (25.86, 116.5, 200, 9), colour=MUTED if on else QUIET)
        frames.append(f)

    return w, h, frames


def transposePanel(fonts):
    """223 x 133, one frame: the plate behind the -, read-out and + controls, with a semitone
    scale that shows the range the value moves in."""
    w, h = 223, 133
    f = Frame("tp")
    panel(f, w, h, False, False, False)
    title(f, fonts, "Transpose", (20, 18, 183, 20), align="left")

    # The read-out sits in a dark tray so the pale value and its buttons read as one control.
    f.path(roundedRect(113, 13, 87, 29, 7), fill="#0b0b16", opacity=0.7)

    left, right, y = 22, 201, 70
    f.path(roundedRect(left - 4, y - 9, right - left + 8, 18, 9), fill="#0d0d1a", opacity=0.6)
    for semitone in range(-24, 25):
        x = left + (semitone + 24) * (right - left) / 48
        major = semitone % 12 == 0
        length = 9 if major else 4
        colour = (ACCENT if semitone == 0 else TITLE) if major else MUTED
        f.path(f"M{n(x)} {n(y - length / 2)}V{n(y + length / 2)}", stroke=colour, strokeWidth=1.1 if major else 0.7,
               strokeOpacity=1.0 if major else 0.6)

    for semitone, label in [(-24, "-24"), (-12, "-12"), (0, "0"), (12, "+12"), (24, "+24")]:
        x = left + (semitone + 24) * (right - left) / 48
        caption(f, fonts, label, (x - 15, 79, 30, 9), colour=ACCENT if semitone == 0 else MUTED, size=7.5, spacing=0.02)

    caption(f, fonts, "SEMITONES", (20, 46, 183, 8), colour=QUIET, size=6.5, spacing=0.2)
    hint = "DRAG  \u00b7  DOUBLE-CLICK 0  \u00b7  RIGHT-CLICK MIDI LEARN"
    caption(f, fonts, hint, (14, 104, 195, 9), colour=QUIET, size=6.2, spacing=0.06)
    return w, h, [f]


# ---------------------------------------------------------------------------------------------
# Buttons

def testTone(fonts):
    """140 x 34 pill, six frames: a speaker that sounds when on, its lamp lit in the title colour."""
    w, h = 140, 34
    frames = []

    for index, (on, pressed, hovered) in enumerate(SIX_STATES):
        f = Frame(f"tt{index}")
        r = h / 2
        body = roundedRect(0.5, 0.5, w - 1, h - 1, r - 0.5)
        top, bottom = ("#1c1c31", "#24243d") if pressed else ("#34345a", "#29294a") if hovered else ("#2e2e50", "#23233e")
        f.path(body, fill=f.linear(0, 0, 0, h, [(0, top), (1, bottom)]))

        if on:
            f.path(body, fill=f.radial(w / 2, h / 2, w * 0.55, [(0, TITLE, 0.14), (1, TITLE, 0.0)], scaleY=0.4))

        f.path(roundedRect(1.5, 1.5, w - 3, h - 3, r - 1.5),
               stroke=f.linear(0, 0, 0, h, [(0, "#ffffff", 0.18), (0.5, "#ffffff", 0.02), (1, "#000000", 0.0)]), strokeWidth=1.0)
        f.path(body, stroke=(TITLE if on else ("#6c6ca4" if hovered else PANEL_EDGE)), strokeWidth=1.0,
               strokeOpacity=0.75 if on else 1.0)

        ink = TITLE if on or hovered else mix(TITLE, "#2e2e50", 0.3)
        # Speaker: a box and a cone, with sound waves when on.
        sx, sy = 15, h / 2
        f.path(polygon([(sx, sy - 3), (sx + 3.5, sy - 3), (sx + 8, sy - 7), (sx + 8, sy + 7), (sx + 3.5, sy + 3), (sx, sy + 3)]),
               fill=ink)
        for wave, radius in enumerate((4.5, 8.0)):
            f.path(f"M{n(sx + 8 + radius * 0.55)} {n(sy - radius * 0.85)}"
                   f"A{n(radius)} {n(radius)} 0 0 1 {n(sx + 8 + radius * 0.55)} {n(sy + radius * 0.85)}",
                   stroke=ink, strokeWidth=1.5, strokeOpacity=(0.95 - wave * 0.3) if on else 0.22, extra='stroke-linecap="round"')

        title(f, fonts, "Test Tone", (41, 12, 60, 10), colour=ink, size=13.714284896850586)
        led(f, 120, h / 2, on, colour=TITLE, radius=3.4)
        frames.append(f)

    return w, h, frames


def speedButton(fonts, label, stem):
    """34 x 23, six frames: a note value of the auto walk's rate row."""
    w, h = 34, 23
    frames = []

    for index, (on, pressed, hovered) in enumerate(SIX_STATES):
        f = Frame(f"{stem}{index}")
        look = buttonLook(on, pressed, hovered)
        button(f, 0, 0, w, h, 5, look, sunken=pressed)
        f.path(fonts.bold.pathInBox(label, 11, (0, 5 + (0.5 if pressed else 0), w, 12), 0.0), fill=look[2])
        frames.append(f)

    return w, h, frames


def noteHead(cx, cy, rx=3.1, ry=2.2, tilt=-0.35):
    """Path data of a filled, tilted note head centred on (cx, cy)."""
    import math

    points = []
    for step in range(16):
        angle = step * math.tau / 16
        x, y = rx * math.cos(angle), ry * math.sin(angle)
        points.append((cx + x * math.cos(tilt) - y * math.sin(tilt), cy + x * math.sin(tilt) + y * math.cos(tilt)))
    return polygon(points)


def rhythmIcon(f, kind, ink, dy):
    """The note picture of a feel button, drawn in the icon area above its name."""
    stem = 1.1

    def beamedNotes(xs, top, bottom):
        for x in xs:
            f.path(noteHead(x, bottom + dy), fill=ink)
            f.path(roundedRect(x + 2.3, top + dy, stem, bottom - top, 0.3), fill=ink)
        f.path(polygon([(xs[0] + 2.3, top + dy), (xs[-1] + 2.3 + stem, top + dy), (xs[-1] + 2.3 + stem, top + 3 + dy),
                        (xs[0] + 2.3, top + 3 + dy)]), fill=ink)

    if kind == "straight":
        beamedNotes([24, 36], 9, 26)
    elif kind == "dotted":
        # A dotted eighth beamed to a sixteenth: the long-short swing of dotted values.
        beamedNotes([22, 37], 9, 26)
        f.path(polygon([(30.2, 13.5 + dy), (38.4, 13.5 + dy), (38.4, 15.7 + dy), (30.2, 15.7 + dy)]), fill=ink)
        f.circle(28.4, 25.2 + dy, 1.3, ink)
    else:
        beamedNotes([20, 30, 40], 11, 27)
        f.path(f"M{n(21.5)} {n(8 + dy)}V{n(6 + dy)}H{n(29)}M{n(37)} {n(6 + dy)}H{n(44.5)}V{n(8 + dy)}", stroke=ink,
               strokeWidth=0.9, extra='stroke-linecap="round"')
        f.path(rhythmIcon.fonts.bold.pathInBox("3", 6.5, (29, 3.2 + dy, 8, 6), 0.0), fill=ink)


def rhythmButton(fonts, label, kind, textBox):
    """64 x 55, six frames: straight, dotted or triplet feel, its notes above its name."""
    w, h = 64, 55
    frames = []
    rhythmIcon.fonts = fonts

    for index, (on, pressed, hovered) in enumerate(SIX_STATES):
        f = Frame(f"{kind}{index}")
        look = buttonLook(on, pressed, hovered)
        button(f, 0, 0, w, h, 7, look, sunken=pressed)
        dy = 0.5 if pressed else 0.0
        rhythmIcon(f, kind, look[2], dy)
        x, y, bw, bh = textBox
        f.path(fonts.roboto.pathInBox(label, 10, (0, y + dy, w, bh), 0.02), fill=look[2])
        frames.append(f)

    return w, h, frames


def modWheelToVelocity(fonts):
    """64 x 27, six frames: "VEL", with a little wheel and an arrow saying the mod wheel drives it."""
    w, h = 64, 27
    frames = []

    for index, (on, pressed, hovered) in enumerate(SIX_STATES):
        f = Frame(f"vel{index}")
        look = buttonLook(on, pressed, hovered)
        button(f, 0, 0, w, h, 6, look, sunken=pressed)
        ink = look[2]
        dy = 0.5 if pressed else 0.0
        f.path(roundedRect(9, 6.5 + dy, 8, 14, 2.5), stroke=ink, strokeWidth=1.1)
        for rib in (10.5, 13.5, 16.5):
            f.path(f"M{n(11)} {n(rib + dy)}H{n(15)}", stroke=ink, strokeWidth=0.9, strokeOpacity=0.8)
        f.path(f"M{n(21)} {n(13.5 + dy)}H{n(31.5)}", stroke=ink, strokeWidth=1.2, extra='stroke-linecap="round"')
        f.path(polygon([(30, 10.8 + dy), (34.5, 13.5 + dy), (30, 16.2 + dy)]), fill=ink)
        f.path(fonts.roboto.pathInBox("VEL", 10, (38, 8 + dy, 23, 12), 0.04), fill=ink)
        frames.append(f)

    return w, h, frames


def transposeStep(sign):
    """19 x 23, three frames (normal, pressed, hover): the pale - or + beside the read-out."""
    w, h = 19, 23
    frames = []
    radii = (5, 0, 0, 5) if sign < 0 else (0, 5, 5, 0)

    for index, (pressed, hovered) in enumerate(THREE_STATES):
        f = Frame(f"{'dec' if sign < 0 else 'inc'}{index}")
        top, bottom = ("#c9d79f", "#dbe9b0") if pressed else ("#ffffff", "#e9f7c0") if hovered else (TITLE, TITLE_DEEP)
        f.path(roundedRect(0, 0, w, h, radii), fill=f.linear(0, 0, 0, h, [(0, top), (1, bottom)]))
        f.path(roundedRect(0.5, 0.5, w - 1, h - 1, tuple(max(r - 0.5, 0) for r in radii)),
               stroke=ACCENT if hovered else "#ffffff", strokeWidth=1.0, strokeOpacity=0.9 if hovered else 0.35)
        cx, cy = w / 2 + (0.5 if sign < 0 else -0.5), h / 2 + (0.5 if pressed else 0.0)
        f.path(roundedRect(cx - 4, cy - 0.8, 8, 1.6, 0.5), fill=INK_BUTTON)
        if sign > 0:
            f.path(roundedRect(cx - 0.8, cy - 4, 1.6, 8, 0.5), fill=INK_BUTTON)
        frames.append(f)

    return w, h, frames


def walkIndicator(fonts, direction):
    """96 x 19, one picture: the tag that flashes beside the anchor key when the walk steps."""
    w, h = 96, 19
    f = Frame("wd" if direction < 0 else "wu")
    f.path(roundedRect(0.5, 0.5, w - 1, h - 1, 3), fill=f.linear(0, 0, 0, h, [(0, "#262642"), (1, "#1b1b31")]), opacity=0.95)
    f.path(roundedRect(0.5, 0.5, w - 1, h - 1, 3), stroke=TITLE, strokeWidth=0.8, strokeOpacity=0.35)

    # Three steps going the walk's way, brightest at the newest one.
    for step in range(3):
        height = 3 + (step if direction > 0 else 2 - step) * 2.5
        x = (5 if direction < 0 else 4) + step * 4.2
        f.path(roundedRect(x, 14 - height, 3, height, 0.6), fill=ACCENT,
               opacity=0.4 + 0.3 * (step if direction > 0 else 2 - step))

    if direction < 0:
        f.path(fonts.bold.pathInBox("WALK DOWN", 10, (23, 6, 64, 7), 0.0), fill=TITLE)
    else:
        f.path(fonts.bold.pathInBox("WALK UP", 10, (19, 6, 45, 7), 0.0), fill=TITLE)
        f.path(polyline([(72, 12), (76, 8), (80, 12)]), stroke=ACCENT, strokeWidth=1.4,
               extra='stroke-linecap="round" stroke-linejoin="round"')
        f.path(polyline([(80, 12), (84, 8), (88, 12)]), stroke=ACCENT, strokeWidth=1.4, strokeOpacity=0.5,
               extra='stroke-linecap="round" stroke-linejoin="round"')

    return w, h, [f]


def anchorMarker():
    """30 x 30, one picture (drawn at 14 x 14 over the anchor key): a ship's anchor."""
    f = Frame("an")
    outline = 'stroke-linecap="round" stroke-linejoin="round"'
    shape = ("M15 9.2V25.8"                   # shank
             "M8.6 13.2H21.4"                 # stock
             "M4.8 17.4C5.6 23.2 10 26.4 15 26.4C20 26.4 24.4 23.2 25.2 17.4")  # arms
    # A dark halo keeps the pale anchor readable over lit and unlit keys alike.
    f.path(shape, stroke="#0b0b16", strokeWidth=6.2, strokeOpacity=0.85, extra=outline)
    f.circle(15, 5.6, 5.2, "#0b0b16", 0.85)
    f.path(shape, stroke=TITLE, strokeWidth=3.0, extra=outline)
    f.path("M15 2.6A3 3 0 1 1 14.99 2.6Z", stroke=TITLE, strokeWidth=2.6)
    for x, flip in ((4.8, 1), (25.2, -1)):
        f.path(polygon([(x - 2.6 * flip, 19.8), (x, 14.4), (x + 2.6 * flip, 19.8)]), fill=TITLE)
    return 30, 30, [f]


def rangeHandle():
    """14 x 19, one picture: the range handle, a tab that points down at the key edge."""
    f = Frame("hd")
    body = "M3 0.5H11Q13.5 0.5 13.5 3V11.5L7 18.3L0.5 11.5V3Q0.5 0.5 3 0.5Z"
    f.path(body, fill=f.linear(0, 0, 0, 19, [(0, ACCENT_HOVER), (1, "#3b9fd6")]))
    f.path(body, stroke="#0b0b16", strokeWidth=1.0, strokeOpacity=0.6, extra='stroke-linejoin="round"')
    for x in (5.2, 8.8):
        f.path(f"M{x} 4V10.5", stroke="#0b2a3c", strokeWidth=1.1, strokeOpacity=0.75, extra='stroke-linecap="round"')
    return 14, 19, [f]
