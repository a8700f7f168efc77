#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/**
    The test tone's synthesiser: JUCE's own, with its voice stealing done without the
    heap.

    JUCE 7.0.5 empties its list of stealable voices with clear(), which frees the list, so
    every stolen voice allocates on the audio thread. This one picks the voice by the same
    rules — oldest voice on the same note, then the oldest released one, the oldest without
    a key down, the oldest unprotected one, sparing the lowest and highest held notes — from
    a list kept on the stack.
*/
class TestToneSynthesiser : public juce::Synthesiser
{
public:
    TestToneSynthesiser() = default;

    static constexpr int maxVoices = 64;

protected:
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                              int midiChannel,
                                              int midiNoteNumber) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestToneSynthesiser)
};
