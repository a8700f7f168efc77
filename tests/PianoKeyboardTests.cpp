/*
 * Tests a piano keyboard component in two ways: by driving its mouse handlers and animation ticks
 * directly, and by comparing its painted pixels with reference pictures. The fixture turns every
 * callback into a short string such as "on 60 shift" or "range 48 72", so a whole gesture can be
 * checked as one list of events. The animation tests call tick() by hand and check the cursor
 * glide, the fading trail, the step flashes and when the timer stops. Picture tests render a
 * LoadedKeyboard at scale 1 and 1.5, the second to catch half-pixel placement. The trail is
 * compared with a segment-by-segment reference stroking, and deliberately wrong stroking variants
 * must fail that comparison.
 */
#include "ShippedKeyboard.h"
#include "ui/FigmaRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace
{
// Used both as the modifiers of a mouse event and as juce::ModifierKeys::currentModifiers. The
// latch tests need the second, because the keyboard's tick is expected to notice the release of
// shift there rather than from any mouse event.
const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

/** A left-button mouse event at a point of a component, as JUCE delivers it. */
juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods)
{
    // The press position and the current position are the same point and carry the same time. The
    // click count is 1, the event is not a long press, and the component is both the event
    // component and the originator. withFlags adds the left button to the given modifiers, so a
    // drag reads as a drag with the button held.
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods.withFlags (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, position, now, 1, false };
}

// Records every callback of a ShippedKeyboard in the order it fires. Velocities are kept in a
// separate vector, so event lists stay plain strings that compare with EXPECT_EQ.
class PianoKeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The " shift" suffix records the third argument of the callback, which lets the latch
        // tests see which notes were struck as part of a shift chord.
        keyboard.onNoteOn = [this] (int note, float velocity, bool withShift) {
            events.push_back ("on " + std::to_string (note) + (withShift ? " shift" : ""));
            velocities.push_back (velocity);
        };
        keyboard.onNoteOff = [this] (int note) { events.push_back ("off " + std::to_string (note)); };
        keyboard.onChordReleased = [this] { events.push_back ("released"); };
        keyboard.onRangeChanged = [this] (int start, int end) { events.push_back ("range " + std::to_string (start) + " " + std::to_string (end)); };
    }

    // currentModifiers is a static that is shared by the whole process, so a test that leaves it
    // set to shift would change the results of every test that runs after it.
    void TearDown() override { juce::ModifierKeys::currentModifiers = {}; }

    // These call mouseDown, mouseDrag and mouseUp directly. No window or peer is involved, so the
    // test fully controls the order and position of every event.
    void press (juce::Point<float> position, juce::ModifierKeys mods = {}) { keyboard.mouseDown (mouseEventOn (keyboard, position, mods)); }
    void drag (juce::Point<float> position, juce::ModifierKeys mods = {}) { keyboard.mouseDrag (mouseEventOn (keyboard, position, mods)); }
    void release (juce::Point<float> position, juce::ModifierKeys mods = {}) { keyboard.mouseUp (mouseEventOn (keyboard, position, mods)); }

    // pointOn(note) is the keyboard's own point for a note. A click therefore lands wherever the
    // keyboard itself places that note.
    void click (int note, juce::ModifierKeys mods = {})
    {
        press (keyboard.pointOn (note), mods);
        release (keyboard.pointOn (note), mods);
    }

    /** Takes the events so far, so that each step of a gesture can be checked on its own. */
    std::vector<std::string> takeEvents() { return std::exchange (events, {}); }

    ShippedKeyboard keyboard;
    std::vector<std::string> events;
    std::vector<float> velocities;
};

using Events = std::vector<std::string>;
} // namespace

//==============================================================================
TEST_F (PianoKeyboardTest, KeepsTheShippedKeysWhiteFirstThenBlackEachByNote)
{
    // The highest key, 95, is white, so it falls at the end of the white half. The last entry is
    // then the highest black key, 94, and 72 keys run from 24 to 95.
    ASSERT_EQ (keyboard.keys.size(), 72u);
    EXPECT_EQ (keyboard.keys.front().note, 24);
    EXPECT_EQ (keyboard.keys.back().note, 94);

    for (size_t i = 1; i < keyboard.keys.size(); ++i)
    {
        const auto& a = keyboard.keys[i - 1];
        const auto& b = keyboard.keys[i];
        // Two neighbours of the same colour must rise in note number. A change of colour is
        // allowed only from white to black, so the list switches colour at most once.
        EXPECT_TRUE (a.isBlack == b.isBlack ? a.note < b.note : b.isBlack) << a.note << " before " << b.note;
    }
}

TEST_F (PianoKeyboardTest, PlaysTheKeyUnderThePointerWithBlackKeysOverWhite)
{
    const auto& c4 = keyboard.key (60);
    const auto& csharp4 = keyboard.key (61);
    // The point of this test is the overlap, so it first proves that C#4 really covers part of C4.
    ASSERT_TRUE (c4.bounds.intersects (csharp4.bounds));

    struct Case
    {
        const char* name;
        juce::Point<float> point;
        Events expected;
    };

    // The top-left corner counts as inside the black key, while the white key's right edge is
    // expected to play nothing, following the JUCE rectangle rule of inclusive left and top and
    // exclusive right and bottom. A point at y 10 lies above the keys.
    const Case cases[] = {
        { "black key where it covers its white neighbour", csharp4.bounds.getIntersection (c4.bounds).getCentre(), { "on 61" } },
        { "top-left pixel of the black key", csharp4.bounds.getTopLeft(), { "on 61" } },
        { "white key below the black one", keyboard.pointOn (60), { "on 60" } },
        { "just right of the white key", { c4.bounds.getRight(), keyboard.pointOn (60).y }, {} },
        { "above the keys", { c4.bounds.getCentreX(), 10.0f }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        press (c.point);
        EXPECT_EQ (takeEvents(), c.expected);
        // The release events are taken and thrown away, so the next case starts with an empty
        // list.
        release (c.point);
        takeEvents();
    }
}

// Velocity is expected to grow with the depth of the press into the key: 0.1 at the key's top
// edge, and 1.0 within 1e-5 at its last pixel.
TEST_F (PianoKeyboardTest, ClicksAreSoftAtTheTopOfAKeyAndFullAtItsBottom)
{
    for (const auto note : { 60, 61 })
    {
        const auto& bounds = keyboard.key (note).bounds;
        velocities.clear();

        // The bottom edge itself is outside the key. nextafter towards zero gives the largest
        // float still inside it.
        for (const auto y : { bounds.getY(), std::nextafter (bounds.getBottom(), 0.0f) })
        {
            press ({ bounds.getCentreX(), y });
            release ({ bounds.getCentreX(), y });
        }

        ASSERT_EQ (velocities.size(), 2u);
        EXPECT_FLOAT_EQ (velocities[0], 0.1f) << note;
        EXPECT_NEAR (velocities[1], 1.0f, 1.0e-5f) << note;
    }
}

// Pressing above the keys near the start or end key grabs that edge's handle, and dragging
// sideways moves the handle. Start is clamped between 24 and end minus 1, and end between start
// plus 1 and 95.
TEST_F (PianoKeyboardTest, HandlesMoveTheRangeWithinTheirLimits)
{
    struct Case
    {
        const char* name;
        bool endHandle;
        int startBefore, endBefore;
        float dragToX;
        int expectedStart, expectedEnd;
    };

    const auto centreOf = [this] (int note) { return keyboard.key (note).bounds.getCentreX(); };

    // For example, start 48 with end 72, dragged onto key 72, stops at 71. It cannot meet the end,
    // so at least one key is always left in the range.
    const Case cases[] = {
        { "start onto a key", false, 48, 95, centreOf (60), 60, 95 },
        { "start past the lowest key", false, 48, 95, -200.0f, 24, 95 },
        { "start onto the end key", false, 48, 72, centreOf (72), 71, 72 },
        { "start past the end key", false, 48, 72, centreOf (84), 71, 72 },
        { "end onto a key", true, 48, 95, centreOf (72), 48, 72 },
        { "end past the highest key", true, 48, 80, 2000.0f, 48, 95 },
        { "end onto the start key", true, 60, 95, centreOf (60), 60, 61 },
        { "end past the start key", true, 60, 95, -200.0f, 60, 61 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        keyboard.rangeStart = c.startBefore;
        keyboard.rangeEnd = c.endBefore;
        const auto& edgeKey = keyboard.key (c.endHandle ? c.endBefore : c.startBefore).bounds;
        // A handle sits at the left edge of the start key or the right edge of the end key, 2
        // pixels above handleBaseline.
        const juce::Point<float> handle (c.endHandle ? edgeKey.getRight() : edgeKey.getX(), (float) keyboard.handleBaseline - 2.0f);

        press (handle);
        // The first drag dips down to y 100 and the second moves half a pixel further right. Only
        // one "range" event is expected and no "on" event, so a handle drag is not expected to
        // play keys even when it moves over them, and it reports one change per gesture.
        drag ({ c.dragToX, 100.0f });
        drag ({ c.dragToX + 0.5f, 30.0f });
        release ({ c.dragToX, 30.0f });

        EXPECT_EQ (takeEvents(), Events { "range " + std::to_string (c.expectedStart) + " " + std::to_string (c.expectedEnd) });
        EXPECT_EQ (keyboard.rangeStart, c.expectedStart);
        EXPECT_EQ (keyboard.rangeEnd, c.expectedEnd);
    }
}

TEST_F (PianoKeyboardTest, AHandleDraggedOntoItsOwnKeyChangesNothing)
{
    // The press lands 3 pixels inside key 48's left edge, in the handle row, and drags to the same
    // key's centre. Neither a range event nor a note is expected.
    const auto& c2 = keyboard.key (48).bounds;
    press ({ c2.getX() + 3.0f, 30.0f });
    drag ({ c2.getCentreX(), 30.0f });
    release ({ c2.getCentreX(), 30.0f });

    EXPECT_EQ (takeEvents(), Events {});
    EXPECT_EQ (keyboard.rangeStart, 48);
}

TEST_F (PianoKeyboardTest, ADragAcrossTheKeysReleasesEachNoteBeforeTheNext)
{
    press (keyboard.pointOn (60));
    // A move of 2 pixels that stays on key 60 must not restrike it. Each new key ends the previous
    // note and reports "released" before its own "on".
    drag (keyboard.pointOn (60).translated (2.0f, 0.0f));
    drag (keyboard.pointOn (62));
    drag (keyboard.pointOn (64));
    release (keyboard.pointOn (64));

    EXPECT_EQ (takeEvents(), (Events { "on 60", "off 60", "released", "on 62", "off 62", "released", "on 64", "off 64", "released" }));
}

TEST_F (PianoKeyboardTest, AShiftChordStaysLatchedUntilShiftIsReleased)
{
    juce::ModifierKeys::currentModifiers = shift;

    for (const auto note : { 64, 60, 67 })
        click (note, shift);

    // While shift is held every click adds a note and nothing is released. The timer keeps running
    // so that tick can watch for shift going up.
    EXPECT_EQ (takeEvents(), (Events { "on 64 shift", "on 60 shift", "on 67 shift" }));
    EXPECT_TRUE (keyboard.isTimerRunning());

    keyboard.tick();
    EXPECT_EQ (takeEvents(), Events {});

    juce::ModifierKeys::currentModifiers = {};
    keyboard.tick();
    // The latched notes are expected to end in ascending note order, 60, 64, 67, not in the order
    // they were pressed, followed by one "released". The timer then stops.
    EXPECT_EQ (takeEvents(), (Events { "off 60", "off 64", "off 67", "released" }));
    EXPECT_FALSE (keyboard.isTimerRunning());
}

TEST_F (PianoKeyboardTest, ShiftClickingAChordNoteAgainStrikesItUnlessItIsTheFirst)
{
    juce::ModifierKeys::currentModifiers = shift;
    click (60, shift);
    click (64, shift);
    takeEvents();

    // Shift-clicking 60 again, the first note of the chord, has no effect at all. Shift-clicking
    // 64, a later note, ends it and strikes it again.
    click (60, shift);
    EXPECT_EQ (takeEvents(), Events {});

    click (64, shift);
    EXPECT_EQ (takeEvents(), (Events { "off 64", "on 64 shift" }));
}

TEST_F (PianoKeyboardTest, APlainClickFirstReleasesALatchedChord)
{
    juce::ModifierKeys::currentModifiers = shift;
    click (60, shift);
    click (64, shift);
    takeEvents();

    // A click without shift first ends the whole latched chord, then plays its own note as a
    // normal note.
    press (keyboard.pointOn (62));
    EXPECT_EQ (takeEvents(), (Events { "off 60", "off 64", "released", "on 62" }));
    release (keyboard.pointOn (62));
    EXPECT_EQ (takeEvents(), (Events { "off 62", "released" }));
}

TEST_F (PianoKeyboardTest, ClosingWithALatchedChordReleasesIt)
{
    Events released;

    {
        ShippedKeyboard closing;
        closing.onNoteOff = [&] (int note) { released.push_back ("off " + std::to_string (note)); };
        closing.onChordReleased = [&] { released.push_back ("released"); };

        for (const auto note : { 60, 64 })
        {
            closing.mouseDown (mouseEventOn (closing, closing.pointOn (note), shift));
            closing.mouseUp (mouseEventOn (closing, closing.pointOn (note), shift));
        }
    }

    EXPECT_EQ (released, (Events { "off 60", "off 64", "released" }));
}

//==============================================================================
TEST_F (PianoKeyboardTest, TheFirstCursorIsPlacedWithoutAGlide)
{
    // With no cursor shown yet, a new cursor appears on its key straight away, with no glide and
    // no trail. After setCursorNote(-1) the next cursor is placed straight away too.
    keyboard.setCursorNote (60);

    EXPECT_EQ (keyboard.getCursorPosition(), keyboard.pointOn (60));
    EXPECT_TRUE (keyboard.getTrail().empty());

    keyboard.tick();
    EXPECT_EQ (keyboard.getCursorPosition(), keyboard.pointOn (60));
    EXPECT_TRUE (keyboard.getTrail().empty());

    keyboard.setCursorNote (-1);
    keyboard.setCursorNote (61);
    EXPECT_EQ (keyboard.getCursorPosition(), keyboard.pointOn (61));
}

// Each tick is treated as 16 ms. x follows the ease-out curve from + (to - from) * (2 - t) * t. At
// 16 ms, t = 0.16 and the factor is 0.2944. Six ticks reach 96 ms, and the seventh reaches 100 ms
// and lands on the target.
TEST_F (PianoKeyboardTest, TheCursorGlidesIn100msAndLaysItsTrailAlongTheWay)
{
    keyboard.setCursorNote (60);
    const auto from = keyboard.pointOn (60);
    const auto to = keyboard.pointOn (72);

    keyboard.setCursorNote (72);
    EXPECT_EQ (keyboard.getCursorPosition(), from);

    for (int ms = 16; ms < 100; ms += 16)
    {
        keyboard.tick();
        const auto t = (float) ms / 100.0f;
        EXPECT_NEAR (keyboard.getCursorPosition().x, from.x + (to.x - from.x) * (2.0f - t) * t, 1.0e-3f) << ms << " ms";
    }

    keyboard.tick();
    EXPECT_EQ (keyboard.getCursorPosition(), to);

    const auto& trail = keyboard.getTrail();
    // The trail runs from the start point to within one pixel left of the target, all at the
    // cursor's y, with neighbouring points between 0.999 and 2 pixels apart.
    ASSERT_GE (trail.size(), 2u);
    EXPECT_EQ (trail.front().x, from.x);
    EXPECT_GT (trail.back().x, to.x - 1.0f);
    EXPECT_LE (trail.back().x, to.x);

    for (size_t i = 0; i < trail.size(); ++i)
    {
        EXPECT_EQ (trail[i].y, from.y);

        if (i > 0)
        {
            const auto gap = trail[i].x - trail[i - 1].x;
            EXPECT_TRUE (gap >= 0.999f && gap < 2.0f) << "gap " << gap << " before point " << i;
        }
    }

    // The glide's first point is the oldest: seven ticks have faded it.
    EXPECT_NEAR (trail.front().alpha, 0.6f - 7 * 0.014f, 1.0e-5f);
    // Each tick fades the alpha by 0.014 and narrows the width by 0.02, so after seven ticks the
    // oldest point is at alpha 0.502 and width 0.86.
    EXPECT_NEAR (trail.front().width, 1.0f - 7 * 0.02f, 1.0e-5f);

    // Once the glide is finished, further ticks leave the cursor on the target.
    keyboard.tick();
    EXPECT_EQ (keyboard.getCursorPosition(), to);
}

TEST_F (PianoKeyboardTest, ARemovedCursorLeavesAGhostPoint)
{
    keyboard.setCursorNote (60);
    keyboard.setCursorNote (-1);

    // A removed cursor is expected to move to a negative x, off the keyboard, while one trail
    // point stays at its last place at full trail alpha 0.6.
    EXPECT_LT (keyboard.getCursorPosition().x, 0.0f);
    ASSERT_EQ (keyboard.getTrail().size(), 1u);
    EXPECT_EQ (keyboard.getTrail()[0].x, keyboard.pointOn (60).x);
    EXPECT_EQ (keyboard.getTrail()[0].y, keyboard.pointOn (60).y);
    EXPECT_EQ (keyboard.getTrail()[0].alpha, 0.6f);
    EXPECT_TRUE (keyboard.isTimerRunning());

    // It fades away in 43 ticks, about 0.7 s.
    for (int tick = 1; tick <= 42; ++tick)
        keyboard.tick();

    // 0.6 / 0.014 is about 42.9. After 42 ticks the point is at alpha 0.012 and is still kept, and
    // the 43rd tick takes it below zero and removes it.
    EXPECT_EQ (keyboard.getTrail().size(), 1u);
    keyboard.tick();
    EXPECT_TRUE (keyboard.getTrail().empty());
}

TEST_F (PianoKeyboardTest, AStepFlashFadesToNothingIn17Ticks)
{
    struct Case
    {
        const char* name;
        int direction;
        // Pointers to members let one loop check upFlash for a rising step and downFlash for a
        // falling one, and check that the other flash stays at zero.
        float PianoKeyboard::*flash;
        float PianoKeyboard::*other;
    };

    const Case cases[] = {
        { "up", 2, &PianoKeyboard::upFlash, &PianoKeyboard::downFlash },
        { "down", -1, &PianoKeyboard::downFlash, &PianoKeyboard::upFlash },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The step note is the fourth argument added to 60: 62 for up and 59 for down. The flash
        // starts at 1 and fades out on the 17th tick.
        const auto step = 60 + c.direction;
        keyboard.setActiveNotes ({ 60, step }, 60, step, c.direction);
        EXPECT_EQ (keyboard.*c.flash, 1.0f);
        EXPECT_EQ (keyboard.*c.other, 0.0f);

        for (int tick = 1; tick <= 16; ++tick)
            keyboard.tick();

        EXPECT_GT (keyboard.*c.flash, 0.0f);
        keyboard.tick();
        EXPECT_EQ (keyboard.*c.flash, 0.0f);

        keyboard.setActiveNotes ({ 60, step }, 60, step, c.direction);
        // Passing the same step again must not start a new flash. Only a change of step does.
        EXPECT_EQ (keyboard.*c.flash, 0.0f) << "the same step again";
        // Clearing the notes resets the step, so the next case starts a fresh flash.
        keyboard.setActiveNotes ({}, 60, -1, 0);
    }
}

TEST_F (PianoKeyboardTest, TheTimerStopsOnceNothingMoves)
{
    keyboard.setActiveNotes ({ 60, 62 }, 60, 62, 2);
    keyboard.setCursorNote (60);
    keyboard.setCursorNote (62);

    // The timer runs for as long as trail points are left, and stops on the first tick after.
    int ticks = 0, lastTickWithTrail = 0;

    // The cap of 1000 ticks ends the loop if the timer never stops.
    while (keyboard.isTimerRunning() && ticks < 1000)
    {
        keyboard.tick();
        ++ticks;

        if (! keyboard.getTrail().empty())
            lastTickWithTrail = ticks;
    }

    // The cursor's last glide point ends a glide of about 7 ticks, and each point lasts about 42
    // ticks, so the last point with a trail lies between tick 42 and tick 49.
    EXPECT_GE (lastTickWithTrail, 42);
    EXPECT_LE (lastTickWithTrail, 42 + 7);
    // One tick after lastTickWithTrail empties the trail, and the next one stops the timer, hence
    // the plus 2.
    EXPECT_EQ (ticks, lastTickWithTrail + 2);
    EXPECT_EQ (keyboard.upFlash, 0.0f);
}

TEST_F (PianoKeyboardTest, AnIdleKeyboardAsksForNoRepaint)
{
    // Every repaint request of a visible component passes through its cached image.
    struct RepaintCounter : public juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        // Counting here catches every repaint request, whole or partial, since invalidate forwards
        // to this method.
        bool invalidateAll() override
        {
            ++requests;
            return true;
        }

        bool invalidate (const juce::Rectangle<int>&) override { return invalidateAll(); }
        void releaseResources() override {}

        int requests = 0;
    };

    // The component takes ownership of its cached image, so the test never deletes the counter.
    auto* counter = new RepaintCounter();
    keyboard.setCachedComponentImage (counter);
    keyboard.setVisible (true);

    // What the window's refresh hands over while a walk step sounds.
    const auto refresh = [this] {
        keyboard.setActiveNotes ({ 60, 62 }, 60, 62, 2);
        keyboard.setCursorNote (62);
    };

    keyboard.setCursorNote (60);
    refresh();

    // The animations are run until they settle first, so that the counted requests can only come
    // from the repeated refreshes.
    for (int tick = 0; tick < 1000 && keyboard.isTimerRunning(); ++tick)
        keyboard.tick();

    ASSERT_FALSE (keyboard.isTimerRunning());
    counter->requests = 0;

    // Passing the same notes, the same step and the same cursor again is expected to cause no
    // repaint and to leave the timer stopped.
    for (int i = 0; i < 10; ++i)
        refresh();

    EXPECT_EQ (counter->requests, 0);
    EXPECT_FALSE (keyboard.isTimerRunning());

    // A different step, 64 instead of 62, must cause a repaint.
    keyboard.setActiveNotes ({ 60, 64 }, 60, 64, 4);
    EXPECT_GT (counter->requests, 0) << "a change is painted";
}

//==============================================================================
namespace
{
// A ShippedKeyboard whose images come from the renderer's built-in data. It can paint itself into
// an offscreen image at any scale, so the picture tests need no window.
class LoadedKeyboard : public ShippedKeyboard
{
public:
    LoadedKeyboard()
    {
        renderer.loadFromBinaryData();
        loadImages (renderer);
    }

    /** Paints the keyboard into a transparent picture of its shipped size, within `clip` if given. */
    juce::Image render (float scale, std::optional<juce::Rectangle<int>> clip = {})
    {
        // The image is rounded up to whole pixels. For example, a width of 101 at scale 1.5 gives
        // 152 pixels. The final argument starts the image cleared to transparent.
        juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) width * scale), (int) std::ceil ((float) height * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));

        // The clip is given after the transform, so it is in the keyboard's own coordinates, not
        // in device pixels.
        if (clip.has_value())
            g.reduceClipRegion (*clip);

        paintEntireComponent (g, false);
        return image;
    }

    FigmaRenderer renderer;
};

/** Draws one frame of a sprite strip straight into a key's rectangle, as a reference. */
juce::Image drawSprite (FigmaRenderer& renderer, const char* fileName, int frame, juce::Rectangle<float> bounds, juce::Rectangle<int> imageSize, float scale)
{
    // Each sprite file is split into two frames: frame 0 is shown for an unlit key and frame 1 for
    // a lit one. at() throws if the frame number is out of range.
    auto frames = renderer.splitSvgFilmstrip (fileName, 2);
    juce::Image image (juce::Image::ARGB, imageSize.getWidth(), imageSize.getHeight(), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    frames.at ((size_t) frame)->drawWithin (g, bounds, juce::RectanglePlacement::stretchToFit, 1.0f);
    return image;
}

// Counts the pixels whose colours differ at all. Both images must cover the whole area.
int countDifferentPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}

juce::Rectangle<int> devicePixelsOf (juce::Rectangle<float> bounds, float scale)
{
    // Rounds the scaled rectangle out to whole pixels. For example, x from 10.2 to 30.2 at scale
    // 1.5 covers 15.3 to 45.3, which gives pixels 15 to 46.
    return (bounds * scale).getSmallestIntegerContainer();
}
} // namespace

// Each sprite is chosen by three facts: whether the key is inside the range, whether its pitch
// class is marked in keyStates, and its colour. Within each sprite, the frame is chosen by whether
// the key sounds.
TEST (PianoKeyboardPicture, EachKeyShowsTheSpriteOfItsStateExactlyAsDrawnDirectly)
{
    struct Sprite
    {
        const char* fileName;
        bool playable, inScale, black;
    };

    // clang-format off
    const Sprite sprites[] = {
        { "pno_key_playable_active_white.svg",   true,  true,  false },
        { "pno_key_playable_active_black.svg",   true,  true,  true  },
        { "pno_key_playable_inactive_white.svg", true,  false, false },
        { "pno_key_playable_inactive_black.svg", true,  false, true  },
        { "pno_key_keysnap_active_white.svg",    false, true,  false },
        { "pno_key_keysnap_active_black.svg",    false, true,  true  },
        { "pno_key_keysnap_inactive_white.svg",  false, false, false },
        { "pno_key_keysnap_inactive_black.svg",  false, false, true  },
    };
    // clang-format on

    LoadedKeyboard keyboard;
    auto keys = ShippedKeyboard::readKeys();
    const auto takeKey = [&] (int note) {
        auto key = *std::find_if (keys.begin(), keys.end(), [note] (const auto& k) { return k.note == note; });
        // With the shadow off, the sprite is the only thing drawn for the key, so it can match a
        // directly drawn sprite pixel for pixel.
        key.hasShadow = false;
        return key;
    };

    // One key alone, so that nothing else is drawn over it.
    const auto white = takeKey (64);
    const auto black = takeKey (66);

    for (const auto scale : { 1.0f, 1.5f })
    {
        for (const auto& sprite : sprites)
        {
            for (const auto lit : { false, true })
            {
                SCOPED_TRACE (juce::String (sprite.fileName) + (lit ? " lit" : "") + " at scale " + juce::String (scale));
                const auto& key = sprite.black ? black : white;
                keyboard.setKeyLayout ({ key });
                // Range 48 to 95 contains keys 64 and 66, so they are playable. Range 70 to 80
                // leaves them out, which selects the keysnap sprites.
                keyboard.rangeStart = sprite.playable ? 48 : 70;
                keyboard.rangeEnd = sprite.playable ? 95 : 80;

                // For an in-scale sprite only the key's own pitch class is set. Otherwise every
                // pitch class except the key's is set, so the key is the one exception either way.
                for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
                    keyboard.keyStates[pitchClass] = (pitchClass == key.note % 12) == sprite.inScale;

                // An unlit key still needs something sounding, so note 50 is passed, which has no
                // key in this one-key layout.
                keyboard.setActiveNotes (lit ? std::vector<int> { key.note } : std::vector<int> { 50 }, 50, -1, 0);

                const auto shown = keyboard.render (scale);
                const auto area = devicePixelsOf (key.bounds, scale);
                const auto expected = drawSprite (keyboard.renderer, sprite.fileName, lit ? 1 : 0, key.bounds, shown.getBounds(), scale);
                // The whole picture is compared, not just the key, so nothing else may be drawn
                // anywhere.
                EXPECT_EQ (countDifferentPixels (shown, expected, shown.getBounds()), 0);

                for (const auto& other : sprites)
                {
                    if (other.black == sprite.black)
                    {
                        for (const auto otherFrame : { 0, 1 })
                        {
                            if (&other != &sprite || otherFrame != (lit ? 1 : 0))
                            {
                                const auto wrong = drawSprite (keyboard.renderer, other.fileName, otherFrame, key.bounds, shown.getBounds(), scale);
                                // Every other frame of the same colour must differ in more pixels
                                // than the key is wide. This shows the exact match above is not
                                // just two sprites that look alike.
                                EXPECT_GT (countDifferentPixels (shown, wrong, area), area.getWidth()) << "looks like " << other.fileName << " frame " << otherFrame;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST (PianoKeyboardPicture, InAScaledWindowTheKeysLandOnWholePixelsUnresampled)
{
    // As in the window at 1200 pixels: the keyboard at (55, 262) of a layout scaled by 1.5,
    // which puts its left edge at 82.5 pixels.
    LoadedKeyboard keyboard;
    keyboard.setActiveNotes ({ 60, 64 }, 60, 64, 4);
    juce::Component root, window;
    root.setBounds (0, 0, 800, 414);
    root.setTransform (juce::AffineTransform::scale (1.5f));
    root.addAndMakeVisible (keyboard);
    // 55 * 1.5 = 82.5 and 262 * 1.5 = 393. The keyboard's image starts at row 393, and the test
    // checks whether it was painted at column 82 or 83.
    keyboard.setTopLeftPosition (55, 262);
    window.setSize (1200, 621);
    window.addAndMakeVisible (root);

    juce::Image inWindow (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
    juce::Graphics g (inWindow);
    window.paintEntireComponent (g, false);
    const auto alone = keyboard.render (1.5f);

    const auto differentPixelsAtLeftEdge = [&] (int left) {
        int count = 0;

        for (int y = 0; y < alone.getHeight(); ++y)
            for (int x = 0; x < alone.getWidth(); ++x)
                count += inWindow.getPixelAt (left + x, 393 + y) != alone.getPixelAt (x, y) ? 1 : 0;

        return count;
    };

    // An exact match at either whole-pixel offset means the keyboard was painted in the window as
    // it paints alone, not resampled at the half-pixel position.
    EXPECT_EQ (std::min (differentPixelsAtLeftEdge (82), differentPixelsAtLeftEdge (83)), 0);
}

TEST (PianoKeyboardPicture, TheAnchorTintCoversExactlyTheSpritesOpaquePixels)
{
    LoadedKeyboard keyboard;
    auto keys = ShippedKeyboard::readKeys();

    for (const auto note : { 64, 66 })
    {
        auto key = *std::find_if (keys.begin(), keys.end(), [note] (const auto& k) { return k.note == note; });
        key.hasShadow = false;
        keyboard.setKeyLayout ({ key });

        for (const auto scale : { 1.0f, 1.5f })
        {
            SCOPED_TRACE ("note " + juce::String (note) + " at scale " + juce::String (scale));
            // The second argument is -1 for the plain picture and the key's own note for the
            // tinted one. All else is the same, so any change comes from the tint.
            keyboard.setActiveNotes ({ note }, -1, -1, 0);
            const auto plain = keyboard.render (scale);
            keyboard.setActiveNotes ({ note }, note, -1, 0);
            const auto tinted = keyboard.render (scale);

            int opaque = 0, clear = 0;

            // The anchor marker above the key is not part of the tint.
            const auto area = devicePixelsOf (key.bounds, scale);

            for (int y = area.getY(); y < area.getBottom(); ++y)
            {
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto before = plain.getPixelAt (x, y);
                    const auto after = tinted.getPixelAt (x, y);

                    // Fully opaque pixels must become greener relative to red, and fully clear
                    // ones must stay clear. Partly transparent edge pixels are not checked.
                    if (before.getAlpha() == 255)
                    {
                        ++opaque;
                        ASSERT_GT (after.getGreen() - after.getRed(), before.getGreen() - before.getRed()) << x << ", " << y;
                    }
                    else if (before.getAlpha() == 0)
                    {
                        ++clear;
                        ASSERT_EQ (after.getAlpha(), 0) << x << ", " << y;
                    }
                }
            }

            // The checks must have covered most of the key, and the sprite must have some clear
            // pixels, or the test would prove little.
            EXPECT_GT (opaque, (int) (0.8f * key.bounds.getWidth() * key.bounds.getHeight() * scale * scale));
            EXPECT_GT (clear, 0);
        }
    }
}

TEST (PianoKeyboardPicture, TheCursorGlowSitsOnTheCursorKey)
{
    LoadedKeyboard keyboard;
    keyboard.setActiveNotes ({ 60, 67 }, 60, 67, 7);
    keyboard.setCursorNote (67);

    for (const auto scale : { 1.0f, 1.5f })
    {
        const auto image = keyboard.render (scale);
        const auto centre = keyboard.pointOn (67) * scale;
        const auto pixelAt = [&] (juce::Point<float> p) { return image.getPixelAt ((int) p.x, (int) p.y); };

        // At both scales the pixel at the cursor key's centre must be exactly the glow colour.
        // Another sounding key, 65, must not be, and a pixel 5.5 logical pixels to the right must
        // be dark.
        EXPECT_EQ (pixelAt (centre), juce::Colour (0xff64c8ff)) << scale;
        EXPECT_NE (pixelAt (keyboard.pointOn (65) * scale), juce::Colour (0xff64c8ff)) << scale;
        EXPECT_LT (pixelAt (centre.translated (5.5f * scale, 0.0f)).getBrightness(), 0.5f) << "the dark ring at " << scale;
    }

    keyboard.setActiveNotes ({}, -1, -1, 0);
    EXPECT_NE (keyboard.render (1.0f).getPixelAt ((int) keyboard.pointOn (67).x, (int) keyboard.pointOn (67).y), juce::Colour (0xff64c8ff))
        << "no glow while nothing sounds";
}

//==============================================================================
namespace
{
/** How far two premultiplied pictures differ, channel by channel, over the pixels either shows. */
struct Difference
{
    // The largest difference of any channel, from 0 to 255.
    int largest = 0;
    // The mean is taken over all four channels of every pixel that either picture shows.
    double mean = 0.0;
};

Difference differenceBetween (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // BitmapData gives the stored premultiplied values, whereas getPixelAt would unpremultiply
    // them. The cast needs ARGB images, which every caller here creates.
    const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);
    Difference difference;
    long total = 0, shown = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto& p = *reinterpret_cast<const juce::PixelARGB*> (pixelsA.getPixelPointer (x, y));
            const auto& q = *reinterpret_cast<const juce::PixelARGB*> (pixelsB.getPixelPointer (x, y));

            // Pixels that are clear in both pictures are skipped, so an empty background does not
            // lower the mean. For example, one shown pixel that differs by 8 in red only gives a
            // largest difference of 8 and a mean of 2.
            if (p.getAlpha() == 0 && q.getAlpha() == 0)
                continue;

            ++shown;

            for (const auto& [u, v] : { std::pair (p.getAlpha(), q.getAlpha()), std::pair (p.getRed(), q.getRed()),
                                        std::pair (p.getGreen(), q.getGreen()), std::pair (p.getBlue(), q.getBlue()) })
            {
                difference.largest = std::max (difference.largest, std::abs ((int) u - (int) v));
                total += std::abs ((int) u - (int) v);
            }
        }
    }

    difference.mean = shown > 0 ? (double) total / (4.0 * (double) shown) : 0.0;
    return difference;
}

/** Whether a trail looks as JUCE strokes it. JUCE draws a round cap as a few straight lines, up
    to 2% of the radius inside the circle, and rounds down as it blends; along the trail's edges
    a pixel sees the caps of several segments, so it may be off by up to 40 of 255, but no more
    than 4 on average.
*/
bool looksTheSame (const Difference& difference)
{
    return difference.largest <= 40 && difference.mean <= 4.0;
}

/** How a trail may be stroked, rightly or wrongly: each pair of neighbouring points on its own
    with JUCE's path stroking, a dark edge and then the blue line, oldest first.
*/
struct Stroking
{
    // The defaults are the stroking the trail is expected to match. Each other value or flag makes
    // one of the wrong variants.
    float shadowThicknessAdded = 1.5f;
    float lineThicknessFactor = 7.0f;
    float lineAlphaFactor = 1.4f;
    juce::uint32 lineColour = 0xff64c8ff;
    bool lineUnderShadow = false;
    bool everyShadowFirst = false;
    bool newestFirst = false;
    juce::Point<float> shift;
};

// Works in the keyboard's coordinates: the transform scales them to device pixels. Each pair of
// neighbouring points becomes one straight segment. The segment takes the mean of the two points'
// alpha and width.
juce::Image strokeSegmentBySegment (std::vector<PianoKeyboard::TrailPoint> trail, juce::Rectangle<int> size, float scale, const Stroking& stroking)
{
    struct Stroke
    {
        juce::Path path;
        juce::Colour colour;
        float thickness;
    };

    std::vector<Stroke> strokes, lines;

    // The trail is kept oldest first, so reversing it paints the newest segments at the bottom.
    if (stroking.newestFirst)
        std::reverse (trail.begin(), trail.end());

    for (size_t i = 1; i < trail.size(); ++i)
    {
        const juce::Point<float> a (trail[i - 1].x, trail[i - 1].y), b (trail[i].x, trail[i].y);
        const auto alpha = (trail[i - 1].alpha + trail[i].alpha) / 2;
        const auto width = (trail[i - 1].width + trail[i].width) / 2;

        // Points more than 5 pixels apart are not joined, and a pair with no alpha or no width is
        // not drawn.
        if (a.getDistanceSquaredFrom (b) > 25.0f || alpha <= 0.0f || width <= 0.0f)
            continue;

        juce::Path segment;
        segment.startNewSubPath (a + stroking.shift);
        segment.lineTo (b + stroking.shift);
        const Stroke shadow { segment, juce::Colours::black.withAlpha (0.25f * alpha), stroking.lineThicknessFactor * width + stroking.shadowThicknessAdded };
        const Stroke line { segment, juce::Colour (stroking.lineColour).withAlpha (std::min (1.0f, stroking.lineAlphaFactor * alpha)), stroking.lineThicknessFactor * width };

        // Normally each segment draws its shadow and then its line before the next segment. In the
        // everyShadowFirst variant all lines wait until after all shadows.
        if (stroking.everyShadowFirst)
        {
            strokes.push_back (shadow);
            lines.push_back (line);
        }
        else
        {
            strokes.insert (strokes.end(), stroking.lineUnderShadow ? std::initializer_list<Stroke> { line, shadow } : std::initializer_list<Stroke> { shadow, line });
        }
    }

    // lines is empty unless everyShadowFirst is set.
    strokes.insert (strokes.end(), lines.begin(), lines.end());

    juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    for (const auto& stroke : strokes)
    {
        g.setColour (stroke.colour);
        // Each path is a single segment, so the joint style never applies. The rounded caps
        // overlap the neighbouring segments, which is where looksTheSame's tolerance comes in.
        g.strokePath (stroke.path, juce::PathStrokeType (stroke.thickness, juce::PathStrokeType::beveled, juce::PathStrokeType::rounded));
    }

    return image;
}

/** A keyboard that shows only a trail, laid by the cursor gliding from key to key with some
    ticks after each glide.
*/
struct TrailOnly : public LoadedKeyboard
{
    // The first note is placed without a glide. Each later note glides from the last one, with
    // ticksPerGlide ticks of fading after it.
    TrailOnly (std::initializer_list<int> notes, int ticksPerGlide)
    {
        for (const auto note : notes)
        {
            setCursorNote (note);

            for (int tick = 0; tick < ticksPerGlide; ++tick)
                this->tick();
        }

        setKeyLayout ({}); // nothing sounds, so no keys or cursor are drawn
    }

    Difference compareWith (const Stroking& stroking, float scale)
    {
        const auto shown = render (scale);
        // The reference is drawn at the picture's own size and scale, from the keyboard's trail as
        // it stands.
        return differenceBetween (shown, strokeSegmentBySegment (getTrail(), shown.getBounds(), scale, stroking), shown.getBounds());
    }
};
} // namespace

TEST (PianoKeyboardPicture, TheTrailLooksAsJuceStrokesItSegmentBySegment)
{
    struct Trail
    {
        const char* name;
        std::initializer_list<int> notes;
        int ticksPerGlide;
    };

    // Seven ticks are enough to finish a glide, 25 ticks fade it well down, and the third trail
    // turns back over a younger part of itself.
    const Trail trails[] = {
        { "a fresh glide onto a black key", { 60, 66 }, 7 },
        { "a faded glide", { 72, 60 }, 25 },
        { "a glide back over a younger one", { 60, 67, 62 }, 10 },
    };

    for (const auto& trail : trails)
    {
        TrailOnly keyboard (trail.notes, trail.ticksPerGlide);
        // More than 20 points make sure the picture holds a real trail, not just a dot.
        ASSERT_GT (keyboard.getTrail().size(), 20u);

        for (const auto scale : { 1.0f, 1.5f })
        {
            const auto difference = keyboard.compareWith ({}, scale);
            EXPECT_TRUE (looksTheSame (difference)) << trail.name << " at scale " << scale << ": off by up to "
                                                    << difference.largest << ", " << difference.mean << " on average";
        }
    }
}

TEST (PianoKeyboardPicture, TheTrailLooksUnlikeATrailDrawnWrongly)
{
    // Each wrong variant is the default Stroking with one value changed.
    const auto changed = [] (auto change) {
        Stroking stroking;
        change (stroking);
        return stroking;
    };

    // Each of these must fail looksTheSame, which shows the tolerance is too tight to accept any
    // of these mistakes.
    const std::pair<const char*, Stroking> wrongly[] = {
        { "line under its shadow", changed ([] (Stroking& s) { s.lineUnderShadow = true; }) },
        { "every shadow before every line", changed ([] (Stroking& s) { s.everyShadowFirst = true; }) },
        { "newest segment first", changed ([] (Stroking& s) { s.newestFirst = true; }) },
        { "red and blue swapped", changed ([] (Stroking& s) { s.lineColour = 0xffffc864; }) },
        { "line alpha not raised", changed ([] (Stroking& s) { s.lineAlphaFactor = 1.0f; }) },
        { "shadow half a pixel thinner", changed ([] (Stroking& s) { s.shadowThicknessAdded = 1.0f; }) },
        { "a tenth thinner", changed ([] (Stroking& s) { s.lineThicknessFactor = 6.3f; }) },
        { "half a pixel to the right", changed ([] (Stroking& s) { s.shift = { 0.5f, 0.0f }; }) },
        { "half a pixel down", changed ([] (Stroking& s) { s.shift = { 0.0f, 0.5f }; }) },
    };

    // Where the line glides back, younger segments lie over older ones, so the order shows.
    TrailOnly keyboard ({ 60, 67, 62 }, 10);

    for (const auto scale : { 1.0f, 1.5f })
    {
        for (const auto& [name, stroking] : wrongly)
        {
            const auto difference = keyboard.compareWith (stroking, scale);
            EXPECT_FALSE (looksTheSame (difference)) << name << " at scale " << scale << ": off by up to "
                                                     << difference.largest << ", " << difference.mean << " on average";
        }
    }
}

TEST (PianoKeyboardPicture, TheTrailStopsAtTheKeyboardsEdge)
{
    // A keyboard narrower than its keys, which end in the middle of a glide.
    LoadedKeyboard keyboard;
    // The edge is halfway between the centres of keys 60 and 67, so the glide from 60 to 67
    // crosses it.
    const auto edge = juce::roundToInt ((keyboard.pointOn (60).x + keyboard.pointOn (67).x) / 2);
    keyboard.setSize (edge, ShippedKeyboard::height);
    keyboard.setCursorNote (60);
    keyboard.setCursorNote (67);

    for (int tick = 0; tick < 7; ++tick)
        keyboard.tick();

    // Both pictures are taken while the trail is still shown. The ticks afterwards fade it out, so
    // the later renders show only the keys to compare against.
    const std::pair<float, juce::Image> withTrail[] { { 1.0f, keyboard.render (1.0f) }, { 1.5f, keyboard.render (1.5f) } };

    while (! keyboard.getTrail().empty())
        keyboard.tick();

    for (const auto& [scale, shown] : withTrail)
    {
        const auto keys = keyboard.render (scale);
        const auto edgePixel = (float) edge * scale;

        // The ranges leave out the pixel that straddles the edge. For example, an edge at 301
        // becomes 451.5 at scale 1.5: the trail is checked up to pixel 451, and from pixel 452 on
        // nothing may differ.
        EXPECT_GT (differenceBetween (shown, keys, shown.getBounds().withRight ((int) edgePixel)).largest, 100) << "the trail shows inside at scale " << scale;
        EXPECT_EQ (differenceBetween (shown, keys, shown.getBounds().withLeft ((int) std::ceil (edgePixel))).largest, 0) << "and not beyond at scale " << scale;
    }
}

TEST (PianoKeyboardPicture, AClippedPaintShowsTheTrailAsAWholePaintDoes)
{
    LoadedKeyboard keyboard;
    keyboard.setCursorNote (60);
    keyboard.setCursorNote (67);

    for (int tick = 0; tick < 7; ++tick)
        keyboard.tick();

    // Across the middle of the trail, cutting off its upper edge.
    const auto middle = juce::roundToInt ((keyboard.pointOn (60).x + keyboard.pointOn (67).x) / 2);
    // The clip starts 2 pixels above the cursor's row, so it cuts through the trail's upper part.
    const auto top = juce::roundToInt (keyboard.pointOn (60).y) - 2;
    const juce::Rectangle<int> clip (middle - 20, top, 40, ShippedKeyboard::height - top);

    for (const auto scale : { 1.0f, 1.5f })
    {
        const auto whole = keyboard.render (scale);
        const auto clipped = keyboard.render (scale, clip);

        // Pixels wholly inside the clip show what the whole paint shows; pixels wholly outside, nothing.
        const auto device = clip.toFloat() * scale;
        // inside rounds the scaled clip inwards, keeping only the pixels it covers fully. touched
        // rounds it outwards, keeping every pixel it reaches at all.
        const auto inside = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (device.getX()), (int) std::ceil (device.getY()),
                                                                      (int) device.getRight(), (int) device.getBottom());
        const auto touched = device.getSmallestIntegerContainer();

        // A difference of 1 is allowed for rounding, as the clip changes how JUCE blends.
        EXPECT_LE (differenceBetween (clipped, whole, inside).largest, 1) << scale;

        for (int y = 0; y < whole.getHeight(); ++y)
        {
            for (int x = 0; x < whole.getWidth(); ++x)
            {
                if (! touched.contains (x, y))
                {
                    // Outside every pixel the clip touches, the clipped paint must not have drawn
                    // anything.
                    ASSERT_EQ (clipped.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y << " at scale " << scale;
                }
            }
        }
    }
}
