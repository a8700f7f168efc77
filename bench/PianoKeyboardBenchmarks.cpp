#include "ShippedKeyboard.h"
#include "ui/FigmaRenderer.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/** The window's backing picture under the keyboard, at a scale given in percent. */
struct Window
{
    explicit Window (const benchmark::State& state)
        : scale ((float) state.range (0) / 100.0f),
          pixels (juce::Image::RGB,
                  (int) std::ceil ((float) ShippedKeyboard::width * scale),
                  (int) std::ceil ((float) ShippedKeyboard::height * scale),
                  true)
    {
    }

    void paint (juce::Component& component)
    {
        juce::Graphics g (pixels);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, false);
    }

    float scale;
    juce::Image pixels;
};

/** The shipped keyboard with its pictures, showing a line: lit keys, an anchor, a step. */
struct PlayingKeyboard
{
    PlayingKeyboard()
    {
        renderer.loadFromBinaryData();
        keyboard.loadImages (renderer);
        keyboard.setActiveNotes ({ 60, 64 }, 60, 64, 2);
    }

    FigmaRenderer renderer;
    ShippedKeyboard keyboard;
};

/** The floor: copying a keyboard-sized picture 1:1 into the window. */
void copyKeyboardSizedPicture (benchmark::State& state)
{
    Window window (state);
    juce::Image picture (juce::Image::ARGB, window.pixels.getWidth(), window.pixels.getHeight(), true);
    juce::Graphics (picture).fillAll (juce::Colour (0xc0808080));

    for (auto _ : state)
    {
        juce::Graphics g (window.pixels);
        g.drawImageAt (picture, 0, 0);
    }
}

void paintIdleKeyboard (benchmark::State& state)
{
    Window window (state);
    PlayingKeyboard playing;
    window.paint (playing.keyboard);

    for (auto _ : state)
        window.paint (playing.keyboard);
}

/** The longest trail: the cursor has just glided across the whole keyboard, laying one point
    per pixel, none of which has faded yet.
*/
void paintKeyboardWithLongestTrail (benchmark::State& state)
{
    Window window (state);
    PlayingKeyboard playing;
    auto& keyboard = playing.keyboard;
    keyboard.setCursorNote (24);
    keyboard.setCursorNote (95);

    // Seven 16 ms ticks take the 100 ms glide to its end.
    for (int tick = 0; tick < 7; ++tick)
        keyboard.tick();

    window.paint (keyboard);
    state.counters["trail points"] = (double) keyboard.getTrail().size();

    for (auto _ : state)
        window.paint (keyboard);
}

/** A line that walks up one white key every few 16 ms ticks, painted once its trail has grown
    as long as it gets: a step every 2 ticks is the window's 33 ms refresh stepping each time.
*/
void paintKeyboardWhileALineWalks (benchmark::State& state)
{
    Window window (state);
    PlayingKeyboard playing;
    auto& keyboard = playing.keyboard;
    const auto ticksPerStep = (int) state.range (1);
    const int whiteKeys[] { 0, 2, 4, 5, 7, 9, 11 };
    keyboard.setCursorNote (36);

    for (int step = 1; step <= 60 / ticksPerStep; ++step)
    {
        keyboard.setCursorNote (36 + 12 * (step / 7) + whiteKeys[step % 7]);

        for (int tick = 0; tick < ticksPerStep; ++tick)
            keyboard.tick();
    }

    window.paint (keyboard);
    state.counters["trail points"] = (double) keyboard.getTrail().size();

    for (auto _ : state)
        window.paint (keyboard);
}

/** A paint after the lit keys changed, which draws the keys' picture again: it happens when the
    player presses or releases a key, not while the cursor walks.
*/
void paintKeyboardAfterTheLitKeysChange (benchmark::State& state)
{
    Window window (state);
    PlayingKeyboard playing;
    int step = 0;

    for (auto _ : state)
    {
        playing.keyboard.setActiveNotes ({ 60, 62 + (step++ % 2) }, 60, 62, 2);
        window.paint (playing.keyboard);
    }
}
} // namespace

BENCHMARK (copyKeyboardSizedPicture)->Arg (100)->Arg (150);
BENCHMARK (paintIdleKeyboard)->Arg (100)->Arg (150);
BENCHMARK (paintKeyboardWithLongestTrail)->Arg (100)->Arg (150);
BENCHMARK (paintKeyboardWhileALineWalks)->Args ({ 100, 2 })->Args ({ 150, 2 })->Args ({ 100, 6 })->Args ({ 150, 6 });
BENCHMARK (paintKeyboardAfterTheLitKeysChange)->Arg (100)->Arg (150);
