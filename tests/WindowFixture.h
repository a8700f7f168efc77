#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FigmaRenderer;

//==============================================================================
/**
    Helpers for driving layout components as a user and a window would: real mouse events,
    the pointer placed on the screen, and the whole design painted at a window width.
*/
namespace WindowFixture
{
/** A mouse event as JUCE delivers it to `target`, at a position in its coordinates. The
    press that started it lies at `downPosition` (the event's own position when omitted).
*/
juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position,
                             juce::ModifierKeys modifiers = {}, juce::Point<float> downPosition = { -1.0f, -1.0f });

/** Moves the desktop's pointer, which an element asks when it decides whether it was left. */
void placePointer (juce::Component& over, juce::Point<int> position);

/** Paints `root`, a design of designWidth x designHeight, scaled to `width` as the editor
    scales it, over the editor's background colour.
*/
juce::Image paintScaled (juce::Component& root, int designWidth, int designHeight, int width);

/** Paints the renderer's root at `width` once, lets the posted background captures run,
    and paints it again: the window as the player first sees it.
*/
juce::Image paintWindow (FigmaRenderer&, int width);
} // namespace WindowFixture
