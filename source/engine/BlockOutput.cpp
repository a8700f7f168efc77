/*
 * Collects a block's MIDI as fixed-size records and writes them into the destination buffer in
 * time order. Every add goes through append(), which numbers the event and notes whether its
 * sample lies before the previous one's, so sortEvents() sorts only when that happened. write()
 * lays the records straight into the buffer's storage when the buffer starts empty; otherwise it
 * passes them to addEvent, as spill() does when the store fills mid-block.
 */
#include "BlockOutput.h"

#include <algorithm>
#include <cstring>
#include <limits>

BlockOutput::BlockOutput (juce::MidiBuffer& destinationBuffer)
    : destination (destinationBuffer),
      events ((size_t) capacity)
{
}

// Returns 0 for a data byte where a status byte belongs, which add() takes as no event. Example:
// F0 7E 7F F7 offered as 10 bytes counts up to and including the F7 and gives 4; with no F7 it
// gives all 10.
int BlockOutput::findEventLength (const juce::uint8* data, int maxBytes) noexcept
{
    // The length that juce::MidiBuffer::addEvent would store: a system-exclusive message runs to
    // its end byte, a meta event to its stated length, any other to what its status byte says.
    const auto byte = (unsigned int) *data;

    if (byte == 0xf0 || byte == 0xf7)
    {
        int i = 1;

        while (i < maxBytes)
            if (data[i++] == 0xf7)
                break;

        return i;
    }

    if (byte == 0xff)
    {
        if (maxBytes == 1)
            return 1;

        const auto length = juce::MidiMessage::readVariableLengthValue (data + 1, maxBytes - 1);
        return juce::jmin (maxBytes, length.value + 2 + length.bytesUsed);
    }

    if (byte >= 0x80)
        return juce::jmin (maxBytes, juce::MidiMessage::getMessageLengthFromFirstByte ((juce::uint8) byte));

    return 0;
}

void BlockOutput::add (const void* data, int maxBytes, int sample)
{
    if (maxBytes <= 0)
        return;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto length = findEventLength (bytes, maxBytes);

    // A length beyond the 16-bit size field of a record is dropped rather than cut short.
    if (length <= 0 || length > std::numeric_limits<juce::uint16>::max())
        return;

    auto& event = append (sample);
    event.size = (juce::uint16) length;

    // Up to three bytes are copied into the record; a longer message is kept only by pointer,
    // which is why its bytes must outlive write().
    if (length <= (int) sizeof (event.bytes))
    {
        event.external = nullptr;

        for (int i = 0; i < length; ++i)
            event.bytes[i] = bytes[i];
    }
    else
    {
        event.external = bytes;
    }
}

void BlockOutput::sortEvents()
{
    // std::sort is not stable, so ties on the same sample fall back to the making order.
    if (! inTimeOrder)
        std::sort (events.begin(), events.begin() + numEvents, [] (const Event& a, const Event& b) {
            return a.sample != b.sample ? a.sample < b.sample : a.order < b.order;
        });

    inTimeOrder = true;
}

void BlockOutput::spill()
{
    sortEvents();

    for (int i = 0; i < numEvents; ++i)
        destination.addEvent (events[(size_t) i].data(), events[(size_t) i].size, events[(size_t) i].sample);

    numEvents = 0;
}

void BlockOutput::write()
{
    if (! destination.isEmpty())
    {
        // Whatever the buffer holds already has to be merged with, as addEvent does.
        spill();
        numAdded = 0;
        return;
    }

    sortEvents();

    // Each record is a 32-bit sample, a 16-bit size and the bytes, the layout MidiEventView reads
    // back.
    constexpr auto headerSize = sizeof (juce::int32) + sizeof (juce::uint16);
    size_t totalSize = 0;

    for (int i = 0; i < numEvents; ++i)
        totalSize += headerSize + events[(size_t) i].size;

    auto& data = destination.data;
    const auto start = data.size();
    // The storage grows once by the whole block, zero-filled, and the records are then written in
    // place, so no event searches for its position.
    data.insertMultiple (start, 0, (int) totalSize);

    auto* d = data.begin() + start;

    for (int i = 0; i < numEvents; ++i)
    {
        const auto& event = events[(size_t) i];
        juce::writeUnaligned<juce::int32> (d, event.sample);
        juce::writeUnaligned<juce::uint16> (d + sizeof (juce::int32), event.size);
        if (event.external != nullptr)
            std::memcpy (d + headerSize, event.external, event.size);
        else
            for (int k = 0; k < event.size; ++k)
                d[headerSize + (size_t) k] = event.bytes[k];

        d += headerSize + event.size;
    }

    numEvents = 0;
    numAdded = 0;
}
