#pragma once

#include "engine/PluginProcessor.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

//==============================================================================
/** One MIDI message at an absolute sample time, counted from the first sample the
    fixture played.
*/
struct TimedMidi
{
    juce::int64 time = 0;
    juce::MidiMessage message;
};

using TimedMidiList = std::vector<TimedMidi>;

juce::MidiMessage noteOn (int note, int velocity = 100, int channel = 1);
juce::MidiMessage noteOff (int note, int channel = 1);
juce::MidiMessage controller (int number, int value, int channel = 1);
juce::MidiMessage pitchWheel (int value, int channel = 1);

/** A message as one short line, so that a whole output reads at a glance in a failure:
    "@0 on 1:60 v100", "@88 off 1:60", "@0 cc 1:123=0", "@40 pb 1:8192".
    The time comes first, then the kind, the channel and the data. A message whose size
    doesn't fit its status byte gets its byte count appended ("[2 bytes]").
*/
std::string describe (const TimedMidi& event);
std::vector<std::string> describe (const TimedMidiList& events);

/** The note-ons of a list (status 0x9n with velocity above 0), optionally of one note only. */
TimedMidiList noteOnsIn (const TimedMidiList& events, int note = -1);

//==============================================================================
/**
    A host transport for the processor to read.

    It answers like a host that either has no transport information at all, is stopped,
    or plays from a quarter-note position at a tempo. While playing, the fixture moves
    it on after every block, so positions follow the samples played without drifting.
    Detaching it from the processor (ProcessorFixture::detachPlayHead) models a host
    that offers no play head.
*/
class PlayHeadStub : public juce::AudioPlayHead
{
public:
    PlayHeadStub() = default;

    juce::Optional<PositionInfo> getPosition() const override;

    /** The host answers with no position at all. */
    void reportNoPosition();

    /** The host reports a stopped transport standing at a position. */
    void stop (double ppqPosition = 0.0, double bpm = 120.0);

    /** The host plays from a position at a tempo; also a locate while playing. */
    void play (double ppqPosition, double bpm = 120.0);

    /** While set, positions leave out the tempo (the transport still moves at its tempo). */
    void setReportsTempo (bool shouldReportTempo) noexcept { reportsTempo = shouldReportTempo; }

    /** While set, positions leave out the quarter-note position. */
    void setReportsPpq (bool shouldReportPpq) noexcept { reportsPpq = shouldReportPpq; }

    /** Moves a playing transport on by a block. */
    void advance (int numSamples, double sampleRate) noexcept;

    bool reportsPosition() const noexcept { return hasPosition; }
    bool isPlaying() const noexcept { return playing; }
    double getPpqPosition() const noexcept { return ppq; }
    double getBpm() const noexcept { return tempo; }

private:
    bool hasPosition = false;
    bool playing = false;
    bool reportsTempo = true;
    bool reportsPpq = true;
    double ppq = 0.0;
    double tempo = 120.0;
    double ppqAtPlayStart = 0.0;
    juce::int64 samplesSincePlayStart = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayHeadStub)
};

//==============================================================================
/**
    Owns a PluginProcessor prepared at 44.1 kHz and plays blocks into it, so that a test
    reads as events in, events out, each at an absolute sample time.

    Input events carry absolute times; play() cuts the time span into blocks (cycling
    through blockSizes), puts each event into its block at the right sample and collects
    what the processor hands back, with the block's start added to every position.
    Everything that comes out is also appended to `output`, and with recordAudio set the
    audio of both output channels is appended to `audio`.

    The processor starts with the stub play head attached but reporting no position.

    For tests that watch processBlock itself (allocations, timing of callbacks), the two
    hooks run immediately before and after each processBlock call, with the block's
    buffers already filled.
*/
class ProcessorFixture
{
public:
    explicit ProcessorFixture (int blockSize = 512);
    ~ProcessorFixture();

    //==============================================================================
    /** Plays numSamples samples from now() on, with input events at absolute times within
        that span, and returns what came out during it.
    */
    TimedMidiList play (const TimedMidiList& input, juce::int64 numSamples);

    /** Plays numSamples samples with no input. */
    TimedMidiList play (juce::int64 numSamples) { return play ({}, numSamples); }

    /** Plays exactly one block of numSamples samples, whatever blockSizes says. */
    TimedMidiList playBlock (const TimedMidiList& input, int numSamples);

    /** The absolute time of the next block's first sample. */
    juce::int64 now() const noexcept { return samplesPlayed; }

    /** Calls prepareToPlay again, as a host does when its sample rate changes. */
    void prepare (double newSampleRate, int maximumBlockSize = 512);

    double getSampleRate() const noexcept { return sampleRate; }

    //==============================================================================
    void detachPlayHead();
    void attachPlayHead();

    /** Enables exactly the given pitch classes (0 = C … 11 = B). */
    void setScale (std::initializer_list<int> pitchClasses);

    /** The enabled pitch classes, ascending. */
    std::vector<int> getScale() const;

    /** Sets an integer parameter the way the editor does. */
    static void setParameter (juce::AudioParameterInt& parameter, int value);

    void setTranspose (int semitones);
    void setAutoWalkRate (int speed, int unit);

    /** The keys the editor would show lit. */
    std::vector<int> getActiveKeys() const;

    //==============================================================================
    /** Runs the message thread's queue until the condition holds or the time is up;
        returns the condition. Call from the message thread (the test's main thread).
    */
    static bool dispatchMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 2000);

    //==============================================================================
    PluginProcessor processor;
    PlayHeadStub playHead;

    /** Block lengths used by play(), cycled; the last block of a span is cut short to end it. */
    std::vector<int> blockSizes;

    TimedMidiList output;

    bool recordAudio = false;
    std::array<std::vector<float>, 2> audio;

    /** Run right before and right after every processBlock call. */
    std::function<void (ProcessorFixture&, juce::AudioBuffer<float>&, juce::MidiBuffer&)> onBeforeProcessBlock, onAfterProcessBlock;

private:
    void ensureBufferSize (int numSamples);

    double sampleRate = 44100.0;
    juce::int64 samplesPlayed = 0;
    size_t nextBlockSizeIndex = 0;
    juce::AudioBuffer<float> audioBuffer;
    juce::MidiBuffer midiBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorFixture)
};
