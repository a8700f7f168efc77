#pragma once

#include <juce_core/juce_core.h>

#include <array>

//==============================================================================
/**
    When the auto walk's ticks fall inside a block: on the host's beat grid while its
    transport plays, free-running at the last known tempo otherwise.

    It knows nothing of notes: the engine restarts the count where a key went down,
    asks for the block's tick offsets and plays a note at each. At most
    maxTicksPerBlock ticks fall in one block; ticks past the cap are skipped, not
    queued, so a very fast walk in a long block never floods the output.

    Audio thread only.
*/
class AutoWalkClock
{
public:
    static constexpr int maxTicksPerBlock = 16;

    AutoWalkClock() = default;

    /** Forgets the grid position and the time since the last tick; the tempo is kept. */
    void reset() noexcept;

    /** Starts counting from a sample of the current block, where the walk's key went down. */
    void restart (int sample) noexcept;

    /** Ends the current block: where in it the walk started matters to that block only. */
    void finishBlock() noexcept { walkStartSample = 0; }

    /** Works out the ticks of a block whose first sample sits at ppq on the host's grid.
        Returns how many there are; getTickOffset() gives each one's sample.
    */
    int computeSyncedTicks (double ppq, juce::Optional<double> bpm, double stepPpq, double sampleRate, int numSamples);

    /** Works out the ticks of a block while the host's transport stands still. */
    int computeFreeRunningTicks (double stepPpq, double sampleRate, int numSamples);

    int getTickOffset (int index) const noexcept { return tickOffsets[(size_t) index]; }

private:
    double lastStepPpq = -1.0;
    double expectedBlockStartPpq = -1.0;
    double samplesSinceStep = 0.0;
    int walkStartSample = 0;
    double lastBpm = 120.0;
    std::array<int, maxTicksPerBlock> tickOffsets {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoWalkClock)
};
