#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>

//==============================================================================
/**
    The plug-in's state block as a host stores it with a project: turns the settings
    into bytes, and bytes back into settings with every check that damaged or foreign
    blocks need.

    Three forms are read: the current XML, XML from older versions (one auto-walk rate
    where there are now a speed and a unit) and the 20-byte block of the first
    versions. Anything else leaves the settings as they were.
*/
class SavedState
{
public:
    /** Everything a project keeps of one instance, apart from its parameters. */
    struct Settings
    {
        std::array<bool, 12> keyStates {};
        std::array<int, 12> keySnapVelocity {};
        int keySnapStart = 48;
        int keySnapEnd = 95;
        int releaseMode = 1;
        bool overlapNotes = true;
        bool pedalHoldsAnchor = false;
        bool autoWalkEnabled = false;
        bool modWheelToVel = false;

        /** Set only when the test tone was chosen for this project; otherwise the project
            follows the machine's setting.
        */
        std::optional<bool> synthEnabled;

        int transposeMidiCC = -1;
    };

    /** What a block held besides the settings. */
    struct Extras
    {
        /** The parameters, rebuilt from the block's own entries; invalid when it had none. */
        juce::ValueTree parameters;

        /** The speed and unit of an older version's single auto-walk rate. */
        std::optional<int> autoWalkSpeed, autoWalkUnit;
    };

    enum class Form
    {
        unreadable, /**< nothing was taken from the block */
        legacy,     /**< the 20-byte block: the scale, the range and the defaults it implies */
        xml         /**< every setting was read, missing ones taking their defaults */
    };

    /** parameterState: the value-tree state's tree, whose type and parameter ids a stored
        block must match.
    */
    explicit SavedState (juce::AudioProcessorValueTreeState& parameterState);

    void write (const Settings& settings, juce::MemoryBlock& destData) const;

    /** Reads a block into settings, changing only what the block's form covers. */
    Form read (const void* data, int sizeInBytes, Settings& settings, Extras& extras) const;

    /** The size of the first versions' state: 12 scale flags, then the playable range. */
    static constexpr int legacyStateSize = 20;

    /** The XML of a state block written by copyXmlToBinary, or nothing when the block is
        damaged, cut short or not plain enough to be one of ours.
    */
    static std::unique_ptr<juce::XmlElement> parseStateXml (const void* data, int sizeInBytes);

    /** Like atoi, saturating at the limits of an int; nothing for text without a number. */
    static std::optional<int> parseInteger (const juce::String& text) noexcept;

private:
    static bool isPlainStateText (const juce::String& text);
    void readXml (const juce::XmlElement& xml, Settings& settings, Extras& extras) const;
    juce::ValueTree readParameters (const juce::XmlElement& xml) const;
    static void readLegacy (const juce::uint8* bytes, Settings& settings);

    juce::AudioProcessorValueTreeState& parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavedState)
};
