#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

//==============================================================================
/**
    The embedded pictures, decoded and parsed once per process and shared by every renderer,
    so that opening the window again (or in a second plug-in instance) costs no decoding.

    Raster pictures and their cut frames are handed out as shared juce::Image references: they
    are only ever drawn from, never into; anyone who wants to change one must copy it first.
    SVG frames are kept as drawables, and every caller receives fresh copies it owns.

    Message thread only. The cache goes away with JUCE's GUI (DeletedAtShutdown), before
    the leak detectors look, so unloading the plug-in leaves nothing behind.
*/
class PictureCache : private juce::DeletedAtShutdown
{
public:
    ~PictureCache() override;

    /** The decoded embedded picture, or a null image when it is missing or undecodable; a
        failure is remembered too, so a bad file is not decoded again.
    */
    juce::Image getImage (const juce::String& fileName);

    /** A raster strip cut into numFrames frames, stacked or side by side. */
    juce::Array<juce::Image> getFrames (const juce::String& fileName, const juce::Image& strip, int numFrames, bool sideBySide);

    /** Fresh copies of the frames of an embedded SVG strip. Returns false, with no frames, when
        the file is missing or is not XML; such a file is not remembered.
    */
    bool getSvgFrames (const juce::String& fileName, int numFrames, std::vector<std::unique_ptr<juce::Drawable>>& frames);

    /** Forgets everything, so the next request decodes and parses again. */
    void clear();

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (PictureCache)

private:
    PictureCache() = default;

    std::unordered_map<std::string, juce::Image> images;
    std::unordered_map<std::string, juce::Array<juce::Image>> frames;
    std::unordered_map<std::string, std::vector<std::unique_ptr<juce::Drawable>>> drawables;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PictureCache)
};
