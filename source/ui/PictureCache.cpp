#include "PictureCache.h"

#include "EmbeddedResources.h"
#include "SvgFilmstrip.h"

JUCE_IMPLEMENT_SINGLETON (PictureCache)

PictureCache::~PictureCache()
{
    clearSingletonInstance();
}

void PictureCache::clear()
{
    images.clear();
    frames.clear();
    drawables.clear();
}

juce::Image PictureCache::getImage (const juce::String& fileName)
{
    const auto key = fileName.toStdString();

    if (const auto cached = images.find (key); cached != images.end())
        return cached->second;

    int size = 0;
    const auto* data = EmbeddedResources::getResourceByFileName (fileName, size);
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
    const auto frameWidth = sideBySide ? strip.getWidth() / numFrames : strip.getWidth();
    const auto frameHeight = sideBySide ? strip.getHeight() : strip.getHeight() / numFrames;

    for (int i = 0; i < numFrames; ++i)
    {
        const juce::Point<int> origin (sideBySide ? i * frameWidth : 0, sideBySide ? 0 : i * frameHeight);
        result.add (strip.getClippedImage ({ origin.x, origin.y, frameWidth, frameHeight }).createCopy());
    }

    frames[key] = result;
    return result;
}

bool PictureCache::getSvgFrames (const juce::String& fileName, int numFrames, std::vector<std::unique_ptr<juce::Drawable>>& result)
{
    result.clear();
    const auto key = (fileName + "|" + juce::String (numFrames)).toStdString();
    auto cached = drawables.find (key);

    if (cached == drawables.end())
    {
        int size = 0;
        const auto* data = EmbeddedResources::getResourceByFileName (fileName, size);
        const auto root = data != nullptr ? juce::XmlDocument::parse (juce::String::fromUTF8 (data, size)) : nullptr;

        if (root == nullptr)
            return false;

        cached = drawables.emplace (key, SvgFilmstrip::split (*root, numFrames)).first;
    }

    for (const auto& drawable : cached->second)
        result.push_back (drawable->createCopy());

    return true;
}
