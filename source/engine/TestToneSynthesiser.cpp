#include "TestToneSynthesiser.h"

#include <algorithm>
#include <array>

juce::SynthesiserVoice* TestToneSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                                               int,
                                                               int midiNoteNumber) const
{
    std::array<juce::SynthesiserVoice*, maxVoices> candidates {};
    size_t numCandidates = 0;

    // The lowest and highest notes still held are spared while anything else can go.
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    for (auto* voice : voices)
    {
        if (numCandidates == candidates.size() || ! voice->canPlaySound (soundToPlay))
            continue;

        candidates[numCandidates++] = voice;

        if (! voice->isPlayingButReleased())
        {
            const auto note = voice->getCurrentlyPlayingNote();

            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;

            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    if (numCandidates == 0)
        return nullptr;

    std::sort (candidates.begin(), candidates.begin() + (std::ptrdiff_t) numCandidates,
               [] (const juce::SynthesiserVoice* a, const juce::SynthesiserVoice* b) { return a->wasStartedBefore (*b); });

    if (top == low)
        top = nullptr;

    const auto oldestWhere = [&] (auto&& condition) -> juce::SynthesiserVoice* {
        for (size_t i = 0; i < numCandidates; ++i)
            if (condition (candidates[i]))
                return candidates[i];

        return nullptr;
    };

    const auto unprotected = [&] (const juce::SynthesiserVoice* voice) { return voice != low && voice != top; };

    if (auto* voice = oldestWhere ([&] (auto* v) { return v->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return voice;

    if (auto* voice = oldestWhere ([&] (auto* v) { return unprotected (v) && v->isPlayingButReleased(); }))
        return voice;

    if (auto* voice = oldestWhere ([&] (auto* v) { return unprotected (v) && ! v->isKeyDown(); }))
        return voice;

    if (auto* voice = oldestWhere (unprotected))
        return voice;

    return top != nullptr ? top : low;
}
