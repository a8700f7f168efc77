#include "SineVoice.h"

#include "SineSound.h"

bool SineVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<SineSound*> (sound) != nullptr;
}

void SineVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    frequency = juce::MidiMessage::getMidiNoteInHertz (midiNoteNumber);
    level = velocity * levelAtFullVelocity;
    phase = 0.0;

    if (getSampleRate() > 0.0)
        envelope.setSampleRate (getSampleRate());

    envelope.setParameters (getEnvelopeParameters());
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

    const auto phaseIncrement = frequency / getSampleRate();
    const auto numChannels = outputBuffer.getNumChannels();

    for (auto i = startSample; i < startSample + numSamples; ++i)
    {
        const auto sample = std::sin (juce::MathConstants<float>::twoPi * (float) phase) * level * envelope.getNextSample();

        for (auto channel = 0; channel < numChannels; ++channel)
            outputBuffer.addSample (channel, i, sample);

        phase += phaseIncrement;

        if (phase >= 1.0)
            phase -= 1.0;

        if (! envelope.isActive())
        {
            clearCurrentNote();
            break;
        }
    }
}
