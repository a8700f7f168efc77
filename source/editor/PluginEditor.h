#pragma once

#include "engine/PluginProcessor.h"
#include "ui/FigmaRenderer.h"
#include "widgets/PianoKeyboard.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

//==============================================================================
/**
    Pitch Rover's window: the designed layout, given its behaviour and kept in step with the
    engine.

    The renderer builds every element of the embedded layout; the editor finds the controls by
    their layout names, writes each gesture straight into the processor (parameters through the
    host-notifying setter, switches and wheel values by assignment, on-screen notes through the
    processor's keyboard state on channel 1) and replaces the layout's keyboard picture with a
    live PianoKeyboard. A 33 ms timer reads everything back from the engine, so the window
    follows the host, a restored project and the walk; each tick re-applies only what changed
    since the last one, so an idle window repaints nothing.

    The window scales the 800 x 414 design uniformly between 600 x 310 and 1200 x 621, and
    remembers the width the user gave it in the machine's settings when it closes.

    Message thread only. The engine's announcement of a changed scale arrives on the audio thread,
    where posting a message would allocate and wait for the queue's lock, so the editor leaves
    it unanswered: every tick compares the scale it shows with the engine's, which also catches
    a scale the host restores without any announcement.
*/
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::Timer,
                     private PluginProcessor::KeyStateListener,
                     private PluginProcessor::MidiLearnListener
{
public:
    /** Builds the window from the embedded layout. */
    explicit PluginEditor (PluginProcessor&);

    /** Builds the window with `loadLayout` in place of FigmaRenderer::loadFromBinaryData(), for
        layouts that are broken or lack elements; a false result leaves the plain background.
    */
    PluginEditor (PluginProcessor&, const std::function<bool (FigmaRenderer&)>& loadLayout);

    ~PluginEditor() override;

    //==============================================================================
    /** The glow behind the test-tone button: one picture, faded through the component's alpha. */
    class GlowComponent : public juce::Component
    {
    public:
        explicit GlowComponent (juce::Image picture);

        void paint (juce::Graphics&) override;

        juce::Image image;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlowComponent)
    };

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    /** One refresh: notes that the window has ticked, then updateDisplays(). */
    void timerCallback() override;

    /** Brings every display in line with the engine, touching only what changed. */
    void updateDisplays();

    /** Lights exactly the speed (0 whole … 5 32nd) or unit (0 straight, 1 dotted, 2 triplet)
        button of an index; any other index leaves the whole group off.
    */
    void setSpeedButtonStates (int speedIndex);
    void setUnitButtonStates (int unitIndex);

    /** Shows the transpose as "+5", "0" or "-12", repainting the read-out only when that differs. */
    void updateTransposeDisplay();

    /** The MIDI note of a layout key name ("c0" is 24, "csharp2" 49, "b5" 95), or -1 when the name
        is not a key: a note letter or sharp followed by nothing but an octave's digits.
    */
    static int nameToMidi (const juce::String& keyName);

    /** The layout, or nullptr when it failed to load. */
    FigmaRenderer* getRenderer() const noexcept { return renderer.get(); }

    /** The live keyboard, or nullptr when the layout has none. */
    PianoKeyboard* getKeyboard() const noexcept { return keyboard.get(); }

    static constexpr int minimumWidth = 600, minimumHeight = 310;
    static constexpr int maximumWidth = 1200, maximumHeight = 621;

    /** The design's height / width, 414 / 800. */
    static constexpr float heightPerWidth = 0.5175f;

private:
    //==============================================================================
    void keyStatesChanged() override;
    void midiLearnCompleted (int controllerNumber) override;

    void wireControls();
    void wireTitle();
    void wireTestTone();
    void wireTranspose();
    void wireWheels();
    void buildKeyboard();
    void buildGlow (FigmaElement& testTone);
    void showMidiLearnMenu (FigmaElement& readout);
    void setTranspose (int semitones);

    /** Speed or unit buttons: a press chooses, a drag along the row chooses what lies under the
        pointer, and the release shows the parameter's value again.
    */
    template <size_t numButtons>
    void wireButtonGroup (std::array<FigmaElement*, numButtons>& buttons, const std::array<const char*, numButtons>& names,
                          FigmaElement* autoWalk, juce::AudioParameterInt* parameter, int (PluginProcessor::*currentIndex)() const noexcept,
                          bool& dragging, void (PluginEditor::*showIndex) (int));

    void syncKeyboard();
    void syncWalkIndicators();
    void updateWheels();
    void updateGlow();

    FigmaElement* findElement (const char* name) const;
    static void setToggleState (FigmaElement* element, bool shouldBeOn);
    static void setParameter (juce::AudioParameterInt* parameter, int value);

    //==============================================================================
    /** What the last refresh gave the keyboard, which starts out showing the same, so that a
        tick with nothing new leaves it alone.
    */
    struct ShownWalk
    {
        std::array<bool, 12> keyStates {};
        std::vector<int> activeKeys;
        int anchorNote = -1, stepKey = -1, stepInterval = 0, cursorNote = -1;
    };

    static constexpr std::array<const char*, 6> speedNames { "speed_whole", "speed_half", "speed_quarter", "speed_8th", "speed_16th", "speed_32nd" };
    static constexpr std::array<const char*, 3> unitNames { "straight", "dotted", "triplet" };

    juce::ComponentBoundsConstrainer sizeLimits;
    PluginProcessor& processorRef;
    std::unique_ptr<FigmaRenderer> renderer;
    std::unique_ptr<PianoKeyboard> keyboard;

    int transposeDragStartY = 0;
    int transposeDragStartValue = 0;
    bool transposeDragging = false;

    std::array<FigmaElement*, speedNames.size()> speedButtons {};
    std::array<FigmaElement*, unitNames.size()> unitButtons {};
    FigmaElement* walkDownIndicator = nullptr;
    FigmaElement* walkUpIndicator = nullptr;
    FigmaElement* transposeReadout = nullptr;
    juce::Slider* modWheel = nullptr;
    juce::Slider* pitchWheel = nullptr;
    bool speedDragging = false, unitDragging = false;

    int lastSpeed = -1;
    int shownTranspose = std::numeric_limits<int>::min();
    int lastUnit = -1;
    bool lastAutoWalk = false, lastModWheelToVel = false, lastSynthLeadMode = false, lastTestTone = false;
    int lastGlowNote = -1;
    float glowLevel = 0.0f;
    std::unique_ptr<GlowComponent> glow;
    int versionLabelTicks = 0;
    std::unique_ptr<juce::Label> versionLabel;
    bool hasTicked = false;

    ShownWalk shown;
    std::vector<int> activeKeysScratch;
    int shownGlowAlpha = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
