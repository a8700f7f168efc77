#include "ShippedKeyboard.h"
#include "ui/EmbeddedResources.h"
#include "ui/FigmaRenderer.h"

#include <iostream>

namespace
{
/** The part of the window's background that lies behind the keyboard, at the keyboard's size. */
void drawBackground (juce::Graphics& g)
{
    int size = 0;
    const auto* data = EmbeddedResources::getResourceByFileName ("background.png", size);
    const auto background = juce::ImageFileFormat::loadFrom (data, (size_t) size);

    // The picture is drawn at twice the 800 x 414 layout; the keyboard sits at (55, 262).
    g.drawImage (background, 0, 0, ShippedKeyboard::width, ShippedKeyboard::height,
                 2 * 55, 2 * 262, 2 * ShippedKeyboard::width, 2 * ShippedKeyboard::height);
}

juce::Image drawKeyboard (ShippedKeyboard& keyboard, float scale)
{
    juce::Image image (juce::Image::RGB, juce::roundToInt ((float) keyboard.getWidth() * scale), juce::roundToInt ((float) keyboard.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    drawBackground (g);
    keyboard.paintEntireComponent (g, false);
    return image;
}

/** The cursor and its trail, enlarged so that single pixels can be told apart. */
juce::Image enlargeTrail (const ShippedKeyboard& keyboard, const juce::Image& picture, float scale)
{
    constexpr int enlargement = 6;
    auto area = juce::Rectangle<float>().withCentre (keyboard.getCursorPosition()).expanded (14.0f);

    for (const auto& point : keyboard.getTrail())
        area = area.getUnion (juce::Rectangle<float> (point.x, point.y, 0.0f, 0.0f).expanded (8.0f));

    const auto crop = (area * scale).getSmallestIntegerContainer().getIntersection (picture.getBounds());
    return picture.getClippedImage (crop).rescaled (crop.getWidth() * enlargement, crop.getHeight() * enlargement, juce::Graphics::lowResamplingQuality);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (stream.openedOk() && png.writeImageToStream (image, stream))
    {
        std::cout << file.getFullPathName() << "\n";
        return true;
    }

    std::cerr << "could not write " << file.getFullPathName() << "\n";
    return false;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceRunning;

    if (argc != 2)
    {
        std::cerr << "usage: PitchRoverKeyboardPicture OUT_FOLDER\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    folder.createDirectory();

    FigmaRenderer renderer;
    renderer.loadFromBinaryData();

    ShippedKeyboard keyboard;
    keyboard.loadImages (renderer);

    // C minor pentatonic, playable from C2 to B4; the anchor C3 and F3 are held and the line
    // glides from E flat to C, 48 ms into its 100 ms glide.
    const bool cMinorPentatonic[12] { true, false, false, true, false, true, false, true, false, false, true, false };
    std::copy (std::begin (cMinorPentatonic), std::end (cMinorPentatonic), std::begin (keyboard.keyStates));
    keyboard.rangeStart = 48;
    keyboard.rangeEnd = 83;
    keyboard.setActiveNotes ({ 60, 65 }, 60, 65, 5);
    keyboard.setCursorNote (63);
    keyboard.setCursorNote (72);

    for (int tick = 0; tick < 3; ++tick)
        keyboard.tick();

    for (const auto scale : { 1.0f, 1.5f })
    {
        const auto name = "keyboard-" + juce::String (scale) + "x";
        const auto picture = drawKeyboard (keyboard, scale);

        if (! writePng (picture, folder.getChildFile (name + ".png"))
            || ! writePng (enlargeTrail (keyboard, picture, scale), folder.getChildFile (name + "-trail.png")))
            return 1;
    }

    return 0;
}
