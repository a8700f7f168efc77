/*
 * Draws one tall image showing every entry of ArtFolder::pictures(): a title, then per picture a
 * heading and one outlined cell per frame, wrapped into rows of a fixed 1600-pixel width. render
 * works in two passes: the layout pass advances a y cursor and records drawing steps as lambdas,
 * then an image of the final height is made and the steps are replayed in order. A picture whose
 * loaded frame count differs from the table gets a red heading. frameCaption names the state of
 * each frame for strips of 2, 3 or 6 frames.
 */
#include "ContactSheet.h"

#include <functional>

namespace
{
// Wide enough for background.png at half scale: 1600 x 0.5 = 800, well inside the 1552 pixels
// between the margins.
constexpr int sheetWidth = 1600;
constexpr int margin = 24;
constexpr int gap = 14;
const juce::Colour sheetColour { 0xff101020 };
const juce::Colour cellColour { 0xff1a1a2e };
const juce::Colour inkColour { 0xfff1ffcc };
const juce::Colour quietInk { 0xff8c8ca8 };

/** Small pictures are enlarged more, so their pixels can be judged on the sheet. */
float scaleFor (const ArtFolder::Picture& picture)
{
    // The tests run in this order, so width wins first: background.png (1600 wide) gets 0.5,
    // modwheel (128 frames, 60 high) 2.0, auto_walk (195 high) 1.5, and test_tone (140 x 34) 3.0.
    if (picture.width >= 800)
        return 0.5f;
    if (picture.numFrames >= 128)
        return 2.0f;
    if (picture.height >= 100)
        return 1.5f;
    return 3.0f;
}
} // namespace

// Known counts get the index plus a state name; an index past the list gets just the index and a
// space, since StringArray gives an empty string out of range, and any other count gets the bare
// index.
juce::String ContactSheet::frameCaption (int frame, int numFrames)
{
    static const juce::StringArray six { "off", "on", "off pressed", "on pressed", "off hover", "on hover" };
    static const juce::StringArray three { "normal", "pressed", "hover" };
    static const juce::StringArray two { "normal", "lit" };

    switch (numFrames)
    {
        case 6:
            return juce::String (frame) + " " + six[frame];
        case 3:
            return juce::String (frame) + " " + three[frame];
        case 2:
            return juce::String (frame) + " " + two[frame];
        case 1:
            // An empty caption makes render skip the caption text for that cell.
            return {};
        default:
            return juce::String (frame);
    }
}

juce::Image ContactSheet::render (const ArtFolder& art)
{
    // The layout runs first and only records what to draw, so the image can be made exactly
    // as tall as the sheet turns out.
    std::vector<std::function<void (juce::Graphics&)>> drawing;
    int y = margin;

    drawing.push_back ([&art] (juce::Graphics& g) {
        g.setColour (inkColour);
        g.setFont (art.font (30.0f, 700));
        g.drawText ("Pitch Rover art set", margin, margin, sheetWidth - 2 * margin, 36, juce::Justification::centredLeft);
        g.setColour (quietInk);
        g.setFont (art.font (15.0f));
        g.drawText ("every picture, frame by frame, cut and drawn as the plug-in does; grey outlines mark each frame's bounds",
                    margin, margin + 36, sheetWidth - 2 * margin, 20, juce::Justification::centredLeft);
    });

    // Steps past the title (36) and the subtitle line (20), leaving 16 pixels before the first
    // heading.
    y += 72;

    for (const auto& picture : ArtFolder::pictures())
    {
        const auto scale = scaleFor (picture);
        // For example speed_8th, 34 x 23 at scale 3.0, gets a 102 x 69 cell.
        const auto cellWidth = juce::roundToInt ((float) picture.width * scale);
        const auto cellHeight = juce::roundToInt ((float) picture.height * scale);
        const auto captioned = picture.numFrames > 1 && picture.numFrames < 128;
        // Wheels get a 14-pixel index caption, 2- to 6-frame strips an 18-pixel state caption,
        // single pictures no caption row at all.
        const auto captionHeight = captioned ? 18 : (picture.numFrames >= 128 ? 14 : 0);
        const auto fileName = juce::String (picture.fileName);
        const auto isSvg = fileName.endsWithIgnoreCase (".svg");

        // Held by shared_ptr because std::function needs a copyable callable and a vector of
        // unique_ptr cannot be copied; every cell step of this picture shares the one loaded set.
        std::shared_ptr<std::vector<std::unique_ptr<juce::Drawable>>> frames;
        juce::Image image;

        if (isSvg)
            frames = std::make_shared<std::vector<std::unique_ptr<juce::Drawable>>> (art.loadFrames (fileName, picture.numFrames));
        else
            image = art.loadImage (fileName);

        // A PNG counts as one frame when it loaded and zero otherwise, so a missing background
        // shows up as a mismatch too.
        const auto found = isSvg ? (int) frames->size() : (image.isValid() ? 1 : 0);
        auto heading = fileName + "   " + juce::String (picture.numFrames) + (picture.numFrames == 1 ? " frame of " : " frames of ")
                       + juce::String (picture.width) + " x " + juce::String (picture.height)
                       + "   shown x" + juce::String (scale, 1);

        if (found != picture.numFrames)
            heading << "   MISSING FRAMES: " << found << " found";

        // y is captured by value here, freezing the heading at the current row while the cursor
        // keeps moving on.
        drawing.push_back ([&art, heading, y, ok = found == picture.numFrames] (juce::Graphics& g) {
            g.setColour (ok ? inkColour : juce::Colours::red);
            g.setFont (art.font (17.0f, 700));
            g.drawText (heading, margin, y, sheetWidth - 2 * margin, 22, juce::Justification::centredLeft);
        });

        y += 30;
        int x = margin;

        // At least one cell is laid out even when nothing loaded, so a missing picture still shows
        // an empty outlined cell.
        for (int frame = 0; frame < juce::jmax (1, found); ++frame)
        {
            // Wraps only when the cell is not already first in its row, so an over-wide cell sits
            // alone instead of wrapping forever. Wheel cells are 32 wide with a 6-pixel step, so
            // 41 fit per row and 128 frames take four rows.
            if (x + cellWidth > sheetWidth - margin && x > margin)
            {
                x = margin;
                y += cellHeight + captionHeight + gap;
            }

            const juce::Rectangle<int> cell (x, y, cellWidth, cellHeight);
            const auto caption = picture.numFrames >= 128 ? juce::String (frame) : frameCaption (frame, picture.numFrames);

            drawing.push_back ([&art, cell, frame, frames, image, scale, caption] (juce::Graphics& g) {
                g.setColour (cellColour);
                g.fillRect (cell);

                // The size check covers the placeholder cell laid out when no frame was found.
                if (frames != nullptr && frame < (int) frames->size())
                    (*frames)[(size_t) frame]->draw (g, 1.0f, juce::AffineTransform::scale (scale).translated (cell.getPosition().toFloat()));
                else if (image.isValid())
                    g.drawImage (image, cell.toFloat());

                g.setColour (juce::Colours::grey.withAlpha (0.6f));
                // Expanded by one pixel so the outline lies just outside the cell and never covers
                // the art's edge pixels.
                g.drawRect (cell.expanded (1), 1);

                if (caption.isNotEmpty())
                {
                    g.setColour (quietInk);
                    g.setFont (art.font (12.5f));
                    // At least 40 pixels wide so the index under a 32-pixel wheel cell is not
                    // squeezed; the caption may run into the gap beside the cell.
                    g.drawText (caption, cell.getX(), cell.getBottom() + 2, juce::jmax (cell.getWidth(), 40), 14,
                                juce::Justification::centredLeft, false);
                }
            });

            // Wheel frames are packed with a 6-pixel step so their long strips stay compact.
            x += cellWidth + (picture.numFrames >= 128 ? 6 : gap);
        }

        // After a picture's last row the cursor skips that row plus a double gap before the next
        // heading.
        y += cellHeight + captionHeight + 2 * gap;
    }

    // The height is known only now, after every row has been laid out.
    juce::Image sheet (juce::Image::ARGB, sheetWidth, y + margin, true);
    juce::Graphics g (sheet);
    g.fillAll (sheetColour);

    // Steps replay in recording order, so cell fills are painted over the background fill and
    // captions over nothing later.
    for (const auto& step : drawing)
        step (g);

    return sheet;
}
