#include "RollingPlayHead.h"
#include "engine/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 44100.0;

/** A processor prepared as a host would, with the buffers a host keeps between blocks. */
struct Host
{
    explicit Host (int blockSize) : audio (2, blockSize)
    {
        processor.synthEnabled = false;
        processor.prepareToPlay (sampleRate, blockSize);
        midi.ensureSize (16384);
    }

    void play()
    {
        processor.processBlock (audio, midi);
        midi.clear();
    }

    PluginProcessor processor;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
};

void emptyBlock (benchmark::State& state)
{
    Host host (512);

    for (auto _ : state)
        host.play();
}

// Half the events press keys and half release them, so the walk keeps moving and the held
// keys never pile up: anchor, walk keys up and down the scale, then everything released.
void noteEvents (benchmark::State& state)
{
    const auto numEvents = (int) state.range (0);
    Host host (512);
    juce::MidiBuffer input;

    for (int i = 0; i < numEvents / 2; ++i)
        input.addEvent (juce::MidiMessage::noteOn (1, 60 + (i % 12), (juce::uint8) 100), i * 512 / numEvents);

    for (int i = 0; i < numEvents / 2; ++i)
        input.addEvent (juce::MidiMessage::noteOff (1, 60 + (i % 12)), 256 + i * 512 / numEvents);

    for (auto _ : state)
    {
        host.midi.addEvents (input, 0, -1, 0);
        host.play();
    }

    state.SetItemsProcessed (state.iterations() * numEvents);
}

void autoWalkBlockStep (benchmark::State& state)
{
    Host host (64);
    RollingPlayHead playHead (300.0);
    host.processor.setPlayHead (&playHead);
    host.processor.autoWalkEnabled = true;

    auto setParameter = [] (juce::AudioParameterInt* parameter, int value) {
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value));
    };

    setParameter (host.processor.autoWalkSpeedParam, 5);
    setParameter (host.processor.autoWalkUnitParam, 2);

    // Anchor and a walk key, held for the whole run: every tick climbs one step.
    host.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    host.midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 1);
    host.play();

    for (auto _ : state)
    {
        playHead.advance (64, sampleRate);
        host.play();
    }
}

void testToneSixteenVoices (benchmark::State& state)
{
    Host host (512);
    host.processor.synthEnabled = true;

    for (int note = 0; note < 16; ++note)
        host.processor.synth.noteOn (1, 48 + note, 1.0f);

    for (auto _ : state)
        host.play();
}
} // namespace

BENCHMARK (emptyBlock);
BENCHMARK (noteEvents)->Arg (8)->Arg (64);
BENCHMARK (autoWalkBlockStep);
BENCHMARK (testToneSixteenVoices);

int main (int argc, char** argv)
{
    // The processor saves its user settings when destroyed; a scratch home keeps the benchmark
    // from touching the real user's.
    struct ScratchHome
    {
        ScratchHome() { folder.createDirectory(); }
        ~ScratchHome() { folder.deleteRecursively(); }
        const juce::File folder = juce::File::createTempFile ("pitch-rover-bench-home");
    } const scratchHome;

    setenv ("HOME", scratchHome.folder.getFullPathName().toRawUTF8(), 1);

    const juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
