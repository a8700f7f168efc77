/*
 * Tests that drive a ProcessorFixture with timed MIDI and compare the described output, lines such
 * as "@100 on 1:62 v100", with the expected list. Most tests go through runWalkCases, which builds
 * a fresh fixture for each case, applies that case's setUp and block sizes, plays the input for
 * the case's length and checks the lines. Other tests keep one fixture across several play calls
 * to check what carries over between them: the scale, the lit keys, the display atoms and a
 * changed release mode. In those tests sample positions count on from the previous call, so a
 * second call of 512 samples covers 512 to 1023.
 */
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

using Lines = std::vector<std::string>;

// Unless a case says otherwise: C major, transpose 0, playable range 48 … 95, a note ends
// with its key, legato overlap on, 44.1 kHz (overlap 88 samples), blocks of 512 samples.
namespace
{
// One scenario for runWalkCases; a case that gives only name, setUp, input and expected plays two
// blocks of 512 samples.
struct WalkCase
{
    // Shown by SCOPED_TRACE, so a failure names the case it came from.
    const char* name;
    // Runs on the new fixture before anything is played; defaults leaves the fixture as it was
    // built.
    std::function<void (ProcessorFixture&)> setUp;
    // Each entry pairs a sample position with a message.
    TimedMidiList input;
    // The whole described output in order; an empty list means the input must make no output at
    // all.
    Lines expected;
    // For example, { 512, 50 } with a length of 562 makes the second block 50 samples long,
    // covering samples 512 to 561.
    std::vector<int> blockSizes = { 512 };
    // Total samples played across all blocks.
    juce::int64 length = 1024;
};

// A setUp that changes nothing.
const auto defaults = [] (ProcessorFixture&) {};

// Builds a message from exactly the bytes given, so a test can feed note messages with a byte
// missing or with a data byte's top bit set.
juce::MidiMessage rawMessage (std::initializer_list<juce::uint8> bytes)
{
    // The MidiMessage constructor takes a pointer and a size, so the list is copied into
    // contiguous storage first.
    const std::vector<juce::uint8> data (bytes);
    return juce::MidiMessage (data.data(), (int) data.size());
}

void runWalkCases (const std::vector<WalkCase>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh fixture per case, so held keys, the scale, deferred note-offs and settings from
        // one case never reach the next.
        ProcessorFixture rover;
        rover.blockSizes = c.blockSizes;
        c.setUp (rover);

        EXPECT_EQ (describe (rover.play (c.input, c.length)), c.expected);
    }
}
} // namespace

//==============================================================================
TEST (WalkingEngine, AnchorsAndWalkKeys)
{
    // clang-format off
    runWalkCases ({
        { "an anchor sounds its note at its sample", defaults,
          { { 37, noteOn (60) } },
          { "@37 on 1:60 v100" } },

        { "a walk key a step above walks one scale step, legato", defaults,
          { { 0, noteOn (60) }, { 100, noteOn (62) } },
          { "@0 on 1:60 v100", "@100 on 1:62 v100", "@188 off 1:60" } },

        { "walk keys count scale steps from the anchor and walk on from where the walk stands", defaults,
          { { 0, noteOn (60) }, { 100, noteOn (62) }, { 200, noteOff (62) }, { 300, noteOn (62) }, { 400, noteOn (64) }, { 600, noteOn (59) } },
          { "@0 on 1:60 v100", "@100 on 1:62 v100", "@188 off 1:60", "@200 off 1:62", "@300 on 1:64 v100",
            "@400 on 1:67 v100", "@488 off 1:64", "@600 on 1:65 v100", "@688 off 1:67" } },

        { "a walk key below the anchor walks down", defaults,
          { { 0, noteOn (60) }, { 100, noteOn (57) } },
          { "@0 on 1:60 v100", "@100 on 1:57 v100", "@188 off 1:60" } },

        { "a walk key off the scale counts the scale notes up to it", defaults,
          { { 0, noteOn (60) }, { 100, noteOn (63) } },
          { "@0 on 1:60 v100", "@100 on 1:62 v100", "@188 off 1:60" } },

        { "an anchor off the scale sounds snapped, and the key of its snapped note walks up", defaults,
          { { 0, noteOn (61) }, { 100, noteOn (62) } },
          { "@0 on 1:62 v100", "@100 on 1:64 v100", "@188 off 1:62" } },

        { "the held anchor pressed again walks a step up", defaults,
          { { 0, noteOn (60) }, { 100, noteOn (60) }, { 200, noteOff (60) } },
          { "@0 on 1:60 v100", "@100 on 1:62 v100", "@188 off 1:60", "@200 off 1:62" } },

        { "each note keeps its key's velocity and channel and ends on its own channel", defaults,
          { { 0, noteOn (60, 90, 2) }, { 100, noteOn (62, 33, 5) }, { 200, noteOff (62, 5) } },
          { "@0 on 2:60 v90", "@100 on 5:62 v33", "@188 off 2:60", "@200 off 5:62" } },

        { "without overlap the old note ends where the new one starts",
          [] (ProcessorFixture& r) { r.processor.overlapNotes = false; },
          { { 0, noteOn (60) }, { 100, noteOn (62) } },
          { "@0 on 1:60 v100", "@100 off 1:60", "@100 on 1:62 v100" } },

        { "a transposed anchor sounds transposed",
          [] (ProcessorFixture& r) { r.setTranspose (2); },
          { { 10, noteOn (60) }, { 100, noteOff (60) } },
          { "@0 cc 1:123=0", "@10 on 1:62 v100", "@100 off 1:62" } },
    });
    // clang-format on
}

// With an 88-sample overlap, a new note at 502 would end the old one at 590, past the end of the
// first 512-sample block, so the note-off is carried into the next block at its own time. When
// that block is only 50 samples (512 to 561), 590 does not fit and the note-off is placed at 561.
// In the third case 450 + 88 = 538 and 480 + 88 = 568 both land in the second block, and 64, two
// steps above the anchor 60, walks on from 62 to 65.
TEST (WalkingEngine, NoteOffsDeferredIntoTheNextBlock)
{
    // clang-format off
    runWalkCases ({
        { "the old note's note-off keeps its time in the next block", defaults,
          { { 0, noteOn (60) }, { 502, noteOn (62) } },
          { "@0 on 1:60 v100", "@502 on 1:62 v100", "@590 off 1:60" } },

        { "a deferred note-off lands on the last sample of a short next block", defaults,
          { { 0, noteOn (60) }, { 502, noteOn (62) } },
          { "@0 on 1:60 v100", "@502 on 1:62 v100", "@561 off 1:60" },
          { 512, 50 }, 562 },

        { "two deferred note-offs both arrive", defaults,
          { { 0, noteOn (60) }, { 450, noteOn (62) }, { 480, noteOn (64) } },
          { "@0 on 1:60 v100", "@450 on 1:62 v100", "@480 on 1:65 v100", "@538 off 1:60", "@568 off 1:62" } },
    });
    // clang-format on
}

// Walks that run out of notes: an empty scale, walks past 127 or below 0, and transposed anchors
// outside 0 … 127.
TEST (WalkingEngine, WalksThatCannotSoundANewNote)
{
    // Puts every key from 0 to 127 in the playable range, so 0 and 127 act as walk keys instead of
    // setting the scale.
    const auto wholeKeyboard = [] (ProcessorFixture& r) {
        r.processor.keySnapStart = 0;
        r.processor.keySnapEnd = 127;
    };

    // With pitch class 0 alone, each scale step is an octave: from the anchor 60, the key 127
    // passes the Cs 72, 84, 96, 108 and 120, so the walk moves five octaves to 120.
    const auto onlyC = [=] (ProcessorFixture& r) {
        wholeKeyboard (r);
        r.setScale ({ 0 });
    };

    // clang-format off
    runWalkCases ({
        { "with no pitch class enabled the anchor sounds unsnapped and walk keys re-strike it",
          [] (ProcessorFixture& r) { r.setScale ({}); },
          { { 0, noteOn (61) }, { 100, noteOn (62) } },
          { "@0 on 1:61 v100", "@100 off 1:61", "@100 on 1:61 v100" } },

        { "a walk beyond 127 re-strikes the sounding note", wholeKeyboard,
          { { 0, noteOn (127) }, { 100, noteOn (127) } },
          { "@0 on 1:127 v100", "@100 off 1:127", "@100 on 1:127 v100" } },

        // 60 → 120 sounds; the next five octaves up stop just past 151; five down from there reach 96.
        { "the walk stops just above 151 and walks back from there", onlyC,
          { { 0, noteOn (60) }, { 100, noteOn (127) }, { 200, noteOn (127) }, { 300, noteOn (0) } },
          { "@0 on 1:60 v100", "@100 on 1:120 v100", "@188 off 1:60", "@200 off 1:120", "@200 on 1:120 v100",
            "@300 on 1:96 v100", "@388 off 1:120" } },

        // 60 → 0 sounds; the next walk down stops just below -24; five octaves up from there reach 24.
        { "the walk stops just below -24 and walks back from there", onlyC,
          { { 0, noteOn (60) }, { 100, noteOn (0) }, { 200, noteOn (0) }, { 300, noteOn (127) } },
          { "@0 on 1:60 v100", "@100 on 1:0 v100", "@188 off 1:60", "@200 off 1:0", "@200 on 1:0 v100",
            "@300 on 1:24 v100", "@388 off 1:0" } },

        { "an anchor transposed above 127 sounds the highest note of the scale",
          [=] (ProcessorFixture& r) { wholeKeyboard (r); r.setTranspose (24); },
          { { 10, noteOn (120) } },
          { "@0 cc 1:123=0", "@10 on 1:127 v100" } },

        { "an anchor transposed below 0 sounds the lowest note of the scale",
          [=] (ProcessorFixture& r) { wholeKeyboard (r); r.setTranspose (-24); },
          { { 10, noteOn (10) } },
          { "@0 cc 1:123=0", "@10 on 1:0 v100" } },
    });
    // clang-format on
}

// By default a walked note ends when its own key is released; releaseMode 0 changes that, as the
// third case shows.
TEST (WalkingEngine, Releases)
{
    // In the third case the note 62 outlives its key's release and ends only when the anchor, the
    // last key held, goes up at 300.
    const auto endWithLastKey = [] (ProcessorFixture& r) { r.processor.releaseMode = 0; };

    // clang-format off
    runWalkCases ({
        { "releasing the anchor keeps the walked note, which ends with its own key", defaults,
          { { 0, noteOn (60) }, { 100, noteOn (62) }, { 200, noteOff (60) }, { 300, noteOff (62) } },
          { "@0 on 1:60 v100", "@100 on 1:62 v100", "@188 off 1:60", "@300 off 1:62" } },

        { "releasing the walk key ends its note; the next walk key walks on from there", defaults,
          { { 0, noteOn (60) }, { 100, noteOn (62) }, { 200, noteOff (62) }, { 300, noteOn (62) }, { 400, noteOff (60) }, { 450, noteOff (62) } },
          { "@0 on 1:60 v100", "@100 on 1:62 v100", "@188 off 1:60", "@200 off 1:62", "@300 on 1:64 v100", "@450 off 1:64" } },

        { "when notes end with the last key, releasing the walk key keeps the note", endWithLastKey,
          { { 0, noteOn (60) }, { 100, noteOn (62) }, { 200, noteOff (62) }, { 300, noteOff (60) } },
          { "@0 on 1:60 v100", "@100 on 1:62 v100", "@188 off 1:60", "@300 off 1:62" } },

        // The anchor passes to 64, the oldest key held: 65 is then one step up (67), not two (69).
        { "a released anchor passes to the oldest key held", defaults,
          { { 0, noteOn (60) }, { 100, noteOn (64) }, { 200, noteOn (62) }, { 300, noteOff (60) }, { 400, noteOn (65) } },
          { "@0 on 1:60 v100", "@100 on 1:64 v100", "@188 off 1:60", "@200 on 1:65 v100", "@288 off 1:64",
            "@400 on 1:67 v100", "@488 off 1:65" } },

        // 62 was pressed twice and released once, so it is no longer held: the anchor passes to 64.
        { "a released anchor passes to a key that is still held", defaults,
          { { 0, noteOn (60) }, { 100, noteOn (62) }, { 200, noteOn (62) }, { 300, noteOn (64) }, { 400, noteOff (62) },
            { 500, noteOff (60) }, { 600, noteOn (65) } },
          { "@0 on 1:60 v100", "@100 on 1:62 v100", "@188 off 1:60", "@200 on 1:64 v100", "@288 off 1:62",
            "@300 on 1:67 v100", "@388 off 1:64", "@600 on 1:69 v100", "@688 off 1:67" } },

        { "releasing a key that is not held does nothing", defaults,
          { { 0, noteOff (60) }, { 10, noteOff (30) }, { 20, noteOn (60, 0) } },
          {} },

        { "a note-on with velocity 0 is a release", defaults,
          { { 0, noteOn (60) }, { 100, noteOn (60, 0) } },
          { "@0 on 1:60 v100", "@100 off 1:60" } },
    });
    // clang-format on
}

// The release mode in force when the last key goes up decides nothing here: the note 62, kept past
// its key's release under mode 0, still ends when the anchor is released after the mode is
// switched to 1.
TEST (WalkingEngine, LastKeyReleasedEndsTheNoteEvenIfTheReleaseModeChanged)
{
    ProcessorFixture rover;
    // Under mode 0, releasing the walk key 62 at 200 leaves 62 sounding.
    rover.processor.releaseMode = 0;
    rover.play ({ { 0, noteOn (60) }, { 100, noteOn (62) }, { 200, noteOff (62) } }, 512);

    // Switched while 62 is still sounding and 60 still held.
    rover.processor.releaseMode = 1;

    // Only the held-over 62 is ended, at the anchor's release.
    EXPECT_EQ (describe (rover.play ({ { 600, noteOff (60) } }, 512)), (Lines { "@600 off 1:62" }));
}

// A key's release is handled by the role it had when pressed, not by the range in force when it
// comes up.
TEST (WalkingEngine, KeysAreReleasedAsWhatTheyWerePressedAs)
{
    ProcessorFixture rover;
    rover.play ({ { 0, noteOn (60) }, { 10, noteOn (40) } }, 512);
    // 40 lies below the playable range 48 … 95, so it sets the scale to pitch class 40 % 12 = 4;
    // 60 is played as the anchor.
    ASSERT_EQ (rover.getScale(), (std::vector<int> { 4 }));

    // 60 becomes a key-snap key and 40 a playable one while both are down.
    rover.processor.keySnapStart = 30;
    rover.processor.keySnapEnd = 50;

    // After the range moves to 30 … 50, 60 would be a key-snap key and 40 a playable one, yet 60's
    // release still ends its note and 40's release makes no output.
    EXPECT_EQ (describe (rover.play ({ { 600, noteOff (60) }, { 700, noteOff (40) } }, 512)), (Lines { "@600 off 1:60" }));
    // Both keys are forgotten, whatever role the new range would give them.
    EXPECT_TRUE (rover.getActiveKeys().empty());

    // Nothing key-snap is held any more, so 101 (F) starts a new scale.
    rover.play ({ { 1100, noteOn (101) } }, 512);
    EXPECT_EQ (rover.getScale(), (std::vector<int> { 5 }));
}

TEST (WalkingEngine, DisplayStateFollowsTheWalk)
{
    ProcessorFixture rover;
    auto& p = rover.processor;
    rover.setTranspose (2);
    // One empty block before any key, so the keys come in the second call, from sample 600.
    rover.play (512);

    // Key-snap keys add to the scale: 30 adds pitch class 6 to C major without sounding.
    p.keySnapAdditive = true;
    rover.play ({ { 600, noteOn (60) }, { 610, noteOn (30) } }, 512);
    // anchorNote keeps the key as pressed, while currentNote and displayNote show the transposed
    // note, 60 + 2.
    EXPECT_EQ (p.anchorNote.load(), 60);
    EXPECT_EQ (p.currentNote.load(), 62);
    EXPECT_EQ (p.displayNote.load(), 62);
    // No walk key is held yet.
    EXPECT_EQ (p.stepKey.load(), -1);
    // The key-snap key is lit as pressed, the anchor as its sounding note 62.
    EXPECT_EQ (rover.getActiveKeys(), (std::vector<int> { 30, 62 }));

    // 64 is two scale steps above the anchor 60 (62 and 64), so the walk moves two steps from the
    // sounding 62 through 64 to 65.
    rover.play ({ { 1100, noteOn (64) } }, 512);
    // The walk key is shown transposed, 64 + 2 = 66, and stepInterval is the 4 semitones between
    // anchor and walk key.
    EXPECT_EQ (p.stepKey.load(), 66);
    EXPECT_EQ (p.stepInterval.load(), 4);
    EXPECT_EQ (p.currentNote.load(), 65);
    EXPECT_EQ (p.displayNote.load(), 65);
    EXPECT_EQ (rover.getActiveKeys(), (std::vector<int> { 30, 62, 66 }));

    // With the walk key and the key-snap key up, only the anchor stays lit; currentNote stays at
    // 65.
    rover.play ({ { 1600, noteOff (64) }, { 1610, noteOff (30) } }, 512);
    EXPECT_EQ (p.stepKey.load(), -1);
    EXPECT_EQ (p.stepInterval.load(), 0);
    EXPECT_EQ (p.currentNote.load(), 65);
    EXPECT_EQ (rover.getActiveKeys(), (std::vector<int> { 62 }));

    // Releasing the anchor, the last key held, clears every display value to -1 and unlights
    // everything.
    rover.play ({ { 2100, noteOff (60) } }, 512);
    EXPECT_EQ (p.anchorNote.load(), -1);
    EXPECT_EQ (p.currentNote.load(), -1);
    EXPECT_EQ (p.displayNote.load(), -1);
    EXPECT_TRUE (rover.getActiveKeys().empty());
}

//==============================================================================
TEST (WalkingEngine, KeySnapKeysSetTheScaleSilently)
{
    // Each case plays one 512-sample block and then checks the scale as sorted pitch classes.
    struct Case
    {
        const char* name;
        std::function<void (ProcessorFixture&)> setUp;
        TimedMidiList input;
        std::vector<int> scale;
        // False only where the keys are playable and so sound notes.
        bool silent = true;
    };

    // In the additive case 37 adds pitch class 1 to the C major classes 0, 2, 4, 5, 7, 9 and 11.
    const auto additive = [] (ProcessorFixture& r) { r.processor.keySnapAdditive = true; };

    // clang-format off
    const Case cases[] = {
        { "a chord replaces the scale", defaults, { { 0, noteOn (37) }, { 1, noteOn (42) } }, { 1, 6 } },
        { "the scale stays when the keys are released", defaults,
          { { 0, noteOn (37) }, { 1, noteOn (42) }, { 100, noteOff (37) }, { 101, noteOff (42) } }, { 1, 6 } },
        { "the next chord replaces it again", defaults,
          { { 0, noteOn (37) }, { 1, noteOn (42) }, { 100, noteOff (37) }, { 101, noteOff (42) }, { 200, noteOn (40) } }, { 4 } },
        { "a key pressed while another is held adds", defaults,
          { { 0, noteOn (37) }, { 1, noteOn (42) }, { 100, noteOff (37) }, { 200, noteOn (40) } }, { 1, 4, 6 } },
        { "additive: the first key adds as well", additive, { { 0, noteOn (37) } }, { 0, 1, 2, 4, 5, 7, 9, 11 } },
        { "keys above the range and the outermost notes", defaults,
          { { 0, noteOn (96) }, { 1, noteOn (100) }, { 2, noteOn (127) }, { 3, noteOn (0) }, { 4, noteOn (47) } }, { 0, 4, 7, 11 } },
        { "with the range start above its end every key is a key-snap key",
          [] (ProcessorFixture& r) { r.processor.keySnapStart = 80; r.processor.keySnapEnd = 60; },
          { { 0, noteOn (60) }, { 1, noteOn (70) } }, { 0, 10 } },
        { "playing keys leave the scale alone", defaults,
          { { 0, noteOn (61) }, { 1, noteOn (66) }, { 100, noteOff (61) }, { 101, noteOff (66) } }, { 0, 2, 4, 5, 7, 9, 11 }, false },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorFixture rover;
        c.setUp (rover);

        const auto out = rover.play (c.input, 512);

        // Key-snap keys must make no output at all.
        if (c.silent)
        {
            // On failure, prints the unexpected output lines.
            EXPECT_TRUE (out.empty()) << ::testing::PrintToString (describe (out));
        }

        // For example, 96, 100, 127, 0 and 47 all lie outside 48 … 95 and give classes 0, 4, 7, 0
        // and 11, so the scale becomes 0, 4, 7, 11 with C counted once.
        EXPECT_EQ (rover.getScale(), c.scale);
    }
}

// Key-snap keys are lit as pressed and store their velocity under their pitch class.
TEST (WalkingEngine, KeySnapKeysAreLitAndRememberTheirVelocity)
{
    ProcessorFixture rover;
    // 37 has pitch class 1 and 100 has pitch class 4.
    rover.play ({ { 0, noteOn (37, 77) }, { 1, noteOn (100, 20) } }, 512);

    EXPECT_EQ (rover.getActiveKeys(), (std::vector<int> { 37, 100 }));
    EXPECT_EQ (rover.processor.keySnapVelocity[1].load(), 77);
    EXPECT_EQ (rover.processor.keySnapVelocity[4].load(), 20);
    // Class 6 was never pressed in this fixture and reads 64.
    EXPECT_EQ (rover.processor.keySnapVelocity[6].load(), 64);

    // Releasing 37 unlights it; 100, still held, stays lit.
    rover.play ({ { 512, noteOff (37) } }, 512);
    EXPECT_EQ (rover.getActiveKeys(), (std::vector<int> { 100 }));
}

// The key-snap chord 38 and 45 leaves pitch classes 2 and 9 and makes no output. The walk key 62
// is one step above the anchor, and the walk goes from 60 to the next D, 62. The anchor 60 keeps
// sounding even though C is no longer in the scale.
TEST (WalkingEngine, ANewScaleAppliesToTheNextWalkKey)
{
    ProcessorFixture rover;

    // With only D and A left (a key-snap chord while 60 is held), the walk key a step
    // above the anchor walks from 60 to the next D.
    EXPECT_EQ (describe (rover.play ({ { 0, noteOn (60) }, { 100, noteOn (38) }, { 101, noteOn (45) }, { 200, noteOn (62) } }, 512)),
               (Lines { "@0 on 1:60 v100", "@200 on 1:62 v100", "@288 off 1:60" }));
    // 62 pressed again is still one step, now from 62 to the next A, 69.
    EXPECT_EQ (describe (rover.play ({ { 600, noteOn (62) } }, 512)), (Lines { "@600 on 1:69 v100", "@688 off 1:62" }));
}

//==============================================================================
TEST (WalkingEngine, SustainPedalHoldsTheAnchor)
{
    // Controller 64 is the sustain pedal: a value of 64 or more is down. When the pedal comes up,
    // the note it kept sounding ends at the pedal's own sample, ahead of the pedal message, which
    // is always passed through.
    const auto pedalHolds = [] (ProcessorFixture& r) { r.processor.pedalHoldsAnchor = true; };

    // clang-format off
    runWalkCases ({
        { "the pedal keeps a released anchor sounding until it comes up", pedalHolds,
          { { 0, noteOn (60) }, { 50, controller (64, 127) }, { 100, noteOff (60) }, { 600, controller (64, 0) } },
          { "@0 on 1:60 v100", "@50 cc 1:64=127", "@600 off 1:60", "@600 cc 1:64=0" } },

        { "a pedal value below 64 is up", pedalHolds,
          { { 0, noteOn (60) }, { 50, controller (64, 63) }, { 100, noteOff (60) } },
          { "@0 on 1:60 v100", "@50 cc 1:64=63", "@100 off 1:60" } },

        { "without pedalHoldsAnchor the pedal only passes through", defaults,
          { { 0, noteOn (60) }, { 50, controller (64, 127) }, { 100, noteOff (60) }, { 600, controller (64, 0) } },
          { "@0 on 1:60 v100", "@50 cc 1:64=127", "@100 off 1:60", "@600 cc 1:64=0" } },

        // At the pedal release the newest held key, 62, becomes the anchor: 65 is two steps above it.
        { "pedal up with keys held passes the anchor to the newest one", pedalHolds,
          { { 0, noteOn (60) }, { 10, controller (64, 127) }, { 20, noteOff (60) }, { 100, noteOn (64) }, { 200, noteOn (62) },
            { 600, controller (64, 0) }, { 700, noteOn (65) } },
          { "@0 on 1:60 v100", "@10 cc 1:64=127", "@100 on 1:64 v100", "@188 off 1:60", "@200 on 1:65 v100", "@288 off 1:64",
            "@600 cc 1:64=0", "@700 on 1:69 v100", "@788 off 1:65" } },

        // 62 is pressed twice and released once: it is not held when the pedal comes up, so the note ends.
        { "pedal up with no key still held ends the note",
          [] (ProcessorFixture& r) { r.processor.pedalHoldsAnchor = true; r.processor.releaseMode = 0; },
          { { 0, noteOn (60) }, { 10, controller (64, 127) }, { 20, noteOff (60) }, { 100, noteOn (62) }, { 200, noteOn (62) },
            { 300, noteOff (62) }, { 600, controller (64, 0) } },
          { "@0 on 1:60 v100", "@10 cc 1:64=127", "@100 on 1:62 v100", "@188 off 1:60", "@200 on 1:64 v100", "@288 off 1:62",
            "@600 off 1:64", "@600 cc 1:64=0" } },
    });
    // clang-format on
}

//==============================================================================
TEST (WalkingEngine, OtherMessagesPassThroughAtTheirPositions)
{
    ProcessorFixture rover;

    // The bytes this gives appear in the output as the raw line at sample 45.
    const auto sysEx = juce::MidiMessage::createSysExMessage (juce::String ("hi").toRawUTF8(), 2);

    // 30 lies below the playable range, so it only sets the scale; every other message is passed
    // through unchanged at its own sample.
    const auto out = rover.play ({ { 5, controller (7, 100) },
                                   { 17, juce::MidiMessage::programChange (10, 3) },
                                   { 20, juce::MidiMessage::channelPressureChange (2, 40) },
                                   { 30, juce::MidiMessage::aftertouchChange (3, 60, 50) },
                                   { 40, pitchWheel (9000, 4) },
                                   { 45, sysEx },
                                   { 50, noteOn (60) },
                                   { 60, noteOn (30) },
                                   { 70, controller (11, 5, 16) } },
                                 512);

    // The key-snap key 30 is the only input missing from the output.
    EXPECT_EQ (describe (out), (Lines { "@5 cc 1:7=100", "@17 pc 10:3", "@20 cp 2:40", "@30 at 3:60=50", "@40 pb 4:9000",
                                        "@45 raw F0 68 69 F7", "@50 on 1:60 v100", "@70 cc 16:11=5" }));
}

// A note message needs three bytes; shorter ones are dropped. The top bit of each data byte is
// ignored, so 60 | 0x80 is read as key 60, 100 | 0x80 as velocity 100, and the note-off velocity
// 0x80 as 0.
TEST (WalkingEngine, MalformedNoteMessages)
{
    // clang-format off
    runWalkCases ({
        { "a note message shorter than three bytes is dropped", defaults,
          { { 0, rawMessage ({ 0x90, 60 }) }, { 10, rawMessage ({ 0x80, 60 }) } },
          {} },

        { "data bytes are read as seven bits", defaults,
          { { 0, rawMessage ({ 0x90, 60 | 0x80, 100 | 0x80 }) }, { 10, rawMessage ({ 0x80, 60 | 0x80, 0x80 }) } },
          { "@0 on 1:60 v100", "@10 off 1:60" } },
    });
    // clang-format on
}
