#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

//==============================================================================
/**
    The plug-in's state block as a host stores it with a project: reading it back with
    every check that damaged or foreign bytes need.
*/
class SavedState
{
public:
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
};
