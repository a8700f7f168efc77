#include "engine/BlockOutput.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct RawEvent
{
    std::vector<juce::uint8> bytes;
    int sample = 0;
};

std::vector<juce::uint8> bytesOf (const juce::MidiBuffer& buffer)
{
    return { buffer.data.begin(), buffer.data.end() };
}

/** Random events as the engine makes them: mostly in time order, some later than the next
    ones (legato note-offs), ties, system-exclusive messages, and bytes addEvent drops.
*/
std::vector<RawEvent> randomEvents (juce::Random& random, int count)
{
    std::vector<RawEvent> events;
    int time = 0;

    for (int i = 0; i < count; ++i)
    {
        time += random.nextInt (3) == 0 ? 0 : random.nextInt (20);
        auto sample = random.nextInt (8) == 0 ? time + 88 : time;

        switch (random.nextInt (10))
        {
            case 0:
            {
                std::vector<juce::uint8> sysex { 0xf0 };

                for (int k = random.nextInt (12); k > 0; --k)
                    sysex.push_back ((juce::uint8) random.nextInt (128));

                sysex.push_back (0xf7);
                events.push_back ({ sysex, sample });
                break;
            }

            case 1: events.push_back ({ { 0x12, 0x34 }, sample }); break; // no status byte: dropped
            case 2: events.push_back ({ { 0xc3, 0x05 }, sample }); break; // two bytes
            default:
                events.push_back ({ { (juce::uint8) (random.nextBool() ? 0x90 : 0x80), (juce::uint8) random.nextInt (128),
                                      (juce::uint8) random.nextInt (128) },
                                    sample });
                break;
        }
    }

    return events;
}
} // namespace

// The output must be byte for byte what adding each event to a juce::MidiBuffer in turn makes,
// including when a block outgrows the room kept for it or the buffer already holds events.
TEST (BlockOutput, WritesWhatMidiBufferAddEventWouldInOnePass)
{
    struct Case
    {
        const char* name;
        int numEvents;
        bool bufferHoldsEvents;
    };

    const Case cases[] {
        { "an empty block", 0, false },
        { "a busy block", 300, false },
        { "more events than the room kept", BlockOutput::capacity * 2 + 17, false },
        { "a buffer that already holds events", 200, true },
    };

    juce::Random random (5);

    for (const auto& c : cases)
    {
        for (int round = 0; round < 20; ++round)
        {
            const auto events = randomEvents (random, c.numEvents);
            juce::MidiBuffer expected, actual;

            if (c.bufferHoldsEvents)
                for (auto* buffer : { &expected, &actual })
                    for (int i = 0; i < 5; ++i)
                        buffer->addEvent (juce::MidiMessage::controllerEvent (1, 7, i), i * 40);

            BlockOutput output (actual);

            for (const auto& event : events)
            {
                expected.addEvent (event.bytes.data(), (int) event.bytes.size(), event.sample);
                output.add (event.bytes.data(), (int) event.bytes.size(), event.sample);
            }

            output.write();
            ASSERT_EQ (bytesOf (actual), bytesOf (expected)) << c.name << ", round " << round;
        }
    }
}
