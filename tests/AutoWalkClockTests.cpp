#include "engine/AutoWalkClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;

std::vector<int> ticksOf (const AutoWalkClock& clock, int numTicks)
{
    std::vector<int> offsets;

    for (int i = 0; i < numTicks; ++i)
        offsets.push_back (clock.getTickOffset (i));

    return offsets;
}

/** Runs the free clock for a number of 512-sample blocks and lists every tick as a time
    counted from the first block's start.
*/
std::vector<long> freeRunningTicks (AutoWalkClock& clock, double stepPpq, int numBlocks, int blockSize = 512)
{
    std::vector<long> times;

    for (int block = 0; block < numBlocks; ++block)
    {
        const auto numTicks = clock.computeFreeRunningTicks (stepPpq, sampleRate, blockSize);

        for (auto offset : ticksOf (clock, numTicks))
            times.push_back ((long) block * blockSize + offset);

        clock.finishBlock();
    }

    return times;
}
} // namespace

TEST (AutoWalkClock, FreeRunningTicksKeepTheirSpacingAcrossBlocks)
{
    // At 120 bpm a 32nd note lasts 2756.25 samples: the quarter sample is carried from block
    // to block, so the ticks fall on the exact grid rounded down, never drifting.
    AutoWalkClock clock;
    clock.restart (100);

    const auto times = freeRunningTicks (clock, 0.125, 40);

    ASSERT_EQ (times.size(), 7u);

    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ (times[i], (long) std::floor (100 + (double) (i + 1) * 2756.25)) << "tick " << i;
}

TEST (AutoWalkClock, SyncedTicksFallOnTheHostGrid)
{
    struct Case
    {
        const char* name;
        double blockStartPpq;
        double stepPpq;
        int startSample;
        std::vector<int> expected;
    };

    // 120 bpm: one quarter note is 22050 samples, a block of 44100 samples spans two.
    const Case cases[] {
        { "8ths from the block start", 0.0, 0.5, 0, { 11025, 22050, 33075 } },
        { "quarter notes from mid-beat", 0.5, 1.0, 0, { 11025, 33075 } },
        { "the start sample delays the first tick", 0.0, 0.5, 12000, { 22050, 33075 } },
        { "a cap of 16 ticks a block", 0.0, 0.0625, 0, { 1378, 2756, 4134, 5512, 6890, 8268, 9646, 11025, 12403, 13781, 15159, 16537, 17915, 19293, 20671, 22050 } },
    };

    for (const auto& c : cases)
    {
        AutoWalkClock clock;
        clock.restart (c.startSample);

        const auto numTicks = clock.computeSyncedTicks (c.blockStartPpq, 120.0, c.stepPpq, sampleRate, 44100);
        EXPECT_EQ (ticksOf (clock, numTicks), c.expected) << c.name;
    }
}

TEST (AutoWalkClock, ALoopOnTheHostPicksUpTheGridWhereItLands)
{
    AutoWalkClock clock;
    clock.restart (0);

    // Two 512-sample blocks at 120 bpm, then the host jumps back to beat 2.
    const auto blockPpq = 512.0 / 22050.0;
    EXPECT_EQ (clock.computeSyncedTicks (3.9, 120.0, 0.25, sampleRate, 512), 0);
    EXPECT_EQ (clock.computeSyncedTicks (3.9 + blockPpq, 120.0, 0.25, sampleRate, 512), 0);

    const auto numTicks = clock.computeSyncedTicks (1.99, 120.0, 0.25, sampleRate, 512);
    EXPECT_EQ (ticksOf (clock, numTicks), std::vector<int> { 220 });
}
