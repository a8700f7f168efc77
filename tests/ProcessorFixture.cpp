/*
 * Gives tests a way to drive the PluginProcessor sample-accurately, plus helpers that build MIDI
 * messages and print them as one-line text. play() cuts a span into blocks and hands each to
 * playBlock(). playBlock() loads that block's events into midiBuffer, runs the hooks around
 * processBlock, and collects whatever is left in midiBuffer with absolute times. It then moves the
 * stub play head on by the block. dispatchMessagesUntil() pumps the message queue for tests that
 * wait on asynchronous work.
 */
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace juce
{
// JUCE is built here without modal loops, so MessageManager::runDispatchLoopUntil is
// missing; this is the dispatcher it would call on Linux.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

//==============================================================================
juce::MidiMessage noteOn (int note, int velocity, int channel)
{
    // JUCE takes the channel first, so the note-first order of these helpers is swapped here.
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

juce::MidiMessage noteOff (int note, int channel)
{
    return juce::MidiMessage::noteOff (channel, note);
}

juce::MidiMessage controller (int number, int value, int channel)
{
    return juce::MidiMessage::controllerEvent (channel, number, value);
}

juce::MidiMessage pitchWheel (int value, int channel)
{
    return juce::MidiMessage::pitchWheel (channel, value);
}

std::string describe (const TimedMidi& event)
{
    // The kind comes from the high nibble and the channel from the low nibble, shown 1-based. For
    // example, bytes 0x90 0x3C 0x64 at time 0 give "@0 on 1:60 v100".
    const auto* data = event.message.getRawData();
    const auto size = event.message.getRawDataSize();

    juce::String text ("@" + juce::String (event.time) + " ");

    if (size == 0)
        return (text + "empty").toStdString();

    const auto status = data[0] & 0xf0;
    const auto channel = juce::String ((data[0] & 0x0f) + 1) + ":";
    // Indexes past the message's size yield -1, so a truncated message prints -1 rather than
    // reading beyond its data.
    const auto byte = [&] (int index) { return index < size ? (int) data[index] : -1; };

    // System messages (first byte 0xF0 and up) have no channel, so they print as hex bytes and
    // skip the length check below.
    if (data[0] >= 0xf0)
    {
        text << "raw";

        for (int i = 0; i < size; ++i)
            text << " " << juce::String::toHexString ((int) data[i]).toUpperCase();

        return text.toStdString();
    }

    switch (status)
    {
        case 0x90:
            text << "on " << channel << byte (1) << " v" << byte (2);
            break;
        case 0x80:
            // The velocity is shown only when nonzero, so a plain note-off reads "off 1:60".
            text << "off " << channel << byte (1) << (byte (2) != 0 ? " v" + juce::String (byte (2)) : juce::String());
            break;
        case 0xa0:
            text << "at " << channel << byte (1) << "=" << byte (2);
            break;
        case 0xb0:
            text << "cc " << channel << byte (1) << "=" << byte (2);
            break;
        case 0xc0:
            text << "pc " << channel << byte (1);
            break;
        case 0xd0:
            text << "cp " << channel << byte (1);
            break;
        case 0xe0:
            // This is the 14-bit wheel value, LSB plus 128 times MSB. For example, 0x00 0x40 gives
            // 0 + 128*64 = 8192, the centre.
            text << "pb " << channel << (byte (1) + 128 * byte (2));
            break;
        // A first byte below 0x80 gets no kind text, only the time and possibly the byte count.
        default:
            break;
    }

    // This flags messages whose size differs from what their status byte implies, such as a
    // note-on of only two bytes.
    if (size != juce::MidiMessage::getMessageLengthFromFirstByte (data[0]))
        text << " [" << size << " bytes]";

    return text.toStdString();
}

std::vector<std::string> describe (const TimedMidiList& events)
{
    std::vector<std::string> lines;

    for (const auto& event : events)
        lines.push_back (describe (event));

    return lines;
}

// A negative note keeps note-ons of every note.
TimedMidiList noteOnsIn (const TimedMidiList& events, int note)
{
    TimedMidiList noteOns;

    for (const auto& event : events)
        if (event.message.isNoteOn() && (note < 0 || event.message.getNoteNumber() == note))
            noteOns.push_back (event);

    return noteOns;
}

//==============================================================================
juce::Optional<juce::AudioPlayHead::PositionInfo> PlayHeadStub::getPosition() const
{
    // With no position at all, the empty Optional models a host without transport information.
    if (! hasPosition)
        return {};

    PositionInfo position;
    position.setIsPlaying (playing);
    // The playing flag is always set; ppq and tempo only appear while their report flags are on.
    if (reportsPpq)
        position.setPpqPosition (ppq);

    if (reportsTempo)
        position.setBpm (tempo);

    return position;
}

void PlayHeadStub::reportNoPosition()
{
    // ppq and tempo keep their last values, so a later stop() or play() sets them afresh.
    hasPosition = false;
    playing = false;
}

void PlayHeadStub::stop (double ppqPosition, double bpm)
{
    hasPosition = true;
    playing = false;
    ppq = ppqPosition;
    tempo = bpm;
}

void PlayHeadStub::play (double ppqPosition, double bpm)
{
    hasPosition = true;
    playing = true;
    // Calling play() records the start point and resets the sample count, so advance() measures
    // from here. Calling it again while playing acts as a locate.
    ppq = ppqAtPlayStart = ppqPosition;
    tempo = bpm;
    samplesSincePlayStart = 0;
}

void PlayHeadStub::advance (int numSamples, double sampleRate) noexcept
{
    // A stopped or absent transport never moves, and a non-positive rate would divide by zero
    // below.
    if (! (hasPosition && playing) || sampleRate <= 0.0)
        return;

    // Worked out from the start every time, so that a long run lands exactly where the
    // host's own position would be rather than on a sum of rounded block lengths.
    samplesSincePlayStart += numSamples;
    // For example, at 120 bpm and 44100 Hz, 44100 samples after start give ppqAtPlayStart +
    // 44100*120/(60*44100) = +2 quarter notes.
    ppq = ppqAtPlayStart + (double) samplesSincePlayStart * tempo / (60.0 * sampleRate);
}

//==============================================================================
ProcessorFixture::ProcessorFixture (int blockSize)
    : blockSizes { blockSize }
{
    // The play head is attached before preparing, and it reports no position until a test calls
    // stop() or play().
    processor.setPlayHead (&playHead);
    prepare (44100.0, blockSize);
}

ProcessorFixture::~ProcessorFixture()
{
    // playHead is declared after processor and so is destroyed first; detaching keeps the
    // processor from holding a dangling pointer while it is torn down.
    processor.setPlayHead (nullptr);
}

void ProcessorFixture::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    // The rate and size details are set before prepareToPlay so that the processor's own
    // getSampleRate and getBlockSize agree with what it is prepared for.
    processor.setRateAndBufferSizeDetails (newSampleRate, maximumBlockSize);
    processor.prepareToPlay (newSampleRate, maximumBlockSize);
    ensureBufferSize (maximumBlockSize);
    midiBuffer.ensureSize (4096);
}

void ProcessorFixture::ensureBufferSize (int numSamples)
{
    // The buffer has at least one channel, and as many as the larger of the input and output
    // channel totals.
    const auto numChannels = std::max ({ 1, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels() });

    // The buffer is reallocated only when the channel count changes or more samples are needed; it
    // never shrinks.
    if (audioBuffer.getNumChannels() != numChannels || audioBuffer.getNumSamples() < numSamples)
        audioBuffer.setSize (numChannels, std::max (numSamples, audioBuffer.getNumSamples()), false, true, true);
}

TimedMidiList ProcessorFixture::play (const TimedMidiList& input, juce::int64 numSamples)
{
    // The end is exclusive, so the span covers samplesPlayed to end - 1.
    const auto end = samplesPlayed + numSamples;

    // An out-of-span event is a non-fatal failure and is then dropped, since no block below covers
    // its time.
    for (const auto& event : input)
        if (event.time < samplesPlayed || event.time >= end)
            ADD_FAILURE() << "input event outside the span played: " << describe (event)
                          << " (span " << samplesPlayed << " … " << end - 1 << ")";

    TimedMidiList played;

    while (samplesPlayed < end)
    {
        // The index persists across calls, so the cycle continues from one play() to the next.
        // With no sizes given, blocks are 512 samples.
        const auto size = blockSizes.empty() ? 512 : blockSizes[nextBlockSizeIndex++ % blockSizes.size()];
        // Sizes below 1 count as 1 so the loop always advances, and the last block is cut to end
        // the span. For example, blockSizes {100} over 250 samples gives blocks of 100, 100 and
        // 50.
        const auto blockLength = (int) std::min<juce::int64> (std::max (size, 1), end - samplesPlayed);

        TimedMidiList blockInput;

        for (const auto& event : input)
            if (event.time >= samplesPlayed && event.time < samplesPlayed + blockLength)
                blockInput.push_back (event);

        const auto blockOutput = playBlock (blockInput, blockLength);
        played.insert (played.end(), blockOutput.begin(), blockOutput.end());
    }

    return played;
}

TimedMidiList ProcessorFixture::playBlock (const TimedMidiList& input, int numSamples)
{
    ensureBufferSize (numSamples);

    // The block start is captured before samplesPlayed advances at the end of the block.
    const auto blockStart = samplesPlayed;
    const auto numChannels = audioBuffer.getNumChannels();

    // The block wraps the existing channel pointers with the exact block length, so nothing is
    // allocated per block.
    juce::AudioBuffer<float> block (audioBuffer.getArrayOfWritePointers(), numChannels, numSamples);
    // Clearing makes the processor's audio input silence instead of the last block's output.
    block.clear();

    auto sortedInput = input;
    // A stable sort keeps events that share a time in the order the test gave them.
    std::stable_sort (sortedInput.begin(), sortedInput.end(),
                      [] (const TimedMidi& a, const TimedMidi& b) { return a.time < b.time; });

    midiBuffer.clear();

    for (const auto& event : sortedInput)
    {
        // Events outside the block are clamped onto its first or last sample. For example, time
        // blockStart+70 in a 64-sample block lands on sample 63.
        const auto position = (int) juce::jlimit<juce::int64> (0, numSamples - 1, event.time - blockStart);
        midiBuffer.addEvent (event.message, position);
    }

    if (onBeforeProcessBlock)
        onBeforeProcessBlock (*this, block, midiBuffer);

    // Whatever the processor leaves in midiBuffer is taken as its output below.
    processor.processBlock (block, midiBuffer);

    if (onAfterProcessBlock)
        onAfterProcessBlock (*this, block, midiBuffer);

    TimedMidiList blockOutput;

    for (const auto metadata : midiBuffer)
        blockOutput.push_back ({ blockStart + metadata.samplePosition, metadata.getMessage() });

    output.insert (output.end(), blockOutput.begin(), blockOutput.end());

    // Channels beyond the buffer are padded with zeros, so both audio vectors always grow by
    // numSamples.
    if (recordAudio)
        for (int channel = 0; channel < (int) audio.size(); ++channel)
            for (int i = 0; i < numSamples; ++i)
                audio[(size_t) channel].push_back (channel < numChannels ? block.getSample (channel, i) : 0.0f);

    samplesPlayed += numSamples;
    // The play head advances only after processing, so the processor saw the position at this
    // block's start.
    playHead.advance (numSamples, sampleRate);

    return blockOutput;
}

//==============================================================================
void ProcessorFixture::detachPlayHead()
{
    processor.setPlayHead (nullptr);
}

void ProcessorFixture::attachPlayHead()
{
    processor.setPlayHead (&playHead);
}

void ProcessorFixture::setScale (std::initializer_list<int> pitchClasses)
{
    // All keys are cleared first, so the scale becomes exactly the given list; duplicates in the
    // list have no further effect.
    for (auto& enabled : processor.keyStates)
        enabled = false;

    for (auto pitchClass : pitchClasses)
        processor.keyStates[(size_t) pitchClass] = true;
}

std::vector<int> ProcessorFixture::getScale() const
{
    std::vector<int> pitchClasses;

    for (size_t i = 0; i < processor.keyStates.size(); ++i)
        if (processor.keyStates[i])
            pitchClasses.push_back ((int) i);

    return pitchClasses;
}

void ProcessorFixture::setParameter (juce::AudioParameterInt& parameter, int value)
{
    // The integer is mapped to the parameter's normalised range and set with host notification, so
    // listeners hear the change.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) value));
}

void ProcessorFixture::setTranspose (int semitones)
{
    setParameter (*processor.transposeParam, semitones);
}

void ProcessorFixture::setAutoWalkRate (int speed, int unit)
{
    setParameter (*processor.autoWalkSpeedParam, speed);
    setParameter (*processor.autoWalkUnitParam, unit);
}

std::vector<int> ProcessorFixture::getActiveKeys() const
{
    const auto keys = processor.activeKeys.toArray();
    return { keys.begin(), keys.end() };
}

//==============================================================================
bool ProcessorFixture::dispatchMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    // The deadline is counted on the millisecond counter from the moment of the call.
    const auto endTime = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    // A condition that already holds returns true before any message is dispatched.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= endTime)
            return false;

        // With nothing pending, the dispatcher returns at once, so a 1 ms sleep keeps the wait
        // from spinning.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}
