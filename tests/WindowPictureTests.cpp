/*
 * Checks the shipped design as a window paints it: that a panel's chosen frame is the one seen,
 * that a shadow darkens what lies just outside its panel, that the transpose read-out draws its
 * text in its colour, and that kept pictures paint like their live layers. ShippedWindow loads a
 * renderer from the embedded data, finds elements by name and paints the whole window through
 * WindowFixture::paintWindow. Frame checks render two frames of one element alone, pick the pixel
 * where they differ most, and compare the window's pixel there with the frame that should be
 * showing.
 */
#include "WindowFixture.h"
#include "ui/FigmaRenderer.h"

#include <gtest/gtest.h>

namespace
{
// The largest difference of any one channel, with alpha ignored: (10, 20, 30) against (13, 20, 25)
// gives 5.
int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
}

// The sum of the three channels, from 0 to 765; it is only ever compared with another pixel's, so
// its scale does not matter.
float brightness (juce::Colour c)
{
    return (float) (c.getRed() + c.getGreen() + c.getBlue());
}

// Draws one frame at scale 1 into a transparent image the size of the element; `frame` must be an
// index into frameDrawables.
juce::Image renderFrame (const FigmaElement& element, int frame)
{
    juce::Image image (juce::Image::ARGB, element.roundedBounds.getWidth(), element.roundedBounds.getHeight(), true);
    juce::Graphics g (image);
    element.frameDrawables[(size_t) frame]->draw (g, 1.0f);
    return image;
}

/** Where, inside the element, `shown` differs most from `other` with both opaque. */
juce::Point<int> mostTellingPixel (const juce::Image& shown, const juce::Image& other)
{
    juce::Point<int> best;
    // Starting below zero lets the first pixel that is opaque in both images win even when the
    // frames agree there; if no pixel is opaque in both, (0, 0) is returned.
    int largest = -1;

    for (int y = 0; y < shown.getHeight(); ++y)
    {
        for (int x = 0; x < shown.getWidth(); ++x)
        {
            const auto a = shown.getPixelAt (x, y), b = other.getPixelAt (x, y);

            // Only pixels opaque in both frames count, since a translucent pixel's colour in the
            // window depends on what lies behind it.
            if (a.getAlpha() == 255 && b.getAlpha() == 255 && colourDistance (a, b) > largest)
            {
                largest = colourDistance (a, b);
                best = { x, y };
            }
        }
    }

    return best;
}

/** The window shows the element's frame `frame` rather than `other`, where they differ most. */
void expectWindowShowsFrame (const juce::Image& window, const FigmaElement& element, int frame, int other)
{
    const auto shown = renderFrame (element, frame);
    const auto notShown = renderFrame (element, other);
    const auto pixel = mostTellingPixel (shown, notShown);
    // The element's screen position is taken as its place in the painted window image.
    const auto inWindow = window.getPixelAt (element.getScreenX() + pixel.x, element.getScreenY() + pixel.y);

    // Makes sure the two frames really differ at the chosen pixel, or the next check would hold
    // whichever frame was shown.
    EXPECT_GT (colourDistance (shown.getPixelAt (pixel.x, pixel.y), notShown.getPixelAt (pixel.x, pixel.y)), 30);
    // Two steps per channel allow for rounding when the window is scaled and blended.
    EXPECT_LE (colourDistance (inWindow, shown.getPixelAt (pixel.x, pixel.y)), 2) << "at " << pixel.toString();
}

struct ShippedWindow
{
    ShippedWindow() { EXPECT_TRUE (renderer.loadFromBinaryData()); }

    FigmaElement& element (const char* name)
    {
        auto* found = renderer.findElement (name);
        EXPECT_NE (found, nullptr) << name;
        return *found;
    }

    // 800 pixels wide unless a test asks for another width.
    juce::Image paint (int width = 800) { return WindowFixture::paintWindow (renderer, width); }

    FigmaRenderer renderer;
};
} // namespace

TEST (WindowPicture, AToggledButtonShowsItsOnFrame)
{
    ShippedWindow w;
    auto& testTone = w.element ("test_tone");

    testTone.isToggled = true;
    // The toggle state only reaches the picture once the frame rule has been applied, and that
    // must report success.
    ASSERT_TRUE (testTone.applyFrameRule());
    expectWindowShowsFrame (w.paint(), testTone, 1, 0);

    testTone.isToggled = false;
    ASSERT_TRUE (testTone.applyFrameRule());
    expectWindowShowsFrame (w.paint(), testTone, 0, 1);
}

TEST (WindowPicture, ASixFramePanelShowsEachOfItsFrames)
{
    ShippedWindow w;
    auto& autoWalk = w.element ("auto_walk");

    for (int frame = 0; frame < 6; ++frame)
    {
        SCOPED_TRACE (frame);
        autoWalk.currentFrame = frame;
        // Each frame is told apart from the next one, wrapping round, so frame 5 is checked
        // against frame 0.
        expectWindowShowsFrame (w.paint(), autoWalk, frame, (frame + 1) % 6);
    }
}

TEST (WindowPicture, APanelsShadowDarkensTheBackgroundJustOutsideIt)
{
    // Two separate renderers, so the two paintings differ only in the one panel's shadow flag.
    ShippedWindow withShadow, withoutShadow;
    withoutShadow.element ("synth_lead_mode").hasShadow = false;
    const auto shaded = withShadow.paint();
    const auto plain = withoutShadow.paint();
    const auto panel = withShadow.element ("synth_lead_mode").getBounds();

    const juce::Point<int> justOutside[] = {
        { panel.getCentreX(), panel.getBottom() + 4 },
        { panel.getX() - 5, panel.getCentreY() },
        { panel.getRight() + 4, panel.getCentreY() },
    };

    for (const auto point : justOutside)
    {
        SCOPED_TRACE (point.toString());
        // Each point must be at least 15% darker with the shadow; the top edge is not checked.
        EXPECT_LT (brightness (shaded.getPixelAt (point.x, point.y)), 0.85f * brightness (plain.getPixelAt (point.x, point.y)));
    }

    // Far away the shadow is gone.
    EXPECT_EQ (shaded.getPixelAt (panel.getCentreX(), panel.getBottom() + 70), plain.getPixelAt (panel.getCentreX(), panel.getBottom() + 70));
}

TEST (WindowPicture, TheTransposeReadoutDrawsItsTextInItsColour)
{
    ShippedWindow w;
    auto& readout = w.element ("transpose_slider");

    const auto textPixels = [&] (const juce::String& text) {
        readout.textContent = text;
        const auto window = w.paint();
        int count = 0;

        // Counts the pixels inside the read-out's bounds that lie within 40 per channel of its
        // text colour, using the element's own position as window coordinates.
        for (int y = readout.getY(); y < readout.getBottom(); ++y)
            for (int x = readout.getX(); x < readout.getRight(); ++x)
                if (colourDistance (window.getPixelAt (x, y), readout.textColour) < 40)
                    ++count;

        return count;
    };

    EXPECT_GT (textPixels ("-12"), 10);
    EXPECT_EQ (textPixels (""), 0) << "without text the read-out is its fill alone";
    // A single glyph covers fewer pixels than "-12", so the threshold is lower.
    EXPECT_GT (textPixels ("7"), 3);
}

TEST (WindowPicture, KeptPicturesPaintWhatTheLayersPaint)
{
    ShippedWindow w;
    const auto kept = w.paint();

    // Both the buffered root and every element's kept picture are switched off, so each layer is
    // painted live.
    w.renderer.rootComponent.setBufferedToImage (false);
    FigmaElement::setPictureCachingEnabled (false);
    const auto layered = w.paint();
    // The switch is static, so it is turned back on before any other test paints.
    FigmaElement::setPictureCachingEnabled (true);

    // A kept picture holds its layers already blended, in 8 bits with premultiplied alpha, so
    // the faint edges of translucent art may round differently; nothing else may differ.
    int largest = 0, visiblyDifferent = 0;

    for (int y = 0; y < kept.getHeight(); ++y)
    {
        for (int x = 0; x < kept.getWidth(); ++x)
        {
            const auto distance = colourDistance (kept.getPixelAt (x, y), layered.getPixelAt (x, y));
            largest = juce::jmax (largest, distance);
            visiblyDifferent += distance > 2 ? 1 : 0;
        }
    }

    EXPECT_LE (largest, 8);
    // Fewer than one pixel in a thousand may differ by more than 2; an 800 x 400 window would
    // allow at most 319.
    EXPECT_LT (visiblyDifferent, kept.getWidth() * kept.getHeight() / 1000);
}
