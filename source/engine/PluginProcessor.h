#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "AutoWalkClock.h"
#include "BlockOutput.h"
#include "KeySet.h"
#include "SavedState.h"
#include "TestToneSynthesiser.h"
#include "TransportFollower.h"
#include "UserSettings.h"

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

//==============================================================================
/**
    Pitch Rover's audio processor: a MIDI effect that turns the player's keys into
    one melodic line walking through a scale.

    Keys inside the playable range (keySnapStart … keySnapEnd) play: the first one
    held is the anchor, which sounds transposed and snapped to the scale, and every
    further one walks the sounding note up or down the scale by as many scale steps
    as it lies from the anchor. Keys outside the range are silent key-snap keys that
    set the scale. The auto walk steps by itself in time, and a small sine test tone
    can sound the line.

    Threads: the host calls processBlock() on its audio thread and the state calls
    on threads of its own; the editor lives on the message thread. Everything the
    editor reads or writes is atomic, so neither side ever waits for the other; a
    value the editor reads may be one block old.
*/
class PluginProcessor : public juce::AudioProcessor,
                        public juce::MidiKeyboardState::Listener
{
public:
    //==============================================================================
    /** Told when a key-snap key has changed the scale.

        Called synchronously on the audio thread, inside the block callback: an
        implementation must not block or touch the GUI, only post its refresh.
    */
    struct KeyStateListener
    {
        virtual ~KeyStateListener() = default;
        virtual void keyStatesChanged() = 0;
    };

    /** Told on the message thread that a controller was learned to drive the transpose. */
    struct MidiLearnListener
    {
        virtual ~MidiLearnListener() = default;
        virtual void midiLearnCompleted (int controllerNumber) = 0;
    };

    /** What the auto walk is doing. */
    enum class AutoWalkState
    {
        off = 0,   /**< not running */
        armed,     /**< enabled, waiting for an anchor */
        repeating, /**< the anchor alone is held: every tick re-strikes the note */
        walking    /**< a walk key is held: every tick moves by its steps */
    };

    //==============================================================================
    PluginProcessor();
    ~PluginProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Pitch Rover"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    /** True, except in the Standalone app: there JUCE would hand a MIDI effect no audio
        channels at all, and the test tone, the app's only voice, could not be heard.
    */
    bool isMidiEffect() const override { return wrapperType != wrapperType_Standalone; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // The on-screen keyboard's notes reach the engine through the next block, not through these;
    // they only mark that the next block has notes to take from it.
    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override { keyboardStateChanged = true; }
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override { keyboardStateChanged = true; }

    //==============================================================================
    /** The nearest note within 0 … 127 whose pitch class is in the scale; upward wins a tie.
        Returns the clamped note itself when no such note exists.
    */
    int snapToScale (int note) const noexcept;

    /** The nearest note in the scale, which may lie outside 0 … 127; upward wins a tie.
        Returns the note itself when the scale is empty.
    */
    int snapToScaleUnclamped (int note) const noexcept;

    /** The length of one auto-walk step in quarter notes, for a speed (0 whole … 5 32nd)
        and a unit (0 straight, 1 dotted, 2 triplet; anything else counts as straight).
    */
    static double getAutoWalkRatePPQ (int speed, int unit) noexcept;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The rounded values of the three parameters, with the defaults of a missing one. */
    int getTranspose() const noexcept;
    int getAutoWalkSpeed() const noexcept;
    int getAutoWalkUnit() const noexcept;

    AutoWalkState getAutoWalkState() const noexcept { return autoWalkState; }

    //==============================================================================
    /** Message thread only. Once removeKeyStateListener() has returned, the listener is
        never called again.
    */
    void addKeyStateListener (KeyStateListener* listener);
    void removeKeyStateListener (KeyStateListener* listener);

    /** Message thread only. */
    void addMidiLearnListener (MidiLearnListener* listener);
    void removeMidiLearnListener (MidiLearnListener* listener);

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;
    juce::AudioParameterInt* transposeParam = nullptr;
    juce::AudioParameterInt* autoWalkSpeedParam = nullptr;
    juce::AudioParameterInt* autoWalkUnitParam = nullptr;

    //==============================================================================
    // The scale and the playable range, shared with the editor and the on-screen keyboard.

    /** Which pitch classes (0 = C … 11 = B) the walk may land on. */
    std::array<std::atomic<bool>, 12> keyStates;

    /** The velocity of the key-snap key that last enabled each pitch class; kept with the
        saved state for the project's sake, nothing plays it.
    */
    std::array<std::atomic<int>, 12> keySnapVelocity;

    std::atomic<int> keySnapStart { 48 };
    std::atomic<int> keySnapEnd { 95 };

    /** While set, the first key of a new key-snap chord adds to the scale instead of replacing it. */
    std::atomic<bool> keySnapAdditive { false };

    //==============================================================================
    // Engine settings: written by the editor or a restored state, read by the audio thread.

    /** 1: a note ends when the key that produced it is released; 0: only when no playable key
        is held any more.
    */
    std::atomic<int> releaseMode { 1 };
    std::atomic<bool> overlapNotes { true };
    std::atomic<bool> pedalHoldsAnchor { false };
    std::atomic<bool> autoWalkEnabled { false };
    std::atomic<bool> modWheelToVel { false };
    std::atomic<bool> synthEnabled { true };

    /** Set when synthEnabled was chosen for this instance (editor or saved state); only then
        is it saved with the project.
    */
    std::atomic<bool> synthEnabledFromSession { false };

    /** The controller that drives the transpose, or -1. */
    std::atomic<int> transposeMidiCC { -1 };
    std::atomic<bool> midiLearnArmed { false };

    //==============================================================================
    // The walk as the editor shows it, written by the audio thread.

    std::atomic<int> currentNote { -1 }; /**< the output note the walk stands on, or -1 */
    std::atomic<int> displayNote { -1 }; /**< the note most recently started, or -1 */
    std::atomic<int> anchorNote { -1 };  /**< the anchor as played, or -1 */
    std::atomic<int> stepKey { -1 };     /**< the latest walk key, transposed, or -1 */
    std::atomic<int> stepInterval { 0 }; /**< semitones from the anchor to stepKey */

    /** Held playable keys as transposed keys and held key-snap keys as note numbers. */
    KeySet activeKeys;

    std::atomic<int> modWheelValue { 0 };
    std::atomic<int> pitchWheelValue { 8192 };
    std::atomic<bool> pitchWheelFromEditor { false };

    //==============================================================================
    /** The on-screen keyboard plays into this; the next block takes its notes. */
    juce::MidiKeyboardState keyboardState;

    /** Set on every note the keyboard state queues or takes in: while it stays clear and a
        block brings no events, that block has nothing to merge or follow.
    */
    std::atomic<bool> keyboardStateChanged { true };

    /** The test tone: one SineSound and 16 SineVoices. */
    TestToneSynthesiser synth;

    UserSettings userSettings;

private:
    //==============================================================================
    struct DeferredNoteOff
    {
        int channel = 1;
        int note = -1;
        int offset = -1;
    };

    static constexpr int maxDeferredNoteOffs = 32;
    static constexpr int maxHeldKeyOrder = 512;
    static constexpr int walkGuardLow = -24;
    static constexpr int walkGuardHigh = 151;

    //==============================================================================
    // The steps of one block, in the order they run.
    void deliverPostponedKeyStateChange();
    void silenceTestToneWhenSwitchedOff();
    juce::Optional<juce::AudioPlayHead::PositionInfo> readTransport (int numSamples);
    void resetOnTransposeOrTransportStart (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position);
    void mergeOnScreenKeyboard (juce::MidiBuffer& midiMessages, int numSamples);
    void sendDeferredNoteOffs (int numSamples);
    void handleControllers (const juce::MidiBuffer& midiMessages);
    void handleEvents (const juce::MidiBuffer& midiMessages, int numSamples);
    void runAutoWalk (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position, int numSamples);
    void renderTestTone (juce::AudioBuffer<float>& buffer);

    //==============================================================================
    void resetEngine();
    void pressKeySnapKey (int note, int velocity);
    void releaseKeySnapKey (int note);
    void pressAnchor (int note, int key, int velocity, int channel, int sample);
    void pressWalkKey (int note, int key, int velocity, int channel, int sample, int numSamples);
    void releasePlayableKey (int note, int key, int sample);
    void releasePedal (int sample);
    void forgetHeldKeys();
    void letGoOfKey (int key);

    int countScaleSteps (int note, int key) const noexcept;
    int walkScaleSteps (int position, int steps) const noexcept;
    int oldestHeldKey() const noexcept;
    int newestHeldKey() const noexcept;
    bool isPlayable (int note) const noexcept;
    bool isInScale (int note) const noexcept;

    //==============================================================================
    // Auto walk.
    void resetAutoWalk();
    void startAutoWalkOnAnchor (int velocity, int channel, int note, int sample);
    void restartTickCount (int sample);
    void handAutoWalkWalkKey (int steps, int velocity, int channel);
    void continueAutoWalkAfterManualStep (int steps, int velocity, int channel, int note, int sample);
    void releaseAutoWalk (int keysLeft, int sample);
    int getStepsPerTick() const noexcept;
    void tick (int offset, int stepsPerTick, int numSamples);

    //==============================================================================
    // Output.
    void addNoteOn (int channel, int note, int velocity, int sample);
    void addNoteOff (int channel, int note, int sample);
    void addAllNotesOff (int channel, int sample);
    void endNoteAfterOverlap (int channel, int note, int sample, int numSamples);
    void releaseSoundingNote (int sample);

    //==============================================================================
    // Saved state.
    SavedState::Settings getSettings() const;

    void notifyKeyStatesChanged();
    void postMidiLearnCompleted (int controllerNumber);
    void setParameterIfChanged (juce::AudioParameterInt* parameter, int newValue);

    //==============================================================================
    // The walk: audio thread only.
    KeySet heldKeys;
    std::vector<int> heldKeyOrder;
    KeySet keySnapHeld;
    int anchorKey = -1;
    int walkPosition = 60;
    int soundingNote = -1;
    int soundingChannel = 1;
    int soundingKey = -1;
    int overlapSamples = 32;
    bool pedalDown = false;
    int pedalHeldNote = -1;
    int lastTranspose = 0;
    bool wasPlaying = false;

    /** Note-offs that the legato overlap pushed into the next block; none is ever dropped. */
    std::array<DeferredNoteOff, maxDeferredNoteOffs> pendingNoteOffs;
    int numPendingNoteOffs = 0;

    /** Whether the test tone is on for this block; until the block reads the setting, whether
        it was on for the previous one.
    */
    bool testToneWasOn = false;

    /** The block's output, kept between blocks so that its storage is reused. */
    juce::MidiBuffer out;

    /** Collects the block's output as it is made; passed-through events point into the
        host's buffer until it is written into out.
    */
    BlockOutput blockOutput;
    juce::MidiBuffer noMidiForTestTone;

    //==============================================================================
    // Auto walk: audio thread only.
    AutoWalkState autoWalkState = AutoWalkState::off;
    bool autoWalkOnThisBlock = false;
    int autoWalkSteps = 0;
    int autoWalkNote = -1;
    int autoWalkNoteChannel = 1;
    int autoWalkChannel = 1;
    int autoWalkVelocity = 100;
    AutoWalkClock autoWalkClock;

    TransportFollower transportFollower;

    SavedState savedState;

    //==============================================================================
    juce::ListenerList<KeyStateListener> keyStateListeners;
    juce::ListenerList<MidiLearnListener> midiLearnListeners;

    /** Held by the message thread while it changes keyStateListeners; the audio thread only
        tries it and, when it is busy, passes the news on at the next block.
    */
    std::mutex keyStateListenersLock;
    bool keyStateChangePostponed = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
