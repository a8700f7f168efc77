#include "ColourStrings.h"

#include <cmath>
#include <cstdlib>

namespace
{
juce::uint32 withAlphaByte (juce::uint32 argb, juce::uint32 alphaByte) noexcept
{
    return (argb & 0x00ffffffu) | ((alphaByte & 0xffu) << 24);
}

// The low eight bits of a decimal integer, as atoi would read it. strtol saturates instead
// of overflowing, so a run of digits in a damaged theme cannot misbehave.
juce::uint32 readColourComponent (const juce::String& text) noexcept
{
    return static_cast<juce::uint32> (std::strtol (text.trim().toRawUTF8(), nullptr, 10)) & 0xffu;
}

// The alpha of an rgba() colour is truncated, not rounded ("0.35" is 0x59), and an alpha
// outside 0..1 keeps the low eight bits of the truncated value. Converting a value too
// large for an int (or not a number) is undefined, so it reads as 0, the alpha byte that
// x86's own conversion would leave.
juce::uint32 readRgbaAlpha (const juce::String& text) noexcept
{
    const auto scaled = text.trim().getFloatValue() * 255.0f;

    if (! std::isfinite (scaled) || std::abs (scaled) >= 2147483648.0f)
        return 0;

    return static_cast<juce::uint32> (static_cast<int> (scaled)) & 0xffu;
}
} // namespace

juce::Colour parseHexColour (const juce::String& text, float alpha)
{
    if (text.isEmpty())
        return juce::Colour (0x00000000u);

    // The layout writes #rrggbb; putting "ff" in front makes it opaque aarrggbb, and any longer
    // string keeps its own last eight digits.
    auto argb = static_cast<juce::uint32> (("ff" + text.trimCharactersAtStart ("#")).getHexValue32());

    if (alpha < 1.0f)
        argb = withAlphaByte (argb, alpha <= 0.0f ? 0u : static_cast<juce::uint32> (juce::roundToInt (alpha * 255.0f)));

    return juce::Colour (argb);
}

juce::Colour parseThemeColour (const juce::String& text)
{
    if (text.startsWith ("rgba("))
    {
        // Everything between "rgba(" and the closing parenthesis, which is assumed to be last.
        const auto inner = text.substring (5, text.length() - 1);
        const auto parts = juce::StringArray::fromTokens (inner, ",", {});

        if (parts.size() == 4)
            return juce::Colour (withAlphaByte (0, readRgbaAlpha (parts[3]))
                                 | (readColourComponent (parts[0]) << 16)
                                 | (readColourComponent (parts[1]) << 8)
                                 | readColourComponent (parts[2]));
    }

    if (text.startsWith ("#") && text.length() == 7)
        return juce::Colour (static_cast<juce::uint32> (text.substring (1).getHexValue32()) | 0xff000000u);

    return juce::Colour (0x00000000u);
}
