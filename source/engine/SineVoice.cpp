/*
 * Plays each test-tone note as a sine wave shaped by a JUCE ADSR envelope. startNote takes the
 * pitch from a table built once, scales the level by velocity and restarts the phase. It sets up
 * the envelope again only on first use or after the sample rate changes. renderNextBlock adds the
 * tone into every output channel and frees the voice when the envelope has run out. stopNote
 * either lets the envelope release or silences and frees the voice at once.
 */
#include "SineVoice.h"

#include "SineSound.h"

#include <array>

bool SineVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    // Only SineSound sounds are accepted; any other sound, or null, gives false.
    return dynamic_cast<SineSound*> (sound) != nullptr;
}

namespace
{
/** Every note's pitch, worked out once instead of with a power for every note. */
const std::array<double, 128> noteFrequencies = [] {
    std::array<double, 128> frequencies {};

    for (int note = 0; note < 128; ++note)
        frequencies[(size_t) note] = juce::MidiMessage::getMidiNoteInHertz (note);

    return frequencies;
}();
} // namespace

void SineVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    // Notes 0..127 come from the table, and anything outside that range is computed directly. Note
    // 69 gives 440 Hz.
    frequency = juce::isPositiveAndBelow (midiNoteNumber, 128) ? noteFrequencies[(size_t) midiNoteNumber]
                                                              : juce::MidiMessage::getMidiNoteInHertz (midiNoteNumber);
    level = velocity * levelAtFullVelocity;
    phase = 0.0;

    // The envelope's rates only change with the sample rate.
    const auto sampleRate = getSampleRate();

    // At a sample rate of 0 the envelope's parameters are still set on first use.
    // envelopeSampleRate then stays 0, so the first real rate sets the envelope up again.
    if (! envelopeReady || (sampleRate > 0.0 && sampleRate != envelopeSampleRate))
    {
        if (sampleRate > 0.0)
            envelope.setSampleRate (sampleRate);

        envelope.setParameters (getEnvelopeParameters());
        envelopeSampleRate = sampleRate;
        envelopeReady = true;
    }

    envelope.noteOn();
}

void SineVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        envelope.noteOff();
        return;
    }

    envelope.reset();
    clearCurrentNote();
}

void SineVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! envelope.isActive() || getSampleRate() <= 0.0)
        return;

    // Phase counts cycles, not radians: 440 Hz at 44100 Hz advances it about 0.00998 per sample.
    const auto phaseIncrement = frequency / getSampleRate();
    const auto numChannels = outputBuffer.getNumChannels();

    for (auto i = startSample; i < startSample + numSamples; ++i)
    {
        const auto sample = std::sin (juce::MathConstants<float>::twoPi * (float) phase) * level * envelope.getNextSample();

        // addSample mixes into what other voices already wrote.
        for (auto channel = 0; channel < numChannels; ++channel)
            outputBuffer.addSample (channel, i, sample);

        phase += phaseIncrement;

        if (phase >= 1.0)
            phase -= 1.0;

        // Once the release has finished, the voice is handed back and the rest of the block is
        // left untouched.
        if (! envelope.isActive())
        {
            clearCurrentNote();
            break;
        }
    }
}
