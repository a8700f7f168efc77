#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/**
    Carries the host's transport from block to block for hosts that report it
    only when it changes.

    LV2 hosts send a time position at roll start, on locates and on tempo changes,
    and JUCE's LV2 wrapper reports no position at all for the blocks in between;
    some hosts also give the sample position and tempo but no beat position. Fed
    with whatever the play head reported for each block, this hands back what a
    host that reports every block would have said: the last transport advanced by
    the length of the blocks since, and a beat position worked out from the sample
    position and tempo where the host left it out.
*/
class TransportFollower
{
public:
    TransportFollower() = default;

    /** Returns the position to use for a block of numSamples samples. */
    juce::Optional<juce::AudioPlayHead::PositionInfo> follow (const juce::Optional<juce::AudioPlayHead::PositionInfo>& reported,
                                                              int numSamples,
                                                              double sampleRate);

    /** Forgets the transport, as after the host stopped processing. */
    void reset() noexcept;

private:
    juce::Optional<juce::AudioPlayHead::PositionInfo> advanceLast (double sampleRate) const;

    juce::Optional<juce::AudioPlayHead::PositionInfo> last;
    int lastBlockLength = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportFollower)
};
