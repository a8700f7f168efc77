// Writes the seed corpus of StateFuzzer: states as the plug-in saves them, the layouts older
// versions left in projects, and blocks damaged in the ways a host or a disk damages them.
//
//     StateSeedWriter <folder>

#include "engine/PluginProcessor.h"

#include <cstdio>

namespace
{
juce::MemoryBlock saveState (PluginProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** Every attribute and parameter away from its default, the test tone chosen for this project. */
juce::MemoryBlock fullState()
{
    PluginProcessor processor;
    processor.userSettings.file = juce::File();

    static constexpr bool dorian[12] { true, false, true, true, false, true, false, true, false, true, true, false };

    for (size_t i = 0; i < 12; ++i)
    {
        processor.keyStates[i] = dorian[i];
        processor.keySnapVelocity[i] = (int) i * 11;
    }

    processor.keySnapStart = 36;
    processor.keySnapEnd = 84;
    processor.releaseMode = 0;
    processor.overlapNotes = false;
    processor.synthEnabled = false;
    processor.synthEnabledFromSession = true;
    processor.pedalHoldsAnchor = true;
    processor.autoWalkEnabled = true;
    processor.modWheelToVel = true;
    processor.transposeMidiCC = 74;
    processor.transposeParam->setValueNotifyingHost (processor.transposeParam->convertTo0to1 (-7));
    processor.autoWalkSpeedParam->setValueNotifyingHost (processor.autoWalkSpeedParam->convertTo0to1 (5));
    processor.autoWalkUnitParam->setValueNotifyingHost (processor.autoWalkUnitParam->convertTo0to1 (2));

    return saveState (processor);
}

/** A block around XML text, laid out the way the plug-in saves it. */
juce::MemoryBlock blockAround (const juce::String& xmlText)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    out << xmlText;
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock withLength (juce::MemoryBlock block, juce::uint32 length)
{
    block.copyFrom (&length, 4, 4);
    return block;
}

juce::MemoryBlock truncated (const juce::MemoryBlock& block, size_t size)
{
    return { block.getData(), juce::jmin (size, block.getSize()) };
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 1;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    PluginProcessor defaults;
    defaults.userSettings.file = juce::File();

    const auto full = fullState();

    // The 20-byte layout of the oldest versions: C major and the range 48 … 84.
    static constexpr juce::uint8 legacy[20] { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 48, 0, 0, 0, 84, 0, 0, 0 };

    const std::pair<const char*, juce::MemoryBlock> seeds[] {
        { "default-state", saveState (defaults) },
        { "full-state", full },
        { "legacy-binary", { legacy, sizeof (legacy) } },
        { "legacy-auto-walk-rate",
          blockAround (R"(<?xml version="1.0" encoding="UTF-8"?> <PitchRoverState keyStates="101011010101" )"
                       R"(keySnapStart="48" keySnapEnd="95" autoWalkEnabled="1" autoWalkRate="6" version="7"/>)") },
        { "tags-in-lower-case",
          blockAround (R"(<?xml version="1.0" encoding="UTF-8"?> <pitchroverstate keySnapStart="40">)"
                       R"(<parameters><PARAM id="transpose" value="12.0"/></parameters></pitchroverstate>)") },
        { "length-beyond-block", withLength (full, 0xffffffff) },
        { "length-short-of-text", withLength (full, 40) },
        { "truncated-header", truncated (full, 8) },
        { "truncated-first-byte", truncated (full, 9) },
        { "truncated-half", truncated (full, full.getSize() / 2) },
        { "truncated-before-zero", truncated (full, full.getSize() - 1) },
        { "truncated-in-parameters", truncated (full, full.getSize() - 30) },
    };

    for (const auto& [name, block] : seeds)
        if (! folder.getChildFile (name).replaceWithData (block.getData(), block.getSize()))
            return 1;

    return 0;
}
