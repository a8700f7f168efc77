#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/** The test tone's only sound: it plays every note on every channel. */
class SineSound : public juce::SynthesiserSound
{
public:
    SineSound() = default;

    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SineSound)
};
