#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/**
    A whole-number parameter that hosts treat as stepped.

    juce::AudioParameterInt counts its steps but calls itself continuous, so a
    VST3 host draws its automation as a glide through values that mean nothing
    and the LV2 Turtle lists no values. Saying it is discrete makes the VST3
    wrapper report one step per value and the LV2 wrapper list every value with
    its text. Ids, ranges, defaults and texts stay those of the plain
    juce::AudioParameterInt, so saved projects load unchanged.
*/
class SteppedIntParameter : public juce::AudioParameterInt
{
public:
    using juce::AudioParameterInt::AudioParameterInt;

    bool isDiscrete() const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SteppedIntParameter)
};
