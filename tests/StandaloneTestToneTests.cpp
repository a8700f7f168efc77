/*
 * Checks two things: that the processor calls itself a MIDI effect under each plugin wrapper, and
 * that under the Standalone wrapper a note fed to JUCE's AudioProcessorPlayer comes out as the
 * test tone. SilentStereoDevice only answers the player's questions about rates, buffer sizes and
 * channels. Its start never calls back, so the test runs the player's audio callback itself, one
 * block at a time, and measures the output.
 */
#include "engine/PluginProcessor.h"
#include "engine/SineVoice.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <gtest/gtest.h>

namespace
{
/** An audio interface with two outputs and nothing behind them, as the Standalone app opens one. */
class SilentStereoDevice : public juce::AudioIODevice
{
public:
    SilentStereoDevice() : AudioIODevice ("Silent", "Test") {}

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return 44100.0; }
    int getCurrentBitDepth() override { return 32; }
    // Bits 0 and 1 are set, which gives two active outputs.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    static constexpr int blockSize = 512;
};

std::unique_ptr<PluginProcessor> createProcessorFor (juce::AudioProcessor::WrapperType wrapperType)
{
    // The wrapper type applies to the next processor constructed. It is reset afterwards so that
    // later processors in the same run are not tagged with it.
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapperType);
    auto processor = std::make_unique<PluginProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}
} // namespace

TEST (StandaloneApp, ThePluginFormatsSeeAMidiEffect)
{
    // Undefined is included so that a processor built outside any wrapper must also report a MIDI
    // effect.
    for (const auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2,
                             juce::AudioProcessor::wrapperType_AudioUnit, juce::AudioProcessor::wrapperType_Undefined })
        EXPECT_TRUE (createProcessorFor (type)->isMidiEffect()) << juce::AudioProcessor::getWrapperTypeDescription (type);
}

// The Standalone app plays the processor through JUCE's AudioProcessorPlayer, which also takes
// the notes of the MIDI devices the user enables: a note played into it must be heard.
TEST (StandaloneApp, ANotePlayedFromAMidiDeviceSoundsTheTestTone)
{
    auto processor = createProcessorFor (juce::AudioProcessor::wrapperType_Standalone);
    processor->synthEnabled = true;

    SilentStereoDevice device;
    juce::AudioProcessorPlayer player;
    // The device is announced before the processor is attached, so the player already holds 44100
    // Hz and 512 samples when it prepares the processor.
    player.audioDeviceAboutToStart (&device);
    player.setProcessor (processor.get());

    auto note = juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127);
    // The message is stamped in seconds from the hi-res millisecond clock, the time base the
    // player uses to place incoming messages into the coming blocks.
    note.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    player.handleIncomingMidiMessage (nullptr, note);

    juce::AudioBuffer<float> output (2, SilentStereoDevice::blockSize);
    auto peak = 0.0f;

    // Eight blocks of 512 samples cover about 93 ms at 44.1 kHz. peak keeps the loudest sample of
    // both channels across all of them.
    for (int block = 0; block < 8; ++block)
    {
        output.clear();
        player.audioDeviceIOCallbackWithContext (nullptr, 0, output.getArrayOfWritePointers(), 2, output.getNumSamples(), {});
        peak = juce::jmax (peak, output.getMagnitude (0, 0, output.getNumSamples()), output.getMagnitude (1, 0, output.getNumSamples()));
    }

    player.setProcessor (nullptr);
    player.audioDeviceStopped();

    // The note was sent at velocity 127, so the peak must match the level at full velocity within
    // 0.01.
    EXPECT_NEAR (peak, SineVoice::levelAtFullVelocity, 0.01f);
}
