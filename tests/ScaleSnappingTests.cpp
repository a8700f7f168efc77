/*
 * Checks the processor's two scale-snapping functions in two ways: against a table of worked
 * cases, then with a sweep of notes from -40 to 170 over four scales. Every case sets its scale
 * through the fixture before it asks both functions about the same note. That lets the clamped
 * result, which stays within 0 … 127, be compared with the unclamped one, which may leave that
 * range.
 */
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
struct SnapCase
{
    const char* name;
    std::initializer_list<int> scale;
    int note;
    // Ties go upward: with only C, 66 is six semitones from both 60 and 72 and snaps to 72. With
    // only C, the nearest C to 127 is 132, which snapToScale replaces with 120, the nearest C
    // inside the range.
    int snapped;   // snapToScale
    int unclamped; // snapToScaleUnclamped
};

const std::initializer_list<int> cMajor { 0, 2, 4, 5, 7, 9, 11 };

// clang-format off
    const SnapCase snapCases[] = {
        { "a note in the scale stays",                   cMajor,      60,  60,  60 },
        { "C sharp goes up to D",                        cMajor,      61,  62,  62 },
        { "F sharp goes up to G, not down to F",         cMajor,      66,  67,  67 },
        { "upward wins a tie of one",                    { 0, 2 },    61,  62,  62 },
        { "upward wins a tie of six",                    { 0 },       66,  72,  72 },
        { "downward when it is nearer",                  { 0, 7 },    62,  60,  60 },
        { "only C: 127 stays in range or leaves it",     { 0 },      127, 120, 132 },
        { "only B: 0 finds 11, unclamped -1",            { 11 },       0,  11,  -1 },
        { "empty scale returns the note",                {},          64,  64,  64 },
        { "empty scale clamps only snapToScale, low",    {},          -5,   0,  -5 },
        { "empty scale clamps only snapToScale, high",   {},         200, 127, 200 },
        { "negative note on the scale (B)",              cMajor,     -13,   0, -13 },
        { "negative note off the scale (C sharp)",       cMajor,     -11,   0, -10 },
        { "negative pitch class ties upward",            { 0, 2 },   -11,   0, -10 },
        { "note above 127 on the scale",                 cMajor,     144, 127, 144 },
        { "note above 127 off the scale",                cMajor,     145, 127, 146 },
        { "127 with only F sharp goes down",             { 6 },      127, 126, 126 },
    };
// clang-format on
} // namespace

TEST (ScaleSnapping, NearestNoteInTheScale)
{
    ProcessorFixture rover;

    for (const auto& c : snapCases)
    {
        SCOPED_TRACE (c.name);
        // One fixture serves every case, and each case installs its own scale before calling
        // either function.
        rover.setScale (c.scale);

        EXPECT_EQ (rover.processor.snapToScale (c.note), c.snapped);
        EXPECT_EQ (rover.processor.snapToScaleUnclamped (c.note), c.unclamped);
    }
}

TEST (ScaleSnapping, ClampedResultIsAlwaysAMidiNoteInTheScale)
{
    ProcessorFixture rover;

    for (auto scale : { std::initializer_list<int> { 0 }, { 11 }, { 1, 6 }, cMajor })
    {
        rover.setScale (scale);

        for (int note = -40; note <= 170; ++note)
        {
            const auto snapped = rover.processor.snapToScale (note);
            const auto unclamped = rover.processor.snapToScaleUnclamped (note);

            ASSERT_GE (snapped, 0) << note;
            ASSERT_LE (snapped, 127) << note;
            ASSERT_TRUE (rover.processor.keyStates[(size_t) (snapped % 12)].load()) << note;
            // The unclamped result can be negative and C++ % keeps the sign, so -13 % 12 is -1.
            // Adding 12 and taking % 12 again maps it to 11, which is B.
            ASSERT_TRUE (rover.processor.keyStates[(size_t) (((unclamped % 12) + 12) % 12)].load()) << note;
            // For every sampled note, the unclamped snap lies no more than 11 semitones away, so
            // it moves within an octave.
            ASSERT_LE (std::abs (unclamped - note), 11) << note;
        }
    }
}
