#include "PluginWindowHost.h"

#include <gtest/gtest.h>

#include <tuple>

// The plug-in's window in a real top-level X window, driven with the display's own pointer and
// keys at the places the embedded layout gives its elements, scaled to the window. Every case
// runs at two window widths. The editor measures drags in layout units, so a drag of d layout
// units moves the pointer d times the window's scale in screen pixels.

namespace
{
using juce::MidiMessage;

class WindowEndToEnd : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (host.desktop.isAvailable()) << "no X display with XTest";
        ASSERT_TRUE (host.layout.isLoaded());

        PluginWindowHost::writeSettings (GetParam(), true);
        ASSERT_TRUE (host.load());
        ASSERT_TRUE (host.openWindow());
        ASSERT_EQ (host.getWindowBounds().getWidth(), GetParam());
    }

    void TearDown() override
    {
        host.closeWindow();
        PluginWindowHost::settingsFile().deleteFile();
    }

    int stateAttribute (const char* name) const
    {
        const auto state = host.pluginState();
        return state != nullptr ? state->getIntAttribute (name, -1000) : -1000;
    }

    /** The transpose as the plug-in's saved state holds it. */
    int transposeInState() const
    {
        const auto state = host.pluginState();
        const auto* parameters = state != nullptr ? state->getChildByName ("Parameters") : nullptr;
        const auto* transpose = parameters != nullptr ? parameters->getChildByAttribute ("id", "transpose") : nullptr;
        return transpose != nullptr ? juce::roundToInt (transpose->getDoubleAttribute ("value")) : -1000;
    }

    bool waitForParameter (const char* name, int value)
    {
        return host.waitFor ([&] { return host.parameterValue (name) == value; });
    }

    bool waitForState (const char* name, int value)
    {
        return host.waitFor ([&] { return stateAttribute (name) == value; });
    }

    /** A layout length on the screen. */
    int screenLength (float designLength) const { return juce::roundToInt (designLength * host.getScale()); }

    PluginWindowHost host;
};

bool contains (const std::vector<int>& notes, int note)
{
    return std::find (notes.begin(), notes.end(), note) != notes.end();
}
} // namespace

TEST_P (WindowEndToEnd, PressingASpeedSwitchesTheAutoWalkOnAtThatSpeed)
{
    ASSERT_EQ (stateAttribute ("autoWalkEnabled"), 0);
    ASSERT_EQ (host.parameterValue ("Auto Walk Speed"), 3);

    host.desktop.click (host.screenPoint ("speed_16th"));

    EXPECT_TRUE (waitForParameter ("Auto Walk Speed", 4));
    EXPECT_TRUE (waitForState ("autoWalkEnabled", 1));
}

TEST_P (WindowEndToEnd, DraggingAlongTheSpeedsEndsAtTheLastOneCrossed)
{
    // Along the row from "1/2" to "1/32", then down off the row before letting go: the last
    // button crossed stays chosen.
    const auto from = host.screenPoint ("speed_half");
    const auto to = host.screenPoint ("speed_32nd");
    host.desktop.movePointer (from);
    host.desktop.setButton (1, true);

    for (int i = 1; i <= 16; ++i)
        host.desktop.movePointer (from + (to - from) * i / 16);

    host.desktop.movePointer (to + juce::Point<int> (0, screenLength (60.0f)));
    host.desktop.setButton (1, false);

    EXPECT_TRUE (waitForParameter ("Auto Walk Speed", 5));
}

TEST_P (WindowEndToEnd, DraggingTheTransposeUpRaisesItASemitonePerTenLayoutUnits)
{
    struct Row
    {
        bool shift;
        float upwards; // layout units
        int change;
    };

    // A semitone per 10 layout units, per 40 with Shift. Each drag is followed by a click on
    // "+", whose +1 shows that the window has handled the drag before the value is read.
    const Row rows[] = { { false, 25.0f, 2 }, { true, 25.0f, 0 }, { true, 85.0f, 2 }, { false, -45.0f, -4 } };
    auto expected = 0;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.shift ? "Shift, " : "") + juce::String (row.upwards) + " up");
        const auto from = host.screenPoint ("transpose_slider");

        host.desktop.setKey ("Shift_L", row.shift);
        host.desktop.drag (from, from - juce::Point<int> (0, screenLength (row.upwards)));
        host.desktop.setKey ("Shift_L", false);
        host.desktop.click (host.screenPoint ("transpose_inc"));

        expected += row.change + 1;
        EXPECT_TRUE (waitForParameter ("Transpose", expected)) << "transpose " << host.parameterValue ("Transpose");
    }
}

TEST_P (WindowEndToEnd, TheMenuLearnsAControllerThatThenDrivesTheTranspose)
{
    const auto readOut = host.layout.boundsOf ("transpose_slider");
    const auto menuArea = juce::Rectangle<float> (readOut.getX(), readOut.getBottom(), 100.0f, 40.0f);
    const auto before = host.grabWindow();
    const auto changed = [&] {
        const auto now = host.grabWindow();
        const auto area = (menuArea * host.getScale()).toNearestInt();

        for (int y = area.getY(); y < area.getBottom(); y += 3)
            for (int x = area.getX(); x < area.getRight(); x += 3)
                if (now.getPixelAt (x, y) != before.getPixelAt (x, y))
                    return true;

        return false;
    };

    host.desktop.click (host.screenPoint ("transpose_slider"), 3);
    ASSERT_TRUE (host.waitFor (changed)) << "no menu opened below the read-out";

    // The first item's row: the menu opens 2 units below the read-out, inside a 4-unit padding,
    // with 24-unit rows.
    host.desktop.click (host.screenPointOfDesign ({ readOut.getCentreX(), readOut.getBottom() + 2.0f + 4.0f + 12.0f }));

    // Controller 74 at 0 is the lowest transpose once learned; it is sent again until then.
    // A change the plug-in makes on its audio thread reaches the edit controller but not the
    // values JUCE's VST3 hosting reports, so the transpose is read from the plug-in's state,
    // and heard: note 60 then plays two octaves lower or higher.
    auto lastSent = juce::uint32();
    EXPECT_TRUE (host.waitFor ([&] {
        if (juce::Time::getMillisecondCounter() - lastSent > 100)
        {
            host.sendMidi (MidiMessage::controllerEvent (1, 74, 0));
            lastSent = juce::Time::getMillisecondCounter();
        }

        return transposeInState() == -24;
    }));
    EXPECT_EQ (stateAttribute ("transposeMidiCC"), 74);

    for (const auto& [value, transpose, heard] : { std::tuple { 0, -24, 36 }, std::tuple { 127, 24, 84 } })
    {
        SCOPED_TRACE ("controller value " + std::to_string (value));
        host.sendMidi (MidiMessage::controllerEvent (1, 74, value));
        EXPECT_TRUE (host.waitFor ([&] { return transposeInState() == transpose; }));

        host.forgetMidiSent();
        host.sendMidi (MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        EXPECT_TRUE (host.waitFor ([&] { return ! host.noteOnsSent().empty(); }));
        EXPECT_EQ (host.noteOnsSent(), std::vector<int> { heard });
        host.sendMidi (MidiMessage::noteOff (1, 60));
    }
}

TEST_P (WindowEndToEnd, KeysOfTheOnScreenKeyboardPlayTheWalk)
{
    // Low on a white key, below the black keys. With Shift the first key stays held as the
    // anchor while the second walks a scale step up from it.
    host.desktop.setKey ("Shift_L", true);
    host.desktop.click (host.screenPoint ("c3", { 0.5f, 0.85f }));
    ASSERT_TRUE (host.waitFor ([&] { return contains (host.noteOnsSent(), 60); })) << "the anchor did not sound";

    host.desktop.click (host.screenPoint ("d3", { 0.5f, 0.85f }));
    EXPECT_TRUE (host.waitFor ([&] { return host.noteOnsSent() == std::vector<int> { 60, 62 } && contains (host.noteOffsSent(), 60); }))
        << "notes on: " << ::testing::PrintToString (host.noteOnsSent());

    host.desktop.setKey ("Shift_L", false);
    EXPECT_TRUE (host.waitFor ([&] { return contains (host.noteOffsSent(), 62); })) << "the chord was not let go";
}

TEST_P (WindowEndToEnd, DraggingARangeHandleMovesThePlayableRange)
{
    struct Row
    {
        const char* attribute;
        const char* key;
        bool rightEdge;
        const char* target;
        int expected;
    };

    // The handles stand on the keyboard's top edge, at the outer edges of the range's first and
    // last keys; the live keyboard stands 42 units above the layout's keys.
    const Row rows[] = { { "keySnapStart", "c2", false, "e2", 52 }, { "keySnapEnd", "b5", true, "a5", 93 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.attribute);
        const auto key = host.layout.boundsOf (row.key);
        const auto handle = host.screenPointOfDesign ({ row.rightEdge ? key.getRight() : key.getX(), key.getY() - 4.0f - 9.5f });

        host.desktop.drag (handle, { host.screenPoint (row.target).x, handle.y });
        EXPECT_TRUE (waitForState (row.attribute, row.expected)) << row.attribute << " " << stateAttribute (row.attribute);
    }
}

TEST_P (WindowEndToEnd, TheCornerResizerStopsAtBothLimitsKeepsTheRatioAndIsRemembered)
{
    const auto corner = [&] { return host.getWindowBounds().getBottomRight() - juce::Point<int> (5, 5); };
    const auto screen = host.desktop.getScreenBounds();

    struct Row
    {
        const char* name;
        std::function<juce::Point<int>()> target;
        std::function<bool (juce::Rectangle<int>)> expected;
    };

    const auto ratioKept = [] (juce::Rectangle<int> r) { return r.getWidth() > 600 && r.getWidth() < 1200 && r.getHeight() == juce::roundToInt ((float) r.getWidth() * 0.5175f); };
    const Row rows[] = {
        { "far right and down", [&] { return screen.getBottomRight() - juce::Point<int> (1, 1); }, [] (auto r) { return r.getWidth() == 1200 && r.getHeight() == 621; } },
        { "150 px in", [&] { return corner() - juce::Point<int> (150, 78); }, ratioKept },
        { "far left and up", [&] { return juce::Point<int> (1, 1); }, [] (auto r) { return r.getWidth() == 600 && r.getHeight() == 310; } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        host.desktop.drag (corner(), row.target(), 24);
        EXPECT_TRUE (host.waitFor ([&] { return row.expected (host.getWindowBounds()); }))
            << "the window ended at " << host.getWindowBounds().toString();
    }

    host.closeWindow();
    EXPECT_EQ (PluginWindowHost::storedWindowWidth(), 600);
}

TEST_P (WindowEndToEnd, TheTestToneSwitchIsRememberedByANewInstance)
{
    // The fixture starts with the test tone on in the machine's settings.
    for (const auto expectedOn : { false, true })
    {
        SCOPED_TRACE (expectedOn ? "switched on again" : "switched off");
        host.desktop.click (host.screenPoint ("test_tone"));
        ASSERT_TRUE (host.waitFor ([&] {
            const auto xml = juce::XmlDocument::parse (PluginWindowHost::settingsFile());
            return xml != nullptr && xml->getChildByName ("Synth") != nullptr
                   && xml->getChildByName ("Synth")->getBoolAttribute ("enabled", ! expectedOn) == expectedOn;
        }));

        ASSERT_TRUE (host.load());
        host.sendMidi (MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        ASSERT_TRUE (host.waitFor ([&] { return contains (host.noteOnsSent(), 60); }));

        if (expectedOn)
        {
            EXPECT_TRUE (host.waitFor ([&] { return host.outputPeak() > 0.01f; }));
        }
        else
        {
            // The note has sounded for a while by the time a few more blocks have gone by.
            const auto played = host.blocksPlayed();
            ASSERT_TRUE (host.waitFor ([&] { return host.blocksPlayed() > played + 20; }));
            EXPECT_EQ (host.outputPeak(), 0.0f);
        }

        host.sendMidi (MidiMessage::noteOff (1, 60));
        ASSERT_TRUE (host.openWindow());
    }
}

TEST_P (WindowEndToEnd, OpeningAndClosingTheWindowOnARunningInstanceLeavesNothingBehind)
{
    host.closeWindow();
    const auto windowsBefore = host.desktop.countTopLevelWindows();

    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE (i);
        ASSERT_TRUE (host.openWindow());
        host.closeWindow();
    }

    EXPECT_EQ (host.desktop.countTopLevelWindows(), windowsBefore);

    // Still playing, and still showing a working window.
    host.forgetMidiSent();
    host.sendMidi (MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    EXPECT_TRUE (host.waitFor ([&] { return contains (host.noteOnsSent(), 60); }));
    ASSERT_TRUE (host.openWindow());
    host.desktop.click (host.screenPoint ("transpose_inc"));
    EXPECT_TRUE (waitForParameter ("Transpose", 1));
}

INSTANTIATE_TEST_SUITE_P (Widths, WindowEndToEnd, ::testing::Values (800, 1200),
                          [] (const ::testing::TestParamInfo<int>& width) { return std::to_string (width.param) + "px"; });
