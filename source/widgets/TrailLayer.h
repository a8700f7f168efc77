#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

//==============================================================================
/**
    A transparent layer of device pixels into which the keyboard's cursor trail is composited
    segment by segment, so that the whole trail reaches the screen as one picture.

    Each segment is a line with round caps drawn twice, a black shadow and then a line in one
    colour on top, the way a path stroke would draw it; its pixels are covered analytically,
    falling off linearly over the pixel on either side of the edge. Because "over" is
    associative, compositing the segments into the layer in order and then the layer over the
    keys gives what stroking each segment onto the keys would.

    With black and one colour as the only inks, the premultiplied colour of every pixel is a
    multiple of that colour, so a pixel is kept as two numbers: how much it covers and how much
    of the colour it holds.

    Use it as begin(), addSegment() for each segment in order, then renderImage(). The buffers
    only grow and the picture is kept while its size stays, so a trail no larger than before is
    drawn without allocating.
*/
class TrailLayer
{
public:
    explicit TrailLayer (juce::Colour lineColour);

    /** Starts a new, transparent picture over `area` of an image of the given size; only the
        part of `area` inside the image is drawn into.
    */
    void begin (int pictureWidth, int pictureHeight, juce::Rectangle<int> area);

    /** Composites one segment over what the layer holds: a black shadow of radius
        `shadowRadius` at `shadowAlpha`, then the line of radius `lineRadius` at `lineAlpha`.
        Points and radii are finite numbers in pixels of the picture; whatever lies outside the
        area is left out. A segment of no length is a dot.
    */
    void addSegment (juce::Point<float> from, juce::Point<float> to,
                     float shadowRadius, float shadowAlpha,
                     float lineRadius, float lineAlpha);

    /** Writes the layer into its picture and returns it: premultiplied ARGB, transparent
        outside the area given to begin().
    */
    const juce::Image& renderImage();

private:
    juce::Colour lineColour;
    juce::Image image;
    juce::Rectangle<int> area, writtenArea;
    int stride = 0;
    std::vector<float> coverage, lineAmount;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrailLayer)
};
