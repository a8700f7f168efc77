#pragma once

#include "ArtFolder.h"

#include <map>
#include <set>

/**
    The whole instrument as the player will see it: the background with every picture of the
    layout placed where the layout file puts it, a keyboard drawn from the key sprites, the
    range handles, the anchor marker and the walk indicators, at any window width. A State
    chooses which frame every control shows, so on and off can be judged in place.
*/
class PanelMock
{
public:
    struct State
    {
        std::map<juce::String, int> frames; // element name to the frame it shows
        float modWheel = 0.0f, pitchWheel = 0.5f;
        std::array<bool, 12> keyStates {};
        int rangeStart = 48, rangeEnd = 95;
        std::set<int> litNotes;
        int anchorNote = -1, cursorNote = -1;
        float upFlash = 0.0f, downFlash = 0.0f;
        juce::String transposeText = "0";
    };

    /** A resting state: test tone and auto walk on at 1/8 straight, C major, a walk step up. */
    static State playingState();

    /** The other frame of every toggle, a D major scale and a walk step down. */
    static State alternateState();

    /** Renders the mock at the given window width (the layout is 800 units wide). */
    static juce::Image render (const ArtFolder& art, const State& state, int width);

private:
    PanelMock() = delete;
};
