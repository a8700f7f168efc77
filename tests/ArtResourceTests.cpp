/*
 * Tests the UI art embedded in the binary: the size and frame layout of each SVG, that the frames
 * of a strip differ, that the wheel markers move with their value, and the size and opacity of the
 * background. It also checks that the embedded fonts load as the expected families. Files are
 * found by their original names in UIBinaryData and cut into frames with SvgFilmstrip::split(), as
 * the plug-in cuts them. The drawables are rendered at a fixed scale into transparent ARGB images
 * so that their pixels can be compared.
 */
#include "ui/SvgFilmstrip.h"

#include <UIBinaryData.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// One embedded SVG: its frame count and the size of a single frame. A strip stacks its frames
// vertically.
struct Picture
{
    const char* fileName;
    int numFrames;
    int width, height;
    // A single picture gets the frame checks once, as a whole document, instead of once per frame.
    bool nested;     // frames as nested <svg> elements; single pictures have none
    bool fillsFrame; // drawn stretched to fit its box, so its content must span the whole frame
};

// clang-format off
const Picture svgPictures[] = {
    { "walk_down.svg",                           1,  96,  19, false, false },
    { "walk_up.svg",                             1,  96,  19, false, false },
    { "anchor.svg",                              1,  30,  30, false, false },
    { "handle.svg",                              1,  14,  19, false, true  },
    { "transpose.svg",                           1, 223, 133, true,  false },
    { "modwheel.svg",                          128,  16,  60, true,  false },
    { "pitchwheel.svg",                        128,  16,  60, true,  false },
    { "synth_lead_mode.svg",                     6, 206, 154, true,  false },
    { "auto_walk.svg",                           6, 253, 195, true,  false },
    { "straight.svg",                            6,  64,  55, true,  false },
    { "dotted.svg",                              6,  64,  55, true,  false },
    { "triplet.svg",                             6,  64,  55, true,  false },
    { "speed_whole.svg",                         6,  34,  23, true,  false },
    { "speed_half.svg",                          6,  34,  23, true,  false },
    { "speed_quarter.svg",                       6,  34,  23, true,  false },
    { "speed_8th.svg",                           6,  34,  23, true,  false },
    { "speed_16th.svg",                          6,  34,  23, true,  false },
    { "speed_32nd.svg",                          6,  34,  23, true,  false },
    { "mw_to_vel.svg",                           6,  64,  27, true,  false },
    { "test_tone.svg",                           6, 140,  34, true,  false },
    { "transpose_dec.svg",                       3,  19,  23, true,  false },
    { "transpose_inc.svg",                       3,  19,  23, true,  false },
    { "pno_key_playable_active_white.svg",       2,  16,  70, true,  true  },
    { "pno_key_playable_inactive_white.svg",     2,  16,  70, true,  true  },
    { "pno_key_keysnap_active_white.svg",        2,  16,  70, true,  true  },
    { "pno_key_keysnap_inactive_white.svg",      2,  16,  70, true,  true  },
    { "pno_key_playable_active_black.svg",       2,  12,  47, true,  true  },
    { "pno_key_playable_inactive_black.svg",     2,  12,  47, true,  true  },
    { "pno_key_keysnap_active_black.svg",        2,  12,  47, true,  true  },
    { "pno_key_keysnap_inactive_black.svg",      2,  12,  47, true,  true  },
};
// clang-format on

juce::MemoryBlock embeddedFile (const char* fileName)
{
    // A linear search by original file name. An unknown name falls through to an empty block,
    // which the tests then catch as a failed parse, load or size check.
    for (int i = 0; i < UIBinaryData::namedResourceListSize; ++i)
    {
        if (std::strcmp (UIBinaryData::originalFilenames[i], fileName) == 0)
        {
            int size = 0;
            const auto* data = UIBinaryData::getNamedResource (UIBinaryData::namedResourceList[i], size);
            // A negative size reported by the lookup is clamped to an empty block.
            return { data, (size_t) juce::jmax (0, size) };
        }
    }

    return {};
}

std::unique_ptr<juce::XmlElement> parseSvg (const char* fileName)
{
    // The parse returns null on text that is not XML, which the assertion that follows catches.
    return juce::XmlDocument::parse (embeddedFile (fileName).toString());
}

/** The frames of a strip as the plug-in cuts them. */
std::vector<std::unique_ptr<juce::Drawable>> allFrames (const char* fileName, int numFrames)
{
    return SvgFilmstrip::split (embeddedFile (fileName).toString(), numFrames);
}

juce::Image render (const juce::Drawable& drawable, int width, int height, float scale)
{
    // The image size is the layout size times scale, rounded; 16 by 60 at scale 4 gives 64 by 240.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    drawable.draw (g, 1.0f, juce::AffineTransform::scale (scale));
    return image;
}

// Compares every pixel over a's size, so both images are expected to match in size; render() gives
// that for one picture at one scale.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace

TEST (ArtResources, EverySvgPictureHasItsSizeAndFrameStructure)
{
    for (const auto& picture : svgPictures)
    {
        SCOPED_TRACE (picture.fileName);
        const auto root = parseSvg (picture.fileName);
        ASSERT_NE (root, nullptr);
        EXPECT_TRUE (root->hasTagName ("svg"));
        EXPECT_EQ (root->getDoubleAttribute ("width"), picture.width);
        // The whole document is one frame wide and all frames tall; modwheel's 128 frames of
        // height 60 give 7680.
        EXPECT_EQ (root->getDoubleAttribute ("height"), picture.numFrames * picture.height);

        const auto frames = SvgFilmstrip::getNestedFrames (*root);
        // A nested strip must have exactly numFrames nested svg elements, and a single picture
        // none.
        ASSERT_EQ (frames.size(), picture.nested ? picture.numFrames : 0);
        const auto drawables = allFrames (picture.fileName, frames.size());

        const juce::Rectangle<float> frameArea ((float) picture.width, (float) picture.height);
        const auto expectedViewBox = "0 0 " + juce::String (picture.width) + " " + juce::String (picture.height);

        auto checkDrawable = [&frameArea, &picture] (const juce::Drawable* drawable) {
            ASSERT_NE (drawable, nullptr);
            const auto drawn = drawable->getDrawableBounds();
            EXPECT_FALSE (drawn.isEmpty());
            // The small margin allows for rounding in the drawable's bounds.
            EXPECT_TRUE (frameArea.expanded (0.01f).contains (drawn)) << "art reaches outside its frame: " << drawn.toString();

            if (picture.fillsFrame)
            {
                // Art that is stretched to its box must reach within 0.3 of every edge of the
                // frame, or stretching would scale it unevenly.
                EXPECT_TRUE (drawn.expanded (0.3f).contains (frameArea)) << "art stretched to its box would be distorted: " << drawn.toString();
            }
        };

        if (! picture.nested)
            checkDrawable (juce::Drawable::createFromSVG (*root).get());

        for (int i = 0; i < frames.size(); ++i)
        {
            SCOPED_TRACE ("frame " + std::to_string (i));
            EXPECT_EQ (frames[i]->getDoubleAttribute ("width"), picture.width);
            EXPECT_EQ (frames[i]->getDoubleAttribute ("height"), picture.height);
            // Each frame's viewBox must map its content to its own width and height at a 1:1
            // scale.
            EXPECT_EQ (frames[i]->getStringAttribute ("viewBox"), expectedViewBox);
            ASSERT_LT ((size_t) i, drawables.size());
            checkDrawable (drawables[(size_t) i].get());
        }
    }
}

TEST (ArtResources, EveryFrameOfAStripShowsADifferentState)
{
    for (const auto& picture : svgPictures)
    {
        // A single picture has no states to compare.
        if (picture.numFrames < 2)
            continue;

        SCOPED_TRACE (picture.fileName);
        const auto drawables = allFrames (picture.fileName, picture.numFrames);
        ASSERT_EQ ((int) drawables.size(), picture.numFrames);

        std::vector<juce::Image> images;

        for (const auto& drawable : drawables)
            images.push_back (render (*drawable, picture.width, picture.height, 2.0f));

        // Button states must all differ; a wheel must move between neighbouring positions.
        for (size_t i = 1; i < images.size(); ++i)
            for (size_t j = picture.numFrames >= 128 ? i - 1 : 0; j < i; ++j)
                EXPECT_FALSE (samePixels (images[i], images[j])) << "frames " << j << " and " << i << " look the same";
    }
}

TEST (ArtResources, WheelMarkersFollowTheirValue)
{
    // Rows of the wheel's centre column that show the marker colour; their mean is the marker.
    auto markerRow = [] (const juce::Image& image, bool isMarker (juce::Colour)) {
        double sum = 0.0;
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            if (isMarker (image.getPixelAt (image.getWidth() / 2, y)))
            {
                sum += y;
                ++count;
            }
        }

        // The mean of the matching rows, divided by 4 to undo the scale-4 render, in layout rows;
        // -1 means no pixel matched.
        return count > 0 ? sum / count / 4.0 : -1.0;
    };

    struct Case
    {
        const char* fileName;
        bool (*isMarker) (juce::Colour);
        // Given in layout rows of the 60-row frame.
        double restingRow; // where the wheel rests: the bottom for the mod wheel, the middle for the pitch wheel
        // The frame that shows the wheel at rest: 0 for the mod wheel and 64, the middle of 128,
        // for the pitch wheel.
        int restingFrame;
    };

    // clang-format off
    const Case cases[] = {
        { "modwheel.svg",   [] (juce::Colour c) { return c.getBlue() > c.getRed() + 60; },   54.0,  0 },
        { "pitchwheel.svg", [] (juce::Colour c) { return c.getGreen() > 110 && c.getGreen() > c.getBlue() + 15; }, 30.0, 64 },
    };
    // clang-format on

    for (const auto& wheelCase : cases)
    {
        SCOPED_TRACE (wheelCase.fileName);
        const auto drawables = allFrames (wheelCase.fileName, 128);
        ASSERT_EQ (drawables.size(), 128u);

        // Starts below any possible row, so the first sampled frame always passes.
        double previousRow = 1000.0;

        // Samples frames 0, 9, …, 126, which are 15 frames, and each must show its marker higher,
        // at a smaller row, than the last.
        for (int frame = 0; frame < 128; frame += 9)
        {
            const auto row = markerRow (render (*drawables[(size_t) frame], 16, 60, 4.0f), wheelCase.isMarker);
            ASSERT_GE (row, 0.0) << "no marker in frame " << frame;
            EXPECT_LT (row, previousRow) << "the marker must rise with the value, frame " << frame;
            previousRow = row;
        }

        const auto restingRow = markerRow (render (*drawables[(size_t) wheelCase.restingFrame], 16, 60, 4.0f), wheelCase.isMarker);
        // The resting marker must lie within 5 layout rows of where the wheel rests.
        EXPECT_NEAR (restingRow, wheelCase.restingRow, 5.0);
    }
}

TEST (ArtResources, BackgroundCoversTheWindowAtTwiceTheLayoutSize)
{
    const auto data = embeddedFile ("background.png");
    const auto image = juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());

    ASSERT_TRUE (image.isValid());
    // 1600 by 828 is twice an 800 by 414 layout, and (800, 414) below is its centre.
    EXPECT_EQ (image.getWidth(), 1600);
    EXPECT_EQ (image.getHeight(), 828);

    // The four corners and the centre must be fully opaque, so the window is covered with no gaps.
    for (auto corner : { juce::Point<int> (0, 0), { 1599, 0 }, { 0, 827 }, { 1599, 827 }, { 800, 414 } })
        EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 255) << corner.toString();
}

TEST (ArtResources, EmbeddedFontsLoadAsTheirFamilies)
{
    struct Case
    {
        const char* fileName;
        const char* family;
        const char* style;
    };

    // clang-format off
    const Case cases[] = {
        { "DMSans-VariableFont_opsz,wght.ttf",        "DM Sans", "Regular" },
        { "DMSans-Bold.ttf",                          "DM Sans", "Bold" },
        { "DMSans-Italic-VariableFont_opsz,wght.ttf", "DM Sans", "Italic" },
        { "Roboto-VariableFont_wdth,wght.ttf",        "Roboto",  "Regular" },
    };
    // clang-format on

    for (const auto& fontCase : cases)
    {
        SCOPED_TRACE (fontCase.fileName);
        const auto data = embeddedFile (fontCase.fileName);
        ASSERT_GT (data.getSize(), 0u);

        // Loads the face from the embedded bytes; null means the data is not a usable font.
        const auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), fontCase.family);
        EXPECT_EQ (typeface->getStyle(), fontCase.style);

        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        // "R" must map to exactly one glyph, and that glyph must have an outline that is not
        // empty.
        typeface->getGlyphPositions ("R", glyphs, offsets);
        ASSERT_EQ (glyphs.size(), 1);

        juce::Path outline;
        EXPECT_TRUE (typeface->getOutlineForGlyph (glyphs[0], outline) && ! outline.isEmpty()) << "the face has no glyph for R";
    }
}
