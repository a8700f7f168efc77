/*
 * Drives the X display through XTest. The constructor installs an X error handler that ignores
 * every error, then opens the display and keeps it only if XTest is present. Each faked pointer,
 * button or key request is followed by XSync, and pressed buttons and keys are recorded so that
 * releaseAll, which the destructor also calls, can let go of them. Every method except
 * isAvailable() and the destructor expects the display to be open.
 */
#include "DesktopInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
Display* asDisplay (void* display)
{
    return static_cast<Display*> (display);
}

// JUCE installs its own lenient X error handler only in applications. Without a window manager,
// some of the atoms it asks about do not exist, and Xlib's default handler would end the program
// over the harmless errors that follow; this handler ignores them, as JUCE's does.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

DesktopInput::DesktopInput()
{
    // Kept as void* so the header needs no X types; the destructor restores it even when no
    // display was opened.
    previousErrorHandler = reinterpret_cast<void*> (XSetErrorHandler (ignoreXError));
    auto* opened = XOpenDisplay (nullptr);

    if (opened == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    // Without XTest the connection is closed here, so display stays null and isAvailable() returns
    // false.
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

// Every request is synced, so the server has queued the events before the caller goes on.
void DesktopInput::movePointer (juce::Point<int> screenPosition)
{
    // A screen number of -1 moves the pointer on whichever screen it is already on.
    XTestFakeMotionEvent (asDisplay (display), -1, screenPosition.x, screenPosition.y, CurrentTime);
    XSync (asDisplay (display), False);
}

void DesktopInput::setButton (int button, bool down)
{
    XTestFakeButtonEvent (asDisplay (display), (unsigned int) button, down ? True : False, CurrentTime);
    XSync (asDisplay (display), False);

    // A second press of the same button is recorded only once, so releaseAll sends one release for
    // it.
    if (down)
        heldButtons.addIfNotAlreadyThere (button);
    else
        heldButtons.removeFirstMatchingValue (button);
}

void DesktopInput::setKey (const char* keysymName, bool down)
{
    const auto keycode = XKeysymToKeycode (asDisplay (display), XStringToKeysym (keysymName));
    XTestFakeKeyEvent (asDisplay (display), keycode, down ? True : False, CurrentTime);
    XSync (asDisplay (display), False);

    if (down)
        heldKeys.addIfNotAlreadyThere (keysymName);
    else
        heldKeys.removeString (keysymName);
}

void DesktopInput::takeFocusAway()
{
    XSetInputFocus (asDisplay (display), PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync (asDisplay (display), False);
}

void DesktopInput::drag (juce::Point<int> from, juce::Point<int> to, int steps)
{
    movePointer (from);
    setButton (1, true);

    // Multiplying before dividing makes the last step land exactly on `to`: from (0,0) to (80,40)
    // in 8 steps visits (10,5), (20,10) up to (80,40). With 0 steps the button is released at
    // `from`.
    for (int i = 1; i <= steps; ++i)
        movePointer (from + (to - from) * i / steps);

    setButton (1, false);
}

void DesktopInput::click (juce::Point<int> screenPosition, int button)
{
    movePointer (screenPosition);
    setButton (button, true);
    setButton (button, false);
}

juce::Image DesktopInput::grab (juce::Rectangle<int> screenArea) const
{
    auto* d = asDisplay (display);
    auto* ximage = XGetImage (d, DefaultRootWindow (d), screenArea.getX(), screenArea.getY(),
                              (unsigned int) screenArea.getWidth(), (unsigned int) screenArea.getHeight(),
                              AllPlanes, ZPixmap);

    if (ximage == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, screenArea.getWidth(), screenArea.getHeight(), false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    // Red, green and blue come from bits 16–23, 8–15 and 0–7 of each pixel value. A failed
    // XGetImage returns a null image.
    for (int y = 0; y < screenArea.getHeight(); ++y)
        for (int x = 0; x < screenArea.getWidth(); ++x)
        {
            const auto p = XGetPixel (ximage, x, y);
            pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff),
                                                       (juce::uint8) ((p >> 8) & 0xff),
                                                       (juce::uint8) (p & 0xff)));
        }

    XDestroyImage (ximage);
    return image;
}

juce::Rectangle<int> DesktopInput::getScreenBounds() const
{
    auto* d = asDisplay (display);
    return { DisplayWidth (d, DefaultScreen (d)), DisplayHeight (d, DefaultScreen (d)) };
}

int DesktopInput::countTopLevelWindows() const
{
    auto* d = asDisplay (display);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    // XQueryTree returns 0 on failure, reported as -1. On success Xlib allocates the child list,
    // so only its length is kept and the list is freed.
    if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) == 0)
        return -1;

    if (children != nullptr)
        XFree (children);

    return (int) count;
}

void DesktopInput::releaseAll()
{
    // Both loops run over copies, because setButton and setKey remove entries from heldButtons and
    // heldKeys as they release them.
    for (auto button : juce::Array<int> (heldButtons))
        setButton (button, false);

    for (const auto& key : juce::StringArray (heldKeys))
        setKey (key.toRawUTF8(), false);
}
