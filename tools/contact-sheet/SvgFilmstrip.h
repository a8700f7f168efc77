#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    Cuts an SVG filmstrip into one drawable per frame, the way the plug-in's layout renderer
    does: every nested <svg> child of the root becomes a document of its own (namespace, size,
    viewBox and fill copied, its children deep-copied) before JUCE parses it. Drawing the art
    through this class therefore shows exactly what the plug-in will draw, frame for frame.
*/
class SvgFilmstrip
{
public:
    /** The frames of an SVG strip. A document with fewer nested frames than asked for comes
        back as one drawable of the whole picture; unparsable text gives an empty list.
    */
    static std::vector<std::unique_ptr<juce::Drawable>> split (const juce::String& svgText, int numFrames);

    /** The number of nested <svg> children of the root, or -1 when the text is not XML. */
    static int countNestedFrames (const juce::String& svgText);

private:
    SvgFilmstrip() = delete;
};
