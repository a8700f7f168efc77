/*
 * Renders the embedded layout offscreen at a chosen width and writes it as one PNG. The whole
 * design is scaled into a plain window by one transform. The window is painted once so that
 * blurred panels post their background captures. The message queue is then pumped until every
 * showing blurred panel has its background, or five seconds pass. Only the second paint is saved,
 * because the first lacks those backgrounds.
 */
#include "ui/FigmaRenderer.h"

#include <iostream>

namespace juce
{
// Declared here so the wait loop can run queued messages itself; with true it returns false at
// once when nothing is pending, and the loop then sleeps a millisecond.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
/** The panels snapshot what lies behind them in posted calls after their first paint. */
bool waitForBackgroundCaptures (const FigmaRenderer& renderer)
{
    const auto allCaptured = [&] {
        for (const auto* element : renderer.elements)
            if (element->hasBackgroundBlur && element->isShowing() && element->getBlurredBackground().isNull())
                return false;

        return true;
    };

    // On timeout the function returns false, and main only warns and still writes the picture.
    const auto endTime = juce::Time::getMillisecondCounter() + 5000;

    while (! allCaptured())
    {
        if (juce::Time::getMillisecondCounter() > endTime)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceRunning;

    if (argc < 2)
    {
        std::cerr << "usage: PitchRoverWindowPicture OUT.png [WIDTH]\n";
        return 2;
    }

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    // A missing number reads as 0 and is raised to 200, so "abc" gives a 200-pixel-wide picture.
    const auto width = argc > 2 ? juce::jlimit (200, 4000, juce::String (argv[2]).getIntValue()) : 800;

    FigmaRenderer renderer;

    if (! renderer.loadFromBinaryData())
    {
        std::cerr << "the embedded layout did not load\n";
        return 1;
    }

    // The window scales the whole design by one transform, as the editor does.
    const auto scale = (float) width / (float) renderer.designWidth;
    juce::Component window;
    window.setSize (width, juce::roundToInt ((float) renderer.designHeight * scale));
    // The root keeps its design-size bounds; only the transform scales it, so children keep their
    // design coordinates.
    renderer.rootComponent.setBounds (0, 0, renderer.designWidth, renderer.designHeight);
    renderer.rootComponent.setTransform (juce::AffineTransform::scale (scale));
    window.addAndMakeVisible (renderer.rootComponent);

    const auto paintWindow = [&] {
        juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff1a1a2e));
        window.paintEntireComponent (g, true);
        return image;
    };

    // This image is discarded; the paint only sets off the panels' captures.
    paintWindow();

    if (! waitForBackgroundCaptures (renderer))
        std::cerr << "warning: a panel's blurred background never arrived\n";

    const auto image = paintWindow();
    window.removeChildComponent (&renderer.rootComponent);

    if (! writePng (image, output))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << output.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return 0;
}
