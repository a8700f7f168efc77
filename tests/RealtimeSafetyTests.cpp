#include "ProcessorFixture.h"
#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>

//==============================================================================
// Every heap allocation in this program goes through these, so that a test can count the ones
// made on its own thread while the processor handles a block. JUCE's containers use malloc
// directly and operator new ends up here too, so nothing escapes the count.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
}

namespace
{
thread_local bool countingAllocations = false;
thread_local int allocationsCounted = 0;

void noteAllocation() noexcept
{
    if (countingAllocations)
        ++allocationsCounted;
}
} // namespace

extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr || size == 0 ? 0 : ENOMEM;
    }
}

namespace
{
/** Counts the allocations made inside every processBlock call of a fixture. */
void countAllocationsInProcessBlock (ProcessorFixture& fixture)
{
    fixture.onBeforeProcessBlock = [] (auto&, auto&, auto&) { countingAllocations = true; };
    fixture.onAfterProcessBlock = [] (auto&, auto&, auto&) { countingAllocations = false; };
}

/** A busy, ordinary stretch of playing: keys in and out of the range, wheels, pedal, a learned
    controller moving the transpose, at a steady block size.
*/
TimedMidiList ordinaryTraffic (juce::int64 start, int numBlocks, int blockSize, juce::Random& random)
{
    TimedMidiList events;
    std::vector<int> held;

    for (int block = 0; block < numBlocks; ++block)
    {
        for (int i = 0; i < 8; ++i)
        {
            const auto time = start + block * blockSize + random.nextInt (blockSize);
            const auto channel = 1 + random.nextInt (2);

            switch (random.nextInt (8))
            {
                case 0:
                    events.push_back ({ time, controller (1, random.nextInt (128), channel) });
                    break;
                case 1:
                    events.push_back ({ time, pitchWheel (random.nextInt (16384), channel) });
                    break;
                case 2:
                    events.push_back ({ time, controller (64, random.nextBool() ? 127 : 0, channel) });
                    break;
                case 3:
                    events.push_back ({ time, controller (20, random.nextInt (128), channel) });
                    break;
                default:
                    if (! held.empty() && random.nextBool())
                    {
                        events.push_back ({ time, noteOff (held.back(), 1) });
                        held.pop_back();
                    }
                    else
                    {
                        held.push_back (random.nextInt (4) == 0 ? 20 + random.nextInt (20) : 48 + random.nextInt (48));
                        events.push_back ({ time, noteOn (held.back(), 1 + random.nextInt (127), 1) });
                    }
                    break;
            }
        }
    }

    return events;
}
} // namespace

TEST (RealtimeSafety, TheCounterSeesAllocations)
{
    countingAllocations = true;
    auto* block = std::malloc (64);
    auto vector = std::make_unique<std::vector<int>> (100);
    countingAllocations = false;
    std::free (block);

    EXPECT_GE (allocationsCounted, 3);
    allocationsCounted = 0;
}

// After prepareToPlay, note and controller traffic is handled without touching the heap, with
// the test tone sounding, the auto walk ticking on a playing transport, and the pedal holding.
TEST (RealtimeSafety, OrdinaryTrafficAllocatesNothingOnTheAudioThread)
{
    constexpr int blockSize = 256;
    ProcessorFixture fixture (blockSize);
    juce::Random random (7);

    fixture.processor.synthEnabled = true;
    fixture.processor.pedalHoldsAnchor = true;
    fixture.processor.modWheelToVel = true;
    fixture.processor.transposeMidiCC = 20;
    fixture.processor.autoWalkEnabled = true;
    fixture.setAutoWalkRate (5, 2);
    fixture.playHead.play (0.0, 240.0);

    countAllocationsInProcessBlock (fixture);
    allocationsCounted = 0;

    fixture.play (ordinaryTraffic (fixture.now(), 400, blockSize, random), 400 * blockSize);

    fixture.playHead.stop();
    fixture.processor.autoWalkEnabled = false;
    fixture.play (ordinaryTraffic (fixture.now(), 400, blockSize, random), 400 * blockSize);

    EXPECT_EQ (allocationsCounted, 0);
    EXPECT_FALSE (fixture.output.empty());
}

// The window listens for scale changes, which the engine announces from inside the block, and
// copies the lit keys while blocks run: neither may cost the audio thread an allocation.
TEST (RealtimeSafety, AnOpenWindowCostsTheAudioThreadNoAllocation)
{
    constexpr int blockSize = 256;
    ProcessorFixture fixture (blockSize);
    juce::Random random (11);
    fixture.processor.autoWalkEnabled = true;
    fixture.setAutoWalkRate (5, 0);

    // Closing the window would save the machine's settings.
    fixture.processor.userSettings.file = juce::File();
    PluginEditor editor (fixture.processor);
    int blocks = 0, scaleChangesShown = 0;
    std::vector<bool> lastScaleShown (12);

    countAllocationsInProcessBlock (fixture);
    fixture.onAfterProcessBlock = [&] (auto&, auto&, auto&) {
        countingAllocations = false;

        // About one refresh per 33 ms of audio.
        if (++blocks % 6 == 0)
        {
            editor.timerCallback();
            const std::vector<bool> shown (editor.getKeyboard()->keyStates, editor.getKeyboard()->keyStates + 12);
            scaleChangesShown += shown != lastScaleShown ? 1 : 0;
            lastScaleShown = shown;
        }
    };

    allocationsCounted = 0;
    fixture.play (ordinaryTraffic (fixture.now(), 400, blockSize, random), 400 * blockSize);

    EXPECT_EQ (allocationsCounted, 0);
    EXPECT_FALSE (fixture.output.empty());
    EXPECT_GT (scaleChangesShown, 1) << "the window did not follow the scale";
}
