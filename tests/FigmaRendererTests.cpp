/*
 * Checks the layout renderer in two ways: against the layout embedded in the program, and against
 * small JSON layouts given to buildLayout through parse. The ShippedLayout fixture builds the
 * embedded layout once per suite and its tests only read it. The tests read the renderer's public
 * state directly (rootComponent, elementsByName, elements and each element's fields), and ask it
 * for sliders, typefaces and frames cut from SVG filmstrips. debugLogOf redirects standard error
 * so that a test can compare the renderer's log text exactly. Tests that change shared state, such
 * as the dropdown theme, or that need their own renderer build one instead of using the fixture's.
 */
#include "ui/FigmaRenderer.h"
#include "widgets/DropdownMenu.h"
#include "widgets/FilmstripSlider.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace
{
/** The renderer with the embedded layout, built once for the tests that only look at it. */
class ShippedLayout : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so every ShippedLayout test reads the same
    // renderer; a test that changes it, such as by moving a wheel, must put it back.
    static void SetUpTestSuite()
    {
        shipped = std::make_unique<FigmaRenderer>();
        ASSERT_TRUE (shipped->loadFromBinaryData());
    }

    // Gone before JUCE shuts down, which the typefaces need.
    static void TearDownTestSuite() { shipped.reset(); }

    // Shared by every test in the suite; only the two static hooks of the fixture create and
    // destroy it.
    static std::unique_ptr<FigmaRenderer> shipped;
};

std::unique_ptr<FigmaRenderer> ShippedLayout::shipped;

// An empty or malformed string parses to a void var, which lets the refusal tests feed buildLayout
// something that is not an object.
juce::var parse (const char* json)
{
    return juce::JSON::parse (juce::String::fromUTF8 (json));
}

// Only the component's own flag counts; the flag for its children is read and ignored, so an
// element whose children take clicks can still report false here.
bool takesClicks (const juce::Component& component)
{
    bool self = false, children = false;
    component.getInterceptsMouseClicks (self, children);
    return self;
}

/** What the renderer writes to the debug log (standard error) while `action` runs. */
std::string debugLogOf (const std::function<void()>& action)
{
    std::ostringstream captured;
    // Swaps standard error's buffer for the string stream, so anything the renderer writes during
    // action lands in captured.
    auto* previous = std::cerr.rdbuf (captured.rdbuf());
    action();
    // Puts the old buffer back before returning, so output after this call reaches standard error
    // again.
    std::cerr.rdbuf (previous);
    return captured.str();
}
} // namespace

TEST_F (ShippedLayout, BuildsTheShippedLayout)
{
    auto& renderer = *shipped;

    // 800 by 414 is the size the layout file gives, and the root is sized to it.
    EXPECT_EQ (renderer.designWidth, 800);
    EXPECT_EQ (renderer.designHeight, 414);
    EXPECT_EQ (renderer.rootComponent.getLocalBounds(), juce::Rectangle<int> (800, 414));
    // 22 is the number of top-level entries in the layout file; nested elements hang below these
    // rather than on the root.
    EXPECT_EQ (renderer.rootComponent.getNumChildComponents(), 22);

    auto* background = renderer.findElement ("background");
    ASSERT_NE (background, nullptr);
    // The two walk indicators are nested inside background, not placed on the root.
    EXPECT_EQ (background->getNumChildComponents(), 2);

    for (const auto* name : { "walk_down", "walk_up" })
    {
        auto* indicator = renderer.findElement (name);
        ASSERT_NE (indicator, nullptr) << name;
        EXPECT_EQ (indicator->getParentComponent(), background) << name;
    }

    auto* keyboard = renderer.findElement ("keyboard");
    ASSERT_NE (keyboard, nullptr);
    // Six octaves of seven white and five black keys give 72 children.
    EXPECT_EQ (keyboard->getNumChildComponents(), 72);

    auto* c4 = renderer.findElement ("c4");
    ASSERT_NE (c4, nullptr);
    EXPECT_EQ (c4->getParentComponent(), keyboard);
    // A key has two frames, each cut into its own drawable, and its label is its octave number.
    EXPECT_EQ (c4->numFrames, 2);
    EXPECT_EQ (c4->textContent, "4");
    EXPECT_EQ (c4->frameDrawables.size(), 2u);
    // An unknown name gives nullptr rather than failing.
    EXPECT_EQ (renderer.findElement ("no_such_element"), nullptr);
}

TEST_F (ShippedLayout, OnlyTheWheelsBecomeSliders)
{
    auto& renderer = *shipped;

    // Walks every entry of elementsByName, so a slider made for any other element would fail the
    // check below.
    for (const auto& [name, element] : renderer.elementsByName)
    {
        SCOPED_TRACE (name);
        auto* slider = renderer.getSlider (name);

        // Only the two wheels own a slider; getSlider gives nullptr for every other name.
        if (name != "modwheel" && name != "pitchwheel")
        {
            EXPECT_EQ (slider, nullptr);
            continue;
        }

        auto* wheel = dynamic_cast<FilmstripSlider*> (slider);
        ASSERT_NE (wheel, nullptr);
        EXPECT_EQ (wheel->getNumFrames(), 128);
        // The slider is a child of its element and fills it exactly.
        EXPECT_EQ (wheel->getParentComponent(), element);
        EXPECT_EQ (wheel->getBounds(), element->getLocalBounds());
        // The element hands its frames to the slider and stops taking clicks itself, so the mouse
        // reaches the slider.
        EXPECT_TRUE (element->frameDrawables.empty()) << "the slider took the frames over";
        EXPECT_FALSE (takesClicks (*element));
    }
}

TEST_F (ShippedLayout, ElementsCarryTheirLayoutSettings)
{
    auto& renderer = *shipped;

    auto* panel = renderer.findElement ("synth_lead_mode");
    ASSERT_NE (panel, nullptr);
    // A panel's six frames each become a drawable.
    EXPECT_EQ (panel->numFrames, 6);
    EXPECT_EQ (panel->frameDrawables.size(), 6u);
    EXPECT_TRUE (panel->hasShadow);
    // Blur 32 in the file becomes radius 32, and the file's alpha of 0.7 on black ends up as the
    // alpha byte 0xb2.
    EXPECT_EQ (panel->shadow.radius, 32);
    EXPECT_EQ (panel->shadow.colour, juce::Colour (0xb2000000));
    EXPECT_TRUE (panel->hasBackgroundBlur);
    // The blur radius of 4 is copied from the file's backgroundBlur.
    EXPECT_EQ (panel->backgroundBlurRadius, 4.0f);
    EXPECT_EQ (panel->justification, juce::Justification (juce::Justification::centredTop));
    // The file's letter spacing of -4 is divided by 100 to give -0.04.
    EXPECT_FLOAT_EQ (panel->letterSpacing, -0.04f);

    auto* readout = renderer.findElement ("transpose_slider");
    ASSERT_NE (readout, nullptr);
    // The readout's fill comes from its visuals' bg and its text colour from their color, both
    // made opaque.
    EXPECT_EQ (readout->fillColour, juce::Colour (0xfff1ffcc));
    EXPECT_EQ (readout->textColour, juce::Colour (0xff2f2f2f));
    EXPECT_TRUE (readout->dynamicText);
    // Text bounds are the text entry's x, y, width and height, relative to the element.
    EXPECT_EQ (readout->textBounds, juce::Rectangle<int> (0, 7, 41, 9));
    // Bold DM Sans is embedded, so the readout gets the same face getTypeface returns.
    EXPECT_EQ (readout->typeface, renderer.getTypeface ("DM Sans", 700));

    auto* straight = renderer.findElement ("straight");
    ASSERT_NE (straight, nullptr);
    // layoutBounds keeps the fractional x from the file, while roundedBounds rounds it, so 290.857
    // becomes 291.
    EXPECT_EQ (straight->layoutBounds.getX(), 290.857177734375f);
    EXPECT_EQ (straight->roundedBounds, juce::Rectangle<int> (291, 199, 64, 55));
    EXPECT_EQ (straight->typeface, nullptr) << "no bold Roboto is embedded, and there is no fallback";

    auto* blackKey = renderer.findElement ("csharp2");
    ASSERT_NE (blackKey, nullptr);
    // A black key's shadow alpha of 0.35 becomes 0x59, and its y offset of 4 is kept.
    EXPECT_EQ (blackKey->shadow.colour, juce::Colour (0x59000000));
    EXPECT_EQ (blackKey->shadow.offset, juce::Point<int> (0, 4));

    // One-frame pictures only decorate; controls and blurred panels take the clicks.
    EXPECT_FALSE (takesClicks (*renderer.findElement ("background")));
    // test_tone has six frames, so it counts as a control; transpose has one frame but is a
    // blurred panel.
    EXPECT_TRUE (takesClicks (*renderer.findElement ("test_tone")));
    EXPECT_TRUE (takesClicks (*renderer.findElement ("transpose")));
}

TEST_F (ShippedLayout, FindsTypefacesByFamilyAndWeightWithoutFallback)
{
    auto& renderer = *shipped;
    const auto regular = renderer.getTypeface ("DM Sans", 400);

    ASSERT_NE (regular, nullptr);
    ASSERT_NE (renderer.getTypeface ("DM Sans", 700), nullptr);
    // Weight 410 finds an italic face while 500 finds nothing, so getTypeface does not round to
    // the nearest embedded weight.
    ASSERT_NE (renderer.getTypeface ("DM Sans", 410), nullptr);
    ASSERT_NE (renderer.getTypeface ("Roboto", 400), nullptr);

    EXPECT_NE (renderer.getTypeface ("DM Sans", 700), regular);
    EXPECT_TRUE (renderer.getTypeface ("DM Sans", 410)->getStyle().containsIgnoreCase ("italic"));
    // Lexend at 400 gives the same face as regular DM Sans, whereas a missing weight of DM Sans or
    // Roboto gives nullptr.
    EXPECT_EQ (renderer.getTypeface ("Lexend", 400), regular);
    EXPECT_EQ (renderer.getTypeface ("DM Sans", 500), nullptr);
    EXPECT_EQ (renderer.getTypeface ("Roboto", 700), nullptr);
    // Family names are compared with case, so lower case finds nothing.
    EXPECT_EQ (renderer.getTypeface ("dm sans", 400), nullptr);
}

TEST (FigmaRenderer, FillsTheMenusThemeFromTheThemeFile)
{
    // Clears the shared theme first, so that values left by the fixture's renderer or another test
    // can't make these checks pass.
    DropdownMenu::getSharedTheme() = {};
    FigmaRenderer renderer;
    ASSERT_TRUE (renderer.loadFromBinaryData());
    const auto& theme = DropdownMenu::getSharedTheme();

    EXPECT_EQ (theme.bg, juce::Colour (0xffd4d4d4));
    EXPECT_EQ (theme.hoverBg, juce::Colour (0x59007aff));
    EXPECT_EQ (theme.leftPad, 24);
    EXPECT_EQ (theme.shadowMargin, 8);
    EXPECT_EQ (theme.menuSize, 12.0f);
    // The header size of 0 is read from the theme file like the values above it.
    EXPECT_EQ (theme.menuHeaderSize, 0.0f);
    EXPECT_EQ (theme.disabledText, DropdownMenu::Theme().disabledText) << "not in the file, so left at its default";
    EXPECT_EQ (theme.typeface, renderer.getTypeface ("DM Sans", 400));
    EXPECT_EQ (theme.boldTypeface, renderer.getTypeface ("DM Sans", 700));
    EXPECT_NE (theme.boldTypeface, nullptr);
}

TEST_F (ShippedLayout, CutsSvgStripsIntoFreshDrawablesEachTime)
{
    auto& renderer = *shipped;
    // Cutting the same strip twice must give separate drawables with equal bounds, so each caller
    // owns and may change its own frames.
    const auto first = renderer.splitSvgFilmstrip ("speed_8th.svg", 6);
    const auto second = renderer.splitSvgFilmstrip ("speed_8th.svg", 6);

    ASSERT_EQ (first.size(), 6u);
    ASSERT_EQ (second.size(), 6u);

    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_NE (first[i].get(), second[i].get());
        EXPECT_EQ (first[i]->getDrawableBounds(), second[i]->getDrawableBounds());
    }

    // An SVG without nested frames comes back as one drawable whatever count is asked for.
    EXPECT_EQ (renderer.splitSvgFilmstrip ("walk_up.svg", 3).size(), 1u) << "no nested frames: one picture";
    // Asking for zero frames gives none, even from a strip that has them.
    EXPECT_TRUE (renderer.splitSvgFilmstrip ("speed_8th.svg", 0).empty());
}

TEST_F (ShippedLayout, ASecondRendererSharesDecodedPicturesButOwnsItsDrawables)
{
    // Built while the fixture's renderer still exists, so both hold their resources at once.
    FigmaRenderer second;
    ASSERT_TRUE (second.loadFromBinaryData());

    const auto* firstBackground = shipped->findElement ("background");
    const auto* secondBackground = second.findElement ("background");
    ASSERT_NE (firstBackground, nullptr);
    ASSERT_NE (secondBackground, nullptr);
    ASSERT_TRUE (firstBackground->image.isValid());
    // Equal pixel data means the PNG was decoded once and the image is shared between the
    // renderers.
    EXPECT_EQ (firstBackground->image.getPixelData(), secondBackground->image.getPixelData()) << "decoded once per process";

    const auto* firstArrow = shipped->findElement ("walk_up");
    const auto* secondArrow = second.findElement ("walk_up");
    ASSERT_NE (firstArrow, nullptr);
    ASSERT_NE (secondArrow, nullptr);
    ASSERT_EQ (firstArrow->frameDrawables.size(), 1u);
    ASSERT_EQ (secondArrow->frameDrawables.size(), 1u);
    // SVG frames, unlike images, are separate objects in each renderer, with the same bounds.
    EXPECT_NE (firstArrow->frameDrawables[0].get(), secondArrow->frameDrawables[0].get());
    EXPECT_EQ (firstArrow->frameDrawables[0]->getDrawableBounds(), secondArrow->frameDrawables[0]->getDrawableBounds());
}

TEST_F (ShippedLayout, WheelsShowExactlyTheFramesOfTheirStrip)
{
    for (const auto* name : { "modwheel", "pitchwheel" })
    {
        SCOPED_TRACE (name);
        auto* wheel = shipped->getSlider (name);
        auto* element = shipped->findElement (name);
        ASSERT_NE (wheel, nullptr);
        ASSERT_NE (element, nullptr);

        // A reference slider made from the strip cut in one go into 128 frames; the shipped wheel
        // must paint the same pixels for each value.
        FilmstripSlider cutAtOnce (shipped->splitSvgFilmstrip (name + juce::String (".svg"), 128), 128);
        // Same bounds, so both snapshots have the same size and can be compared pixel by pixel.
        cutAtOnce.setBounds (wheel->getBounds());

        for (const auto value : { 0.0, 0.3, 1.0 })
        {
            SCOPED_TRACE (value);
            wheel->setValue (value, juce::dontSendNotification);
            cutAtOnce.setValue (value, juce::dontSendNotification);

            const auto shown = wheel->createComponentSnapshot (wheel->getLocalBounds());
            const auto expected = cutAtOnce.createComponentSnapshot (cutAtOnce.getLocalBounds());
            ASSERT_EQ (shown.getBounds(), expected.getBounds());
            bool same = true;

            // Stops at the first differing pixel, as one difference already fails the check.
            for (int y = 0; y < shown.getHeight() && same; ++y)
                for (int x = 0; x < shown.getWidth() && same; ++x)
                    same = shown.getPixelAt (x, y) == expected.getPixelAt (x, y);

            EXPECT_TRUE (same);
        }

        // Puts the shared wheel back at 0 so later tests see the fixture as it was loaded.
        wheel->setValue (0.0, juce::dontSendNotification);
    }
}

// missing.svg does not exist and theme.json exists but is not SVG; both end the same way.
TEST (FigmaRenderer, AnUnreadableSvgIsLoggedOnceAndGivesNoFrames)
{
    FigmaRenderer renderer;

    for (const auto* fileName : { "missing.svg", "theme.json" })
    {
        SCOPED_TRACE (fileName);
        std::vector<std::unique_ptr<juce::Drawable>> frames;
        const auto log = debugLogOf ([&] { frames = renderer.splitSvgFilmstrip (fileName, 2); });

        EXPECT_TRUE (frames.empty());
        // Exactly one line, with a trailing newline, naming the file.
        EXPECT_EQ (log, "FigmaRenderer: failed to parse SVG XML: " + std::string (fileName) + "\n");
    }
}

//==============================================================================
TEST (FigmaRenderer, ALayoutThatIsNotAnObjectIsRefused)
{
    // An array, a bare string and the empty string, which parses to void, are all refused and
    // leave the root without children.
    for (const auto* json : { "[1, 2]", "\"layout\"", "" })
    {
        SCOPED_TRACE (json);
        FigmaRenderer renderer;
        EXPECT_FALSE (renderer.buildLayout (parse (json)));
        EXPECT_EQ (renderer.rootComponent.getNumChildComponents(), 0);
    }
}

TEST (FigmaRenderer, ALayoutWithoutElementsIsAnEmptyRootOfItsSize)
{
    FigmaRenderer renderer;

    // Without an elements key the layout still builds, with the root sized to width and height.
    EXPECT_TRUE (renderer.buildLayout (parse (R"({ "width": 300, "height": 200 })")));
    EXPECT_EQ (renderer.rootComponent.getBounds(), juce::Rectangle<int> (300, 200));
    EXPECT_EQ (renderer.rootComponent.getNumChildComponents(), 0);
    EXPECT_TRUE (renderer.elements.isEmpty());
}

TEST (FigmaRenderer, SkipsEntriesThatAreNotObjectsAndLetsLaterNamesWin)
{
    FigmaRenderer renderer;
    // 1, text and null are skipped; twin appears twice, and the second one, at x 50, is the one
    // findElement returns.
    ASSERT_TRUE (renderer.buildLayout (parse (R"({ "width": 100, "height": 100, "elements": [
        1, "text", null,
        { "name": "twin", "x": 1, "y": 2, "width": 10, "height": 10, "children": [ [], { "name": "inner" } ] },
        { "name": "twin", "x": 50, "y": 2, "width": 10, "height": 10 }
    ] })")));

    // Both twins are still added to the root even though the name map keeps only the later one.
    EXPECT_EQ (renderer.rootComponent.getNumChildComponents(), 2);
    EXPECT_EQ (renderer.elements.size(), 3) << "the array among the children is no element either";
    ASSERT_NE (renderer.findElement ("twin"), nullptr);
    EXPECT_EQ (renderer.findElement ("twin")->getX(), 50);
    // elements lists a parent before its children, so index 0 is the first twin, which owns inner.
    EXPECT_EQ (renderer.findElement ("inner")->getParentComponent(), renderer.elements[0]);
}

TEST (FigmaRenderer, MissingPicturesLeaveTheElementWithoutAPicture)
{
    FigmaRenderer renderer;
    std::string log;

    log = debugLogOf ([&] {
        // Mixes a missing SVG with an upper-case extension, a missing PNG with one and with four
        // frames, and two existing files that are not pictures, one with 128 frames.
        ASSERT_TRUE (renderer.buildLayout (parse (R"({ "width": 100, "height": 100, "elements": [
            { "name": "strip", "width": 20, "height": 20, "numFrames": 6, "imgFile": "missing.SVG" },
            { "name": "photo", "width": 20, "height": 20, "imgFile": "missing.png" },
            { "name": "frames", "width": 20, "height": 20, "numFrames": 4, "imgFile": "missing.png" },
            { "name": "wheel", "width": 20, "height": 20, "numFrames": 128, "imgFile": "theme.json" },
            { "name": "layout", "width": 20, "height": 20, "imgFile": "figma-elements.json" }
        ] })")));
    });

    // Only the SVG case logs, so the extension is matched regardless of case; missing PNGs and the
    // JSON files named as pictures are passed over silently.
    EXPECT_EQ (log, "FigmaRenderer: failed to parse SVG XML: missing.SVG\n");

    for (const auto* name : { "strip", "photo", "frames", "wheel", "layout" })
    {
        SCOPED_TRACE (name);
        auto* element = renderer.findElement (name);
        ASSERT_NE (element, nullptr);
        EXPECT_TRUE (element->frameDrawables.empty());
        EXPECT_TRUE (element->frameImages.isEmpty());
        EXPECT_TRUE (element->image.isNull());
        // 128 frames without any pictures do not produce a slider.
        EXPECT_EQ (renderer.getSlider (name), nullptr);
    }

    // Painting what has no picture draws nothing and fails nothing.
    const auto picture = renderer.rootComponent.createComponentSnapshot (renderer.rootComponent.getLocalBounds());
    // Transparent at a point inside the first elements, so nothing was drawn there.
    EXPECT_EQ (picture.getPixelAt (10, 10).getAlpha(), 0);
}

TEST (FigmaRenderer, TextThatNeedsMoreRoomGrowsItsElementDownwards)
{
    FigmaRenderer renderer;
    ASSERT_TRUE (renderer.buildLayout (parse (R"({ "width": 100, "height": 100, "elements": [
        { "name": "label", "x": 5, "y": 6, "width": 40, "height": 10,
          "text": { "fontSize": 13, "x": 0, "y": 2, "width": 40, "height": 9 } },
        { "name": "roomy", "x": 5, "y": 30, "width": 40, "height": 30,
          "text": { "fontSize": 13, "x": 0, "y": 2, "width": 40, "height": 9 } },
        { "name": "boxless", "x": 5, "y": 70, "width": 40, "height": 10,
          "text": { "fontSize": 13, "x": 0, "y": 2, "width": 40 } }
    ] })")));

    // ceil (13 x 0.2) + max (ceil (13), 9) + 2 = 18
    auto* label = renderer.findElement ("label");
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (5, 6, 40, 18));
    // roundedBounds keeps the file's height of 10; only the component grew.
    EXPECT_EQ (label->roundedBounds, juce::Rectangle<int> (5, 6, 40, 10));
    // roomy is already 30 high, more than the 18 the text needs, so it stays as it is.
    EXPECT_EQ (renderer.findElement ("roomy")->getHeight(), 30);
    // A text entry without a height gives no text bounds, and the element keeps its height.
    EXPECT_FALSE (renderer.findElement ("boxless")->hasTextBounds);
    EXPECT_EQ (renderer.findElement ("boxless")->getHeight(), 10);
}

TEST (FigmaRenderer, ReadsVisualsAndShadowsWithTheirDefaults)
{
    FigmaRenderer renderer;
    ASSERT_TRUE (renderer.buildLayout (parse (R"({ "width": 100, "height": 100, "elements": [
        { "name": "styled", "width": 20, "height": 20,
          "visuals": { "fills": [ { "color": "#102030" } ], "strokes": [ { "color": "#405060" } ], "strokeWeight": 2,
                       "radius": 4, "radialGradient": { "cx": 0.5, "stops": [ { "pos": 0, "color": "#ffffff", "alpha": 0.5 }, 7, { "pos": 1, "color": "#000000" } ] },
                       "textAlignHorizontal": "LEFT", "letterSpacing": 8 },
          "shadow": { "color": "#000000", "blur": 0, "offsetX": 1.6, "offsetY": -2.4, "spread": 2.5 },
          "innerShadow": { "color": "#ff0000", "alpha": 2, "blur": 3.5 } },
        { "name": "filled", "width": 20, "height": 20, "visuals": { "bg": "#2f2f2f", "bgOpacity": 0.5, "fills": [ { "color": "#ffffff" } ] } }
    ] })")));

    const auto* styled = renderer.findElement ("styled");
    EXPECT_EQ (styled->fillColour, juce::Colour (0xff102030));
    EXPECT_EQ (styled->strokeColour, juce::Colour (0xff405060));
    EXPECT_EQ (styled->strokeWeight, 2.0f);
    EXPECT_EQ (styled->cornerRadius, 4.0f);
    EXPECT_TRUE (styled->hasRadialGradient);
    // cx 0.5 comes from the file; cy is missing and reads as 0.
    EXPECT_EQ (styled->gradientCentre, juce::Point<float> (0.5f, 0.0f));
    // The gradient's edge point defaults to (0, 0) when the file gives none.
    EXPECT_EQ (styled->gradientEdge, juce::Point<float> (0.0f, 0.0f));
    // The 7 among the stops is not an object and is skipped, leaving two.
    ASSERT_EQ (styled->gradientStops.size(), 2u);
    // The stop's alpha of 0.5 on white becomes 0x80ffffff.
    EXPECT_EQ (styled->gradientStops[0].colour, juce::Colour (0x80ffffff));
    EXPECT_EQ (styled->gradientStops[1].position, 1.0f);
    // LEFT alignment becomes topLeft.
    EXPECT_EQ (styled->justification, juce::Justification (juce::Justification::topLeft));
    EXPECT_FLOAT_EQ (styled->letterSpacing, 0.08f);

    EXPECT_TRUE (styled->hasShadow);
    EXPECT_EQ (styled->shadow.colour, juce::Colour (0x00000000)) << "no alpha: an invisible shadow";
    // A blur of 0 still gives a radius of 1.
    EXPECT_EQ (styled->shadow.radius, 1);
    // Offsets 1.6 and -2.4 round to 2 and -2.
    EXPECT_EQ (styled->shadow.offset, juce::Point<int> (2, -2));
    EXPECT_EQ (styled->shadowSpread, 2) << "2.5 rounds to the even 2";
    EXPECT_TRUE (styled->hasInnerShadow);
    // An alpha of 2 ends up as full opacity, 0xff.
    EXPECT_EQ (styled->innerShadowColour, juce::Colour (0xffff0000));
    // A blur of 3.5 gives a radius of 4.
    EXPECT_EQ (styled->innerShadowRadius, 4);

    // bg with bgOpacity 0.5 wins over the fills entry, giving #2f2f2f at alpha 0x80.
    EXPECT_EQ (renderer.findElement ("filled")->fillColour, juce::Colour (0x802f2f2f));
}
