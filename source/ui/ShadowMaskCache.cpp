/*
 * Keeps blurred shadow masks in a bounded list, matched by settings and then by a byte-for-byte
 * comparison of the silhouette, which is the costlier check.
 */
#include "ShadowMaskCache.h"

#include <cstring>

namespace
{
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    // Only the visible bytes of each row are compared, leaving out any padding the line stride
    // adds.
    const auto rowBytes = (size_t) (first.width * first.pixelStride);

    for (int y = 0; y < first.height; ++y)
        if (std::memcmp (first.getLinePointer (y), second.getLinePointer (y), rowBytes) != 0)
            return false;

    return true;
}
} // namespace

JUCE_IMPLEMENT_SINGLETON (ShadowMaskCache)

ShadowMaskCache::~ShadowMaskCache()
{
    clearSingletonInstance();
}

juce::Image ShadowMaskCache::find (const juce::Image& silhouette, const Settings& settings, int& pad) const
{
    for (const auto& entry : entries)
    {
        if (entry.settings == settings && samePixels (entry.silhouette, silhouette))
        {
            pad = entry.pad;
            return entry.mask;
        }
    }

    return {};
}

void ShadowMaskCache::add (const juce::Image& silhouette, const Settings& settings, const juce::Image& mask, int pad)
{
    if (entries.size() >= maxEntries)
        entries.erase (entries.begin());

    entries.push_back ({ silhouette.createCopy(), settings, mask, pad });
}
