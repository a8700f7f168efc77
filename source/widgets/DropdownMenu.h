#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

//==============================================================================
/**
    Pitch Rover's own popup menu, drawn in the plug-in's theme: a rounded panel with a soft
    shadow, highlighted and ticked rows, separators, sub-menus that open on hover, a scroll bar
    for long lists, press-drag-release selection and an optional all-mode row shown while Shift
    is held.

    Create a root menu with new, set onSelect (and any of the options below), then call showAt().
    From then on the menu owns itself: it is modal while shown and frees itself shortly after it
    closes, so the creator must not use the pointer once the menu has closed. onSelect runs once,
    after every menu of the chain has closed.

    Every menu shares one Theme, which the layout renderer fills from "theme.json" when the
    window opens; every length is multiplied by the scale the menu is shown at.

    Message thread only.
*/
class DropdownMenu : public juce::Component,
                     public juce::KeyListener,
                     public juce::Timer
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

    DropdownMenu();
    ~DropdownMenu() override;

    //==============================================================================
    /** Called once with the chosen row's id, and whether the all-mode row was showing. */
    std::function<void (int id, bool allMode)> onSelect;

    /** The narrowest the list may be, before scaling. */
    int minimumWidth = 0;

    /** The tallest the list may be before it scrolls, before scaling; 0 or less means no limit. */
    int maxHeight = 0;

    /** Text of the row shown above the list while Shift is held; empty disables the all mode. */
    juce::String allText;

    /** Places the panel above the position given to showAt() instead of below it. */
    bool opensUpward = false;

    //==============================================================================
    /** Shows the menu at a point on the screen.

        A caller that anchors the menu to a component passes that component's bottom-left corner
        on the screen, or its top-left corner when opensUpward is set. With a parent, the menu
        lives inside it and is kept within its bounds; without one it opens in a window of its own.
        The flag has no effect.
    */
    void showAt (juce::Point<int> position, const std::vector<Item>& itemsToShow, float scaleFactor, bool flag, juce::Component* parent);

    /** Closes the menu and any sub-menu it has open. */
    void dismiss();

    /** Shows or hides the all-mode row; nothing happens when allText is empty. */
    void setAllMode (bool shouldBeOn);

    /** The row under a point in this component's coordinates, or -1. Disabled rows count;
        separators and the all-mode row never do.
    */
    int itemAtPoint (juce::Point<int> point) const;

    /** Highlights a row as the pointer moves onto it, opening or closing sub-menus. While the
        pointer heads for an open sub-menu, the change waits until it stops doing so.
    */
    void handleItemHover (int index);

    /** Chooses a row: closes the whole menu, then calls the root menu's onSelect. Separators,
        disabled rows and rows with sub-items cannot be chosen.
    */
    void selectItemAt (int index);

    /** Opens the sub-menu of a row, to its right or, without room there, to its left. */
    void showSubmenu (int index);

    //==============================================================================
    /** The panel with its shadow margin, in this component's coordinates. */
    juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }

    /** Height of the list area shown, and of all its rows. */
    int getVisibleHeight() const noexcept { return visibleHeight; }
    int getContentHeight() const noexcept { return contentHeight; }

    /** How far the list is scrolled, in pixels. */
    int getScrollOffset() const noexcept { return scrollOffset; }

    /** The rows shown, as given to showAt(). */
    const std::vector<Item>& getItems() const noexcept { return items; }

    /** The highlighted row, or -1. */
    int getHoveredIndex() const noexcept { return hoveredIndex; }

    /** The open sub-menu, or nullptr. */
    DropdownMenu* getOpenSubmenu() const noexcept { return submenu.get(); }

    /** True while the all-mode row shows. */
    bool isInAllMode() const noexcept { return allMode; }

    //==============================================================================
    /** @internal */
    void mouseMove (const juce::MouseEvent&) override;
    /** @internal */
    void mouseExit (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    /** @internal */
    bool hitTest (int x, int y) override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void focusLost (FocusChangeType) override;
    /** @internal */
    void inputAttemptWhenModal() override;
    /** @internal */
    bool canModalEventBeSentToComponent (const juce::Component*) override;
    /** @internal */
    void timerCallback() override;
    /** @internal */
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    /** @internal */
    bool keyStateChanged (bool isKeyDown, juce::Component*) override;

    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;

private:
    //==============================================================================
    /** Frees a root menu shown inside a component when that component goes away first, which
        the modal state alone would not do.
    */
    struct ParentWatcher : public juce::ComponentListener
    {
        explicit ParentWatcher (DropdownMenu& m) : menu (m) {}
        ~ParentWatcher() override;
        void watch (juce::Component* parent);
        void componentBeingDeleted (juce::Component&) override;

        DropdownMenu& menu;
        juce::Component::SafePointer<juce::Component> watched;
    };

    static juce::Font makeFont (float height);
    static juce::String shownText (const Item&);
    int measureRowWidth (const Item&) const;
    int widestRow (const std::vector<Item>&) const;
    int rowHeight (const Item&) const;
    int listTop() const;
    int rowOffset (int index) const;
    int rowTop (int index) const;
    bool isValidRow (int index) const;
    bool acceptsHighlight (int index) const;
    DropdownMenu& getRootMenu();
    void computeHeights();
    void openOnDesktop (juce::Rectangle<int> screenBounds);
    void closeSubmenu();
    void clearPendingSwitch();
    void stopTimerUnlessNeeded();
    bool isHeadingForSubmenu (juce::Point<int> pointer) const;
    void followDraggedPointer();
    bool applyPendingSwitch(); // true once the deferred hover has been applied
    void moveHighlight (int direction);
    void openHighlightedSubmenu();
    void scrollToShow (int index);
    void paintRow (juce::Graphics&, int index, int top) const;

    std::vector<Item> items;
    juce::StringArray rowTexts;
    juce::Font font, headerFont;
    juce::Path checkMark, chevron;
    float scale = 1.0f;
    bool allMode = false;
    bool isSubmenu = false;
    bool menuIsOpen = false;
    DropdownMenu* parentMenu = nullptr;
    juce::Component::SafePointer<juce::Component> parentComponent;
    std::unique_ptr<DropdownMenu> submenu;
    int submenuIndex = -1;
    int hoveredIndex = -1;
    juce::Rectangle<int> panelBounds;
    int scrollOffset = 0;
    int visibleHeight = 0, contentHeight = 0;
    int itemH = 0, separatorH = 0, headerH = 0, pad = 0, leftPadPx = 0, cornerPx = 0, marginPx = 0;
    bool pendingSwitch = false;
    int pendingIndex = -1;
    juce::Point<float> lastMousePos;
    bool dragSelect = false, buttonWasDown = false;
    ParentWatcher parentWatcher { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropdownMenu)
};
