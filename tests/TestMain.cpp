#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace
{
/** Runs this program again through the display script, on a private X server only it can join.
        Tests that move the pointer or own the keyboard focus would otherwise race any other
        program on a shared display, and a server that some other test started and then ended
        would take this program down with it. Returns only if that is impossible.
    */
void restartOnPrivateDisplay (int argc, char** argv)
{
    char self[PATH_MAX] {};
    const auto length = readlink ("/proc/self/exe", self, sizeof (self) - 1);

    if (length <= 0)
        return;

    std::vector<char*> arguments { const_cast<char*> ("sh"), const_cast<char*> (PITCHROVER_WITH_DISPLAY), self };
    arguments.insert (arguments.end(), argv + 1, argv + argc);
    arguments.push_back (nullptr);

    execv ("/bin/sh", arguments.data());
}
} // namespace

int main (int argc, char** argv)
{
    if (std::getenv ("PITCHROVER_PRIVATE_DISPLAY") == nullptr)
        restartOnPrivateDisplay (argc, argv);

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
