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
    /** A parsed SVG strip whose frames become drawables only when first asked for: a wheel
        of 128 frames shows one at a time, and most are never seen.
    */
    class SvgStrip
    {
    public:
        SvgStrip (std::unique_ptr<juce::XmlElement> document, int numFrames);

        /** numFrames when the document has that many nested frames, otherwise 1 for a
            picture of the whole document (0 when even that cannot be drawn).
        */
        int getNumDrawables() const noexcept { return (int) drawables.size(); }

        /** Drawable `index`, made on first use; it belongs to the strip and is only drawn
            from or copied. Null when the index is out of range.
        */
        const juce::Drawable* getDrawable (int index);

    private:
        std::unique_ptr<juce::XmlElement> document;
        juce::Array<juce::XmlElement*> nestedFrames;
        std::vector<std::unique_ptr<juce::Drawable>> drawables;
        int framesStillToMake = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SvgStrip)
    };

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

    /** The parsed strip of an embedded SVG picture cut into numFrames frames, or nullptr when
        the file is missing or is not XML; such a file is not remembered.
    */
    std::shared_ptr<SvgStrip> getSvgStrip (const juce::String& fileName, int numFrames);

    /** Forgets everything, so the next request decodes and parses again. */
    void clear();

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (PictureCache)

private:
    PictureCache() = default;

    std::unordered_map<std::string, juce::Image> images;
    std::unordered_map<std::string, juce::Array<juce::Image>> frames;
    std::unordered_map<std::string, std::shared_ptr<SvgStrip>> strips;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PictureCache)
};
