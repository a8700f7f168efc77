#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/**
    The X display as a player sees it: the real pointer, its buttons and the keyboard, driven
    through XTest, and the screen's pixels read back.

    Widgets that poll the pointer or the modifier keys on a timer see only what the display
    reports, so their tests move the real pointer rather than send events to one component.

    The X headers stay inside DesktopInput.cpp, where their macros cannot clash with JUCE's names.
    While one exists, X errors are ignored, as JUCE's applications ignore them.
*/
class DesktopInput
{
public:
    DesktopInput();
    ~DesktopInput();

    /** True when the display in DISPLAY could be opened and offers XTest. */
    bool isAvailable() const noexcept { return display != nullptr; }

    void movePointer (juce::Point<int> screenPosition);

    /** X button numbers: 1 left, 3 right. */
    void setButton (int button, bool down);

    /** A key by its X keysym name, such as "Shift_L", "Escape" or "Down". */
    void setKey (const char* keysymName, bool down);

    void setLeftButton (bool down) { setButton (1, down); }
    void setShift (bool down) { setKey ("Shift_L", down); }

    /** Takes the keyboard focus away from every window, as switching to another app would. */
    void takeFocusAway();

    /** Moves to `from`, presses the left button, moves to `to` in a few steps and lets go. */
    void drag (juce::Point<int> from, juce::Point<int> to, int steps = 8);

    /** A press and release of `button` at a position. */
    void click (juce::Point<int> screenPosition, int button = 1);

    /** The screen's pixels in an area. */
    juce::Image grab (juce::Rectangle<int> screenArea) const;

    juce::Rectangle<int> getScreenBounds() const;

    /** How many windows sit directly on the screen's root window, mapped or not. */
    int countTopLevelWindows() const;

    /** Lets go of every button and key this object pressed. */
    void releaseAll();

private:
    void* display = nullptr;
    void* previousErrorHandler = nullptr;
    juce::Array<int> heldButtons;
    juce::StringArray heldKeys;

    JUCE_DECLARE_NON_COPYABLE (DesktopInput)
};
