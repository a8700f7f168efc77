#include "AutoWalkClock.h"

#include <cmath>

void AutoWalkClock::reset() noexcept
{
    lastStepPpq = -1.0;
    expectedBlockStartPpq = -1.0;
    samplesSinceStep = 0.0;
}

void AutoWalkClock::restart (int sample) noexcept
{
    // The count starts where the key went down, not at the start of its block, so that no tick
    // of that block can come before the note that started the walk.
    lastStepPpq = -1.0;
    expectedBlockStartPpq = -1.0;
    samplesSinceStep = -sample;
    walkStartSample = sample;
}

int AutoWalkClock::computeSyncedTicks (double ppq, juce::Optional<double> hostBpm, double stepPpq, double sampleRate, int numSamples)
{
    const auto bpm = hostBpm.orFallback (lastBpm);
    lastBpm = bpm;

    const auto ppqEnd = ppq + bpm / 60.0 * numSamples / sampleRate;

    if (! std::isfinite (ppq) || ! std::isfinite (ppqEnd) || ppqEnd <= ppq)
        return 0;

    // A loop or a locate while playing moves the host somewhere else on its grid: the walk
    // picks the grid up from there instead of waiting for, or racing to, the old place.
    if (lastStepPpq >= 0.0 && expectedBlockStartPpq >= 0.0 && std::abs (ppq - expectedBlockStartPpq) > stepPpq / 2.0)
        lastStepPpq = ppq - stepPpq / 2.0;

    expectedBlockStartPpq = ppqEnd;

    if (lastStepPpq < 0.0)
        lastStepPpq = ppq + (ppqEnd - ppq) * walkStartSample / juce::jmax (1, numSamples);

    auto next = std::ceil ((lastStepPpq + stepPpq / 2.0) / stepPpq) * stepPpq;
    int numTicks = 0;

    while (next < ppqEnd && numTicks < maxTicksPerBlock)
    {
        const auto offset = (int) std::floor ((next - ppq) / (ppqEnd - ppq) * numSamples);
        tickOffsets[(size_t) numTicks++] = juce::jlimit (0, juce::jmax (0, numSamples - 1), offset);
        lastStepPpq = next;
        next += stepPpq;
    }

    return numTicks;
}

int AutoWalkClock::computeFreeRunningTicks (double stepPpq, double sampleRate, int numSamples)
{
    expectedBlockStartPpq = -1.0;

    const auto bpm = lastBpm > 0.0 ? lastBpm : 120.0;

    if (lastStepPpq < 0.0)
        lastStepPpq = 0.0;

    const auto samplesPerTick = stepPpq * sampleRate * 60.0 / bpm;

    if (! (samplesPerTick > 0.0) || ! std::isfinite (samplesPerTick))
        return 0;

    const auto firstTick = samplesPerTick - samplesSinceStep;

    if (! (numSamples > firstTick))
    {
        samplesSinceStep += numSamples;
        return 0;
    }

    // Each tick's time is worked out from the first, never added up, and the fraction of a
    // sample past the last tick is carried into the next block, so the spacing never drifts.
    int numTicks = 0;
    auto lastTickTime = firstTick;

    for (auto time = firstTick; time < numSamples && numTicks < maxTicksPerBlock; time = firstTick + numTicks * samplesPerTick)
    {
        tickOffsets[(size_t) numTicks++] = juce::jmin ((int) juce::jmax (time, 0.0), numSamples - 1);
        lastTickTime = time;
    }

    samplesSinceStep = numSamples - lastTickTime;
    return numTicks;
}
