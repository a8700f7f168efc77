/*
 * Reads the art set from a folder on disk: pictures come back as images, as SVG text, or as SVG
 * strips cut into frames by SvgFilmstrip::split. The constructor loads two typefaces once from
 * font files in the same folder, and font() picks one of them by weight, falling back to the
 * default font when a file could not be read. pictures() is a fixed table of file names, frame
 * counts and frame sizes that the contact sheet walks in order.
 */
#include "ArtFolder.h"

#include "ui/SvgFilmstrip.h"

namespace
{
// Gives null when the file is missing, unreadable or empty, so a lost font leaves its member null
// instead of failing the constructor; font() checks for that.
juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data) || data.isEmpty())
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}
} // namespace

ArtFolder::ArtFolder (const juce::File& resourcesFolder)
    : folder (resourcesFolder),
      regular (loadTypeface (resourcesFolder.getChildFile ("DMSans-VariableFont_opsz,wght.ttf"))),
      bold (loadTypeface (resourcesFolder.getChildFile ("DMSans-Bold.ttf")))
{
}

const std::vector<ArtFolder::Picture>& ArtFolder::pictures()
{
    // Function-local static, built on the first call and shared for the rest of the run; the order
    // here is the order the sheet draws them in, and the 128-frame wheels are laid out differently
    // by the contact sheet.
    static const std::vector<Picture> list {
        { "background.png", 1, 1600, 828 },
        { "synth_lead_mode.svg", 6, 206, 154 },
        { "auto_walk.svg", 6, 253, 195 },
        { "transpose.svg", 1, 223, 133 },
        { "test_tone.svg", 6, 140, 34 },
        { "mw_to_vel.svg", 6, 64, 27 },
        { "straight.svg", 6, 64, 55 },
        { "dotted.svg", 6, 64, 55 },
        { "triplet.svg", 6, 64, 55 },
        { "speed_whole.svg", 6, 34, 23 },
        { "speed_half.svg", 6, 34, 23 },
        { "speed_quarter.svg", 6, 34, 23 },
        { "speed_8th.svg", 6, 34, 23 },
        { "speed_16th.svg", 6, 34, 23 },
        { "speed_32nd.svg", 6, 34, 23 },
        { "transpose_dec.svg", 3, 19, 23 },
        { "transpose_inc.svg", 3, 19, 23 },
        { "walk_down.svg", 1, 96, 19 },
        { "walk_up.svg", 1, 96, 19 },
        { "anchor.svg", 1, 30, 30 },
        { "handle.svg", 1, 14, 19 },
        { "pno_key_playable_active_white.svg", 2, 16, 70 },
        { "pno_key_playable_inactive_white.svg", 2, 16, 70 },
        { "pno_key_keysnap_active_white.svg", 2, 16, 70 },
        { "pno_key_keysnap_inactive_white.svg", 2, 16, 70 },
        { "pno_key_playable_active_black.svg", 2, 12, 47 },
        { "pno_key_playable_inactive_black.svg", 2, 12, 47 },
        { "pno_key_keysnap_active_black.svg", 2, 12, 47 },
        { "pno_key_keysnap_inactive_black.svg", 2, 12, 47 },
        { "modwheel.svg", 128, 16, 60 },
        { "pitchwheel.svg", 128, 16, 60 },
    };

    return list;
}

std::vector<std::unique_ptr<juce::Drawable>> ArtFolder::loadFrames (const juce::String& fileName, int numFrames) const
{
    // A missing or unreadable file reaches split as an empty string, so the caller gets whatever
    // split returns for text it cannot parse.
    return SvgFilmstrip::split (loadText (fileName), numFrames);
}

juce::Image ArtFolder::loadImage (const juce::String& fileName) const
{
    // A missing or unknown file gives an invalid Image, which callers test with isValid.
    return juce::ImageFileFormat::loadFrom (folder.getChildFile (fileName));
}

juce::String ArtFolder::loadText (const juce::String& fileName) const
{
    return folder.getChildFile (fileName).loadFileAsString();
}

juce::Font ArtFolder::font (float height, int weight) const
{
    // Any weight of 700 or more takes the bold face, so 400 and 600 both get the regular one.
    const auto& typeface = weight >= 700 ? bold : regular;
    return typeface != nullptr ? juce::Font (typeface).withHeight (height) : juce::Font (height);
}
