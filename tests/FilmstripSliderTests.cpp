/*
 * Checks the filmstrip slider on its own, away from any layout: which frame it paints for a value,
 * its range and text box, how a drag, the mouse wheel and Ctrl or Command clicks change its value,
 * and that frames made by a factory are made only when needed. The frames are made up for the
 * tests: numberedFrames puts each frame's index in its red channel, so paintedCentre can tell from
 * one pixel which frame was shown. Mouse events come from WindowFixture::mouseEvent and are passed
 * straight to the slider's handlers.
 */
#include "WindowFixture.h"
#include "widgets/FilmstripSlider.h"

#include <gtest/gtest.h>

using WindowFixture::mouseEvent;

namespace
{
/** 128 one-pixel frames whose red channel is their index. */
juce::Array<juce::Image> numberedFrames()
{
    juce::Array<juce::Image> frames;

    for (int i = 0; i < 128; ++i)
    {
        // Not cleared on creation; setPixelAt then writes the one pixel, opaque because Colour
        // made from red, green and blue has full alpha.
        frames.add (juce::Image (juce::Image::ARGB, 1, 1, false));
        frames.getReference (i).setPixelAt (0, 0, juce::Colour ((juce::uint8) i, 0, 0));
    }

    return frames;
}

juce::Colour paintedCentre (juce::Component& component)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds());
    // For the 16 by 60 wheel this is pixel (8, 30).
    return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
}

std::unique_ptr<FilmstripSlider> makeWheel()
{
    auto wheel = std::make_unique<FilmstripSlider> (numberedFrames(), 128);
    // 16 by 60, the size of both wheels in the layout.
    wheel->setBounds (0, 0, 16, 60);
    return wheel;
}
} // namespace

TEST (FilmstripSlider, ShowsTheFrameOfItsValue)
{
    // Value 1.0 shows the last frame, 127, and the midpoints land on frames 64 and 32.
    const std::pair<double, int> cases[] = { { 0.0, 0 }, { 1.0, 127 }, { 0.5, 64 }, { 0.25, 32 } };
    auto wheel = makeWheel();

    for (const auto& [value, frame] : cases)
    {
        SCOPED_TRACE (value);
        wheel->setValue (value, juce::dontSendNotification);
        EXPECT_EQ (paintedCentre (*wheel).getRed(), frame);
    }
}

TEST (FilmstripSlider, AStripThatArrivedAsOnePictureAlwaysShowsIt)
{
    std::vector<std::unique_ptr<juce::Drawable>> frames;
    auto picture = std::make_unique<juce::DrawableRectangle>();
    // Covers the whole slider, so the centre pixel is blue whenever the picture is drawn.
    picture->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (16.0f, 60.0f)));
    picture->setFill (juce::Colours::blue);
    frames.push_back (std::move (picture));

    // One drawable though 128 frames are declared: every value shows that picture.
    FilmstripSlider wheel (std::move (frames), 128);
    wheel.setBounds (0, 0, 16, 60);

    for (const auto value : { 0.0, 0.5, 1.0 })
    {
        wheel.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (paintedCentre (wheel), juce::Colours::blue) << value;
    }
}

TEST (FilmstripSlider, RunsFromZeroToOneWithoutATextBox)
{
    auto wheel = makeWheel();

    EXPECT_EQ (wheel->getMinimum(), 0.0);
    EXPECT_EQ (wheel->getMaximum(), 1.0);
    // An interval of 0 leaves the value continuous, so drags can reach fractions like 0.25.
    EXPECT_EQ (wheel->getInterval(), 0.0);
    EXPECT_EQ (wheel->getTextBoxPosition(), juce::Slider::NoTextBox);
    // No child component, so no text box was made.
    EXPECT_EQ (wheel->getNumChildComponents(), 0);
    EXPECT_EQ (wheel->getNumFrames(), 128);
}

TEST (FilmstripSlider, TwoHundredPixelsOfDragCoverTheRange)
{
    struct Case
    {
        const char* name;
        juce::Point<float> movement;
        double value;
    };

    // Up and right both raise the value; 200 pixels cover the full range, so 100 give 0.5, and
    // dragging down from 0 stays at 0.
    const Case cases[] = {
        { "up", { 0.0f, -200.0f }, 1.0 },
        { "right", { 200.0f, 0.0f }, 1.0 },
        { "half way up", { 0.0f, -100.0f }, 0.5 },
        { "down", { 0.0f, 200.0f }, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto wheel = makeWheel();
        const juce::Point<float> start (8.0f, 30.0f);

        wheel->mouseDown (mouseEvent (*wheel, start));
        wheel->mouseDrag (mouseEvent (*wheel, start + c.movement, {}, start));
        wheel->mouseUp (mouseEvent (*wheel, start + c.movement, {}, start));

        EXPECT_NEAR (wheel->getValue(), c.value, 1.0e-9);
    }
}

TEST (FilmstripSlider, TheMouseWheelIsLeftToTheParent)
{
    auto wheel = makeWheel();
    wheel->setValue (0.5, juce::dontSendNotification);
    juce::MouseWheelDetails details {};
    details.deltaY = 1.0f;

    // A positive deltaY would move a slider that handled the wheel; here the value must stay at
    // 0.5.
    wheel->mouseWheelMove (mouseEvent (*wheel, { 8.0f, 30.0f }), details);

    EXPECT_EQ (wheel->getValue(), 0.5);
}

TEST (FilmstripSlider, ACtrlClickDoesTheDoubleClickActionInsteadOfADrag)
{
    for (const auto modifier : { juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::commandModifier })
    {
        SCOPED_TRACE (modifier);
        auto wheel = makeWheel();
        int dragStarts = 0;
        wheel->onDragStart = [&] { ++dragStarts; };
        const juce::Point<float> start (8.0f, 30.0f);

        // A plain drag first, so that the slider has a drag of its own to remember.
        wheel->mouseDown (mouseEvent (*wheel, start));
        // Fifty pixels up is a quarter of the 200-pixel range, taking the value from 0 to 0.25 and
        // firing onDragStart once.
        wheel->mouseDrag (mouseEvent (*wheel, start + juce::Point<float> (0.0f, -50.0f), {}, start));
        wheel->mouseUp (mouseEvent (*wheel, start + juce::Point<float> (0.0f, -50.0f), {}, start));
        ASSERT_EQ (dragStarts, 1);

        const auto mods = juce::ModifierKeys (modifier | juce::ModifierKeys::leftButtonModifier);
        // With Ctrl or Command held, the press does the double-click action instead; without a
        // return value set, that leaves the value alone.
        wheel->mouseDown (mouseEvent (*wheel, start, mods));
        wheel->mouseDrag (mouseEvent (*wheel, start + juce::Point<float> (0.0f, -100.0f), mods, start));
        wheel->mouseUp (mouseEvent (*wheel, start + juce::Point<float> (0.0f, -100.0f), mods, start));

        // The 100-pixel drag neither starts a drag nor moves the value, which stays at 0.25
        // instead of reaching 0.75.
        EXPECT_EQ (dragStarts, 1);
        EXPECT_NEAR (wheel->getValue(), 0.25, 1.0e-9);

        // With a return value enabled, the Ctrl-click goes back to it.
        wheel->setDoubleClickReturnValue (true, 0.75);
        wheel->mouseDown (mouseEvent (*wheel, start, mods));
        wheel->mouseUp (mouseEvent (*wheel, start, mods));
        EXPECT_EQ (wheel->getValue(), 0.75);
    }
}

TEST (FilmstripSlider, MakesEachFrameOnlyWhenItIsFirstShown)
{
    std::vector<int> made;
    // Records every index the slider asks for and gives a frame whose red channel is that index.
    FilmstripSlider wheel ([&made] (int index) -> std::unique_ptr<juce::Drawable> {
        made.push_back (index);
        auto frame = std::make_unique<juce::DrawableRectangle>();
        frame->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (16.0f, 60.0f)));
        frame->setFill (juce::Colour ((juce::uint8) index, 0, 0));
        return frame;
    }, 128, 128);
    wheel.setBounds (0, 0, 16, 60);

    const struct
    {
        double value;
        int frame;
        std::vector<int> madeSoFar;
    } steps[] = { { 0.5, 64, { 64 } }, { 0.5, 64, { 64 } }, { 1.0, 127, { 64, 127 } }, { 0.5, 64, { 64, 127 } } };

    EXPECT_TRUE (made.empty()) << "nothing is made before it is shown";

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.value);
        wheel.setValue (step.value, juce::dontSendNotification);
        EXPECT_EQ (paintedCentre (wheel).getRed(), step.frame);
        EXPECT_EQ (made, step.madeSoFar);
    }
}
