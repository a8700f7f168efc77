/*
 * Checks the embedded layout JSON itself, without the renderer: the design size, each element's
 * place in the tree, bounds, frame count, picture and text, the text styles, which elements have
 * shadows, blur and dynamic text, and the grid of keyboard keys. The LayoutFile fixture parses the
 * file for each test, flattens the tree into placed in file order with each element's parent name,
 * and keeps the keyboard's children apart in keys. Numbers are compared exactly as exported,
 * except key positions computed from the octave origins, which allow a small tolerance.
 */
#include "ui/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Every x written as .857 in the design is this fraction in the exported file.
constexpr double designSevenths = 0.857177734375;

// Expected contents of an element's text object; an empty letterSpacing means the property must be
// absent.
struct TextStyle
{
    const char* family;
    double size;
    int weight;
    const char* colour;
    std::optional<double> letterSpacing;
    const char* align;
    double x, y, width, height;
};

// Shared by the six speed buttons; speedLabel and stepLabel avoid repeating identical rows.
const TextStyle speedLabel { "DM Sans", 11, 700, "#f1ffcc", {}, "CENTER", 0, 5, 34, 14 };
const TextStyle stepLabel { "DM Sans", 20, 400, "#2f2f2f", {}, "LEFT", 4.4287109375, 4, 11, 14 };

void expectTextStyle (const juce::var& text, const TextStyle& style)
{
    ASSERT_TRUE (text.isObject());
    EXPECT_EQ (text["fontFamily"].toString(), style.family);
    EXPECT_EQ ((double) text["fontSize"], style.size);
    EXPECT_EQ ((int) text["fontWeight"], style.weight);
    // fontStyle follows the weight: Bold from 700 up, Regular below.
    EXPECT_EQ (text["fontStyle"].toString(), style.weight >= 700 ? "Bold" : "Regular");
    EXPECT_EQ (text["color"].toString(), style.colour);
    EXPECT_EQ (text["textAlignHorizontal"].toString(), style.align);

    if (style.letterSpacing.has_value())
        EXPECT_EQ ((double) text["letterSpacing"], *style.letterSpacing);
    else
        EXPECT_FALSE (text.hasProperty ("letterSpacing"));

    EXPECT_EQ ((double) text["x"], style.x);
    EXPECT_EQ ((double) text["y"], style.y);
    EXPECT_EQ ((double) text["width"], style.width);
    EXPECT_EQ ((double) text["height"], style.height);
}

// Every shadow in the file is black with no x offset and no spread; only alpha, blur and y offset
// vary.
void expectShadow (const juce::var& shadow, double alpha, int blur, int offsetY)
{
    ASSERT_TRUE (shadow.isObject());
    EXPECT_EQ (shadow["color"].toString(), "#000000");
    EXPECT_EQ ((double) shadow["alpha"], alpha);
    EXPECT_EQ ((int) shadow["blur"], blur);
    EXPECT_EQ ((int) shadow["offsetX"], 0);
    EXPECT_EQ ((int) shadow["offsetY"], offsetY);
    EXPECT_EQ ((int) shadow["spread"], 0);
}

// One flattened element with the name of the element it sits in, or root for top-level ones.
struct PlacedElement
{
    juce::var element;
    juce::String parent;
};

// Every element except the keyboard's keys, in file order, with the name of its parent.
void collectElements (const juce::var& elements, const juce::String& parent, std::vector<PlacedElement>& result)
{
    // A void or non-array value adds nothing, which ends the recursion at elements without
    // children.
    if (const auto* array = elements.getArray())
    {
        for (const auto& element : *array)
        {
            result.push_back ({ element, parent });

            // The keyboard itself is listed, but its keys are not walked, so they stay out of
            // placed.
            if (element["name"].toString() != "keyboard")
                collectElements (element["children"], element["name"].toString(), result);
        }
    }
}
} // namespace

class LayoutFile : public ::testing::Test
{
protected:
    LayoutFile()
    {
        int size = 0;

        // If the resource is missing, layout stays void, placed stays empty and the tests fail on
        // their checks without crashing.
        if (const auto* data = EmbeddedResources::getResourceByFileName ("figma-elements.json", size))
            layout = juce::JSON::parse (juce::String::fromUTF8 (data, size));

        collectElements (layout["elements"], "root", placed);

        // keys is taken from the keyboard's entry; it stays void if there is no keyboard.
        for (const auto& entry : placed)
            if (entry.element["name"].toString() == "keyboard")
                keys = entry.element["children"];
    }

    // Returns the first element with that name, as a pointer into placed that stays valid while
    // placed is not changed.
    const PlacedElement* find (const juce::String& name) const
    {
        for (const auto& entry : placed)
            if (entry.element["name"].toString() == name)
                return &entry;

        return nullptr;
    }

    juce::var layout;
    std::vector<PlacedElement> placed;
    juce::var keys;
};

TEST_F (LayoutFile, DescribesTheDesignAndTwentyTwoTopLevelElements)
{
    ASSERT_TRUE (layout.isObject());
    EXPECT_EQ ((int) layout["width"], 800);
    EXPECT_EQ ((int) layout["height"], 414);
    ASSERT_TRUE (layout["elements"].isArray());
    // The 22 entries at the top level, matching the root's child count in the renderer tests.
    EXPECT_EQ (layout["elements"].size(), 22);
}

TEST_F (LayoutFile, ElementsComeInFileOrderWithTheirParentsBoundsFramesPicturesAndTexts)
{
    struct Expected
    {
        const char* name;
        const char* parent;
        double x, y, width, height;
        int frames;
        const char* picture;
        const char* text;
    };

    // clang-format off
    const Expected expected[] = {
        { "background",       "root",       0,                    0,   800, 414, 1,   "background.png",      "PITCH ROVER" },
        { "walk_down",        "background", 292,                  385, 96,  19,  3,   "walk_down.svg",       "WALK DOWN" },
        { "walk_up",          "background", 414,                  385, 96,  19,  3,   "walk_up.svg",         "WALK UP" },
        { "keyboard",         "root",       63,                   304, 715, 74,  1,   "",                    "" },
        { "modwheel",         "root",       35,                   313, 16,  60,  128, "modwheel.svg",        "" },
        { "pitchwheel",       "root",       15,                   313, 16,  60,  128, "pitchwheel.svg",      "" },
        { "synth_lead_mode",  "root",       31,                   72,  206, 154, 6,   "synth_lead_mode.svg", "Synth Lead Mode" },
        { "auto_walk",        "root",       265,                  72,  253, 195, 6,   "auto_walk.svg",       "Auto Walk" },
        { "straight",         "root",       290 + designSevenths, 199, 64,  55,  6,   "straight.svg",        "STRAIGHT" },
        { "dotted",           "root",       358 + designSevenths, 199, 64,  55,  6,   "dotted.svg",          "DOTTED" },
        { "triplet",          "root",       426 + designSevenths, 199, 64,  55,  6,   "triplet.svg",         "TRIPLET" },
        { "speed_32nd",       "root",       465 + designSevenths, 164, 34,  23,  6,   "speed_32nd.svg",      "1/32" },
        { "speed_16th",       "root",       428 + designSevenths, 164, 34,  23,  6,   "speed_16th.svg",      "1/16" },
        { "speed_8th",        "root",       391 + designSevenths, 164, 34,  23,  6,   "speed_8th.svg",       "1/8" },
        { "speed_quarter",    "root",       354 + designSevenths, 164, 34,  23,  6,   "speed_quarter.svg",   "1/4" },
        { "speed_half",       "root",       317 + designSevenths, 164, 34,  23,  6,   "speed_half.svg",      "1/2" },
        { "speed_whole",      "root",       280 + designSevenths, 164, 34,  23,  6,   "speed_whole.svg",     "1/1" },
        { "mw_to_vel",        "root",       281,                  84,  64,  27,  6,   "mw_to_vel.svg",       "VEL" },
        { "transpose",        "root",       546,                  72,  223, 133, 1,   "transpose.svg",       "Transpose" },
        { "transpose_dec",    "root",       662,                  88,  19,  23,  3,   "transpose_dec.svg",   "-" },
        { "transpose_slider", "root",       682,                  88,  41,  23,  1,   "",                    "0" },
        { "transpose_inc",    "root",       724,                  88,  19,  23,  3,   "transpose_inc.svg",   "+" },
        { "title",            "root",       287,                  22,  227, 27,  1,   "",                    "" },
        { "test_tone",        "root",       29,                   20,  140, 34,  6,   "test_tone.svg",       "Test Tone" },
    };
    // clang-format on

    ASSERT_EQ (placed.size(), std::size (expected));

    // placed must match the table row by row, so an element moved in the file fails even if its
    // values are right.
    for (size_t i = 0; i < placed.size(); ++i)
    {
        const auto& e = expected[i];
        const auto& element = placed[i].element;
        SCOPED_TRACE (e.name);

        EXPECT_EQ (element["name"].toString(), e.name);
        EXPECT_EQ (placed[i].parent, e.parent);
        // Compared exactly, as the table holds the exported values, fractions included.
        EXPECT_EQ ((double) element["x"], e.x);
        EXPECT_EQ ((double) element["y"], e.y);
        EXPECT_EQ ((double) element["width"], e.width);
        EXPECT_EQ ((double) element["height"], e.height);
        EXPECT_EQ ((int) element["numFrames"], e.frames);
        EXPECT_EQ (element["imgFile"].toString(), e.picture);
        EXPECT_EQ (element["textContent"].toString(), e.text);
    }
}

TEST_F (LayoutFile, TextStylesMatchTheDesign)
{
    struct Expected
    {
        const char* name;
        TextStyle style;
    };

    // clang-format off
    const Expected expected[] = {
        { "background",       { "DM Sans", 37.13999938964844, 700, "#f1ffcc", -8, "LEFT", 285, 11.714284896850586, 230, 48 } },
        { "walk_down",        { "DM Sans", 10, 700, "#f1ffcc", {}, "LEFT", 23, 6, 64, 7 } },
        { "walk_up",          { "DM Sans", 10, 700, "#f1ffcc", {}, "LEFT", 19, 6, 45, 7 } },
        { "synth_lead_mode",  { "DM Sans", 15, 700, "#f1ffcc", -4, "CENTER", 20, 20, 166, 20 } },
        { "auto_walk",        { "DM Sans", 15, 700, "#f1ffcc", -4, "CENTER", 20, 16, 213, 20 } },
        { "straight",         { "Roboto", 10, 700, "#f1ffcc", {}, "LEFT", 8, 38, 49, 12 } },
        { "dotted",           { "Roboto", 10, 700, "#f1ffcc", {}, "LEFT", 13, 38, 38, 12 } },
        { "triplet",          { "Roboto", 10, 700, "#f1ffcc", {}, "LEFT", 12, 38, 40, 12 } },
        { "speed_32nd",       speedLabel },
        { "speed_16th",       speedLabel },
        { "speed_8th",        speedLabel },
        { "speed_quarter",    speedLabel },
        { "speed_half",       speedLabel },
        { "speed_whole",      speedLabel },
        { "mw_to_vel",        { "Roboto", 10, 700, "#f1ffcc", {}, "LEFT", 41, 8, 18, 12 } },
        { "transpose",        { "DM Sans", 15, 700, "#f1ffcc", -4, "LEFT", 20, 18, 183, 20 } },
        { "transpose_dec",    stepLabel },
        { "transpose_slider", { "DM Sans", 13, 700, "#2f2f2f", {}, "CENTER", 0, 7, 41, 9 } },
        { "transpose_inc",    stepLabel },
        { "test_tone",        { "DM Sans", 13.714284896850586, 700, "#f1ffcc", -4, "CENTER", 41, 12, 60, 10 } },
    };
    // clang-format on

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.name);
        const auto* entry = find (e.name);
        ASSERT_NE (entry, nullptr);
        expectTextStyle (entry->element["text"], e.style);
    }

    // These four elements must have no text object at all.
    for (const char* name : { "keyboard", "modwheel", "pitchwheel", "title" })
    {
        SCOPED_TRACE (name);
        ASSERT_NE (find (name), nullptr);
        EXPECT_FALSE (find (name)->element.hasProperty ("text"));
    }
}

TEST_F (LayoutFile, OnlyThePanelsCastShadowsAndBlurWhatLiesBehind)
{
    // The only elements with a shadow and background blur; every other element must have neither.
    const juce::StringArray panels { "synth_lead_mode", "auto_walk", "transpose" };

    for (const auto& entry : placed)
    {
        const auto& element = entry.element;
        const auto name = element["name"].toString();
        SCOPED_TRACE (name.toStdString());

        if (panels.contains (name))
        {
            expectShadow (element["shadow"], 0.7, 32, 0);
            EXPECT_EQ ((double) element["backgroundBlur"], 4.0);
        }
        else
        {
            EXPECT_FALSE (element.hasProperty ("shadow"));
            EXPECT_FALSE (element.hasProperty ("backgroundBlur"));
        }

        EXPECT_FALSE (element.hasProperty ("innerShadow"));
        // isBg is true only on background and false or absent everywhere else.
        EXPECT_EQ ((bool) element["isBg"], name == "background");
    }
}

TEST_F (LayoutFile, TransposeReadoutIsDynamicTextOnAFilledBox)
{
    for (const auto& entry : placed)
    {
        const auto& element = entry.element;
        const bool isReadout = element["name"].toString() == "transpose_slider";
        SCOPED_TRACE (element["name"].toString().toStdString());

        // Keys are not in placed, so the white keys' dynamicText does not count against this
        // check.
        EXPECT_EQ ((bool) element["dynamicText"], isReadout);
        EXPECT_EQ ((bool) element["vector"], isReadout);
        EXPECT_EQ (element.hasProperty ("visuals"), isReadout);
    }

    const auto* readout = find ("transpose_slider");
    ASSERT_NE (readout, nullptr);
    const auto visuals = readout->element["visuals"];
    ASSERT_TRUE (visuals.isObject());
    EXPECT_EQ (visuals["bg"].toString(), "#f1ffcc");
    EXPECT_EQ (visuals["color"].toString(), "#2f2f2f");
    EXPECT_EQ ((double) visuals["fontSize"], 13.0);
    EXPECT_EQ (visuals["fontFamily"].toString(), "DM Sans");
    EXPECT_EQ ((int) visuals["fontWeight"], 700);
    EXPECT_EQ (visuals["textAlignHorizontal"].toString(), "CENTER");
    // Exactly the six properties checked above, with nothing else.
    EXPECT_EQ (visuals.getDynamicObject()->getProperties().size(), 6);
}

//==============================================================================
namespace
{
// Within an octave: white key 0 is c, black key 0 is csharp.
const char* const whiteKeyNames[] = { "c", "d", "e", "f", "g", "a", "b" };
const char* const blackKeyNames[] = { "csharp", "dsharp", "fsharp", "gsharp", "asharp" };

// The x of each octave's c key within the keyboard, for octaves 0 to 5.
const double octaveOrigins[] = { 0, 119.18856811523438, 238.37713623046875, 357.5657043457031, 476.7542724609375, 595.94287109375 };
// The distance between neighbouring white keys, used to compute white key positions within a
// tolerance.
constexpr double whiteKeyStep = 17.03143;
// Each black key's x relative to its octave origin, csharp to asharp.
const double blackKeyOffsets[] = { 10.349998474121094, 27.790000915527344, 61.589996337890625, 78.69000244140625, 95.88999938964844 };

// The label style of the white keys; its width of 0 is replaced for the c keys.
const TextStyle keyLabel { "DM Sans", 10.406142234802246, 700, "#000000", 8, "LEFT", 4, 53.018890380859375, 0, 14 };
// The width of the c key's label in each octave, 0 to 5.
const double octaveLabelWidths[] = { 8, 4, 7, 7, 7, 7 };

// Position of name in the list, or -1 when it is not there.
template <size_t numNames>
int indexOf (const char* const (&names)[numNames], const juce::String& name)
{
    for (size_t i = 0; i < numNames; ++i)
        if (name == names[i])
            return (int) i;

    return -1;
}
} // namespace

TEST_F (LayoutFile, KeysRunFromTheTopOctaveDownWithBlackKeysAfterTheirWhiteKeys)
{
    std::vector<std::string> expected;

    // Octave 5 down to 0; within each, the white keys from b down to c, then the black keys from
    // asharp down to csharp.
    for (int octave = 5; octave >= 0; --octave)
    {
        for (int i = 6; i >= 0; --i)
            expected.push_back (whiteKeyNames[i] + std::to_string (octave));

        for (int i = 4; i >= 0; --i)
            expected.push_back (blackKeyNames[i] + std::to_string (octave));
    }

    std::vector<std::string> actual;

    if (const auto* array = keys.getArray())
        for (const auto& key : *array)
            actual.push_back (key["name"].toString().toStdString());

    ASSERT_EQ (actual.size(), 72u);
    EXPECT_EQ (actual, expected);
    EXPECT_EQ (actual.front(), "b5");
    // Index 7 follows the seven white keys of octave 5, so it is the first black key.
    EXPECT_EQ (actual[7], "asharp5");
    // Index 12 follows octave 5's twelve keys, starting octave 4.
    EXPECT_EQ (actual[12], "b4");
    EXPECT_EQ (actual.back(), "csharp0");
}

TEST_F (LayoutFile, KeysSitOnTheKeyboardGridWithTheirPicturesLabelsAndShadows)
{
    ASSERT_TRUE (keys.isArray());
    ASSERT_EQ (keys.size(), 72);

    for (const auto& key : *keys.getArray())
    {
        const auto name = key["name"].toString();
        SCOPED_TRACE (name.toStdString());

        // The last character is the octave digit; anything outside 0 to 5 fails here.
        const int octave = (int) name.getLastCharacter() - '0';
        ASSERT_TRUE (octave >= 0 && octave <= 5);

        // Dropping the digit leaves the letter, such as csharp or c, which matches exactly one of
        // the two lists.
        const auto letter = name.dropLastCharacters (1);
        const auto whiteIndex = indexOf (whiteKeyNames, letter);
        const auto blackIndex = indexOf (blackKeyNames, letter);
        ASSERT_TRUE (whiteIndex >= 0 || blackIndex >= 0);

        EXPECT_EQ ((int) key["numFrames"], 2);
        EXPECT_FALSE (key.hasProperty ("children"));

        if (whiteIndex >= 0)
        {
            // White key x is origin plus index times the step: e1 is 119.18857 + 2 × 17.03143 =
            // 153.25143, within 1e-4.
            EXPECT_NEAR ((double) key["x"], octaveOrigins[octave] + whiteIndex * whiteKeyStep, 1.0e-4);
            EXPECT_EQ ((double) key["y"], 4.0);
            EXPECT_EQ ((double) key["width"], 16.0);
            EXPECT_EQ ((double) key["height"], 70.0);
            EXPECT_EQ (key["imgFile"].toString(), "pno_key_playable_active_white.svg");
            EXPECT_TRUE ((bool) key["dynamicText"]);
            EXPECT_FALSE (key.hasProperty ("shadow"));

            // Only c keys show text, their octave number; the other white keys carry empty text
            // but still have a text object.
            const bool isC = whiteIndex == 0;
            auto label = keyLabel;
            label.width = isC ? octaveLabelWidths[octave] : 0.0;

            ASSERT_TRUE (key.hasProperty ("textContent"));
            EXPECT_EQ (key["textContent"].toString(), isC ? juce::String (octave) : juce::String());
            expectTextStyle (key["text"], label);
        }
        else
        {
            // Black key x is origin plus its offset: csharp1 is 119.18857 + 10.35 = 129.53857.
            EXPECT_NEAR ((double) key["x"], octaveOrigins[octave] + blackKeyOffsets[blackIndex], 1.0e-4);
            EXPECT_EQ ((double) key["y"], 0.871429443359375);
            EXPECT_EQ ((double) key["width"], 12.0);
            EXPECT_EQ ((double) key["height"], 47.0);
            EXPECT_EQ (key["imgFile"].toString(), "pno_key_playable_active_black.svg");
            EXPECT_FALSE (key.hasProperty ("textContent"));
            EXPECT_FALSE (key.hasProperty ("text"));
            EXPECT_FALSE ((bool) key["dynamicText"]);
            expectShadow (key["shadow"], 0.35, 10, 4);
        }
    }
}

TEST_F (LayoutFile, KeysCarryTheExportedPositionsExactly)
{
    struct Expected
    {
        const char* name;
        double x;
    };

    // The octave origins and octave 0's black keys as the design tool wrote them, and two keys
    // derived from them.
    // clang-format off
    const Expected expected[] = {
        { "c0", 0 },
        { "c1", 119.18856811523438 },
        { "c2", 238.37713623046875 },
        { "c3", 357.5657043457031 },
        { "c4", 476.7542724609375 },
        { "c5", 595.94287109375 },
        { "csharp0", 10.349998474121094 },
        { "dsharp0", 27.790000915527344 },
        { "fsharp0", 61.589996337890625 },
        { "gsharp0", 78.69000244140625 },
        { "asharp0", 95.88999938964844 },
        { "csharp1", 129.53857421875 },
        { "b5", 698.1314697265625 },
    };
    // clang-format on

    ASSERT_TRUE (keys.isArray());

    // b5 is derived as 595.94287 + 6 × 17.03143 = 698.13145; here it must equal the exported value
    // exactly.
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.name);
        bool found = false;

        // Scans every key, so a name that appeared twice would be checked for both.
        for (const auto& key : *keys.getArray())
        {
            if (key["name"].toString() == e.name)
            {
                EXPECT_EQ ((double) key["x"], e.x);
                found = true;
            }
        }

        // A name missing from the keyboard fails here instead of passing silently.
        EXPECT_TRUE (found);
    }
}
