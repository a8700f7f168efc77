#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

//==============================================================================
/**
    Pitch Rover's own popup menu, drawn in the plug-in's theme.

    Every menu shares one Theme, which the layout renderer fills from "theme.json" when the
    window opens; every length is multiplied by the scale the menu is shown at.
*/
class DropdownMenu
{
public:
    /** One row of a menu. */
    struct Item
    {
        juce::String text;
        juce::String prefix;
        int id = 0;
        bool ticked = false;
        bool enabled = true;
        bool isSeparator = false;
        std::vector<Item> subItems;
    };

    /** Colours, sizes and typefaces of every menu. */
    struct Theme
    {
        juce::Colour bg { 0xffd4d4d4 };
        juce::Colour text { 0xff1d1d1f };
        juce::Colour border { 0xffc2c1c1 };
        juce::Colour hoverBg { 0x59007aff };
        juce::Colour selectedBg { 0xff007aff };
        juce::Colour selectedText { 0xffffffff };
        juce::Colour disabledText { 0xff9e9e9e };
        float menuSize = 12.0f;
        float menuHeaderSize = 10.0f;
        int itemHeight = 24;
        int headerHeight = 18;
        int separatorHeight = 9;
        int padding = 4;
        int leftPad = 18;
        int cornerRadius = 6;
        int shadowMargin = 16;
        juce::Typeface::Ptr typeface;
        juce::Typeface::Ptr boldTypeface;
    };

    /** The one theme all menus draw with; message thread only. */
    static Theme& getSharedTheme();

private:
    DropdownMenu() = delete;
};
