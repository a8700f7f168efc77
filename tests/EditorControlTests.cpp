/*
 * Drives the plugin editor through simulated mouse gestures and direct slider calls, then checks
 * what reaches the processor, the engine, the host and the drawn layout. Most tests are table
 * driven: each case first resets the state it reads, then acts through the fixture's press, drag,
 * release and click helpers, and compares engine values, lit buttons and read-out text with its
 * expectations. A listener counts parameter notifications so the tests can check that the host
 * hears only real changes. The MIDI learn tests open the right-click menu, read its rows, and wait
 * until the menu has freed itself before checking the processor.
 */
#include "EditorFixture.h"
#include "WindowFixture.h"
#include "widgets/DropdownMenu.h"

namespace
{
// Passed as the modifier set in the slower transpose drag cases.
const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);

/** Counts what the host hears: one call per parameter change sent with setValueNotifyingHost. */
struct HostNotifications : public juce::AudioProcessorListener
{
    // Registers on construction and unregisters in the destructor, so an instance counts only the
    // notifications sent while it exists; tests create it after resetting state so the reset is
    // not counted.
    explicit HostNotifications (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostNotifications() override { processor.removeListener (this); }

    // Only parameter changes are counted; whole-processor change notices go to the empty override
    // below.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++count; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    int count = 0;
};

class EditorControls : public EditorFixture
{
protected:
    // Returns the toggled names in the order given; an unknown name makes element() fail the test
    // and throw.
    std::vector<juce::String> litButtons (std::initializer_list<const char*> names) const
    {
        std::vector<juce::String> lit;

        for (const auto* name : names)
            if (element (name).isToggled)
                lit.push_back (name);

        return lit;
    }

    // Speeds are listed slowest first, so the expected vectors in the tests use the same order.
    std::vector<juce::String> litSpeeds() const { return litButtons ({ "speed_whole", "speed_half", "speed_quarter", "speed_8th", "speed_16th", "speed_32nd" }); }
    std::vector<juce::String> litUnits() const { return litButtons ({ "straight", "dotted", "triplet" }); }

    /** The menu the window shows, or nullptr. */
    DropdownMenu* findMenu() const
    {
        // Only a visible menu counts, so a hidden DropdownMenu among the editor's children is
        // skipped, and the first visible one is returned.
        for (auto* child : editor->getChildren())
            if (auto* menu = dynamic_cast<DropdownMenu*> (child); menu != nullptr && menu->isVisible())
                return menu;

        return nullptr;
    }

    /** Right-clicks the transpose read-out and returns the menu it opened. */
    DropdownMenu* openMidiLearnMenu()
    {
        auto& readout = element ("transpose_slider");
        const auto centre = readout.getLocalBounds().toFloat().getCentre();
        // The press carries the right-button flag and the release carries none, as a real
        // right-click does; the menu is looked up only after the release.
        readout.mouseDown (WindowFixture::mouseEvent (readout, centre, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
        readout.mouseUp (WindowFixture::mouseEvent (readout, centre, {}));
        return findMenu();
    }

    /** Chooses a row, or closes the menu without a choice, and waits until it has freed itself. */
    void choose (DropdownMenu& menu, int row)
    {
        // A SafePointer becomes null once the menu is deleted, which is how the wait below notices
        // that the menu freed itself; the plain reference must not be used after that.
        juce::Component::SafePointer<DropdownMenu> watched (&menu);

        // Any negative row dismisses without a choice, as the scale test does with -1.
        if (row >= 0)
            menu.selectItemAt (row);
        else
            menu.dismiss();

        // Messages are pumped until the watched pointer clears; if that never happens the
        // expectation fails but the test carries on.
        EXPECT_TRUE (ProcessorFixture::dispatchMessagesUntil ([&] { return watched == nullptr; }, 20000)) << "the menu was never freed";
    }

    /** Drags the transpose read-out vertically from its middle; negative is upwards. */
    void dragTranspose (int dy, juce::ModifierKeys mods = {})
    {
        auto& readout = element ("transpose_slider");
        const auto start = readout.getLocalBounds().toFloat().getCentre();
        const auto end = start + juce::Point<float> (0.0f, (float) dy);
        press (readout, start, mods);
        // The drag stops at a halfway point before the end, so the read-out gets more than one
        // move; for example dy -25 moves to 12.5 and then 25 pixels above the centre.
        drag (readout, start + juce::Point<float> (0.0f, (float) dy / 2.0f), start, mods);
        drag (readout, end, start, mods);
        release (readout, end, start, mods);
    }
};

using Names = std::vector<juce::String>;
} // namespace

//==============================================================================
TEST_F (EditorControls, ARateButtonChoosesItsRateAndSwitchesTheAutoWalkOn)
{
    struct Case
    {
        const char* button;
        int speed, unit;
        Names speeds, units;
    };

    // Speeds run from 0 for whole to 5 for 32nd, in litSpeeds order, and units 0, 1 and 2 are
    // straight, dotted and triplet; the unit buttons keep the 8th speed (3) that every case starts
    // from.
    const Case cases[] = {
        { "speed_16th", 4, 0, { "speed_16th" }, { "straight" } },
        { "speed_whole", 0, 0, { "speed_whole" }, { "straight" } },
        { "triplet", 3, 2, { "speed_8th" }, { "triplet" } },
        { "dotted", 3, 1, { "speed_8th" }, { "dotted" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        // Every case starts at 8th notes, straight, with the walk off, and a tick lets the editor
        // show that state before the click.
        ProcessorFixture::setParameter (*processor.autoWalkSpeedParam, 3);
        ProcessorFixture::setParameter (*processor.autoWalkUnitParam, 0);
        processor.autoWalkEnabled = false;
        tick();

        click (element (c.button));

        EXPECT_TRUE (processor.autoWalkEnabled.load());
        EXPECT_EQ (processor.getAutoWalkSpeed(), c.speed);
        EXPECT_EQ (processor.getAutoWalkUnit(), c.unit);
        EXPECT_EQ (litSpeeds(), c.speeds);
        EXPECT_EQ (litUnits(), c.units);

        // The auto_walk toggle is read only after a further timer tick, so its lit state is
        // checked once the editor has refreshed from the processor.
        tick();
        EXPECT_TRUE (element ("auto_walk").isToggled);
    }
}

TEST_F (EditorControls, DraggingAlongTheSpeedRowChoosesEachButtonOnTheWayAndTheReleaseKeepsTheLast)
{
    auto& half = element ("speed_half");
    const auto start = half.getLocalBounds().toFloat().getCentre();
    std::vector<int> speeds;
    HostNotifications host (processor);

    // Every move goes to the pressed speed_half button, with positions in its own coordinates,
    // since a real drag keeps sending events to the component first pressed; centreOf converts
    // each target's centre into those coordinates.
    press (half, start);
    // The press alone selects half (1), which is the first recorded speed.
    speeds.push_back (processor.getAutoWalkSpeed());

    for (const auto* name : { "speed_half", "speed_quarter", "speed_8th", "speed_16th", "speed_32nd" })
    {
        drag (half, centreOf (element (name), half), start);
        // A second move a few pixels further inside the same button must not count as a new
        // choice.
        drag (half, centreOf (element (name), half) + juce::Point<float> (3.0f, 2.0f), start);
        speeds.push_back (processor.getAutoWalkSpeed());
    }

    // The row is left before the release, and the last button entered must stay chosen.
    const auto outside = centreOf (element ("speed_32nd"), half) + juce::Point<float> (60.0f, 80.0f);
    drag (half, outside, start);
    release (half, outside, start);

    EXPECT_EQ (speeds, (std::vector<int> { 1, 1, 2, 3, 4, 5 }));
    EXPECT_EQ (processor.getAutoWalkSpeed(), 5);
    EXPECT_EQ (litSpeeds(), Names { "speed_32nd" });
    // Five means one notification for the press and one for each new button entered (quarter, 8th,
    // 16th, 32nd), with none for repeated moves inside a button or for the move outside the row.
    EXPECT_EQ (host.count, 5) << "the host heard of something but the five changes";
}

TEST_F (EditorControls, EachToggleWritesItsEngineSetting)
{
    struct Case
    {
        const char* element;
        std::function<bool()> engineIsOn;
    };

    // Each lambda reads the engine value that the toggle should drive; lead mode counts as on when
    // releaseMode is 0.
    const Case cases[] = {
        { "auto_walk", [this] { return processor.autoWalkEnabled.load(); } },
        { "synth_lead_mode", [this] { return processor.releaseMode == 0; } },
        { "mw_to_vel", [this] { return processor.modWheelToVel.load(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        // The click-twice check needs every toggle to start off, so a toggle that starts on stops
        // the test.
        ASSERT_FALSE (c.engineIsOn());

        click (element (c.element));
        EXPECT_TRUE (c.engineIsOn());
        click (element (c.element));
        EXPECT_FALSE (c.engineIsOn());
    }

    // The mod wheel can only set the auto walk's velocities, so "VEL" switches the walk on.
    processor.autoWalkEnabled = false;
    // The walk is switched off first, so the check shows that this click itself switched it on
    // rather than a leftover from the loop.
    click (element ("mw_to_vel"));
    EXPECT_TRUE (processor.autoWalkEnabled.load());
    EXPECT_TRUE (processor.modWheelToVel.load());
}

TEST_F (EditorControls, TheTestToneSwitchIsKeptWithTheProjectAndRememberedByTheNextInstance)
{
    ASSERT_TRUE (processor.synthEnabled.load());
    ASSERT_TRUE (element ("test_tone").isToggled);

    click (element ("test_tone"));

    EXPECT_FALSE (processor.synthEnabled.load());
    EXPECT_TRUE (processor.synthEnabledFromSession.load());
    // A fresh PluginProcessor is built here to show that the switch was stored where a new
    // instance reads it; the fixture's TearDown later deletes the default settings file.
    EXPECT_FALSE (PluginProcessor().synthEnabled.load()) << "a new instance did not find the preference";
}

TEST_F (EditorControls, TheGlowIsTheButtonsPillBlurredInTheHighlightColourBehindTheButton)
{
    auto& testTone = element ("test_tone");
    auto& root = editor->getRenderer()->rootComponent;
    // The glow must be the root child just before the test tone button, so it paints beneath it;
    // the cast gives nullptr if anything else sits there.
    auto* glow = dynamic_cast<PluginEditor::GlowComponent*> (root.getChildComponent (root.getIndexOfChildComponent (&testTone) - 1));
    ASSERT_NE (glow, nullptr);

    EXPECT_EQ (glow->getBounds(), juce::Rectangle<int> (-11, -20, 220, 114));
    // The glow reaches over the top of the panel below the button, which must still take its clicks.
    auto& panel = element ("synth_lead_mode");
    // Root point (100, 85) lies inside the glow's bounds, and getComponentAt must still return the
    // panel or one of its children.
    auto* clicked = root.getComponentAt (100, 85);
    EXPECT_TRUE (clicked == &panel || panel.isParentOf (clicked)) << "the glow takes the panel's clicks";

    // Down the middle: solid inside the pill, half at its edge, fading to nothing 20 pixels out.
    const auto alphaAbove = [&] (int pixelsAboveThePill) { return (int) glow->image.getPixelAt (110, 40 - pixelsAboveThePill).getAlpha(); };
    // Coordinates are in the glow's image: row 57 on column 110 is inside the pill, and alphaAbove
    // counts upwards from row 40, the pill's top edge.
    const auto centre = glow->image.getPixelAt (110, 57);
    EXPECT_EQ (centre.getAlpha(), 255);
    // The edge only needs to be within 40 of half, so any alpha from 88 to 168 passes.
    EXPECT_NEAR (alphaAbove (0), 128, 40);
    // Alpha must still show 8 pixels out and fall strictly from 0 to 4 to 8 pixels, then reach
    // zero by 20.
    EXPECT_GT (alphaAbove (8), 0);
    EXPECT_LT (alphaAbove (8), alphaAbove (4));
    EXPECT_LT (alphaAbove (4), alphaAbove (0));
    EXPECT_EQ (alphaAbove (20), 0);
    // The alpha is made full before comparing, so only the colour channels are checked against the
    // highlight colour.
    EXPECT_EQ (centre.withAlpha (1.0f), juce::Colour (0xfff1ffcc));
}

TEST (EditorInAnAudioUnit, HasNoTestToneButtonAndNoGlow)
{
    // The wrapper type is set only around this processor's construction and reset straight after,
    // so processors built later are not made as an Audio Unit.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AudioUnit);
    PluginProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    PluginEditor editor (processor);

    auto* testTone = editor.getRenderer()->findElement ("test_tone");
    // The element must still exist but be hidden and have no onValueChange handler.
    ASSERT_NE (testTone, nullptr);
    EXPECT_FALSE (testTone->isVisible());
    EXPECT_FALSE (testTone->onValueChange);

    for (auto* child : editor.getRenderer()->rootComponent.getChildren())
        EXPECT_EQ (dynamic_cast<PluginEditor::GlowComponent*> (child), nullptr);
}

//==============================================================================
TEST_F (EditorControls, DraggingTheTransposeReadOutMovesASemitonePer10PixelsOr40WithShift)
{
    struct Case
    {
        const char* name;
        int from, dy;
        juce::ModifierKeys mods;
        int expected;
        const char* text;
    };

    // Movement counts in whole steps, with any remainder dropped: 25 pixels up is 2 steps (3 to
    // +5), 95 down is 9 (3 to -6), and 9 down is none; with shift, 25 is none and 45 is one; far
    // drags stop at ±24.
    const Case cases[] = {
        { "up 25", 3, -25, {}, 5, "+5" },
        { "up 25 with shift", 3, -25, shift, 3, "+3" },
        { "up 45 with shift", 3, -45, shift, 4, "+4" },
        { "down 95", 3, 95, {}, -6, "-6" },
        { "down 9", 0, 9, {}, 0, "0" },
        { "far up", 3, -1000, {}, 24, "+24" },
        { "far down", 3, 1000, {}, -24, "-24" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The start value is set on the engine and a tick updates the read-out before the host
        // counter is created, so setting up is not counted.
        engine.setTranspose (c.from);
        tick();
        HostNotifications host (processor);

        dragTranspose (c.dy, c.mods);

        EXPECT_EQ (processor.getTranspose(), c.expected);
        EXPECT_EQ (element ("transpose_slider").textContent, c.text);
        // Fewer notifications than steps are allowed, since one move can jump several semitones,
        // but never more than the net change.
        EXPECT_LE (host.count, std::abs (c.expected - c.from)) << "the host heard of values that did not change";
    }
}

TEST_F (EditorControls, ADoubleClickOrCommandClickResetsTheTransposeAndPlusMinusStopAtTheLimits)
{
    auto& readout = element ("transpose_slider");
    const auto centre = readout.getLocalBounds().toFloat().getCentre();

    struct Case
    {
        const char* name;
        int from;
        std::function<void()> gesture;
        int expected;
    };

    const Case cases[] = {
        { "double-click", 7, [&] { readout.mouseDoubleClick (WindowFixture::mouseEvent (readout, centre, juce::ModifierKeys::leftButtonModifier)); }, 0 },
        { "command-click", 7, [&] { click (readout, juce::ModifierKeys::commandModifier); }, 0 },
        { "plus", 3, [&] { click (element ("transpose_inc")); }, 4 },
        { "minus", 3, [&] { click (element ("transpose_dec")); }, 2 },
        { "plus at the top", 24, [&] { click (element ("transpose_inc")); }, 24 },
        { "minus at the bottom", -24, [&] { click (element ("transpose_dec")); }, -24 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.setTranspose (c.from);
        tick();
        HostNotifications host (processor);

        c.gesture();

        EXPECT_EQ (processor.getTranspose(), c.expected);
        // Positive values show a leading plus, while zero and negative values show none.
        EXPECT_EQ (readout.textContent, c.expected > 0 ? "+" + juce::String (c.expected) : juce::String (c.expected));
        // A click at a limit must not notify the host at all; every other gesture notifies it
        // exactly once.
        EXPECT_EQ (host.count, c.expected == c.from ? 0 : 1);
        EXPECT_FALSE (element ("transpose_inc").isToggled) << "the plus button latched";
    }
}

TEST_F (EditorControls, TheMidiLearnMenuOffersWhatTheStateAllowsAndActsOnTheStateItShowed)
{
    struct Case
    {
        const char* name;
        bool learning;
        int controller;
        Names rows;
        int choose;
        std::function<void()> meanwhile;
        bool learningAfter;
        int controllerAfter;
    };

    // choose takes a zero-based row; controller -1 gives no Clear row; in the last case learning
    // is armed after the menu opened, yet picking MIDI Learn still arms it and keeps CC 74, so the
    // menu acts on the state it showed.
    const Case cases[] = {
        { "not learning", false, -1, { "MIDI Learn" }, 0, {}, true, -1 },
        { "learning", true, -1, { "Cancel MIDI Learn" }, 0, {}, false, -1 },
        { "learned 74, cleared", false, 74, { "MIDI Learn", "Clear MIDI CC 74" }, 1, {}, false, -1 },
        { "armed elsewhere while open", false, 74, { "MIDI Learn", "Clear MIDI CC 74" }, 0, [this] { processor.midiLearnArmed = true; }, true, 74 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor.midiLearnArmed = c.learning;
        processor.transposeMidiCC = c.controller;

        auto* menu = openMidiLearnMenu();
        ASSERT_NE (menu, nullptr);

        Names rows;

        for (const auto& item : menu->getItems())
        {
            rows.push_back (item.text);
            EXPECT_TRUE (item.enabled);
            EXPECT_FALSE (item.ticked);
            // Ids must run 1, 2 and so on, matching each row's position.
            EXPECT_EQ (item.id, (int) rows.size());
        }

        EXPECT_EQ (rows, c.rows);

        if (c.meanwhile)
            c.meanwhile();

        choose (*menu, c.choose);
        EXPECT_EQ (processor.midiLearnArmed.load(), c.learningAfter);
        EXPECT_EQ (processor.transposeMidiCC.load(), c.controllerAfter);
        EXPECT_EQ (processor.getTranspose(), 0) << "the right-click moved the transpose";
    }
}

TEST_F (EditorControls, TheMidiLearnMenuOpensBelowTheReadOutAtTheWindowsScale)
{
    for (const auto width : { 800, 1200 })
    {
        SCOPED_TRACE (width);
        // The height follows the width by a fixed ratio: 800 wide gives 414 and 1200 gives 621.
        editor->setSize (width, juce::roundToInt ((float) width * 0.5175f));
        // A learned controller gives the menu two rows, which the height check relies on.
        processor.transposeMidiCC = 20;

        auto* menu = openMidiLearnMenu();
        ASSERT_NE (menu, nullptr);

        // The scale is 1 at 800 and 1.5 at 1200; the theme's item height and shadow margin are
        // multiplied by it and rounded before comparing.
        const auto scale = (float) width / 800.0f;
        auto& readout = element ("transpose_slider");
        const auto below = editor->getLocalArea (&readout, readout.getLocalBounds()).getBottomLeft();
        // The panel is mapped into editor coordinates, and the scaled margin is added to its top
        // and left before they are compared with the read-out's bottom-left corner.
        const auto panel = editor->getLocalArea (menu, menu->getPanelBounds());
        const auto margin = juce::roundToInt ((float) DropdownMenu::getSharedTheme().shadowMargin * scale);

        EXPECT_EQ (menu->getVisibleHeight(), 2 * juce::roundToInt ((float) DropdownMenu::getSharedTheme().itemHeight * scale));
        EXPECT_LE (panel.getRight(), editor->getWidth());
        EXPECT_NEAR (panel.getY() + margin, below.y, 3 * scale);
        EXPECT_TRUE (panel.getX() + margin <= below.x) << "the menu does not start at the read-out's left";

        // Dismissing waits until the menu is freed, so the next width opens a new menu and
        // findMenu cannot return the old one.
        choose (*menu, -1);
    }
}

TEST_F (EditorControls, TheOnScreenWheelsWriteTheEnginesWheelValues)
{
    auto* modWheel = editor->getRenderer()->getSlider ("modwheel");
    auto* pitchWheel = editor->getRenderer()->getSlider ("pitchwheel");
    ASSERT_NE (modWheel, nullptr);
    ASSERT_NE (pitchWheel, nullptr);

    struct Case
    {
        double value;
        int modWheel, pitchWheel;
    };

    // 63.5 rounds to the even neighbour.
    const Case cases[] = { { 0.5, 64, 8192 }, { 0.0, 0, 0 }, { 1.0, 127, 16383 }, { 0.25, 32, 4096 } };

    // Values are scaled by 127 and 16383 and rounded: 0.25 gives 31.75, which becomes 32, and
    // 4095.75, which becomes 4096.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        // The flag is cleared before each pair of writes, so the check shows that the pitch slider
        // set it again.
        processor.pitchWheelFromEditor = false;
        // sendNotificationSync runs the slider's change callback before setValue returns, so the
        // processor values can be read straight away.
        modWheel->setValue (c.value, juce::sendNotificationSync);
        pitchWheel->setValue (c.value, juce::sendNotificationSync);

        EXPECT_EQ (processor.modWheelValue.load(), c.modWheel);
        EXPECT_EQ (processor.pitchWheelValue.load(), c.pitchWheel);
        EXPECT_TRUE (processor.pitchWheelFromEditor.load());
    }
}
