"""The 1600 x 828 background: the instrument's chassis, the title, the keybed and the labels
that belong to the panel rather than to any one control. Drawn in layout units at scale 2."""

import cairo
import numpy
from PIL import Image, ImageFilter

from palette import ACCENT, BACKGROUND, KEYS, MUTED, QUIET, TITLE, mix, rgb

WIDTH, HEIGHT, SCALE = 1600, 828, 2


def roundedRect(context, x, y, w, h, r):
    context.new_sub_path()
    context.arc(x + w - r, y + r, r, -1.5708, 0)
    context.arc(x + w - r, y + h - r, r, 0, 1.5708)
    context.arc(x + r, y + h - r, r, 1.5708, 3.1416)
    context.arc(x + r, y + r, r, 3.1416, 4.7124)
    context.close_path()


def source(context, colour, alpha=1.0):
    context.set_source_rgba(*rgb(colour), alpha)


def linear(x1, y1, x2, y2, stops):
    gradient = cairo.LinearGradient(x1, y1, x2, y2)
    for offset, colour, *alpha in stops:
        gradient.add_color_stop_rgba(offset, *rgb(colour), alpha[0] if alpha else 1.0)
    return gradient


def radial(cx, cy, r, stops):
    gradient = cairo.RadialGradient(cx, cy, 0, cx, cy, r)
    for offset, colour, *alpha in stops:
        gradient.add_color_stop_rgba(offset, *rgb(colour), alpha[0] if alpha else 1.0)
    return gradient


def blurredLayer(target, draw, radius):
    """Draws into a separate layer, blurs it (radius in layout units) and lays it over target."""
    layer = cairo.ImageSurface(cairo.FORMAT_ARGB32, WIDTH, HEIGHT)
    context = cairo.Context(layer)
    context.scale(SCALE, SCALE)
    draw(context)
    layer.flush()

    # Cairo keeps premultiplied pixels, which blur correctly channel by channel.
    pixels = numpy.ndarray((HEIGHT, WIDTH, 4), numpy.uint8, layer.get_data()).copy()
    blurred = Image.fromarray(pixels, "RGBA").filter(ImageFilter.GaussianBlur(radius * SCALE))
    numpy.ndarray((HEIGHT, WIDTH, 4), numpy.uint8, layer.get_data())[...] = numpy.asarray(blurred)
    layer.mark_dirty()

    target.save()
    target.identity_matrix()
    target.set_source_surface(layer, 0, 0)
    target.paint()
    target.restore()


def text(context, face, string, size, x, baseline, spacing=0.0, align="left"):
    width = face.width(string, size, spacing)
    x = {"left": x, "centre": x - width / 2, "right": x - width}[align]
    face.drawWithCairo(context, string, size, x, baseline, spacing)
    return width


def chassis(context):
    """The body of the instrument: a deep plate with a soft light from above and a fine rim."""
    source(context, "#0c0c18")
    context.paint()

    roundedRect(context, 2, 2, 796, 410, 14)
    context.set_source(linear(0, 0, 0, 414, [(0, "#23233d"), (0.3, BACKGROUND), (1, "#141426")]))
    context.fill_preserve()
    context.set_source(radial(400, -40, 520, [(0, "#3a3a6a", 0.45), (0.6, "#2a2a50", 0.12), (1, "#1a1a2e", 0.0)]))
    context.fill()

    # A faint fine grid, like the etched face of hardware.
    context.set_line_width(0.5)
    for x in range(10, 800, 20):
        context.move_to(x, 62)
        context.line_to(x, 272)
    for y in range(72, 272, 20):
        context.move_to(10, y)
        context.line_to(790, y)
    source(context, "#ffffff", 0.018)
    context.stroke()

    roundedRect(context, 2.5, 2.5, 795, 409, 13.5)
    context.set_source(linear(0, 0, 0, 414, [(0, "#ffffff", 0.14), (0.15, "#ffffff", 0.04), (1, "#000000", 0.3)]))
    context.set_line_width(1)
    context.stroke()

    # Screws in the upper corners; the keybed holds the lower ones.
    for cx, cy in ((14, 14), (786, 14)):
        context.arc(cx, cy, 2.8, 0, 6.2832)
        context.set_source(radial(cx - 1, cy - 1, 3.6, [(0, "#55557a"), (1, "#1c1c30")]))
        context.fill()
        context.move_to(cx - 1.8, cy + 0.9)
        context.line_to(cx + 1.8, cy - 0.9)
        source(context, "#0c0c18", 0.9)
        context.set_line_width(0.8)
        context.stroke()


def header(context, fonts, surface):
    """Title, maker's mark and the line that separates the header from the panels."""
    face, size, spacing = fonts.display, 37.14, -0.06
    width = face.width("PITCH ROVER", size, spacing)
    x = 400.5 - width / 2          # centred on the title area of the layout (287 .. 514)
    baseline = 49.0                 # capitals from y 22 to 49

    def glow(layer):
        face.drawWithCairo(layer, "PITCH ROVER", size, x, baseline, spacing)
        source(layer, TITLE, 0.55)
        layer.fill()

    blurredLayer(context, glow, 7)

    face.drawWithCairo(context, "PITCH ROVER", size, x, baseline + 1.2, spacing)
    source(context, "#000000", 0.55)
    context.fill()
    face.drawWithCairo(context, "PITCH ROVER", size, x, baseline, spacing)
    context.set_source(linear(0, 22, 0, 49, [(0, "#ffffff"), (0.45, TITLE), (1, "#c8dc8c")]))
    context.fill()

    text(context, fonts.bold, "LARKFIELD AUDIO", 8.5, 769, 34, 0.28, "right")
    source(context, MUTED)
    context.fill()
    text(context, fonts.regular, "scale-walking MIDI line", 8.5, 769, 47, 0.04, "right")
    source(context, QUIET)
    context.fill()

    # The seam under the header, fading out towards the sides.
    context.rectangle(14, 63, 772, 1)
    context.set_source(linear(14, 0, 786, 0, [(0, "#ffffff", 0.0), (0.5, "#ffffff", 0.09), (1, "#ffffff", 0.0)]))
    context.fill()
    context.rectangle(14, 64, 772, 1)
    context.set_source(linear(14, 0, 786, 0, [(0, "#000000", 0.0), (0.5, "#000000", 0.35), (1, "#000000", 0.0)]))
    context.fill()


def legend(context, fonts):
    """What the key colours mean, under the synth-lead panel."""
    entries = [("playable_active", "PLAYS"), ("playable_inactive", "SNAPS TO SCALE"),
               ("keysnap_active", "KEY-SNAP: IN SCALE"), ("keysnap_inactive", "KEY-SNAP: OUT")]
    text(context, fonts.bold, "KEYS", 7, 33, 243, 0.2)
    source(context, MUTED)
    context.fill()

    for index, (kind, label) in enumerate(entries):
        x = 33 + (index % 2) * 100
        y = 250 + (index // 2) * 13
        roundedRect(context, x, y, 7, 10, 1.5)
        source(context, KEYS[kind][0])
        context.fill()
        text(context, fonts.bold, label, 7, x + 11, y + 8, 0.06)
        source(context, MUTED)
        context.fill()


def hints(context, fonts):
    """How to play it, in three lines, under the transpose panel."""
    lines = ["HOLD A KEY TO ANCHOR THE LINE",
             "FURTHER KEYS WALK IT THROUGH THE SCALE",
             "KEYS OUTSIDE THE HANDLES SET THE SCALE"]
    text(context, fonts.bold, "PLAYING", 7, 548, 227, 0.2)
    source(context, MUTED)
    context.fill()

    for index, line in enumerate(lines):
        context.arc(550.5, 237 + index * 11.5, 1.3, 0, 6.2832)
        source(context, ACCENT, 0.8)
        context.fill()
        text(context, fonts.bold, line, 7, 555, 239.6 + index * 11.5, 0.05)
        source(context, MUTED)
        context.fill()


def keybed(context, fonts):
    """The well the keyboard and the wheels sit in, with the rail the range handles ride on."""
    roundedRect(context, 8, 276, 784, 130, 10)
    context.set_source(linear(0, 276, 0, 406, [(0, "#0b0b16"), (0.25, "#121222"), (1, "#0e0e1b")]))
    context.fill()

    def innerShadow(layer):
        layer.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        layer.rectangle(0, 250, 800, 170)
        roundedRect(layer, 8, 279, 784, 130, 10)
        source(layer, "#000000", 0.8)
        layer.fill()

    context.save()
    roundedRect(context, 8, 276, 784, 130, 10)
    context.clip()
    blurredLayer(context, innerShadow, 3)
    context.restore()

    roundedRect(context, 8.5, 276.5, 783, 129, 9.5)
    context.set_source(linear(0, 276, 0, 406, [(0, "#000000", 0.6), (0.5, "#ffffff", 0.0), (1, "#ffffff", 0.1)]))
    context.set_line_width(1)
    context.stroke()

    # The rail along which the range handles slide, right above the keys.
    context.rectangle(58, 302.6, 726, 1.2)
    context.set_source(linear(58, 0, 784, 0, [(0, ACCENT, 0.0), (0.04, ACCENT, 0.35), (0.96, ACCENT, 0.35), (1, ACCENT, 0.0)]))
    context.fill()

    # The dark slot the keys stand in, and the felt strip along their back edge.
    roundedRect(context, 60, 303.8, 721, 77, 2.5)
    source(context, "#05050b")
    context.fill()
    context.rectangle(61, 304.2, 719, 3.5)
    context.set_source(linear(0, 304, 0, 308, [(0, "#4a1f35"), (1, "#2a1020")]))
    context.fill()

    # Wheel wells with their names.
    roundedRect(context, 11, 309, 44, 68, 6)
    source(context, "#07070f")
    context.fill()
    roundedRect(context, 11.5, 309.5, 43, 67, 5.5)
    context.set_source(linear(0, 309, 0, 377, [(0, "#000000", 0.5), (1, "#ffffff", 0.08)]))
    context.set_line_width(1)
    context.stroke()

    for label, cx in (("PITCH", 23), ("MOD", 43)):
        text(context, fonts.bold, label, 5.8, cx, 303, 0.12, "centre")
        source(context, MUTED)
        context.fill()


def draw(fonts):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, WIDTH, HEIGHT)
    context = cairo.Context(surface)
    context.set_antialias(cairo.ANTIALIAS_BEST)
    context.scale(SCALE, SCALE)

    chassis(context)
    header(context, fonts, surface)
    legend(context, fonts)
    hints(context, fonts)
    keybed(context, fonts)
    surface.flush()

    pixels = numpy.ndarray((HEIGHT, WIDTH, 4), numpy.uint8, surface.get_data())
    rgbPixels = pixels[:, :, [2, 1, 0]].copy()       # cairo stores BGRA; the picture is opaque
    return Image.fromarray(rgbPixels, "RGB")


def write(fonts, path):
    draw(fonts).save(path, "PNG", optimize=True)
