#pragma once

#include "FigmaElement.h"
#include "PictureCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

//==============================================================================
/**
    Builds the editor's component tree from the embedded layout, and hands out the
    embedded fonts and SVG frames to anyone who draws with them.

    Construct it, call loadFromBinaryData() once, then add rootComponent to the window.
    Every element and widget it builds is owned here; findElement() and getSlider()
    return pointers that stay valid as long as the renderer lives. Decoded pictures and parsed
    SVG come from the process-wide PictureCache, so a second window decodes nothing.
    Message thread only.
*/
class FigmaRenderer
{
public:
    FigmaRenderer();
    ~FigmaRenderer();

    /** Registers the fonts, fills the menus' shared theme and builds the layout.
        Returns false only when the layout is missing or its root is not a JSON object.
    */
    bool loadFromBinaryData();

    /** Sizes the root to a parsed layout and builds its elements. Returns false, building
        nothing, when the layout is not a JSON object.
    */
    bool buildLayout (const juce::var& layout);

    /** Builds one layout element, and its children, under `parent`. Anything but a JSON object
        is skipped.
    */
    void buildElement (const juce::var& json, juce::Component* parent);

    /** Applies a layout "visuals" object to an element. */
    void applyVisuals (FigmaElement& element, const juce::var& visuals);

    /** The frames of an embedded SVG strip, freshly copied for the caller. A picture with fewer
        nested frames than asked for comes back as one drawable of the whole picture.
    */
    std::vector<std::unique_ptr<juce::Drawable>> splitSvgFilmstrip (const juce::String& fileName, int numFrames);

    /** The embedded typeface registered for a family and weight key, or null; never a fallback. */
    juce::Typeface::Ptr getTypeface (const juce::String& family, int weight) const;

    /** The element registered under a layout name, or nullptr. */
    FigmaElement* findElement (const juce::String& name) const;

    /** The slider built for a layout name, or nullptr when that name has no slider. */
    juce::Slider* getSlider (const juce::String& name) const;

    juce::Component rootComponent;
    juce::OwnedArray<FigmaElement> elements;
    std::unordered_map<std::string, FigmaElement*> elementsByName;
    int designWidth = 800;
    int designHeight = 414;

private:
    void loadFontsFromBinaryData();
    void loadTheme();
    void readTextStyle (FigmaElement&, const juce::var& style) const;
    void addSliderIfContinuous (FigmaElement&, std::shared_ptr<PictureCache::SvgStrip> wheelStrip);

    std::unordered_map<std::string, juce::Typeface::Ptr> typefaces;
    std::unordered_map<std::string, juce::Component*> componentsByName;
    juce::OwnedArray<juce::Component> ownedComponents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FigmaRenderer)
};
