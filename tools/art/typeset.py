"""Sets short lines of text as outlines, from the same font files that the plug-in embeds.

Labels in the art are drawn as paths rather than SVG text, so they look the same on every
machine and need no font at run time. Layout is simple on purpose: glyph advances, the
font's own pair kerning and an optional letter spacing, which is all a one-line label needs.
"""

from fontTools.pens.basePen import BasePen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer


def number(value):
    """Short, stable text for a coordinate: two decimals at most, no trailing zeros."""
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


class SvgPathPen(BasePen):
    """Collects outlines as SVG path data with absolute commands."""

    def __init__(self, glyphSet=None):
        super().__init__(glyphSet)
        self.commands = []

    def _moveTo(self, pt):
        self.commands.append(f"M{number(pt[0])} {number(pt[1])}")

    def _lineTo(self, pt):
        self.commands.append(f"L{number(pt[0])} {number(pt[1])}")

    def _curveToOne(self, p1, p2, p3):
        self.commands.append("C" + " ".join(f"{number(x)} {number(y)}" for x, y in (p1, p2, p3)))

    def _qCurveToOne(self, p1, p2):
        self.commands.append("Q" + " ".join(f"{number(x)} {number(y)}" for x, y in (p1, p2)))

    def _closePath(self):
        self.commands.append("Z")

    def data(self):
        return "".join(self.commands)


class CairoPen(BasePen):
    """Feeds outlines straight into a cairo context's current path."""

    def __init__(self, context, glyphSet=None):
        super().__init__(glyphSet)
        self.context = context

    def _moveTo(self, pt):
        self.context.move_to(*pt)

    def _lineTo(self, pt):
        self.context.line_to(*pt)

    def _curveToOne(self, p1, p2, p3):
        self.context.curve_to(*p1, *p2, *p3)

    def _closePath(self):
        self.context.close_path()


class Face:
    """One font file, optionally pinned to a point of its variation axes."""

    def __init__(self, path, axes=None):
        font = TTFont(path)

        if axes:
            font = instancer.instantiateVariableFont(font, axes)

        self.glyphSet = font.getGlyphSet()
        self.cmap = font.getBestCmap()
        self.unitsPerEm = font["head"].unitsPerEm
        self.advances = {name: metrics[0] for name, metrics in font["hmtx"].metrics.items()}
        self.capHeight = getattr(font["OS/2"], "sCapHeight", 0) or 0.7 * self.unitsPerEm
        self.kerning = self._readPairKerning(font)

    @staticmethod
    def _readPairKerning(font):
        """First-glyph/second-glyph advance adjustments of the GPOS 'kern' feature."""
        pairs = {}

        if "GPOS" not in font:
            return pairs

        table = font["GPOS"].table
        lookupIndices = set()

        for record in table.FeatureList.FeatureRecord:
            if record.FeatureTag == "kern":
                lookupIndices.update(record.Feature.LookupListIndex)

        for index in sorted(lookupIndices):
            lookup = table.LookupList.Lookup[index]

            for subtable in lookup.SubTable:
                if lookup.LookupType == 9:
                    subtable = subtable.ExtSubTable

                if getattr(subtable, "LookupType", 2) != 2:
                    continue

                coverage = subtable.Coverage.glyphs

                if subtable.Format == 1:
                    for first, pairSet in zip(coverage, subtable.PairSet):
                        for record in pairSet.PairValueRecord:
                            value = getattr(record.Value1, "XAdvance", 0) if record.Value1 else 0
                            pairs.setdefault((first, record.SecondGlyph), value)
                elif subtable.Format == 2:
                    classes1 = subtable.ClassDef1.classDefs
                    classes2 = subtable.ClassDef2.classDefs
                    seconds = {}

                    for glyph, cls in classes2.items():
                        seconds.setdefault(cls, []).append(glyph)

                    for first in coverage:
                        row = subtable.Class1Record[classes1.get(first, 0)]

                        for cls2, record in enumerate(row.Class2Record):
                            value = getattr(record.Value1, "XAdvance", 0) if record.Value1 else 0

                            if value and cls2 in seconds:
                                for second in seconds[cls2]:
                                    pairs.setdefault((first, second), value)

        return pairs

    def _glyphs(self, text):
        return [self.cmap.get(ord(character), ".notdef") for character in text]

    def placements(self, text, size, spacing=0.0):
        """(glyph name, pen x in font units) for each character, and the line's advance in pixels.

        `spacing` is extra space after every glyph as a fraction of the font size, the way
        design tools express letter spacing in percent."""
        glyphs = self._glyphs(text)
        extra = spacing * self.unitsPerEm
        x = 0.0
        placed = []

        for index, glyph in enumerate(glyphs):
            placed.append((glyph, x))
            x += self.advances.get(glyph, 0)

            if index + 1 < len(glyphs):
                x += self.kerning.get((glyph, glyphs[index + 1]), 0) + extra

        return placed, x * size / self.unitsPerEm

    def width(self, text, size, spacing=0.0):
        return self.placements(text, size, spacing)[1]

    def capHeightAt(self, size):
        return self.capHeight * size / self.unitsPerEm

    def _draw(self, pen, text, size, x, baseline, spacing):
        scale = size / self.unitsPerEm

        for glyph, penX in self.placements(text, size, spacing)[0]:
            transform = (scale, 0, 0, -scale, x + penX * scale, baseline)
            self.glyphSet[glyph].draw(TransformPen(pen, transform))

    def path(self, text, size, x, baseline, spacing=0.0):
        """SVG path data of the line with its left end at x on the given baseline."""
        pen = SvgPathPen(self.glyphSet)
        self._draw(pen, text, size, x, baseline, spacing)
        return pen.data()

    def pathInBox(self, text, size, box, spacing=0.0, align="centre"):
        """Path data of the line with its capitals centred vertically in box (x, y, w, h),
        aligned left, centred or right horizontally."""
        bx, by, bw, bh = box
        width = self.width(text, size, spacing)
        x = {"left": bx, "centre": bx + (bw - width) / 2, "right": bx + bw - width}[align]
        baseline = by + bh / 2 + self.capHeightAt(size) / 2
        return self.path(text, size, x, baseline, spacing)

    def drawWithCairo(self, context, text, size, x, baseline, spacing=0.0):
        """Appends the line's outlines to a cairo context's path."""
        self._draw(CairoPen(context, self.glyphSet), text, size, x, baseline, spacing)
