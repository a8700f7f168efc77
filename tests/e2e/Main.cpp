#include "WindowScreenshots.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

// The program's main thread is JUCE's message thread, as a DAW's main thread is.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceRunning;

    if (argc == 3 && juce::String (argv[1]) == "--screenshots")
        return writeWindowScreenshots (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2])) ? 0 : 1;

    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
