/*
 * Tests of the pitch-rover MIDI-effect processor using GoogleTest and ProcessorFixture. They cover
 * its fixed host answers, bus layouts and audio pass-through, its parameters and their texts, its
 * starting state, the note overlap set by prepare, resets on transport start or transpose change,
 * on-screen keys, learned controllers and key-state listeners. Each test builds its own fixture
 * and feeds it MIDI as (sample position, message) pairs through play. Positions run on across
 * blocks, so a second 512-sample block starts at 512. Output is checked as describe lines such as
 * "@0 on 1:60 v100" (position, kind, channel:note, velocity).
 */
#include "ProcessorFixture.h"
#include "engine/SineSound.h"
#include "engine/SineVoice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using Lines = std::vector<std::string>;

//==============================================================================
TEST (ProcessorCore, FixedAnswersOfAMidiEffect)
{
    ProcessorFixture rover;
    auto& p = rover.processor;

    EXPECT_EQ (p.getName(), "Pitch Rover");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());
    EXPECT_TRUE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), juce::String());

    // Program calls are ignored: there is a single unnamed program, so asking for program 3 or
    // renaming program 0 changes nothing.
    p.setCurrentProgram (3);
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), juce::String());

    using Set = juce::AudioChannelSet;
    // The four layouts cover output only, mono to mono, a disabled output and a disabled input
    // with surround sets, and each is accepted.
    juce::AudioProcessor::BusesLayout layouts[4];
    layouts[0].outputBuses.add (Set::stereo());
    layouts[1].inputBuses.add (Set::mono());
    layouts[1].outputBuses.add (Set::mono());
    layouts[2].inputBuses.add (Set::create5point1());
    layouts[2].outputBuses.add (Set::disabled());
    layouts[3].inputBuses.add (Set::disabled());
    layouts[3].outputBuses.add (Set::create7point1());

    for (const auto& layout : layouts)
        EXPECT_TRUE (p.isBusesLayoutSupported (layout));
}

TEST (ProcessorCore, StereoOutputAndAnInputThatStartsDisabled)
{
    ProcessorFixture rover;
    auto& p = rover.processor;

    // One bus on each side; the input bus has a stereo default layout but starts disabled.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);

    const auto* input = p.getBus (true, 0);
    EXPECT_EQ (input->getName(), "Input");
    EXPECT_EQ (input->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_FALSE (input->isEnabledByDefault());
    EXPECT_FALSE (input->isEnabled());

    const auto* output = p.getBus (false, 0);
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_EQ (output->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (output->isEnabledByDefault());
    EXPECT_EQ (output->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

// With the synth off, each output channel that has a matching input channel keeps its input
// samples, and every other output channel is zeroed.
TEST (ProcessorCore, AudioOnInputChannelsPassesAndTheRestIsCleared)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        const char* name;
        Set input;
        float expectedLeft, expectedRight;
    };

    // clang-format off
    const Case cases[] = {
        { "no input: both outputs silenced", Set::disabled(), 0.0f, 0.0f },
        { "mono input: the left passes, the right is silenced", Set::mono(), 0.25f, 0.0f },
        { "stereo input: both pass", Set::stereo(), 0.25f, 0.25f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorFixture rover;
        // Disabling the synth keeps any synth output out of the magnitudes measured below.
        rover.processor.synthEnabled = false;

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (Set::stereo());
        // The layout is applied before prepare, so the block is processed with that layout's input
        // channel count.
        ASSERT_TRUE (rover.processor.setBusesLayout (layout));
        rover.prepare (44100.0);

        juce::AudioBuffer<float> buffer (2, 256);

        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.25f, 256);

        juce::MidiBuffer midi;
        rover.processor.processBlock (buffer, midi);

        // Exact equality holds because passed samples stay at 0.25 and cleared channels are
        // exactly zero; with mono input only channel 0 has a source.
        EXPECT_EQ (buffer.getMagnitude (0, 0, 256), c.expectedLeft);
        EXPECT_EQ (buffer.getMagnitude (1, 0, 256), c.expectedRight);
    }
}

//==============================================================================
TEST (ProcessorCore, ParametersInTheirOrderWithRangesDefaultsAndLabels)
{
    struct Expected
    {
        const char* id;
        const char* name;
        int minimum, maximum, defaultValue;
        const char* label;
    };

    // clang-format off
    const Expected expected[] = {
        { "transpose", "Transpose", -24, 24, 0, "st" },
        { "autoWalkSpeed", "Auto Walk Speed", 0, 5, 3, "" },
        { "autoWalkUnit", "Auto Walk Unit", 0, 2, 0, "" },
    };
    // clang-format on

    ProcessorFixture rover;
    auto& p = rover.processor;
    // The host list must keep the order transpose, auto walk speed, auto walk unit.
    const auto& parameters = p.getParameters();

    EXPECT_EQ (p.parameters.state.getType().toString(), "Parameters");
    ASSERT_EQ (parameters.size(), 3);

    // The processor's typed pointers must be the same objects as the host list entries and the
    // tree lookups by ID.
    juce::AudioParameterInt* typedPointers[] = { p.transposeParam, p.autoWalkSpeedParam, p.autoWalkUnitParam };

    for (int i = 0; i < 3; ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);

        auto* parameter = dynamic_cast<juce::AudioParameterInt*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter, typedPointers[i]);
        EXPECT_EQ (parameter, p.parameters.getParameter (e.id));
        EXPECT_EQ (parameter->getParameterID(), e.id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (100), e.name);
        EXPECT_EQ (parameter->getLabel(), e.label);
        EXPECT_EQ (parameter->getRange().getStart(), e.minimum);
        EXPECT_EQ (parameter->getRange().getEnd(), e.maximum);
        EXPECT_EQ (parameter->get(), e.defaultValue);
        // The normalised default converts back to the integer default; for example, speed's
        // default of 3 must come back as 3.0.
        EXPECT_EQ (parameter->convertFrom0to1 (parameters[i]->getDefaultValue()), (float) e.defaultValue);
    }
}

// Each value's text must turn into the text expected, and that text must parse back to the value.
// Transpose gets a sign only above zero ("+5", "0", "-5"). Speed indices 0 to 5 read Whole through
// 32nd. Unit indices 0 to 2 read Straight, Dotted and Triplet.
TEST (ProcessorCore, ParameterValueTextsBothWays)
{
    struct Case
    {
        int parameterIndex;
        int value;
        const char* text;
    };

    // clang-format off
    const Case cases[] = {
        { 0, -24, "-24" }, { 0, -5, "-5" }, { 0, -3, "-3" }, { 0, 0, "0" }, { 0, 5, "+5" }, { 0, 7, "+7" }, { 0, 24, "+24" },
        { 1, 0, "Whole" }, { 1, 1, "Half" }, { 1, 2, "Quarter" }, { 1, 3, "8th" }, { 1, 4, "16th" }, { 1, 5, "32nd" },
        { 2, 0, "Straight" }, { 2, 1, "Dotted" }, { 2, 2, "Triplet" },
    };
    // clang-format on

    ProcessorFixture rover;
    const auto& parameters = rover.processor.getParameters();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto* parameter = parameters[c.parameterIndex];
        auto* intParameter = dynamic_cast<juce::AudioParameterInt*> (parameter);
        ASSERT_NE (intParameter, nullptr);

        // Value to normalised to text: convertTo0to1 maps the integer into the parameter's 0 to 1
        // range before getText.
        EXPECT_EQ (parameter->getText (intParameter->convertTo0to1 ((float) c.value), 100), c.text);
        // Text to normalised to value, rounded because convertFrom0to1 returns a float.
        EXPECT_EQ (juce::roundToInt (intParameter->convertFrom0to1 (parameter->getValueForText (c.text))), c.value);
    }
}

//==============================================================================
TEST (ProcessorCore, StartsWithCMajorTheDefaultRangeAndAnIdleWalk)
{
    ProcessorFixture rover;
    auto& p = rover.processor;

    // Pitch classes of C major: C D E F G A B.
    EXPECT_EQ (rover.getScale(), (std::vector<int> { 0, 2, 4, 5, 7, 9, 11 }));

    for (const auto& velocity : p.keySnapVelocity)
        EXPECT_EQ (velocity.load(), 64);

    // The key-snap range spans notes 48 to 95.
    EXPECT_EQ (p.keySnapStart.load(), 48);
    EXPECT_EQ (p.keySnapEnd.load(), 95);
    EXPECT_FALSE (p.keySnapAdditive.load());
    EXPECT_EQ (p.releaseMode.load(), 1);
    EXPECT_TRUE (p.overlapNotes.load());
    EXPECT_FALSE (p.pedalHoldsAnchor.load());
    EXPECT_FALSE (p.autoWalkEnabled.load());
    EXPECT_FALSE (p.modWheelToVel.load());
    // The synth switch starts from the stored user setting, not from a session.
    EXPECT_EQ (p.synthEnabled.load(), p.userSettings.synthEnabled);
    EXPECT_FALSE (p.synthEnabledFromSession.load());
    EXPECT_EQ (p.transposeMidiCC.load(), -1);
    EXPECT_FALSE (p.midiLearnArmed.load());

    EXPECT_EQ (p.currentNote.load(), -1);
    EXPECT_EQ (p.displayNote.load(), -1);
    EXPECT_EQ (p.anchorNote.load(), -1);
    EXPECT_EQ (p.stepKey.load(), -1);
    EXPECT_EQ (p.stepInterval.load(), 0);
    EXPECT_TRUE (p.activeKeys.isEmpty());
    EXPECT_EQ (p.modWheelValue.load(), 0);
    // 8192 is the centre of the 14-bit pitch-wheel range.
    EXPECT_EQ (p.pitchWheelValue.load(), 8192);
    EXPECT_FALSE (p.pitchWheelFromEditor.load());
    EXPECT_EQ (p.getAutoWalkState(), PluginProcessor::AutoWalkState::off);

    // One SineSound feeds 16 SineVoice voices.
    ASSERT_EQ (p.synth.getNumSounds(), 1);
    EXPECT_NE (dynamic_cast<SineSound*> (p.synth.getSound (0).get()), nullptr);
    ASSERT_EQ (p.synth.getNumVoices(), 16);

    for (int i = 0; i < 16; ++i)
        EXPECT_NE (dynamic_cast<SineVoice*> (p.synth.getVoice (i)), nullptr);
}

// The overlap is sampleRate times 0.002, rounded, and never less than 1. For example, 44100 Hz
// gives 88.2, so 88 samples. 100 Hz gives 0.2, which rounds to 0 and is raised to 1. 400 Hz gives
// 0.8, so 1.
TEST (ProcessorCore, PrepareToPlaySetsATwoMillisecondOverlap)
{
    struct Case
    {
        double sampleRate;
        int overlap;
    };

    // Halves go to the even neighbour: 1.5 → 2, 2.5 → 2.
    const Case cases[] = { { 44100.0, 88 }, { 48000.0, 96 }, { 22050.0, 44 }, { 96000.0, 192 }, { 750.0, 2 }, { 1250.0, 2 }, { 400.0, 1 }, { 100.0, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        ProcessorFixture rover;
        rover.prepare (c.sampleRate, 1024);

        EXPECT_EQ (rover.processor.synth.getSampleRate(), c.sampleRate);

        // Note 62 arrives while 60 sounds, so 60's off is delayed by the overlap: at 44100 Hz that
        // is 10 + 88 = 98.
        const auto out = rover.play ({ { 0, noteOn (60) }, { 10, noteOn (62) } }, 1024);
        EXPECT_EQ (describe (out), (Lines { "@0 on 1:60 v100", "@10 on 1:62 v100", "@" + std::to_string (10 + c.overlap) + " off 1:60" }));
    }
}

// A second prepare recomputes the overlap but keeps the sounding note. At 48000 Hz, 60 is released
// 96 samples after 62 starts: 600 + 96 = 696.
TEST (ProcessorCore, PrepareToPlayInTheMiddleOfAWalkKeepsTheWalk)
{
    ProcessorFixture rover;
    rover.play ({ { 0, noteOn (60) } }, 512);

    rover.prepare (48000.0);

    EXPECT_EQ (describe (rover.play ({ { 600, noteOn (62) } }, 512)), (Lines { "@600 on 1:62 v100", "@696 off 1:60" }));
}

//==============================================================================
TEST (ProcessorCore, ResetsWhenTheTransportStartsAndOnlyThen)
{
    // none means the play head reports no position; detached means no play head is attached for
    // that block.
    enum Transport
    {
        none,
        stopped,
        playing,
        detached
    };

    struct Case
    {
        const char* name;
        std::vector<Transport> blocks;
        std::vector<int> resetBlocks;
    };

    // clang-format off
    const Case cases[] = {
        { "playing from the first block", { playing, playing, playing }, { 0 } },
        { "stopped, then playing", { stopped, stopped, playing, playing }, { 2 } },
        { "stop and play again", { playing, stopped, playing }, { 0, 2 } },
        { "a block without a position counts as stopped", { playing, none, playing }, { 0, 2 } },
        { "without a play head nothing changes", { playing, detached, playing }, { 0 } },
        { "a start is noticed after a block without a play head", { stopped, detached, playing }, { 2 } },
        { "never playing", { none, stopped, detached, stopped, none }, {} },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorFixture rover;
        std::vector<int> resetBlocks;

        for (int block = 0; block < (int) c.blocks.size(); ++block)
        {
            const auto transport = c.blocks[(size_t) block];
            (transport == detached) ? rover.detachPlayHead() : rover.attachPlayHead();

            if (transport == none)
                rover.playHead.reportNoPosition();
            else if (transport == stopped)
                rover.playHead.stop (4.0);
            else if (transport == playing && ! rover.playHead.isPlaying())
                rover.playHead.play (4.0);

            const auto out = describe (rover.play (512));

            // A reset shows up as exactly one CC 123 (all notes off) with value 0 on channel 1 at
            // the block's first sample; any other block must produce nothing.
            if (out == Lines { "@" + std::to_string (block * 512) + " cc 1:123=0" })
                resetBlocks.push_back (block);
            else
                EXPECT_TRUE (out.empty()) << "block " << block << ": " << ::testing::PrintToString (out);
        }

        EXPECT_EQ (resetBlocks, c.resetBlocks);
    }
}

// A transport start ends the sounding note on its own channel and forgets every held key, so a
// later release does nothing.
TEST (ProcessorCore, TransportStartEndsTheSoundingNoteAndForgetsHeldKeys)
{
    ProcessorFixture rover;
    rover.playHead.stop();
    // Note 30 lies below keySnapStart 48, so it is a key-snap press; 60 plays on channel 3.
    rover.play ({ { 0, noteOn (60, 100, 3) }, { 10, noteOn (30) } }, 512);
    ASSERT_EQ (rover.getActiveKeys(), (std::vector<int> { 30, 60 }));

    rover.playHead.play (0.0);

    // The reset lands at the block start, 512, on channel 3; the release of 60 at 600 is then
    // ignored.
    EXPECT_EQ (describe (rover.play ({ { 600, noteOff (60, 3) } }, 512)), (Lines { "@512 off 3:60", "@512 cc 3:123=0" }));
    EXPECT_TRUE (rover.getActiveKeys().empty());
    EXPECT_EQ (rover.processor.anchorNote.load(), -1);
    EXPECT_EQ (rover.processor.currentNote.load(), -1);
    EXPECT_EQ (rover.processor.displayNote.load(), -1);
}

TEST (ProcessorCore, TransposeChangeEndsTheNoteAndTheKeysPlayAnewAfterwards)
{
    ProcessorFixture rover;
    rover.play ({ { 0, noteOn (60) }, { 100, noteOn (64) } }, 512);

    rover.setTranspose (2);

    // The keys still down are forgotten: their releases do nothing, and the next press is a
    // fresh anchor under the new transpose.
    const auto out = rover.play ({ { 600, noteOff (64) }, { 700, noteOff (60) }, { 800, noteOn (60) } }, 512);

    // The reset at 512 ends 64, which was sounding. Releases of forgotten keys are ignored. The
    // new 60 plays as 62 under transpose +2.
    EXPECT_EQ (describe (out), (Lines { "@512 off 1:64", "@512 cc 1:123=0", "@800 on 1:62 v100" }));
    EXPECT_EQ (rover.getActiveKeys(), (std::vector<int> { 62 }));
    // The anchor keeps the untransposed key, while the active keys list the transposed note.
    EXPECT_EQ (rover.processor.anchorNote.load(), 60);
}

// A pending delayed note-off is sent before the reset's own messages.
TEST (ProcessorCore, ResetSendsADeferredNoteOffFirst)
{
    ProcessorFixture rover;
    // 62 starts at 502, so 60's off is due at 502 + 88 = 590, past the block's end at 512.
    rover.play ({ { 0, noteOn (60) }, { 502, noteOn (62) } }, 512);

    rover.setTranspose (-1);

    EXPECT_EQ (describe (rover.play (512)), (Lines { "@512 off 1:60", "@512 off 1:62", "@512 cc 1:123=0" }));
    // The delayed off is not sent again once the reset has sent it.
    EXPECT_TRUE (rover.play (1024).empty());
}

TEST (ProcessorCore, ResetForgetsHeldKeySnapKeysAndRecentresThePitchWheel)
{
    ProcessorFixture rover;
    rover.play ({ { 0, noteOn (37) }, { 10, pitchWheel (12000) } }, 512);
    // 37 is a key-snap press; 37 mod 12 = 1, so the scale becomes {1}.
    ASSERT_EQ (rover.getScale(), (std::vector<int> { 1 }));
    ASSERT_EQ (rover.processor.pitchWheelValue.load(), 12000);

    rover.setTranspose (5);
    rover.play (512);

    // The reset puts the recorded pitch wheel back at centre.
    EXPECT_EQ (rover.processor.pitchWheelValue.load(), 8192);
    EXPECT_TRUE (rover.getActiveKeys().empty());

    // 37 is no longer held, so 40 starts a new key-snap chord instead of adding to it.
    rover.play ({ { 1024, noteOn (40) } }, 512);
    // 40 mod 12 = 4, and the scale holds only that pitch class.
    EXPECT_EQ (rover.getScale(), (std::vector<int> { 4 }));
}

//==============================================================================
TEST (ProcessorCore, OnScreenKeysArriveOnChannelOneAtTheNextBlock)
{
    ProcessorFixture rover;
    // On-screen keys are stored in keyboardState and merged at the next block's first sample. A
    // velocity of 100/127 comes out as v100.
    rover.processor.keyboardState.noteOn (1, 60, 100.0f / 127.0f);

    // The host's own notes of the block join in at their positions.
    const auto out = rover.play ({ { 100, noteOn (62, 90) } }, 512);

    // The host's 62 at sample 100 delays 60's off by the overlap: 100 + 88 = 188.
    EXPECT_EQ (describe (out), (Lines { "@0 on 1:60 v100", "@100 on 1:62 v90", "@188 off 1:60" }));
    EXPECT_EQ (rover.getActiveKeys(), (std::vector<int> { 60, 62 }));

    rover.processor.keyboardState.noteOff (1, 62, 0.0f);
    // The on-screen release also waits for the next block and lands at its start, 512.
    EXPECT_EQ (describe (rover.play (512)), (Lines { "@512 off 1:62" }));
    EXPECT_EQ (rover.getActiveKeys(), (std::vector<int> { 60 }));
}

TEST (ProcessorCore, OnScreenKeysArriveAfterBlocksWithNothingToDo)
{
    ProcessorFixture rover;
    auto& keyboard = rover.processor.keyboardState;

    // Two blocks with no events run first, so the key events come after idle blocks.
    rover.play (512);
    rover.play (512);

    // Pressed and let go between two blocks: both still reach the next one, in order.
    keyboard.noteOn (1, 60, 100.0f / 127.0f);
    keyboard.noteOff (1, 60, 0.0f);

    auto lines = describe (rover.play (512));

    // Drops the "@position" prefix, since only the order of the two events is checked.
    for (auto& line : lines)
        line = line.substr (line.find (' ') + 1);

    EXPECT_EQ (lines, (Lines { "on 1:60 v100", "off 1:60" }));
    EXPECT_TRUE (rover.getActiveKeys().empty());
    EXPECT_FALSE (keyboard.isNoteOn (1, 60));
}

TEST (ProcessorCore, KeyboardStateFollowsTheHostsNotes)
{
    ProcessorFixture rover;
    auto& keyboard = rover.processor.keyboardState;

    // Host notes on channel 2 are mirrored into keyboardState.
    rover.play ({ { 0, noteOn (64, 100, 2) }, { 10, noteOn (30, 100, 2) } }, 512);
    EXPECT_TRUE (keyboard.isNoteOn (2, 64));
    EXPECT_TRUE (keyboard.isNoteOn (2, 30));

    // A host CC 123 clears the mirrored keys on its channel.
    rover.play ({ { 512, controller (123, 0, 2) } }, 512);
    EXPECT_FALSE (keyboard.isNoteOn (2, 64));
    EXPECT_FALSE (keyboard.isNoteOn (2, 30));
}

//==============================================================================
TEST (ProcessorCore, LearnedControllerSetsTheTranspose)
{
    struct Case
    {
        int value, transpose;
    };

    // Mapping checkpoints for controller value to transpose: the limits, around the middle (63
    // gives -1, 64 gives 0) and near the top.
    const Case cases[] = { { 0, -24 }, { 2, -24 }, { 3, -23 }, { 63, -1 }, { 64, 0 }, { 100, 13 }, { 126, 23 }, { 127, 24 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        ProcessorFixture rover;
        // Sets the controller number directly, as a finished learn would.
        rover.processor.transposeMidiCC = 20;

        // A controller of another number leaves the transpose alone.
        EXPECT_EQ (describe (rover.play ({ { 10, controller (21, c.value) }, { 20, controller (20, c.value) } }, 512)),
                   (Lines { "@10 cc 1:21=" + std::to_string (c.value), "@20 cc 1:20=" + std::to_string (c.value) }));
        // Both controllers pass through to the output; only number 20 moves the transpose.
        EXPECT_EQ (rover.processor.transposeParam->get(), c.transpose);
    }
}

TEST (ProcessorCore, LearnedTransposeAppliesToTheWholeBlockAndResetsTheNextOne)
{
    ProcessorFixture rover;
    rover.processor.transposeMidiCC = 20;

    // Controllers are handled before the notes of their block, whatever their positions.
    EXPECT_EQ (describe (rover.play ({ { 0, noteOn (60) }, { 100, controller (20, 127) } }, 512)),
               (Lines { "@0 on 1:84 v100", "@100 cc 1:20=127" }));

    // The transpose change forces a reset at the next block's start, ending 84; a third block then
    // has nothing left to send.
    EXPECT_EQ (describe (rover.play (512)), (Lines { "@512 off 1:84", "@512 cc 1:123=0" }));
    EXPECT_TRUE (rover.play (512).empty());
}

TEST (ProcessorCore, MidiLearnTakesTheNextControllerAndTellsTheMessageThread)
{
    // Collects learned numbers and keeps onMessageThread true only while every call comes from the
    // message thread.
    struct LearnListener : PluginProcessor::MidiLearnListener
    {
        void midiLearnCompleted (int number) override
        {
            numbers.push_back (number);
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        }

        std::vector<int> numbers;
        bool onMessageThread = true;
    };

    ProcessorFixture rover;
    LearnListener listener;
    rover.processor.addMidiLearnListener (&listener);
    rover.processor.midiLearnArmed = true;

    // While armed, the first controller (7) is taken and learning stops, so controller 10 is not
    // learned.
    const auto out = rover.play ({ { 10, controller (7, 100) }, { 20, controller (10, 0) } }, 512);

    EXPECT_EQ (describe (out), (Lines { "@10 cc 1:7=100", "@20 cc 1:10=0" }));
    EXPECT_FALSE (rover.processor.midiLearnArmed.load());
    EXPECT_EQ (rover.processor.transposeMidiCC.load(), 7);
    // The learned controller's own value, 100, already sets the transpose to 13, as in the mapping
    // table above.
    EXPECT_EQ (rover.processor.transposeParam->get(), 13);
    EXPECT_TRUE (listener.numbers.empty()) << "the listener must be told later, on the message thread";

    EXPECT_TRUE (ProcessorFixture::dispatchMessagesUntil ([&] { return ! listener.numbers.empty(); }));
    // Dispatches for a while longer to show the listener is told only once.
    ProcessorFixture::dispatchMessagesUntil ([] { return false; }, 50);

    EXPECT_EQ (listener.numbers, (std::vector<int> { 7 }));
    EXPECT_TRUE (listener.onMessageThread);
    rover.processor.removeMidiLearnListener (&listener);
}

TEST (ProcessorCore, ModWheelAndPitchWheelAreRecordedAndPassed)
{
    ProcessorFixture rover;
    // A host pitch-wheel message clears the flag that the editor set.
    rover.processor.pitchWheelFromEditor = true;

    EXPECT_EQ (describe (rover.play ({ { 5, controller (1, 77) }, { 9, pitchWheel (3000, 4) } }, 512)),
               (Lines { "@5 cc 1:1=77", "@9 pb 4:3000" }));
    EXPECT_EQ (rover.processor.modWheelValue.load(), 77);
    EXPECT_EQ (rover.processor.pitchWheelValue.load(), 3000);
    EXPECT_FALSE (rover.processor.pitchWheelFromEditor.load());
}

//==============================================================================
namespace
{
// For each callback, records the scale's pitch classes as read from keyStates, the calling thread,
// and whether the call came inside processBlock.
struct ScaleWatcher : PluginProcessor::KeyStateListener
{
    explicit ScaleWatcher (PluginProcessor& p) : processor (p) {}

    void keyStatesChanged() override
    {
        std::vector<int> scale;

        for (size_t i = 0; i < 12; ++i)
            if (processor.keyStates[i])
                scale.push_back ((int) i);

        scales.push_back (scale);
        threads.push_back (std::this_thread::get_id());
        duringProcessBlock.push_back (insideProcessBlock.load());
    }

    PluginProcessor& processor;
    std::vector<std::vector<int>> scales;
    std::vector<std::thread::id> threads;
    std::vector<bool> duringProcessBlock;
    // Atomic because the fixture hooks set it while callbacks read it.
    std::atomic<bool> insideProcessBlock { false };
};
} // namespace

// Only key-snap presses change the scale and call listeners, synchronously, on the thread running
// processBlock. 37 gives {1}, and 42 pressed while 37 is held adds 6, giving {1, 6}.
TEST (ProcessorCore, KeyStateListenerHearsEachKeySnapPressOnTheAudioThread)
{
    ProcessorFixture rover;
    ScaleWatcher watcher (rover.processor);
    rover.processor.addKeyStateListener (&watcher);

    // The hooks bracket processBlock, so each callback can record whether it ran inside a block.
    rover.onBeforeProcessBlock = [&] (auto&, auto&, auto&) { watcher.insideProcessBlock = true; };
    rover.onAfterProcessBlock = [&] (auto&, auto&, auto&) { watcher.insideProcessBlock = false; };

    std::thread::id audioThread;

    // Playing on a separate thread shows the callbacks follow the thread that processes, not the
    // test's main thread.
    std::thread ([&] {
        audioThread = std::this_thread::get_id();

        // Playable keys and key-snap releases leave the scale alone and tell nobody.
        rover.play ({ { 0, noteOn (37) }, { 5, noteOn (60) }, { 10, noteOn (42) }, { 20, noteOff (37) }, { 30, noteOff (42) }, { 40, noteOn (62) }, { 50, noteOff (60) } },
                    512);
    }).join();

    rover.processor.removeKeyStateListener (&watcher);

    EXPECT_EQ (watcher.scales, (std::vector<std::vector<int>> { { 1 }, { 1, 6 } }));
    EXPECT_EQ (watcher.threads, (std::vector<std::thread::id> { audioThread, audioThread }));
    EXPECT_EQ (watcher.duringProcessBlock, (std::vector<bool> { true, true }));
}

// Stress test: an audio thread repeatedly presses and releases key-snap note 30, while the main
// thread adds, waits for a call, removes and checks, for 200 rounds. Each listener is destroyed at
// the end of its round, so a call after removal returns would reach a dead object.
TEST (ProcessorCore, KeyStateListenerIsNeverCalledAfterItsRemovalReturned)
{
    struct Listener : PluginProcessor::KeyStateListener
    {
        void keyStatesChanged() override
        {
            ++calls;

            if (removed)
                calledAfterRemoval = true;
        }

        std::atomic<int> calls { 0 };
        std::atomic<bool> removed { false };
        std::atomic<bool> calledAfterRemoval { false };
    };

    ProcessorFixture rover (64);
    std::atomic<bool> stop { false };

    std::thread audioThread ([&] {
        while (! stop)
            rover.play ({ { rover.now(), noteOn (30) }, { rover.now() + 1, noteOff (30) } }, 64);
    });

    for (int round = 0; round < 200; ++round)
    {
        Listener listener;
        rover.processor.addKeyStateListener (&listener);

        // Waiting for a first call makes the removal race a listener that is being called.
        while (listener.calls == 0)
            std::this_thread::yield();

        rover.processor.removeKeyStateListener (&listener);
        // The flag is set only after removal has returned, so any call that sees it came too late.
        listener.removed = true;

        // Give the audio thread time for a few more key-snap presses.
        const auto callsAtRemoval = listener.calls.load();
        // Gives the audio thread time for several more key-snap presses.
        std::this_thread::sleep_for (std::chrono::microseconds (200));

        EXPECT_FALSE (listener.calledAfterRemoval) << "round " << round;
        EXPECT_EQ (listener.calls.load(), callsAtRemoval) << "round " << round;

        // Stops at the first failing round instead of repeating failures.
        if (listener.calledAfterRemoval)
            break;
    }

    // Ends the audio loop and waits for it before the fixture is destroyed.
    stop = true;
    audioThread.join();
}
