#pragma once

#include "TrailLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class FigmaRenderer;

//==============================================================================
/**
    The on-screen piano keyboard: it shows which keys sound, the anchor key and a gliding
    cursor on the walk's current note, and lets the player play single notes, glissandi and
    Shift-latched chords and drag the two handles of the playable key range.

    The window hands it the key geometry once (setKeyLayout(), loadImages()) and then copies
    the engine's state into it on every refresh: keyStates, rangeStart and rangeEnd by plain
    assignment followed by a repaint, the sounding notes with setActiveNotes() and the walk's
    note with setCursorNote(). Gestures go back through the four callbacks.

    The keys, labels, shadows, handles and anchor marker are kept as one picture at the scale
    they are shown at and drawn again only when what they show changes; the trail is laid into
    a layer of the same pixels and drawn over it in one go. So a repaint while the cursor glides
    costs little more than copying that picture. The keys themselves are read as setKeyLayout()
    left them: change them only through it.

    Message thread only.
*/
class PianoKeyboard : public juce::Component,
                      public juce::Timer
{
public:
    /** One key, as the window builds it from the layout. */
    struct KeyInfo
    {
        int note = 0;
        bool isBlack = false;
        juce::String label;
        juce::Rectangle<float> bounds;
        float fontSize = 0.0f;
        juce::Rectangle<float> labelBounds; // relative to the key's top-left corner
        juce::Colour labelColour { 0xff000000 };
        float kerning = 0.0f; // 0 leaves the font as it is
        bool hasLabel = false;
        bool hasShadow = false;
        juce::DropShadow shadow;
    };

    /** One point of the cursor's fading trail. */
    struct TrailPoint
    {
        float x = 0.0f, y = 0.0f;
        float alpha = 0.6f;
        float width = 1.0f;
    };

    PianoKeyboard();
    ~PianoKeyboard() override;

    /** Takes the keys and orders them white before black, each by ascending note, which is
        the order they are drawn in; hit-testing goes the other way round.
    */
    void setKeyLayout (std::vector<KeyInfo> newKeys);

    /** Loads the key sprites, the handle, the anchor marker and the label typeface. A picture
        that cannot be loaded keeps whatever was there before.
    */
    void loadImages (FigmaRenderer& renderer);

    /** The notes that sound, the anchor, and the latest walk step: its key and its distance
        from the anchor, of which only the sign counts. A step to a new key flashes upFlash or
        downFlash, which then fade over about a quarter of a second.
    */
    void setActiveNotes (const std::vector<int>& notes, int newAnchorNote, int stepNote, int stepDirection);

    /** Moves the cursor to the key of `note`, gliding there in 100 ms and leaving a trail;
        -1 (or a note without a key) removes it.
    */
    void setCursorNote (int note);

    /** Where the cursor is drawn now; x is negative while there is none. */
    juce::Point<float> getCursorPosition() const noexcept { return cursorPos; }

    /** The cursor's trail, oldest point first. */
    const std::vector<TrailPoint>& getTrail() const noexcept { return trail; }

    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    void paint (juce::Graphics&) override;

    /** Moves the glide, fades the trail and the flashes and releases a latched chord once
        Shift is up. Runs every 16 ms while any of that is going on and stops itself after.
    */
    void timerCallback() override;

    std::function<void (int note, float velocity, bool shift)> onNoteOn;
    std::function<void (int note)> onNoteOff;
    std::function<void (int start, int end)> onRangeChanged;
    std::function<void()> onChordReleased;

    int handleBaseline = 0; // the y at which the keys begin
    int rangeStart = 48;
    int rangeEnd = 95;
    bool keyStates[12] { true, false, true, false, true, true, false, true, false, true, false, true };

    std::vector<KeyInfo> keys;
    std::set<int> activeNotes;
    int anchorNote = -1;
    float downFlash = 0.0f;
    float upFlash = 0.0f;

protected:
    /** The clock the cursor glides by: juce::Time::getMillisecondCounterHiRes(). */
    virtual double getCurrentTimeMs() const;

private:
    enum class DragMode
    {
        None,
        StartHandle,
        EndHandle,
        Keys
    };

    /** What the cached picture of the keys depends on besides the keys, their pictures and the lit notes. */
    struct KeysPictureState
    {
        float scale = 0.0f;
        juce::Rectangle<int> localBounds;
        int handleBaseline = 0, rangeStart = 0, rangeEnd = 0;
        std::array<bool, 12> keyStates {};
        int shownAnchor = -1;

        bool operator== (const KeysPictureState&) const;
    };

    /** The two strokes that join two neighbouring trail points: a dark edge, then the line. */
    struct TrailSegment
    {
        juce::Point<float> from, to;
        juce::Colour shadowColour, lineColour;
        float shadowThickness = 0.0f, lineThickness = 0.0f;
    };

    const KeyInfo* findKey (int note) const;
    const KeyInfo* getKeyAt (juce::Point<float>) const;
    juce::Drawable* getSprite (const KeyInfo&) const;
    std::optional<juce::Rectangle<int>> getHandleBounds (int note, bool atRightEdge) const;
    float getVelocity (int note, float mouseY) const;
    int getShownAnchor() const;

    void pressKey (int note, float mouseY, bool shift);
    void releaseAll();
    void dragHandle (float mouseX);
    void startAnimating();

    void paintKeys (juce::Graphics&);
    juce::Rectangle<int> getKeysArea() const;
    juce::AffineTransform getPictureTransform() const;
    void drawPicture (juce::Graphics&, const juce::Image&) const;
    void drawKeys (juce::Graphics&, const juce::AffineTransform&) const;
    void drawKey (juce::Graphics&, const juce::AffineTransform&, const KeyInfo&, juce::Colour tint) const;
    void paintTrail (juce::Graphics&);
    void strokeTrail (juce::Graphics&) const;
    template <typename Callback>
    void forEachTrailSegment (Callback&&) const;
    void paintCursor (juce::Graphics&) const;
    static juce::Font getLabelFont (const KeyInfo&, juce::Typeface::Ptr);

    std::array<std::array<std::unique_ptr<juce::Drawable>, 2>, 8> sprites;
    std::unique_ptr<juce::Drawable> handleImage, anchorImage;
    juce::Typeface::Ptr labelTypeface;

    int lastStepNote = -1;
    DragMode dragMode = DragMode::None;
    std::set<int> heldNotes;
    int chordRoot = -1;

    int cursorNote = -1;
    juce::Point<float> cursorPos { -1.0f, -1.0f };
    juce::Point<float> animFrom, animTo;
    bool animating = false;
    double animStartMs = 0.0;
    std::vector<TrailPoint> trail;
    juce::Point<float> lastTrailPoint { -1.0f, -1.0f };

    juce::Image keysPicture;
    juce::Rectangle<int> keysPictureArea; // in device pixels from the keyboard's origin
    KeysPictureState keysPictureState;
    std::set<int> keysPictureNotes;
    bool keysPictureIsValid = false;
    TrailLayer trailLayer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoKeyboard)
};
