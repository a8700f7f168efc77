/*
 * Replaces the voice search of JUCE's Synthesiser with single passes over the voices.
 * getVoicesForSound keeps a 64-bit mask of the voices that can play the last sound asked about. It
 * refreshes that mask when the sound, the voice count or the first voice changes. noteOn and
 * noteOff take the lock and forward to the WhileLocked methods, which a caller that already holds
 * the lock calls directly. A new note ends any voice still on it and takes the first free playable
 * voice, falling back to findVoiceToSteal. That method picks the oldest voice of each kind while
 * sparing the lowest and highest held notes.
 */
#include "TestToneSynthesiser.h"

std::uint64_t TestToneSynthesiser::getVoicesForSound (juce::SynthesiserSound* sound) const
{
    // Voices past maxVoices get no bit, since the mask has only 64 bits and a shift by 64 or more
    // would be undefined.
    const auto numVoices = juce::jmin (voices.size(), maxVoices);
    const auto* firstVoice = numVoices > 0 ? voices.getUnchecked (0) : nullptr;

    // The mask is reused while the sound, the voice count and the first voice stay the same; any
    // of them changing recomputes the whole mask.
    if (sound != knownSound || numVoices != knownNumVoices || firstVoice != knownFirstVoice)
    {
        knownVoicesForSound = 0;

        for (int i = 0; i < numVoices; ++i)
            if (voices.getUnchecked (i)->canPlaySound (sound))
                knownVoicesForSound |= std::uint64_t { 1 } << i;

        knownSound = sound;
        knownNumVoices = numVoices;
        knownFirstVoice = firstVoice;
    }

    return knownVoicesForSound;
}

void TestToneSynthesiser::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);
    startNoteWhileLocked (midiChannel, midiNoteNumber, velocity);
}

void TestToneSynthesiser::noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);
    stopNoteWhileLocked (midiChannel, midiNoteNumber, velocity, allowTailOff);
}

void TestToneSynthesiser::startNoteWhileLocked (int midiChannel, int midiNoteNumber, float velocity)
{
    // Every sound that applies to this note and channel starts its own voice, so two matching
    // sounds take two voices.
    for (auto* sound : sounds)
    {
        if (! (sound->appliesToNote (midiNoteNumber) && sound->appliesToChannel (midiChannel)))
            continue;

        const auto playable = getVoicesForSound (sound);
        const auto numVoices = voices.size();
        juce::SynthesiserVoice* freeVoice = nullptr;

        // One pass both ends a voice still ringing on this note (in its release) and finds the
        // first free voice. Ending a voice changes only that voice, and each is looked at after
        // it may have ended, so the choice is the one a second pass over the voices would make.
        for (int i = 0; i < numVoices; ++i)
        {
            auto* voice = voices.getUnchecked (i);

            // A note played again releases its earlier voice with tail-off rather than cutting it.
            if (voice->getCurrentlyPlayingNote() == midiNoteNumber && voice->isPlayingChannel (midiChannel))
                stopVoice (voice, 1.0f, true);

            // Only the first inactive playable voice within maxVoices is kept. The loop still runs
            // to the end so that every voice on the same note is ended.
            if (freeVoice == nullptr && i < maxVoices && ((playable >> i) & 1) != 0 && ! voice->isVoiceActive())
                freeVoice = voice;
        }

        // With stealing off and no free voice, freeVoice stays null and startVoice is handed null,
        // so the note does not sound.
        if (freeVoice == nullptr && isNoteStealingEnabled())
            freeVoice = findVoiceToSteal (sound, midiChannel, midiNoteNumber);

        startVoice (freeVoice, sound, midiChannel, midiNoteNumber, velocity);
    }
}

void TestToneSynthesiser::stopNoteWhileLocked (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    for (auto* voice : voices)
    {
        if (voice->getCurrentlyPlayingNote() != midiNoteNumber || ! voice->isPlayingChannel (midiChannel))
            continue;

        auto* sound = voice->getCurrentlyPlayingSound().get();

        if (sound == nullptr || ! (sound->appliesToNote (midiNoteNumber) && sound->appliesToChannel (midiChannel)))
            continue;

        // The key is marked up before the pedal check, so a voice held only by a pedal counts as
        // without a key when voices are stolen.
        voice->setKeyDown (false);

        // A pedal still down keeps the voice sounding until it comes up.
        if (! (voice->isSustainPedalDown() || voice->isSostenutoPedalDown()))
            stopVoice (voice, velocity, allowTailOff);
    }
}

juce::SynthesiserVoice* TestToneSynthesiser::findFreeVoice (juce::SynthesiserSound* soundToPlay,
                                                            int midiChannel,
                                                            int midiNoteNumber,
                                                            bool stealIfNoneAvailable) const
{
    // Only noteOn() asks for a voice, and it already holds the lock.
    const auto playable = getVoicesForSound (soundToPlay);

    // The first inactive playable voice in index order wins.
    for (int i = 0; i < juce::jmin (voices.size(), maxVoices); ++i)
        if (((playable >> i) & 1) != 0 && ! voices.getUnchecked (i)->isVoiceActive())
            return voices.getUnchecked (i);

    return stealIfNoneAvailable ? findVoiceToSteal (soundToPlay, midiChannel, midiNoteNumber) : nullptr;
}

juce::SynthesiserVoice* TestToneSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                                               int,
                                                               int midiNoteNumber) const
{
    const auto playable = getVoicesForSound (soundToPlay);
    const auto numVoices = juce::jmin (voices.size(), maxVoices);

    // The lowest and highest notes still held are spared while anything else can go.
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;
    juce::SynthesiserVoice* oldestOnSameNote = nullptr;

    const auto keepOldest = [] (juce::SynthesiserVoice*& oldest, juce::SynthesiserVoice* voice) {
        if (oldest == nullptr || voice->wasStartedBefore (*oldest))
            oldest = voice;
    };

    for (int i = 0; i < numVoices; ++i)
    {
        if (((playable >> i) & 1) == 0)
            continue;

        auto* voice = voices.getUnchecked (i);
        const auto note = voice->getCurrentlyPlayingNote();

        // A voice on the requested note is recorded whether or not it is released, and it is
        // preferred over every other choice below.
        if (note == midiNoteNumber)
            keepOldest (oldestOnSameNote, voice);

        // Only voices still held compete for lowest and highest note; on equal notes the earlier
        // index stays.
        if (! voice->isPlayingButReleased())
        {
            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;

            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    if (oldestOnSameNote != nullptr)
        return oldestOnSameNote;

    // With a single held voice, low and top are the same. Clearing top protects it only once, so
    // it can still be returned at the end.
    if (top == low)
        top = nullptr;

    juce::SynthesiserVoice* oldestReleased = nullptr;
    juce::SynthesiserVoice* oldestWithoutKey = nullptr;
    juce::SynthesiserVoice* oldestUnprotected = nullptr;

    for (int i = 0; i < numVoices; ++i)
    {
        auto* voice = voices.getUnchecked (i);

        // Voices that cannot play the sound, and the protected low and top voices, take no part in
        // this pass.
        if (((playable >> i) & 1) == 0 || voice == low || voice == top)
            continue;

        if (voice->isPlayingButReleased())
            keepOldest (oldestReleased, voice);

        if (! voice->isKeyDown())
            keepOldest (oldestWithoutKey, voice);

        // Every remaining voice qualifies here, so this stays null only when every playable voice
        // is low or top.
        keepOldest (oldestUnprotected, voice);
    }

    if (oldestReleased != nullptr)
        return oldestReleased;

    if (oldestWithoutKey != nullptr)
        return oldestWithoutKey;

    if (oldestUnprotected != nullptr)
        return oldestUnprotected;

    // Example: only two held voices, on notes 60 and 72. Both are protected, so top (72) goes
    // before low (60). With no playable voice at all, both are null and null is returned.
    return top != nullptr ? top : low;
}
