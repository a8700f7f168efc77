#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/** A host transport that rolls on at a steady tempo, moved on after every block. */
class RollingPlayHead : public juce::AudioPlayHead
{
public:
    explicit RollingPlayHead (double bpmToUse) : bpm (bpmToUse) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        return info;
    }

    void advance (int numSamples, double sampleRate) { ppq += bpm / 60.0 * numSamples / sampleRate; }

private:
    double bpm;
    double ppq = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RollingPlayHead)
};
