/*
 * Cuts an SVG strip into one drawable per direct <svg> child of the root element. Text is parsed
 * first and then handled like an already-parsed root. Each child is rebuilt as a standalone
 * document before JUCE parses it. When the root has fewer children than requested, the whole
 * document comes back as a single drawable.
 */
#include "SvgFilmstrip.h"

juce::Array<juce::XmlElement*> SvgFilmstrip::getNestedFrames (juce::XmlElement& root)
{
    juce::Array<juce::XmlElement*> frames;

    for (auto* child : root.getChildIterator())
        if (child->hasTagName ("svg"))
            frames.add (child);

    return frames;
}

std::vector<std::unique_ptr<juce::Drawable>> SvgFilmstrip::split (const juce::String& svgText, int numFrames)
{
    if (const auto root = juce::XmlDocument::parse (svgText))
        return split (*root, numFrames);

    return {};
}

std::vector<std::unique_ptr<juce::Drawable>> SvgFilmstrip::split (juce::XmlElement& root, int numFrames)
{
    std::vector<std::unique_ptr<juce::Drawable>> drawables;

    // A zero or negative frame count gives an empty list, not the whole picture.
    if (numFrames <= 0)
        return drawables;

    const auto frames = getNestedFrames (root);

    // Example: asking for 8 frames from a root with 5 nested <svg> children returns one drawable
    // of the whole document, not 5 frames.
    if (frames.size() < numFrames)
    {
        if (auto whole = juce::Drawable::createFromSVG (root))
            drawables.push_back (std::move (whole));

        return drawables;
    }

    // Only the first numFrames children are used. A frame JUCE fails to parse is skipped, so the
    // list can be shorter than numFrames.
    for (int i = 0; i < numFrames; ++i)
        if (auto drawable = createFrame (*frames[i]))
            drawables.push_back (std::move (drawable));

    return drawables;
}

std::unique_ptr<juce::Drawable> SvgFilmstrip::createFrame (const juce::XmlElement& nested)
{
    juce::XmlElement frame ("svg");
    frame.setAttribute ("xmlns", "http://www.w3.org/2000/svg");
    // A missing width or height is written as "0" rather than left out.
    frame.setAttribute ("width", nested.getStringAttribute ("width", "0"));
    frame.setAttribute ("height", nested.getStringAttribute ("height", "0"));

    for (auto* name : { "viewBox", "fill" })
        if (nested.getStringAttribute (name).isNotEmpty())
            frame.setAttribute (name, nested.getStringAttribute (name));

    // Each child is deep-copied because the new document takes ownership of what it is given,
    // while the nested element stays owned by its own tree.
    for (auto* child : nested.getChildIterator())
        frame.addChildElement (new juce::XmlElement (*child));

    return juce::Drawable::createFromSVG (frame);
}

int SvgFilmstrip::countNestedFrames (const juce::String& svgText)
{
    const auto root = juce::XmlDocument::parse (svgText);
    // Unparsable text gives -1, which keeps it apart from a valid document with no nested frames,
    // which gives 0.
    return root != nullptr ? getNestedFrames (*root).size() : -1;
}
