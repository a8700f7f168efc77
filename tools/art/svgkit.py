"""Small SVG vocabulary for the art: frames with their own gradients, rounded shapes, strips.

Everything written here stays inside what JUCE's SVG parser draws: paths, rects, circles,
linear and radial gradients in user space, opacity and clip paths. No filters, masks or CSS.
Each frame carries its own <defs>, because the plug-in cuts a strip into separate documents
and a frame must not point at a gradient that lives in another one.
"""

from typeset import number as n

SVG_NS = "http://www.w3.org/2000/svg"


class Frame:
    """The content of one picture or one frame of a strip."""

    def __init__(self, idPrefix):
        self.idPrefix = idPrefix
        self.defs = []
        self.body = []
        self.counter = 0

    def _newId(self, kind):
        self.counter += 1
        return f"{self.idPrefix}{kind}{self.counter}"

    @staticmethod
    def _stops(stops):
        out = []

        for offset, colour, *rest in stops:
            opacity = rest[0] if rest else 1.0
            extra = "" if opacity >= 1.0 else f' stop-opacity="{n(opacity)}"'
            out.append(f'<stop offset="{n(offset)}" stop-color="{colour}"{extra}/>')

        return "".join(out)

    def linear(self, x1, y1, x2, y2, stops):
        """A user-space linear gradient; returns the fill reference."""
        gid = self._newId("l")
        self.defs.append(f'<linearGradient id="{gid}" gradientUnits="userSpaceOnUse" x1="{n(x1)}" y1="{n(y1)}" '
                         f'x2="{n(x2)}" y2="{n(y2)}">{self._stops(stops)}</linearGradient>')
        return f"url(#{gid})"

    def radial(self, cx, cy, r, stops, scaleY=1.0):
        """A user-space radial gradient, squashed vertically by scaleY about its centre."""
        gid = self._newId("r")
        transform = ""

        if scaleY != 1.0:
            transform = f' gradientTransform="matrix(1 0 0 {n(scaleY)} 0 {n(cy - cy * scaleY)})"'

        self.defs.append(f'<radialGradient id="{gid}" gradientUnits="userSpaceOnUse" cx="{n(cx)}" cy="{n(cy)}" '
                         f'r="{n(r)}"{transform}>{self._stops(stops)}</radialGradient>')
        return f"url(#{gid})"

    def clip(self, pathData):
        """A clip path from path data; returns the clip-path reference."""
        cid = self._newId("c")
        self.defs.append(f'<clipPath id="{cid}"><path d="{pathData}"/></clipPath>')
        return f"url(#{cid})"

    def add(self, element):
        self.body.append(element)

    @staticmethod
    def paint(fill, opacity, stroke, strokeWidth, strokeOpacity):
        """The fill and stroke attributes that every shape writes the same way."""
        attributes = [f'fill="{fill}"']

        if opacity < 1.0:
            attributes.append(f'fill-opacity="{n(opacity)}"')

        if stroke:
            attributes.append(f'stroke="{stroke}" stroke-width="{n(strokeWidth)}"')

            if strokeOpacity < 1.0:
                attributes.append(f'stroke-opacity="{n(strokeOpacity)}"')

        return attributes

    def path(self, d, fill="none", opacity=1.0, stroke=None, strokeWidth=1.0, strokeOpacity=1.0, extra=""):
        attributes = [f'd="{d}"'] + self.paint(fill, opacity, stroke, strokeWidth, strokeOpacity)

        if extra:
            attributes.append(extra)

        self.add(f'<path {" ".join(attributes)}/>')

    def rect(self, x, y, w, h, radius=0.0, fill="none", opacity=1.0, stroke=None, strokeWidth=1.0, strokeOpacity=1.0):
        """A rectangle with equal corner radii: shorter to write than the same path."""
        attributes = [f'x="{n(x)}" y="{n(y)}" width="{n(w)}" height="{n(h)}"']

        if radius > 0:
            attributes.append(f'rx="{n(radius)}"')

        attributes += self.paint(fill, opacity, stroke, strokeWidth, strokeOpacity)

        self.add(f'<rect {" ".join(attributes)}/>')

    def circle(self, cx, cy, r, fill, opacity=1.0):
        alpha = "" if opacity >= 1.0 else f' fill-opacity="{n(opacity)}"'
        self.add(f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(r)}" fill="{fill}"{alpha}/>')

    def group(self, frame, clip=None, opacity=1.0):
        """Adds another frame's body (its defs merged into this one's) as a group."""
        self.defs.extend(frame.defs)
        attributes = ""

        if clip:
            attributes += f' clip-path="{clip}"'

        if opacity < 1.0:
            attributes += f' opacity="{n(opacity)}"'

        self.add(f"<g{attributes}>{''.join(frame.body)}</g>")

    def render(self):
        defs = f"<defs>{''.join(self.defs)}</defs>" if self.defs else ""
        return defs + "".join(self.body)


def roundedRect(x, y, w, h, radius):
    """Path data of a rectangle with corner radii; radius is one number or (tl, tr, br, bl)."""
    if isinstance(radius, (int, float)):
        radius = (radius,) * 4

    limit = min(w, h) / 2
    tl, tr, br, bl = (min(r, limit) for r in radius)
    k = 0.4477  # 1 - 0.5523: the cubic handle that makes a quarter circle
    return (f"M{n(x + tl)} {n(y)}H{n(x + w - tr)}"
            f"C{n(x + w - tr * k)} {n(y)} {n(x + w)} {n(y + tr * k)} {n(x + w)} {n(y + tr)}"
            f"V{n(y + h - br)}"
            f"C{n(x + w)} {n(y + h - br * k)} {n(x + w - br * k)} {n(y + h)} {n(x + w - br)} {n(y + h)}"
            f"H{n(x + bl)}"
            f"C{n(x + bl * k)} {n(y + h)} {n(x)} {n(y + h - bl * k)} {n(x)} {n(y + h - bl)}"
            f"V{n(y + tl)}"
            f"C{n(x)} {n(y + tl * k)} {n(x + tl * k)} {n(y)} {n(x + tl)} {n(y)}Z")


def ringPath(outer, inner):
    """Path data of the area between two closed outlines (fill-rule evenodd)."""
    return outer + inner


def polygon(points):
    return "M" + "L".join(f"{n(x)} {n(y)}" for x, y in points) + "Z"


def polyline(points):
    return "M" + "L".join(f"{n(x)} {n(y)}" for x, y in points)


def document(width, height, frames, nested=True):
    """A complete SVG file: a vertical strip of nested <svg> frames, each with its own size,
    viewBox and position, or with nested=False a plain picture of one frame."""
    header = (f'<svg xmlns="{SVG_NS}" width="{width}" height="{height * len(frames)}" '
              f'viewBox="0 0 {width} {height * len(frames)}" fill="none">')

    if not nested:
        assert len(frames) == 1
        return header + frames[0].render() + "</svg>\n"

    nested = "".join(f'<svg x="0" y="{index * height}" width="{width}" height="{height}" '
                      f'viewBox="0 0 {width} {height}" fill="none">{frame.render()}</svg>'
                      for index, frame in enumerate(frames))
    return header + nested + "</svg>\n"
