#pragma once

#include <juce_graphics/juce_graphics.h>

/** Reads a colour of the layout file: "#rrggbb" (or longer hex strings, of which the last eight
    digits count, read as aarrggbb), with the given alpha 0..1 replacing the alpha byte when it
    is below 1.

    Characters that are not hex digits are skipped rather than rejected, so a damaged string
    still gives a colour. An empty string is transparent black whatever the alpha.
*/
juce::Colour parseHexColour (const juce::String& text, float alpha);

/** Reads a colour of the theme file: "#rrggbb" (opaque) or "rgba(r, g, b, a)" with a 0..1.

    Anything else, including three-digit and eight-digit hex colours and "rgb(…)" without an
    alpha, is transparent black, so a typo in the theme shows up as a missing colour rather than
    a wrong one.
*/
juce::Colour parseThemeColour (const juce::String& text);
