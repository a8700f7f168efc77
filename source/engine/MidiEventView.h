#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/**
    The events of a juce::MidiBuffer, walked inline.

    The buffer's own iterator takes two out-of-line calls per event, which the engine pays
    on every event of every pass over a block. This reads the same storage in the same
    layout (a 32-bit sample position, a 16-bit size, then the bytes) that BlockOutput writes.
    The buffer must not change while it is walked.
*/
class MidiEventView
{
public:
    explicit MidiEventView (const juce::MidiBuffer& bufferToWalk) noexcept : buffer (bufferToWalk) {}

    class Iterator
    {
    public:
        explicit Iterator (const juce::uint8* position) noexcept : data (position) {}

        juce::MidiMessageMetadata operator*() const noexcept
        {
            return { data + headerSize, (int) getSize(), juce::readUnaligned<juce::int32> (data) };
        }

        Iterator& operator++() noexcept
        {
            data += headerSize + getSize();
            return *this;
        }

        bool operator!= (const Iterator& other) const noexcept { return data != other.data; }

    private:
        static constexpr auto headerSize = sizeof (juce::int32) + sizeof (juce::uint16);

        juce::uint16 getSize() const noexcept { return juce::readUnaligned<juce::uint16> (data + sizeof (juce::int32)); }

        const juce::uint8* data;
    };

    Iterator begin() const noexcept { return Iterator { buffer.data.begin() }; }
    Iterator end() const noexcept { return Iterator { buffer.data.end() }; }

private:
    const juce::MidiBuffer& buffer;

    JUCE_DECLARE_NON_COPYABLE (MidiEventView)
};
