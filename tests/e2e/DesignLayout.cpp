/*
 * Reads the design's layout file into window-relative rectangles keyed by element name, walking
 * nested children so that each element's offsets are added to its parent's position.
 */
#include "DesignLayout.h"

DesignLayout::DesignLayout (const juce::File& layoutFile)
{
    const auto root = juce::JSON::parse (layoutFile);

    // A missing or unreadable file leaves designWidth at 0, so isLoaded() reports false.
    if (! root.isObject())
        return;

    designWidth = root["width"];
    designHeight = root["height"];
    addElements (root["elements"], {});
}

juce::Rectangle<float> DesignLayout::boundsOf (const juce::String& name) const
{
    const auto found = bounds.find (name);
    return found != bounds.end() ? found->second : juce::Rectangle<float>();
}

// Every coordinate in the file is relative to the parent element's top-left corner.
void DesignLayout::addElements (const juce::var& elements, juce::Point<float> parentOrigin)
{
    if (const auto* array = elements.getArray())
    {
        for (const auto& element : *array)
        {
            // A child at x = 10 inside a parent whose corner is at x = 100 ends up at x = 110.
            const juce::Rectangle<float> area { parentOrigin.x + (float) element["x"], parentOrigin.y + (float) element["y"],
                                                (float) element["width"], (float) element["height"] };
            // emplace keeps the first rectangle stored when two elements share a name.
            bounds.emplace (element["name"].toString(), area);
            addElements (element["children"], area.getPosition());
        }
    }
}
