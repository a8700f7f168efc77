/*
 * Draws a piano keyboard from a layout of key rectangles and turns mouse presses into note
 * callbacks. Velocity comes from how far down a key the press lands, Shift latches a chord, and
 * two handles drag the playable range. Each key's sprite is chosen by whether the key is in range,
 * in scale, black and lit. Key drawing is cached in a device-pixel picture that is rebuilt only
 * when the KeysPictureState or the active notes change, and the cursor trail is composited over it
 * through trailLayer. A 16 ms timer moves the cursor glide, fades the trail and step flashes, and
 * releases a latched chord once Shift is up. The timer stops itself once nothing is left to do.
 */
#include "PianoKeyboard.h"

#include "ui/FigmaElement.h"
#include "ui/FigmaRenderer.h"

#include <algorithm>

namespace
{
constexpr int timerIntervalMs = 16;
// Each tick takes 0.014 from alpha and 0.02 from width. A point starting at 0.6 alpha is removed
// after 43 ticks (about 690 ms), before its width runs out at 50.
constexpr float trailStartAlpha = 0.6f;
constexpr float trailStartWidth = 1.0f;
// The handle is centred on a key edge, with its bottom resting on handleBaseline.
constexpr int handleWidth = 14;
constexpr int handleHeight = 19;
// dragHandle never moves rangeStart below 24 or rangeEnd above 95.
constexpr int lowestRangeStart = 24;
constexpr int highestRangeEnd = 95;
// This is the largest side, in device pixels, that the cached keys picture may have; anything
// larger is drawn directly on each paint.
constexpr int maxPictureSize = 8192;

// These tints are drawn only over the shown anchor key, white or black, and are masked to its
// sprite.
const juce::Colour whiteAnchorTint { 0x5500ff00 };
const juce::Colour blackAnchorTint { 0x7700ff00 };
const juce::Colour cursorBlue { 0xff64c8ff };

/** A colour at an alpha that may lie outside 0..1: below 0 it vanishes, above 1 it is opaque. */
juce::Colour withClampedAlpha (juce::Colour colour, float alpha)
{
    return colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

// The drawable's own bounds are stretched onto the area without keeping the aspect ratio.
juce::AffineTransform stretchedInto (const juce::Drawable& drawable, juce::Rectangle<float> area)
{
    return juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit).getTransformToFit (drawable.getDrawableBounds(), area);
}
} // namespace

//==============================================================================
bool PianoKeyboard::KeysPictureState::operator== (const KeysPictureState& other) const
{
    // Any field that differs from the cached state forces paintKeys to redraw the keys picture.
    return scale == other.scale
           && localBounds == other.localBounds
           && handleBaseline == other.handleBaseline
           && rangeStart == other.rangeStart
           && rangeEnd == other.rangeEnd
           && keyStates == other.keyStates
           && shownAnchor == other.shownAnchor;
}

//==============================================================================
PianoKeyboard::PianoKeyboard()
    : trailLayer (cursorBlue)
{
    // The keyboard takes clicks itself; child components never receive them.
    setInterceptsMouseClicks (true, false);
    // Unclipped painting lets key shadows and handles show past the component's edges.
    setPaintingIsUnclipped (true);
}

PianoKeyboard::~PianoKeyboard()
{
    // A chord still latched when the window closes would otherwise sound for ever.
    if (! heldNotes.empty())
        releaseAll();
}

void PianoKeyboard::setKeyLayout (std::vector<KeyInfo> newKeys)
{
    keys = std::move (newKeys);

    // White keys come first, then black keys, each group in ascending note order. getKeyAt and
    // drawKeys rely on all black keys forming the tail of keys.
    std::stable_sort (keys.begin(), keys.end(), [] (const KeyInfo& a, const KeyInfo& b) {
        if (a.isBlack != b.isBlack)
            return b.isBlack;

        return a.note < b.note;
    });

    // The cached picture no longer matches the layout, so the next paint redraws it.
    keysPictureIsValid = false;
}

void PianoKeyboard::loadImages (FigmaRenderer& renderer)
{
    static const char* const imageNames[] {
        "pno_key_playable_active_white.svg",
        "pno_key_playable_active_black.svg",
        "pno_key_playable_inactive_white.svg",
        "pno_key_playable_inactive_black.svg",
        "pno_key_keysnap_active_white.svg",
        "pno_key_keysnap_active_black.svg",
        "pno_key_keysnap_inactive_white.svg",
        "pno_key_keysnap_inactive_black.svg",
    };

    // Each entry of sprites is a pair, with frame 0 unlit and frame 1 lit. A strip that splits
    // into fewer than two frames leaves its pair as it was, and a missing sprite means the key is
    // not drawn.
    for (size_t p = 0; p < sprites.size(); ++p)
    {
        auto frames = renderer.splitSvgFilmstrip (imageNames[p], 2);

        if (frames.size() >= 2)
        {
            sprites[p][0] = std::move (frames[0]);
            sprites[p][1] = std::move (frames[1]);
        }
    }

    if (auto frames = renderer.splitSvgFilmstrip ("handle.svg", 1); ! frames.empty())
        handleImage = std::move (frames[0]);

    if (auto frames = renderer.splitSvgFilmstrip ("anchor.svg", 1); ! frames.empty())
        anchorImage = std::move (frames[0]);

    labelTypeface = renderer.getTypeface ("DM Sans", 700);
    keysPictureIsValid = false;
}

void PianoKeyboard::setActiveNotes (const std::vector<int>& notes, int newAnchorNote, int stepNote, int stepDirection)
{
    std::set<int> newNotes (notes.begin(), notes.end());
    // With no notes, the anchor is cleared whatever was passed in.
    const auto newAnchor = notes.empty() ? -1 : newAnchorNote;
    const auto changed = newNotes != activeNotes || newAnchor != anchorNote;
    activeNotes = std::move (newNotes);
    anchorNote = newAnchor;

    // A flash starts only when the step note changes. Two calls in a row with step 60 and
    // direction +1 set upFlash to 1 only once.
    const auto flashes = stepNote >= 0 && stepDirection != 0 && stepNote != lastStepNote;

    if (flashes)
    {
        (stepDirection > 0 ? upFlash : downFlash) = 1.0f;
        startAnimating();
    }

    lastStepNote = stepNote;

    // The window calls this on every refresh; a keyboard that shows the same is not drawn again.
    if (changed || flashes)
        repaint();
}

void PianoKeyboard::setCursorNote (int note)
{
    // Setting the same note again neither restarts the glide nor adds to the trail.
    if (note == cursorNote)
        return;

    cursorNote = note;
    std::optional<juce::Point<float>> target;

    // The target is the key's horizontal centre, 70% down a black key or 80% down a white one. For
    // example, a white key at y 0 with height 100 gives y 80.
    if (const auto* key = note >= 0 ? findKey (note) : nullptr)
        target = juce::Point<float> (key->bounds.getX() + 0.5f * key->bounds.getWidth(),
                                     key->bounds.getY() + (key->isBlack ? 0.7f : 0.8f) * key->bounds.getHeight());

    // A negative note, a note with no key, or a key left of the origin hides the cursor.
    if (! target.has_value() || target->x < 0.0f)
    {
        animating = false;

        // The vanishing cursor leaves a ghost that fades like the rest of the trail.
        if (cursorPos.x >= 0.0f)
        {
            trail.push_back ({ cursorPos.x, cursorPos.y, trailStartAlpha, trailStartWidth });
            startAnimating();
        }

        cursorPos = { -1.0f, -1.0f };
        lastTrailPoint = { -1.0f, -1.0f };
    }
    else if (cursorPos.x < 0.0f)
    {
        cursorPos = *target;
        animTo = *target;
        startAnimating();
    }
    else
    {
        // The glide starts from wherever the cursor is now, even in the middle of an earlier
        // glide, and the trail resumes from that point.
        animFrom = cursorPos;
        animTo = *target;
        animating = true;
        animStartMs = getCurrentTimeMs();
        trail.push_back ({ cursorPos.x, cursorPos.y, trailStartAlpha, trailStartWidth });
        lastTrailPoint = cursorPos;
        startAnimating();
    }

    repaint();
}

double PianoKeyboard::getCurrentTimeMs() const
{
    return juce::Time::getMillisecondCounterHiRes();
}

//==============================================================================
void PianoKeyboard::mouseDown (const juce::MouseEvent& e)
{
    // Handles take precedence over keys: the start handle sits on the left edge of the rangeStart
    // key, the end handle on the right edge of the rangeEnd key.
    const auto isIn = [&e] (const std::optional<juce::Rectangle<int>>& handle) { return handle.has_value() && handle->toFloat().contains (e.position); };

    if (isIn (getHandleBounds (rangeStart, false)))
    {
        dragMode = DragMode::StartHandle;
        return;
    }

    if (isIn (getHandleBounds (rangeEnd, true)))
    {
        dragMode = DragMode::EndHandle;
        return;
    }

    const auto* key = getKeyAt (e.position);

    // A key with a negative note cannot be played, and no drag starts from it.
    if (key == nullptr || key->note < 0)
        return;

    dragMode = DragMode::Keys;
    const auto note = key->note;
    const auto shift = e.mods.isShiftDown();

    if (! shift)
    {
        // A plain click ends any chord still latched and then plays its key alone.
        if (! heldNotes.empty())
            releaseAll();

        chordRoot = -1;
    }
    else
    {
        // The first Shift-click of a new chord sets the root; keeping the root stops it from being
        // struck again.
        if (heldNotes.empty())
            chordRoot = note;

        if (heldNotes.count (note) > 0)
        {
            // The chord's first note stays; any other held note is struck again.
            if (note == chordRoot)
                return;

            // Re-striking sends a note-off before pressKey sends the new note-on.
            if (onNoteOff != nullptr)
                onNoteOff (note);

            heldNotes.erase (note);
        }
    }

    pressKey (note, e.position.y, shift);
}

void PianoKeyboard::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == DragMode::StartHandle || dragMode == DragMode::EndHandle)
    {
        dragHandle (e.position.x);
        return;
    }

    if (dragMode != DragMode::Keys)
        return;

    const auto* key = getKeyAt (e.position);

    // While the pointer stays on one held key nothing happens, so a drag does not repeat the same
    // note.
    if (key == nullptr || key->note < 0 || heldNotes.count (key->note) > 0)
        return;

    const auto shift = e.mods.isShiftDown();

    // Without Shift each new key lets go of the last one, so a drag plays a glissando.
    if (! shift && ! heldNotes.empty())
        releaseAll();

    pressKey (key->note, e.position.y, shift);
}

void PianoKeyboard::mouseUp (const juce::MouseEvent& e)
{
    const auto endedMode = dragMode;
    // Reset before the early return, so a handle drag also ends here.
    dragMode = DragMode::None;

    if (endedMode == DragMode::StartHandle || endedMode == DragMode::EndHandle)
        return;

    // With Shift the chord stays latched; the timer lets go of it once Shift is released.
    if (e.mods.isShiftDown())
        startAnimating();
    else if (! heldNotes.empty())
        releaseAll();
}

void PianoKeyboard::pressKey (int note, float mouseY, bool shift)
{
    heldNotes.insert (note);

    // Velocity runs from 0.1 to 1 by the press height; see getVelocity.
    if (onNoteOn != nullptr)
        onNoteOn (note, getVelocity (note, mouseY), shift);
}

void PianoKeyboard::releaseAll()
{
    for (const auto note : heldNotes)
        if (onNoteOff != nullptr)
            onNoteOff (note);

    // The root is cleared so the next Shift-click starts a new chord.
    heldNotes.clear();
    chordRoot = -1;

    if (onChordReleased != nullptr)
        onChordReleased();
}

void PianoKeyboard::dragHandle (float mouseX)
{
    if (keys.empty())
        return;

    // On a tie the earlier key wins, so a white key beats the black key beside it.
    const KeyInfo* nearest = nullptr;
    // The sentinel only needs to exceed any horizontal distance within the keyboard.
    auto bestDistance = 99999.0f;

    for (const auto& key : keys)
    {
        // Only horizontal distance counts, so the pointer may be anywhere vertically.
        const auto distance = std::abs (mouseX - key.bounds.getCentreX());

        if (distance < bestDistance)
        {
            bestDistance = distance;
            nearest = &key;
        }
    }

    if (nearest == nullptr || nearest->note < 0)
        return;

    const auto note = nearest->note;
    auto& value = dragMode == DragMode::StartHandle ? rangeStart : rangeEnd;
    // The start handle stays between 24 and rangeEnd - 1, and the end handle between rangeStart +
    // 1 and 95. For example, with a range of 48 to 72, dragging the end handle to key 40 sets
    // rangeEnd to 49.
    const auto newValue = dragMode == DragMode::StartHandle
                              ? (note < lowestRangeStart ? lowestRangeStart : std::min (note, rangeEnd - 1))
                              : (note <= rangeStart ? rangeStart + 1 : std::min (note, highestRangeEnd));

    // An unchanged value causes neither a repaint nor onRangeChanged.
    if (newValue == value)
        return;

    value = newValue;
    repaint();

    if (onRangeChanged != nullptr)
        onRangeChanged (rangeStart, rangeEnd);
}

//==============================================================================
void PianoKeyboard::startAnimating()
{
    startTimer (timerIntervalMs);
}

void PianoKeyboard::timerCallback()
{
    // A repaint is needed if the glide, the trail or a flash changes; otherwise the timer may
    // stop.
    auto needsRepaint = animating;

    if (animating)
    {
        // The glide lasts 100 ms and eases out.
        const auto t = juce::jlimit (0.0f, 1.0f, (float) ((getCurrentTimeMs() - animStartMs) * 0.01));
        const auto eased = (2.0f - t) * t;
        cursorPos = animFrom + (animTo - animFrom) * eased;

        // One trail point per pixel travelled, so the trail reads as a line at any speed.
        if (lastTrailPoint.x >= 0.0f)
        {
            const auto travelled = cursorPos - lastTrailPoint;
            const auto length = travelled.getDistanceFromOrigin();

            if (length >= 1.0f)
            {
                // For example, a move of 3.7 px gives 3 points at thirds of the move. The last
                // point lands on cursorPos, so the fraction left over is dropped rather than
                // carried.
                const auto count = (int) length;
                const auto from = lastTrailPoint;

                for (int i = 1; i <= count; ++i)
                {
                    const auto point = from + travelled * ((float) i / (float) count);
                    trail.push_back ({ point.x, point.y, trailStartAlpha, trailStartWidth });
                    lastTrailPoint = point;
                }
            }
        }

        if (t >= 1.0f)
        {
            cursorPos = animTo;
            animating = false;
        }
    }

    if (! trail.empty())
    {
        for (auto& point : trail)
        {
            // Trail points fade and thin on every tick.
            point.alpha -= 0.014f;
            point.width -= 0.02f;
        }

        trail.erase (std::remove_if (trail.begin(), trail.end(), [] (const TrailPoint& point) { return point.alpha <= 0.0f || point.width <= 0.0f; }),
                     trail.end());
        needsRepaint = true;
    }

    // A flash falls by 0.06 each tick, so it lasts 17 ticks (about 270 ms) from 1.
    for (auto* flash : { &downFlash, &upFlash })
    {
        if (*flash > 0.0f)
        {
            *flash = std::max (0.0f, *flash - 0.06f);
            needsRepaint = true;
        }
    }

    // While Shift is held, the early return skips stopTimer, so the timer keeps polling the
    // modifier keys even with nothing to repaint.
    if (! heldNotes.empty() && dragMode == DragMode::None)
    {
        if (juce::ModifierKeys::currentModifiers.isShiftDown())
        {
            if (needsRepaint)
                repaint();

            return;
        }

        // Once Shift is released the chord ends; the timer then stops on the first tick with
        // nothing to repaint.
        releaseAll();
    }

    if (needsRepaint)
        repaint();
    else
        stopTimer();
}

//==============================================================================
const PianoKeyboard::KeyInfo* PianoKeyboard::findKey (int note) const
{
    // The search is linear and returns the first key with that note.
    const auto found = std::find_if (keys.begin(), keys.end(), [note] (const KeyInfo& key) { return key.note == note; });
    return found != keys.end() ? &*found : nullptr;
}

const PianoKeyboard::KeyInfo* PianoKeyboard::getKeyAt (juce::Point<float> position) const
{
    // Black keys lie on top of the white ones, so they are asked first.
    for (auto key = keys.rbegin(); key != keys.rend() && key->isBlack; ++key)
        if (key->bounds.contains (position))
            return &*key;

    for (const auto& key : keys)
    {
        // The white keys end where the black ones begin.
        if (key.isBlack)
            break;

        if (key.bounds.contains (position))
            return &key;
    }

    return nullptr;
}

juce::Drawable* PianoKeyboard::getSprite (const KeyInfo& key) const
{
    const auto playable = key.note >= rangeStart && key.note <= rangeEnd;
    // The double modulo keeps negative notes in 0 to 11: note -1 gives 11.
    const auto inScale = keyStates[((key.note % 12) + 12) % 12];
    // For example, a playable black key that is out of scale gives 0 + 2 + 1 = 3, which is the
    // fourth name in loadImages.
    const auto pair = (playable ? 0 : 4) + (inScale ? 0 : 2) + (key.isBlack ? 1 : 0);
    const auto lit = activeNotes.count (key.note) > 0;

    return sprites[(size_t) pair][lit ? 1 : 0].get();
}

std::optional<juce::Rectangle<int>> PianoKeyboard::getHandleBounds (int note, bool atRightEdge) const
{
    const auto* key = findKey (note);

    // With no key for the note, there is no handle to hit or draw.
    if (key == nullptr)
        return {};

    const auto x = juce::roundToInt (atRightEdge ? key->bounds.getRight() : key->bounds.getX());
    return juce::Rectangle<int> (x - handleWidth / 2, handleBaseline - handleHeight, handleWidth, handleHeight);
}

float PianoKeyboard::getVelocity (int note, float mouseY) const
{
    const auto* key = findKey (note);

    // An unknown note plays at the softest velocity.
    if (key == nullptr)
        return 0.1f;

    // Soft at the top edge of a key, full at its bottom edge.
    const auto t = (mouseY - key->bounds.getY()) / key->bounds.getHeight();
    // For example, a key at y 100 with height 50 pressed at y 125 gives t 0.5 and velocity 0.55.
    // Above the key gives 0.1, and below it is capped at 1.
    return t < 0.0f ? 0.1f : 0.1f + 0.9f * std::min (t, 1.0f);
}

int PianoKeyboard::getShownAnchor() const
{
    // The anchor shows only while some note is active.
    return anchorNote >= 0 && ! activeNotes.empty() ? anchorNote : -1;
}

//==============================================================================
void PianoKeyboard::paint (juce::Graphics& g)
{
    paintKeys (g);
    paintTrail (g);
    paintCursor (g);
}

void PianoKeyboard::paintKeys (juce::Graphics& g)
{
    KeysPictureState state;
    // The physical pixel scale is part of the state, so moving to a display with a different scale
    // rebuilds the picture.
    state.scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    state.localBounds = getLocalBounds();
    state.handleBaseline = handleBaseline;
    state.rangeStart = rangeStart;
    state.rangeEnd = rangeEnd;
    std::copy (std::begin (keyStates), std::end (keyStates), state.keyStates.begin());
    state.shownAnchor = getShownAnchor();

    // Most paints come from the cursor moving over keys that are still what they were.
    if (! keysPictureIsValid || ! (state == keysPictureState) || activeNotes != keysPictureNotes)
    {
        keysPictureState = state;
        keysPictureNotes = activeNotes;
        keysPictureIsValid = true;
        // The picture covers the keys area, including shadows and handles, in device pixels.
        keysPictureArea = (getKeysArea().toFloat() * state.scale).getSmallestIntegerContainer();
        const auto width = keysPictureArea.getWidth();
        const auto height = keysPictureArea.getHeight();

        // A picture for an absurd scale would cost more memory than it saves time.
        if (width <= 0 || height <= 0 || width > maxPictureSize || height > maxPictureSize)
        {
            // An empty picture makes every later paint draw the keys directly.
            keysPicture = {};
        }
        else
        {
            // A picture of the same size is reused and cleared to transparent instead of being
            // allocated again.
            if (keysPicture.getWidth() != width || keysPicture.getHeight() != height)
                keysPicture = juce::Image (juce::Image::ARGB, width, height, true);
            else
                keysPicture.clear (keysPicture.getBounds());

            juce::Graphics pictureGraphics (keysPicture);
            // The picture transform scales to device pixels and then shifts the area's corner to
            // the picture's origin.
            drawKeys (pictureGraphics, getPictureTransform());
        }
    }

    if (! keysPicture.isValid())
    {
        // The identity transform draws the keys in component coordinates.
        drawKeys (g, {});
        return;
    }

    const juce::Graphics::ScopedSaveState saved (g);
    drawPicture (g, keysPicture);
}

juce::AffineTransform PianoKeyboard::getPictureTransform() const
{
    // For example, at scale 2 with the area starting at (-4, -2), the point (10, 5) maps to (24,
    // 12).
    return juce::AffineTransform::scale (keysPictureState.scale).translated (-keysPictureArea.getPosition().toFloat());
}

void PianoKeyboard::drawPicture (juce::Graphics& g, const juce::Image& picture) const
{
    // The picture holds device pixels, on the same grid as the keyboard's origin; it is copied
    // without resampling so that it stays as sharp as what it shows drawn directly.
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // The inverse transform puts each picture pixel back on the device pixel it came from.
    g.drawImageTransformed (picture, getPictureTransform().inverted());
}

juce::Rectangle<int> PianoKeyboard::getKeysArea() const
{
    // Shadows and handles may reach past the component's edges, which paint unclipped.
    auto area = getLocalBounds().toFloat();

    for (const auto& key : keys)
    {
        // A shadow can reach 1.5 times its radius plus its offset length. For example, radius 4
        // with offset (0, 3) gives 9 px.
        const auto reach = key.hasShadow ? 1.5f * (float) key.shadow.radius + key.shadow.offset.toFloat().getDistanceFromOrigin() : 0.0f;
        area = area.getUnion (key.bounds.expanded (reach));
    }

    for (const auto& handle : { getHandleBounds (rangeStart, false), getHandleBounds (rangeEnd, true) })
        if (handle.has_value())
            area = area.getUnion (handle->toFloat());

    return area.getSmallestIntegerContainer();
}

void PianoKeyboard::drawKeys (juce::Graphics& g, const juce::AffineTransform& transform) const
{
    const auto anchor = getShownAnchor();
    const auto isAnchor = [anchor] (const KeyInfo& key) { return anchor >= 0 && key.note == anchor; };

    // The drawing order is white keys with their labels, then black-key shadows, then black keys,
    // handles and the anchor marker. This way black keys cover white keys and their own shadows.
    for (const auto& key : keys)
    {
        if (key.isBlack)
            continue;

        drawKey (g, transform, key, isAnchor (key) ? whiteAnchorTint : juce::Colour());

        if (key.label.isNotEmpty() && key.hasLabel)
        {
            const juce::Graphics::ScopedSaveState saved (g);
            g.addTransform (transform);
            g.setColour (key.labelColour);
            g.setFont (getLabelFont (key, labelTypeface));
            // labelBounds is relative to the key, so it is moved to the key's position.
            g.drawText (key.label, key.labelBounds + key.bounds.getPosition(), juce::Justification::centredLeft, false);
        }
    }

    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (transform);

        for (const auto& key : keys)
            if (key.isBlack && key.hasShadow)
                key.shadow.drawForRectangle (g, key.bounds.toNearestInt());
    }

    for (const auto& key : keys)
        if (key.isBlack)
            drawKey (g, transform, key, isAnchor (key) ? blackAnchorTint : juce::Colour());

    if (handleImage != nullptr)
        for (const auto& handle : { getHandleBounds (rangeStart, false), getHandleBounds (rangeEnd, true) })
            if (handle.has_value())
                handleImage->draw (g, 1.0f, stretchedInto (*handleImage, handle->toFloat()).followedBy (transform));

    if (const auto* key = anchor >= 0 ? findKey (anchor) : nullptr; key != nullptr && anchorImage != nullptr)
    {
        // The 14 px box is centred on the key, 9.5 px above handleBaseline, which is halfway up a
        // handle.
        const juce::Rectangle<float> box (key->bounds.getCentreX() - 7.0f, (float) handleBaseline - 9.5f - 7.0f, 14.0f, 14.0f);
        const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (anchorImage->getDrawableBounds(), box);
        anchorImage->draw (g, 1.0f, placement.followedBy (transform));
    }
}

void PianoKeyboard::drawKey (juce::Graphics& g, const juce::AffineTransform& transform, const KeyInfo& key, juce::Colour tint) const
{
    auto* sprite = getSprite (key);

    // A key whose sprite did not load is not drawn at all.
    if (sprite == nullptr)
        return;

    const auto placement = stretchedInto (*sprite, key.bounds).followedBy (transform);
    sprite->draw (g, 1.0f, placement);

    if (tint.isTransparent())
        return;

    // The tint is masked by the sprite drawn at the same pixels, so it covers exactly the
    // sprite's opaque pixels at any scale.
    const auto device = key.bounds.transformedBy (transform).getSmallestIntegerContainer();

    if (device.isEmpty())
        return;

    juce::Image mask (juce::Image::ARGB, device.getWidth(), device.getHeight(), true);

    {
        juce::Graphics maskGraphics (mask);
        // The mask is drawn shifted so that its top-left corner matches the device rectangle's
        // corner.
        sprite->draw (maskGraphics, 1.0f, placement.translated (-device.getPosition().toFloat()));
    }

    const juce::Graphics::ScopedSaveState saved (g);
    // Clipping to the mask's alpha limits the tint to where the sprite covers.
    g.reduceClipRegion (mask, juce::AffineTransform::translation (device.getPosition().toFloat()));
    g.setColour (tint);
    g.fillRect (key.bounds.transformedBy (transform));
}

template <typename Callback>
void PianoKeyboard::forEachTrailSegment (Callback&& callback) const
{
    for (size_t i = 1; i < trail.size(); ++i)
    {
        const auto& a = trail[i - 1];
        const auto& b = trail[i];
        const juce::Point<float> from (a.x, a.y), to (b.x, b.y);

        // Points far apart belong to different glides and are not joined; a stroke of no
        // length draws nothing.
        if (from.getDistanceSquaredFrom (to) > 25.0f || from == to)
            continue;

        const auto alpha = 0.5f * (a.alpha + b.alpha);
        const auto width = 0.5f * (a.width + b.width);

        if (alpha <= 0.0f || width <= 0.0f)
            continue;

        callback (TrailSegment { from, to,
                                 withClampedAlpha (juce::Colours::black, 0.25f * alpha),
                                 withClampedAlpha (cursorBlue, 1.4f * alpha),
                                 7.0f * width + 1.5f,
                                 7.0f * width });
    }
}

void PianoKeyboard::paintTrail (juce::Graphics& g)
{
    // A trail of fewer than two points has no segment to draw.
    if (trail.size() < 2)
        return;

    if (! keysPicture.isValid())
    {
        // Without a cached picture there is no pixel grid to composite on, so the trail is stroked
        // as paths.
        strokeTrail (g);
        return;
    }

    juce::Rectangle<float> trailBounds;

    // The first pass only collects the area the segments cover.
    forEachTrailSegment ([&trailBounds] (const TrailSegment& segment) {
        trailBounds = trailBounds.getUnion (juce::Rectangle<float> (segment.from, segment.to).expanded (0.5f * segment.shadowThickness));
    });

    // The trail is kept within the keyboard: a repaint covers no more than that, so anything
    // drawn outside would stay behind.
    const auto toPicture = getPictureTransform();
    // The visible part of the keyboard, mapped into picture pixels.
    const auto shown = getLocalBounds().getIntersection (g.getClipBounds()).toFloat().transformedBy (toPicture);
    const auto area = trailBounds.transformedBy (toPicture)
                          .expanded (1.0f) // the edges' antialiasing
                          .getIntersection (shown)
                          .getSmallestIntegerContainer();

    if (area.isEmpty())
        return;

    // The layer matches the picture's size; only the area given here is drawn.
    trailLayer.begin (keysPicture.getWidth(), keysPicture.getHeight(), area);
    const auto scale = keysPictureState.scale;

    forEachTrailSegment ([this, &toPicture, scale] (const TrailSegment& segment) {
        // Positions and half-thicknesses are converted to picture pixels, and the colours are
        // passed as their alpha only.
        trailLayer.addSegment (segment.from.transformedBy (toPicture), segment.to.transformedBy (toPicture),
                               0.5f * scale * segment.shadowThickness, segment.shadowColour.getFloatAlpha(),
                               0.5f * scale * segment.lineThickness, segment.lineColour.getFloatAlpha());
    });

    const juce::Graphics::ScopedSaveState saved (g);
    // Clipping to the area, mapped back to component coordinates, draws only that part of the
    // layer image.
    g.reduceClipRegion (area.toFloat().transformedBy (toPicture.inverted()).getSmallestIntegerContainer());
    drawPicture (g, trailLayer.renderImage());
}

void PianoKeyboard::strokeTrail (juce::Graphics& g) const
{
    juce::Path line;

    forEachTrailSegment ([&] (const TrailSegment& segment) {
        line.clear();
        line.startNewSubPath (segment.from);
        line.lineTo (segment.to);

        // The shadow is stroked first so the line is drawn over it.
        for (const auto& [colour, thickness] : { std::pair (segment.shadowColour, segment.shadowThickness),
                                                 std::pair (segment.lineColour, segment.lineThickness) })
        {
            g.setColour (colour);
            g.strokePath (line, juce::PathStrokeType (thickness, juce::PathStrokeType::beveled, juce::PathStrokeType::rounded));
        }
    });
}

void PianoKeyboard::paintCursor (juce::Graphics& g) const
{
    // The cursor shows only for a set note while notes are active and its position is valid.
    if (cursorNote < 0 || activeNotes.empty() || cursorPos.x < 0.0f)
        return;

    struct Disc
    {
        float diameter;
        juce::uint32 colour;
    };

    // The discs are drawn from largest to smallest, so each one covers the centre of the one
    // before it.
    static constexpr Disc discs[] { { 24.0f, 0x2664c8ff }, { 16.0f, 0x4c64c8ff }, { 13.0f, 0x99000000 }, { 9.0f, 0xff64c8ff } };

    for (const auto& disc : discs)
    {
        g.setColour (juce::Colour (disc.colour));
        g.fillEllipse (juce::Rectangle<float> (disc.diameter, disc.diameter).withCentre (cursorPos));
    }
}

juce::Font PianoKeyboard::getLabelFont (const KeyInfo& key, juce::Typeface::Ptr typeface)
{
    // Label fonts are made by FigmaElement::makeFont from the key's own size and kerning.
    return FigmaElement::makeFont (typeface, key.fontSize, key.kerning);
}
