#pragma once

#include "widgets/PianoKeyboard.h"

#include <vector>

//==============================================================================
/**
    The keyboard of the shipped layout as the window builds it, on a clock that moves only
    when told to, so that its animation can be stepped tick by tick.

    The keys are read from the embedded layout file: one KeyInfo per key element of
    "keyboard", moved into the keyboard component, which reaches 8 pixels past the element on
    either side and 42 above it for the handles.
*/
class ShippedKeyboard : public PianoKeyboard
{
public:
    static constexpr int width = 731;
    static constexpr int height = 116;
    static constexpr int keysTop = 42;

    ShippedKeyboard();

    /** The keys in the layout file's order (the keyboard sorts them itself). */
    static std::vector<KeyInfo> readKeys();

    /** The key of a note; the note must have one. */
    const KeyInfo& key (int note) const;

    /** A point on a key where no other key lies over it: where the cursor sits on it. */
    juce::Point<float> pointOn (int note) const;

    /** Moves the clock on and runs one timer tick. */
    void tick (double ms = 16.0);

    double nowMs = 1000.0;

protected:
    double getCurrentTimeMs() const override { return nowMs; }
};
