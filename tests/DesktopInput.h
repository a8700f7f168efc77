#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Drives the X display's own pointer, left button and Shift key, as a player's hands would.

    Widgets that poll the pointer or the modifier keys on a timer see only what the display
    reports, so their tests move the real pointer rather than send events to one component.
    While one exists, X errors are ignored, as JUCE's applications ignore them. The X headers
    stay inside DesktopInput.cpp: their macros clash with JUCE's names.
*/
class DesktopInput
{
public:
    DesktopInput();
    ~DesktopInput();

    /** True when the display named by DISPLAY could be opened and offers the XTest extension. */
    bool isAvailable() const noexcept { return display != nullptr; }

    void movePointer (juce::Point<int> screenPosition);
    void setLeftButton (bool down);
    void setShift (bool down);

    /** Takes the keyboard focus away from every window, as switching to another app would. */
    void takeFocusAway();

    /** Lets go of whatever is still held. */
    void releaseAll();

private:
    void* display = nullptr;
    void* previousErrorHandler = nullptr;
    bool buttonDown = false, shiftDown = false;

    JUCE_DECLARE_NON_COPYABLE (DesktopInput)
};
