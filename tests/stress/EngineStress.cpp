// Plays the engine from every thread that shares it at once, for ThreadSanitizer to watch:
//   - an audio thread plays random MIDI blocks through processBlock while a transport rolls,
//     stops, starts and jumps;
//   - the message thread (this one) runs a real window: it refreshes it, reads what it shows,
//     works its controls and on-screen keyboard, and adds and removes listeners;
//   - a host thread saves and restores the state and moves the parameters.
// Afterwards every key is let go and the engine must have ended every note it started.
//
//   EngineStress [seconds]      (default 10; needs an X display for the window)
//
// Exits non-zero on a stuck note; ThreadSanitizer's exit code covers the races it finds.

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "ui/FigmaRenderer.h"
#include "widgets/PianoKeyboard.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <thread>

namespace juce
{
// JUCE is built without modal loops, so MessageManager::runDispatchLoopUntil is missing; this
// is the dispatcher it would call on Linux.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 256;

/** A host transport that the audio thread moves on block by block. */
class Transport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        return info;
    }

    void advance (juce::Random& random)
    {
        if (playing)
            ppq += bpm / 60.0 * blockSize / sampleRate;

        if (random.nextInt (300) == 0)
            playing = ! playing;

        if (random.nextInt (500) == 0)
            ppq = random.nextInt (16); // a loop or a locate

        if (random.nextInt (700) == 0)
            bpm = 60.0 + random.nextInt (140);
    }

private:
    bool playing = false;
    double ppq = 0.0;
    double bpm = 120.0;
};

/** What the engine has started and not yet ended, per channel and note. */
struct SoundingNotes
{
    void take (const juce::MidiBuffer& output)
    {
        for (const auto metadata : output)
        {
            const auto message = metadata.getMessage();
            const auto channel = (size_t) message.getChannel() - 1;

            if (message.isNoteOn())
                sounding[channel][(size_t) message.getNoteNumber()] = true;
            else if (message.isNoteOff())
                sounding[channel][(size_t) message.getNoteNumber()] = false;
            else if (message.isAllNotesOff())
                sounding[channel].fill (false);
        }
    }

    int count() const
    {
        int n = 0;

        for (const auto& channel : sounding)
            for (auto on : channel)
                n += on ? 1 : 0;

        return n;
    }

    std::array<std::array<bool, 128>, 16> sounding {};
};

/** Plays blocks of random MIDI: keys across the range and the key-snap keys, the pedal, the
    wheels and now and then a controller that a learning window may take for the transpose.
*/
class AudioThread
{
public:
    AudioThread (PluginProcessor& p, SoundingNotes& notes) : processor (p), sounding (notes)
    {
        midi.ensureSize (4096);
        processor.setPlayHead (&transport);
    }

    void playBlock (bool withRandomEvents)
    {
        midi.clear();

        if (withRandomEvents)
            addRandomEvents();

        processor.processBlock (audio, midi);
        sounding.take (midi);
        transport.advance (random);
    }

    /** Lets go of every key and the pedal. */
    void releaseEverything()
    {
        midi.clear();

        for (int channel = 1; channel <= 2; ++channel)
        {
            for (int note = 0; note < 128; ++note)
                midi.addEvent (juce::MidiMessage::noteOff (channel, note), 0);

            midi.addEvent (juce::MidiMessage::controllerEvent (channel, 64, 0), 0);
        }

        processor.processBlock (audio, midi);
        sounding.take (midi);
    }

    std::atomic<bool> keepRunning { true };
    int blocksPlayed = 0;

private:
    void addRandomEvents()
    {
        const auto numEvents = random.nextInt (12);

        for (int i = 0; i < numEvents; ++i)
        {
            const auto sample = random.nextInt (blockSize);
            const auto channel = 1 + random.nextInt (2);
            const auto kind = random.nextInt (20);

            if (kind < 14)
            {
                const auto note = 30 + random.nextInt (80);
                midi.addEvent (kind < 8 ? juce::MidiMessage::noteOn (channel, note, (juce::uint8) (1 + random.nextInt (127)))
                                        : juce::MidiMessage::noteOff (channel, note),
                               sample);
            }
            else if (kind < 16)
            {
                midi.addEvent (juce::MidiMessage::controllerEvent (channel, 64, random.nextBool() ? 127 : 0), sample);
            }
            else if (kind < 18)
            {
                midi.addEvent (juce::MidiMessage::controllerEvent (channel, 1 + random.nextInt (20), random.nextInt (128)), sample);
            }
            else
            {
                midi.addEvent (juce::MidiMessage::pitchWheel (channel, random.nextInt (16384)), sample);
            }
        }
    }

    PluginProcessor& processor;
    SoundingNotes& sounding;
    Transport transport;
    juce::Random random { 1 };
    juce::AudioBuffer<float> audio { 2, blockSize };
    juce::MidiBuffer midi;
};

/** Saves, restores and moves parameters, as a host does from threads of its own. */
void runHostThread (PluginProcessor& processor, std::atomic<bool>& keepRunning)
{
    juce::Random random (2);
    juce::MemoryBlock saved;

    while (keepRunning)
    {
        switch (random.nextInt (4))
        {
            case 0: processor.getStateInformation (saved); break;
            case 1: processor.setStateInformation (saved.getData(), (int) saved.getSize()); break;
            default:
            {
                auto* parameter = processor.getParameters()[random.nextInt (processor.getParameters().size())];
                parameter->setValueNotifyingHost (random.nextFloat());
                break;
            }
        }

        std::this_thread::sleep_for (std::chrono::microseconds (500));
    }
}

struct QuietKeyStateListener : PluginProcessor::KeyStateListener
{
    void keyStatesChanged() override { ++calls; }
    std::atomic<int> calls { 0 };
};

struct QuietKeyboardListener : juce::MidiKeyboardState::Listener
{
    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override {}
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
};

/** Works the window's controls and keyboard, and reads what the window reads. */
class WindowUser
{
public:
    WindowUser (PluginProcessor& p, PluginEditor& e) : processor (p), editor (e) {}

    void act()
    {
        editor.timerCallback();
        readWhatTheWindowShows();

        switch (random.nextInt (12))
        {
            case 0: toggle ("test_tone"); break;
            case 1: toggle ("auto_walk"); break;
            case 2: toggle ("mw_to_vel"); break;
            case 3: toggle ("synth_lead_mode"); break;
            case 4: press ("walk_up"); break;
            case 5: moveSlider ("modwheel"); break;
            case 6: moveSlider ("pitchwheel"); break;
            case 7: playOnScreenKey(); break;
            case 8: moveRangeOrScale(); break;
            case 9: processor.midiLearnArmed = random.nextInt (4) == 0; break;
            case 10: swapListeners(); break;
            default: break;
        }
    }

    void releaseOnScreenKeys()
    {
        for (int note = 0; note < 128; ++note)
            if (heldOnScreen[(size_t) note])
                editor.getKeyboard()->onNoteOff (note);

        heldOnScreen.fill (false);

        if (keyboardListenerAdded)
            processor.keyboardState.removeListener (&keyboardListener);

        if (keyStateListenerAdded)
            processor.removeKeyStateListener (&keyStateListener);
    }

    int valuesRead = 0;

private:
    void readWhatTheWindowShows()
    {
        int sum = processor.currentNote + processor.displayNote + processor.anchorNote + processor.stepKey
                  + processor.stepInterval + processor.modWheelValue + processor.pitchWheelValue
                  + processor.getTranspose() + processor.getAutoWalkSpeed() + processor.getAutoWalkUnit()
                  + processor.keySnapStart + processor.keySnapEnd + processor.releaseMode + processor.transposeMidiCC;

        for (const auto& state : processor.keyStates)
            sum += state ? 1 : 0;

        processor.activeKeys.forEach ([&sum] (int key) { sum += key; });
        sum += processor.autoWalkEnabled + processor.synthEnabled + processor.modWheelToVel + processor.midiLearnArmed;
        valuesRead += sum != 0 ? 1 : 0;
    }

    FigmaElement* find (const char* name) const { return editor.getRenderer()->findElement (name); }

    void toggle (const char* name)
    {
        if (auto* element = find (name); element != nullptr && element->onValueChange != nullptr)
        {
            element->isToggled = ! element->isToggled;
            element->onValueChange (element, element->isToggled ? 1.0f : 0.0f);
        }
    }

    void press (const char* name)
    {
        if (auto* element = find (name); element != nullptr && element->onValueChange != nullptr)
            element->onValueChange (element, 1.0f);
    }

    void moveSlider (const char* name)
    {
        if (auto* slider = editor.getRenderer()->getSlider (name))
            slider->setValue (random.nextDouble());
    }

    void playOnScreenKey()
    {
        auto* keyboard = editor.getKeyboard();
        const auto note = 36 + random.nextInt (72);

        if (heldOnScreen[(size_t) note])
            keyboard->onNoteOff (note);
        else
            keyboard->onNoteOn (note, 0.8f, random.nextInt (5) == 0);

        heldOnScreen[(size_t) note] = ! heldOnScreen[(size_t) note];
    }

    void moveRangeOrScale()
    {
        if (random.nextBool())
        {
            const auto start = 36 + random.nextInt (24);
            editor.getKeyboard()->onRangeChanged (start, start + 12 + random.nextInt (36));
        }
        else
        {
            processor.keyStates[(size_t) random.nextInt (12)] = random.nextBool();
        }
    }

    void swapListeners()
    {
        if (keyboardListenerAdded)
            processor.keyboardState.removeListener (&keyboardListener);
        else
            processor.keyboardState.addListener (&keyboardListener);

        keyboardListenerAdded = ! keyboardListenerAdded;

        if (keyStateListenerAdded)
            processor.removeKeyStateListener (&keyStateListener);
        else
            processor.addKeyStateListener (&keyStateListener);

        keyStateListenerAdded = ! keyStateListenerAdded;
    }

    PluginProcessor& processor;
    PluginEditor& editor;
    juce::Random random { 3 };
    std::array<bool, 128> heldOnScreen {};
    QuietKeyboardListener keyboardListener;
    QuietKeyStateListener keyStateListener;
    bool keyboardListenerAdded = false, keyStateListenerAdded = false;
};

void dispatchPendingMessages()
{
    for (int i = 0; i < 20 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
} // namespace

int main (int argc, char* argv[])
{
    const auto seconds = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 10;

    const juce::ScopedJuceInitialiser_GUI juce;
    auto processor = std::make_unique<PluginProcessor>();

    // The window would save this machine's settings whenever the test tone is switched.
    processor->userSettings.file = juce::File();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    SoundingNotes sounding;
    AudioThread audio (*processor, sounding);
    auto editor = std::make_unique<PluginEditor> (*processor);
    WindowUser user (*processor, *editor);
    std::atomic<bool> hostRunning { true };

    std::thread audioThread ([&] {
        while (audio.keepRunning)
        {
            audio.playBlock (true);
            ++audio.blocksPlayed;
        }
    });

    std::thread hostThread ([&] { runHostThread (*processor, hostRunning); });

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) seconds * 1000;
    int refreshes = 0;

    while (juce::Time::getMillisecondCounter() < end)
    {
        user.act();
        dispatchPendingMessages();
        ++refreshes;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    // The player lets go: the window's keys first, so that their note-offs reach the engine.
    user.releaseOnScreenKeys();
    hostRunning = false;
    hostThread.join();
    audio.keepRunning = false;
    audioThread.join();

    audio.releaseEverything();

    // Legato note-offs may reach into the next block.
    for (int i = 0; i < 4; ++i)
        audio.playBlock (false);

    editor.reset();
    dispatchPendingMessages();

    const auto stuck = sounding.count();
    const auto keysLeft = ! processor->activeKeys.isEmpty();

    std::printf ("EngineStress: %d blocks, %d window refreshes, %d notes still sounding, %s\n",
                 audio.blocksPlayed, refreshes, stuck, keysLeft ? "keys still held" : "no key held");

    if (stuck != 0 || keysLeft || audio.blocksPlayed == 0 || user.valuesRead == 0)
    {
        std::printf ("EngineStress: FAILED\n");
        return 1;
    }

    std::printf ("EngineStress: passed\n");
    return 0;
}
