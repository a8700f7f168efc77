#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

//==============================================================================
/**
    A continuous control that shows its value as one frame of a strip of pictures.

    The value runs from 0 to 1; value v shows frame round ((numFrames - 1) x v). Dragging
    200 pixels up or right covers the whole range, the mouse wheel is left to the parent,
    and a Ctrl- or Command-click does the slider's double-click action instead of a drag.
    Everything else (value, onValueChange, setValue) is juce::Slider's.
*/
class FilmstripSlider : public juce::Slider
{
public:
    /** A slider drawn from raster frames, one image per frame. */
    FilmstripSlider (juce::Array<juce::Image> frames, int numFrames);

    /** A slider drawn from SVG frames, each drawn at its own size. A strip that arrived as one
        drawable always shows that drawable.
    */
    FilmstripSlider (std::vector<std::unique_ptr<juce::Drawable>> frames, int numFrames);

    /** A slider drawn from SVG frames that are made only when first shown: createFrame
        returns frame i of the `availableFrames` the strip holds. A strip of one drawable always
        shows that drawable.
    */
    FilmstripSlider (std::function<std::unique_ptr<juce::Drawable> (int)> createFrame, int availableFrames, int numFrames);

    ~FilmstripSlider() override;

    /** The number of frames the strip was given. */
    int getNumFrames() const noexcept { return numFrames; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The slider's look: only the rotary drawing, which picks the frame. */
    class LAF : public juce::LookAndFeel_V4
    {
    public:
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                               float sliderPosProportional, float rotaryStartAngle,
                               float rotaryEndAngle, juce::Slider&) override;

        FilmstripSlider* owner = nullptr;
    };

private:
    void initialise();

    juce::Array<juce::Image> frameImages;
    std::vector<std::unique_ptr<juce::Drawable>> frameDrawables;
    std::function<std::unique_ptr<juce::Drawable> (int)> createFrame;
    int numFrames = 0;
    LAF laf;
    bool pressIsDoubleClickAction = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmstripSlider)
};
