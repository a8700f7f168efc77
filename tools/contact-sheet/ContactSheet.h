#pragma once

#include "ArtFolder.h"

/**
    One picture that shows the whole art set: every picture of the plug-in, frame by frame,
    named and captioned with the state each frame stands for, enlarged so details can be judged.
*/
class ContactSheet
{
public:
    /** Renders the sheet for the art in the given folder. */
    static juce::Image render (const ArtFolder& art);

    /** The state a frame stands for, given the number of frames of its picture. */
    static juce::String frameCaption (int frame, int numFrames);

private:
    ContactSheet() = delete;
};
