/*
 * Sets up a juce::Slider as a text-box-less rotary control over 0 to 1 and gives it a LookAndFeel
 * whose drawRotarySlider turns the slider position into a frame index. That index picks either a
 * drawable, made on first use through createFrame when its slot is empty, or an image. Every
 * constructor only stores its frames and then runs initialise, which links the look-and-feel back
 * to this slider. The mouse handlers treat a Ctrl- or Command-press as the slider's double-click
 * action and keep the rest of that gesture away from juce::Slider.
 */
#include "FilmstripSlider.h"

FilmstripSlider::FilmstripSlider (juce::Array<juce::Image> frames, int frameCount)
    : frameImages (std::move (frames)),
      numFrames (frameCount)
{
    initialise();
}

FilmstripSlider::FilmstripSlider (std::vector<std::unique_ptr<juce::Drawable>> frames, int frameCount)
    : frameDrawables (std::move (frames)),
      numFrames (frameCount)
{
    initialise();
}

// frameDrawables starts with availableFrames empty slots (a negative count gives none); each slot
// is filled the first time its frame is drawn.
FilmstripSlider::FilmstripSlider (std::function<std::unique_ptr<juce::Drawable> (int)> frameMaker, int availableFrames, int frameCount)
    : frameDrawables ((size_t) juce::jmax (0, availableFrames)),
      createFrame (std::move (frameMaker)),
      numFrames (frameCount)
{
    initialise();
}

FilmstripSlider::~FilmstripSlider()
{
    // laf is a member and is destroyed with this slider, so it is detached before that happens.
    setLookAndFeel (nullptr);
}

void FilmstripSlider::initialise()
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setRange (0.0, 1.0, 0.0);
    setScrollWheelEnabled (false);
    setMouseDragSensitivity (200);
    // drawRotarySlider reads the frames through owner and draws nothing while it is null.
    laf.owner = this;
    setLookAndFeel (&laf);
}

void FilmstripSlider::mouseDown (const juce::MouseEvent& e)
{
    // The flag is kept until mouseUp, so the drag and the release of the same press also skip the
    // base class.
    pressIsDoubleClickAction = e.mods.isCtrlDown() || e.mods.isCommandDown();

    if (! pressIsDoubleClickAction)
    {
        juce::Slider::mouseDown (e);
        return;
    }

    // A disabled slider ignores a Ctrl- or Command-click completely.
    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}

// juce::Slider remembers its last drag, so the drag and release of a Ctrl-click must not reach
// it: they would move the value from where the previous drag left off.
void FilmstripSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! pressIsDoubleClickAction)
        juce::Slider::mouseDrag (e);
}

void FilmstripSlider::mouseUp (const juce::MouseEvent& e)
{
    if (! pressIsDoubleClickAction)
        juce::Slider::mouseUp (e);

    pressIsDoubleClickAction = false;
}

void FilmstripSlider::LAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPosProportional, float, float, juce::Slider&)
{
    if (owner == nullptr)
        return;

    // For example, with 101 frames and a position of 0.25, round (100 × 0.25) gives frame 25.
    const auto frame = juce::roundToInt ((float) (owner->numFrames - 1) * sliderPosProportional);

    if (! owner->frameDrawables.empty())
    {
        // The index is clamped to the drawables held, so a strip of one drawable always shows slot
        // 0. A frame count of 0 gives frame -1 or 0, and both clamp to 0.
        const auto index = juce::jlimit (0, (int) owner->frameDrawables.size() - 1, frame);
        auto& drawable = owner->frameDrawables[(size_t) index];

        // A frame made here stays in its slot, so createFrame runs at most once for each slot that
        // returns non-null.
        if (drawable == nullptr && owner->createFrame != nullptr)
            drawable = owner->createFrame (index);

        if (drawable != nullptr)
        {
            const juce::Graphics::ScopedSaveState saved (g);
            // The drawable is drawn at its own size with its origin at the slider's corner; width
            // and height are not used here.
            g.setOrigin ({ x, y });
            drawable->draw (g, 1.0f);
        }
    }
    else if (! owner->frameImages.isEmpty())
    {
        // The last usable frame is limited by both counts. For example, numFrames 10 with 8 images
        // gives lastFrame 7.
        const auto lastFrame = juce::jmax (0, juce::jmin (owner->numFrames, owner->frameImages.size()) - 1);
        const auto& image = owner->frameImages.getReference (juce::jlimit (0, lastFrame, frame));
        // The whole image is stretched to fill the slider's area.
        g.drawImage (image, x, y, width, height, 0, 0, image.getWidth(), image.getHeight());
    }
}
