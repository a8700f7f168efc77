/*
 * Builds the keyboard that tests drive. readKeys turns the "keyboard" element of the embedded
 * layout JSON into one KeyInfo per key child, and the constructor installs those keys and sizes
 * the component. tick moves the clock that getCurrentTimeMs reports, then runs one timer tick, so
 * animation advances only when a test says so. key and pointOn look keys up by note so that a test
 * can place a cursor where only that key lies.
 */
#include "ShippedKeyboard.h"

#include "editor/PluginEditor.h"
#include "ui/EmbeddedResources.h"

#include <algorithm>

ShippedKeyboard::ShippedKeyboard()
{
    setKeyLayout (readKeys());
    handleBaseline = keysTop;
    setSize (width, height);
}

std::vector<PianoKeyboard::KeyInfo> ShippedKeyboard::readKeys()
{
    // Drops any '#' from a hex colour string and forces the alpha byte to full, so "#1a2b3c"
    // becomes 0xff1a2b3c.
    const auto colourOf = [] (const juce::var& text) { return juce::Colour (0xff000000 | (juce::uint32) text.toString().removeCharacters ("#").getHexValue32()); };

    int size = 0;
    const auto* data = EmbeddedResources::getResourceByFileName ("figma-elements.json", size);
    const auto layout = juce::JSON::parse (juce::String::fromUTF8 (data, size));
    std::vector<KeyInfo> keys;

    for (const auto& element : *layout["elements"].getArray())
    {
        if (element["name"].toString() != "keyboard")
            continue;

        for (const auto& child : *element["children"].getArray())
        {
            const auto name = child["name"].toString();
            KeyInfo key;
            // A child whose name maps to a negative note is not a key and is skipped just below.
            key.note = PluginEditor::nameToMidi (name);

            if (key.note < 0)
                continue;

            key.isBlack = name.contains ("sharp");
            key.label = child["textContent"].toString();
            // Layout coordinates are relative to the element. Shifting by 8 and keysTop moves them
            // into the component, which has a margin at the side and room above for the handles.
            key.bounds = juce::Rectangle<float> ((float) child["x"], (float) child["y"], (float) child["width"], (float) child["height"])
                             .translated (8.0f, (float) keysTop);

            // A label is taken only when the text object has all four geometry properties;
            // otherwise hasLabel is not set here.
            if (const auto text = child["text"]; text.hasProperty ("x") && text.hasProperty ("y") && text.hasProperty ("width") && text.hasProperty ("height"))
            {
                key.hasLabel = true;
                key.fontSize = (float) text["fontSize"];
                key.labelBounds = juce::Rectangle<int> ((int) text["x"], (int) text["y"], (int) text["width"], (int) text["height"]).toFloat();
                key.labelColour = colourOf (text["color"]);
                key.kerning = (float) text["letterSpacing"] / 100.0f;
            }

            if (const auto shadow = child["shadow"]; shadow.isObject())
            {
                key.hasShadow = true;
                key.shadow.colour = colourOf (shadow["color"]).withAlpha ((float) shadow["alpha"]);
                // The blur is rounded and held to at least 1, so a blur of 0 or 0.4 still gives a
                // radius of 1.
                key.shadow.radius = std::max (1, juce::roundToInt ((double) shadow["blur"]));
                key.shadow.offset = { juce::roundToInt ((double) shadow["offsetX"]), juce::roundToInt ((double) shadow["offsetY"]) };
            }

            keys.push_back (key);
        }
    }

    return keys;
}

const PianoKeyboard::KeyInfo& ShippedKeyboard::key (int note) const
{
    const auto found = std::find_if (keys.begin(), keys.end(), [note] (const KeyInfo& k) { return k.note == note; });
    jassert (found != keys.end());
    return *found;
}

juce::Point<float> ShippedKeyboard::pointOn (int note) const
{
    const auto& bounds = key (note).bounds;
    // Black keys are probed at 70% of their height and white ones at 80%. For example, a white key
    // 70 high starting at y 42 gives y 42 + 56 = 98.
    return { bounds.getCentreX(), bounds.getY() + (key (note).isBlack ? 0.7f : 0.8f) * bounds.getHeight() };
}

void ShippedKeyboard::tick (double ms)
{
    // The clock moves first so that timerCallback already sees the new time through
    // getCurrentTimeMs.
    nowMs += ms;
    timerCallback();
}
