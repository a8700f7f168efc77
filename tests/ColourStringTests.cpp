/*
 * Table-driven checks of two colour readers: parseHexColour, which takes hex text and a separate
 * element alpha, and parseThemeColour, which takes only rgba(...) text or a hash with six hex
 * digits. Each case names the rule it pins down, and SCOPED_TRACE prints that name when the case
 * fails. Both sides of each comparison are turned into padded hex text, so a mismatch prints as
 * two readable ARGB values.
 */
#include "ui/ColourStrings.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
// Pads to exactly eight digits so leading zero bytes stay visible: 0x002f2f2f prints as 0x002f2f2f
// and not 0x2f2f2f, which keeps a cleared alpha easy to spot.
std::string hex (juce::uint32 argb)
{
    return "0x" + juce::String::toHexString (argb).paddedLeft ('0', 8).toStdString();
}
} // namespace

// The expected alpha byte is the element alpha times 255, rounded to even on a half: 0.5 gives
// 127.5, expected as 0x80, and 0.35 gives 89.25, expected as 0x59.
TEST (ColourStrings, LayoutColoursReadHexAndApplyTheElementAlpha)
{
    struct Case
    {
        const char* name;
        const char* text;
        float alpha;
        juce::uint32 expected;
    };

    // clang-format off
    const Case cases[] = {
        { "six digits are opaque",                     "#f1ffcc",     1.0f,  0xfff1ffccu },
        { "half alpha rounds 127.5 to the even 128",   "#2f2f2f",     0.5f,  0x802f2f2fu },
        { "shadow alpha 0.7 rounds 178.5 to 178",      "#000000",     0.7f,  0xb2000000u },
        { "shadow alpha 0.35",                         "#000000",     0.35f, 0x59000000u },
        { "alpha 0 keeps the colour, clears alpha",    "#2f2f2f",     0.0f,  0x002f2f2fu },
        { "negative alpha reads as 0",                 "#2f2f2f",    -3.0f,  0x002f2f2fu },
        { "empty string at full alpha",                "",            1.0f,  0x00000000u },
        { "empty string at half alpha",                "",            0.5f,  0x00000000u },
        { "no hash is fine",                           "f1ffcc",      1.0f,  0xfff1ffccu },
        { "every leading hash is dropped",             "##f1ffcc",    1.0f,  0xfff1ffccu },
        { "non-hex characters are skipped",            "#f1 ff-cc",   1.0f,  0xfff1ffccu },
        { "eight digits keep their own alpha",         "#80112233",   1.0f,  0x80112233u },
        { "alpha above 1 keeps the parsed alpha",      "#80112233",   2.0f,  0x80112233u },
        { "alpha below 1 replaces an explicit alpha",  "#80112233",   0.5f,  0x80112233u },
        { "only the last eight digits count",          "#0102030405", 1.0f,  0x02030405u },
        { "three digits are not expanded",             "#abc",        1.0f,  0x000ffabcu },
        { "a lone hash is the ff put in front",        "#",           1.0f,  0x000000ffu },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // Every case fails at the same line of the loop, so the trace is the only way to tell
        // which one failed.
        SCOPED_TRACE (c.name);
        EXPECT_EQ (hex (parseHexColour (c.text, c.alpha).getARGB()), hex (c.expected));
    }
}

// A NaN alpha must leave the colour fully opaque, like an alpha of 1, and must not clear it the
// way 0 or a negative alpha does.
TEST (ColourStrings, LayoutColoursSurviveAlphaThatIsNotANumber)
{
    EXPECT_EQ (hex (parseHexColour ("#2f2f2f", std::numeric_limits<float>::quiet_NaN()).getARGB()), hex (0xff2f2f2fu));
}

TEST (ColourStrings, ThemeColoursAcceptOnlyRgbaAndSixDigitHex)
{
    struct Case
    {
        const char* name;
        const char* text;
        juce::uint32 expected;
    };

    // clang-format off
    const Case cases[] = {
        { "menu hover, alpha truncated to 0x59",        "rgba(0,122,255,0.35)",       0x59007affu },
        { "spaces around the parts",                    "rgba(100, 200, 255, 0.95)",  0xf264c8ffu },
        { "full alpha",                                 "rgba(1,2,3,1)",              0xff010203u },
        { "alpha 127.5 truncates to 127",               "rgba(0,0,0,0.5)",            0x7f000000u },
        { "alpha 254.7 truncates to 254",               "rgba(255,255,255,0.999)",    0xfeffffffu },
        { "components keep their low eight bits",       "rgba(300, -1, 0, 1)",        0xff2cff00u },
        { "alpha above 1 keeps its low eight bits",     "rgba(0,0,0,2)",              0xfe000000u },
        { "an alpha beyond int range reads as 0",       "rgba(0,0,0,1e30)",           0x00000000u },
        { "unreadable parts read as 0",                 "rgba(red,green,blue,half)",  0x00000000u },
        { "the last character is taken as the ')'",     "rgba(0,122,255,0.35",        0x4c007affu },
        { "three parts",                                "rgba(100, 200, 255)",        0x00000000u },
        { "five parts",                                 "rgba(1,2,3,0.5,9)",          0x00000000u },
        { "rgb without alpha",                          "rgb(100, 200, 255)",         0x00000000u },
        { "rgba is case-sensitive",                     "RGBA(0,122,255,0.35)",       0x00000000u },
        { "an rgba prefix with nothing after it",       "rgba(",                      0x00000000u },
        { "six-digit hex is opaque",                    "#007aff",                    0xff007affu },
        { "white",                                      "#ffffff",                    0xffffffffu },
        { "non-hex digits read as 0 but stay opaque",   "#gggggg",                    0xff000000u },
        { "three-digit hex",                            "#fff",                       0x00000000u },
        { "eight-digit hex",                            "#ff007aff",                  0x00000000u },
        { "hex without its hash",                       "007aff",                     0x00000000u },
        { "empty string",                               "",                           0x00000000u },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without the closing bracket the last character is dropped in its place, so "0.35" is
        // read as 0.3, and 0.3 times 255 is 76.5, cut to 0x4c.
        EXPECT_EQ (hex (parseThemeColour (c.text).getARGB()), hex (c.expected));
    }
}
