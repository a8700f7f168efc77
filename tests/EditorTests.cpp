/*
 * Drives the window's toggle buttons, found by their text among the editor's direct children, with
 * clicks delivered through the message loop. Each test checks that the processor follows them,
 * that the test tone and the window width reach the settings file, and that a restored project
 * reaches a toggle. Each test builds its own processor and editor, and the fixture deletes the
 * default settings file afterwards.
 */
#include "ProcessorFixture.h"
#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

namespace
{
juce::ToggleButton* findToggle (juce::Component& editor, const juce::String& text)
{
    for (auto* child : editor.getChildren())
        if (auto* button = dynamic_cast<juce::ToggleButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

/** Clicks a button the way the mouse does, and lets the click arrive. */
void click (juce::ToggleButton& button)
{
    const auto before = button.getToggleState();
    // triggerClick posts the click instead of handling it at once, so messages are dispatched
    // until the state flips.
    button.triggerClick();
    ProcessorFixture::dispatchMessagesUntil ([&] { return button.getToggleState() != before; });
}

std::unique_ptr<juce::XmlElement> readSettingsFile (const PluginProcessor& processor)
{
    // Null when the file is missing or is not valid XML.
    return juce::XmlDocument::parse (processor.userSettings.file);
}

/** The window saves the machine's preferences; later tests must not find them changed. */
class Editor : public ::testing::Test
{
protected:
    void TearDown() override { UserSettings::getDefaultFile().deleteFile(); }
};
} // namespace

TEST_F (Editor, SwitchesWriteIntoTheEngine)
{
    PluginProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    struct Case
    {
        const char* button;
        std::function<bool()> engineIsOn;
    };

    const Case cases[] = {
        { "Auto Walk", [&] { return processor.autoWalkEnabled.load(); } },
        { "Synth Lead Mode", [&] { return processor.releaseMode == 0; } },
        { "Mod Wheel to Velocity", [&] { return processor.modWheelToVel.load(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        auto* button = findToggle (*editor, c.button);
        ASSERT_NE (button, nullptr);

        // Two clicks must flip the engine and then bring back its starting value, whatever that
        // value was.
        const auto wasOn = c.engineIsOn();
        click (*button);
        EXPECT_NE (c.engineIsOn(), wasOn);
        click (*button);
        EXPECT_EQ (c.engineIsOn(), wasOn);
    }
}

TEST_F (Editor, TheTestToneSwitchIsKeptWithTheProjectAndSavedAsThePreferenceAtOnce)
{
    PluginProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* testTone = findToggle (*editor, "Test Tone");
    ASSERT_NE (testTone, nullptr);
    ASSERT_TRUE (processor.synthEnabled.load());

    click (*testTone);

    EXPECT_FALSE (processor.synthEnabled.load());
    // The switch marks the value as the session's own. It also writes enabled as 0 under Synth in
    // the settings file at once, without the window closing.
    EXPECT_TRUE (processor.synthEnabledFromSession.load());

    const auto saved = readSettingsFile (processor);
    ASSERT_NE (saved, nullptr);
    ASSERT_NE (saved->getChildByName ("Synth"), nullptr);
    EXPECT_EQ (saved->getChildByName ("Synth")->getStringAttribute ("enabled"), "0");
}

TEST_F (Editor, ClosingTheWindowSavesThePreferences)
{
    PluginProcessor processor;
    // Deleting the file first means any file found afterwards can only come from closing the
    // window.
    processor.userSettings.file.deleteFile();

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    processor.userSettings.windowWidth = 1000;
    editor.reset();

    const auto saved = readSettingsFile (processor);
    ASSERT_NE (saved, nullptr);
    ASSERT_NE (saved->getChildByName ("WindowSize"), nullptr);
    EXPECT_EQ (saved->getChildByName ("WindowSize")->getIntAttribute ("width"), 1000);
}

TEST_F (Editor, TheWindowFollowsARestoredProject)
{
    PluginProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* autoWalk = findToggle (*editor, "Auto Walk");
    ASSERT_NE (autoWalk, nullptr);

    processor.autoWalkEnabled = true;

    // The toggle follows the engine on the window's own refresh rather than at once, so this waits
    // and checks that the toggle turned on before the wait ran out.
    EXPECT_TRUE (ProcessorFixture::dispatchMessagesUntil ([&] { return autoWalk->getToggleState(); }));
}
