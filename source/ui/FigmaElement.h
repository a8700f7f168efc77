#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace juce
{
class AudioProcessorParameter;
}

//==============================================================================
/**
    The component behind every element of the embedded layout: panels, buttons, toggles,
    labels, key sprites and the containers of the wheels.

    It paints the element's visuals as the design tool describes them (background blur, fill,
    radial gradient, drop shadow, the picture of the current frame, inner shadow, overlay,
    outline and text), turns the mouse into frame changes (normal, hover, pressed, on and off)
    and reports gestures through its callbacks. The renderer creates and configures every
    element; the editor then sets the interactive members and the callbacks.

    What a frame shows, by the number of frames of the picture:
    - 2: 0 off, 1 on;
    - 3: 0 normal, 1 pressed, 2 hover;
    - 4: 0 off, 1 on, 2 off hover, 3 on hover;
    - 6: 0 off, 1 on, 2 off pressed, 3 on pressed, 4 off hover, 5 on hover;
    - 128 or more: a value strip, frame k showing k / (numFrames - 1), dragged vertically.

    After changing currentFrame, isToggled, overlayColour, textContent or opacity, repaint the
    element (or call applyFrameRule(), which repaints when the frame changes). What the element
    paints is kept as one picture at the window's scale and redrawn only when one of those, a
    colour, the size or the scale changes, so a repaint with nothing changed only copies it; the
    pictures, fonts and effect settings are taken as fixed once the renderer has built the
    element. Message thread only.
*/
class FigmaElement : public juce::Component
{
public:
    FigmaElement();
    ~FigmaElement() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows the frame that the hover, press and toggle state call for (with 2, 3, 4 or 6
        frames), repainting only when it differs from the current one. Returns true if it did.
    */
    bool applyFrameRule();

    /** Renders the current frame into the shadow source and, with a drop shadow, rebuilds its
        mask. Paint calls it whenever the frame has changed; nothing else needs to.
    */
    void rebuildShadowSource();

    /** The font of the layout's text: the typeface (or the default font) at the given height,
        with the letter spacing as extra kerning.
    */
    static juce::Font makeFont (juce::Typeface::Ptr typeface, float height, float extraKerning);

    /** Where the text is drawn for a font of the given height, in the element's coordinates.
        Dynamic text spans the element from its text box onwards; over a fill or a picture the
        line is centred on the box; without a box the text fills the component.
    */
    juce::Rectangle<int> getTextArea (float fontHeight) const;

    /** Blurs a single-channel image in place with a box blur of the given radius, the blur of
        JUCE's drop shadows.
    */
    static void applySingleChannelBoxBlur (juce::Image& image, int radius);

    /** With false, every element paints its layers on each paint instead of copying the picture
        it keeps; for comparing the two in tests and benchmarks. On by default.
    */
    static void setPictureCachingEnabled (bool shouldKeepPictures);

    //==============================================================================
    /** A colour of the radial gradient, at a position 0..1 from the centre to the rim. */
    struct GradientStop
    {
        float position = 0.0f;
        juce::Colour colour;
    };

    // Geometry and identity
    juce::Rectangle<int> roundedBounds;
    juce::Rectangle<float> layoutBounds;
    juce::String name;

    // Fill, outline, overlay, opacity
    juce::Colour fillColour;
    float cornerRadius = 0.0f;
    juce::Colour strokeColour;
    float strokeWeight = 0.0f;
    juce::Colour overlayColour;
    float opacity = 1.0f;

    // Pictures and frames
    juce::Image image;
    juce::Array<juce::Image> frameImages;
    int numFrames = 1;
    bool isHorizontal = false;
    bool isBg = false;
    int currentFrame = 0;
    std::vector<std::unique_ptr<juce::Drawable>> frameDrawables;

    // Drop shadow, inner shadow, gradient, background blur
    bool hasShadow = false;
    juce::DropShadow shadow { juce::Colour (0x90000000), 4, {} };
    int shadowSpread = 0;
    bool hasInnerShadow = false;
    juce::Colour innerShadowColour;
    int innerShadowRadius = 1;
    juce::Point<int> innerShadowOffset;
    bool hasRadialGradient = false;
    juce::Point<float> gradientCentre { 0.5f, 0.5f };
    juce::Point<float> gradientEdge { 1.0f, 0.5f };
    std::vector<GradientStop> gradientStops;
    bool hasBackgroundBlur = false;
    float backgroundBlurRadius = 0.0f;

    // Text
    juce::String textContent;
    juce::Colour textColour { 0xffffffff };
    float fontSize = 0.0f;
    juce::String fontFamily;
    int fontWeight = 400;
    juce::Justification justification { juce::Justification::centredLeft };
    float letterSpacing = 0.0f;
    bool dynamicText = false;
    juce::Typeface::Ptr typeface;
    juce::Rectangle<int> textBounds;
    bool hasTextBounds = false;

    // Interaction state and hooks
    bool isHovered = false;
    bool isPressed = false;
    bool isToggled = false;
    bool isMomentary = false;
    FigmaElement* hoverPartner = nullptr;
    std::function<void (FigmaElement*, float)> onValueChange;
    std::function<void (FigmaElement*, const juce::MouseEvent&)> onDoubleClick;
    std::function<void (FigmaElement*, const juce::MouseEvent&)> onMouseDown;
    std::function<void (FigmaElement*, const juce::MouseEvent&)> onClick;
    std::function<void (FigmaElement*, const juce::MouseEvent&)> onMouseDrag;
    std::function<bool (int, int)> customHitTest;
    juce::AudioProcessorParameter* gestureParameter = nullptr;

    //==============================================================================
    /** What the effect caches hold, for tests and tools: the current frame at the layout size,
        the blurred drop-shadow coverage with its margin, the finished inner shadow and the
        blurred snapshot of what lies behind. Each is null until paint has needed it.
    */
    const juce::Image& getShadowSource() const noexcept { return shadowSource; }
    const juce::Image& getShadowMask() const noexcept { return shadowMask; }
    int getShadowPad() const noexcept { return shadowPad; }
    const juce::Image& getInnerShadowImage() const noexcept { return innerShadowImage; }
    const juce::Image& getBlurredBackground() const noexcept { return blurredBackground; }

    /** The finished picture that paint copies at the window's scale (null while it cannot be
        kept, for example before the background blur exists).
    */
    const juce::Image& getCachedPicture() const noexcept { return cachedPicture.image; }

private:
    int frameForState() const;
    bool hasPicture() const;
    void setFrame (int newFrame);
    void clearHover (bool alsoPress);
    bool containsPointer() const;

    void paintLayers (juce::Graphics&);
    void drawCurrentFrame (juce::Graphics&, float drawableOpacity) const;
    void fillShape (juce::Graphics&) const;
    juce::Rectangle<float> getPaintedArea() const;

    void rebuildShadowMask();
    void rebuildInnerShadow();
    void postBackgroundCapture();
    void captureBackground();

    /** What paint reads that may change once the renderer has built the element, and the scale
        the picture is kept at.
    */
    struct PictureKey
    {
        float scale = 0.0f;
        int frame = 0;
        juce::String text;
        juce::Colour fill, stroke, overlay, textColour;
        float opacity = 1.0f, strokeWeight = 0.0f, cornerRadius = 0.0f;
        juce::Rectangle<int> size;
        juce::Image background;

        bool operator== (const PictureKey&) const;
    };

    /** The finished picture at one scale, with the offset of its top-left pixel from the
        element's origin in physical pixels.
    */
    struct CachedPicture
    {
        juce::Image image;
        juce::Point<int> origin;
        PictureKey key;
        bool valid = false;
    };

    PictureKey makePictureKey (float scale) const;
    void rebuildCachedPicture (const PictureKey&);

    float dragStartValue = 0.0f;
    int dragStartY = 0;

    juce::Image shadowSource;
    int shadowSourceFrame = -1;
    juce::Image shadowMask;
    int shadowPad = 0;
    juce::Image innerShadowImage;
    int innerShadowFrame = -1;
    juce::Image blurredBackground;
    bool captureInProgress = false;
    bool capturePending = false;

    CachedPicture cachedPicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FigmaElement)
};
