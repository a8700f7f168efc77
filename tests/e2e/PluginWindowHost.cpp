/*
 * Hosts the built VST3 as a DAW would. load() creates an instance, gives it a transport and starts
 * a thread that plays blocks at real-time pace. openWindow() places the editor in a top-level
 * window and waits until its picture stops changing. The block thread and the message thread share
 * the pending and sent MIDI, guarded by midiLock, as well as the atomic peak and transport
 * position. Screen points for layout elements come from the layout rectangles scaled by the
 * window's width, so they follow the window when it is resized. Tear-down closes the window, then
 * stops the thread, then releases the instance.
 */
#include "PluginWindowHost.h"

namespace juce
{
// waitFor runs one system message at a time through this; with true passed, it returns false when
// nothing was pending.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

//==============================================================================
/** A transport that plays from the first block on: 120 bpm, 4/4, its position advancing with
    every block the processing thread plays.
*/
class PluginWindowHost::RunningTransport : public juce::AudioPlayHead
{
public:
    // Called by the plug-in on the block thread. Every field is derived from one atomic read of
    // the sample position: 44100 samples make 1 second, which is 2 quarter notes at 120 bpm.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const auto samples = position.load();
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        info.setTimeInSamples (samples);
        info.setTimeInSeconds ((double) samples / sampleRate);
        info.setPpqPosition ((double) samples / sampleRate * bpm / 60.0);
        return info;
    }

    static constexpr double bpm = 120.0;
    // Advanced by the block thread and read on the message thread by blocksPlayed().
    std::atomic<juce::int64> position { 0 };
};

//==============================================================================
/** A window with nothing but the plug-in's editor in it, sized to the editor, so that when
    the plug-in resizes its editor the window follows as a DAW's would.
*/
class PluginWindowHost::TopLevelWindow : public juce::Component
{
public:
    explicit TopLevelWindow (juce::AudioProcessorEditor* editorToShow)
        : editor (editorToShow)
    {
        setOpaque (true);
        addAndMakeVisible (*editor);
        // The window takes the editor's size and owns it from here on.
        setSize (editor->getWidth(), editor->getHeight());
    }

    ~TopLevelWindow() override
    {
        // The plug-in's view is detached before the window it lives in goes away.
        editor.reset();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    // Whenever the editor resizes itself, the window takes its new size.
    void childBoundsChanged (juce::Component* child) override
    {
        if (child == editor.get())
            setSize (editor->getWidth(), editor->getHeight());
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

//==============================================================================
PluginWindowHost::PluginWindowHost()
    : juce::Thread ("Pitch Rover block thread"),
      layout (juce::File (PITCHROVER_LAYOUT_FILE))
{
}

PluginWindowHost::~PluginWindowHost()
{
    unload();
}

// Order matters here: the editor goes before the instance it belongs to, and the thread is stopped
// before the instance is released so processBlock is no longer running when it is destroyed.
void PluginWindowHost::unload()
{
    closeWindow();
    stopPlaying();
    plugin.reset();
}

bool PluginWindowHost::load()
{
    // Loading again replaces any instance that is already running.
    unload();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, PITCHROVER_VST3_BUNDLE);

    // The bundle must hold exactly one plug-in type.
    if (found.size() != 1)
        return false;

    juce::String error;
    plugin = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockLength, error);

    if (plugin == nullptr)
        return false;

    // A fresh transport starts at sample 0, so blocksPlayed() counts from this load.
    transport = std::make_unique<RunningTransport>();
    plugin->setPlayHead (transport.get());
    // The instance is prepared before the block thread starts calling processBlock.
    plugin->prepareToPlay (sampleRate, blockLength);

    // MIDI and peak left over from an earlier instance are cleared.
    forgetMidiSent();
    resetOutputPeak();
    startThread();
    return true;
}

void PluginWindowHost::stopPlaying()
{
    // Waits up to 10 seconds for the loop to see threadShouldExit().
    stopThread (10000);
}

// Plays blocks at the pace of real time, so the auto walk and the window see time pass as
// they would in a DAW.
void PluginWindowHost::run()
{
    // At least one channel, even for an instance that reports none.
    juce::AudioBuffer<float> audio (juce::jmax (1, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockLength);
    juce::MidiBuffer midi;
    // 1000 * 512 / 44100 is about 11.6 ms per block.
    const auto blockMs = 1000.0 * blockLength / sampleRate;
    auto nextBlockTime = juce::Time::getMillisecondCounterHiRes();

    while (! threadShouldExit())
    {
        midi.clear();

        {
            const std::scoped_lock lock (midiLock);
            // The swap hands over the queued input and leaves pendingInput holding the cleared
            // buffer, so each message is played once.
            midi.swapWith (pendingInput);
        }

        audio.clear();
        plugin->processBlock (audio, midi);

        {
            const std::scoped_lock lock (midiLock);

            // Whatever the buffer holds after processBlock is what the plug-in sent back.
            for (const auto metadata : midi)
                sent.push_back (metadata.getMessage());
        }

        // The peak across all channels of this block.
        const auto blockPeak = audio.getMagnitude (0, blockLength);

        if (blockPeak > peak.load())
            peak = blockPeak;

        transport->position += blockLength;
        // Deadlines advance from the previous deadline rather than from now, so small wait errors
        // do not add up over time.
        nextBlockTime += blockMs;
        const auto wait = nextBlockTime - juce::Time::getMillisecondCounterHiRes();

        if (wait > 1.0)
            juce::Thread::wait ((int) wait);
        else
            nextBlockTime = juce::Time::getMillisecondCounterHiRes(); // a loaded machine: catch up, do not race
    }
}

//==============================================================================
bool PluginWindowHost::openWindow()
{
    // Any window that is already open is closed first.
    closeWindow();

    auto* editor = plugin->createEditorIfNeeded();

    if (editor == nullptr)
        return false;

    window = std::make_unique<TopLevelWindow> (editor);
    window->setTopLeftPosition (20, 20);
    window->addToDesktop (0);
    window->setVisible (true);
    window->toFront (false);

    // Succeeds only once the editor has drawn a stable picture.
    return waitUntilWindowSettles();
}

void PluginWindowHost::closeWindow()
{
    if (window == nullptr)
        return;

    desktop.releaseAll();

    // JUCE's XEmbed host answers the plug-in's resizes with calls it posts to itself, holding
    // a plain pointer to the embedding; those must run before the window goes away.
    waitFor ([] { return false; }, 300);
    window.reset();

    // Lets the plug-in act on the closing before anything else happens.
    waitFor ([] { return false; }, 200);
}

juce::Rectangle<int> PluginWindowHost::getWindowBounds() const
{
    return window != nullptr ? window->getScreenBounds() : juce::Rectangle<int>();
}

float PluginWindowHost::getScale() const
{
    // A 1200-pixel window over a design 800 units wide would give 1.5.
    return (float) getWindowBounds().getWidth() / (float) layout.designWidth;
}

juce::Point<int> PluginWindowHost::screenPoint (const juce::String& elementName, juce::Point<float> relative) const
{
    const auto area = layout.boundsOf (elementName);
    // An unknown name gives an empty rectangle and would map to the window's corner.
    jassert (! area.isEmpty());
    return screenPointOfDesign (area.getRelativePoint (relative.x, relative.y));
}

juce::Point<int> PluginWindowHost::screenPointOfDesign (juce::Point<float> designPoint) const
{
    // Scaling comes before rounding: design (100, 40) at scale 1.5 in a window at (20, 20) lands
    // at (170, 80).
    return getWindowBounds().getPosition() + (designPoint * getScale()).roundToInt();
}

bool PluginWindowHost::waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    const auto endTime = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        // Returns false only after the deadline has passed, having tested the condition once more
        // on every loop.
        if (juce::Time::getMillisecondCounter() > endTime)
            return false;

        // Sleeps 2 ms when the queue is empty, rather than spinning.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }

    return true;
}

namespace
{
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // The default-constructed previous grab is null, so the first comparison always fails.
    if (a.isNull() || a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t) (a.getWidth() * pa.pixelStride)) != 0)
            return false;

    return true;
}

bool isPlain (const juce::Image& image)
{
    // Samples every seventh pixel each way; a window showing only its black fill, not yet drawn by
    // the editor, counts as plain.
    const auto first = image.getPixelAt (0, 0);

    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            if (image.getPixelAt (x, y) != first)
                return false;

    return true;
}
} // namespace

bool PluginWindowHost::waitUntilWindowSettles (int timeoutMs)
{
    juce::Image previous;
    auto nextGrab = juce::Time::getMillisecondCounter();

    return waitFor ([&] {
        // Grabs at most every 150 ms. The window counts as settled when two grabs in a row match
        // and show more than one colour.
        if (juce::Time::getMillisecondCounter() < nextGrab)
            return false;

        nextGrab = juce::Time::getMillisecondCounter() + 150;
        auto current = grabWindow();
        const auto settled = ! isPlain (current) && samePixels (current, previous);
        previous = current;
        return settled;
    },
                    timeoutMs);
}

juce::Image PluginWindowHost::grabWindow() const
{
    return desktop.grab (getWindowBounds());
}

//==============================================================================
int PluginWindowHost::parameterValue (const juce::String& name) const
{
    struct Range
    {
        const char* name;
        int minimum, maximum;
    };

    // Maps the normalised value back to an integer: a Transpose of 0.5 gives -24 + round(0.5 * 48)
    // = 0, and an Auto Walk Speed of 0.8 gives 4.
    static constexpr Range ranges[] = { { "Transpose", -24, 24 }, { "Auto Walk Speed", 0, 5 }, { "Auto Walk Unit", 0, 2 } };

    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (100) == name)
            for (const auto& range : ranges)
                if (name == range.name)
                    return range.minimum + juce::roundToInt (parameter->getValue() * (float) (range.maximum - range.minimum));

    // An unlisted name gives -1000, a value outside every listed range.
    jassertfalse;
    return -1000;
}

std::unique_ptr<juce::XmlElement> PluginWindowHost::pluginState() const
{
    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);
    // The host's state block is XML whose IComponent child holds the component's state as base64.
    const auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

    if (wrapper == nullptr || wrapper->getChildByName ("IComponent") == nullptr)
        return nullptr;

    juce::MemoryBlock component;
    component.fromBase64Encoding (wrapper->getChildByName ("IComponent")->getAllSubText());

    // The component's state starts with the plug-in's own block, as it wrote it.
    return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
}

void PluginWindowHost::sendMidi (const juce::MidiMessage& message)
{
    const std::scoped_lock lock (midiLock);
    // Placed at sample 0, so the message arrives at the start of the next block.
    pendingInput.addEvent (message, 0);
}

std::vector<int> PluginWindowHost::noteOnsSent() const
{
    const std::scoped_lock lock (midiLock);
    std::vector<int> notes;

    for (const auto& message : sent)
        if (message.isNoteOn())
            notes.push_back (message.getNoteNumber());

    return notes;
}

std::vector<int> PluginWindowHost::noteOffsSent() const
{
    const std::scoped_lock lock (midiLock);
    std::vector<int> notes;

    for (const auto& message : sent)
        if (message.isNoteOff())
            notes.push_back (message.getNoteNumber());

    return notes;
}

juce::int64 PluginWindowHost::blocksPlayed() const noexcept
{
    // 5120 samples played make 10 blocks; the count is 0 before any load.
    return transport != nullptr ? transport->position.load() / blockLength : 0;
}

void PluginWindowHost::forgetMidiSent()
{
    const std::scoped_lock lock (midiLock);
    sent.clear();
}

//==============================================================================
juce::File PluginWindowHost::settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Larkfield Audio")
        .getChildFile ("Pitch Rover")
        .getChildFile ("settings.xml");
}

void PluginWindowHost::writeSettings (int windowWidth, bool testTone)
{
    juce::XmlElement root ("PitchRoverSettings");
    root.createNewChildElement ("WindowSize")->setAttribute ("width", windowWidth);
    root.createNewChildElement ("Synth")->setAttribute ("enabled", testTone ? 1 : 0);
    // The folder is created first so that the write can succeed on a clean home folder.
    settingsFile().getParentDirectory().createDirectory();
    root.writeTo (settingsFile());
}

int PluginWindowHost::storedWindowWidth()
{
    const auto xml = juce::XmlDocument::parse (settingsFile());

    // -1 when the file, its WindowSize element or its width attribute is missing.
    if (xml == nullptr || xml->getChildByName ("WindowSize") == nullptr)
        return -1;

    return xml->getChildByName ("WindowSize")->getIntAttribute ("width", -1);
}
