#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

//==============================================================================
/**
    The per-machine preferences that every Pitch Rover instance shares: the
    editor's window width and whether the test tone is on.

    The processor points it at its file and loads it when constructed; the editor
    changes the values and saves them. Destroying the object saves once more.
    Only the message thread, or the processor's constructor and destructor, touch
    it, except that restoring a project reads synthEnabled on whichever thread the
    host restores it from.
*/
class UserSettings
{
public:
    static constexpr int defaultWindowWidth = 800;

    UserSettings() = default;

    /** Saves the file. */
    ~UserSettings();

    /** Where the settings of this machine's user live.

        JUCE reports /opt as the shared documents folder on Linux, which an ordinary
        user cannot write, so there the file goes into the user's configuration
        folder instead.
    */
    static juce::File getDefaultFile();

    /** Reads the file, keeping the defaults for anything it does not say. */
    void load();

    /** Writes the file through a temporary file beside it, so that a failed or
        interrupted write leaves the old file whole. Failures are silent.
    */
    void save() const;

    juce::File file;
    int windowWidth = defaultWindowWidth;

    /** Written by the window, read by a project restored on one of the host's threads. */
    std::atomic<bool> synthEnabled { true };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserSettings)
};
