#include "DesktopInput.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

namespace
{
Display* asDisplay (void* display)
{
    return static_cast<Display*> (display);
}

// JUCE installs its own lenient X error handler only in applications. Without a window manager,
// some of the atoms it asks about do not exist, and Xlib's default handler would end the test
// program over the harmless errors that follow; this handler ignores them, as JUCE's does.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

DesktopInput::DesktopInput()
{
    previousErrorHandler = reinterpret_cast<void*> (XSetErrorHandler (ignoreXError));
    auto* opened = XOpenDisplay (nullptr);

    if (opened == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    if (! XTestQueryExtension (opened, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (opened);
        return;
    }

    display = opened;
}

DesktopInput::~DesktopInput()
{
    if (display != nullptr)
    {
        releaseAll();
        XCloseDisplay (asDisplay (display));
    }

    XSetErrorHandler (reinterpret_cast<XErrorHandler> (previousErrorHandler));
}

// Every request is synced, so the server has acted on it before the test reads anything back.
void DesktopInput::movePointer (juce::Point<int> screenPosition)
{
    XTestFakeMotionEvent (asDisplay (display), -1, screenPosition.x, screenPosition.y, CurrentTime);
    XSync (asDisplay (display), False);
}

void DesktopInput::setLeftButton (bool down)
{
    XTestFakeButtonEvent (asDisplay (display), Button1, down ? True : False, CurrentTime);
    XSync (asDisplay (display), False);
    buttonDown = down;
}

void DesktopInput::setShift (bool down)
{
    XTestFakeKeyEvent (asDisplay (display), XKeysymToKeycode (asDisplay (display), XK_Shift_L), down ? True : False, CurrentTime);
    XSync (asDisplay (display), False);
    shiftDown = down;
}

void DesktopInput::takeFocusAway()
{
    XSetInputFocus (asDisplay (display), PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync (asDisplay (display), False);
}

void DesktopInput::releaseAll()
{
    if (buttonDown)
        setLeftButton (false);

    if (shiftDown)
        setShift (false);
}
