/*
 * Composites round-capped strokes into two float buffers that cover one clipped area, then turns
 * them into premultiplied ARGB pixels of a kept image. begin() sizes the image and zeroes the
 * buffers. addSegment() blends each segment's shadow and then its line into coverage and
 * lineAmount. renderImage() clears only the rectangle it wrote last time and then writes the
 * current area. The image, area and buffers are shared by the three calls, so begin() must come
 * before the segments of each trail.
 */
#include "TrailLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Pixels are worked out in whole runs of this many, which the compiler turns into vector
// instructions; the layer's rows are padded to whole runs.
constexpr int runLength = 4;
} // namespace

//==============================================================================
TrailLayer::TrailLayer (juce::Colour colour)
    : lineColour (colour)
{
}

void TrailLayer::begin (int pictureWidth, int pictureHeight, juce::Rectangle<int> newArea)
{
    // A zero or negative size drops the image, so the area below comes out empty and both
    // addSegment() and renderImage() do nothing.
    if (pictureWidth <= 0 || pictureHeight <= 0)
    {
        image = {};
    }
    else if (image.getWidth() != pictureWidth || image.getHeight() != pictureHeight)
    {
        // A new image starts transparent, so there is no earlier writing to clear and writtenArea
        // is reset; an image of unchanged size is kept and cleared later in renderImage().
        image = juce::Image (juce::Image::ARGB, pictureWidth, pictureHeight, true);
        writtenArea = {};
    }

    area = newArea.getIntersection (image.getBounds());

    // Rounds the width up to whole runs, e.g. width 10 gives stride 12, so a run that passes the
    // area's right edge still stays inside its own row.
    stride = (area.getWidth() + runLength - 1) / runLength * runLength;
    const auto size = (size_t) stride * (size_t) area.getHeight();
    // Every entry is zeroed, padding included, so padding written by earlier segments cannot carry
    // over.
    coverage.assign (size, 0.0f);
    lineAmount.assign (size, 0.0f);
}

void TrailLayer::addSegment (juce::Point<float> from, juce::Point<float> to,
                             float shadowRadius, float shadowAlpha,
                             float lineRadius, float lineAlpha)
{
    if (area.isEmpty())
        return;

    // No pixel further than `reach` from the segment is touched.
    const auto reach = std::max (shadowRadius, lineRadius) + 0.5f;
    const auto within = [] (float value, int low, int high) { return juce::jlimit ((float) low, (float) high, value); };
    // The segment's bounding box is widened by reach and clamped to the area, with columns made
    // relative to the area's left edge. For example, x from 10 to 20 with reach 3.5 in an area
    // starting at 0 gives columns 6 to 24.
    const auto firstRow = (int) std::floor (within (std::min (from.y, to.y) - reach, area.getY(), area.getBottom()));
    const auto endRow = (int) std::ceil (within (std::max (from.y, to.y) + reach, area.getY(), area.getBottom()));
    const auto firstColumn = (int) std::floor (within (std::min (from.x, to.x) - reach, area.getX(), area.getRight())) - area.getX();
    const auto endColumn = (int) std::ceil (within (std::max (from.x, to.x) + reach, area.getX(), area.getRight())) - area.getX();
    // Widens the columns to whole runs: columns 6 to 24 become 4 to 24, which never passes stride.
    const auto firstRun = firstColumn / runLength * runLength;
    const auto endRun = (endColumn + runLength - 1) / runLength * runLength;

    const auto along = to - from;
    const auto lengthSquared = along.x * along.x + along.y * along.y;
    // A segment of no length gets 0 here, so t stays 0 and distance is measured to `from`, which
    // draws a dot.
    const auto inverseLengthSquared = lengthSquared > 0.0f ? 1.0f / lengthSquared : 0.0f;
    // Adding the column index to this gives the x of that pixel's centre relative to `from`.
    const auto offsetX = (float) area.getX() + 0.5f - from.x;

    for (auto y = firstRow; y < endRow; ++y)
    {
        const auto rowStart = (size_t) (y - area.getY()) * (size_t) stride;
        auto* const rowCoverage = coverage.data() + rowStart;
        auto* const rowLine = lineAmount.data() + rowStart;
        const auto dy = (float) y + 0.5f - from.y;

        for (auto column = firstRun; column < endRun; ++column)
        {
            // The distance from the pixel's centre to the nearest point of the segment.
            const auto dx = (float) column + offsetX;
            // Projecting onto the segment and clamping t to 0..1 finds the nearest point, and that
            // clamping is what rounds the caps.
            const auto t = juce::jlimit (0.0f, 1.0f, (dx * along.x + dy * along.y) * inverseLengthSquared);
            const auto offX = dx - t * along.x;
            const auto offY = dy - t * along.y;
            const auto distance = std::sqrt (offX * offX + offY * offY);

            // Each edge fades out over the pixel on either side of it.
            const auto shadow = shadowAlpha * juce::jlimit (0.0f, 1.0f, shadowRadius + 0.5f - distance);
            const auto line = lineAlpha * juce::jlimit (0.0f, 1.0f, lineRadius + 0.5f - distance);

            const auto coverageAfterShadow = rowCoverage[column] + shadow * (1.0f - rowCoverage[column]);
            const auto lineAfterShadow = rowLine[column] * (1.0f - shadow);
            rowCoverage[column] = coverageAfterShadow + line * (1.0f - coverageAfterShadow);
            rowLine[column] = lineAfterShadow + line * (1.0f - lineAfterShadow);
        }
    }
}

const juce::Image& TrailLayer::renderImage()
{
    if (! image.isValid())
        return image;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    // Only the last written rectangle is cleared, because the rest of the kept image is already
    // transparent and this area may be smaller than last time.
    for (auto y = writtenArea.getY(); y < writtenArea.getBottom(); ++y)
        std::memset (pixels.getPixelPointer (writtenArea.getX(), y), 0, (size_t) (writtenArea.getWidth() * pixels.pixelStride));

    const auto red = (float) lineColour.getRed(), green = (float) lineColour.getGreen(), blue = (float) lineColour.getBlue();
    // Rounds to the nearest byte; the inputs are already limited to 0..255.
    const auto toByte = [] (float value) { return (juce::uint8) (value + 0.5f); };

    for (auto y = area.getY(); y < area.getBottom(); ++y)
    {
        const auto rowStart = (size_t) (y - area.getY()) * (size_t) stride;
        auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (area.getX(), y));

        for (auto i = rowStart; i < rowStart + (size_t) area.getWidth(); ++i, ++pixel)
        {
            const auto alpha = juce::jlimit (0.0f, 255.0f, coverage[i] * 255.0f);
            const auto line = juce::jlimit (0.0f, 1.0f, lineAmount[i]);

            // Premultiplied, so no component may exceed the alpha.
            pixel->setARGB (toByte (alpha),
                            toByte (std::min (alpha, line * red)),
                            toByte (std::min (alpha, line * green)),
                            toByte (std::min (alpha, line * blue)));
        }
    }

    // Remembered so the next call can clear exactly these pixels.
    writtenArea = area;
    return image;
}
