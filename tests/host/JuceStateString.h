#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** JUCE's LV2 wrapper keeps the plug-in state as one atom:String property: the processor's
    state block (magic "VC2!", the XML's length, the XML, a zero byte) in JUCE's own base-64 text.
*/
inline std::string makeJuceStateString (const juce::String& xml)
{
    juce::MemoryOutputStream block;
    block.writeInt (0x21324356);
    block.writeInt ((int) xml.getNumBytesAsUTF8());
    block.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    block.writeByte (0);
    return block.getMemoryBlock().toBase64Encoding().toStdString();
}
