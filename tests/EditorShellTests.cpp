/*
 * Checks the shell around the layout: size limits and scaling, the corner resizer, when the width
 * is stored and written, and a missing or partial layout. It also covers toggles, read-outs, the
 * glow and the version label as ticks follow the engine, wheels under a held mouse, and which
 * areas a tick repaints. The find helpers search the direct children of the editor or of the
 * layout's root by type and return the first match or null. EditorWheels puts the window on the
 * desktop so mouse events pass through its peer.
 */
#include "DesktopInput.h"
#include "EditorFixture.h"
#include "WindowFixture.h"

#include <optional>

namespace
{
using EditorShell = EditorFixture;

// The resizer is a direct child of the editor, not of the layout's root.
juce::ResizableCornerComponent* findResizer (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* resizer = dynamic_cast<juce::ResizableCornerComponent*> (child))
            return resizer;

    return nullptr;
}

std::unique_ptr<juce::XmlElement> readSettingsFile()
{
    // Parses the default file itself rather than the processor's copy, so it shows only what has
    // reached the disk; null when the file is absent or not valid XML.
    return juce::XmlDocument::parse (UserSettings::getDefaultFile());
}

int storedWidthOnDisk()
{
    const auto xml = readSettingsFile();
    const auto* size = xml != nullptr ? xml->getChildByName ("WindowSize") : nullptr;
    // A result of -1 covers both a missing file and a file with no WindowSize element.
    return size != nullptr ? size->getIntAttribute ("width") : -1;
}

PluginEditor::GlowComponent* findGlow (PluginEditor& editor)
{
    for (auto* child : editor.getRenderer()->rootComponent.getChildren())
        if (auto* glow = dynamic_cast<PluginEditor::GlowComponent*> (child))
            return glow;

    return nullptr;
}

juce::Label* findVersionLabel (PluginEditor& editor)
{
    // Takes the first Label among the root's children as the version label, so any Label placed
    // before it would be found instead.
    for (auto* child : editor.getRenderer()->rootComponent.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}
} // namespace

//==============================================================================
TEST_F (EditorShell, OpensAtTheStoredWidthWithinTheLimitsAndScalesTheWholeLayout)
{
    struct Case
    {
        const char* name;
        std::optional<int> storedWidth;
        int width, height;
    };

    // Heights keep the 414 to 800 ratio, so 1000 gives 517.5, shown as 518. Stored widths outside
    // 600 to 1200 are clamped, so 5000 opens at 1200 and 0 at 600.
    const Case cases[] = {
        { "nothing stored", std::nullopt, 800, 414 },
        { "1000", 1000, 1000, 518 },
        { "the smallest", 600, 600, 310 },
        { "the largest", 1200, 1200, 621 },
        { "too wide, from a damaged file", 5000, 1200, 621 },
        { "no width, from a damaged file", 0, 600, 310 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // nullopt stands for the default width the settings start with, which opens at 800.
        processor.userSettings.windowWidth = c.storedWidth.value_or (UserSettings::defaultWindowWidth);
        reopen();

        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);

        // Every element lands where the design puts it, times the window's scale.
        const auto scale = (float) c.width / 800.0f;
        auto& testTone = element ("test_tone");
        // Mapped into the editor's coordinates, so any scaling between the element and the editor
        // is included.
        const auto shown = editor->getLocalArea (&testTone, testTone.getLocalBounds().toFloat());
        EXPECT_NEAR (shown.getX(), 29.0f * scale, 0.01f);
        EXPECT_NEAR (shown.getY(), 20.0f * scale, 0.01f);
        EXPECT_NEAR (shown.getWidth(), 140.0f * scale, 0.01f);
        EXPECT_NEAR (shown.getHeight(), 34.0f * scale, 0.01f);
    }
}

TEST_F (EditorShell, TheCornerResizerSitsAboveTheLayoutAndStopsAtBothLimitsAtTheFixedRatio)
{
    auto* resizer = findResizer (*editor);
    ASSERT_NE (resizer, nullptr);
    // getComponentAt finds nothing in a hidden editor. A point 3 pixels inside the bottom-right
    // corner must hit the resizer, not the layout.
    editor->setVisible (true);
    EXPECT_EQ (editor->getComponentAt (editor->getWidth() - 3, editor->getHeight() - 3), resizer);

    struct Case
    {
        const char* name;
        float dragBy;
        int width, height, tolerance;
    };

    const Case cases[] = {
        { "far out", 2000.0f, 1200, 621, 0 },
        { "far in", -2000.0f, 600, 310, 0 },
        { "between", 200.0f, 1000, 518, 2 },
    };
    // The fixed ratio is 800 by 414, so width over height is 1 / 0.5175.
    const auto ratio = 1.0 / 0.5175;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from the default size so the drags do not add up.
        editor->setSize (800, 414);
        const juce::Point<float> grip (9.0f, 9.0f);

        press (*resizer, grip);
        // The drag runs along the ratio's diagonal. A drag of 200 across and 103.5 down takes 800
        // by 414 to about 1000 by 518, within the two-pixel tolerance.
        drag (*resizer, grip + juce::Point<float> (c.dragBy, c.dragBy * 0.5175f), grip);
        release (*resizer, grip + juce::Point<float> (c.dragBy, c.dragBy * 0.5175f), grip);

        EXPECT_NEAR (editor->getWidth(), c.width, c.tolerance);
        EXPECT_NEAR (editor->getHeight(), c.height, c.tolerance);
        EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), ratio, 0.005);
        // The last child is painted and hit first, so the resizer must still be last after
        // resizing.
        EXPECT_EQ (findResizer (*editor), editor->getChildren().getLast()) << "the resizer went behind the layout";
    }
}

TEST_F (EditorShell, RemembersOnlyTheWidthsGivenAfterTheFirstTickAndWritesThemWhenClosing)
{
    // Starting with no file makes the later absence check mean that nothing was written yet.
    UserSettings::getDefaultFile().deleteFile();

    // Sizes set before the first tick, as when a host sizes the window, leave the stored width at
    // 800.
    editor->setSize (1000, 518);
    EXPECT_EQ (processor.userSettings.windowWidth, 800) << "a size from before the window showed was stored";

    tick();
    editor->setSize (1200, 621);
    EXPECT_EQ (processor.userSettings.windowWidth, 1200);
    EXPECT_EQ (storedWidthOnDisk(), -1) << "the width reached the disk before the window closed";

    // Destroying the editor writes the settings to disk.
    editor.reset();
    EXPECT_EQ (storedWidthOnDisk(), 1200);

    // Closing saves the preferences even when nothing changed.
    UserSettings::getDefaultFile().deleteFile();
    reopen();
    editor.reset();
    EXPECT_EQ (storedWidthOnDisk(), 1200);
}

TEST_F (EditorShell, ALayoutThatFailsToLoadLeavesThePlainBackgroundAndARunningTimer)
{
    // A loader that returns false makes the window go without a layout: no renderer, no keyboard,
    // and the resizer as its only child.
    editor = std::make_unique<PluginEditor> (processor, [] (FigmaRenderer&) { return false; });

    EXPECT_EQ (editor->getRenderer(), nullptr);
    EXPECT_EQ (editor->getKeyboard(), nullptr);
    EXPECT_TRUE (editor->isTimerRunning());
    ASSERT_EQ (editor->getNumChildComponents(), 1);
    EXPECT_NE (findResizer (*editor), nullptr);

    // Ticks still run without a layout, and the picture stays the plain background colour.
    tick (3);
    const auto picture = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (picture.getPixelAt (400, 200), juce::Colour (0xff1a1a2e));
}

TEST_F (EditorShell, ALayoutWithoutTheNamedElementsOpensAndTicksWithNothingToUpdate)
{
    editor = std::make_unique<PluginEditor> (processor, [] (FigmaRenderer& layout) {
        // The layout holds only walk_up, with three frames, and none of the other elements the
        // window looks up by name.
        return layout.buildLayout (juce::JSON::parse (R"({ "width": 800, "height": 414, "elements": [ { "name": "walk_up", "numFrames": 3 } ] })"));
    });

    ASSERT_NE (editor->getRenderer(), nullptr);
    EXPECT_EQ (editor->getKeyboard(), nullptr);

    // Auto walk with an anchor sends the tick down the indicator path while walk_down and the rest
    // are absent.
    processor.autoWalkEnabled = true;
    processor.anchorNote = 60;
    tick (2);

    EXPECT_FALSE (editor->getRenderer()->findElement ("walk_up")->isVisible()) << "one indicator alone is never shown";
}

//==============================================================================
TEST_F (EditorShell, TheTogglesAndButtonGroupsFollowTheEngine)
{
    struct Case
    {
        const char* element;
        std::function<void (bool)> setEngine;
    };

    // synth_lead_mode counts as on when releaseMode is 0.
    const Case cases[] = {
        { "auto_walk", [this] (bool on) { processor.autoWalkEnabled = on; } },
        { "mw_to_vel", [this] (bool on) { processor.modWheelToVel = on; } },
        { "synth_lead_mode", [this] (bool on) { processor.releaseMode = on ? 0 : 1; } },
        { "test_tone", [this] (bool on) { processor.synthEnabled = on; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);

        for (const auto on : { true, false, true })
        {
            c.setEngine (on);
            tick();
            EXPECT_EQ (element (c.element).isToggled, on);
            // Toggles show their state by frame parity: an odd frame is on and an even frame is
            // off.
            EXPECT_EQ (element (c.element).currentFrame % 2, on ? 1 : 0) << "the frame does not show the state";
        }
    }

    // Speed 2 and unit 1 select the third speed button and the second unit button, quarter and
    // dotted; only those two may be toggled.
    ProcessorFixture::setParameter (*processor.autoWalkSpeedParam, 2);
    ProcessorFixture::setParameter (*processor.autoWalkUnitParam, 1);
    tick();

    for (const auto* name : { "speed_whole", "speed_half", "speed_quarter", "speed_8th", "speed_16th", "speed_32nd", "straight", "dotted", "triplet" })
        EXPECT_EQ (element (name).isToggled, juce::String (name) == "speed_quarter" || juce::String (name) == "dotted") << name;
}

TEST_F (EditorShell, TheTransposeReadOutShowsTheSignedValue)
{
    // Positive values get a plus sign and zero gets none.
    const std::pair<int, const char*> cases[] = { { 5, "+5" }, { 0, "0" }, { -12, "-12" }, { 24, "+24" } };

    for (const auto& [semitones, text] : cases)
    {
        engine.setTranspose (semitones);
        tick();
        EXPECT_EQ (element ("transpose_slider").textContent, text);
    }
}

TEST_F (EditorShell, TheGlowFlashesForEachNewNoteAndIsGoneOnThe29thTick)
{
    auto* glow = findGlow (*editor);
    ASSERT_NE (glow, nullptr);
    // The glow reacts only while the test tone is on.
    processor.synthEnabled = true;

    // The tick after a new note sets alpha to 0.85. This is tick 1, and the loop brings the count
    // to 28.
    playAndTick ({ { engine.now(), noteOn (60) } });
    EXPECT_NEAR (glow->getAlpha(), 0.85f, 0.01f);

    for (int ticks = 2; ticks <= 28; ++ticks)
        tick();

    EXPECT_GT (glow->getAlpha(), 0.0f) << "gone before the 29th tick";
    tick();
    EXPECT_EQ (glow->getAlpha(), 0.0f) << "still there on the 29th tick";

    // The same note still standing is no new note; a different one flashes again.
    tick (3);
    // The note still held does not restart the glow.
    EXPECT_EQ (glow->getAlpha(), 0.0f);
    playAndTick ({ { engine.now(), noteOn (62) } });
    EXPECT_NEAR (glow->getAlpha(), 0.85f, 0.01f);

    // With the tone off the glow stays dark whatever plays.
    processor.synthEnabled = false;
    // This tick takes in the tone being off before the next note arrives.
    tick();
    playAndTick ({ { engine.now(), noteOn (64) } });
    EXPECT_EQ (glow->getAlpha(), 0.0f);
}

TEST_F (EditorShell, ClickingTheTitleShowsTheVersionForThirtyTicks)
{
    auto* label = findVersionLabel (*editor);
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "v1.0.3");
    // The label sits at fixed bounds on the root, hidden with alpha 0 until the title is clicked.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (518, 31, 60, 18));
    EXPECT_EQ (label->getAlpha(), 0.0f);

    click (element ("title"));
    EXPECT_EQ (label->getAlpha(), 1.0f);

    // The label is still up after 29 ticks. A second click restarts the 30-tick count, so it shows
    // for another 29 and goes on the 30th.
    tick (29);
    EXPECT_EQ (label->getAlpha(), 1.0f);
    click (element ("title"));
    tick (29);
    EXPECT_EQ (label->getAlpha(), 1.0f) << "a second click did not restart the count";
    tick();
    EXPECT_EQ (label->getAlpha(), 0.0f);
}

//==============================================================================
// The wheels are dragged through the window's own peer, as the display's pointer would drag
// them, so that JUCE knows which component the held button belongs to.
class EditorWheels : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // Only a window on the desktop has a peer to send mouse events into.
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    void TearDown() override
    {
        // Lets go of any button still held, so a failed test leaves no press behind for the next
        // one.
        if (editor != nullptr && editor->getPeer() != nullptr)
            sendMouse (lastPosition, {});

        EditorFixture::TearDown();
    }

    void sendMouse (juce::Point<float> position, juce::ModifierKeys buttons)
    {
        lastPosition = position;
        // Positions are in the editor's coordinates, since the editor is the peer's component.
        editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                             juce::Time::currentTimeMillis());
    }

    void pressWheel (juce::Slider& wheel) { sendMouse (centreOf (wheel, *editor), juce::ModifierKeys::leftButtonModifier); }
    void dragWheelBy (juce::Slider& wheel, float dy) { sendMouse (centreOf (wheel, *editor) + juce::Point<float> (0.0f, dy), juce::ModifierKeys::leftButtonModifier); }
    // Releasing where the pointer last was adds no final drag step.
    void letGo() { sendMouse (lastPosition, {}); }

    juce::Point<float> lastPosition;

    // Without a window manager JUCE asks the display for atoms it does not have.
    DesktopInput xErrorsIgnored;
};

TEST_F (EditorWheels, TheModWheelFollowsTheEngineButNotWhileTheMouseHoldsIt)
{
    auto* modWheel = editor->getRenderer()->getSlider ("modwheel");
    ASSERT_NE (modWheel, nullptr);

    processor.modWheelValue = 100;
    tick();
    // The wheel shows the 0 to 127 controller value as 0 to 1.
    EXPECT_DOUBLE_EQ (modWheel->getValue(), 100.0 / 127.0);

    pressWheel (*modWheel);
    dragWheelBy (*modWheel, -40.0f);
    ASSERT_TRUE (modWheel->isMouseButtonDown());
    const auto dragged = modWheel->getValue();
    // The drag changes the wheel, and the change must reach the engine while the button is still
    // held.
    EXPECT_NE (processor.modWheelValue.load(), 100) << "the drag did not reach the engine";

    processor.modWheelValue = 3;
    tick();
    // While the mouse holds the wheel, ticks leave it where the drag put it.
    EXPECT_EQ (modWheel->getValue(), dragged) << "the refresh fought the held wheel";

    letGo();
    tick();
    // Once the wheel is let go, the next tick shows the engine's value again.
    EXPECT_DOUBLE_EQ (modWheel->getValue(), 3.0 / 127.0);
}

TEST_F (EditorWheels, ThePitchWheelSpringsBackToTheCentreWhenLetGo)
{
    auto* pitchWheel = editor->getRenderer()->getSlider ("pitchwheel");
    ASSERT_NE (pitchWheel, nullptr);
    tick();

    pressWheel (*pitchWheel);
    dragWheelBy (*pitchWheel, -60.0f);
    tick();
    // Dragging up bends above the centre of 8192 and marks the bend as coming from the window.
    EXPECT_GT (processor.pitchWheelValue.load(), 8192);
    EXPECT_TRUE (processor.pitchWheelFromEditor.load());
    EXPECT_GT (pitchWheel->getValue(), 0.5) << "the refresh fought the held wheel";

    letGo();
    tick();
    // Letting go returns the value to 8192 and clears the flag, and the wheel shows 8192 / 16383,
    // just over half.
    EXPECT_EQ (processor.pitchWheelValue.load(), 8192);
    EXPECT_FALSE (processor.pitchWheelFromEditor.load());
    EXPECT_DOUBLE_EQ (pitchWheel->getValue(), 8192.0 / 16383.0);

    // A wheel from the player's controller is shown as it is.
    processor.pitchWheelValue = 0;
    tick();
    EXPECT_EQ (pitchWheel->getValue(), 0.0);
}

//==============================================================================
TEST_F (EditorShell, ATickWithNothingNewRepaintsNothing)
{
    // Sets many controls at once so that every one has a shown value that the later ticks must
    // leave alone.
    ProcessorFixture::setParameter (*processor.autoWalkSpeedParam, 1);
    ProcessorFixture::setParameter (*processor.autoWalkUnitParam, 2);
    engine.setTranspose (3);
    processor.modWheelToVel = true;
    processor.releaseMode = 0;
    processor.modWheelValue = 90;
    processor.pitchWheelValue = 10000;

    // A held anchor lights its key and shows the walk indicators; the glow dies away.
    playAndTick ({ { engine.now(), noteOn (60) } });
    ASSERT_TRUE (element ("walk_up").isVisible());

    // Forty more blocks let the glow, which is gone by its 29th tick, die away before recording
    // starts.
    for (int i = 0; i < 40; ++i)
        playAndTick();

    // Installed only now, so it records just the five ticks in which nothing changes.
    auto& recorder = RepaintRecorder::installOn (*editor);
    tick (5);
    EXPECT_TRUE (recorder.areas.empty()) << recorder.areas.size() << " areas, the first " << recorder.areas.front().toString();
}

TEST_F (EditorShell, AWalkingLineRepaintsOnlyTheKeyboardTheWalkIndicatorsAndTheGlow)
{
    processor.synthEnabled = true;
    processor.autoWalkEnabled = true;
    ProcessorFixture::setParameter (*processor.autoWalkSpeedParam, 5);
    engine.playHead.stop();

    playAndTick ({ { engine.now(), noteOn (60) } });
    playAndTick ({ { engine.now(), noteOn (62) } });

    auto& recorder = RepaintRecorder::installOn (*editor);
    const auto before = processor.currentNote.load();

    for (int i = 0; i < 12; ++i)
        playAndTick();

    // The twelve ticks of blocks must have moved currentNote, or there was no walk to repaint.
    ASSERT_NE (processor.currentNote.load(), before) << "the line did not walk";

    // An area passes if it lies wholly inside one of these four, and both the keyboard and the
    // glow must have been repainted at least once.
    const juce::Rectangle<int> allowed[] = { editor->getKeyboard()->getBounds(), element ("walk_down").getBounds(),
                                             element ("walk_up").getBounds(), findGlow (*editor)->getBounds() };
    auto keyboardRepainted = false, glowRepainted = false;

    for (const auto& area : recorder.areas)
    {
        EXPECT_TRUE (std::any_of (std::begin (allowed), std::end (allowed), [&] (auto a) { return a.contains (area); })) << area.toString();
        keyboardRepainted = keyboardRepainted || allowed[0].contains (area);
        glowRepainted = glowRepainted || allowed[3].contains (area);
    }

    EXPECT_TRUE (keyboardRepainted);
    EXPECT_TRUE (glowRepainted);
}
