#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The component behind every element of the embedded layout.

    (Being built: for now it carries only the element's name and bounds.)
*/
class FigmaElement : public juce::Component
{
public:
    FigmaElement();
    ~FigmaElement() override;

    juce::Rectangle<int> roundedBounds;
    juce::Rectangle<float> layoutBounds;
    juce::String name;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FigmaElement)
};
