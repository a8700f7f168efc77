#include "PluginEditor.h"

namespace
{
const juce::Colour background { 0xff1a1a2e };
const juce::Colour title { 0xfff1ffcc };
const juce::Colour accent { 0xff64c8ff };

void addChoices (juce::ComboBox& box, const juce::AudioParameterInt& parameter)
{
    const juce::AudioProcessorParameter& asParameter = parameter;

    // One item per value in order, so that the attachment's item index is the value's offset.
    for (auto value = parameter.getRange().getStart(); value <= parameter.getRange().getEnd(); ++value)
        box.addItem (asParameter.getText (parameter.convertTo0to1 ((float) value), 0), value - parameter.getRange().getStart() + 1);
}
} // namespace

PluginEditor::PluginEditor (PluginProcessor& p) : AudioProcessorEditor (p), processorRef (p)
{
    lookAndFeel.setColour (juce::ToggleButton::textColourId, title);
    lookAndFeel.setColour (juce::ToggleButton::tickColourId, accent);
    lookAndFeel.setColour (juce::Label::textColourId, title);
    lookAndFeel.setColour (juce::Slider::thumbColourId, accent);
    setLookAndFeel (&lookAndFeel);

    if (auto* transpose = p.transposeParam)
    {
        transposeSlider.setTextValueSuffix (" st");
        transposeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (p.parameters, transpose->getParameterID(), transposeSlider);
    }

    if (auto* speed = p.autoWalkSpeedParam)
    {
        addChoices (speedBox, *speed);
        speedAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (p.parameters, speed->getParameterID(), speedBox);
    }

    if (auto* unit = p.autoWalkUnitParam)
    {
        addChoices (unitBox, *unit);
        unitAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (p.parameters, unit->getParameterID(), unitBox);
    }

    const std::pair<const char*, juce::Component*> rows[] { { "Transpose", &transposeSlider }, { "Auto Walk Speed", &speedBox }, { "Auto Walk Unit", &unitBox } };

    for (size_t i = 0; i < parameterRows.size(); ++i)
    {
        parameterRows[i].label.setText (rows[i].first, juce::dontSendNotification);
        parameterRows[i].control = rows[i].second;
        addAndMakeVisible (parameterRows[i].label);
        addAndMakeVisible (*parameterRows[i].control);
    }

    autoWalkButton.onClick = [this] { processorRef.autoWalkEnabled = autoWalkButton.getToggleState(); };
    synthLeadModeButton.onClick = [this] { processorRef.releaseMode = synthLeadModeButton.getToggleState() ? 0 : 1; };
    modWheelToVelocityButton.onClick = [this] { processorRef.modWheelToVel = modWheelToVelocityButton.getToggleState(); };
    testToneButton.onClick = [this] { setTestTone (testToneButton.getToggleState()); };

    for (auto* button : { &autoWalkButton, &synthLeadModeButton, &modWheelToVelocityButton, &testToneButton })
        addAndMakeVisible (button);

    // An Audio Unit MIDI effect has no audio path, so there is no test tone to switch.
    testToneButton.setVisible (! (p.wrapperType == juce::AudioProcessor::wrapperType_AudioUnit && p.isMidiEffect()));

    timerCallback();
    startTimer (33);
    setSize (460, 226);
}

PluginEditor::~PluginEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
    processorRef.userSettings.save();
}

void PluginEditor::setTestTone (bool shouldBeOn)
{
    processorRef.synthEnabled = shouldBeOn;
    processorRef.synthEnabledFromSession = true;
    processorRef.userSettings.synthEnabled = shouldBeOn;
    processorRef.userSettings.save();
}

void PluginEditor::timerCallback()
{
    autoWalkButton.setToggleState (processorRef.autoWalkEnabled, juce::dontSendNotification);
    synthLeadModeButton.setToggleState (processorRef.releaseMode == 0, juce::dontSendNotification);
    modWheelToVelocityButton.setToggleState (processorRef.modWheelToVel, juce::dontSendNotification);
    testToneButton.setToggleState (processorRef.synthEnabled, juce::dontSendNotification);
}

void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (background);
    g.setColour (title);
    g.setFont (juce::Font (22.0f, juce::Font::bold));
    g.drawText ("PITCH ROVER", getLocalBounds().removeFromTop (44), juce::Justification::centred);
}

void PluginEditor::resized()
{
    auto area = getLocalBounds().reduced (16);
    area.removeFromTop (32);

    for (auto& row : parameterRows)
    {
        auto line = area.removeFromTop (32);
        row.label.setBounds (line.removeFromLeft (140));
        row.control->setBounds (line.reduced (0, 3));
    }

    area.removeFromTop (10);
    auto toggles = area.removeFromTop (28);
    autoWalkButton.setBounds (toggles.removeFromLeft (toggles.getWidth() / 2));
    synthLeadModeButton.setBounds (toggles);

    toggles = area.removeFromTop (28);
    modWheelToVelocityButton.setBounds (toggles.removeFromLeft (toggles.getWidth() / 2));
    testToneButton.setBounds (toggles);
}
