#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

int main (int argc, char** argv)
{
    // Whatever runs this program, the processor's user settings go to a scratch home folder
    // and never into the real user's configuration.
    const auto scratchHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("pitch-rover-test-home-" + juce::String ((int) getpid()) + "-" + juce::String (juce::Time::getCurrentTime().toMilliseconds()));

    scratchHome.createDirectory();
    setenv ("HOME", scratchHome.getFullPathName().toRawUTF8(), 1);

    testing::InitGoogleTest (&argc, argv);

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto result = RUN_ALL_TESTS();

    scratchHome.deleteRecursively();
    return result;
}
