/*
 * Keeps decoded raster images, their cut frame arrays and parsed SVG strips, keyed by resource
 * name plus frame count and, for raster frames, orientation. Each getter returns the cached entry
 * when present; otherwise it reads EmbeddedResources, stores the result and returns it. SvgStrip
 * keeps the parsed XML and makes frame drawables only on request, and it frees the XML once every
 * frame exists. getSvgFrames goes through getSvgStrip, so copied frames and lazy wheels share one
 * parse.
 */
#include "PictureCache.h"

#include "EmbeddedResources.h"
#include "SvgFilmstrip.h"

JUCE_IMPLEMENT_SINGLETON (PictureCache)

PictureCache::~PictureCache()
{
    // This makes a later getInstance() build a new cache instead of returning the deleted one.
    clearSingletonInstance();
}

void PictureCache::clear()
{
    images.clear();
    frames.clear();
    strips.clear();
}

juce::Image PictureCache::getImage (const juce::String& fileName)
{
    const auto key = fileName.toStdString();

    if (const auto cached = images.find (key); cached != images.end())
        return cached->second;

    int size = 0;
    const auto* data = EmbeddedResources::getResourceByFileName (fileName, size);
    // A failed decode is stored as a null image, so the lookup above answers it from then on.
    const auto picture = data != nullptr && size > 4 ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();

    images[key] = picture;
    return picture;
}

juce::Array<juce::Image> PictureCache::getFrames (const juce::String& fileName, const juce::Image& strip, int numFrames, bool sideBySide)
{
    // Side-by-side frames of a file are other pictures than stacked ones of the same file.
    const auto key = (fileName + "|" + juce::String (numFrames) + (sideBySide ? "|horizontal" : "")).toStdString();

    if (const auto cached = frames.find (key); cached != frames.end())
        return cached->second;

    juce::Array<juce::Image> result;
    // Integer division drops leftover pixels: a 650-wide side-by-side strip of 8 frames gives
    // 81-wide frames at x 0, 81, … 567.
    const auto frameWidth = sideBySide ? strip.getWidth() / numFrames : strip.getWidth();
    const auto frameHeight = sideBySide ? strip.getHeight() : strip.getHeight() / numFrames;

    for (int i = 0; i < numFrames; ++i)
    {
        const juce::Point<int> origin (sideBySide ? i * frameWidth : 0, sideBySide ? 0 : i * frameHeight);
        // Each frame is copied out, so it owns its pixels instead of sharing the strip's.
        result.add (strip.getClippedImage ({ origin.x, origin.y, frameWidth, frameHeight }).createCopy());
    }

    frames[key] = result;
    return result;
}

PictureCache::SvgStrip::SvgStrip (std::unique_ptr<juce::XmlElement> parsed, int numFrames)
    : document (std::move (parsed))
{
    // With no frames asked for, the strip keeps nothing and reports 0 drawables.
    if (numFrames <= 0)
    {
        document.reset();
        return;
    }

    nestedFrames = SvgFilmstrip::getNestedFrames (*document);

    if (nestedFrames.size() < numFrames)
    {
        // The whole picture becomes one drawable; if even that fails, the strip reports 0.
        nestedFrames.clear();

        if (auto whole = juce::Drawable::createFromSVG (*document))
            drawables.push_back (std::move (whole));

        document.reset();
        return;
    }

    // Extra nested frames beyond numFrames are dropped; the drawable slots start null and are
    // filled by getDrawable.
    nestedFrames.resize (numFrames);
    drawables.resize ((size_t) numFrames);
    framesStillToMake = numFrames;
}

const juce::Drawable* PictureCache::SvgStrip::getDrawable (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) drawables.size()))
        return nullptr;

    auto& drawable = drawables[(size_t) index];

    // A null document means all frames were made or the whole-picture case applies, so nothing is
    // made.
    if (drawable == nullptr && document != nullptr)
    {
        drawable = SvgFilmstrip::createFrame (*nestedFrames.getUnchecked (index));

        // Once every frame is made the document is no longer needed.
        if (--framesStillToMake == 0)
        {
            // The nested pointers point into the document, so they are dropped together with it.
            nestedFrames.clear();
            document.reset();
        }
    }

    return drawable.get();
}

std::shared_ptr<PictureCache::SvgStrip> PictureCache::getSvgStrip (const juce::String& fileName, int numFrames)
{
    const auto key = (fileName + "|" + juce::String (numFrames)).toStdString();

    if (const auto cached = strips.find (key); cached != strips.end())
        return cached->second;

    int size = 0;
    const auto* data = EmbeddedResources::getResourceByFileName (fileName, size);
    auto document = data != nullptr ? juce::XmlDocument::parse (juce::String::fromUTF8 (data, size)) : nullptr;

    // Missing or unparseable files are not stored, so every later call tries again.
    if (document == nullptr)
        return nullptr;

    auto strip = std::make_shared<SvgStrip> (std::move (document), numFrames);
    strips[key] = strip;
    return strip;
}

bool PictureCache::getSvgFrames (const juce::String& fileName, int numFrames, std::vector<std::unique_ptr<juce::Drawable>>& result)
{
    result.clear();
    const auto strip = getSvgStrip (fileName, numFrames);

    if (strip == nullptr)
        return false;

    // Copies are handed out, so the strip keeps its own drawables.
    for (int i = 0; i < strip->getNumDrawables(); ++i)
        if (const auto* drawable = strip->getDrawable (i))
            result.push_back (drawable->createCopy());

    return true;
}
