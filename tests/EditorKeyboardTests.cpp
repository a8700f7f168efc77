/*
 * Drives the window's on-screen piano keyboard through EditorFixture. Keys are found by note in
 * the keyboard's key list and pressed low on their face with real mouse events, then the engine's
 * notes, scale and key-snap range are read back from the processor. SetUp fetches the keyboard
 * after the fixture opens the window, so a test that reopens the window must fetch it again. Key
 * names are checked on their own against nameToMidi, which counts c0 as note 24.
 */
#include "EditorFixture.h"

#include <algorithm>

namespace
{
class EditorKeyboard : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        keyboard = editor->getKeyboard();
        // A fatal failure in SetUp skips the test body, so no test runs with a null keyboard.
        ASSERT_NE (keyboard, nullptr);
    }

    const PianoKeyboard::KeyInfo& key (int note) const
    {
        // Matches by note number, so the result does not depend on the order the keys are stored
        // in.
        const auto found = std::find_if (keyboard->keys.begin(), keyboard->keys.end(), [note] (const auto& k) { return k.note == note; });
        EXPECT_NE (found, keyboard->keys.end()) << note;
        return *found;
    }

    /** Low on a key, where no other key lies over it. */
    juce::Point<float> pointOn (int note) const
    {
        const auto& bounds = key (note).bounds;
        return { bounds.getCentreX(), bounds.getY() + 0.8f * bounds.getHeight() };
    }

    void clickKey (int note, juce::ModifierKeys mods = {})
    {
        // Press and release share one point, so the release is no drag and counts as a plain click
        // on that key.
        press (*keyboard, pointOn (note), mods);
        release (*keyboard, pointOn (note), pointOn (note), mods);
    }

    std::vector<int> shownScale() const
    {
        std::vector<int> pitchClasses;

        // keyStates holds one flag per pitch class from 0 to 11, so the result lists the lit ones
        // in rising order, the same form getScale returns.
        for (int i = 0; i < 12; ++i)
            if (keyboard->keyStates[i])
                pitchClasses.push_back (i);

        return pitchClasses;
    }

    // An alpha of 0 means the indicator shows no flash at all.
    int overlayAlpha (const char* name) const { return element (name).overlayColour.getAlpha(); }

    PianoKeyboard* keyboard = nullptr;
};
} // namespace

//==============================================================================
TEST (EditorKeyNames, NameTheirNotesFromC0At24)
{
    // Each note is 24, plus 12 per octave, plus the pitch class. So csharp2 is 24 + 24 + 1 = 49
    // and e10 is 24 + 120 + 4 = 148. A missing octave, trailing characters, an unknown letter or
    // an uppercase letter each give -1.
    const std::pair<const char*, int> cases[] = {
        { "c0", 24 },
        { "c3", 60 },
        { "csharp2", 49 },
        { "fsharp3", 66 },
        { "asharp5", 94 },
        { "b5", 95 },
        { "e10", 148 },
        { "c", -1 },
        { "csharp", -1 },
        { "cx3", -1 },
        { "c3a", -1 },
        { "sharp3", -1 },
        { "C3", -1 },
        { "", -1 },
        { "keyboard", -1 },
    };

    for (const auto& [name, note] : cases)
        EXPECT_EQ (PluginEditor::nameToMidi (name), note) << name;
}

TEST_F (EditorKeyboard, IsBuiltFromTheLayoutsKeysAndLaidOverThem)
{
    // The keys sit 8 pixels in and 42 down inside the keyboard, leaving the band above them for
    // the range handles; the layout's own keyboard element is hidden under it.
    EXPECT_EQ (keyboard->getBounds(), juce::Rectangle<int> (55, 262, 731, 116));
    EXPECT_EQ (keyboard->handleBaseline, 42);
    EXPECT_FALSE (element ("keyboard").isVisible());

    // The 72 keys cover notes 24 to 95, six octaves, with exactly one key per note.
    ASSERT_EQ (keyboard->keys.size(), 72u);
    std::vector<int> notes;

    for (const auto& k : keyboard->keys)
        notes.push_back (k.note);

    std::sort (notes.begin(), notes.end());
    EXPECT_EQ (notes.front(), 24);
    EXPECT_EQ (notes.back(), 95);
    EXPECT_EQ (std::adjacent_find (notes.begin(), notes.end()), notes.end()) << "a note has two keys";

    // Each key where its element lies, in the keyboard's coordinates; C keys carry their octave.
    EXPECT_EQ (key (60).bounds, element ("c3").layoutBounds.translated (8.0f, 42.0f));
    // Pins the x of c3's key so the indicator positions in a later test can be derived from it.
    EXPECT_NEAR (key (60).bounds.getX(), 365.5657f, 0.001f);
    EXPECT_EQ (key (60).label, "3");
    EXPECT_TRUE (key (60).hasLabel);
    EXPECT_TRUE (key (61).isBlack);
    EXPECT_EQ (key (61).hasShadow, element ("csharp3").hasShadow);

    // Directly behind the mod wheel.
    auto& root = editor->getRenderer()->rootComponent;
    // As the next child, the mod wheel is painted and hit above the keyboard.
    EXPECT_EQ (root.getIndexOfChildComponent (keyboard) + 1, root.getIndexOfChildComponent (&element ("modwheel")));
}

TEST_F (EditorKeyboard, NotesPlayedOnItReachTheEngineOnChannel1)
{
    press (*keyboard, pointOn (60));
    // The press reaches the processor's keyboard state at once; the engine emits it only in the
    // next block played.
    EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 60));

    const auto on = engine.play (512);
    ASSERT_EQ (noteOnsIn (on).size(), 1u);
    EXPECT_EQ (noteOnsIn (on)[0].message.getNoteNumber(), 60);

    release (*keyboard, pointOn (60), pointOn (60));
    EXPECT_FALSE (processor.keyboardState.isNoteOn (1, 60));
    const auto releasedAt = engine.now();
    // The note-off carries the engine time read right after the release.
    EXPECT_EQ (describe (engine.play (512)), std::vector<std::string> { "@" + std::to_string (releasedAt) + " off 1:60" });
}

TEST_F (EditorKeyboard, ShiftChordsOfKeySnapKeysAddToTheScale)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        std::vector<int> scale;
    };

    // Each case starts from C major. Keys 42 and 44 are pitch classes 6 and 8. Plain clicks leave
    // only the last one, 8, while shift chords add both to the major scale.
    const Case cases[] = {
        { "plain clicks replace it", {}, { 8 } },
        { "a shift chord adds to it", juce::ModifierKeys::shiftModifier, { 0, 2, 4, 5, 6, 7, 8, 9, 11 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.setScale ({ 0, 2, 4, 5, 7, 9, 11 });

        clickKey (42, c.mods);
        clickKey (44, c.mods);
        engine.play (512);

        EXPECT_EQ (engine.getScale(), c.scale);
        // keySnapAdditive stays latched while a shift chord is in play.
        EXPECT_EQ (processor.keySnapAdditive.load(), c.mods.isShiftDown());

        // The window shows the new scale only after a refresh tick.
        tick();
        EXPECT_EQ (shownScale(), c.scale);

        // A plain click first lets go of a latched chord.
        clickKey (30);
        EXPECT_FALSE (processor.keySnapAdditive.load());
        engine.play (512);
    }
}

TEST_F (EditorKeyboard, TheRangeComesFromTheEngineOnceAndItsHandlesWriteItBack)
{
    processor.keySnapStart = 36;
    processor.keySnapEnd = 84;
    // The window reads the range only when it opens, so new values need a reopen, and the keyboard
    // pointer from SetUp must then be fetched anew.
    reopen();
    keyboard = editor->getKeyboard();
    EXPECT_EQ (keyboard->rangeStart, 36);
    EXPECT_EQ (keyboard->rangeEnd, 84);

    // A y of 40 lies above the keys, which start at 42, so this point is on the start handle at
    // key 36's left edge.
    const juce::Point<float> handle (key (36).bounds.getX(), 40.0f);
    press (*keyboard, handle);
    drag (*keyboard, { key (60).bounds.getCentreX(), 30.0f }, handle);
    release (*keyboard, { key (60).bounds.getCentreX(), 30.0f }, handle);

    // Dragging the start handle to c3's centre writes 60 back and leaves the end as it was.
    EXPECT_EQ (processor.keySnapStart.load(), 60);
    EXPECT_EQ (processor.keySnapEnd.load(), 84);
}

TEST_F (EditorKeyboard, EachTickShowsTheWalkAndTheIndicatorsStraddleTheAnchor)
{
    // A single held note becomes both the lit key and the anchor that the cursor centres on.
    playAndTick ({ { engine.now(), noteOn (60) } });

    EXPECT_EQ (keyboard->activeNotes, (std::set<int> { 60 }));
    EXPECT_EQ (keyboard->anchorNote, 60);
    EXPECT_EQ (keyboard->getCursorPosition().x, key (60).bounds.getCentreX());

    // c3's key is 16 wide at 365.5657 in a keyboard at x 55: its centre lies at 428.5657.
    EXPECT_EQ (element ("walk_down").getBounds(), juce::Rectangle<int> (330, 385, 96, 19));
    // walk_down ends at 426 and walk_up starts at 432, so the two sit on either side of the centre
    // at about 428.6.
    EXPECT_EQ (element ("walk_up").getBounds(), juce::Rectangle<int> (432, 385, 96, 19));
    EXPECT_TRUE (element ("walk_down").isVisible());
    EXPECT_TRUE (element ("walk_up").isVisible());
    EXPECT_EQ (overlayAlpha ("walk_down"), 0);
    EXPECT_EQ (overlayAlpha ("walk_up"), 0);

    // One step down: the walk-down indicator flashes at a third and fades with the keyboard.
    playAndTick ({ { engine.now(), noteOn (59) } });

    EXPECT_EQ (keyboard->activeNotes, (std::set<int> { 59, 60 }));
    // The flash starts at full strength on the step down, and the overlay shows it at that
    // strength.
    EXPECT_EQ (keyboard->downFlash, 1.0f);
    EXPECT_EQ (element ("walk_down").overlayColour, juce::Colour (0x54f1ffcc));
    EXPECT_EQ (overlayAlpha ("walk_up"), 0);

    // Two keyboard timer calls decay the flash without waiting for real time. The next window tick
    // then copies the weaker flash into the overlay, whose alpha must lie between none and the
    // full 0x54.
    keyboard->timerCallback();
    keyboard->timerCallback();
    tick();
    EXPECT_GT (overlayAlpha ("walk_down"), 0);
    EXPECT_LT (overlayAlpha ("walk_down"), 0x54);

    // Once nothing is held the indicators go.
    playAndTick ({ { engine.now(), noteOff (59) }, { engine.now(), noteOff (60) } });
    EXPECT_TRUE (keyboard->activeNotes.empty());
    EXPECT_FALSE (element ("walk_down").isVisible());
    EXPECT_FALSE (element ("walk_up").isVisible());
}

TEST_F (EditorKeyboard, AnAnchorWithoutLitKeysShowsNoIndicators)
{
    // An anchor set directly on the processor, with no held note, lights no key, so the indicators
    // stay hidden.
    processor.anchorNote = 60;
    tick();

    EXPECT_FALSE (element ("walk_down").isVisible());
    EXPECT_FALSE (element ("walk_up").isVisible());
}

TEST_F (EditorKeyboard, ShowsAScaleFromAKeySnapKeyOrARestoredProjectByTheNextTick)
{
    // Note 30 is a key-snap key of pitch class 6, so its on and off leave that pitch class as the
    // whole scale.
    playAndTick ({ { engine.now(), noteOn (30) }, { engine.now() + 10, noteOff (30) } });
    EXPECT_EQ (shownScale(), std::vector<int> { 6 });

    PluginProcessor other;

    // A second processor saves a project whose scale is pitch classes 1 and 8. Restoring it here
    // changes the scale without any note, and the next tick must show it.
    for (size_t i = 0; i < 12; ++i)
        other.keyStates[i] = i == 1 || i == 8;

    juce::MemoryBlock state;
    other.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());

    tick();
    EXPECT_EQ (shownScale(), (std::vector<int> { 1, 8 }));
}
