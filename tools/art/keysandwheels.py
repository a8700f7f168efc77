"""Key sprites and the two wheels."""

import math

from palette import ACCENT, KEYS, TITLE, mix
from svgkit import Frame, roundedRect
from typeset import number as n

# A sounding key takes the accent when it is playable and the title colour when it is a
# key-snap key, so a held scale key never looks like a note of the line.
LIT = {"playable": ACCENT, "keysnap": TITLE}


def whiteKey(kind):
    """16 x 70, two frames (normal, lit)."""
    w, h = 16, 70
    face = KEYS[kind][0]
    lit = LIT[kind.split("_")[0]]
    frames = []

    for index, isLit in enumerate((False, True)):
        f = Frame(f"w{kind[:4]}{kind[-6:]}{index}")
        colour = mix(face, lit, 0.7) if isLit else face
        outline = roundedRect(0, 0, w, h, (0.8, 0.8, 2.6, 2.6))
        f.path(outline, fill=f.linear(0, 0, 0, h, [(0, mix(colour, "#000000", 0.2)), (0.12, mix(colour, "#000000", 0.04)),
                                                   (0.88, colour), (1, mix(colour, "#000000", 0.1))]))

        # The front lip: a slightly darker band where the key rounds over towards the player.
        f.path(roundedRect(0.6, h - 4.2, w - 1.2, 3.6, (0, 0, 2.2, 2.2)), fill="#000000", opacity=0.1)
        # Edges: a highlight down the left, shade down the right, so neighbours separate.
        f.path(f"M0.6 2V{n(h - 3)}", stroke="#ffffff", strokeWidth=0.8, strokeOpacity=0.45)
        f.path(f"M{n(w - 0.5)} 2V{n(h - 3)}", stroke="#000000", strokeWidth=0.9, strokeOpacity=0.22)

        if isLit:
            f.path(outline, fill=f.radial(w / 2, h * 0.8, w * 1.1, [(0, "#ffffff", 0.55), (1, "#ffffff", 0.0)], scaleY=2.2))

        frames.append(f)

    return w, h, frames


def blackKey(kind):
    """12 x 47, two frames (normal, lit)."""
    w, h = 12, 47
    face = KEYS[kind][1]
    lit = LIT[kind.split("_")[0]]
    frames = []

    for index, isLit in enumerate((False, True)):
        f = Frame(f"b{kind[:4]}{kind[-6:]}{index}")
        colour = mix(face, lit, 0.72) if isLit else face
        body = roundedRect(0, 0, w, h, (0.6, 0.6, 1.8, 1.8))
        f.path(body, fill=mix(colour, "#000000", 0.4))

        # The sloped top face of a black key, lighter towards the player, and its front bevel.
        top = roundedRect(1.4, 0.5, w - 2.8, h - 6.5, (0.5, 0.5, 1.2, 1.2))
        f.path(top, fill=f.linear(0, 0, 0, h, [(0, mix(colour, "#000000", 0.1)), (0.75, mix(colour, "#ffffff", 0.06)),
                                               (1, mix(colour, "#ffffff", 0.2))]))
        f.path(roundedRect(1.4, h - 6, w - 2.8, 4.8, (0.5, 0.5, 1.2, 1.2)),
               fill=f.linear(0, h - 6, 0, h - 1.2, [(0, mix(colour, "#ffffff", 0.3)), (1, mix(colour, "#000000", 0.2))]))
        f.path(f"M2.2 2V{n(h - 8)}", stroke="#ffffff", strokeWidth=0.7, strokeOpacity=0.22 if not isLit else 0.5)

        if isLit:
            f.path(top, fill=f.radial(w / 2, h * 0.72, w, [(0, "#ffffff", 0.45), (1, "#ffffff", 0.0)], scaleY=2.0))

        frames.append(f)

    return w, h, frames


def wheel(kind):
    """16 x 60, 128 frames: a ribbed wheel in its slot, turned so that frame k shows value k / 127.
    The mod wheel rests at the bottom and rolls up; the pitch wheel rests in the middle and its
    centre frames show the detent."""
    w, h = 16, 60
    frames = []
    slotTop, slotBottom = 2.5, h - 2.5
    radius = (slotBottom - slotTop) / 2 + 4        # the wheel is a little larger than its window
    centreY = h / 2
    markerColour = ACCENT if kind == "mod" else TITLE

    for k in range(128):
        value = k / 127
        f = Frame(f"{kind}{k}_")
        f.rect(0, 0, w, h, 4, fill=f.linear(0, 0, 0, h, [(0, "#07070f"), (0.5, "#10101d"), (1, "#07070f")]))
        f.rect(0.5, 0.5, w - 1, h - 1, 3.5, stroke="#ffffff", strokeWidth=0.8, strokeOpacity=0.08)

        if kind == "mod":
            # The mod wheel's level: a thin lamp strip beside the wheel, filled to the value.
            levelTop = slotBottom - value * (slotBottom - slotTop)
            f.rect(13.4, slotTop, 1.3, slotBottom - slotTop, 0.6, fill="#ffffff", opacity=0.06)
            if value > 0:
                f.rect(13.4, levelTop, 1.3, slotBottom - levelTop, 0.6,
                       fill=f.linear(0, slotBottom, 0, slotTop, [(0, ACCENT, 0.35), (1, ACCENT, 0.95)]))
        else:
            f.path(f"M1.2 {n(centreY)}h1.2M13.6 {n(centreY)}h1.2", stroke=TITLE, strokeWidth=1.0, strokeOpacity=0.6)

        # The wheel body: a cylinder, brightest where it faces the player.
        bodyX, bodyW, bodyH = 2.6, 10.2, slotBottom - slotTop
        f.rect(bodyX, slotTop, bodyW, bodyH, 2.5, fill=f.linear(0, slotTop, 0, slotBottom, [
            (0, "#121220"), (0.2, "#34344e"), (0.5, "#4a4a66"), (0.8, "#34344e"), (1, "#121220")]))
        clip = f.clip(f"M{n(bodyX)} {n(slotTop)}h{n(bodyW)}v{n(bodyH)}h{n(-bodyW)}z")
        ribs = Frame(f"{kind}{k}r")

        # Ribs every 10 degrees; the wheel turns 100 degrees over the whole range, so the marker
        # stays in view at both ends. Each rib is a dark groove under a lit edge, both thinner
        # where the surface turns away.
        turn = (value - 0.5) * math.radians(100)
        grooves, edges = [], []
        for rib in range(-30, 31):
            angle = math.radians(rib * 10) + turn
            if abs(angle) >= math.radians(84):
                continue
            y = centreY - radius * math.sin(angle)
            facing = math.cos(angle)
            if not slotTop - 1 < y < slotBottom + 1:
                continue
            groove, edge = 0.9 * facing + 0.2, 0.5 * facing + 0.1
            grooves.append(f"M{n(bodyX)} {n(y + 0.45 - groove / 2)}h{n(bodyW)}v{n(groove)}h{n(-bodyW)}z")
            edges.append(f"M{n(bodyX)} {n(y - 0.55 - edge / 2)}h{n(bodyW)}v{n(edge)}h{n(-bodyW)}z")
        ribs.path("".join(grooves), fill="#000000", opacity=0.55)
        ribs.path("".join(edges), fill="#ffffff", opacity=0.12)

        # The value marker, a coloured stripe across the wheel that rolls with it.
        markerY = centreY - radius * math.sin(turn)
        facing = math.cos(turn)
        ribs.rect(bodyX, markerY - 3.5 * facing, bodyW, 7 * facing, 1, fill=markerColour, opacity=0.18)
        ribs.rect(bodyX, markerY - 1.6 * facing, bodyW, 3.2 * facing, 0.6, fill=markerColour)
        f.group(ribs, clip=clip)

        # Shade at both ends where the wheel turns away into the slot.
        f.rect(bodyX, slotTop, bodyW, bodyH, 2.5, fill=f.linear(0, slotTop, 0, slotBottom, [
            (0, "#000000", 0.65), (0.18, "#000000", 0.0), (0.82, "#000000", 0.0), (1, "#000000", 0.65)]),
            stroke="#000000", strokeWidth=0.8, strokeOpacity=0.6)
        frames.append(f)

    return w, h, frames
