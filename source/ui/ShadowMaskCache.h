#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

//==============================================================================
/**
    Blurred drop-shadow masks by the silhouette they were made from, kept once per process:
    every window, and every element showing the same picture with the same shadow, blurs it
    only the first time. A mask is found by the silhouette's pixels, so a changed picture can
    never be given a stale shadow.

    Masks are handed out as shared images that are only ever drawn from, never into.
    Message thread only; the cache goes away with JUCE's GUI (DeletedAtShutdown).
*/
class ShadowMaskCache : private juce::DeletedAtShutdown
{
public:
    /** What a mask depends on besides the silhouette. */
    struct Settings
    {
        int radius = 0;
        int spread = 0;
        juce::Point<int> offset;

        bool operator== (const Settings& other) const noexcept
        {
            return radius == other.radius && spread == other.spread && offset == other.offset;
        }
    };

    ~ShadowMaskCache() override;

    /** The mask kept for this silhouette and these settings, with its padding; a null image
        when there is none yet.
    */
    juce::Image find (const juce::Image& silhouette, const Settings&, int& pad) const;

    /** Keeps a mask made from a silhouette; the silhouette is copied, so later drawing into
        it cannot change what the mask is found by.
    */
    void add (const juce::Image& silhouette, const Settings&, const juce::Image& mask, int pad);

    /** Forgets every mask. */
    void clear() { entries.clear(); }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ShadowMaskCache)

private:
    ShadowMaskCache() = default;

    struct Entry
    {
        juce::Image silhouette;
        Settings settings;
        juce::Image mask;
        int pad = 0;
    };

    // A few panels with a few frames each: a short list searched in order is enough, and a
    // bound keeps a window whose pictures keep changing from growing it without end.
    static constexpr size_t maxEntries = 64;
    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShadowMaskCache)
};
