#pragma once

#include "engine/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Pitch Rover's window: the three parameters and the engine's switches.

    Every control writes straight into the processor — parameters through their
    host-notifying attachments, switches by atomic assignment — and a timer reads
    the switches back, so the window follows a restored project. Switching the test
    tone stores the choice with this project and as the machine's preference; closing
    the window saves the preferences.
*/
class PluginEditor : public juce::AudioProcessorEditor,
                     private juce::Timer
{
public:
    explicit PluginEditor (PluginProcessor&);
    ~PluginEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;
    void setTestTone (bool shouldBeOn);

    /** A parameter's name beside its control. */
    struct LabelledControl
    {
        juce::Label label;
        juce::Component* control = nullptr;
    };

    PluginProcessor& processorRef;
    juce::LookAndFeel_V4 lookAndFeel;

    juce::Slider transposeSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::ComboBox speedBox, unitBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> transposeAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> speedAttachment, unitAttachment;
    std::array<LabelledControl, 3> parameterRows;

    juce::ToggleButton autoWalkButton { "Auto Walk" };
    juce::ToggleButton synthLeadModeButton { "Synth Lead Mode" };
    juce::ToggleButton modWheelToVelocityButton { "Mod Wheel to Velocity" };
    juce::ToggleButton testToneButton { "Test Tone" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
