#include "ProcessorFixture.h"

#include <gtest/gtest.h>

using Lines = std::vector<std::string>;
using Times = std::vector<juce::int64>;
using State = PluginProcessor::AutoWalkState;

// Unless a case says otherwise: C major, range 48 … 95, 44.1 kHz, overlap 88 samples, an
// 8th note per step; without a playing transport the walk runs free at 120 bpm, so a step
// is 11025 samples and the first tick falls one step after the anchor.
namespace
{
void enableAutoWalk (ProcessorFixture& rover, int speed = 3, int unit = 0)
{
    rover.processor.autoWalkEnabled = true;
    rover.setAutoWalkRate (speed, unit);
}

/** The times of the note-ons after the first one: the ticks, when the anchor came first. */
Times tickTimes (const TimedMidiList& out)
{
    Times times;

    for (const auto& noteOn : noteOnsIn (out))
        times.push_back (noteOn.time);

    if (! times.empty())
        times.erase (times.begin());

    return times;
}

/** What a walk of notes[0] (the anchor, at time 0) followed by ticks at `times` sends:
    a changed note starts at the tick and the old one ends 88 samples later; the same
    note is struck again (note-off, then note-on).
*/
Lines tickedLine (const std::vector<int>& notes, const Times& times, int velocity = 100)
{
    Lines lines { "@0 on 1:" + std::to_string (notes[0]) + " v100" };

    for (size_t i = 1; i < notes.size(); ++i)
    {
        const auto t = times[i - 1];
        const auto note = "1:" + std::to_string (notes[i]);
        const auto previous = "1:" + std::to_string (notes[i - 1]);
        const auto noteOnLine = "@" + std::to_string (t) + " on " + note + " v" + std::to_string (velocity);

        if (notes[i] == notes[i - 1])
        {
            lines.push_back ("@" + std::to_string (t) + " off " + previous);
            lines.push_back (noteOnLine);
        }
        else
        {
            lines.push_back (noteOnLine);
            lines.push_back ("@" + std::to_string (t + 88) + " off " + previous);
        }
    }

    const auto timeOf = [] (const std::string& line) { return std::stoll (line.substr (1)); };
    std::stable_sort (lines.begin(), lines.end(), [&] (const auto& a, const auto& b) { return timeOf (a) < timeOf (b); });
    return lines;
}

/** A synced tick may come one sample early: the host's position is a double, and a grid
    line that falls exactly on a sample can be computed a hair before it.
*/
void expectSyncedTicks (const Times& actual, const Times& exact)
{
    ASSERT_EQ (actual.size(), exact.size()) << ::testing::PrintToString (actual);

    for (size_t i = 0; i < exact.size(); ++i)
    {
        EXPECT_LE (actual[i], exact[i]) << "tick " << i;
        EXPECT_GE (actual[i], exact[i] - 1) << "tick " << i;
    }
}
} // namespace

//==============================================================================
TEST (AutoWalk, StepLengthInQuarterNotes)
{
    struct Case
    {
        int speed, unit;
        double ppq;
    };

    // clang-format off
    const Case cases[] = {
        { 0, 0, 4.0 }, { 1, 0, 2.0 }, { 2, 0, 1.0 }, { 3, 0, 0.5 }, { 4, 0, 0.25 }, { 5, 0, 0.125 },
        { 0, 1, 6.0 }, { 3, 1, 0.75 }, { 5, 1, 0.1875 },
        { 0, 2, 8.0 / 3.0 }, { 3, 2, 1.0 / 3.0 }, { 5, 2, 0.25 / 3.0 },
        { -1, 0, 4.0 }, { 9, 0, 0.125 }, { 3, 3, 0.5 }, { 3, -1, 0.5 },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (PluginProcessor::getAutoWalkRatePPQ (c.speed, c.unit), c.ppq) << c.speed << " " << c.unit;
}

TEST (AutoWalk, FreeRunningTicksLandOnTheExactGridForEveryNoteValue)
{
    // Samples per step at 120 bpm = 88200 × unit factor / 2^speed; the n-th tick falls on
    // the sample in which n steps end, however the blocks are cut, so nothing drifts.
    const juce::int64 unitNumerator[] = { 1, 3, 2 };
    const juce::int64 unitDenominator[] = { 1, 2, 3 };
    constexpr int numTicks = 20;

    for (int speed = 0; speed <= 5; ++speed)
    {
        for (int unit = 0; unit <= 2; ++unit)
        {
            SCOPED_TRACE ("speed " + std::to_string (speed) + ", unit " + std::to_string (unit));

            ProcessorFixture rover;
            rover.blockSizes = { 441, 1000, 17, 4093, 1, 2999, 512 };
            enableAutoWalk (rover, speed, unit);

            const auto tickAt = [&] (juce::int64 n) { return n * 88200 * unitNumerator[unit] / (unitDenominator[unit] << speed); };

            Times expected;

            for (int n = 1; n <= numTicks; ++n)
                expected.push_back (tickAt (n));

            const auto out = rover.play ({ { 0, noteOn (60) } }, expected.back() + 1);

            EXPECT_EQ (describe (out), tickedLine (std::vector<int> (numTicks + 1, 60), expected));
        }
    }
}

TEST (AutoWalk, FirstFreeTickIsOneStepAfterTheAnchor)
{
    // Counted from the anchor itself, not from the start of its block, so that no tick can come
    // before the note that started the walk.
    ProcessorFixture rover;
    enableAutoWalk (rover);

    EXPECT_EQ (tickTimes (rover.play ({ { 300, noteOn (60) } }, 23000)), (Times { 11325, 22350 }));
}

TEST (AutoWalk, NoTickComesBeforeTheAnchorInALongBlock)
{
    // 32nd triplets at 120 bpm are 1837.5 samples apart, and the anchor comes late in a
    // 4096-sample block: counted from the block's start, two ticks would come at 1837 and 3675,
    // the first of them before the anchor.
    ProcessorFixture rover (4096);
    enableAutoWalk (rover, 5, 2);

    EXPECT_EQ (tickTimes (rover.play ({ { 3000, noteOn (60) } }, 2 * 4096)), (Times { 4837, 6675 }));
}

TEST (AutoWalk, WithoutAPositionTheWalkRunsFree)
{
    for (const auto detached : { true, false })
    {
        SCOPED_TRACE (detached ? "no play head" : "a play head without a position");
        ProcessorFixture rover;
        enableAutoWalk (rover);
        rover.playHead.reportNoPosition();

        if (detached)
            rover.detachPlayHead();

        EXPECT_EQ (tickTimes (rover.play ({ { 0, noteOn (60) } }, 23000)), (Times { 11025, 22050 }));
    }
}

TEST (AutoWalk, WithoutABeatPositionFromAPlayingHostTheWalkRunsFree)
{
    struct Case
    {
        const char* name;
        std::function<void (PlayHeadStub&)> afterFirstBlock;
    };

    // The anchor comes at position 0.3, so a walk on the host's grid would tick at 0.5
    // (sample 4410). Run free, it ticks one step after the start of the first block that
    // has no position: 512 + 11025.
    const Case cases[] = {
        { "the host stops reporting a position", [] (PlayHeadStub& p) { p.reportNoPosition(); } },
        { "the host plays on without a beat position", [] (PlayHeadStub& p) { p.setReportsPpq (false); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorFixture rover;
        enableAutoWalk (rover);
        rover.playHead.play (0.3);
        rover.play ({ { 0, noteOn (60) } }, 512);

        c.afterFirstBlock (rover.playHead);
        rover.play (2 * 11025);

        EXPECT_EQ (tickTimes (rover.output), (Times { 512 + 11025 }));
    }
}

TEST (AutoWalk, FreeRunningKeepsTheLastTempoTheHostPlayed)
{
    struct Case
    {
        double bpm;
        juce::int64 samplesPerStep;
    };

    // A tempo of 0 would give no ticks, so free running falls back to 120 bpm.
    const Case cases[] = { { 100.0, 13230 }, { 60.0, 22050 }, { 0.0, 11025 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bpm);
        ProcessorFixture rover;
        enableAutoWalk (rover);

        // The tempo is taken while the walk runs with the transport; the host stops before
        // the first tick, and the walk runs on by itself from the start of the next block.
        rover.playHead.play (0.0, c.bpm);
        rover.play ({ { 0, noteOn (60) } }, 1024);
        rover.playHead.stop();
        rover.play (2 * c.samplesPerStep + 100);

        EXPECT_EQ (tickTimes (rover.output), (Times { 1024 + c.samplesPerStep, 1024 + 2 * c.samplesPerStep }));
    }
}

TEST (AutoWalk, NoTicksWithoutASampleRate)
{
    ProcessorFixture rover;
    rover.processor.synthEnabled = false;
    rover.prepare (0.0);
    enableAutoWalk (rover);

    EXPECT_EQ (describe (rover.play ({ { 0, noteOn (60) } }, 100000)), (Lines { "@0 on 1:60 v100" }));
}

//==============================================================================
TEST (AutoWalk, SyncedTicksFollowTheHostsGrid)
{
    struct Case
    {
        const char* name;
        double startPpq, bpm;
        int speed, unit;
        int anchorSample;
        std::vector<double> gridLines;
    };

    // clang-format off
    const Case cases[] = {
        { "anchor mid-beat: the next 8th", 10.3, 120.0, 3, 0, 0, { 11.0, 11.5, 12.0 } },
        { "less than half a step before a line: the one after", 10.8, 120.0, 3, 0, 0, { 11.5, 12.0, 12.5 } },
        { "exactly half a step before a line: that line", 10.75, 120.0, 3, 0, 0, { 11.0, 11.5, 12.0 } },
        { "anchor on a line: the next one", 10.0, 120.0, 3, 0, 0, { 10.5, 11.0, 11.5 } },
        { "dotted 8ths at 90 bpm, counted from position 0", 1.3, 90.0, 3, 1, 0, { 2.25, 3.0, 3.75 } },
        { "quarter triplets at 150 bpm, counted from position 0", 1.1, 150.0, 2, 2, 0, { 2.0, 8.0 / 3.0, 10.0 / 3.0 } },
        { "anchor later in its block: half a step after the anchor itself", 10.75, 120.0, 3, 0, 200, { 11.5, 12.0, 12.5 } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorFixture rover;
        rover.blockSizes = { 512, 333, 1001 };
        enableAutoWalk (rover, c.speed, c.unit);
        rover.playHead.play (c.startPpq, c.bpm);

        const auto samplesPerBeat = 60.0 * 44100.0 / c.bpm;
        Times exact;

        for (auto line : c.gridLines)
            exact.push_back ((juce::int64) std::floor ((line - c.startPpq) * samplesPerBeat + 1.0e-6));

        // The anchor comes in the first playing block, after the transport-start reset.
        auto ticks = tickTimes (rover.play ({ { c.anchorSample, noteOn (60) } }, exact.back() + 1));
        expectSyncedTicks (ticks, exact);
    }
}

TEST (AutoWalk, SyncedWithoutATempoUsesTheLastOneReported)
{
    ProcessorFixture rover;
    enableAutoWalk (rover);
    rover.playHead.play (0.0, 90.0);
    rover.play ({ { 0, noteOn (60) } }, 512);

    // The host goes on at 90 bpm but stops saying so: 8ths stay 14700 samples apart.
    rover.playHead.setReportsTempo (false);
    rover.play (3 * 14700 + 1 - 512);
    expectSyncedTicks (tickTimes (rover.output), { 14700, 2 * 14700, 3 * 14700 });
}

TEST (AutoWalk, TwentyTicksInOneBlockBecomeSixteenNowAndFourAtTheNextBlocksStart)
{
    // 32nds at 120 bpm are 2756.25 samples apart; the second block (512 … 55511) spans the
    // ticks 1 … 20. The four left over all come at 55512, then the grid goes on as before.
    Times exact;

    for (juce::int64 n = 1; n <= 16; ++n)
        exact.push_back (n * 11025 / 4);

    exact.insert (exact.end(), { 55512, 55512, 55512, 55512, 57881, 60637, 63393 });

    for (const auto synced : { true, false })
    {
        SCOPED_TRACE (synced ? "synced" : "free running");
        ProcessorFixture rover;
        rover.blockSizes = { 512, 55000, 4096 };
        enableAutoWalk (rover, 5, 0);

        if (synced)
            rover.playHead.play (0.0);

        const auto ticks = tickTimes (rover.play ({ { 0, noteOn (60) } }, 512 + 55000 + 2 * 4096));

        if (synced)
            expectSyncedTicks (ticks, exact);
        else
            EXPECT_EQ (ticks, exact);
    }
}

TEST (AutoWalk, ALocateWhilePlayingRestartsTheGridAtTheNewPosition)
{
    struct Case
    {
        const char* name;
        double newPpq;
        Times ticksAfterJump;
    };

    // Before the jump the walk has ticked up to position 8.0 (sample 176400).
    // clang-format off
    const Case cases[] = {
        { "forward: the next line after the new position", 100.2, { 6615, 6615 + 11025 } },
        { "back (a loop): the line at the new position ticks at once", 4.0, { 0, 11025, 22050 } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorFixture rover;
        enableAutoWalk (rover);
        rover.playHead.play (0.0);

        const auto before = tickTimes (rover.play ({ { 0, noteOn (60) } }, 180000));
        ASSERT_EQ (before.size(), 16u);

        rover.playHead.play (c.newPpq);
        const auto jump = rover.now();

        TimedMidiList after;
        after.push_back ({ 0, noteOn (60) });

        for (const auto& event : rover.play (c.ticksAfterJump.back() + 100))
            after.push_back ({ event.time - jump, event.message });

        expectSyncedTicks (tickTimes (after), c.ticksAfterJump);
    }
}

//==============================================================================
TEST (AutoWalk, PitchWheelBendsTheStepsPerTick)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int> scale;
        int pitchWheelValue;
        std::vector<int> notes; // the anchor, then the first two ticks
    };

    const std::initializer_list<int> cMajor { 0, 2, 4, 5, 7, 9, 11 };
    const std::initializer_list<int> pentatonic { 0, 2, 4, 7, 9 };

    // Steps per tick = scale size × (value − 8192) / 8192, halves away from zero.
    // clang-format off
    const Case cases[] = {
        { "fully up: an octave per tick", cMajor, 16383, { 60, 72, 84 } },
        { "fully down: an octave down per tick", cMajor, 0, { 60, 48, 36 } },
        { "centred: the note is struck again", cMajor, 8192, { 60, 60, 60 } },
        { "half up: 3.5 steps are 4", cMajor, 12288, { 60, 67, 74 } },
        { "half down: -3.5 steps are -4", cMajor, 4096, { 60, 53, 47 } },
        { "half up in five notes: 2.5 steps are 3", pentatonic, 12288, { 60, 67, 74 } },
        { "half down in five notes: -2.5 steps are -3", pentatonic, 4096, { 60, 52, 45 } },
        { "a hair off centre stays", cMajor, 8200, { 60, 60, 60 } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorFixture rover;

        // Blocks of 11050 samples push the first tick's note-off into the next block.
        rover.blockSizes = { 11050 };
        rover.setScale (c.scale);
        enableAutoWalk (rover);

        const auto out = rover.play ({ { 0, noteOn (60) }, { 10, pitchWheel (c.pitchWheelValue) } }, 22050 + 100);

        EXPECT_EQ (describe (out), tickedLine (c.notes, { 11025, 22050 }));
        EXPECT_EQ (rover.processor.pitchWheelValue.load(), c.pitchWheelValue);
    }
}

TEST (AutoWalk, ModWheelSetsTheVelocityOfTicks)
{
    struct Case
    {
        bool modWheelToVel;
        int modWheel;
        int tickVelocity;
    };

    const Case cases[] = { { false, 50, 90 }, { true, 0, 90 }, { true, 1, 1 }, { true, 64, 64 }, { true, 127, 127 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.modWheelToVel) + " " + std::to_string (c.modWheel));
        ProcessorFixture rover;
        enableAutoWalk (rover);
        rover.processor.modWheelToVel = c.modWheelToVel;

        const auto out = rover.play ({ { 0, controller (1, c.modWheel) }, { 10, noteOn (60, 90) } }, 11100);

        const auto modWheelLine = "@0 cc 1:1=" + std::to_string (c.modWheel);
        EXPECT_EQ (describe (out), (Lines { modWheelLine, "@10 on 1:60 v90", "@11035 off 1:60", "@11035 on 1:60 v" + std::to_string (c.tickVelocity) }));
    }
}

TEST (AutoWalk, WheelsAreSwallowedWhileTheWalkRunsButStillRead)
{
    ProcessorFixture rover;
    enableAutoWalk (rover);
    rover.processor.modWheelToVel = true;

    // Before the anchor the walk is only armed, so the first wheel message passes.
    const auto out = rover.play ({ { 0, pitchWheel (8192 - 100) }, { 10, noteOn (60, 90) }, { 20, pitchWheel (8192 + 100) }, { 30, controller (1, 30) }, { 40, controller (7, 1) } },
                                 11100);

    EXPECT_EQ (describe (out), (Lines { "@0 pb 1:8092", "@10 on 1:60 v90", "@40 cc 1:7=1", "@11035 off 1:60", "@11035 on 1:60 v30" }));
    EXPECT_EQ (rover.processor.pitchWheelValue.load(), 8292);
    EXPECT_EQ (rover.processor.modWheelValue.load(), 30);
}

//==============================================================================
TEST (AutoWalk, WalkKeyStepsEveryTickAndItsReleaseGoesBackToRepeating)
{
    ProcessorFixture rover;
    enableAutoWalk (rover);

    const auto out = rover.play ({ { 0, noteOn (60) }, { 100, noteOn (62) }, { 25000, noteOff (62) }, { 40000, noteOff (60) } }, 60000);

    EXPECT_EQ (describe (out), (Lines { "@0 on 1:60 v100", "@11025 on 1:62 v100", "@11113 off 1:60", "@22050 on 1:64 v100",
                                        "@22138 off 1:62", "@33075 off 1:64", "@33075 on 1:64 v100", "@40000 off 1:64" }));
    EXPECT_EQ (rover.processor.getAutoWalkState(), State::armed);
}

TEST (AutoWalk, ReleasingTheAnchorEndsTheLastTicksNoteAndRecentresThePitchWheel)
{
    ProcessorFixture rover;
    enableAutoWalk (rover);

    const auto out = rover.play ({ { 0, noteOn (60) }, { 100, noteOn (64) }, { 200, pitchWheel (8200) }, { 15000, noteOff (60) } }, 30000);

    // 64 stays held as the only key: Repeating, so the walk goes on striking its note.
    EXPECT_EQ (describe (out), (Lines { "@0 on 1:60 v100", "@11025 on 1:64 v100", "@11113 off 1:60", "@22050 off 1:64", "@22050 on 1:64 v100" }));
    EXPECT_EQ (rover.processor.getAutoWalkState(), State::repeating);

    EXPECT_EQ (describe (rover.play ({ { 30000, noteOff (64) } }, 30000)), (Lines { "@30000 off 1:64" }));
    EXPECT_EQ (rover.processor.getAutoWalkState(), State::armed);
    EXPECT_EQ (rover.processor.pitchWheelValue.load(), 8192);
}

TEST (AutoWalk, ReleasingOneOfTwoWalkKeysKeepsTheReleasedKeysSteps)
{
    ProcessorFixture rover;
    enableAutoWalk (rover);

    const auto out = rover.play ({ { 0, noteOn (60) }, { 100, noteOn (62) }, { 200, noteOn (64) }, { 5000, noteOff (64) } }, 22200);

    EXPECT_EQ (describe (out), (Lines { "@0 on 1:60 v100", "@11025 on 1:64 v100", "@11113 off 1:60", "@22050 on 1:67 v100", "@22138 off 1:64" }));
    EXPECT_EQ (rover.processor.getAutoWalkState(), State::walking);
}

TEST (AutoWalk, SwitchedOffMidWalkTheNoteSoundsUntilTheKeysAreUp)
{
    ProcessorFixture rover;
    enableAutoWalk (rover);

    auto out = rover.play ({ { 0, noteOn (60) }, { 100, noteOn (62) } }, 25000);
    rover.processor.autoWalkEnabled = false;

    const auto rest = rover.play ({ { 60000, noteOff (62) }, { 61000, noteOff (60) } }, 40000);
    out.insert (out.end(), rest.begin(), rest.end());

    EXPECT_EQ (describe (out), (Lines { "@0 on 1:60 v100", "@11025 on 1:62 v100", "@11113 off 1:60", "@22050 on 1:64 v100",
                                        "@22138 off 1:62", "@61000 off 1:64" }));
    EXPECT_EQ (rover.processor.getAutoWalkState(), State::off);
}

TEST (AutoWalk, AWalkKeyPressedByHandBeforeTheWalkRanStepsOnceAndWalksOn)
{
    ProcessorFixture rover;
    rover.play ({ { 0, noteOn (60) } }, 512);

    // Switched on with the anchor already held, the walk waits for a walk key.
    enableAutoWalk (rover);
    EXPECT_TRUE (rover.play (512).empty());
    EXPECT_EQ (rover.processor.getAutoWalkState(), State::off);

    EXPECT_EQ (describe (rover.play ({ { 1100, noteOn (62) } }, 12000)),
               (Lines { "@1100 on 1:62 v100", "@1188 off 1:60", "@12125 on 1:64 v100", "@12213 off 1:62" }));
    EXPECT_EQ (rover.processor.getAutoWalkState(), State::walking);
}

TEST (AutoWalk, TicksEndNotesOnTheChannelTheyStartedOn)
{
    ProcessorFixture rover;
    enableAutoWalk (rover);

    const auto out = rover.play ({ { 0, noteOn (60, 100, 2) }, { 100, noteOn (62, 100, 3) }, { 15000, noteOff (62, 3) }, { 16000, noteOff (60, 2) } },
                                 20000);

    EXPECT_EQ (describe (out), (Lines { "@0 on 2:60 v100", "@11025 on 3:62 v100", "@11113 off 2:60", "@16000 off 3:62" }));
}

TEST (AutoWalk, WithNoPitchClassEnabledTicksStrikeTheSameNote)
{
    ProcessorFixture rover;
    rover.setScale ({});
    enableAutoWalk (rover);

    const auto out = rover.play ({ { 0, noteOn (60) }, { 100, noteOn (62) } }, 22100);

    EXPECT_EQ (describe (out), (Lines { "@0 on 1:60 v100", "@11025 off 1:60", "@11025 on 1:60 v100", "@22050 off 1:60", "@22050 on 1:60 v100" }));
}

//==============================================================================
TEST (AutoWalk, StatesThroughResetsPedalAndSwitch)
{
    ProcessorFixture rover;
    auto& p = rover.processor;
    p.pedalHoldsAnchor = true;

    // Switching on changes nothing until a reset or an anchor.
    p.autoWalkEnabled = true;
    rover.play (512);
    EXPECT_EQ (p.getAutoWalkState(), State::off);

    rover.setTranspose (1);
    rover.play ({ { 600, pitchWheel (9000) } }, 512);
    EXPECT_EQ (p.getAutoWalkState(), State::armed);

    rover.play ({ { 1100, noteOn (60) } }, 512);
    EXPECT_EQ (p.getAutoWalkState(), State::repeating);

    // A transport start resets the walk to Armed and ends the note.
    rover.playHead.play (0.0);
    EXPECT_EQ (describe (rover.play (512)), (Lines { "@1536 off 1:62", "@1536 cc 1:123=0" }));
    EXPECT_EQ (p.getAutoWalkState(), State::armed);

    // The pedal holds the anchor; when it comes up with nothing held, the walk is Armed again.
    rover.play ({ { 2048, noteOn (60) }, { 2050, controller (64, 127) }, { 2060, noteOff (60) } }, 512);
    EXPECT_EQ (p.getAutoWalkState(), State::repeating);

    EXPECT_EQ (describe (rover.play ({ { 2600, controller (64, 0) } }, 512)), (Lines { "@2600 off 1:62", "@2600 cc 1:64=0" }));
    EXPECT_EQ (p.getAutoWalkState(), State::armed);

    p.autoWalkEnabled = false;
    rover.play (512);
    EXPECT_EQ (p.getAutoWalkState(), State::off);
}

TEST (AutoWalk, AReleaseWithNothingHeldRecentresThePitchWheel)
{
    ProcessorFixture rover;
    enableAutoWalk (rover);
    rover.play ({ { 0, noteOn (60) }, { 100, noteOff (60) }, { 200, pitchWheel (10000) } }, 512);
    ASSERT_EQ (rover.processor.getAutoWalkState(), State::armed);
    ASSERT_EQ (rover.processor.pitchWheelValue.load(), 10000);

    EXPECT_TRUE (rover.play ({ { 600, noteOff (70) } }, 512).empty());
    EXPECT_EQ (rover.processor.pitchWheelValue.load(), 8192);
}
