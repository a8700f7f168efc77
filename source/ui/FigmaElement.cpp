/*
 * Draws one element of a designed layout as a component, in this layer order: fill, gradient, drop
 * shadow, frame picture, inner shadow, overlay, stroke and text. paint usually renders those
 * layers once into an image at the physical pixel scale. It keys that image by every value the
 * layers read and reuses it until the key changes. Mouse handling maps hover, press and toggle
 * state to a frame index, and turns vertical drags into a value for strips of 128 or more frames.
 * Shadow masks come from the frame's silhouette, grown and blurred, and are shared through
 * ShadowMaskCache.
 */
#include "FigmaElement.h"

#include "ShadowMaskCache.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>

namespace
{
// While an element snapshots what lies behind it, the elements being snapshotted paint their
// layers directly: the snapshot is taken once, at its own scale, and must not replace the
// pictures they keep at the window's scale.
int snapshotsInProgress = 0;
// Set by setPictureCachingEnabled; while false, every element paints its layers directly on each
// paint.
bool picturesAreKept = true;

bool isSilhouette (const juce::Image::BitmapData& source, int x, int y)
{
    // A pixel counts as silhouette at alpha 2 or more, so near-invisible edge pixels (alpha 0 or
    // 1) cast no shadow.
    return source.getPixelPointer (x, y)[juce::PixelARGB::indexA] >= 2;
}

/** Every pixel becomes the largest value within `radius` of it, so the silhouette grows by a
    disc of that radius.
*/
juce::Image dilate (const juce::Image& mask, int radius)
{
    // The offsets inside the circle of the radius: radius 1 gives the centre and its four
    // neighbours, five points.
    std::vector<juce::Point<int>> disc;

    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (dx * dx + dy * dy <= radius * radius)
                disc.push_back ({ dx, dy });

    juce::Image result (juce::Image::SingleChannel, mask.getWidth(), mask.getHeight(), true);
    const juce::Image::BitmapData source (mask, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dest (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < source.height; ++y)
    {
        for (int x = 0; x < source.width; ++x)
        {
            juce::uint8 largest = 0;

            for (const auto offset : disc)
            {
                const auto sx = x + offset.x, sy = y + offset.y;

                // Offsets that fall outside the image are ignored rather than clamped.
                if (sx >= 0 && sy >= 0 && sx < source.width && sy < source.height)
                    largest = juce::jmax (largest, *source.getPixelPointer (sx, sy));

                // 255 cannot be beaten, so the rest of the disc is skipped.
                if (largest == 255)
                    break;
            }

            *dest.getPixelPointer (x, y) = largest;
        }
    }

    return result;
}

/** One pass of a Gaussian along the rows or the columns, repeating the edge pixel beyond the
    edges; every result is rounded to a byte.
*/
void convolveLines (const juce::Image::BitmapData& source, const juce::Image::BitmapData& dest,
                    const std::vector<float>& weights, bool alongRows)
{
    // weights holds 2 × radius + 1 taps, so halving gives back the radius.
    const auto radius = (int) weights.size() / 2;
    const auto length = alongRows ? source.width : source.height;
    const auto lines = alongRows ? source.height : source.width;
    // Lets one loop serve both directions. Along rows, a line is a y and i is an x; along columns
    // it is the other way round.
    const auto pixel = [alongRows] (const juce::Image::BitmapData& data, int line, int i) {
        return alongRows ? data.getPixelPointer (i, line) : data.getPixelPointer (line, i);
    };

    // Eight neighbouring results are summed side by side: each keeps its own order of
    // additions, and the eight run in parallel. Each line is read once into a buffer that
    // holds the repeated edges, with room for the last block to read past the end.
    constexpr int block = 8;
    const auto taps = (int) weights.size();
    const auto paddedLength = length + 2 * radius;
    // The extra block of floats lets the last, partial block read its full eight windows without
    // leaving the buffer. Their values are zero, and those results are never written out.
    std::vector<float> padded ((size_t) (paddedLength + block));

    // Where every tap of a window reads the same level, the sum is the same as for any other
    // such window of that level: it is worked out once per level, in the same order of
    // additions, so the result is identical to summing the window. Inside and around a
    // panel's silhouette that is most of the mask.
    std::array<int, 256> levelResults;
    // -1 marks a level whose result has not yet been worked out.
    levelResults.fill (-1);

    const auto resultForLevel = [&] (int level) {
        if (levelResults[(size_t) level] < 0)
        {
            auto sum = 0.0f;

            for (const auto weight : weights)
                sum += weight * (float) level;

            // The weights sum to 1, so the result is about the level itself, rounded through the
            // same float sum.
            levelResults[(size_t) level] = juce::jlimit (0, 255, juce::roundToInt (sum));
        }

        return levelResults[(size_t) level];
    };

    // The number of equal levels from each position on.
    std::vector<int> run ((size_t) (paddedLength + 1), 0);

    for (int line = 0; line < lines; ++line)
    {
        // Padded index i reads pixel i - radius, clamped to the line. With radius 2, padded[0] and
        // padded[1] both repeat pixel 0.
        for (int i = 0; i < paddedLength; ++i)
            padded[(size_t) i] = (float) *pixel (source, line, juce::jlimit (0, length - 1, i - radius));

        // Filled from the end, run[i] counts the equal values from i on: 5, 5, 5, 9 gives 3, 2, 1,
        // 1.
        for (int i = paddedLength - 1; i >= 0; --i)
            run[(size_t) i] = (i + 1 < paddedLength && padded[(size_t) i] == padded[(size_t) i + 1]) ? run[(size_t) i + 1] + 1 : 1;

        for (int start = 0; start < length; start += block)
        {
            const auto count = juce::jmin (block, length - start);
            auto allEven = true;

            // Output start + k reads padded[start + k] to padded[start + k + taps - 1], so a run
            // of at least taps means every tap sees one level.
            for (int k = 0; k < count && allEven; ++k)
                allEven = run[(size_t) (start + k)] >= taps;

            if (allEven)
            {
                // padded[start + k] is the window's first tap, which here equals all the others.
                for (int k = 0; k < count; ++k)
                    *pixel (dest, line, start + k) = (juce::uint8) resultForLevel ((int) padded[(size_t) (start + k)]);

                continue;
            }

            float sums[block] = {};

            // Weights run in the outer loop and the eight outputs in the inner one. Each output
            // thus adds its taps in the same order resultForLevel uses.
            for (size_t tap = 0; tap < weights.size(); ++tap)
                for (int k = 0; k < block; ++k)
                    sums[k] += weights[tap] * padded[(size_t) (start + k) + tap];

            for (int k = 0; k < count; ++k)
                *pixel (dest, line, start + k) = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (sums[k]));
        }
    }
}

void gaussianBlur (juce::Image& mask, float sigma, int radius)
{
    // The taps span minus radius to plus radius, and are normalised below so the blur keeps the
    // overall level.
    std::vector<float> weights ((size_t) (2 * radius + 1));
    auto total = 0.0f;

    for (int i = 0; i <= 2 * radius; ++i)
    {
        // Example: sigma 2 at offset 2 gives exp(-4 / 8), about 0.61, before normalising.
        weights[(size_t) i] = std::exp (-(float) ((i - radius) * (i - radius)) / (2.0f * sigma * sigma));
        total += weights[(size_t) i];
    }

    for (auto& weight : weights)
        weight /= total;

    // Rows are blurred into this image, then columns from it back into mask. Each BitmapData scope
    // ends before its image is used again.
    juce::Image rows (juce::Image::SingleChannel, mask.getWidth(), mask.getHeight(), false);

    {
        const juce::Image::BitmapData source (mask, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData dest (rows, juce::Image::BitmapData::writeOnly);
        convolveLines (source, dest, weights, true);
    }

    const juce::Image::BitmapData source (rows, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dest (mask, juce::Image::BitmapData::writeOnly);
    convolveLines (source, dest, weights, false);
}

/** The smallest rectangle holding every pixel of the image that is not fully transparent. */
juce::Rectangle<int> findVisibleArea (const juce::Image& picture)
{
    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
    // Left and top start at the far edges and right and bottom at 0. A fully clear image therefore
    // keeps right at or below left and yields an empty rectangle.
    auto left = data.width, right = 0, top = data.height, bottom = 0;

    for (int y = 0; y < data.height; ++y)
    {
        // Reads only the alpha byte of each pixel, stepping by the pixel stride.
        const auto* pixel = data.getLinePointer (y) + juce::PixelARGB::indexA;

        for (int x = 0; x < data.width; ++x, pixel += data.pixelStride)
        {
            if (*pixel != 0)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x + 1);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y + 1);
            }
        }
    }

    return right > left ? juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom) : juce::Rectangle<int>();
}

juce::Colour scaledByOpacity (juce::Colour colour, float opacity)
{
    // An opacity below 1 multiplies the alpha: alpha 200 at opacity 0.5 becomes 100.
    return opacity < 1.0f ? colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (opacity * (float) colour.getAlpha())))
                          : colour;
}
} // namespace

FigmaElement::FigmaElement()
{
    // Lets paint reach past the bounds, where shadows, frame pictures and glyphs may extend.
    setPaintingIsUnclipped (true);
}

FigmaElement::~FigmaElement() = default;

juce::Font FigmaElement::makeFont (juce::Typeface::Ptr typefaceToUse, float height, float extraKerning)
{
    // Without a typeface, the default plain font at the given height is used.
    auto font = typefaceToUse != nullptr ? juce::Font (typefaceToUse).withHeight (height)
                                         : juce::Font (height, juce::Font::plain);

    if (extraKerning != 0.0f)
        font.setExtraKerningFactor (extraKerning);

    return font;
}

// JUCE 7's single-channel box blur is the one its drop shadows use: the image drawn as the
// shadow of opaque white onto a clear image of the same size is the blurred image.
void FigmaElement::applySingleChannelBoxBlur (juce::Image& image, int radius)
{
    juce::Image blurred (juce::Image::SingleChannel, image.getWidth(), image.getHeight(), true);

    {
        juce::Graphics g (blurred);
        juce::DropShadow (juce::Colours::white, radius, {}).drawForImage (g, image);
    }

    // The image is replaced by the blurred copy, which is single-channel whatever the image was
    // before.
    image = blurred;
}

void FigmaElement::setPictureCachingEnabled (bool shouldKeepPictures)
{
    picturesAreKept = shouldKeepPictures;
}

//==============================================================================
int FigmaElement::frameForState() const
{
    // Frame layouts by count. With 2 frames they are off and on, and with 3 they are normal,
    // pressed and hover. With 4, 0 and 1 are off and on and 2 and 3 their hovered forms. With 6,
    // presses go to 2 and 3 and hovers to 4 and 5, so toggled and hovered gives 1 + 4 = 5. Any
    // other count keeps the frame set by dragging or setFrame.
    const auto on = isToggled ? 1 : 0;

    switch (numFrames)
    {
        case 2:
            return on;
        case 3:
            return isPressed ? 1 : (isHovered ? 2 : 0);
        case 4:
            return on + (isHovered ? 2 : 0);
        case 6:
            return on + (isPressed ? 2 : (isHovered ? 4 : 0));
        default:
            return currentFrame;
    }
}

bool FigmaElement::applyFrameRule()
{
    const auto frame = frameForState();

    // Returns whether the frame changed, and repaints only then.
    if (frame == currentFrame)
        return false;

    setFrame (frame);
    return true;
}

void FigmaElement::setFrame (int newFrame)
{
    // The shadow follows the frame's silhouette, so the old and the new extent both need painting.
    const auto before = getPaintedArea();
    currentFrame = newFrame;

    // The union of the old and new painted areas can reach past the element's bounds, so it is
    // converted to the parent's space and repainted there.
    if (auto* parent = getParentComponent(); parent != nullptr && isVisible())
        parent->repaint (parent->getLocalArea (this, before.getUnion (getPaintedArea()).getSmallestIntegerContainer()));
    else
        repaint();
}

void FigmaElement::clearHover (bool alsoPress)
{
    // alsoPress is false for a hover partner, whose press state is left alone.
    isHovered = false;

    if (alsoPress)
        isPressed = false;

    applyFrameRule();
}

bool FigmaElement::containsPointer() const
{
    // Compares the live pointer position in screen space, so a pointer over a child still counts
    // as inside.
    return getScreenBounds().contains (juce::Desktop::getMousePosition());
}

void FigmaElement::mouseEnter (const juce::MouseEvent&)
{
    // Elements without alternative frames keep no hover state, but they still light their
    // ancestors and partner.
    if (numFrames > 1)
    {
        isHovered = true;
        applyFrameRule();
    }

    // JUCE sends the parent an exit when the pointer moves onto a child, so a panel stays lit
    // through the hover of its children.
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
    {
        // Only ancestors with hover frames that are not yet lit are touched, so each changes its
        // frame once.
        if (auto* ancestor = dynamic_cast<FigmaElement*> (parent); ancestor != nullptr && ancestor->numFrames >= 2 && ! ancestor->isHovered)
        {
            ancestor->isHovered = true;
            ancestor->applyFrameRule();
        }
    }

    if (hoverPartner != nullptr && ! hoverPartner->isHovered)
    {
        hoverPartner->isHovered = true;
        hoverPartner->applyFrameRule();
    }
}

void FigmaElement::mouseExit (const juce::MouseEvent&)
{
    if (numFrames > 1)
        clearHover (true);

    // An ancestor stays lit while the pointer is still inside it, for instance after moving from
    // one child onto another.
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* ancestor = dynamic_cast<FigmaElement*> (parent); ancestor != nullptr && ancestor->numFrames >= 2 && ancestor->isHovered && ! ancestor->containsPointer())
            ancestor->clearHover (true);

    if (hoverPartner != nullptr && hoverPartner->isHovered && ! hoverPartner->containsPointer())
        hoverPartner->clearHover (false);
}

void FigmaElement::mouseDown (const juce::MouseEvent& e)
{
    // Each press begins a host gesture that mouseUp ends, so a whole drag is recorded as one
    // change.
    if (gestureParameter != nullptr)
        gestureParameter->beginChangeGesture();

    if (numFrames > 1)
    {
        isPressed = true;

        // Strips of 128 or more frames act as knobs: the drag starts from the value the current
        // frame stands for, and onMouseDown is not called.
        if (numFrames >= 128)
        {
            dragStartY = e.y;
            // Example: frame 64 of 129 frames gives 64 / 128 = 0.5.
            dragStartValue = (float) currentFrame / (float) (numFrames - 1);
            return;
        }

        applyFrameRule();
    }

    if (onMouseDown)
        onMouseDown (this, e);
}

void FigmaElement::mouseDrag (const juce::MouseEvent& e)
{
    if (numFrames < 128)
    {
        if (onMouseDrag)
            onMouseDrag (this, e);

        return;
    }

    // 200 pixels up cover the whole strip, 800 with Shift for fine adjustment.
    const auto pixelsForFullRange = e.mods.isShiftDown() ? 800.0f : 200.0f;
    // Example: from 0.5, dragging 50 pixels up without Shift adds 0.25. That makes 0.75, which is
    // frame round(128 × 0.75) = 96 of 129.
    const auto value = juce::jlimit (0.0f, 1.0f, (float) (dragStartY - e.y) / pixelsForFullRange + dragStartValue);
    const auto frame = juce::roundToInt ((float) (numFrames - 1) * value);

    // onValueChange fires only when the frame moves, not on every pixel of the drag.
    if (frame == currentFrame)
        return;

    setFrame (frame);

    if (onValueChange)
        onValueChange (this, value);
}

void FigmaElement::mouseUp (const juce::MouseEvent& e)
{
    // A single-frame element acts as a plain button: onClick is called if set, and otherwise
    // onValueChange reports 0.
    if (numFrames <= 1)
    {
        if (onClick)
            onClick (this, e);
        else if (onValueChange)
            onValueChange (this, 0.0f);
    }
    else
    {
        isPressed = false;

        // Knob strips skip this, since their value was already sent while dragging.
        if (numFrames < 128)
        {
            // Only the 2-, 4- and 6-frame layouts have an on state, and momentary elements never
            // latch.
            if (! isMomentary && (numFrames == 2 || numFrames == 4 || numFrames == 6))
                isToggled = ! isToggled;

            applyFrameRule();

            if (onClick)
                onClick (this, e);
            else if (onValueChange)
                onValueChange (this, isToggled ? 1.0f : 0.0f);
        }
    }

    if (gestureParameter != nullptr)
        gestureParameter->endChangeGesture();
}

void FigmaElement::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (onDoubleClick)
        onDoubleClick (this, e);
}

void FigmaElement::visibilityChanged()
{
    // What lies behind may have changed while the element was away; hiding it for another
    // element's snapshot is no reason to take a new one.
    if (isVisible() && hasBackgroundBlur && ! captureInProgress)
        blurredBackground = {};
}

bool FigmaElement::hitTest (int x, int y)
{
    // When set, customHitTest alone decides which points are inside.
    return customHitTest ? customHitTest (x, y) : juce::Component::hitTest (x, y);
}

void FigmaElement::resized()
{
}

//==============================================================================
bool FigmaElement::PictureKey::operator== (const PictureKey& other) const
{
    // Every value that paintLayers reads is compared, so any change forces a new picture. JUCE
    // images compare equal only when they share the same pixel data.
    return scale == other.scale && frame == other.frame && text == other.text
           && fill == other.fill && stroke == other.stroke && overlay == other.overlay && textColour == other.textColour
           && opacity == other.opacity && strokeWeight == other.strokeWeight && cornerRadius == other.cornerRadius
           && size == other.size && background == other.background;
}

FigmaElement::PictureKey FigmaElement::makePictureKey (float scale) const
{
    // The local bounds are part of the key, so a resize rebuilds the picture even when nothing
    // else changed.
    return { scale, currentFrame, textContent, fillColour, strokeColour, overlayColour, textColour,
             opacity, strokeWeight, cornerRadius, getLocalBounds(), blurredBackground };
}

void FigmaElement::paint (juce::Graphics& g)
{
    // Physical pixels per logical pixel, for instance 2 on a high-density display.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // Until the blurred background exists, painting asks for it; no picture is kept meanwhile.
    if (! picturesAreKept || snapshotsInProgress > 0 || (hasBackgroundBlur && blurredBackground.isNull()) || scale <= 0.0f || scale > 16.0f)
    {
        paintLayers (g);
        return;
    }

    const auto key = makePictureKey (scale);

    // The entry is marked valid even when the build gave no image, so an empty element is not
    // rebuilt on every paint.
    if (! (cachedPicture.valid && cachedPicture.key == key))
        rebuildCachedPicture (key);

    // An element with nothing visible has a null image and paints nothing.
    if (cachedPicture.image.isNull())
        return;

    // The picture holds the physical pixels; undoing the scale leaves a whole-pixel move, which
    // JUCE draws as a plain copy of the picture.
    const juce::Graphics::ScopedSaveState saved (g);
    // The element's opacity is already inside the picture; resetting it here keeps it from
    // applying twice.
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (cachedPicture.image, juce::AffineTransform::translation (cachedPicture.origin.toFloat()).scaled (1.0f / scale));
}

void FigmaElement::rebuildCachedPicture (const PictureKey& key)
{
    // The cache is reset first, so every early return below leaves a valid but empty entry.
    cachedPicture = {};
    cachedPicture.key = key;
    cachedPicture.valid = true;

    // The painted area in physical pixels: 100 × 20 logical pixels at scale 2 give 200 × 40.
    const auto area = (getPaintedArea() * key.scale).getSmallestIntegerContainer();

    if (area.isEmpty())
        return;

    juce::Image picture (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);

    {
        juce::Graphics g (picture);
        // The scale maps logical to physical pixels. The translation moves the area's corner,
        // which is negative where a shadow reaches up or left, to 0, 0.
        g.addTransform (juce::AffineTransform::scale (key.scale).translated ((float) -area.getX(), (float) -area.getY()));
        paintLayers (g);
    }

    // Shadow tails and empty containers are mostly clear pixels: leave them out of every copy.
    const auto visible = findVisibleArea (picture);

    if (visible.isEmpty())
        return;

    // The picture is cropped only when clear pixels surround the content, and the copy lets the
    // full-size picture go.
    cachedPicture.image = visible == picture.getBounds() ? picture : picture.getClippedImage (visible).createCopy();
    // origin is in physical pixels, because paint undoes the scale only after translating.
    cachedPicture.origin = area.getPosition() + visible.getPosition();
}

juce::Rectangle<float> FigmaElement::getPaintedArea() const
{
    // The layout size in roundedBounds may differ from the component's bounds, and the union
    // covers both.
    const auto layoutArea = juce::Rectangle<int> (roundedBounds.getWidth(), roundedBounds.getHeight()).toFloat();
    auto area = getLocalBounds().toFloat().getUnion (layoutArea);

    if (hasShadow && ! isBg)
    {
        // Matches the pad that rebuildShadowMask adds: shadow radius 8 gives sigma 4 and a
        // 12-pixel blur, so with no spread the margin is 14.
        const auto margin = juce::jmax (0, shadowSpread) + (int) std::ceil (3.0f * (float) shadow.radius * 0.5f) + 2;
        area = area.getUnion (layoutArea.expanded ((float) margin).translated ((float) shadow.offset.x, (float) shadow.offset.y));
    }

    // A single drawable counts here only when it is not a frame strip, whose bounds span every
    // frame.
    if (frameDrawables.size() > 1 || (frameDrawables.size() == 1 && numFrames <= 1))
        area = area.getUnion (frameDrawables[(size_t) juce::jlimit (0, (int) frameDrawables.size() - 1, currentFrame)]->getDrawableBounds());

    // Glyphs may reach beyond their rectangle by up to a font height.
    if (fontSize > 0.0f && textContent.isNotEmpty())
        area = area.getUnion (getTextArea (makeFont (typeface, fontSize, letterSpacing).getHeight()).toFloat().expanded (fontSize));

    // One more pixel on every side covers antialiasing at the edges.
    return area.expanded (1.0f);
}

//==============================================================================
bool FigmaElement::hasPicture() const
{
    return image.isValid() || ! frameImages.isEmpty() || ! frameDrawables.empty();
}

void FigmaElement::fillShape (juce::Graphics& g) const
{
    if (cornerRadius > 0.0f)
        g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerRadius);
    else
        g.fillRect (getLocalBounds().toFloat());
}

void FigmaElement::paintLayers (juce::Graphics& g)
{
    const auto translucent = opacity < 1.0f;
    const auto layoutWidth = (float) roundedBounds.getWidth();
    const auto layoutHeight = (float) roundedBounds.getHeight();

    // setColour replaces the fill, opacity included, so later layers that set a colour apply the
    // opacity to it themselves.
    if (translucent)
        g.setOpacity (opacity);

    if (hasBackgroundBlur)
    {
        if (blurredBackground.isValid())
        {
            if (! g.isClipEmpty())
            {
                g.setOpacity (opacity);
                g.drawImageAt (blurredBackground, 0, 0);
            }
        }
        else if (! captureInProgress)
        {
            // With no snapshot yet, one is requested and this paint goes on without it.
            postBackgroundCapture();
        }
    }

    if (! fillColour.isTransparent())
    {
        g.setColour (fillColour);
        fillShape (g);
    }

    if (hasRadialGradient && ! gradientStops.empty())
    {
        juce::ColourGradient gradient;
        gradient.isRadial = true;
        gradient.point1 = { layoutWidth * gradientCentre.x, layoutHeight * gradientCentre.y };
        gradient.point2 = { layoutWidth * gradientEdge.x, layoutHeight * gradientEdge.y };

        for (const auto& stop : gradientStops)
            gradient.addColour (stop.position, stop.colour);

        g.setGradientFill (gradient);
        fillShape (g);
        // Leaves a plain colour fill instead of the gradient for the layers after it.
        g.setColour (juce::Colours::white);
    }

    if (hasShadow && ! isBg)
    {
        // The silhouette is drawn from the current frame, so it is rebuilt only when the frame
        // changes.
        if (shadowSourceFrame != currentFrame || shadowSource.isNull())
            rebuildShadowSource();

        if (shadowMask.isValid())
        {
            g.setColour (scaledByOpacity (shadow.colour, opacity));
            // The mask carries shadowPad pixels around the silhouette, so it is moved back by the
            // pad and on by the shadow offset. The final true fills its alpha with the current
            // colour.
            g.drawImageTransformed (shadowMask, juce::AffineTransform::translation ((float) (shadow.offset.x - shadowPad), (float) (shadow.offset.y - shadowPad)), true);
        }
    }

    // Drawn after the shadow, so the picture sits on top of it.
    drawCurrentFrame (g, opacity);

    if (hasInnerShadow)
    {
        if (innerShadowFrame != currentFrame || innerShadowImage.isNull())
        {
            // The inner shadow is cut from the same silhouette, so that is brought up to date
            // first.
            if (shadowSourceFrame != currentFrame || shadowSource.isNull())
                rebuildShadowSource();

            if (shadowSource.isValid())
                rebuildInnerShadow();
        }

        if (innerShadowImage.isValid())
        {
            g.setOpacity (opacity);
            g.drawImageAt (innerShadowImage, 0, 0);
        }
    }

    if (! overlayColour.isTransparent())
    {
        g.setColour (overlayColour);
        fillShape (g);
    }

    if (! strokeColour.isTransparent() && strokeWeight > 0.0f)
    {
        g.setColour (strokeColour);

        if (cornerRadius > 0.0f)
            g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (strokeWeight / 2.0f), cornerRadius, strokeWeight);
        else
            g.drawRect (getLocalBounds().toFloat(), strokeWeight);
    }

    // Dynamic text is always drawn; any other text is drawn only on elements without a picture.
    if (textContent.isNotEmpty() && fontSize > 0.0f && (dynamicText || ! hasPicture()))
    {
        const auto font = makeFont (typeface, fontSize, letterSpacing);
        g.setColour (scaledByOpacity (textColour, opacity));
        g.setFont (font);
        g.drawText (textContent, getTextArea (font.getHeight()).toFloat(), justification, true);
    }

    if (translucent)
        g.setOpacity (1.0f);
}

void FigmaElement::drawCurrentFrame (juce::Graphics& g, float drawableOpacity) const
{
    const juce::Rectangle<int> layoutArea (roundedBounds.getWidth(), roundedBounds.getHeight());

    if (frameDrawables.empty())
    {
        // Without drawables, the frame images are picked by the current frame, clamped to the last
        // one. With no frame images, the single image is drawn.
        const auto& picture = frameImages.isEmpty() ? image : frameImages.getReference (juce::jlimit (0, frameImages.size() - 1, currentFrame));

        // Drawn at the element's opacity whatever colour an earlier step left behind.
        if (picture.isValid())
        {
            g.setOpacity (drawableOpacity);
            g.drawImage (picture, layoutArea.toFloat());
        }

        return;
    }

    if (frameDrawables.size() == 1 && numFrames > 1)
    {
        // One picture holding its frames as a vertical strip of the layout height. A frame the
        // strip does not hold shows its last one, and no neighbouring frame shows around it.
        const auto& strip = *frameDrawables.front();
        const auto frameHeight = layoutArea.getHeight();
        // The number of frames comes from the strip's bottom edge and the layout height. The 0.01
        // keeps a bottom just past a whole frame from counting one more: bottom 300.005 at height
        // 100 gives ceil(2.99) = 3.
        const auto framesInStrip = frameHeight > 0 ? juce::jmax (1, (int) std::ceil (strip.getDrawableBounds().getBottom() / (float) frameHeight - 0.01f)) : 1;

        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (layoutArea);
        // Moving the origin up by whole frames brings the chosen frame into the clipped layout
        // area.
        g.setOrigin ({ 0, -juce::jlimit (0, framesInStrip - 1, currentFrame) * frameHeight });
        strip.draw (g, drawableOpacity);
        return;
    }

    // Otherwise there is one drawable per frame, clamped to the last.
    frameDrawables[(size_t) juce::jlimit (0, (int) frameDrawables.size() - 1, currentFrame)]->draw (g, drawableOpacity);
}

juce::Rectangle<int> FigmaElement::getTextArea (float fontHeight) const
{
    // Without text bounds, text fills the whole element.
    if (! hasTextBounds)
        return getLocalBounds();

    const auto bare = ! hasPicture() && fillColour.isTransparent();
    const auto roundedHeight = juce::roundToInt (fontHeight);
    const auto layoutWidth = roundedBounds.getWidth();

    // Dynamic text on a bare element runs to the layout's right edge and gets an extra fifth of
    // the font height below.
    if (dynamicText && bare)
        return { textBounds.getX(), textBounds.getY(), layoutWidth - textBounds.getX(),
                 juce::jmax (roundedHeight, textBounds.getHeight()) + (int) std::ceil (fontHeight * 0.2f) };

    // Over a picture or fill, text is centred vertically on its bounds at the font's height.
    // Bounds y 10, height 20 and font 14 give y 10 - 7 + 10 = 13.
    if (! bare)
        return { textBounds.getX(), textBounds.getY() - roundedHeight / 2 + textBounds.getHeight() / 2,
                 dynamicText ? layoutWidth - textBounds.getX() : textBounds.getWidth(), roundedHeight };

    // A static label whose font is taller than its element gets room for the widest glyphs.
    auto area = textBounds;

    if (fontHeight >= (float) roundedBounds.getHeight())
        area.setWidth (area.getWidth() + (int) std::ceil (fontHeight * 0.5f));

    return area;
}

//==============================================================================
void FigmaElement::rebuildShadowSource()
{
    // Both images are dropped first, so a zero-sized element ends with neither and paint skips its
    // shadow.
    shadowSource = {};
    shadowMask = {};
    shadowSourceFrame = currentFrame;

    if (roundedBounds.getWidth() <= 0 || roundedBounds.getHeight() <= 0)
        return;

    shadowSource = juce::Image (juce::Image::ARGB, roundedBounds.getWidth(), roundedBounds.getHeight(), true);

    {
        juce::Graphics g (shadowSource);
        // Drawn at full opacity, so the silhouette follows the picture's coverage, not the
        // element's opacity.
        drawCurrentFrame (g, 1.0f);
    }

    // Only the drop shadow needs the mask; an inner shadow alone stops at the silhouette.
    if (hasShadow)
        rebuildShadowMask();
}

void FigmaElement::rebuildShadowMask()
{
    // The shadow radius is treated as twice the Gaussian sigma, and the kernel reaches three
    // sigmas: radius 8 gives sigma 4 and a 12-pixel kernel radius.
    const auto sigma = (float) shadow.radius * 0.5f;
    const auto radius = (int) std::ceil (3.0f * sigma);
    const auto spread = juce::jmax (0, shadowSpread);
    const auto width = shadowSource.getWidth();
    const auto height = shadowSource.getHeight();
    // The pad leaves room for spread, blur and two more pixels, so the blur is not cut off at the
    // mask's edge.
    shadowPad = spread + radius + 2;

    // Blurring is the costly part of a first paint; the same silhouette blurs the same way.
    auto& sharedMasks = *ShadowMaskCache::getInstance();
    const ShadowMaskCache::Settings settings { shadow.radius, shadowSpread, shadow.offset };

    // When the shared cache returns a valid image for this silhouette and these settings, it is
    // used as is.
    if (auto known = sharedMasks.find (shadowSource, settings, shadowPad); known.isValid())
    {
        shadowMask = known;
        return;
    }

    juce::Image mask (juce::Image::SingleChannel, width + 2 * shadowPad, height + 2 * shadowPad, true);
    const juce::Image::BitmapData source (shadowSource, juce::Image::BitmapData::readOnly);

    {
        const juce::Image::BitmapData dest (mask, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                *dest.getPixelPointer (shadowPad + x, shadowPad + y) = isSilhouette (source, x, y) ? 255 : 0;
    }

    if (spread > 0)
        mask = dilate (mask, spread);

    // A sigma below 0.5 leaves the mask sharp.
    if (sigma >= 0.5f)
        gaussianBlur (mask, sigma, radius);

    // The shadow never darkens the element's own shape, even where the picture is translucent.
    const juce::Image::BitmapData dest (mask, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // The mask is drawn shifted by the offset, so the element's own pixels sit at the pad
            // minus the offset within it.
            const auto mx = shadowPad - shadow.offset.x + x;
            const auto my = shadowPad - shadow.offset.y + y;

            if (isSilhouette (source, x, y) && mx >= 0 && my >= 0 && mx < dest.width && my < dest.height)
                *dest.getPixelPointer (mx, my) = 0;
        }
    }

    shadowMask = mask;
    sharedMasks.add (shadowSource, settings, shadowMask, shadowPad);
}

void FigmaElement::rebuildInnerShadow()
{
    const auto width = shadowSource.getWidth();
    const auto height = shadowSource.getHeight();
    const auto offset = innerShadowOffset;
    // The margin covers the blur radius and the larger offset plus one, so shifted reads stay
    // inside the inverse image.
    const auto margin = innerShadowRadius + juce::jmax (std::abs (offset.x), std::abs (offset.y)) + 1;

    // The blurred inverse of the silhouette, shifted by the offset, is the light that falls
    // inside the shape's edges.
    juce::Image inverse (juce::Image::SingleChannel, width + 2 * margin, height + 2 * margin, false);
    const juce::Image::BitmapData source (shadowSource, juce::Image::BitmapData::readOnly);

    {
        const juce::Image::BitmapData dest (inverse, juce::Image::BitmapData::writeOnly);

        // Everything outside the shape starts fully lit.
        for (int y = 0; y < dest.height; ++y)
            for (int x = 0; x < dest.width; ++x)
                *dest.getPixelPointer (x, y) = 255;

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                *dest.getPixelPointer (margin + x, margin + y) = (juce::uint8) (255 - source.getPixelPointer (x, y)[juce::PixelARGB::indexA]);
    }

    applySingleChannelBoxBlur (inverse, innerShadowRadius);

    innerShadowImage = juce::Image (juce::Image::ARGB, width, height, true);
    const juce::Image::BitmapData blurred (inverse, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dest (innerShadowImage, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto ix = margin + x + offset.x;
            const auto iy = margin + y + offset.y;

            if (ix < 0 || iy < 0 || ix >= blurred.width || iy >= blurred.height)
                continue;

            const auto coverage = (float) source.getPixelPointer (x, y)[juce::PixelARGB::indexA] / 255.0f;
            const auto light = (float) *blurred.getPixelPointer (ix, iy) / 255.0f;
            // The alpha is coverage × light × the colour's alpha: coverage 1, light 0.5 and alpha
            // 200 give 100.
            const auto alpha = (int) juce::jlimit (0.0f, 255.0f, coverage * light * (float) innerShadowColour.getAlpha() / 255.0f * 255.0f);

            if (alpha != 0)
                dest.setPixelColour (x, y, innerShadowColour.withAlpha ((juce::uint8) alpha));
        }
    }

    innerShadowFrame = currentFrame;
}

//==============================================================================
void FigmaElement::postBackgroundCapture()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    // One request at a time: paints before it runs would only snapshot the same thing again.
    if (capturePending || messageManager == nullptr || messageManager->hasStopMessageBeenSent())
        return;

    juce::Component::SafePointer<FigmaElement> element (this);
    // capturePending records whether the call was posted, and the SafePointer drops the job if the
    // element is deleted first.
    capturePending = juce::MessageManager::callAsync ([element] {
        if (auto* e = element.getComponent())
        {
            // Cleared before capturing, so a later paint can ask again.
            e->capturePending = false;
            e->captureBackground();
        }
    });
}

void FigmaElement::captureBackground()
{
    auto* parent = getParentComponent();

    // A capture already running, or an element without a parent, does nothing.
    if (captureInProgress || parent == nullptr)
        return;

    captureInProgress = true;

    // Everything from this element up is hidden for the snapshot. The flag keeps the blurred
    // backgrounds of the other elements through their hide and show.
    juce::Array<juce::Component*> hidden;

    // Children are walked from the top down to this element inclusive, so only this element and
    // those drawn over it are hidden.
    for (int i = parent->getNumChildComponents(); --i >= 0;)
    {
        auto* child = parent->getChildComponent (i);

        if (child->isVisible())
        {
            if (auto* element = dynamic_cast<FigmaElement*> (child))
                element->captureInProgress = true;

            child->setVisible (false);
            hidden.add (child);
        }

        if (child == this)
            break;
    }

    const juce::Rectangle<int> area (getX(), getY(), roundedBounds.getWidth(), roundedBounds.getHeight());
    ++snapshotsInProgress;
    // A snapshot at scale 1 of the element's layout area in the parent's space; the counter makes
    // every element paint directly meanwhile.
    const auto snapshot = parent->createComponentSnapshot (area, true, 1.0f);
    --snapshotsInProgress;

    // Elements are shown again in reverse order. This element keeps its flag until the blur is
    // done, so its own visibilityChanged leaves the background alone.
    for (int i = hidden.size(); --i >= 0;)
    {
        hidden[i]->setVisible (true);

        if (auto* element = dynamic_cast<FigmaElement*> (hidden[i]); element != nullptr && element != this)
            element->captureInProgress = false;
    }

    if (snapshot.isValid())
    {
        // The kernel size is twice the blur radius, rounded and made odd by setting the low bit:
        // radius 6 gives 13.
        juce::ImageConvolutionKernel kernel (juce::roundToInt (2.0f * backgroundBlurRadius) | 1);
        kernel.createGaussianBlur (backgroundBlurRadius);
        auto blurred = snapshot.createCopy();
        kernel.applyToImage (blurred, snapshot, snapshot.getBounds());
        blurredBackground = blurred;
        // Repaints so the element now draws the blurred background.
        repaint();
    }

    captureInProgress = false;
}
