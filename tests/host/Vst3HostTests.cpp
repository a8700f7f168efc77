#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockLength = 512;
constexpr int overlap = 88; // 2 ms at 44.1 kHz: the old note ends this long after the new one starts

/** JUCE's GUI side (message manager, desktop) for the whole run; gtest's main thread is
        its message thread, as a host's main thread is.
    */
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

[[maybe_unused]] auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment());

// PITCHROVER_VST3_BUNDLE in the environment points the tests at another copy, such as the one
// the Debian package installs.
const juce::File bundle { juce::SystemStats::getEnvironmentVariable ("PITCHROVER_VST3_BUNDLE", PITCHROVER_VST3_BUNDLE) };

std::unique_ptr<juce::PluginDescription> describePlugin()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.size() != 1)
        return nullptr;

    return std::make_unique<juce::PluginDescription> (*found.getFirst());
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
{
    const auto description = describePlugin();

    if (description == nullptr)
        return nullptr;

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*description, sampleRate, blockLength, error);

    if (instance != nullptr)
        instance->prepareToPlay (sampleRate, blockLength);

    return instance;
}

std::string at (int sample, const juce::MidiMessage& message)
{
    return "@" + std::to_string (sample) + " "
           + juce::String::toHexString (message.getRawData(), message.getRawDataSize()).toStdString();
}

/** Runs one block with the given events and returns the plug-in's MIDI, as "@sample bytes". */
std::vector<std::string> play (juce::AudioPluginInstance& plugin, const std::vector<std::pair<int, juce::MidiMessage>>& events)
{
    juce::AudioBuffer<float> audio (juce::jmax (1, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
                                    blockLength);
    audio.clear();

    juce::MidiBuffer midi;

    for (const auto& [sample, message] : events)
        midi.addEvent (message, sample);

    plugin.processBlock (audio, midi);

    std::vector<std::string> out;

    for (const auto metadata : midi)
        out.push_back (at (metadata.samplePosition, metadata.getMessage()));

    return out;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return parameter;

    return nullptr;
}

using juce::MidiMessage;
} // namespace

//==============================================================================
TEST (Vst3Plugin, DescribesItselfAsPitchRoverByLarkfieldAudio)
{
    const auto description = describePlugin();
    ASSERT_NE (description, nullptr) << "no single plug-in in " << bundle.getFullPathName();

    EXPECT_EQ (description->name, "Pitch Rover");
    EXPECT_EQ (description->manufacturerName, "Larkfield Audio");
    EXPECT_EQ (description->version, "1.0.3");
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_FALSE (description->isInstrument);

    const auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Pitch Rover");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());
}

// Each parameter moves in whole steps, one per value, so that automation lanes and a host's
// own controls stop only on values that mean something, each shown by its text.
TEST (Vst3Plugin, ParametersStepThroughTheirValuesShownAsText)
{
    struct ParameterCase
    {
        const char* name;
        const char* label;
        int minimum, maximum, defaultValue, steps;
        std::vector<std::pair<int, const char*>> texts;
    };

    const ParameterCase cases[] = {
        { "Transpose", "st", -24, 24, 0, 49, { { 5, "+5" }, { 0, "0" }, { -3, "-3" }, { 24, "+24" }, { -24, "-24" } } },
        { "Auto Walk Speed", "", 0, 5, 3, 6, { { 0, "Whole" }, { 1, "Half" }, { 2, "Quarter" }, { 3, "8th" }, { 4, "16th" }, { 5, "32nd" } } },
        { "Auto Walk Unit", "", 0, 2, 0, 3, { { 0, "Straight" }, { 1, "Dotted" }, { 2, "Triplet" } } },
    };

    const auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // Beside its own three, a VST3 plug-in built with JUCE gives the host a bypass switch and a
    // non-automatable parameter per MIDI controller and channel, through which VST3 delivers
    // controllers; hosts list only the automatable ones.
    std::vector<std::string> automatable;

    for (auto* parameter : plugin->getParameters())
        if (parameter->isAutomatable() && parameter != plugin->getBypassParameter())
            automatable.push_back (parameter->getName (100).toStdString());

    EXPECT_EQ (automatable, (std::vector<std::string> { "Transpose", "Auto Walk Speed", "Auto Walk Unit" }));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* parameter = findParameter (*plugin, c.name);
        ASSERT_NE (parameter, nullptr);

        const auto normalised = [&] (int value) { return (float) (value - c.minimum) / (float) (c.maximum - c.minimum); };

        EXPECT_EQ (parameter->getLabel(), c.label);
        EXPECT_FLOAT_EQ (parameter->getDefaultValue(), normalised (c.defaultValue));
        EXPECT_FLOAT_EQ (parameter->getValue(), normalised (c.defaultValue));

        // The host's step i lies at i / (steps - 1), which is where each value's text is read.
        EXPECT_TRUE (parameter->isDiscrete());
        EXPECT_EQ (parameter->getNumSteps(), c.steps);

        for (const auto& [value, text] : c.texts)
            EXPECT_EQ (parameter->getText (normalised (value), 100), text) << "value " << value;
    }
}

TEST (Vst3Plugin, PlaysTheWalkThroughItsEventBuses)
{
    const auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // C major, playable range 48 ... 95: hold 60, then press 62 a step above it.
    EXPECT_EQ (play (*plugin, { { 10, MidiMessage::noteOn (1, 60, (juce::uint8) 100) } }),
               (std::vector<std::string> { at (10, MidiMessage::noteOn (1, 60, (juce::uint8) 100)) }));

    EXPECT_EQ (play (*plugin, { { 100, MidiMessage::noteOn (1, 62, (juce::uint8) 90) } }),
               (std::vector<std::string> { at (100, MidiMessage::noteOn (1, 62, (juce::uint8) 90)),
                                           at (100 + overlap, MidiMessage::noteOff (1, 60, (juce::uint8) 0)) }));

    EXPECT_EQ (play (*plugin, { { 30, MidiMessage::noteOff (1, 62, (juce::uint8) 0) } }),
               (std::vector<std::string> { at (30, MidiMessage::noteOff (1, 62, (juce::uint8) 0)) }));
}

TEST (Vst3Plugin, StateMovesToASecondInstance)
{
    const auto first = loadPlugin();
    ASSERT_NE (first, nullptr);

    // The key-snap chord C#2 + F#2 sets the scale; the transpose goes to +5.
    play (*first, { { 0, MidiMessage::noteOn (1, 37, (juce::uint8) 100) }, { 0, MidiMessage::noteOn (1, 42, (juce::uint8) 100) } });
    auto* transpose = findParameter (*first, "Transpose");
    ASSERT_NE (transpose, nullptr);
    transpose->setValueNotifyingHost (transpose->getValueForText ("+5"));
    ASSERT_EQ (transpose->getCurrentValueAsText(), "+5");
    play (*first, {}); // a hosted VST3 takes parameter changes with its next block

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    const auto second = loadPlugin();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());

    auto* restoredTranspose = findParameter (*second, "Transpose");
    ASSERT_NE (restoredTranspose, nullptr);
    EXPECT_EQ (restoredTranspose->getCurrentValueAsText(), "+5");

    juce::MemoryBlock restoredState;
    second->getStateInformation (restoredState);
    EXPECT_TRUE (restoredState == state);

    // The restored transpose differs from the one the engine last played with, so the first
    // block sends the all-notes-off of a transpose change. Then 60 plays 60 + 5 = 65, which the
    // restored scale C# F# snaps up to 66.
    EXPECT_EQ (play (*second, {}),
               (std::vector<std::string> { at (0, MidiMessage::allNotesOff (1)) }));
    EXPECT_EQ (play (*second, { { 10, MidiMessage::noteOn (1, 60, (juce::uint8) 100) } }),
               (std::vector<std::string> { at (10, MidiMessage::noteOn (1, 66, (juce::uint8) 100)) }));
}
