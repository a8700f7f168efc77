#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

//==============================================================================
/**
    The MIDI that the engine makes during one block, collected in the order it is made
    and written out in time order in one pass.

    juce::MidiBuffer::addEvent finds each event's place by walking the buffer from its
    start, so a block built event by event costs the square of its events. Here every
    event is kept with its position in the making order, sorted once by sample (events
    on the same sample keep that order, exactly as addEvent places them) and appended.

    Room for `capacity` events is made up front; should a block ever make more, the ones
    kept so far go into the buffer through addEvent, which gives the same order.

    Audio thread only.
*/
class BlockOutput
{
public:
    static constexpr int capacity = 2048;

    explicit BlockOutput (juce::MidiBuffer& destinationBuffer);

    /** Forgets the events of the previous block. */
    void clear() noexcept
    {
        numEvents = 0;
        numAdded = 0;
        inTimeOrder = true;
    }

    /** Adds a message of up to three bytes, as juce::MidiBuffer::addEvent would take it. */
    void add (const juce::MidiMessage& message, int sample) { add (message.getRawData(), message.getRawDataSize(), sample); }

    /** Adds raw bytes, as juce::MidiBuffer::addEvent would take them. Bytes beyond the first
        three are not copied: they must stay where they are until write() has run.
    */
    void add (const void* data, int maxBytes, int sample);

    /** Adds a channel message of three bytes, such as a note-on, a note-off or a controller;
        the bytes are taken as they are.
    */
    void addThreeBytes (juce::uint8 status, juce::uint8 data1, juce::uint8 data2, int sample) noexcept
    {
        auto& event = append (sample);
        event.external = nullptr;
        event.size = 3;
        event.bytes[0] = status;
        event.bytes[1] = data1;
        event.bytes[2] = data2;
    }

    /** Writes the block's events into the destination buffer, after whatever it holds. */
    void write();

private:
    struct Event
    {
        int sample = 0;
        int order = 0;
        const juce::uint8* external = nullptr;
        juce::uint16 size = 0;
        juce::uint8 bytes[3] {};

        const juce::uint8* data() const noexcept { return external != nullptr ? external : bytes; }
    };

    Event& append (int sample) noexcept
    {
        if (numEvents == capacity)
            spill();

        if (numEvents > 0 && sample < events[(size_t) numEvents - 1].sample)
            inTimeOrder = false;

        auto& event = events[(size_t) numEvents++];
        event.sample = sample;
        event.order = numAdded++;
        return event;
    }

    static int findEventLength (const juce::uint8* data, int maxBytes) noexcept;
    void sortEvents();
    void spill();

    juce::MidiBuffer& destination;
    std::vector<Event> events;
    int numEvents = 0;
    int numAdded = 0;
    bool inTimeOrder = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlockOutput)
};
