/*
 * Exercises FigmaElement's visual effects: the drop-shadow mask built by rebuildShadowSource, the
 * inner-shadow image left by painting, the caching of pictures and masks across frames and
 * property changes, and the background blur taken after painting. Shadow tests call
 * rebuildShadowSource directly and then read the mask and its pad, while the others paint through
 * paintOnce and inspect the caches that painting built. Background-blur tests stack elements on a
 * Desk and run the message loop after painting, because the snapshot is expected later, never
 * inside paint. Comparing juce::Image values with == is true only when both share the same pixel
 * data, so these comparisons check cache reuse, not content.
 */
#include "ProcessorFixture.h"
#include "ui/FigmaElement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** An element showing one raster picture of a colour, with a drop shadow of `blur`. */
std::unique_ptr<FigmaElement> makeShadowedElement (juce::Rectangle<int> bounds, int blur, int spread = 0,
                                                   juce::Point<int> offset = {}, juce::Colour colour = juce::Colours::white)
{
    // Only blur, spread and offset vary between callers, and the shadow colour is fixed. Any
    // difference between two masks therefore comes from the silhouette, blur, spread or offset.
    auto element = std::make_unique<FigmaElement>();
    // roundedBounds and the component bounds are set to the same rectangle, so the picture, the
    // layout rectangle and the painted area all line up.
    element->roundedBounds = bounds;
    element->setBounds (bounds);
    element->image = juce::Image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    // The picture is one solid colour over the whole bounds, so its silhouette is the full
    // rectangle unless a caller clears part of it.
    element->image.clear (element->image.getBounds(), colour);
    element->hasShadow = true;
    // The blur is passed as the DropShadow radius. The tests take sigma as half of this value.
    element->shadow = juce::DropShadow (juce::Colour (0x59000000), blur, offset);
    element->shadowSpread = spread;
    return element;
}

int maskAt (const juce::Image& mask, int x, int y)
{
    // Single-channel masks report their coverage as alpha, so this returns 0 to 255.
    return (int) mask.getPixelAt (x, y).getAlpha();
}

juce::Image paintOnce (juce::Component& component)
{
    // Each side is kept at least 1, so a component of zero size still gets a valid image to paint
    // into.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    // Passing true paints whatever the component's own alpha level is. The returned image is often
    // ignored, and callers read the caches the paint left behind instead.
    component.paintEntireComponent (g, true);
    return image;
}

void dispatchPendingMessages()
{
    // The condition never holds, so this waits out the whole limit of 50 and lets any queued
    // asynchronous work run.
    ProcessorFixture::dispatchMessagesUntil ([] { return false; }, 50);
}
} // namespace

TEST (ElementEffects, TheShadowMaskLeavesRoomForTheBlurAndTheSpread)
{
    struct Case
    {
        const char* name;
        int blur, spread;
        // pad is the margin expected on every side. The mask is the element grown by pad on all
        // four sides, while the source stays the element's size.
        int pad;
    };

    // sigma = blur / 2, radius = ceil (3 sigma), pad = spread + radius + 2.
    const Case cases[] = {
        { "a key's soft shadow", 10, 0, 17 },
        { "a panel's shadow", 32, 0, 50 },
        { "a spread of 3", 1, 3, 7 },
        { "a negative spread acts as none", 1, -2, 4 },
    };

    // Worked numbers: blur 10 gives sigma 5, radius 15, pad 17. Blur 32 gives 16, 48, 50. Blur 1
    // gives sigma 0.5 and radius ceil(1.5) = 2, so spread 3 gives pad 7, and spread -2, counted as
    // 0, gives pad 4.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The offset (0, 4) must not change the pad or the mask size, which depend only on blur
        // and spread.
        auto element = makeShadowedElement ({ 0, 0, 20, 10 }, c.blur, c.spread, { 0, 4 });
        element->rebuildShadowSource();

        EXPECT_EQ (element->getShadowPad(), c.pad);
        EXPECT_EQ (element->getShadowMask().getFormat(), juce::Image::SingleChannel);
        EXPECT_EQ (element->getShadowMask().getBounds(), juce::Rectangle<int> (20 + 2 * c.pad, 10 + 2 * c.pad));
        EXPECT_EQ (element->getShadowSource().getBounds(), juce::Rectangle<int> (20, 10));
    }
}

TEST (ElementEffects, TheShadowFallsOffAsAGaussianOfHalfTheBlur)
{
    // At 60 × 60 the middle row sits 30 pixels, six sigma, from each corner, so the left edge
    // there blurs like an infinite straight edge.
    auto element = makeShadowedElement ({ 0, 0, 60, 60 }, 10);
    element->rebuildShadowSource();
    const auto& mask = element->getShadowMask();
    const auto pad = element->getShadowPad();
    // sigma is half of the blur of 10.
    const auto sigma = 5.0;

    // Left of the middle of the left edge the blur is that of a straight edge: the coverage
    // at distance t is the Gaussian's tail beyond t.
    for (const auto pixelsOut : { 0, 2, 5, 9 })
    {
        SCOPED_TRACE (pixelsOut);
        // The extra 0.5 measures to the pixel's centre, so pixelsOut 0 is the column touching the
        // edge.
        const auto t = pixelsOut + 0.5;
        // Worked: pixelsOut 0 gives t = 0.5 and erfc(0.0707) ≈ 0.920, about 117. pixelsOut 9 gives
        // t = 9.5 and erfc(1.343) ≈ 0.058, about 7. The tolerance of 2 absorbs 8-bit rounding.
        const auto expected = 255.0 * 0.5 * std::erfc (t / (sigma * std::sqrt (2.0)));
        // With no offset the element's left edge sits at mask column pad, so pad - 1 - pixelsOut
        // steps outward from it.
        EXPECT_NEAR (maskAt (mask, pad - 1 - pixelsOut, pad + 30), expected, 2.0);
    }
}

TEST (ElementEffects, TheElementsOwnPixelsAreKnockedOutOfItsShadow)
{
    // The element's pixels are only about a quarter opaque. A shadow left under them would show
    // through, which is what the knock-out must prevent.
    auto element = makeShadowedElement ({ 0, 0, 40, 20 }, 10, 0, { 0, 4 }, juce::Colours::white.withAlpha ((juce::uint8) 0x40));
    element->rebuildShadowSource();
    const auto& mask = element->getShadowMask();
    const auto pad = element->getShadowPad();

    // Drawn at offset - pad, mask pixel (pad - offset + x, pad - offset + y) lies under (x, y).
    for (const auto y : { 0, 10, 19 })
        for (const auto x : { 0, 20, 39 })
            EXPECT_EQ (maskAt (mask, pad + x, pad - 4 + y), 0) << x << ", " << y;

    // Element row -1 lies just above the element, yet the blur of the shadow, moved down by 4,
    // still reaches it.
    EXPECT_GT (maskAt (mask, pad + 20, pad - 4 - 1), 30) << "just above the element";
    // Mask row pad + 20 is element row 24, one row past the shadow silhouette's bottom at rows 4
    // to 23, outside the knocked-out element.
    EXPECT_GT (maskAt (mask, pad + 20, pad + 20), 64) << "below the element, where the shadow falls";
}

TEST (ElementEffects, NearlyClearPixelsCastNoShadow)
{
    // Pixels with an alpha of 1 must count as no silhouette, so nothing is blurred at all.
    auto element = makeShadowedElement ({ 0, 0, 20, 20 }, 4, 0, {}, juce::Colours::black.withAlpha ((juce::uint8) 1));
    element->rebuildShadowSource();
    const auto& mask = element->getShadowMask();

    // Every mask pixel, padding included, must be zero. ASSERT stops at the first failure rather
    // than flooding the output.
    for (int y = 0; y < mask.getHeight(); ++y)
        for (int x = 0; x < mask.getWidth(); ++x)
            ASSERT_EQ (maskAt (mask, x, y), 0) << x << ", " << y;
}

TEST (ElementEffects, SpreadGrowsTheSilhouetteByADisc)
{
    // One opaque pixel, a spread of 3 and the least blur; the shadow is moved away so that no
    // knock-out touches it.
    auto element = makeShadowedElement ({ 0, 0, 1, 1 }, 1, 3, { 20, 20 });
    element->rebuildShadowSource();
    const auto& mask = element->getShadowMask();
    // The mask is laid out around the silhouette, not at the offset, so the single pixel sits at
    // (pad, pad).
    const auto centre = element->getShadowPad();

    // Offsets (3, 0), (0, -3) and (2, 2), at distances up to about 2.83, lie within a disc of
    // radius 3. (3, 2) at about 3.61 and (3, 3) at about 4.24 lie outside, so the spread is round,
    // not square.
    EXPECT_GT (maskAt (mask, centre + 3, centre), 150) << "distance 3";
    EXPECT_GT (maskAt (mask, centre, centre - 3), 150) << "distance 3";
    EXPECT_GT (maskAt (mask, centre + 2, centre + 2), 150) << "distance 2.8";
    EXPECT_LT (maskAt (mask, centre + 3, centre + 2), 60) << "distance 3.6";
    EXPECT_LT (maskAt (mask, centre - 3, centre - 3), 60) << "the square's corner";
}

TEST (ElementEffects, TheInnerShadowLiesInsideTheEdgeFacingAwayFromTheLight)
{
    FigmaElement element;
    element.roundedBounds = { 0, 0, 40, 20 };
    element.setBounds (element.roundedBounds);
    element.image = juce::Image (juce::Image::ARGB, 40, 20, true);
    // Only the left half is opaque. The right half, columns 20 to 39, stays transparent and must
    // get no inner shadow.
    element.image.clear ({ 0, 0, 20, 20 }, juce::Colours::white);
    element.hasInnerShadow = true;
    element.innerShadowColour = juce::Colour (0xff3080c0);
    element.innerShadowRadius = 2;
    element.innerShadowOffset = { 0, 3 };

    // The inner-shadow image exists only after a paint has built it.
    paintOnce (element);
    const auto& shadow = element.getInnerShadowImage();
    // The inner-shadow image covers the whole 40 × 20 element, not just the opaque half.
    ASSERT_EQ (shadow.getBounds(), juce::Rectangle<int> (40, 20));

    // (10, 10) is at least 9 rows from both horizontal edges, well beyond radius 2 plus offset 3.
    EXPECT_EQ (shadow.getPixelAt (10, 10).getAlpha(), 0) << "deep inside";
    EXPECT_GT (shadow.getPixelAt (10, 19).getAlpha(), 100) << "the bottom edge";
    // With the offset pointing down, the test expects the bottom edge dark and the top edge at
    // under a quarter of its alpha.
    EXPECT_LT (shadow.getPixelAt (10, 0).getAlpha(), shadow.getPixelAt (10, 19).getAlpha() / 4) << "the lit top edge";
    const auto colour = shadow.getPixelAt (10, 19);
    // The shadow's colour must match innerShadowColour to within rounding.
    EXPECT_NEAR (colour.getRed(), 0x30, 2);
    EXPECT_NEAR (colour.getGreen(), 0x80, 2);
    EXPECT_NEAR (colour.getBlue(), 0xc0, 2);
    EXPECT_EQ (shadow.getPixelAt (30, 19).getAlpha(), 0) << "outside the shape";
}

TEST (ElementEffects, CachesAreRebuiltOncePerNewFrameAndNeverForAnUnchangedOne)
{
    auto element = makeShadowedElement ({ 0, 0, 30, 30 }, 6);
    element->hasInnerShadow = true;
    element->innerShadowColour = juce::Colours::black;
    // Frame i is 30 pixels wide and 30 - 2i high, from 30 down to 20, so every frame has its own
    // silhouette.
    element->numFrames = 6;

    for (int i = 0; i < 6; ++i)
        element->frameImages.add (juce::Image (juce::Image::ARGB, 30, 30 - 2 * i, true));

    for (auto& frame : element->frameImages)
        frame.clear (frame.getBounds(), juce::Colours::white);

    struct Caches
    {
        juce::Image source, mask, inner, picture;
    };

    const auto current = [&] {
        // All four caches are copied as Image handles, so later comparisons tell whether each one
        // was rebuilt or reused.
        return Caches { element->getShadowSource(), element->getShadowMask(), element->getInnerShadowImage(), element->getCachedPicture() };
    };

    const auto expectSame = [] (const Caches& a, const Caches& b) {
        EXPECT_EQ (a.source, b.source);
        EXPECT_EQ (a.mask, b.mask);
        EXPECT_EQ (a.inner, b.inner);
        EXPECT_EQ (a.picture, b.picture);
    };

    const auto expectAllNew = [] (const Caches& a, const Caches& b) {
        EXPECT_NE (a.source, b.source);
        EXPECT_NE (a.mask, b.mask);
        EXPECT_NE (a.inner, b.inner);
        EXPECT_NE (a.picture, b.picture);
    };

    paintOnce (*element);
    const auto first = current();
    ASSERT_TRUE (first.mask.isValid() && first.inner.isValid() && first.picture.isValid());

    // Painting an unchanged frame again must reuse every cache.
    paintOnce (*element);
    expectSame (first, current());

    // Frame 3 is 30 × 24, a new silhouette, so all four caches must be new.
    element->currentFrame = 3;
    paintOnce (*element);
    const auto third = current();
    expectAllNew (first, third);

    paintOnce (*element);
    expectSame (third, current());

    // Only the last frame is kept by the element: going back builds its pictures again, but
    // the blurred mask of that silhouette is found again rather than blurred a second time.
    element->currentFrame = 0;
    paintOnce (*element);
    const auto back = current();
    expectAllNew (third, back);
    EXPECT_NE (first.source, back.source);
    EXPECT_NE (first.inner, back.inner);
    EXPECT_NE (first.picture, back.picture);
    // Only the mask is shared by silhouette and shadow rather than held per element, so frame 0's
    // earlier mask is found again.
    EXPECT_EQ (first.mask, back.mask);
}

TEST (ElementEffects, ElementsShareAShadowMaskOnlyWhenSilhouetteAndShadowMatch)
{
    const auto reference = makeShadowedElement ({ 0, 0, 24, 16 }, 6, 1, { 0, 2 });
    // The reference mask is built first, so any later element with a matching silhouette and
    // shadow can find it and share it.
    reference->rebuildShadowSource();

    struct Case
    {
        const char* name;
        int blur, spread;
        juce::Point<int> offset;
        bool halfTransparent, shared;
    };

    const Case cases[] {
        { "same silhouette and shadow", 6, 1, { 0, 2 }, false, true },
        { "another silhouette", 6, 1, { 0, 2 }, true, false },
        { "another blur", 8, 1, { 0, 2 }, false, false },
        { "another spread", 6, 2, { 0, 2 }, false, false },
        { "another offset", 6, 1, { 2, 2 }, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto element = makeShadowedElement ({ 0, 0, 24, 16 }, c.blur, c.spread, c.offset);

        // Clearing the left half leaves a 12 × 16 silhouette, so the mask cannot match the
        // reference.
        if (c.halfTransparent)
            element->image.clear ({ 0, 0, 12, 16 });

        element->rebuildShadowSource();
        // Sharing means the very same pixel data. A change of offset alone must also prevent it,
        // though the silhouette is the same.
        EXPECT_EQ (element->getShadowMask() == reference->getShadowMask(), c.shared);
        // The pad is spread + ceil(3 sigma) + 2 written in terms of blur. Blur 6 with spread 1
        // gives 1 + 9 + 2 = 12, and blur 8 gives 15.
        EXPECT_EQ (element->getShadowPad(), c.spread + (int) std::ceil (1.5f * (float) c.blur) + 2);
    }
}

TEST (ElementEffects, ThePictureIsKeptUntilSomethingItShowsChanges)
{
    auto element = makeShadowedElement ({ 0, 0, 30, 20 }, 4);
    element->fontSize = 10.0f;
    // Dynamic text with a font size makes a change of textContent alter the picture.
    element->dynamicText = true;

    const std::vector<std::pair<const char*, std::function<void()>>> changes {
        { "text", [&] { element->textContent = "12"; } },
        { "overlay", [&] { element->overlayColour = juce::Colour (0x40ffffff); } },
        { "opacity", [&] { element->opacity = 0.5f; } },
        { "fill", [&] { element->fillColour = juce::Colours::red; } },
        { "size", [&] { element->setSize (40, 20); } },
    };

    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE (name);
        // Each change builds on the previous ones. Painting first makes the cached picture match
        // the current state before the change.
        paintOnce (*element);
        const auto before = element->getCachedPicture();
        const auto shadowBefore = element->getShadowMask();

        change();
        paintOnce (*element);

        EXPECT_NE (element->getCachedPicture(), before);
        // None of the changes touch the frame or its silhouette, so the shadow mask must survive
        // all of them.
        EXPECT_EQ (element->getShadowMask(), shadowBefore) << "the frame did not change";
    }
}

//==============================================================================
namespace
{
/** A backdrop of one colour with elements stacked on it, as the layout stacks panels. */
struct Desk
{
    // The red backdrop fills the whole 200 × 120 desk and is its first child, so every element
    // added later lies above it.
    Desk()
    {
        desk.setBounds (0, 0, 200, 120);
        backdrop.roundedBounds = desk.getLocalBounds();
        backdrop.setBounds (backdrop.roundedBounds);
        backdrop.fillColour = juce::Colours::red;
        desk.addAndMakeVisible (backdrop);
    }

    // addAndMakeVisible puts each new element in front, so later elements lie above earlier ones.
    // Every element gets a blur radius of 2.
    FigmaElement& addElement (juce::Rectangle<int> bounds, juce::Colour fill, bool blurs)
    {
        auto* element = elements.add (std::make_unique<FigmaElement>());
        element->roundedBounds = bounds;
        element->setBounds (bounds);
        element->fillColour = fill;
        element->hasBackgroundBlur = blurs;
        element->backgroundBlurRadius = 2.0f;
        desk.addAndMakeVisible (element);
        return *element;
    }

    /** Paints the desk, then lets every capture that painting asked for run. */
    void paintAndCapture()
    {
        paintOnce (desk);
        // Messages are dispatched until every blurring element holds a non-null snapshot.
        ProcessorFixture::dispatchMessagesUntil ([this] {
            for (auto* element : elements)
                if (element->hasBackgroundBlur && element->getBlurredBackground().isNull())
                    return false;

            return true;
        });
    }

    // The desk, backdrop and elements live side by side, and the desk holds only non-owning child
    // pointers.
    juce::Component desk;
    FigmaElement backdrop;
    juce::OwnedArray<FigmaElement> elements;
};
} // namespace

TEST (ElementEffects, TheBlurredBackgroundShowsWhatLiesBehindButNotWhatLiesAbove)
{
    Desk d;
    auto& glass = d.addElement ({ 20, 20, 60, 40 }, juce::Colour (0x80000000), true);
    auto& cover = d.addElement ({ 30, 30, 20, 20 }, juce::Colours::lime, false);

    paintOnce (d.desk);
    // A plain paint with no message dispatch must leave the snapshot null.
    EXPECT_TRUE (glass.getBlurredBackground().isNull()) << "taken later, never inside paint";

    d.paintAndCapture();
    const auto& background = glass.getBlurredBackground();
    // The snapshot has the glass element's own size.
    ASSERT_EQ (background.getBounds(), juce::Rectangle<int> (60, 40));

    // Glass pixel (20, 20) is desk (40, 40), inside the lime cover at 30 to 50. Reading red there
    // means the backdrop behind was captured while the cover above was left out.
    const auto underTheCover = background.getPixelAt (20, 20);
    EXPECT_GT (underTheCover.getRed(), 200);
    EXPECT_LT (underTheCover.getGreen(), 30);
    EXPECT_TRUE (glass.isVisible() && cover.isVisible()) << "shown again after the snapshot";
}

TEST (ElementEffects, OnlyAnElementShownAgainTakesANewSnapshot)
{
    Desk d;
    // The two panels overlap over desk 40 to 90 by 40 to 70, and upper lies above lower.
    auto& lower = d.addElement ({ 10, 10, 80, 60 }, juce::Colour (0x40000000), true);
    auto& upper = d.addElement ({ 40, 40, 80, 60 }, juce::Colour (0x40000000), true);
    d.paintAndCapture();
    const auto upperBefore = upper.getBlurredBackground();
    const auto lowerBefore = lower.getBlurredBackground();
    ASSERT_TRUE (upperBefore.isValid() && lowerBefore.isValid());

    // The lower panel's new snapshot hides the upper one for a moment; that keeps its blur.
    lower.setVisible (false);
    lower.setVisible (true);
    // Hiding and showing the element throws its snapshot away at once.
    EXPECT_TRUE (lower.getBlurredBackground().isNull());
    d.paintAndCapture();

    // Only the element that was shown again gets a new snapshot. The upper one must keep its old
    // one, though the lower's capture hid it for a moment.
    EXPECT_NE (lower.getBlurredBackground(), lowerBefore);
    EXPECT_EQ (upper.getBlurredBackground(), upperBefore);
}

TEST (ElementEffects, AnElementWithoutParentNeverGetsABlurredBackground)
{
    FigmaElement loose;
    loose.roundedBounds = { 0, 0, 20, 20 };
    loose.setBounds (loose.roundedBounds);
    loose.hasBackgroundBlur = true;
    loose.backgroundBlurRadius = 2.0f;

    // A second paint, after the messages have run, must still produce nothing for an element with
    // no parent.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        paintOnce (loose);
        dispatchPendingMessages();
        EXPECT_TRUE (loose.getBlurredBackground().isNull());
    }
}

TEST (ElementEffects, ACaptureStillQueuedWhenItsElementDiesTouchesNothing)
{
    struct VisibilityLog : juce::ComponentListener
    {
        // Counts every visibility change the cover goes through. A capture that ran would hide the
        // cover and then show it again.
        void componentVisibilityChanged (juce::Component&) override { ++changes; }
        int changes = 0;
    };

    // A capture hides what lies above its element; the cover would blink if it ran.
    Desk d;
    d.addElement ({ 20, 20, 60, 40 }, juce::Colour (0x40000000), true);
    // The cover is added after the blurring element, so it lies above it and is what a capture
    // would hide.
    FigmaElement cover;
    cover.setBounds (30, 30, 20, 20);
    d.desk.addAndMakeVisible (cover);
    VisibilityLog log;
    cover.addComponentListener (&log);
    // This paint queues a capture for the blurring element.
    paintOnce (d.desk);

    // The element is destroyed while its capture is still queued.
    d.elements.clear();
    dispatchPendingMessages();

    // No visibility change at all shows the queued capture did nothing once its element was gone.
    EXPECT_EQ (log.changes, 0);
    EXPECT_TRUE (cover.isVisible());
    cover.removeComponentListener (&log);
}
