#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

//==============================================================================
/**
    Where the embedded layout puts each element, by name, in the design's units with the
    window's top-left corner as origin: what the editor builds its components from, read from
    the same file the plug-in embeds.
*/
class DesignLayout
{
public:
    explicit DesignLayout (const juce::File& layoutFile);

    bool isLoaded() const noexcept { return designWidth > 0; }

    /** An element's rectangle; empty when the layout has no element of that name. */
    juce::Rectangle<float> boundsOf (const juce::String& name) const;

    int designWidth = 0, designHeight = 0;

private:
    std::map<juce::String, juce::Rectangle<float>> bounds;

    void addElements (const juce::var& elements, juce::Point<float> parentOrigin);

    JUCE_DECLARE_NON_COPYABLE (DesignLayout)
};
