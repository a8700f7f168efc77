#pragma once

#include "DesignLayout.h"
#include "DesktopInput.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <mutex>
#include <vector>

//==============================================================================
/**
    A small host, as a DAW is one: it loads the built VST3 bundle from disk, plays it on a
    processing thread of its own with a running transport (120 bpm, 4/4), feeds it MIDI and
    keeps what it sends back, and shows its editor in a real top-level window on the X display.

    The object lives on the message thread; waitFor() runs that thread's messages, which is
    also how the plug-in's window gets its X events and timers.
*/
class PluginWindowHost : private juce::Thread
{
public:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockLength = 512;

    PluginWindowHost();
    ~PluginWindowHost() override;

    /** Loads a new instance, prepares it and starts playing it. */
    bool load();

    /** Closes the window and lets the instance go, which saves the user settings once more. */
    void unload();

    /** Opens the plug-in's editor in a top-level window and waits until it has drawn itself. */
    bool openWindow();
    void closeWindow();
    bool isWindowOpen() const noexcept { return window != nullptr; }

    /** The window's area on the screen. */
    juce::Rectangle<int> getWindowBounds() const;

    /** Window width over the design's width: how much bigger than the layout the window draws. */
    float getScale() const;

    /** A point of a layout element, on the screen; `relative` (0..1 each way) picks it inside
        the element's rectangle, its centre by default.
    */
    juce::Point<int> screenPoint (const juce::String& elementName, juce::Point<float> relative = { 0.5f, 0.5f }) const;

    /** A point given in layout units, on the screen. */
    juce::Point<int> screenPointOfDesign (juce::Point<float> designPoint) const;

    /** Runs the message thread until `condition` holds or `timeoutMs` have passed. */
    bool waitFor (const std::function<bool()>& condition, int timeoutMs = 20000);

    /** Waits until two grabs of the window, a moment apart, show the same picture. */
    bool waitUntilWindowSettles (int timeoutMs = 20000);

    /** The window's pixels as the screen shows them. */
    juce::Image grabWindow() const;

    /** A parameter's value as an integer, by its name ("Transpose"). */
    int parameterValue (const juce::String& name) const;

    /** The plug-in's own saved state, unwrapped from the VST3 host's state block. */
    std::unique_ptr<juce::XmlElement> pluginState() const;

    /** Queues a message for the next block. */
    void sendMidi (const juce::MidiMessage&);

    /** Every note-on the plug-in has sent, as note numbers in order. */
    std::vector<int> noteOnsSent() const;

    /** Every note-off (or note-on with velocity 0) the plug-in has sent. */
    std::vector<int> noteOffsSent() const;

    void forgetMidiSent();

    /** The loudest sample of the plug-in's audio output since the last reset. */
    float outputPeak() const noexcept { return peak.load(); }
    void resetOutputPeak() noexcept { peak = 0.0f; }

    /** How many blocks the plug-in has played since it was loaded. */
    juce::int64 blocksPlayed() const noexcept;

    juce::AudioPluginInstance* getPlugin() const noexcept { return plugin.get(); }

    /** The user settings file the plug-in reads and writes under the current home folder. */
    static juce::File settingsFile();

    /** Writes a settings file with a window width and test-tone switch. */
    static void writeSettings (int windowWidth, bool testTone);

    /** Reads the width stored in the settings file, or -1. */
    static int storedWindowWidth();

    const DesignLayout layout;
    DesktopInput desktop;

private:
    class RunningTransport;
    class TopLevelWindow;

    void run() override;
    void stopPlaying();

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<RunningTransport> transport;
    std::unique_ptr<TopLevelWindow> window;

    mutable std::mutex midiLock;
    juce::MidiBuffer pendingInput;
    std::vector<juce::MidiMessage> sent;
    std::atomic<float> peak { 0.0f };

    JUCE_DECLARE_NON_COPYABLE (PluginWindowHost)
};
