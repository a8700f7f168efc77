/*
 * Fills in the transport for blocks where the host reported none or left out the beat position.
 * Each call first moves the previous result on by the previous block's length. A reported position
 * replaces that guess. If it lacks a beat position, that position comes from the carried one while
 * the transport rolls on without a jump, and otherwise from the sample position and tempo. With
 * nothing reported, the moved-on position is returned as it is. The block length is kept for the
 * next call, so calls must come once per block, in order.
 */
#include "TransportFollower.h"

using PositionInfo = juce::AudioPlayHead::PositionInfo;

juce::Optional<PositionInfo> TransportFollower::follow (const juce::Optional<PositionInfo>& reported,
                                                        int numSamples,
                                                        double sampleRate)
{
    // Moved on first, because a reported position may need the carried beat position.
    const auto carried = advanceLast (sampleRate);

    if (reported.hasValue())
    {
        auto position = *reported;

        if (! position.getPpqPosition().hasValue() && position.getBpm().hasValue() && sampleRate > 0.0)
        {
            const auto reportedTime = position.getTimeInSamples();
            const auto carriedTime = carried.hasValue() ? carried->getTimeInSamples() : juce::nullopt;

            // While the transport rolls on without a jump, the carried beat position already holds
            // every tempo change so far; working it out from the sample position would assume the
            // whole song ran at today's tempo and throw the grid forward or back.
            const auto rollsOn = carried.hasValue() && carried->getIsPlaying() && position.getIsPlaying()
                                 && carried->getPpqPosition().hasValue()
                                 && (! reportedTime.hasValue() || ! carriedTime.hasValue()
                                     || std::abs (*reportedTime - *carriedTime) <= 1);

            // A jump of one sample either way still counts as rolling on. If either side lacks a
            // sample position, only both playing and a carried beat position are required.
            if (rollsOn)
                position.setPpqPosition (carried->getPpqPosition());
            else if (reportedTime.hasValue())
                position.setPpqPosition ((double) *reportedTime / sampleRate * *position.getBpm() / 60.0);
        }

        last = position;
    }
    else
    {
        last = carried;
    }

    // A negative block length is stored as 0, which stops advanceLast from moving the transport.
    lastBlockLength = juce::jmax (0, numSamples);
    return last;
}

void TransportFollower::reset() noexcept
{
    last = juce::nullopt;
    lastBlockLength = 0;
}

juce::Optional<PositionInfo> TransportFollower::advanceLast (double sampleRate) const
{
    // Nothing moves when nothing is known yet, when the transport is stopped or after a block of
    // zero samples.
    if (! last.hasValue() || ! last->getIsPlaying() || lastBlockLength == 0)
        return last;

    auto position = *last;

    if (const auto time = position.getTimeInSamples())
        position.setTimeInSamples (*time + lastBlockLength);

    if (sampleRate > 0.0)
    {
        const auto seconds = lastBlockLength / sampleRate;

        if (const auto timeInSeconds = position.getTimeInSeconds())
            position.setTimeInSeconds (*timeInSeconds + seconds);

        // The beat moves at the last tempo: 512 samples at 48000 Hz and 120 bpm add about 0.0213
        // quarter notes.
        if (const auto ppq = position.getPpqPosition())
            if (const auto bpm = position.getBpm())
                position.setPpqPosition (*ppq + *bpm / 60.0 * seconds);
    }

    return position;
}
