#include "DesktopInput.h"
#include "ProcessorFixture.h"
#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// The processor keeps its listener lists to itself. An explicit instantiation may name a
// private member, so these tags hand the test a pointer to each list without widening the class.
struct KeyStateListenersOf
{
    using type = juce::ListenerList<PluginProcessor::KeyStateListener> PluginProcessor::*;
    friend type memberOf (KeyStateListenersOf);
};

struct MidiLearnListenersOf
{
    using type = juce::ListenerList<PluginProcessor::MidiLearnListener> PluginProcessor::*;
    friend type memberOf (MidiLearnListenersOf);
};

template <typename Tag, typename Tag::type member>
struct MemberOf
{
    friend typename Tag::type memberOf (Tag) { return member; }
};

template struct MemberOf<KeyStateListenersOf, &PluginProcessor::keyStateListeners>;
template struct MemberOf<MidiLearnListenersOf, &PluginProcessor::midiLearnListeners>;

/** Plays blocks on a thread of its own, as a host's audio thread would, with a key-snap key
    every few blocks that swaps the scale between C# and F#, so the engine keeps telling the
    window about changed key states while it opens and closes.
*/
class AudioThread
{
public:
    explicit AudioThread (PluginProcessor& p) : processor (p), thread ([this] { run(); }) {}

    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;

        for (int block = 0; ! stop; ++block)
        {
            midi.clear();
            const auto key = (block / 4) % 2 == 0 ? 37 : 42;

            if (block % 4 == 0)
                midi.addEvent (noteOn (key), 0);
            else if (block % 4 == 2)
                midi.addEvent (noteOff (key), 0);

            audio.clear();
            processor.processBlock (audio, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
    }

    PluginProcessor& processor;
    std::atomic<bool> stop { false };
    std::thread thread;
};

bool showsOnly (const PianoKeyboard& keyboard, int pitchClass)
{
    for (int i = 0; i < 12; ++i)
        if (keyboard.keyStates[i] != (i == pitchClass))
            return false;

    return true;
}
} // namespace

TEST (EditorWindowLifetime, OpeningAndClosingOnAPlayingProcessorLeavesNothingBehind)
{
    // Ignores the X errors a display without a window manager answers some of JUCE's requests with.
    const DesktopInput desktop;
    ASSERT_TRUE (desktop.isAvailable());

    PluginProcessor processor;
    processor.prepareToPlay (44100.0, 512);

    auto& keyStateListeners = processor.*memberOf (KeyStateListenersOf {});
    auto& midiLearnListeners = processor.*memberOf (MidiLearnListenersOf {});
    const auto windowsBefore = juce::Desktop::getInstance().getNumComponents();

    {
        const AudioThread audioThread (processor);

        for (int i = 0; i < 20; ++i)
        {
            SCOPED_TRACE ("window " + std::to_string (i + 1));
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            // Beyond the screen's edge, so the window never comes between another test's
            // window and the display's pointer.
            editor->setTopLeftPosition (juce::Desktop::getInstance().getDisplays().getTotalBounds (true).getBottomRight());
            editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            editor->setVisible (true);

            EXPECT_EQ (keyStateListeners.size(), 1);
            EXPECT_EQ (midiLearnListeners.size(), 1);

            // The open window follows the engine's scale both ways before it closes.
            const auto* keyboard = dynamic_cast<PluginEditor&> (*editor).getKeyboard();
            ASSERT_NE (keyboard, nullptr);
            EXPECT_TRUE (ProcessorFixture::dispatchMessagesUntil ([&] { return showsOnly (*keyboard, 1); }, 20000));
            EXPECT_TRUE (ProcessorFixture::dispatchMessagesUntil ([&] { return showsOnly (*keyboard, 6); }, 20000));
            EXPECT_TRUE (editor->isShowing());

            editor.reset();
            EXPECT_EQ (keyStateListeners.size(), 0);
            EXPECT_EQ (midiLearnListeners.size(), 0);
            EXPECT_EQ (processor.getActiveEditor(), nullptr);
        }

        // Key-state news posted to windows that have closed meanwhile finds them gone.
        const auto until = juce::Time::getMillisecondCounter() + 300;
        ProcessorFixture::dispatchMessagesUntil ([&] { return juce::Time::getMillisecondCounter() > until; }, 5000);
    }

    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore);
}
