/*
 * Helpers for window tests: building mouse events aimed at a component, moving the real pointer
 * and waiting until the desktop reports it there, and painting a design-sized component tree into
 * an image at a given width. paintWindow paints once and then pumps messages until every visible
 * element with background blur has its blurred background, before painting again for the result.
 */
#include "WindowFixture.h"

#include "ProcessorFixture.h"
#include "ui/FigmaRenderer.h"

namespace WindowFixture
{
// A downPosition with negative x means none was given, and the event's down position becomes the
// position itself.
juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position,
                             juce::ModifierKeys modifiers, juce::Point<float> downPosition)
{
    // One timestamp serves as both the event time and the mouse-down time.
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now,
             downPosition.x < 0.0f ? position : downPosition, now, 1, false };
}

void placePointer (juce::Component& over, juce::Point<int> position)
{
    juce::Desktop::setMousePosition (over.localPointToGlobal (position));
    // Pumps messages until the desktop reports the pointer at the requested point.
    ProcessorFixture::dispatchMessagesUntil ([&] { return juce::Desktop::getMousePosition() == over.localPointToGlobal (position); });
}

// For example, an 800 × 600 design painted at width 1200 gives a scale of 1.5 and a 1200 × 900
// image; root keeps its design bounds and is scaled by its transform.
juce::Image paintScaled (juce::Component& root, int designWidth, int designHeight, int width)
{
    const auto scale = (float) width / (float) designWidth;
    juce::Component window;
    window.setSize (width, juce::roundToInt ((float) designHeight * scale));
    root.setBounds (0, 0, designWidth, designHeight);
    root.setTransform (juce::AffineTransform::scale (scale));
    window.addAndMakeVisible (root);

    juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);

    {
        // Scoped so the Graphics context is gone before the image is returned.
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff1a1a2e));
        window.paintEntireComponent (g, true);
    }

    // Detached so root is not left as a child of the local window that goes out of scope.
    window.removeChildComponent (&root);
    return image;
}

juce::Image paintWindow (FigmaRenderer& renderer, int width)
{
    // This first image is discarded.
    paintScaled (renderer.rootComponent, renderer.designWidth, renderer.designHeight, width);

    ProcessorFixture::dispatchMessagesUntil ([&] {
        for (const auto* element : renderer.elements)
            if (element->hasBackgroundBlur && element->isVisible() && element->getBlurredBackground().isNull())
                return false;

        return true;
    });

    return paintScaled (renderer.rootComponent, renderer.designWidth, renderer.designHeight, width);
}
} // namespace WindowFixture
