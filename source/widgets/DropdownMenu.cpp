/*
 * Draws and runs a themed pop-up list with separators, check marks, scrolling, nested sub-menus
 * and a header row shown while shift is held. showAt scales every size from the shared theme and
 * measures the rows. It then places the panel inside a parent component or in a desktop window of
 * its own, takes keyboard focus and, for a root menu, the modal state. Mouse, wheel, key and timer
 * callbacks move hoveredIndex, and they open and close sub-menus through showSubmenu and
 * closeSubmenu. A choice ends in selectItemAt, which closes the whole chain before calling the
 * root's onSelect. Each menu owns its open sub-menu through submenu, and parentMenu leads back to
 * the root.
 */
#include "DropdownMenu.h"
#include "ui/FigmaElement.h"

namespace
{
// Timer period in milliseconds, shared by drag-follow, pending sub-menu switches and shift
// polling.
constexpr int tickMs = 16;

// Inclusive, so a pointer on an edge of the triangle still counts as heading for the sub-menu.
bool triangleContains (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c, juce::Point<float> p)
{
    // side is a 2D cross product: its sign tells which side of the line from -> to the point p
    // lies on, and it is zero on the line.
    const auto side = [p] (juce::Point<float> from, juce::Point<float> to) { return (to.x - from.x) * (p.y - from.y) - (to.y - from.y) * (p.x - from.x); };

    const auto ab = side (a, b), bc = side (b, c), ca = side (c, a);
    const bool anyNegative = ab < 0.0f || bc < 0.0f || ca < 0.0f;
    const bool anyPositive = ab > 0.0f || bc > 0.0f || ca > 0.0f;
    // Example: a=(0,0), b=(10,0), c=(0,10), p=(2,2) gives sides 20, 60 and 20. All are positive,
    // so the point is inside.
    return ! (anyNegative && anyPositive);
}
} // namespace

DropdownMenu::Theme& DropdownMenu::getSharedTheme()
{
    // One theme for every menu and sub-menu. Sizes are read when a menu is shown; colours are read
    // on every paint.
    static Theme theme;
    return theme;
}

DropdownMenu::DropdownMenu()
{
    setOpaque (false);
}

DropdownMenu::~DropdownMenu()
{
    // menuIsOpen is cleared first, so closeSubmenu does not take focus back for a menu being
    // destroyed, and focusLost returns early if the focus moves.
    menuIsOpen = false;
    closeSubmenu();
    removeKeyListener (this);
}

//==============================================================================
juce::Font DropdownMenu::makeFont (float height)
{
    return FigmaElement::makeFont (getSharedTheme().typeface, height, 0.0f);
}

juce::String DropdownMenu::shownText (const Item& item)
{
    // A non-empty prefix is joined to the text by two spaces. Both measurement and the cached
    // rowTexts use this string, so the drawn width matches the measured width.
    return item.prefix.isNotEmpty() ? item.prefix + "  " + item.text : item.text;
}

int DropdownMenu::measureRowWidth (const Item& item) const
{
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, shownText (item), 0.0f, 0.0f, 1.0e7f, false);
    const auto measured = glyphs.getBoundingBox (0, -1, true).getWidth();

    // Width is the text box plus 16 px of slack, the left pad for the check mark, and 12 px for a
    // chevron when the row has sub-items, all scaled. Example at scale 1 with leftPadPx 20 and
    // text 80.4 wide with sub-items: 80 + 16 + 20 + 12 = 128.
    return juce::roundToInt (measured) + juce::roundToInt (16.0f * scale) + leftPadPx
           + (item.subItems.empty() ? 0 : juce::roundToInt (12.0f * scale));
}

int DropdownMenu::widestRow (const std::vector<Item>& rows) const
{
    int widest = 0;

    for (const auto& row : rows)
        if (! row.isSeparator)
            widest = juce::jmax (widest, measureRowWidth (row));

    return widest;
}

int DropdownMenu::rowHeight (const Item& item) const
{
    return item.isSeparator ? separatorH : itemH;
}

int DropdownMenu::listTop() const
{
    return panelBounds.getY() + marginPx + pad;
}

int DropdownMenu::rowOffset (int index) const
{
    // Offsets start below the header in all mode. An index past the end stops the loop at the last
    // row, giving the header plus the height of every row.
    auto offset = allMode ? headerH : 0;

    for (int i = 0; i < index && isValidRow (i); ++i)
        offset += rowHeight (items[(size_t) i]);

    return offset;
}

int DropdownMenu::rowTop (int index) const
{
    // The row's y inside this component: the list top, moved up by the scroll and down by the
    // row's offset.
    return listTop() - scrollOffset + rowOffset (index);
}

bool DropdownMenu::isValidRow (int index) const
{
    return index >= 0 && index < (int) items.size();
}

bool DropdownMenu::acceptsHighlight (int index) const
{
    return isValidRow (index) && ! items[(size_t) index].isSeparator && items[(size_t) index].enabled;
}

DropdownMenu& DropdownMenu::getRootMenu()
{
    auto* menu = this;

    // Follows parentMenu links up to the menu that has no parent; a root menu returns itself.
    while (menu->parentMenu != nullptr)
        menu = menu->parentMenu;

    return *menu;
}

void DropdownMenu::computeHeights()
{
    contentHeight = allMode ? headerH : 0;

    for (const auto& item : items)
        contentHeight += rowHeight (item);

    const auto limit = juce::roundToInt ((float) maxHeight * scale);
    // maxHeight is unscaled. A non-positive maxHeight, a scaled limit below 1, or content that
    // already fits leaves the list at full height. Example: maxHeight 200, scale 1.5 and content
    // 400 give visibleHeight 300, and the list scrolls.
    visibleHeight = (maxHeight > 0 && limit >= 1 && limit < contentHeight) ? limit : contentHeight;
}

//==============================================================================
void DropdownMenu::showAt (juce::Point<int> position, const std::vector<Item>& itemsToShow, float scaleFactor, bool, juce::Component* parent)
{
    // Copying is skipped when the caller passes this menu's own items back in.
    if (&itemsToShow != &items)
        items = itemsToShow;

    scale = scaleFactor;
    parentComponent = parent;
    // A menu shown again starts with no row lit, no sub-menu row and the list scrolled to its top.
    hoveredIndex = -1;
    submenuIndex = -1;
    scrollOffset = 0;

    const auto scaled = [this] (float length) { return juce::roundToInt (length * scale); };
    const auto& theme = getSharedTheme();
    itemH = scaled ((float) theme.itemHeight);
    separatorH = scaled ((float) theme.separatorHeight);
    headerH = scaled ((float) theme.headerHeight);
    pad = scaled ((float) theme.padding);
    leftPadPx = scaled ((float) theme.leftPad);
    cornerPx = scaled ((float) theme.cornerRadius);
    marginPx = scaled ((float) theme.shadowMargin);

    font = makeFont (theme.menuSize * scale);

    // The shipped theme leaves the header size out, which reads as 0: the all-mode row would
    // then be unreadable, so it keeps the default height instead.
    headerFont = makeFont ((theme.menuHeaderSize > 0.0f ? theme.menuHeaderSize : Theme().menuHeaderSize) * scale);

    // Display strings are built once per showing, so paint reads them by index instead of joining
    // prefix and text for every row.
    rowTexts.clearQuick();

    for (const auto& item : items)
        rowTexts.add (shownText (item));

    const auto ascent = font.getAscent();

    // The check mark is drawn rather than typeset: the shipped typeface has no glyph for it and
    // would show an empty box. It keeps the size a check-mark glyph of this font would have.
    const auto tick = 0.8f * ascent;
    checkMark.clear();
    // The tick is built around (0,0), so paintRow only has to translate it to the centre of the
    // left-pad cell.
    checkMark.startNewSubPath (-0.45f * tick, 0.0f);
    checkMark.lineTo (-0.12f * tick, 0.33f * tick);
    checkMark.lineTo (0.45f * tick, -0.38f * tick);

    chevron.clear();
    // The chevron is a right-pointing wedge half an ascent tall with its tip at (0.3 × ascent, 0).
    // paintRow translates it to each row's right side.
    chevron.startNewSubPath (0.0f, -ascent / 4.0f);
    chevron.lineTo (0.3f * ascent, 0.0f);
    chevron.lineTo (0.0f, ascent / 4.0f);

    // The width is at least the widest row, 100 px and minimumWidth, each scaled.
    auto width = juce::jmax (widestRow (items), scaled (100.0f), scaled ((float) minimumWidth));
    computeHeights();

    // 8 px more are added for the scroll thumb that paint draws at the right, only when the list
    // scrolls.
    if (visibleHeight < contentHeight)
        width += scaled (8.0f);

    const auto m = marginPx;
    auto w = width + 2 * m;
    // The component includes the shadow margin on every side, and its height adds the padding
    // above and below the list.
    auto h = visibleHeight + 2 * m + 2 * pad;
    const auto gap = scaled (2.0f);

    auto& root = getRootMenu();

    if (isSubmenu && root.isOnDesktop())
    {
        // A root menu in a window of its own has no room for a sub-menu inside it: the sub-menu
        // gets a window of its own beside it.
        openOnDesktop ({ position.x - m, position.y - m + gap, w, h });
    }
    else if (isSubmenu)
    {
        // The position is converted into the root menu's coordinates and clamped to stay inside
        // it: right and bottom first, then left and top. A menu larger than the root is therefore
        // pinned at 0.
        const auto pos = root.getLocalPoint (nullptr, position);
        auto x = pos.x - m;
        auto y = pos.y - m + gap;

        if (x + w > root.getWidth())
            x = root.getWidth() - w;

        if (x <= 0)
            x = 0;

        if (y + h > root.getHeight())
            y = root.getHeight() - h;

        if (y <= 0)
            y = 0;

        // Here the component is exactly the panel plus its margin, so panelBounds starts at zero.
        panelBounds = { 0, 0, w, h };
        setBounds (x, y, w, h);
        root.addAndMakeVisible (this);
        toFront (false);
    }
    else if (parent == nullptr)
    {
        // Opening upward puts the panel's bottom just above the anchor; opening downward puts its
        // top just below. Both allow for the margin and the gap.
        openOnDesktop ({ position.x - m, opensUpward ? position.y + m - gap - h : position.y + gap - m, w, h });
    }
    else
    {
        const auto pos = parent->getLocalPoint (nullptr, position);
        const auto parentWidth = parent->getWidth();
        const auto parentHeight = parent->getHeight();
        auto y = opensUpward ? pos.y - gap - h + m : pos.y + gap - m;

        // Too little room below the anchor: shorten the list, never below three rows, and let it
        // scroll rather than flip above the anchor.
        if (! opensUpward && y + h > parentHeight)
        {
            // Example: parentHeight 300, y 200, m 10, pad 4 and itemH 24 give max(300 − 228, 72) =
            // 72.
            const auto room = juce::jmax (parentHeight - (y + 2 * m + 2 * pad), 3 * itemH);

            if (room < visibleHeight)
            {
                const auto wasScrolling = visibleHeight < contentHeight;
                visibleHeight = room;
                h = 2 * m + 2 * pad + room;

                // A list that did not scroll before, but has to now, gets the extra scroll-bar
                // width.
                if (! wasScrolling && room < contentHeight)
                    w = width + 2 * m + scaled (8.0f);
            }
        }

        if (y + h > parentHeight)
            y = parentHeight - h;

        if (y <= 0)
            y = 0;

        // Clamped once the width is final, so room added for a scroll bar stays inside the parent.
        auto x = pos.x - m;

        if (x + w > parentWidth)
            x = parentWidth - w;

        if (x <= 0)
            x = 0;

        panelBounds = { x, y, w, h };
        // The component spans the whole parent while panelBounds holds the drawn panel. hitTest
        // limits the pointer to that panel and its sub-menus.
        setBounds (parent->getLocalBounds());
        parent->addAndMakeVisible (this);
        toFront (false);
        // If the parent is deleted while the menu is attached, the watcher deletes the menu as
        // well.
        parentWatcher.watch (parent);
    }

    menuIsOpen = true;
    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
    addKeyListener (this);

    // Only the root menu goes modal. Its sub-menus still receive events because
    // canModalEventBeSentToComponent lets the chain through.
    if (! isSubmenu)
        enterModalState (true, nullptr, true);

    // Each showing starts without the header. The timer or keyStateChanged turns it on while shift
    // is held.
    allMode = false;

    if (! isSubmenu)
    {
        // A menu opened by a press that is still held enters drag-select: the timer follows the
        // pointer, and releasing over a row chooses it.
        if (juce::ModifierKeys::currentModifiers.isLeftButtonDown())
        {
            dragSelect = true;
            buttonWasDown = true;
            startTimer (tickMs);
        }
        else if (dragSelect || allText.isNotEmpty())
        {
            // The timer also runs for shift polling whenever header text is set.
            startTimer (tickMs);
        }
    }
}

void DropdownMenu::openOnDesktop (juce::Rectangle<int> screenBounds)
{
    // In a window of its own the panel fills the window, so panelBounds starts at zero.
    panelBounds = screenBounds.withZeroOrigin();
    setBounds (screenBounds);
    addToDesktop (juce::ComponentPeer::windowIsTemporary);
    setVisible (true);
    toFront (false);
}

void DropdownMenu::dismiss()
{
    // Hiding a focused menu moves the focus, which reports back here: close only once.
    if (! menuIsOpen)
        return;

    // Everything that keeps the timer or a sub-menu alive is reset before the menu hides, so no
    // tick acts on a closed menu.
    menuIsOpen = false;
    dragSelect = false;
    pendingSwitch = false;
    pendingIndex = -1;
    stopTimer();
    closeSubmenu();
    removeKeyListener (this);

    if (! isSubmenu)
        exitModalState (0);

    setVisible (false);

    if (isOnDesktop())
        removeFromDesktop();
}

void DropdownMenu::setAllMode (bool shouldBeOn)
{
    // All mode is never entered without header text, and a call that asks for the current state
    // does nothing.
    if (allText.isEmpty() || allMode == shouldBeOn)
        return;

    allMode = shouldBeOn;
    computeHeights();

    const auto height = visibleHeight + 2 * marginPx + 2 * pad;
    auto panel = panelBounds.withHeight (height);

    // A menu that opens upward keeps its bottom edge fixed and grows or shrinks at the top.
    if (opensUpward)
        panel.setY (panelBounds.getBottom() - height);

    // A menu in a window of its own has no room beyond its panel: the window follows it.
    if (isOnDesktop())
    {
        // The window moves by the panel's new y and takes the new height, and the panel goes back
        // to y 0 inside it.
        setBounds (getBounds().withY (getY() + panel.getY()).withHeight (height));
        panel.setY (0);
    }

    panelBounds = panel;
    // The scroll is clamped to the new range, because the header changes the content height.
    scrollOffset = juce::jlimit (0, juce::jmax (0, contentHeight - visibleHeight), scrollOffset);
    repaint();
}

int DropdownMenu::itemAtPoint (juce::Point<int> point) const
{
    const auto top = listTop();
    const auto left = panelBounds.getX() + marginPx + pad;
    const auto right = panelBounds.getRight() - marginPx - pad;
    // Rows are walked from the list top, shifted by the scroll and the header. A row matches only
    // when it is at least partly inside the visible list and the point lies within its padded
    // bounds. Separators never match.
    auto rowY = top - scrollOffset + (allMode ? headerH : 0);

    for (int i = 0; i < (int) items.size(); ++i)
    {
        const auto& item = items[(size_t) i];

        if (! item.isSeparator && rowY + itemH > top && rowY < top + visibleHeight
            && point.x >= left && point.x < right && point.y >= rowY && point.y < rowY + itemH)
            return i;

        rowY += rowHeight (item);
    }

    return -1;
}

//==============================================================================
void DropdownMenu::handleItemHover (int index)
{
    // While a sub-menu is open and the pointer moves towards it, a new row is not lit at once. It
    // is kept as pendingIndex and the timer decides later, so crossing other rows on the way does
    // not close the sub-menu.
    if (submenuIndex >= 0 && index != submenuIndex && submenu != nullptr
        && isHeadingForSubmenu (getMouseXYRelative()))
    {
        pendingIndex = index;

        if (! pendingSwitch)
        {
            pendingSwitch = true;
            startTimer (tickMs);
        }

        return;
    }

    if (pendingSwitch)
        clearPendingSwitch();

    hoveredIndex = index;
    repaint();

    // An enabled row with sub-items opens its sub-menu; any other row closes the one that is open.
    if (acceptsHighlight (index) && ! items[(size_t) index].subItems.empty())
        showSubmenu (index);
    else if (submenu != nullptr)
        closeSubmenu();
}

bool DropdownMenu::isHeadingForSubmenu (juce::Point<int> pointer) const
{
    if (submenu == nullptr)
        return false;

    const auto area = getLocalArea (submenu.get(), submenu->getLocalBounds()).toFloat();
    const auto edge = area.getX() + (float) marginPx;

    // The triangle runs from the previous pointer position to the top and bottom of the sub-menu
    // panel's left edge, just inside its shadow margin.
    return triangleContains (lastMousePos, { edge, area.getY() }, { edge, area.getBottom() }, pointer.toFloat());
}

void DropdownMenu::showSubmenu (int index)
{
    // Hovering the row whose sub-menu is already open keeps that sub-menu and its state.
    if (submenuIndex == index)
        return;

    closeSubmenu();

    if (! isValidRow (index) || items[(size_t) index].subItems.empty())
        return;

    submenuIndex = index;
    submenu = std::make_unique<DropdownMenu>();
    submenu->isSubmenu = true;
    submenu->parentMenu = this;
    submenu->maxHeight = maxHeight;
    submenu->onSelect = [this] (int id, bool chosenInAllMode) {
        auto callback = onSelect;
        dismiss();

        if (callback)
            callback (id, chosenInAllMode);
    };

    const auto& subItems = items[(size_t) index].subItems;
    // The sub-menu goes to the right of the panel, level with the row's top. If it would pass the
    // root menu's right edge, or the display's user area when the root has its own window, it goes
    // to the left of the panel instead.
    const auto subWidth = juce::jmax (juce::roundToInt (100.0f * scale), widestRow (subItems));
    const auto top = rowTop (index);
    auto anchor = localPointToGlobal (juce::Point<int> (panelBounds.getRight() - marginPx, top));
    auto rightEdge = getRootMenu().getScreenBounds().getRight();

    if (getRootMenu().isOnDesktop())
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (anchor))
            rightEdge = display->userArea.getRight();

    if (anchor.x + subWidth > rightEdge)
        anchor = localPointToGlobal (juce::Point<int> (panelBounds.getX() + marginPx - subWidth, top));

    submenu->showAt (anchor, subItems, scale, false, parentComponent);
}

void DropdownMenu::closeSubmenu()
{
    if (submenu == nullptr)
        return;

    // The sub-menu is dismissed before it is destroyed, so it first leaves the desktop and drops
    // its key listener.
    submenu->dismiss();
    submenu.reset();
    submenuIndex = -1;

    // The keys come back to this menu, which a sub-menu in a window of its own would not give.
    if (menuIsOpen && isShowing())
        grabKeyboardFocus();
}

void DropdownMenu::selectItemAt (int index)
{
    if (! isValidRow (index))
        return;

    const auto& item = items[(size_t) index];

    // Separators, disabled rows and rows that open sub-menus are never chosen.
    if (item.isSeparator || ! item.enabled || ! item.subItems.empty())
        return;

    const auto id = item.id;
    const auto chosenInAllMode = allMode;
    auto& root = getRootMenu();
    // The callback is moved out of the root so it can run after the chain has closed, and only
    // once.
    auto callback = std::move (root.onSelect);
    root.onSelect = nullptr;

    // Closing may destroy this menu when it is a sub-menu: only locals are used from here on.
    root.dismiss();

    if (callback)
        callback (id, chosenInAllMode);
}

void DropdownMenu::clearPendingSwitch()
{
    pendingSwitch = false;
    pendingIndex = -1;
    stopTimerUnlessNeeded();
}

void DropdownMenu::stopTimerUnlessNeeded()
{
    // The timer keeps running while drag-select, a pending switch or shift polling still needs it.
    if (! dragSelect && ! pendingSwitch && allText.isEmpty())
        stopTimer();
}

//==============================================================================
void DropdownMenu::mouseMove (const juce::MouseEvent& event)
{
    const auto index = itemAtPoint (event.getPosition());

    if (index != hoveredIndex)
        handleItemHover (index);

    // lastMousePos is updated after the hover check, so isHeadingForSubmenu measures from the
    // previous position.
    lastMousePos = event.position;
}

void DropdownMenu::mouseExit (const juce::MouseEvent&)
{
    clearPendingSwitch();

    // Moving into the open sub-menu keeps its row lit.
    if (submenu == nullptr || ! submenu->isVisible())
    {
        hoveredIndex = -1;
        repaint();
    }
}

void DropdownMenu::mouseDown (const juce::MouseEvent& event)
{
    // Only a root menu closes on a press that lands on it outside the panel.
    if (! isSubmenu && ! panelBounds.contains (event.getPosition()))
        dismiss();
}

void DropdownMenu::mouseUp (const juce::MouseEvent& event)
{
    selectItemAt (itemAtPoint (event.getPosition()));
}

void DropdownMenu::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (contentHeight <= visibleHeight)
        return;

    // One unit of wheel delta scrolls six rows, and a positive deltaY moves the list towards its
    // top.
    const auto step = juce::roundToInt (wheel.deltaY * (float) itemH * 6.0f);
    scrollOffset = juce::jlimit (0, contentHeight - visibleHeight, scrollOffset - step);
    repaint();

    // The rows moved under a resting pointer: light the one it is now over.
    const auto index = itemAtPoint (event.getPosition());

    if (index != hoveredIndex)
        handleItemHover (index);
}

bool DropdownMenu::hitTest (int x, int y)
{
    if (panelBounds.contains (x, y))
        return true;

    // Sub-menus live inside the root menu, which must let the pointer through to them.
    for (auto* open = submenu.get(); open != nullptr; open = open->submenu.get())
        if (open->isVisible() && open->getParentComponent() == this && open->getBounds().contains (x, y))
            return true;

    return false;
}

void DropdownMenu::focusLost (FocusChangeType)
{
    if (! menuIsOpen)
        return;

    // Focus passing between the menus of one chain, as sub-menus open and close, keeps it open.
    // Anything else closes the whole chain, including the window itself losing the focus, which
    // leaves the focused component unchanged.
    if (auto* focused = getCurrentlyFocusedComponent(); focused != nullptr && focused != this)
        for (auto* menu = &getRootMenu(); menu != nullptr; menu = menu->submenu.get())
            if (menu == focused || menu->isParentOf (focused))
                return;

    getRootMenu().dismiss();
}

void DropdownMenu::inputAttemptWhenModal()
{
    dismiss();
}

bool DropdownMenu::canModalEventBeSentToComponent (const juce::Component* target)
{
    // Modal events reach open sub-menus and their children. Other targets are refused, and JUCE
    // then calls inputAttemptWhenModal.
    for (auto* open = submenu.get(); open != nullptr; open = open->submenu.get())
        if (open == target || open->isParentOf (target))
            return true;

    return false;
}

//==============================================================================
void DropdownMenu::timerCallback()
{
    if (dragSelect)
    {
        // Following the pointer can choose an item, which dismisses the menu and may delete it.
        // SafePointer detects that before anything else is touched.
        const SafePointer<DropdownMenu> safeThis (this);
        followDraggedPointer();

        if (safeThis == nullptr || ! menuIsOpen)
            return;
    }

    // A false result means the switch was not applied this tick, and the rest of the tick is
    // skipped.
    if (pendingSwitch && ! applyPendingSwitch())
        return;

    if (allText.isNotEmpty())
    {
        // The modifiers are read in real time, because holding shift alone produces no pointer
        // event here.
        const auto shift = juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown();

        if (shift != allMode)
            setAllMode (shift);
    }

    if (! dragSelect)
        stopTimerUnlessNeeded();
}

void DropdownMenu::followDraggedPointer()
{
    const auto screenPos = juce::Desktop::getMousePosition();
    const auto point = getLocalPoint (nullptr, screenPos);
    const auto index = itemAtPoint (point);
    auto subIndex = -1;
    auto overSubmenu = false;

    if (submenu != nullptr && submenu->isVisible())
    {
        subIndex = submenu->itemAtPoint (submenu->getLocalPoint (nullptr, screenPos));
        // The pointer counts as over the sub-menu when it is on one of its rows or anywhere within
        // its screen bounds.
        overSubmenu = subIndex >= 0 || submenu->getScreenBounds().contains (screenPos);
    }

    if (overSubmenu)
    {
        clearPendingSwitch();

        // The row that owns the open sub-menu stays lit while the pointer drags inside the
        // sub-menu.
        if (hoveredIndex != submenuIndex)
        {
            hoveredIndex = submenuIndex;
            repaint();
        }

        if (subIndex >= 0 && subIndex != submenu->hoveredIndex)
        {
            submenu->hoveredIndex = subIndex;
            submenu->repaint();
        }
    }
    else
    {
        if (index != hoveredIndex)
            handleItemHover (index);

        if (submenu != nullptr && submenu->hoveredIndex >= 0 && submenuIndex < 0)
        {
            submenu->hoveredIndex = -1;
            submenu->repaint();
        }
    }

    lastMousePos = point.toFloat();

    const auto buttonDown = juce::ModifierKeys::getCurrentModifiersRealtime().isLeftButtonDown();

    // Release is found by polling: the button was down last tick and is up now. The row under the
    // pointer is chosen, the sub-menu's row first.
    if (! buttonDown && buttonWasDown)
    {
        dragSelect = false;

        if (overSubmenu && subIndex >= 0)
            submenu->selectItemAt (subIndex);
        else if (index >= 0)
            selectItemAt (index);

        return;
    }

    buttonWasDown = buttonDown;

    if (! buttonDown)
        dragSelect = false;
}

bool DropdownMenu::applyPendingSwitch()
{
    const auto screenPos = juce::Desktop::getMousePosition();

    // The pointer reached the sub-menu, so the pending row is dropped and the sub-menu stays.
    if (submenu != nullptr && submenu->isVisible() && submenu->getScreenBounds().contains (screenPos))
    {
        clearPendingSwitch();
        lastMousePos = getLocalPoint (nullptr, screenPos).toFloat();
        return false;
    }

    const auto pointer = getLocalPoint (nullptr, screenPos);

    // The pointer is still on its way, so the switch keeps waiting and the triangle's apex moves
    // to the current position.
    if (isHeadingForSubmenu (pointer))
    {
        lastMousePos = pointer.toFloat();
        return false;
    }

    const auto index = pendingIndex;
    clearPendingSwitch();
    lastMousePos = pointer.toFloat();
    hoveredIndex = index;
    repaint();

    if (acceptsHighlight (index) && ! items[(size_t) index].subItems.empty())
        showSubmenu (index);
    else
        closeSubmenu();

    return true;
}

//==============================================================================
bool DropdownMenu::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::escapeKey)
    {
        // Escape with any modifier is not consumed, leaving it to other listeners.
        if (key.getModifiers().isAnyModifierKeyDown())
            return false;

        getRootMenu().dismiss();
        return true;
    }

    if (code == juce::KeyPress::downKey || code == juce::KeyPress::upKey)
    {
        moveHighlight (code == juce::KeyPress::downKey ? 1 : -1);
        return true;
    }

    if (code == juce::KeyPress::rightKey)
    {
        openHighlightedSubmenu();
        return true;
    }

    if (code == juce::KeyPress::returnKey)
    {
        // Return on a row with sub-items opens that sub-menu; on any other row it tries to choose
        // it.
        if (acceptsHighlight (hoveredIndex) && ! items[(size_t) hoveredIndex].subItems.empty())
            openHighlightedSubmenu();
        else
            selectItemAt (hoveredIndex);

        return true;
    }

    if (code == juce::KeyPress::leftKey)
    {
        if (isSubmenu)
            parentMenu->closeSubmenu(); // destroys this menu, so nothing of it is used afterwards
        else
            closeSubmenu();

        return true;
    }

    return false;
}

bool DropdownMenu::keyStateChanged (bool, juce::Component*)
{
    if (allText.isNotEmpty())
    {
        const auto shift = juce::ModifierKeys::currentModifiers.isShiftDown();

        if (shift != allMode)
            setAllMode (shift);
    }

    return false;
}

void DropdownMenu::moveHighlight (int direction)
{
    auto from = hoveredIndex;

    // With nothing lit, down starts before the first row and up after the last. Example: with 5
    // rows and none lit, up starts from 5 and tries row 4 first.
    if (! isValidRow (from))
        from = direction > 0 ? -1 : (int) items.size();

    for (auto next = from + direction; isValidRow (next); next += direction)
    {
        if (! acceptsHighlight (next))
            continue;

        clearPendingSwitch();

        // Moving off the row of an open sub-menu closes that sub-menu.
        if (submenu != nullptr && submenuIndex != next)
            closeSubmenu();

        hoveredIndex = next;
        scrollToShow (next);
        repaint();
        return;
    }
}

void DropdownMenu::openHighlightedSubmenu()
{
    if (! acceptsHighlight (hoveredIndex) || items[(size_t) hoveredIndex].subItems.empty())
        return;

    showSubmenu (hoveredIndex);

    if (submenu != nullptr)
    {
        // Focus moves to the sub-menu so the arrows and Return act on it, and its first selectable
        // row is lit if nothing is.
        submenu->grabKeyboardFocus();

        if (submenu->hoveredIndex < 0)
            submenu->moveHighlight (1);
    }
}

void DropdownMenu::scrollToShow (int index)
{
    if (contentHeight <= visibleHeight)
        return;

    const auto offset = rowOffset (index);

    // The list scrolls just enough to show the whole row: up to its top, or down until its bottom
    // meets the bottom of the list.
    if (offset < scrollOffset)
        scrollOffset = offset;
    else if (offset + itemH > scrollOffset + visibleHeight)
        scrollOffset = offset + itemH - visibleHeight;

    scrollOffset = juce::jlimit (0, contentHeight - visibleHeight, scrollOffset);
}

//==============================================================================
void DropdownMenu::paint (juce::Graphics& g)
{
    const auto& theme = getSharedTheme();
    const auto m = marginPx;
    const auto& p = panelBounds;
    const auto corner = (float) cornerPx;

    // The shadow darkens towards the panel and sits one pixel low, as if lit from above.
    for (int r = m; r >= 1; --r)
    {
        // Rings are drawn from the outer edge inwards with alpha 0.04 × t². At r = m, t is 0 and
        // the ring is invisible. Example with m = 10: r = 5 gives t = 0.5 and alpha 0.01.
        const auto t = 1.0f - (float) r / (float) m;
        g.setColour (juce::Colours::black.withAlpha (0.04f * t * t));
        g.fillRoundedRectangle ((float) (p.getX() + m - r), (float) (p.getY() + m - r + 1),
                                (float) juce::jmax (0, p.getWidth() - 2 * m + 2 * r),
                                (float) juce::jmax (0, p.getHeight() - 2 * m + 2 * r),
                                corner + (float) r);
    }

    g.setColour (theme.bg);
    g.fillRoundedRectangle (p.reduced (m).toFloat(), corner);

    g.setColour (theme.border);
    // The half-pixel offset puts the 1 px outline on pixel centres.
    g.drawRoundedRectangle ((float) (p.getX() + m) + 0.5f, (float) (p.getY() + m) + 0.5f,
                            (float) juce::jmax (0, p.getWidth() - 2 * m - 1),
                            (float) juce::jmax (0, p.getHeight() - 2 * m - 1),
                            corner, 1.0f);

    {
        const juce::Graphics::ScopedSaveState savedState (g);
        // The header and rows are clipped to the list area, so rows scrolled past the ends do not
        // draw over the padding.
        const juce::Rectangle<int> listArea (p.getX() + m, listTop(), p.getWidth() - 2 * m, visibleHeight);
        g.reduceClipRegion (listArea);

        auto rowY = listArea.getY() - scrollOffset;

        if (allMode)
        {
            const auto inset = juce::roundToInt (8.0f * scale);
            g.setFont (headerFont);
            g.setColour (theme.text);
            g.drawText (allText, listArea.getX() + inset, rowY, listArea.getWidth() - 2 * inset, headerH,
                        juce::Justification::centredLeft, false);
            rowY += headerH;
        }

        g.setFont (font);

        for (int i = 0; i < (int) items.size(); ++i)
        {
            const auto height = rowHeight (items[(size_t) i]);

            // Only rows at least partly inside the list are painted.
            if (rowY + height > listArea.getY() && rowY < listArea.getBottom())
                paintRow (g, i, rowY);

            rowY += height;
        }
    }

    if (contentHeight > visibleHeight)
    {
        const auto shown = (float) visibleHeight;
        const auto total = (float) contentHeight;
        // The thumb takes the visible share of the track, with a minimum of 20 px scaled. Its
        // offset maps a scroll of 0 to total − shown onto 0 to shown − thumb. Example: shown 200
        // and total 400 give a thumb of 100, placed 50 down at scroll 100.
        const auto thumbHeight = juce::jmax (shown * shown / total, 20.0f * scale);
        const auto thumbOffset = (float) scrollOffset / (total - shown) * (shown - thumbHeight);

        g.setColour (juce::Colour (0x33000000));
        g.fillRoundedRectangle ((float) (p.getRight() - m) - 8.0f * scale, (float) listTop() + thumbOffset,
                                6.0f * scale, thumbHeight, 3.0f * scale);
    }
}

void DropdownMenu::paintRow (juce::Graphics& g, int index, int top) const
{
    const auto& theme = getSharedTheme();
    const auto& item = items[(size_t) index];
    const auto m = marginPx;
    const auto& p = panelBounds;

    if (item.isSeparator)
    {
        const auto inset = juce::roundToInt (4.0f * scale);
        g.setColour (theme.border);
        g.fillRect (p.getX() + m + inset, top + separatorH / 2, p.getWidth() - 2 * m - 2 * inset, 1);
        return;
    }

    const juce::Rectangle<int> row (p.getX() + m + pad, top, p.getWidth() - 2 * m - 2 * pad, itemH);
    const auto hovered = index == hoveredIndex && item.enabled;
    // The check mark and the selected colours apply only to ticked rows without sub-items.
    const auto selected = item.ticked && item.subItems.empty();
    auto textColour = item.enabled ? theme.text : theme.disabledText;
    std::optional<juce::Colour> fill;

    if (selected)
    {
        fill = hovered ? theme.selectedBg.brighter (0.2f) : theme.selectedBg;
        textColour = theme.selectedText;
    }
    else if (hovered)
    {
        fill = theme.hoverBg;
    }

    if (fill.has_value())
    {
        g.setColour (*fill);
        g.fillRoundedRectangle (row.toFloat(), 4.0f * scale);
    }

    g.setColour (textColour);

    if (selected)
    {
        // The check mark is centred in the left-pad cell of the row.
        const auto cell = row.withWidth (leftPadPx).toFloat().getCentre();
        g.strokePath (checkMark, juce::PathStrokeType (1.5f * scale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      juce::AffineTransform::translation (cell.x, cell.y));
    }

    if (! item.subItems.empty())
        g.strokePath (chevron, juce::PathStrokeType (1.5f),
                      juce::AffineTransform::translation ((float) (row.getRight() - juce::roundToInt (12.0f * scale)),
                                                          (float) (top + itemH / 2)));

    // The text starts after the left pad and stops 8 px (scaled) short of the right side. Both
    // subtractions are floored at 0, so narrow rows give a width of 0, not a negative one.
    const auto textWidth = juce::jmax (0, juce::jmax (0, row.getWidth() - leftPadPx) - juce::roundToInt (8.0f * scale));
    g.drawText (rowTexts[index], row.getX() + leftPadPx, top, textWidth, itemH, juce::Justification::centredLeft, false);
}

//==============================================================================
DropdownMenu::ParentWatcher::~ParentWatcher()
{
    // The listener is removed from any parent still being watched.
    watch (nullptr);
}

void DropdownMenu::ParentWatcher::watch (juce::Component* parent)
{
    // The previous parent is released first, so the watcher listens to at most one parent.
    if (watched != nullptr)
        watched->removeComponentListener (this);

    watched = parent;

    if (parent != nullptr)
        parent->addComponentListener (this);
}

void DropdownMenu::ParentWatcher::componentBeingDeleted (juce::Component&)
{
    // The modal state gives up on a menu whose parent is deleted without freeing it, and its
    // callback may point into that parent: the menu goes with it, without choosing anything.
    delete &menu;
}
