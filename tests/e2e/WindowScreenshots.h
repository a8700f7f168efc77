#pragma once

#include <juce_core/juce_core.h>

/** Writes pictures of the plug-in's real window, grabbed from the screen, into `folder`:
    window-<width>-rest.png, window-<width>-walking.png and window-<width>-menu.png at 600,
    800 and 1200 px wide. Returns false if any of them could not be made.
*/
bool writeWindowScreenshots (const juce::File& folder);
