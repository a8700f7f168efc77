// Pitch Rover against an empty JUCE MIDI effect with the same buses, both loaded from their
// built LV2 bundles and run through the same lilv host that the host checks use. The empty
// effect is the floor: what JUCE's wrapper and the host cost with no engine behind them.
//
// Under callgrind, PITCHROVER_BENCH_BLOCKS fixes the number of blocks per run and
// PITCHROVER_LV2_BUNDLE points at another build of the bundle (an older one, say) to compare.
//
// Each block carries a number of note events on playable keys, note-ons and note-offs in
// turn, spread evenly over the block. The test tone is off unless a run's name says "tone".

#include "JuceStateString.h"
#include "Lv2Host.h"

#include <juce_core/juce_core.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

enum Plugin
{
    floorEffect,
    roverToneOff,
    roverToneOn
};

/** A bundle path, unless the environment names another build of it to measure instead. */
std::string bundlePath (const char* environmentVariable, const char* builtBundle)
{
    const auto* path = std::getenv (environmentVariable);
    return path != nullptr ? path : builtBundle;
}

std::unique_ptr<Lv2Host> load (Plugin plugin)
{
    const auto isFloor = plugin == floorEffect;
    auto host = std::make_unique<Lv2Host> (isFloor ? bundlePath ("PITCHROVER_FLOOR_LV2_BUNDLE", PITCHROVER_FLOOR_LV2_BUNDLE)
                                                   : bundlePath ("PITCHROVER_LV2_BUNDLE", PITCHROVER_LV2_BUNDLE),
                                           isFloor ? PITCHROVER_FLOOR_LV2_URI : PITCHROVER_LV2_URI);

    if (! host->instantiate (sampleRate, blockSize))
        return nullptr;

    if (! isFloor)
    {
        const auto toneOn = plugin == roverToneOn ? "1" : "0";
        const auto xml = juce::String (R"(<?xml version="1.0" encoding="UTF-8"?><PitchRoverState synthEnabled=")")
                         + toneOn + "\"/>";

        if (! host->restoreStateProperty (std::string (PITCHROVER_LV2_URI) + ":StateString", makeJuceStateString (xml)))
            return nullptr;
    }

    return host;
}

void runBlocks (benchmark::State& state)
{
    const auto plugin = (Plugin) state.range (0);
    const auto numEvents = (int) state.range (1);
    auto host = load (plugin);

    if (host == nullptr)
    {
        state.SkipWithError ("the plug-in did not load");
        return;
    }

    // Walk keys 60 … 71: each note-on is followed by the note-off of the same key.
    int key = 60;
    const auto spacing = numEvents > 0 ? blockSize / numEvents : blockSize;

    for (auto _ : state)
    {
        for (int i = 0; i < numEvents; ++i)
        {
            const auto frame = (int64_t) i * spacing;

            if (i % 2 == 0)
            {
                host->sendNoteOn (frame, key);
            }
            else
            {
                host->sendNoteOff (frame, key);
                key = key == 71 ? 60 : key + 1;
            }
        }

        benchmark::DoNotOptimize (host->run (blockSize));
    }

    state.SetItemsProcessed (state.iterations() * numEvents);
}

void blockArguments (benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames ({ "plugin", "events" });

    for (const auto plugin : { floorEffect, roverToneOff, roverToneOn })
        for (const auto numEvents : { 0, 8, 64 })
            benchmark->Args ({ plugin, numEvents });

    // A fixed number of blocks, for counting instructions under callgrind.
    if (const auto* blocks = std::getenv ("PITCHROVER_BENCH_BLOCKS"))
        benchmark->Iterations (std::atoi (blocks));
}
} // namespace

// plugin: 0 the empty effect, 1 Pitch Rover with the test tone off, 2 with it on.
BENCHMARK (runBlocks)->Apply (blockArguments);

BENCHMARK_MAIN();
