#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/**
    One voice of the test tone: a sine at the note's pitch with a short linear
    envelope, so that the generated line can be heard without an instrument.
*/
class SineVoice : public juce::SynthesiserVoice
{
public:
    SineVoice() = default;

    bool canPlaySound (juce::SynthesiserSound* sound) override;

    void startNote (int midiNoteNumber,
                    float velocity,
                    juce::SynthesiserSound* sound,
                    int currentPitchWheelPosition) override;

    void stopNote (float velocity, bool allowTailOff) override;

    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}

    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using SynthesiserVoice::renderNextBlock;

    /** Peak amplitude of a note at full velocity. */
    static constexpr float levelAtFullVelocity = 0.3f;

    /** The envelope every note starts with. */
    static juce::ADSR::Parameters getEnvelopeParameters() noexcept { return { 0.01f, 0.5f, 1.0f, 0.1f }; }

private:
    double frequency = 440.0;
    double phase = 0.0;
    float level = 0.0f;
    juce::ADSR envelope;
    double envelopeSampleRate = 0.0;
    bool envelopeReady = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SineVoice)
};
