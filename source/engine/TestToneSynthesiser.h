#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

//==============================================================================
/**
    The test tone's synthesiser: JUCE's own, with its voice finding done in plain passes
    over the voices, without the heap, sorting or asking each voice again which sounds
    it plays.

    JUCE 7.0.5 empties its list of stealable voices with clear(), which frees the list, so
    every stolen voice allocates on the audio thread, and it sorts the voices by age for
    every stolen note. This one picks the voice by the same rules — oldest voice on the
    same note, then the oldest released one, the oldest without a key down, the oldest
    unprotected one, sparing the lowest and highest held notes — by keeping the oldest
    voice of each kind while it walks the voices once.

    A voice's canPlaySound() is taken to depend on the sound alone: the answers are kept
    for the last sound asked about until the voices change.
*/
class TestToneSynthesiser : public juce::Synthesiser
{
public:
    TestToneSynthesiser() = default;

    static constexpr int maxVoices = 64;

    /** As JUCE's, each under the lock for itself alone. */
    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;

    /** noteOn() and noteOff() for a caller that already holds getLock(): a block hands over
        all its notes under one hold of the lock instead of one per note.
    */
    void startNoteWhileLocked (int midiChannel, int midiNoteNumber, float velocity);
    void stopNoteWhileLocked (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff);

    /** Holds the lock for as long as it lives, when asked to; the audio thread keeps it over a
        block whose notes go to the test tone.
    */
    class ScopedNoteLock
    {
    public:
        ScopedNoteLock (TestToneSynthesiser& synthToLock, bool shouldLock)
            : synth (shouldLock ? &synthToLock : nullptr)
        {
            if (synth != nullptr)
                synth->lock.enter();
        }

        ~ScopedNoteLock()
        {
            if (synth != nullptr)
                synth->lock.exit();
        }

    private:
        TestToneSynthesiser* synth;

        JUCE_DECLARE_NON_COPYABLE (ScopedNoteLock)
    };

protected:
    juce::SynthesiserVoice* findFreeVoice (juce::SynthesiserSound* soundToPlay,
                                           int midiChannel,
                                           int midiNoteNumber,
                                           bool stealIfNoneAvailable) const override;

    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                              int midiChannel,
                                              int midiNoteNumber) const override;

private:
    /** Which voices (by index, up to maxVoices) can play the sound. */
    std::uint64_t getVoicesForSound (juce::SynthesiserSound* sound) const;

    // Asked on the audio thread under the synthesiser's lock, so kept without one of its own.
    mutable juce::SynthesiserSound* knownSound = nullptr;
    mutable const juce::SynthesiserVoice* knownFirstVoice = nullptr;
    mutable int knownNumVoices = -1;
    mutable std::uint64_t knownVoicesForSound = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestToneSynthesiser)
};
