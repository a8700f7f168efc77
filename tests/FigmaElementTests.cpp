/*
 * Drives FigmaElement's mouse handling and painting directly. The first half sends synthetic
 * events made by WindowFixture::mouseEvent. It calls the handlers as JUCE would, then checks the
 * frame each step leaves in currentFrame, the toggle state, the callbacks fired, hover mirroring,
 * strip dragging, parameter gestures and getTextArea's placement. makeButton's frames are blank,
 * so that half looks only at state. The second half renders with createComponentSnapshot and reads
 * pixels: frame selection from raster frames or a single picture strip, layer order, the radial
 * gradient, and when text shows over a picture.
 */
#include "WindowFixture.h"
#include "ui/FigmaElement.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

using WindowFixture::mouseEvent;

namespace
{
/** A button of the layout: a picture of `numFrames` raster frames, taking clicks. */
std::unique_ptr<FigmaElement> makeButton (int numFrames, juce::Rectangle<int> bounds = { 100, 100, 40, 20 })
{
    auto element = std::make_unique<FigmaElement>();
    element->numFrames = numFrames;
    element->roundedBounds = bounds;
    // layoutBounds repeats the bounds in float form alongside the integer roundedBounds.
    element->layoutBounds = bounds.toFloat();
    element->setBounds (bounds);

    // Each frame gets one transparent image, so frame counting works without any drawing.
    for (int i = 0; i < numFrames; ++i)
        element->frameImages.add (juce::Image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true));

    return element;
}

/** Sends one gesture of a sequence ("enter", "down", "up", "exit") as JUCE delivers it. */
void send (FigmaElement& element, const juce::String& gesture)
{
    // Every gesture lands at (5, 5), inside the default 40 × 20 bounds.
    const auto event = mouseEvent (element, { 5.0f, 5.0f });

    if (gesture == "enter")
        element.mouseEnter (event);
    else if (gesture == "down")
        element.mouseDown (event);
    else if (gesture == "up")
        element.mouseUp (event);
    else if (gesture == "exit")
        element.mouseExit (event);
    else
        FAIL() << "unknown gesture " << gesture;
}

/** Plays a sequence such as "enter:2 down:1" and returns the frames shown after each step. */
juce::String play (FigmaElement& element, const juce::String& sequence)
{
    juce::StringArray shown;

    // Each token "gesture:frame" sends its gesture part and records "gesture:" plus the frame then
    // shown. The result equals the input exactly when every frame matches, so "enter:2" on frame 2
    // gives "enter:2".
    for (const auto& step : juce::StringArray::fromTokens (sequence, " ", {}))
    {
        send (element, step.upToFirstOccurrenceOf (":", false, false));
        shown.add (step.upToFirstOccurrenceOf (":", true, false) + juce::String (element.currentFrame));
    }

    return shown.joinIntoString (" ");
}
} // namespace

TEST (FigmaElement, FramesFollowTheMouseByTheirNumberOfFrames)
{
    struct Case
    {
        const char* name;
        int numFrames;
        bool momentary, initiallyOn;
        const char* sequence; // gesture:frame expected after it
        bool endsOn;
    };

    // JUCE holds back the exit of a pressed component until the release, so a press released
    // outside arrives as the release followed by the exit.
    const Case cases[] = {
        { "3 frames, released inside or outside, then left", 3, false, false, "enter:2 down:1 up:2 exit:0", false },
        { "6-frame toggle, two clicks", 6, false, false, "enter:4 down:2 up:5 exit:1 enter:5 down:3 up:4 exit:0", false },
        { "6-frame momentary never toggles", 6, true, false, "enter:4 down:2 up:4 exit:0", false },
        { "6-frame momentary keeps the editor's on", 6, true, true, "enter:5 down:3 up:5 exit:1", true },
        { "4 frames show hover while pressed", 4, false, false, "enter:2 down:2 up:3 exit:1 enter:3 down:3 up:2 exit:0", false },
        { "2 frames follow the toggle only", 2, false, false, "enter:0 down:0 up:1 exit:1", true },
        { "5 frames are left to the editor", 5, false, false, "enter:0 down:0 up:0 exit:0", false },
    };

    // The cases imply these layouts. 3 frames: normal 0, pressed 1, hover 2. 6 frames in off/on
    // pairs: normal 0/1, pressed 2/3, hover 4/5. 4 frames: off 0, on 1, off-hover 2, on-hover 3,
    // with hover kept while pressed. 2 frames show only off 0 and on 1. 5 frames are never changed
    // by the mouse.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto element = makeButton (c.numFrames);
        element->isMomentary = c.momentary;
        element->isToggled = c.initiallyOn;
        // The rule is applied first, so the starting frame already reflects initiallyOn.
        element->applyFrameRule();

        EXPECT_EQ (play (*element, c.sequence), juce::String (c.sequence));
        EXPECT_EQ (element->isToggled, c.endsOn);
    }
}

TEST (FigmaElement, TheEditorsStateIsShownByTheFrameRule)
{
    auto element = makeButton (6);
    element->isToggled = true;

    // With 6 frames and the toggle on, the rule picks frame 1 and reports a change. The second
    // call has nothing to change and returns false.
    EXPECT_TRUE (element->applyFrameRule());
    EXPECT_EQ (element->currentFrame, 1);
    EXPECT_FALSE (element->applyFrameRule());

    // A frame set by the editor stays until the next mouse event recomputes it.
    element->currentFrame = 0;
    send (*element, "enter");
    // On with hover is frame 5 in the 6-frame layout.
    EXPECT_EQ (element->currentFrame, 5);
}

TEST (FigmaElement, ReleaseReportsAClickOrTheToggleState)
{
    struct Case
    {
        const char* name;
        int numFrames;
        bool momentary, initiallyOn, hasClickHandler;
        const char* reported;
    };

    // The cases set the rule. A toggle reports its new state and a momentary element its unchanged
    // one, both through onValueChange. An onClick handler replaces the value report. One frame
    // without a handler reports 0 even when on. Three frames report 0 without toggling.
    const Case cases[] = {
        { "toggle reports its new state", 6, false, false, false, "value 1" },
        { "momentary reports the unchanged state", 6, true, false, false, "value 0" },
        { "momentary that is on reports on", 6, true, true, false, "value 1" },
        { "click handler comes first", 6, false, false, true, "click" },
        { "one frame reports a click", 1, false, false, true, "click" },
        { "one frame without click handler reports 0", 1, false, true, false, "value 0" },
        { "3 frames report the toggle state", 3, false, false, false, "value 0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto element = makeButton (c.numFrames);
        element->isMomentary = c.momentary;
        element->isToggled = c.initiallyOn;

        juce::StringArray reports;
        // Both callbacks also check that the source passed is this element.
        element->onValueChange = [&] (FigmaElement* source, float value) {
            EXPECT_EQ (source, element.get());
            reports.add ("value " + juce::String (value));
        };

        if (c.hasClickHandler)
            element->onClick = [&] (FigmaElement* source, const juce::MouseEvent&) {
                EXPECT_EQ (source, element.get());
                reports.add ("click");
            };

        // Only a press and a release are sent, with no enter or exit.
        send (*element, "down");
        send (*element, "up");
        EXPECT_EQ (reports.joinIntoString ("; "), juce::String (c.reported));
    }
}

TEST (FigmaElement, PressDragAndDoubleClickReachTheirCallbacks)
{
    auto element = makeButton (3);
    juce::StringArray calls;
    element->onMouseDown = [&] (FigmaElement*, const juce::MouseEvent&) { calls.add ("down"); };
    element->onMouseDrag = [&] (FigmaElement*, const juce::MouseEvent&) { calls.add ("drag"); };
    element->onDoubleClick = [&] (FigmaElement*, const juce::MouseEvent&) { calls.add ("double"); };

    const auto event = mouseEvent (*element, { 5.0f, 5.0f });
    element->mouseDown (event);
    element->mouseDrag (event);
    element->mouseDoubleClick (event);

    // For a 3-frame element, each of the three events reaches its own callback once, in order.
    EXPECT_EQ (calls.joinIntoString (" "), "down drag double");
}

// The only test that moves the desktop's pointer, so that no two tests move it at once.
TEST (FigmaElement, HoverIsMirroredOntoParentAndPartnerUntilThePointerLeavesThem)
{
    juce::Component desk;
    desk.setBounds (0, 0, 400, 300);
    // The panel has 6 frames and spans desk 50 to 250 by 50 to 150. The child sits inside it. The
    // button lies outside to its right and names the panel as its hover partner.
    auto panel = makeButton (6, { 50, 50, 200, 100 });
    auto child = makeButton (1, { 10, 10, 30, 20 });
    auto button = makeButton (3, { 260, 60, 20, 20 });
    desk.addAndMakeVisible (*panel);
    desk.addAndMakeVisible (*button);
    panel->addAndMakeVisible (*child);
    button->hoverPartner = panel.get();

    // A child lights its parent, which stays lit while the pointer is still inside it.
    child->mouseEnter (mouseEvent (*child, { 5.0f, 5.0f }));
    EXPECT_TRUE (panel->isHovered);
    // The panel shows frame 4, off with hover, mirrored from its child.
    EXPECT_EQ (panel->currentFrame, 4);

    // The desktop pointer is placed inside the panel before the child's exit, so the panel keeps
    // its hover.
    WindowFixture::placePointer (*panel, { 100, 50 });
    child->mouseExit (mouseEvent (*child, { 90.0f, 40.0f }));
    EXPECT_TRUE (panel->isHovered);
    EXPECT_EQ (panel->currentFrame, 4);

    // Desk (350, 250) is outside the panel, so the next exit clears the panel's hover and it
    // returns to frame 0.
    WindowFixture::placePointer (desk, { 350, 250 });
    child->mouseExit (mouseEvent (*child, { 300.0f, 200.0f }));
    EXPECT_FALSE (panel->isHovered);
    EXPECT_EQ (panel->currentFrame, 0);

    // A partner follows the hover and loses it when the pointer is outside it too.
    button->mouseEnter (mouseEvent (*button, { 5.0f, 5.0f }));
    EXPECT_EQ (panel->currentFrame, 4);

    // Desk (150, 100) is inside the panel, so the button's exit leaves the partner lit.
    WindowFixture::placePointer (desk, { 150, 100 });
    button->mouseExit (mouseEvent (*button, { -110.0f, 40.0f }));
    EXPECT_EQ (panel->currentFrame, 4);

    // Only the hover is the partner's to lose: a press of its own survives.
    panel->isPressed = true;
    WindowFixture::placePointer (desk, { 350, 250 });
    button->mouseExit (mouseEvent (*button, { 90.0f, 190.0f }));
    EXPECT_FALSE (panel->isHovered);
    EXPECT_TRUE (panel->isPressed);
    // Frame 2 is off and pressed in the 6-frame layout, so the press survives the hover's loss.
    EXPECT_EQ (panel->currentFrame, 2);
}

TEST (FigmaElement, LongStripsAreDraggedVertically)
{
    struct Case
    {
        const char* name;
        float dragUp;
        bool shift;
        int frame;
        float value;
    };

    // Starting at frame 64 of 128, the value is 64/127 ≈ 0.504. A 20-pixel drag up over a
    // 200-pixel span adds 0.1, giving 0.604 × 127 ≈ 76.7, frame 77. With shift the span is 800
    // pixels, adding 0.025 for 67.2, frame 67. A drag of 500 pixels clamps to 0 or 1.
    const Case cases[] = {
        { "200 pixels cover the strip", 20.0f, false, 77, 64.0f / 127.0f + 0.1f },
        { "800 pixels with shift", 20.0f, true, 67, 64.0f / 127.0f + 0.025f },
        { "down to the end", -500.0f, false, 0, 0.0f },
        { "up to the end", 500.0f, false, 127, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto strip = makeButton (128);
        strip->currentFrame = 64;
        juce::Array<float> values;
        strip->onValueChange = [&] (FigmaElement*, float v) { values.add (v); };
        // Exactly one value is expected, so a strip's press must not reach onMouseDown, or -1
        // would be recorded too.
        strip->onMouseDown = [&] (FigmaElement*, const juce::MouseEvent&) { values.add (-1.0f); };

        const auto mods = c.shift ? juce::ModifierKeys::shiftModifier : 0;
        strip->mouseDown (mouseEvent (*strip, { 5.0f, 600.0f }));
        // The drag carries the modifiers and the press point at y 600. Dragging up means a smaller
        // y.
        strip->mouseDrag (mouseEvent (*strip, { 5.0f, 600.0f - c.dragUp }, mods, { 5.0f, 600.0f }));

        EXPECT_EQ (strip->currentFrame, c.frame);
        ASSERT_EQ (values.size(), 1);
        EXPECT_NEAR (values[0], c.value, 1.0e-6f);
    }
}

TEST (FigmaElement, ADragThatKeepsTheFrameAndTheReleaseOfAStripReportNothing)
{
    auto strip = makeButton (128);
    strip->currentFrame = 64;
    int reports = 0;
    strip->onValueChange = [&] (FigmaElement*, float) { ++reports; };
    strip->onClick = [&] (FigmaElement*, const juce::MouseEvent&) { ++reports; };

    strip->mouseDown (mouseEvent (*strip, { 5.0f, 100.0f }));
    // A one-pixel drag with shift adds 1/800 = 0.00125, giving about 64.16, still frame 64, so no
    // value is reported.
    strip->mouseDrag (mouseEvent (*strip, { 5.0f, 99.0f }, juce::ModifierKeys::shiftModifier, { 5.0f, 100.0f }));
    strip->mouseUp (mouseEvent (*strip, { 5.0f, 99.0f }));

    // The strip's release must report no click and no value, and it must not toggle.
    EXPECT_EQ (reports, 0);
    EXPECT_EQ (strip->currentFrame, 64);
    EXPECT_FALSE (strip->isToggled);
}

TEST (FigmaElement, HitTestIsReplacedByTheCustomTest)
{
    auto element = makeButton (1);
    element->setInterceptsMouseClicks (false, true);
    // With clicks refused on the element and no children, the standard hit test answers false.
    EXPECT_FALSE (element->hitTest (5, 5));

    element->customHitTest = [] (int x, int) { return x < 10; };
    // customHitTest replaces the whole answer and overrides the refusal set above.
    EXPECT_TRUE (element->hitTest (5, 5));
    EXPECT_FALSE (element->hitTest (20, 5));
}

TEST (FigmaElement, APressIsOneChangeGestureOfItsParameter)
{
    struct GestureLog : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { gestures.add (starting ? "begin" : "end"); }
        juce::StringArray gestures;
    };

    // A stand-alone integer parameter whose listener sees the begin and end of each gesture.
    juce::AudioParameterInt parameter ({ "transpose", 1 }, "Transpose", -24, 24, 0);
    GestureLog log;
    parameter.addListener (&log);

    // These counts cover a one-frame clicker, a 6-frame toggle and a 128-frame strip.
    for (const auto numFrames : { 1, 6, 128 })
    {
        SCOPED_TRACE (numFrames);
        log.gestures.clear();
        auto element = makeButton (numFrames);
        element->gestureParameter = &parameter;

        element->mouseDown (mouseEvent (*element, { 5.0f, 5.0f }));
        EXPECT_EQ (log.gestures.joinIntoString (" "), "begin");
        element->mouseUp (mouseEvent (*element, { 5.0f, 5.0f }));
        EXPECT_EQ (log.gestures.joinIntoString (" "), "begin end");
    }

    parameter.removeListener (&log);
}

TEST (FigmaElement, TextGoesWhereItsFiveCasesPutIt)
{
    struct Case
    {
        const char* name;
        bool dynamic, hasBox, picture, filled;
        int layoutHeight;
        juce::Rectangle<int> expected;
    };

    // Element 60 x 23, text box (4, 7, 30, 9), a font 13 high.
    const Case cases[] = {
        { "dynamic and bare: full width, room for descenders", true, true, false, false, 23, { 4, 7, 56, 13 + 3 } },
        { "dynamic over a fill: centred on the box", true, true, false, true, 23, { 4, 7 - 6 + 4, 56, 13 } },
        { "dynamic over a picture: centred on the box", true, true, true, false, 23, { 4, 5, 56, 13 } },
        { "no text box: the whole component", true, false, false, false, 23, { 0, 0, 60, 23 } },
        { "static over a fill: the box's width", false, true, false, true, 23, { 4, 5, 30, 13 } },
        { "static and bare: the box", false, true, false, false, 23, { 4, 7, 30, 9 } },
        { "static and bare in a low element: wider", false, true, false, false, 12, { 4, 7, 37, 9 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FigmaElement element;
        element.roundedBounds = { 0, 0, 60, c.layoutHeight };
        element.setBounds (element.roundedBounds);
        element.dynamicText = c.dynamic;
        element.hasTextBounds = c.hasBox;
        element.textBounds = { 4, 7, 30, 9 };

        if (c.picture)
            element.image = juce::Image (juce::Image::ARGB, 60, c.layoutHeight, true);

        if (c.filled)
            element.fillColour = juce::Colour (0xfff1ffcc);

        // getTextArea takes the font height and returns the rectangle the text is laid out in.
        EXPECT_EQ (element.getTextArea (13.0f), c.expected);
    }
}

//==============================================================================
namespace
{
juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds());
}

/** Three 10 x 10 frames stacked in one picture: red, green, blue. */
std::unique_ptr<juce::Drawable> threeFrameStrip (int framesDrawn = 3)
{
    // The SVG always declares 10 × 30. Frame i is the 10 × 10 band at y = 10i, and only the first
    // framesDrawn bands are drawn.
    juce::String svg ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"30\">");
    const char* colours[] = { "#ff0000", "#00ff00", "#0000ff" };

    for (int i = 0; i < framesDrawn; ++i)
        svg << "<rect x=\"0\" y=\"" << (10 * i) << "\" width=\"10\" height=\"10\" fill=\"" << colours[i] << "\"/>";

    return juce::Drawable::createFromSVG (*juce::parseXML (svg + "</svg>"));
}
} // namespace

TEST (FigmaElement, RasterFramesAreClampedToThoseThatExist)
{
    auto element = makeButton (3, { 0, 0, 10, 10 });
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue };

    for (int i = 0; i < 3; ++i)
        element->frameImages.getReference (i).clear ({ 10, 10 }, colours[i]);

    // Frame 7 is beyond the last frame and shows blue, the last. Frame -2 shows red, the first.
    for (const auto& [frame, colour] : { std::pair { 1, colours[1] }, { 7, colours[2] }, { -2, colours[0] } })
    {
        element->currentFrame = frame;
        EXPECT_EQ (snapshot (*element).getPixelAt (5, 5), colour) << frame;
    }
}

TEST (FigmaElement, AStripInOnePictureShowsOneFrameAndNothingAroundIt)
{
    struct Case
    {
        const char* name;
        int framesDrawn, frame;
        juce::Colour shown;
    };

    // The element is 10 × 10 at y 15 inside a 10 × 40 parent. (5, 20) lies inside it, and (5, 10)
    // and (5, 30) lie just outside, where no other frame of the strip may show.
    const Case cases[] = {
        { "the pressed frame", 3, 1, juce::Colours::lime },
        { "the hover frame", 3, 2, juce::Colours::blue },
        { "a one-frame picture stays in place", 1, 2, juce::Colours::red },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component parent;
        parent.setBounds (0, 0, 10, 40);
        FigmaElement element;
        element.roundedBounds = { 0, 15, 10, 10 };
        element.setBounds (element.roundedBounds);
        element.numFrames = 3;
        element.currentFrame = c.frame;
        element.frameDrawables.push_back (threeFrameStrip (c.framesDrawn));
        parent.addAndMakeVisible (element);
        const auto picture = snapshot (parent);

        EXPECT_EQ (picture.getPixelAt (5, 20), c.shown);
        EXPECT_EQ (picture.getPixelAt (5, 10).getAlpha(), 0) << "above the element";
        EXPECT_EQ (picture.getPixelAt (5, 30).getAlpha(), 0) << "below the element";
    }
}

TEST (FigmaElement, LayersStackFromFillToOutline)
{
    FigmaElement element;
    element.roundedBounds = { 0, 0, 20, 20 };
    element.setBounds (element.roundedBounds);
    element.fillColour = juce::Colours::red;
    element.image = juce::Image (juce::Image::ARGB, 20, 20, true);
    element.image.clear ({ 0, 0, 20, 8 }, juce::Colours::blue);
    element.overlayColour = juce::Colour (0x80ffffff);
    element.strokeColour = juce::Colours::black;
    element.strokeWeight = 2.0f;
    // (0, 10) lies in the 2-pixel outline. (10, 4) is in the blue picture rows under a half-white
    // overlay, so red rises from 0 to about 128. (10, 14) is below the picture, so it shows the
    // red fill with green raised to about 128 by the overlay.
    const auto picture = snapshot (element);

    EXPECT_EQ (picture.getPixelAt (0, 10), juce::Colours::black) << "outline over everything";
    EXPECT_NEAR (picture.getPixelAt (10, 4).getBlue(), 255, 1) << "picture over the fill";
    EXPECT_NEAR (picture.getPixelAt (10, 4).getRed(), 128, 2) << "overlay over the picture";
    EXPECT_NEAR (picture.getPixelAt (10, 14).getRed(), 255, 1) << "fill where the picture is clear";
    EXPECT_NEAR (picture.getPixelAt (10, 14).getGreen(), 128, 2) << "overlay over the fill";
}

TEST (FigmaElement, TheRadialGradientRunsFromItsCentreToItsRim)
{
    FigmaElement element;
    element.roundedBounds = { 0, 0, 40, 40 };
    element.setBounds (element.roundedBounds);
    element.hasRadialGradient = true;
    element.gradientStops = { { 0.0f, juce::Colours::white }, { 1.0f, juce::Colours::black } };
    const auto picture = snapshot (element);

    // The centre is white and (39, 20) on the rim is black. The corner (2, 2), beyond the rim,
    // must stay black as well.
    EXPECT_GT (picture.getPixelAt (20, 20).getRed(), 240);
    EXPECT_LT (picture.getPixelAt (39, 20).getRed(), 20);
    EXPECT_LT (picture.getPixelAt (2, 2).getRed(), 20);
}

TEST (FigmaElement, TextOverAPictureNeedsToBeDynamic)
{
    const auto brightPixels = [] (bool dynamic) {
        FigmaElement element;
        element.roundedBounds = { 0, 0, 40, 20 };
        element.setBounds (element.roundedBounds);
        element.image = juce::Image (juce::Image::ARGB, 40, 20, true);
        element.image.clear ({ 40, 20 }, juce::Colours::black);
        element.textContent = "88";
        element.fontSize = 16.0f;
        element.justification = juce::Justification::centred;
        element.dynamicText = dynamic;

        const auto picture = snapshot (element);
        int count = 0;

        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                count += picture.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;

        return count;
    };

    // The picture is black, so only text can make pixels bright. Static text over a picture must
    // draw none, while dynamic text must draw some.
    EXPECT_EQ (brightPixels (false), 0);
    EXPECT_GT (brightPixels (true), 20);
}
