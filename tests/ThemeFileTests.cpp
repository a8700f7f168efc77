/*
 * Checks the theme file built into the program as an embedded resource. Each test loads
 * "theme.json" afresh and parses it as JSON, then checks it in one of three ways: values at dotted
 * paths compared as JSON text, menu colour strings read through parseThemeColour and compared as
 * ARGB numbers, or a missing font entry that must read as zero. If the resource cannot be found,
 * each test stops at its isObject assertion.
 */
#include "ui/ColourStrings.h"
#include "ui/EmbeddedResources.h"

#include <gtest/gtest.h>

namespace
{
// Decodes exactly size bytes of the embedded data as UTF-8 and parses them. The lookup reports the
// resource's length through size.
juce::var loadTheme()
{
    int size = 0;

    if (const auto* data = EmbeddedResources::getResourceByFileName ("theme.json", size))
        return juce::JSON::parse (juce::String::fromUTF8 (data, size));

    // A void var stands for "no resource". Callers turn this into a failed isObject assertion.
    return {};
}

// Follows a dotted path such as "keyboard.oldCssReference.background" through nested objects.
juce::var valueAt (const juce::var& root, const juce::String& path)
{
    // Walks down from a copy of the root, one key at a time. A key that is not there gives a void
    // value, so a wrong path shows up as a mismatch rather than a crash.
    auto value = root;

    // Splits on dots and uses no quote characters, so "menu.bg" yields the keys "menu" then "bg".
    for (const auto& key : juce::StringArray::fromTokens (path, ".", {}))
        value = value[juce::Identifier (key)];

    return value;
}
} // namespace

TEST (ThemeFile, HoldsTheShippedPalette)
{
    struct Expected
    {
        const char* path;
        // Held as a var so that strings, integers and reals in the table keep their own JSON type
        // when they are written back out as text.
        juce::var value;
    };

    // clang-format off
    const Expected expected[] = {
        { "menu.bg",                                          "#d4d4d4" },
        { "menu.text",                                        "#1d1d1f" },
        { "menu.border",                                      "#c2c1c1" },
        { "menu.hoverBg",                                     "rgba(0,122,255,0.35)" },
        { "menu.selectedBg",                                  "#007aff" },
        { "menu.selectedText",                                "#ffffff" },
        { "menu.itemHeight",                                  24 },
        { "menu.headerHeight",                                18 },
        { "menu.separatorHeight",                             9 },
        { "menu.padding",                                     4 },
        { "menu.leftPad",                                     24 },
        { "menu.cornerRadius",                                6 },
        { "menu.shadowMargin",                                8 },
        { "fonts.menuSize",                                   12 },
        { "fonts.keyboardLabelSize",                          10 },
        { "fonts.directionIndicatorSize",                     9 },
        { "keyboard.handleColor",                             "#64c8ff" },
        { "keyboard.handleHeight",                            14 },
        { "keyboard.keyTextColor",                            "#000000" },
        { "keyboard.oldCssReference.keysnapDisabled.white",   "#da8181" },
        { "keyboard.oldCssReference.keysnapDisabled.black",   "#78201f" },
        { "keyboard.oldCssReference.keysnapEnabled.white",    "#9ec5e8" },
        { "keyboard.oldCssReference.keysnapEnabled.black",    "#4272a8" },
        { "keyboard.oldCssReference.keysnapSnapped.white",    "#888888" },
        { "keyboard.oldCssReference.keysnapSnapped.black",    "#424242" },
        { "keyboard.oldCssReference.outputIndicator",         "#ff0000" },
        { "keyboard.oldCssReference.firstNoteIndicator",      "#00ff00" },
        { "keyboard.oldCssReference.background",              "#2f2f2f" },
        { "cursor.color",                                     "#64c8ff" },
        { "cursor.outerGlowAlpha",                            0.2 },
        { "cursor.mainAlpha",                                 0.8 },
        { "cursor.ghostFadeDuration",                         "500ms" },
        { "cursor.size",                                      8 },
        { "cursor.outerSize",                                 12 },
        { "anchor.color",                                     "#f1ffcc" },
        { "directionIndicator.color",                         "#f1ffcc" },
        { "directionIndicator.baseAlpha",                     0.5 },
        { "directionIndicator.flashDecayRate",                0.04 },
        { "text.primary",                                     "#ffffff" },
        { "text.title",                                       "#f1ffcc" },
        { "text.transposeValue",                              "#ffffff" },
        { "text.buttonDark",                                  "#2f2f2f" },
        { "text.error",                                       "#ff0000" },
        { "accents.blue",                                     "#64c8ff" },
        { "accents.blueHover",                                "#82d7ff" },
        { "accents.blueRgba",                                 "rgba(100, 200, 255, 0.95)" },
        { "accents.handleBlue",                               "rgb(100, 200, 255)" },
        { "background.fill",                                  "#1a1a2e" },
    };
    // clang-format on

    const auto theme = loadTheme();
    // Stops the test before any lookups if the file is missing or its top level is not an object.
    ASSERT_TRUE (theme.isObject());

    for (const auto& e : expected)
    {
        // Adds the path to every failure message from this pass of the loop.
        SCOPED_TRACE (e.path);
        // Compared as JSON text, so an integer that became a real (24.0) counts as a difference.
        EXPECT_EQ (juce::JSON::toString (valueAt (theme, e.path), true), juce::JSON::toString (e.value, true));
    }
}

TEST (ThemeFile, MenuColoursAllReadAsThemeColours)
{
    struct Expected
    {
        const char* key;
        // The expected colour as an 0xAARRGGBB number. For example, hoverBg's
        // "rgba(0,122,255,0.35)" has alpha 0.35 × 255 = 89.25, which becomes 0x59 (89), followed
        // by 007aff.
        juce::uint32 argb;
    };

    // clang-format off
    const Expected expected[] = {
        { "bg",           0xffd4d4d4u },
        { "text",         0xff1d1d1fu },
        { "border",       0xffc2c1c1u },
        { "hoverBg",      0x59007affu },
        { "selectedBg",   0xff007affu },
        { "selectedText", 0xffffffffu },
    };
    // clang-format on

    const auto menu = loadTheme()["menu"];
    ASSERT_TRUE (menu.isObject());

    // Each key is read from the "menu" object, turned into its colour text, and parsed before it
    // is compared.
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.key);
        EXPECT_EQ (parseThemeColour (menu[e.key].toString()).getARGB(), e.argb);
    }
}

TEST (ThemeFile, HasNoMenuHeaderSizeSoTheHeaderFontHeightIsZero)
{
    const auto fonts = loadTheme()["fonts"];
    ASSERT_TRUE (fonts.isObject());
    EXPECT_FALSE (fonts.hasProperty ("menuHeaderSize"));
    // Reading the missing key gives a void var, and converting that to int gives 0.
    EXPECT_EQ ((int) fonts["menuHeaderSize"], 0);
}
