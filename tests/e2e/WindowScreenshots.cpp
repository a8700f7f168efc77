/*
 * Grabs the plug-in's window from the screen and writes it as PNG files at three widths, each in
 * three states: at rest, while the auto walk plays two held notes, and with the MIDI-learn menu
 * open. writeWindowScreenshots checks that the host has a desktop and a loaded layout, then calls
 * writeStates once per width. writeStates reloads the plug-in with that width stored in its
 * settings, then drives it through clicks, MIDI and waits on a single PluginWindowHost. Any step
 * that fails ends the run with false, so later widths are not tried.
 */
#include "WindowScreenshots.h"

#include "PluginWindowHost.h"

#include <iostream>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    // The old file is removed first, because JUCE's FileOutputStream appends to a file that
    // already exists, and the new PNG would land after the old bytes.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    // Short-circuits, so no encoding is tried on a stream that failed to open.
    const auto written = stream.openedOk() && png.writeImageToStream (image, stream);
    std::cout << (written ? "wrote " : "could not write ") << file.getFullPathName() << "\n";
    return written;
}

bool writeStates (PluginWindowHost& host, int width, const juce::File& folder)
{
    const auto name = [&] (const char* state) { return folder.getChildFile ("window-" + juce::String (width) + "-" + state + ".png"); };

    // The instance before would write its own width back as it goes.
    host.unload();
    // Written while no instance is loaded, so the load just below starts at this width.
    PluginWindowHost::writeSettings (width, true);

    if (! host.load() || ! host.openWindow())
        return false;

    if (! writePng (host.grabWindow(), name ("rest")))
        return false;

    // The auto walk at 1/16 dotted, chosen on the window; the anchor C4 held with D4, a step
    // above it, so the line climbs the scale on every step.
    host.desktop.click (host.screenPoint ("speed_16th"));
    host.desktop.click (host.screenPoint ("dotted"));

    // Blocks until both clicks have reached the parameters: speed 4 and unit 1 are the values the
    // 1/16 and dotted choices must give. A false here means the wait gave up.
    if (! host.waitFor ([&] { return host.parameterValue ("Auto Walk Speed") == 4 && host.parameterValue ("Auto Walk Unit") == 1; }))
        return false;

    // Parks the pointer 10 px beyond the window's bottom-right corner, so it sits outside the
    // window in the "walking" picture.
    host.desktop.movePointer (host.getWindowBounds().getBottomRight() + juce::Point<int> (10, 10));
    // Clears the record of notes sent, so the count of five below covers only the walk started by
    // these two notes.
    host.forgetMidiSent();
    host.sendMidi (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    host.sendMidi (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100));

    if (! host.waitFor ([&] { return host.noteOnsSent().size() >= 5; }))
        return false;

    if (! writePng (host.grabWindow(), name ("walking")))
        return false;

    std::cout << "  the line so far:";

    for (const auto note : host.noteOnsSent())
        std::cout << " " << note;

    std::cout << "\n";

    // Both held notes are released before the menu step, so the walk does not carry on into the
    // next state or the next width.
    host.sendMidi (juce::MidiMessage::noteOff (1, 62));
    host.sendMidi (juce::MidiMessage::noteOff (1, 60));

    // The MIDI-learn menu, once the window has stopped moving.
    host.desktop.click (host.screenPoint ("transpose_slider"), 3);
    host.desktop.movePointer (host.screenPoint ("transpose_slider", { 0.2f, 2.3f }));

    if (! host.waitUntilWindowSettles())
        return false;

    const auto written = writePng (host.grabWindow(), name ("menu"));
    host.closeWindow();
    return written;
}
} // namespace

bool writeWindowScreenshots (const juce::File& folder)
{
    // JUCE's createDirectory also succeeds when the folder already exists, so a second run writes
    // over the same files.
    if (! folder.createDirectory())
        return false;

    PluginWindowHost host;

    if (! host.desktop.isAvailable() || ! host.layout.isLoaded())
    {
        std::cerr << "needs an X display with XTest and the layout file\n";
        return false;
    }

    // Each width gives three files, for example window-800-rest.png, window-800-walking.png and
    // window-800-menu.png.
    for (const auto width : { 600, 800, 1200 })
    {
        if (! writeStates (host, width, folder))
        {
            std::cerr << "the window at " << width << " px did not reach every state\n";
            return false;
        }
    }

    return true;
}
