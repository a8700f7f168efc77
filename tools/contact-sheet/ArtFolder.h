#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    The art set as it lies in the repository's resources folder: the pictures with their
    frame structure, and the embedded fonts, read straight from the files so that freshly
    generated art can be looked at without rebuilding the plug-in.
*/
class ArtFolder
{
public:
    /** One picture of the set: file name, frame count and frame size in layout units. */
    struct Picture
    {
        const char* fileName;
        int numFrames;
        int width, height;
    };

    explicit ArtFolder (const juce::File& resourcesFolder);

    /** Every picture the plug-in uses, in the order the contact sheet shows them. */
    static const std::vector<Picture>& pictures();

    /** The frames of an SVG picture, cut as the plug-in cuts them. */
    std::vector<std::unique_ptr<juce::Drawable>> loadFrames (const juce::String& fileName, int numFrames) const;

    juce::Image loadImage (const juce::String& fileName) const;
    juce::String loadText (const juce::String& fileName) const;

    /** A font of the embedded set at the given height; weight 700 picks the bold face. */
    juce::Font font (float height, int weight = 400) const;

    const juce::File folder;

private:
    juce::Typeface::Ptr regular, bold;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArtFolder)
};
