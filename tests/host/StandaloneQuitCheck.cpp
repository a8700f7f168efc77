// Starts the Standalone app on the X display in DISPLAY, waits for its main window to be shown,
// asks it to close the way a window manager does (a WM_DELETE_WINDOW client message, as when the
// user clicks the title bar's close button) and checks that the app then exits by itself with
// status 0.
//
// Other programs may create and destroy windows on the same display while this one looks for the
// app's window, so a window that vanishes between being listed and being read is skipped, not an
// error. The app never outlives this check: it is killed with it, and ended on every exit path.
//
// Usage: StandaloneQuitCheck <app> <window title> [seconds allowed for each stage]

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

int fail (const char* message)
{
    std::fprintf (stderr, "FAIL: %s\n", message);
    return 1;
}

/** Xlib's default handler ends the program on any error; here a BadWindow from a window that went
        away during the search only means "not this one", and the call that met it reports failure.
    */
int ignoreVanishedWindows (Display*, XErrorEvent* error)
{
    if (error->error_code != BadWindow && error->error_code != BadMatch)
        std::fprintf (stderr, "X error %d on request %d\n", error->error_code, error->request_code);

    return 0;
}

void sendCloseRequest (Display* display, Window window, Atom protocolsAtom, Atom deleteWindowAtom)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocolsAtom;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) deleteWindowAtom;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);
}

std::optional<long> readPid (Display* display, Window window, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;

    std::optional<long> pid;

    if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL,
                            &type, &format, &count, &remaining, &data)
            == Success
        && data != nullptr && type == XA_CARDINAL && format == 32 && count == 1)
    {
        pid = *reinterpret_cast<long*> (data);
    }

    if (data != nullptr)
        XFree (data);

    return pid;
}

std::string readTitle (Display* display, Window window)
{
    // JUCE writes WM_NAME as UTF8_STRING, which XFetchName does not read.
    XTextProperty name {};
    std::string title;

    if (XGetWMName (display, window, &name) != 0 && name.value != nullptr)
    {
        if (name.format == 8)
            title.assign (reinterpret_cast<const char*> (name.value), name.nitems);

        XFree (name.value);
    }

    return title;
}

/** The app's shown top-level window with the given title, searched two levels deep so
        that a window manager's frame around it does not hide it.
    */
Window findAppWindow (Display* display, pid_t app, const std::string& title, Atom pidAtom)
{
    std::vector<Window> candidates;
    const auto addChildren = [&] (Window parent) {
        Window root = 0, parentOfParent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) != 0 && children != nullptr)
        {
            candidates.insert (candidates.end(), children, children + count);
            XFree (children);
        }
    };

    addChildren (DefaultRootWindow (display));
    const auto topLevel = candidates.size();

    for (size_t i = 0; i < topLevel; ++i)
        addChildren (candidates[i]);

    for (auto window : candidates)
    {
        XWindowAttributes attributes;

        if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
            continue;

        if (readPid (display, window, pidAtom) == std::optional<long> (app) && readTitle (display, window) == title)
            return window;
    }

    return None;
}

bool advertisesDelete (Display* display, Window window, Atom deleteWindow)
{
    Atom* protocols = nullptr;
    int count = 0;
    auto found = false;

    if (XGetWMProtocols (display, window, &protocols, &count) != 0)
    {
        for (int i = 0; i < count; ++i)
            found = found || protocols[i] == deleteWindow;

        XFree (protocols);
    }

    return found;
}

/** Waits for the app to exit, asking it to close again every second. A close request can arrive
        while the app is busy painting its first frames; JUCE then reads it off the connection
        but only handles it once more X traffic wakes its event loop, which on an idle virtual
        display may never come. Asking again is what a user would do and is harmless: the app
        quits at the first request it handles.
    */
std::optional<int> exitStatusWithin (pid_t app, Clock::time_point deadline, const std::function<void()>& askAgain)
{
    auto nextRequest = Clock::now() + std::chrono::seconds (1);

    for (;;)
    {
        int status = 0;
        const auto result = waitpid (app, &status, WNOHANG);

        if (result == app)
            return status;

        if (result < 0 || Clock::now() > deadline)
            return std::nullopt;

        if (Clock::now() > nextRequest)
        {
            askAgain();
            nextRequest = Clock::now() + std::chrono::seconds (1);
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s <app> <window title> [seconds]\n", argv[0]);
        return 2;
    }

    const std::string title = argv[2];
    const auto stageTime = std::chrono::seconds (argc > 3 ? std::atoi (argv[3]) : 30);

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return fail ("cannot open the X display named by DISPLAY");

    XSetErrorHandler (ignoreVanishedWindows);

    // A desktop's window manager has long since created these atoms; on a bare X server the app
    // would only advertise WM_DELETE_WINDOW if they already exist, so create them first.
    const auto protocolsAtom = XInternAtom (display, "WM_PROTOCOLS", False);
    const auto deleteWindowAtom = XInternAtom (display, "WM_DELETE_WINDOW", False);
    const auto pidAtom = XInternAtom (display, "_NET_WM_PID", False);
    XSync (display, False);

    const auto checker = getpid();
    const auto app = fork();

    if (app < 0)
        return fail ("cannot start the app");

    if (app == 0)
    {
        // The app dies with this check, so a check killed on a time-out leaves no app behind
        // holding the test runner's output open. The parent may already be gone by now.
        prctl (PR_SET_PDEATHSIG, SIGKILL);

        if (getppid() != checker)
            _exit (127);

        execl (argv[1], argv[1], static_cast<char*> (nullptr));
        std::perror ("exec");
        _exit (127);
    }

    const auto stop = [&] (const char* message) {
        kill (app, SIGKILL);
        waitpid (app, nullptr, 0);
        XCloseDisplay (display);
        return fail (message);
    };

    auto deadline = Clock::now() + stageTime;
    Window window = None;

    while (window == None)
    {
        if (waitpid (app, nullptr, WNOHANG) == app)
        {
            XCloseDisplay (display);
            return fail ("the app exited before showing its window");
        }

        if (Clock::now() > deadline)
            return stop ("the app showed no window titled as expected in time");

        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        window = findAppWindow (display, app, title, pidAtom);
    }

    std::printf ("window 0x%lx \"%s\" shown\n", window, title.c_str());

    if (! advertisesDelete (display, window, deleteWindowAtom))
        return stop ("the window does not accept WM_DELETE_WINDOW, so a window manager could not close it");

    const auto askToClose = [&] { sendCloseRequest (display, window, protocolsAtom, deleteWindowAtom); };
    askToClose();

    deadline = Clock::now() + stageTime;
    const auto status = exitStatusWithin (app, deadline, askToClose);

    if (! status.has_value())
        return stop ("the app was asked to close but did not exit in time");

    XCloseDisplay (display);

    if (WIFSIGNALED (*status))
    {
        std::fprintf (stderr, "FAIL: the app ended on signal %d\n", WTERMSIG (*status));
        return 1;
    }

    if (WEXITSTATUS (*status) != 0)
    {
        std::fprintf (stderr, "FAIL: the app exited with status %d\n", WEXITSTATUS (*status));
        return 1;
    }

    std::printf ("the app closed and exited with status 0\n");
    return 0;
}
