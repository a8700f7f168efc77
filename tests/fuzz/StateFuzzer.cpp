// Hands arbitrary bytes to PluginProcessor::setStateInformation, as a host does with a stored
// project that may be damaged, truncated or from another plug-in.
//
// Each input gets a fresh processor. A processor kept across inputs would start every run from
// whatever the previous inputs left behind, so a fault could depend on a history that the saved
// reproducer no longer carries; building one costs little next to parsing the XML.
//
// Besides the sanitizers' own checks, every input must leave a processor whose saved state is a
// well-formed block that reads back to itself:
//   - magic, length = size - 9, a single line of XML with its declaration, and a trailing zero;
//   - restoring that block into a second fresh processor and saving again gives the same bytes.

#include "engine/PluginProcessor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <unistd.h>

namespace
{
void printBlock (const char* name, const juce::MemoryBlock& block)
{
    const auto text = block.getSize() > 8 ? juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8,
                                                                    (int) block.getSize() - 8)
                                          : juce::String();

    std::fprintf (stderr, "%s (%d bytes), text after the header: %s\n", name, (int) block.getSize(), text.toRawUTF8());
}

[[noreturn]] void fail (const char* what, const juce::MemoryBlock& block)
{
    std::fprintf (stderr, "\nStateFuzzer: %s\n", what);
    printBlock ("saved block", block);
    std::abort();
}

void checkBlockLayout (const juce::MemoryBlock& block)
{
    static constexpr char declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const auto declarationLength = sizeof (declaration) - 1;
    const auto size = block.getSize();
    const auto* bytes = static_cast<const char*> (block.getData());

    if (size < 8 + declarationLength + 1 || std::memcmp (bytes, "VC2!", 4) != 0)
        fail ("the saved block does not start with the magic", block);

    if ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4) != size - 9)
        fail ("the length field is not the length of the text", block);

    if (bytes[size - 1] != 0)
        fail ("the saved block does not end with a zero byte", block);

    if (std::memcmp (bytes + 8, declaration, declarationLength) != 0)
        fail ("the text does not start with the XML declaration", block);

    for (size_t i = 8; i < size - 1; ++i)
        if (bytes[i] == 0 || bytes[i] == '\n' || bytes[i] == '\r')
            fail ("the text is not a single line", block);
}

juce::MemoryBlock saveState (PluginProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** A processor that never writes the settings file: every run would otherwise touch the disk,
    and the next processor would load what this one saved.
*/
struct Processor
{
    Processor() { processor.userSettings.file = juce::File(); }

    PluginProcessor processor;
};
} // namespace

// The entry points that libFuzzer calls.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The processor loads its user settings from the user's configuration folder, which JUCE finds
    // through HOME. A home that does not exist keeps the real one out of reach and every run alike.
    const auto scratchHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("pitch-rover-fuzz-home-" + juce::String (getpid()));
    setenv ("HOME", scratchHome.getFullPathName().toRawUTF8(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    juce::MemoryBlock saved;

    {
        Processor fresh;
        fresh.processor.setStateInformation (data, (int) size);
        saved = saveState (fresh.processor);
    }

    checkBlockLayout (saved);

    Processor restored;
    restored.processor.setStateInformation (saved.getData(), (int) saved.getSize());

    if (const auto savedAgain = saveState (restored.processor); savedAgain != saved)
    {
        printBlock ("\nsaved again", savedAgain);
        fail ("restoring the saved state and saving again changed it", saved);
    }

    return 0;
}
