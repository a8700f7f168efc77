// Kept apart from every JUCE header: Xlib's macros clash with JUCE's names.
#include <X11/Xlib.h>

#include <initializer_list>

namespace
{
/** JUCE looks up the window manager's atoms only if they already exist, and then reads window
    properties through whatever it found; on a bare X server such as Xvfb, where no window
    manager ever made them, a window on the desktop fails with BadAtom. Making them before JUCE
    opens the display lets a real top-level window open there as it would on a desktop.

    The connection stays open until the program ends: a bare server forgets every atom when
    its last client leaves.
*/
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return;

        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                  "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, name, False);

        XFlush (display);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Display* display = nullptr;
};

const WindowManagerAtoms windowManagerAtoms;
} // namespace
