#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    Cuts an SVG filmstrip into one drawable per frame: every nested <svg> child of the root
    becomes a document of its own (namespace, size, viewBox and fill copied, its children
    deep-copied) before JUCE parses it, so that each frame draws at the origin with its own size
    and viewBox. The contact sheet and the art tests cut frames through this one class, so they
    see exactly the frames the plug-in draws.
*/
class SvgFilmstrip
{
public:
    /** The frames of an SVG strip. A document with fewer nested frames than asked for comes
        back as one drawable of the whole picture; unparsable text gives an empty list.
    */
    static std::vector<std::unique_ptr<juce::Drawable>> split (const juce::String& svgText, int numFrames);

    /** The frames of an SVG strip that has already been parsed. */
    static std::vector<std::unique_ptr<juce::Drawable>> split (juce::XmlElement& root, int numFrames);

    /** One frame: a nested <svg> element made into a document of its own and parsed. */
    static std::unique_ptr<juce::Drawable> createFrame (const juce::XmlElement& nested);

    /** The number of nested <svg> children of the root, or -1 when the text is not XML. */
    static int countNestedFrames (const juce::String& svgText);

    /** The root's direct <svg> children, in document order: one per frame. */
    static juce::Array<juce::XmlElement*> getNestedFrames (juce::XmlElement& root);

private:
    SvgFilmstrip() = delete;
};
