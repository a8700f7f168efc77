#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    Finds the editor's embedded resources (layout, theme, fonts and pictures) by the file
    name they had in the resources folder, such as "figma-elements.json" or "walk_up.svg".

    The layout refers to its pictures by these names, so this is the one lookup the editor
    needs; JUCE's own getNamedResource() expects the mangled identifier instead
    ("figmaelements_json").
*/
namespace EmbeddedResources
{
/** Returns the bytes of the resource whose original file name is exactly `originalFileName`
    (letter case included) and sets `dataSizeInBytes` to their size.

    When no resource has that name, returns nullptr and sets `dataSizeInBytes` to 0. The bytes
    live for the whole run of the program and must not be freed.
*/
const char* getResourceByFileName (const juce::String& originalFileName, int& dataSizeInBytes);
} // namespace EmbeddedResources
