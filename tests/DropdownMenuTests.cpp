/*
 * Checks DropdownMenu on a real X display. Each test shows a menu over a desktop window that holds
 * an anchor and a second focusable component, moves the real pointer through DesktopInput, and
 * pumps messages with dispatchUntil until the expected state arrives. Menus are created with new
 * and free themselves; the fixture sees them only through the SafePointer `menu` and records each
 * onSelect call in `choices`. SetUp loads the shipped theme and needs XTest. TearDown closes any
 * open menu, releases held input, checks that the menu was freed, and restores the saved theme.
 */
#include "DesktopInput.h"
#include "ProcessorFixture.h"
#include "ui/FigmaRenderer.h"
#include "widgets/DropdownMenu.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using Item = DropdownMenu::Item;

// Only text and id are set; every other Item field keeps its default.
Item row (const juce::String& text, int id)
{
    Item item;
    item.text = text;
    item.id = id;
    return item;
}

Item separator()
{
    Item item;
    item.isSeparator = true;
    return item;
}

// Rows 0 … 6: ticked, plain, separator, disabled, a sub-menu of three, plain, plain.
std::vector<Item> mixedRows()
{
    // Top-level ids run from 1 to 5, the sub-menu row has id 0 and its sub-rows 10 to 12, so a
    // recorded id shows which list a choice came from.
    auto ticked = row ("MIDI Learn", 1);
    ticked.ticked = true;
    auto disabled = row ("Unavailable", 3);
    disabled.enabled = false;
    auto scales = row ("Scale", 0);
    scales.subItems = { row ("Major", 10), row ("Minor", 11), row ("Dorian", 12) };
    return { ticked, row ("Clear MIDI CC 74", 2), separator(), disabled, scales, row ("Reset", 4), row ("Octave", 5) };
}

// Rows are numbered from 1, with each id equal to its number: index 9 holds "Row 10" with id 10.
std::vector<Item> numberedRows (int count)
{
    std::vector<Item> rows;

    for (int i = 0; i < count; ++i)
        rows.push_back (row ("Row " + juce::String (i + 1), i + 1));

    return rows;
}

// Width of the list as the shipped font measures it: text, 16 px of room, the 24 px check-mark
// column, 12 px for a sub-menu arrow, never under 100 px, all scaled; plus 8 px for a scroll bar.
int expectedListWidth (const std::vector<Item>& rows, float scale, bool scrolls)
{
    // Each length is rounded on its own before the sum. At scale 1.5 the pieces are 24, 36 and 18
    // px, the floor is 150 px and a scroll bar adds 12 px.
    const auto& theme = DropdownMenu::getSharedTheme();
    const auto font = juce::Font (theme.typeface).withHeight (theme.menuSize * scale);
    auto width = juce::roundToInt (100.0f * scale);

    for (const auto& item : rows)
        if (! item.isSeparator)
            width = juce::jmax (width, juce::roundToInt (font.getStringWidthFloat (item.text)) + juce::roundToInt (16.0f * scale) + juce::roundToInt (24.0f * scale) + (item.subItems.empty() ? 0 : juce::roundToInt (12.0f * scale)));

    return width + (scrolls ? juce::roundToInt (8.0f * scale) : 0);
}

bool dispatchUntil (const std::function<bool()>& condition)
{
    // Returns false if the condition still does not hold when the limit passed here runs out.
    return ProcessorFixture::dispatchMessagesUntil (condition, 20000);
}

//==============================================================================
struct Choice
{
    int id;
    bool allMode;
    // True when, at the moment onSelect ran, the menu was already hidden, had no open sub-menu and
    // was no longer modal.
    bool menuClosedFirst;
};

// Sees every mouse event on the desktop, so a test knows when the display's pointer has arrived.
// Entering another window without moving on brings an enter but no move, so both count.
struct PointerTracker : public juce::MouseListener
{
    void mouseEnter (const juce::MouseEvent& e) override { last = e.getScreenPosition(); }
    void mouseMove (const juce::MouseEvent& e) override { last = e.getScreenPosition(); }
    void mouseDrag (const juce::MouseEvent& e) override { last = e.getScreenPosition(); }
    // click() compares this count before and after pressing, to know when its release has been
    // delivered.
    void mouseUp (const juce::MouseEvent&) override { ++releases; }

    juce::Point<int> last;
    int releases = 0;
};

// The component the menu opens from, like the transpose read-out.
struct Anchor : public juce::Component
{
    void mouseDown (const juce::MouseEvent& e) override
    {
        if (onPress != nullptr)
            onPress (e);
    }

    // Lets a test open the menu from a real mouse-down on the anchor while the button is still
    // held.
    std::function<void (const juce::MouseEvent&)> onPress;
};

struct Window : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (background); }

    // A known opaque fill, so the paint tests can tell the menu's shadow and margin from the
    // window behind it.
    const juce::Colour background { 0xff2f2f2f };
};
} // namespace

//==============================================================================
class DropdownMenuTest : public ::testing::Test
{
public:
    // The window's screen position. Placement cases give anchors and panels in window coordinates
    // instead.
    static constexpr int windowX = 200, windowY = 150;

    void SetUp() override
    {
        // loadFromBinaryData replaces the shared theme, so the theme is saved first and restored
        // in TearDown for the next test.
        savedTheme = DropdownMenu::getSharedTheme();
        FigmaRenderer renderer;
        renderer.loadFromBinaryData();
        ASSERT_NE (DropdownMenu::getSharedTheme().typeface, nullptr);

        ASSERT_TRUE (input.isAvailable()) << "needs an X display with the XTest extension";
        // (5,5) lies outside the window placed at (200,150), so no row starts out under the
        // pointer.
        input.movePointer ({ 5, 5 });

        anchor.setBounds (40, 40, 120, 24);
        elsewhere.setBounds (300, 360, 80, 24);
        elsewhere.setWantsKeyboardFocus (true);
        window.addAndMakeVisible (anchor);
        window.addAndMakeVisible (elsewhere);
        window.setBounds (windowX, windowY, 520, 420);
        window.addToDesktop (0);
        window.setVisible (true);
        window.toFront (true);
        juce::Desktop::getInstance().addGlobalMouseListener (&tracker);

        // Keyboard and focus-loss tests assume a focused window, so SetUp waits until the peer
        // reports focus.
        ASSERT_TRUE (dispatchUntil ([this] { return window.getPeer() != nullptr && window.getPeer()->isFocused(); }));
    }

    void TearDown() override
    {
        // A menu left open by a failing test is dismissed, and held buttons or keys are released,
        // before the wait that proves the menu deleted itself.
        if (menu != nullptr)
            menu->dismiss();

        input.releaseAll();
        EXPECT_TRUE (dispatchUntil ([this] { return menu == nullptr; })) << "the closed menu was never freed";

        juce::Desktop::getInstance().removeGlobalMouseListener (&tracker);
        window.removeFromDesktop();
        DropdownMenu::getSharedTheme() = savedTheme;
    }

    //==============================================================================
    DropdownMenu& show (const std::vector<Item>& rows, float scale = 1.0f, std::function<void (DropdownMenu&)> configure = {}, juce::Component* parent = nullptr, juce::Point<int> anchorPoint = {})
    {
        // The fixture never deletes the menu: it frees itself once closed, and the SafePointer
        // `menu` then turns null.
        auto* created = new DropdownMenu();
        created->onSelect = [this] (int id, bool allMode) { choices.push_back ({ id, allMode, menu != nullptr && ! menu->isVisible() && menu->getOpenSubmenu() == nullptr && ! menu->isCurrentlyModal() }); };

        // configure runs before showAt, so settings such as maxHeight, opensUpward or allText
        // shape the first layout.
        if (configure != nullptr)
            configure (*created);

        menu = created;
        // A zero anchorPoint means the anchor's bottom-left corner on screen, so a menu cannot be
        // asked to open at the screen origin.
        const auto position = anchorPoint != juce::Point<int>() ? anchorPoint : anchor.getScreenBounds().getBottomLeft();
        created->showAt (position, rows, scale, false, parent);
        return *created;
    }

    // Closes the menu shown last and waits until it has freed itself.
    void closeMenu()
    {
        menu->dismiss();
        ASSERT_TRUE (dispatchUntil ([this] { return menu == nullptr; }));
    }

    DropdownMenu& showInWindow (const std::vector<Item>& rows, float scale = 1.0f, std::function<void (DropdownMenu&)> configure = {})
    {
        return show (rows, scale, std::move (configure), &window);
    }

    // The middle of a row, found through the menu's own hit test, on the screen.
    static juce::Point<int> rowCentre (DropdownMenu& m, int index, int xFromLeft = -1)
    {
        // Scans every y at one column and takes the midpoint of the pixels that hit the row. A 24
        // px row spanning y 100 to 123 gives 111, which is why callers subtract 11 to find a row's
        // top.
        const auto panel = m.getPanelBounds();
        const auto x = xFromLeft >= 0 ? panel.getX() + xFromLeft : panel.getCentreX();
        int first = -1, last = -1;

        for (int y = 0; y < m.getHeight(); ++y)
        {
            if (m.itemAtPoint ({ x, y }) == index)
            {
                first = first < 0 ? y : first;
                last = y;
            }
        }

        EXPECT_GE (first, 0) << "row " << index << " is not in view";
        return m.localPointToGlobal (juce::Point<int> (x, (first + last) / 2));
    }

    void movePointer (juce::Point<int> screenPosition)
    {
        input.movePointer (screenPosition);
        // XTest motion reaches JUCE through the message loop, so the wait ends only once the
        // tracker has seen this exact position.
        EXPECT_TRUE (dispatchUntil ([&] { return tracker.last == screenPosition; }));
    }

    // Waits for the release to arrive, or for what it did: a choice, or a menu that closed and
    // took the release with it.
    void click (juce::Point<int> screenPosition)
    {
        movePointer (screenPosition);
        // The counts are read before the press, so a new release, a new choice or a freed menu
        // ends the wait, whichever comes first.
        const auto releases = tracker.releases;
        const auto chosen = choices.size();
        input.setLeftButton (true);
        input.setLeftButton (false);
        EXPECT_TRUE (dispatchUntil ([&] { return tracker.releases > releases || choices.size() > chosen || menu == nullptr; }));
    }

    bool pressKey (int keyCode, juce::ModifierKeys modifiers = {})
    {
        // Sends the key straight to the window's peer, not through X, and returns whether any
        // component handled it.
        return window.getPeer()->handleKeyPress (juce::KeyPress (keyCode, modifiers, 0));
    }

    void wheel (juce::Point<int> screenPosition, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        // The screen point is converted into window coordinates, because the peer takes positions
        // relative to the window.
        window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
                                            window.getLocalPoint (nullptr, screenPosition).toFloat(),
                                            juce::Time::currentTimeMillis(), details);
    }

    DropdownMenu::Theme savedTheme;
    DesktopInput input;
    PointerTracker tracker;
    Window window;
    Anchor anchor;
    juce::Component elsewhere;
    juce::Component::SafePointer<DropdownMenu> menu;
    std::vector<Choice> choices;
};

//==============================================================================
TEST_F (DropdownMenuTest, SizesFollowTheRowsAndTheScale)
{
    struct Case
    {
        const char* name;
        std::vector<Item> rows;
        int maxHeight;
        int contentHeightAt1, visibleHeightAt1;
    };

    const Case cases[] = {
        { "empty list", {}, 0, 0, 0 },
        { "two rows", { row ("MIDI Learn", 1), row ("Clear MIDI CC 74", 2) }, 0, 48, 48 },
        { "rows with a sub-menu", mixedRows(), 0, 6 * 24 + 9, 6 * 24 + 9 },
        { "30 rows under a height limit", numberedRows (30), 200, 720, 200 },
    };

    // The same cases run at both scales, so every length below is checked after scaling as well.
    for (const auto scale : { 1.0f, 1.5f })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at scale " + juce::String (scale));
            auto& m = showInWindow (c.rows, scale, [&] (DropdownMenu& d) { d.maxHeight = c.maxHeight; });

            // The list's own lengths scale row by row (24 → 36, 9 → 14 at 1.5).
            const auto itemH = juce::roundToInt (24.0f * scale), separatorH = juce::roundToInt (9.0f * scale);
            int content = 0;

            for (const auto& item : c.rows)
                content += item.isSeparator ? separatorH : itemH;

            // Only cases clipped at 1.0 use the limit; then the visible height is maxHeight scaled
            // (200 becomes 300 at 1.5). Otherwise the whole content shows.
            const auto visible = c.visibleHeightAt1 < c.contentHeightAt1 ? juce::roundToInt ((float) c.maxHeight * scale) : content;
            const auto margin = juce::roundToInt (8.0f * scale), pad = juce::roundToInt (4.0f * scale);

            EXPECT_EQ (m.getContentHeight(), content);
            EXPECT_EQ (m.getVisibleHeight(), visible);
            // The list gains a scroll bar's width only when it is clipped, and the panel adds a
            // scaled margin on each side.
            EXPECT_EQ (m.getPanelBounds().getWidth(), expectedListWidth (c.rows, scale, visible < content) + 2 * margin);
            // At 1.0 the clipped 30-row list gives 200 + 2 × 8 + 2 × 4 = 224 px.
            EXPECT_EQ (m.getPanelBounds().getHeight(), visible + 2 * margin + 2 * pad);

            if (scale == 1.0f)
            {
                EXPECT_EQ (m.getContentHeight(), c.contentHeightAt1);
                EXPECT_EQ (m.getVisibleHeight(), c.visibleHeightAt1);
            }

            closeMenu();
        }
    }
}

TEST_F (DropdownMenuTest, TwoRowsOfEightyPixelsMakeTheDocumentedPanel)
{
    // minimumWidth stands in for an 80-pixel text: 80 + 16 + 24 = 120 inside, 136 with margins.
    auto& m = showInWindow ({ row ("a", 1), row ("b", 2) }, 1.0f, [] (DropdownMenu& d) { d.minimumWidth = 120; });
    EXPECT_EQ (m.getPanelBounds().getWidth(), 136);
    // Two 24 px rows, 2 × 4 px padding and 2 × 8 px margin: 48 + 8 + 16 = 72.
    EXPECT_EQ (m.getPanelBounds().getHeight(), 72);
}

TEST_F (DropdownMenuTest, WheelScrollsSixRowsPerNotchAndStopsAtBothEnds)
{
    for (const auto scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE ("scale " + juce::String (scale));
        auto& m = showInWindow (numberedRows (30), scale, [] (DropdownMenu& d) { d.maxHeight = 200; });
        // At 1.0 a notch is 144 px and the end is 720 − 200 = 520. Three notches reach 432, the
        // fourth stops at 520, and scrolling back gives 376, 232, 88 and then 0.
        const auto notch = 6 * juce::roundToInt (24.0f * scale);
        const auto end = m.getContentHeight() - m.getVisibleHeight();
        const auto centre = m.localPointToGlobal (m.getPanelBounds().getCentre());

        const std::pair<float, int> steps[] = {
            { -1.0f, notch },
            { -1.0f, 2 * notch },
            { -1.0f, 3 * notch },
            { -1.0f, end },
            { -1.0f, end },
            { 1.0f, end - notch },
            { 1.0f, end - 2 * notch },
            { 1.0f, end - 3 * notch },
            { 1.0f, 0 },
            { 1.0f, 0 },
        };

        for (const auto& [deltaY, offset] : steps)
        {
            wheel (centre, deltaY);
            EXPECT_EQ (m.getScrollOffset(), offset);
        }

        closeMenu();
    }
}

TEST_F (DropdownMenuTest, PlacementBelowAboveAndInsideTheParent)
{
    struct Case
    {
        const char* name;
        int rows;
        bool upward;
        juce::Point<int> anchorInWindow;
        juce::Rectangle<int> expectedPanel; // the visible panel, in the window's coordinates
        bool scrolls;
    };

    // Ten rows cannot fit every anchor below, so their width includes the scroll bar.
    const auto width2 = expectedListWidth (numberedRows (2), 1.0f, false);
    const auto width10 = expectedListWidth (numberedRows (10), 1.0f, true);

    // The window is 520 × 420. Two rows make a 48 + 8 = 56 px panel, 2 px from the anchor. The
    // right edge stops at 520 − 8 = 512. Ten rows from y 302 are cut off at 412, so 110 px tall.
    // At y 380 the minimum of three rows, 72 + 8 px, ends at 412 and starts at 332, above the
    // anchor.
    const Case cases[] = {
        { "below the anchor, 2 px down", 2, false, { 40, 64 }, { 40, 66, width2, 56 }, false },
        { "above the anchor, 2 px up", 2, true, { 40, 200 }, { 40, 198 - 56, width2, 56 }, false },
        { "kept inside the right edge", 2, false, { 500, 64 }, { 512 - width2, 66, width2, 56 }, false },
        { "shortened to fit above the bottom edge", 10, false, { 40, 300 }, { 40, 302, width10, 102 + 8 }, true },
        { "never under three rows, pushed up over the anchor", 10, false, { 40, 380 }, { 40, 420 - 8 - 80, width10, 72 + 8 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& m = show (
            numberedRows (c.rows), 1.0f, [&] (DropdownMenu& d) { d.opensUpward = c.upward; }, &window, window.localPointToGlobal (c.anchorInWindow));

        EXPECT_EQ (m.getParentComponent(), &window);
        // With a parent the menu covers the parent's whole area and draws its panel inside it.
        EXPECT_EQ (m.getBounds(), window.getLocalBounds());
        EXPECT_EQ (m.getPanelBounds().reduced (8), c.expectedPanel);
        EXPECT_EQ (m.getVisibleHeight() < m.getContentHeight(), c.scrolls);

        closeMenu();
    }
}

TEST_F (DropdownMenuTest, WithoutAParentTheMenuOpensInAWindowOfItsOwn)
{
    const auto anchorBottom = anchor.getScreenBounds().getBottomLeft();
    const auto anchorTop = anchor.getScreenBounds().getTopLeft();

    for (const auto upward : { false, true })
    {
        SCOPED_TRACE (upward ? "upward" : "downward");
        auto& m = show (
            numberedRows (2), 1.0f, [&] (DropdownMenu& d) { d.opensUpward = upward; }, nullptr, upward ? anchorTop : anchorBottom);

        ASSERT_TRUE (m.isOnDesktop());
        // Without a parent the menu becomes a desktop window of its own, marked temporary.
        EXPECT_NE (m.getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsTemporary, 0);
        const auto visiblePanel = m.getScreenBounds().reduced (8);
        // In both directions the panel's left edge lines up with the anchor's left edge.
        EXPECT_EQ (visiblePanel.getX(), anchorBottom.x);

        if (upward)
            EXPECT_EQ (visiblePanel.getBottom(), anchorTop.y - 2);
        else
            EXPECT_EQ (visiblePanel.getY(), anchorBottom.y + 2);

        closeMenu();
    }
}

TEST_F (DropdownMenuTest, WithoutAParentASubMenuOpensBesideTheMenuInAWindowOfItsOwn)
{
    auto& m = show (mixedRows());
    movePointer (rowCentre (m, 4));
    auto* sub = m.getOpenSubmenu();
    ASSERT_NE (sub, nullptr);
    EXPECT_TRUE (sub->isOnDesktop());
    // The sub-menu's visible panel begins exactly where the main panel's visible panel ends.
    EXPECT_EQ (sub->getScreenBounds().reduced (8).getX(), m.getScreenBounds().reduced (8).getRight());

    click (rowCentre (*sub, 2));
    ASSERT_EQ (choices.size(), 1u);
    EXPECT_EQ (choices[0].id, 12);
}

TEST_F (DropdownMenuTest, SubMenusOpenToTheRightOrWithoutRoomToTheLeft)
{
    for (const auto anchorX : { 40, 500 })
    {
        SCOPED_TRACE ("anchor at x = " + juce::String (anchorX));
        auto& m = show (mixedRows(), 1.0f, {}, &window, window.localPointToGlobal (juce::Point<int> (anchorX, 64)));
        m.showSubmenu (4);
        auto* sub = m.getOpenSubmenu();
        ASSERT_NE (sub, nullptr);
        // When the menu has a parent, its sub-menu is a child of the menu and not a separate
        // desktop window.
        EXPECT_EQ (sub->getParentComponent(), &m);

        const auto rootPanel = m.getPanelBounds().reduced (8);
        const auto subPanel = sub->getBounds().reduced (8);
        // rowCentre gives the middle of a 24 px row, so 11 less is its top.
        const auto rowTop = m.getLocalPoint (nullptr, rowCentre (m, 4)).y - 11;

        if (anchorX == 40)
            EXPECT_EQ (subPanel.getX(), rootPanel.getRight());
        else
            EXPECT_EQ (subPanel.getRight(), rootPanel.getX());

        // The sub-menu panel starts 2 px below the top of the row that opened it.
        EXPECT_EQ (subPanel.getY(), rowTop + 2);

        closeMenu();
    }
}

TEST_F (DropdownMenuTest, ItemAtPointAtRowEdgesUnderScrollingAndInAllMode)
{
    auto& m = showInWindow (mixedRows());
    const auto panel = m.getPanelBounds();
    // Rows start 8 px of margin plus 4 px of padding inside each side of the panel.
    const auto left = panel.getX() + 8 + 4, right = panel.getRight() - 8 - 4;
    const auto top = panel.getY() + 8 + 4;

    struct Case
    {
        const char* name;
        juce::Point<int> point;
        int expected;
    };

    // Rows 0 and 1 cover 0–47, the 9 px separator 48–56, the disabled row starts at 57, and the
    // seven rows end after 6 × 24 + 9 = 153 px.
    const Case cases[] = {
        { "first row, top-left corner", { left, top }, 0 },
        { "first row, last pixel", { right - 1, top + 23 }, 0 },
        { "second row starts", { left, top + 24 }, 1 },
        { "left of the rows", { left - 1, top }, -1 },
        { "right of the rows", { right, top }, -1 },
        { "above the first row", { left, top - 1 }, -1 },
        { "separator", { left, top + 48 + 4 }, -1 },
        { "disabled row still hit", { left, top + 57 }, 3 },
        { "last row's last pixel", { left, top + 6 * 24 + 9 - 1 }, 6 },
        { "below the last row", { left, top + 6 * 24 + 9 }, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (m.itemAtPoint (c.point), c.expected);
    }

    closeMenu();

    // 30 rows scrolled by six: row 7 (index 6) sits at the top, row 6 just above the list is gone.
    auto& scrolling = showInWindow (numberedRows (30), 1.0f, [] (DropdownMenu& d) { d.maxHeight = 200; });
    wheel (scrolling.localPointToGlobal (scrolling.getPanelBounds().getCentre()), -1.0f);
    // One notch moves six 24 px rows.
    ASSERT_EQ (scrolling.getScrollOffset(), 144);
    EXPECT_EQ (scrolling.itemAtPoint ({ left, top }), 6);
    EXPECT_EQ (scrolling.itemAtPoint ({ left, top - 1 }), -1);
    // top + 199 is content y 343, and 343 / 24 gives index 14; top + 216 lies past the 200 px
    // visible list.
    EXPECT_EQ (scrolling.itemAtPoint ({ left, top + 199 }), 14);
    EXPECT_EQ (scrolling.itemAtPoint ({ left, top + 216 }), -1);
    closeMenu();

    // The all-mode row above the list is not a row, and pushes every row down by its height.
    auto& all = showInWindow (mixedRows(), 1.0f, [] (DropdownMenu& d) { d.allText = "Apply to all"; });
    all.setAllMode (true);
    EXPECT_EQ (all.itemAtPoint ({ left, top }), -1);
    // The all-mode row takes 18 px, so the first real row starts at top + 18.
    EXPECT_EQ (all.itemAtPoint ({ left, top + 17 }), -1);
    EXPECT_EQ (all.itemAtPoint ({ left, top + 18 }), 0);
    EXPECT_EQ (all.itemAtPoint ({ left, top + 18 + 24 }), 1);
}

//==============================================================================
TEST_F (DropdownMenuTest, HoverLightsTheRowUnderThePointer)
{
    auto& m = showInWindow (mixedRows());

    for (const auto index : { 1, 5, 0 })
    {
        movePointer (rowCentre (m, index));
        EXPECT_EQ (m.getHoveredIndex(), index);
    }

    // (450, 300) in the window lies outside the panel.
    movePointer (window.localPointToGlobal (juce::Point<int> (450, 300)));
    EXPECT_EQ (m.getHoveredIndex(), -1);
}

TEST_F (DropdownMenuTest, SubMenuSurvivesADiagonalMoveTowardsItButSwitchesOnAMoveAway)
{
    auto& m = showInWindow (mixedRows());
    const auto start = rowCentre (m, 4, 30);
    movePointer (start);
    ASSERT_EQ (m.getHoveredIndex(), 4);
    ASSERT_NE (m.getOpenSubmenu(), nullptr);

    // Down-right across "Reset", heading for the sub-menu: nothing changes yet.
    const auto towards = rowCentre (m, 5, m.getPanelBounds().getWidth() - 8 - 20);
    movePointer (towards);
    EXPECT_EQ (m.getHoveredIndex(), 4);
    EXPECT_NE (m.getOpenSubmenu(), nullptr);

    // Resting there, the timer keeps the switch waiting.
    for (int tick = 0; tick < 5; ++tick)
        m.timerCallback();

    EXPECT_EQ (m.getHoveredIndex(), 4);
    EXPECT_NE (m.getOpenSubmenu(), nullptr);

    // Back to the left, away from the sub-menu: the row under the pointer takes over.
    movePointer (rowCentre (m, 5, 30));
    EXPECT_EQ (m.getHoveredIndex(), 5);
    EXPECT_EQ (m.getOpenSubmenu(), nullptr);
}

TEST_F (DropdownMenuTest, ChoosingASubMenuRowClosesBothMenusThenCallsOnce)
{
    auto& m = showInWindow (mixedRows());
    movePointer (rowCentre (m, 4));
    auto* sub = m.getOpenSubmenu();
    ASSERT_NE (sub, nullptr);
    // Kept as a SafePointer so the test can check afterwards that the sub-menu was freed.
    const juce::Component::SafePointer<DropdownMenu> subMenu (sub);

    movePointer (rowCentre (*sub, 1));
    EXPECT_EQ (sub->getHoveredIndex(), 1);
    EXPECT_EQ (m.getHoveredIndex(), 4) << "the parent row stays lit while the pointer is in its sub-menu";

    click (rowCentre (*sub, 1));

    ASSERT_EQ (choices.size(), 1u);
    EXPECT_EQ (choices[0].id, 11);
    EXPECT_FALSE (choices[0].allMode);
    // menuClosedFirst shows that the choice was reported only after both menus had closed.
    EXPECT_TRUE (choices[0].menuClosedFirst);
    EXPECT_EQ (subMenu, nullptr);
}

TEST_F (DropdownMenuTest, PressOnTheAnchorDragToARowAndReleaseChoosesIt)
{
    struct Case
    {
        const char* name;
        std::vector<int> path; // rows to drag over; a negative entry means the sub-menu's row
        int expectedId;
    };

    const Case cases[] = {
        { "a row of the menu", { 0, 5, 1 }, 2 },
        { "a row of its sub-menu", { 4, -3 }, 12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        choices.clear();
        // Opening from mouseDown leaves the button held while the menu appears, so the later
        // release chooses the row under the pointer.
        anchor.onPress = [this] (const juce::MouseEvent&) { showInWindow (mixedRows()); };

        movePointer (anchor.getScreenBounds().getCentre());
        input.setLeftButton (true);
        // The drag starts only once the menu exists and its timer is running.
        ASSERT_TRUE (dispatchUntil ([this] { return menu != nullptr && menu->isTimerRunning(); }));

        for (const auto step : c.path)
        {
            if (step >= 0)
            {
                // The raw input call is used here because the wait is on the menu's hovered row,
                // not on the tracker's position.
                input.movePointer (rowCentre (*menu, step));
                EXPECT_TRUE (dispatchUntil ([&] { return menu->getHoveredIndex() == step; }));
            }
            else
            {
                auto* sub = menu->getOpenSubmenu();
                ASSERT_NE (sub, nullptr);
                // A step of -3 maps to sub-menu row 2, the "Dorian" row with id 12.
                input.movePointer (rowCentre (*sub, -step - 1));
                EXPECT_TRUE (dispatchUntil ([&] { return sub->getHoveredIndex() == -step - 1; }));
            }
        }

        input.setLeftButton (false);
        ASSERT_TRUE (dispatchUntil ([this] { return choices.size() == 1; }));
        EXPECT_EQ (choices[0].id, c.expectedId);
        EXPECT_TRUE (choices[0].menuClosedFirst);
        ASSERT_TRUE (dispatchUntil ([this] { return menu == nullptr; }));
    }
}

TEST_F (DropdownMenuTest, ReleasingAwayFromEveryRowLeavesTheMenuOpen)
{
    anchor.onPress = [this] (const juce::MouseEvent&) { showInWindow (mixedRows()); };
    movePointer (anchor.getScreenBounds().getCentre());
    input.setLeftButton (true);
    ASSERT_TRUE (dispatchUntil ([this] { return menu != nullptr && menu->isTimerRunning(); }));

    input.setLeftButton (false);
    // A release over no row only stops the timer; the menu stays visible and nothing is chosen.
    ASSERT_TRUE (dispatchUntil ([this] { return ! menu->isTimerRunning(); }));
    EXPECT_TRUE (menu->isVisible());
    EXPECT_TRUE (choices.empty());

    // An ordinary click still works afterwards.
    click (rowCentre (*menu, 5));
    ASSERT_EQ (choices.size(), 1u);
    EXPECT_EQ (choices[0].id, 4);
}

TEST_F (DropdownMenuTest, EscapeAClickOutsideAndFocusElsewhereCloseWithoutChoosing)
{
    struct Case
    {
        const char* name;
        std::function<void (DropdownMenuTest&, DropdownMenu&)> close;
    };

    const Case cases[] = {
        { "Escape", [] (DropdownMenuTest& t, DropdownMenu&) { EXPECT_TRUE (t.pressKey (juce::KeyPress::escapeKey)); } },
        { "Escape in a sub-menu", [] (DropdownMenuTest& t, DropdownMenu& m) {
             m.showSubmenu (4);
             ASSERT_TRUE (m.getOpenSubmenu()->hasKeyboardFocus (false));
             EXPECT_TRUE (t.pressKey (juce::KeyPress::escapeKey));
         } },
        { "a click outside the panel", [] (DropdownMenuTest& t, DropdownMenu&) { t.click (t.window.localPointToGlobal (juce::Point<int> (450, 300))); } },
        { "a click on the anchor", [] (DropdownMenuTest& t, DropdownMenu&) { t.click (t.anchor.getScreenBounds().getCentre()); } },
        { "focus moving to another control", [] (DropdownMenuTest& t, DropdownMenu&) { t.elsewhere.grabKeyboardFocus(); } },
        { "focus moving to another application", [] (DropdownMenuTest& t, DropdownMenu&) { t.input.takeFocusAway(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case first gives the window focus again, because the previous case may have moved
        // focus to another control or away from the application.
        ASSERT_TRUE (dispatchUntil ([this] { window.toFront (true); return window.getPeer()->isFocused(); }));
        auto& m = showInWindow (mixedRows());
        // The focus-loss cases depend on the menu taking keyboard focus when it is shown.
        ASSERT_TRUE (m.hasKeyboardFocus (false));

        c.close (*this, m);

        EXPECT_TRUE (dispatchUntil ([this] { return menu == nullptr; })) << "still open, or never freed";
        EXPECT_TRUE (choices.empty());
    }
}

TEST_F (DropdownMenuTest, EscapeWithAModifierDoesNotClose)
{
    auto& m = showInWindow (mixedRows());

    for (const auto modifier : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
        pressKey (juce::KeyPress::escapeKey, modifier);

    // Escape with Shift, Ctrl or Alt must leave the menu both visible and modal.
    EXPECT_TRUE (m.isVisible());
    EXPECT_TRUE (m.isCurrentlyModal());
}

TEST_F (DropdownMenuTest, DisabledRowsSeparatorsAndSubMenuRowsCannotBeChosen)
{
    auto& m = showInWindow (mixedRows());
    // Panel top plus 8 px margin, 4 px padding and two 24 px rows reaches the separator, and 4 px
    // more lands inside it.
    const auto separatorPoint = m.localPointToGlobal (juce::Point<int> (m.getPanelBounds().getCentreX(), m.getPanelBounds().getY() + 8 + 4 + 48 + 4));

    // Row 4 only opens its sub-menu, so clicking it must record no choice either.
    for (const auto point : { rowCentre (m, 3), separatorPoint, rowCentre (m, 4, 30) })
        click (point);

    EXPECT_TRUE (choices.empty());
    EXPECT_TRUE (m.isVisible());

    // selectItemAt must refuse, in the same way, the disabled row, the separator, the sub-menu row
    // and an index past the end.
    m.selectItemAt (3);
    m.selectItemAt (2);
    m.selectItemAt (4);
    m.selectItemAt (99);
    EXPECT_TRUE (choices.empty());
    EXPECT_TRUE (m.isVisible());
}

TEST_F (DropdownMenuTest, ShiftShowsTheAllModeRowAndTheChoiceReportsIt)
{
    auto& m = showInWindow (mixedRows(), 1.0f, [] (DropdownMenu& d) { d.allText = "Apply to all notes"; });
    const auto heightWithout = m.getPanelBounds().getHeight();
    EXPECT_FALSE (m.isInAllMode());

    input.setShift (true);
    ASSERT_TRUE (dispatchUntil ([&] { return m.isInAllMode(); }));
    // The all-mode row adds 18 px to the panel's height.
    EXPECT_EQ (m.getPanelBounds().getHeight(), heightWithout + 18);

    input.setShift (false);
    ASSERT_TRUE (dispatchUntil ([&] { return ! m.isInAllMode(); }));
    EXPECT_EQ (m.getPanelBounds().getHeight(), heightWithout);

    input.setShift (true);
    ASSERT_TRUE (dispatchUntil ([&] { return m.isInAllMode(); }));
    click (rowCentre (m, 1));

    ASSERT_EQ (choices.size(), 1u);
    EXPECT_EQ (choices[0].id, 2);
    EXPECT_TRUE (choices[0].allMode);
}

TEST_F (DropdownMenuTest, ArrowKeysMoveOverTheChoosableRowsAndReturnChooses)
{
    auto& m = showInWindow (mixedRows());

    // Separators and disabled rows are skipped; the ends do not wrap.
    const std::pair<int, int> moves[] = {
        { juce::KeyPress::downKey, 0 },
        { juce::KeyPress::downKey, 1 },
        { juce::KeyPress::downKey, 4 },
        { juce::KeyPress::downKey, 5 },
        { juce::KeyPress::downKey, 6 },
        { juce::KeyPress::downKey, 6 },
        { juce::KeyPress::upKey, 5 },
        { juce::KeyPress::upKey, 4 },
        { juce::KeyPress::upKey, 1 },
        { juce::KeyPress::upKey, 0 },
        { juce::KeyPress::upKey, 0 },
        { juce::KeyPress::downKey, 1 },
        { juce::KeyPress::downKey, 4 },
    };

    // The first Down lights row 0. Indexes 2 and 3, the separator and the disabled row, are never
    // lit.
    for (const auto& [key, expected] : moves)
    {
        EXPECT_TRUE (pressKey (key));
        EXPECT_EQ (m.getHoveredIndex(), expected);
    }

    EXPECT_EQ (m.getOpenSubmenu(), nullptr) << "the highlight alone opens no sub-menu";

    // Right opens the sub-menu with its first row lit; Left closes it again.
    EXPECT_TRUE (pressKey (juce::KeyPress::rightKey));
    // Right on the lit sub-menu row opens the sub-menu and moves keyboard focus into it.
    auto* sub = m.getOpenSubmenu();
    ASSERT_NE (sub, nullptr);
    EXPECT_TRUE (sub->hasKeyboardFocus (false));
    EXPECT_EQ (sub->getHoveredIndex(), 0);

    EXPECT_TRUE (pressKey (juce::KeyPress::leftKey));
    EXPECT_EQ (m.getOpenSubmenu(), nullptr);
    EXPECT_EQ (m.getHoveredIndex(), 4);
    EXPECT_TRUE (m.hasKeyboardFocus (false));

    EXPECT_TRUE (pressKey (juce::KeyPress::rightKey));
    EXPECT_TRUE (pressKey (juce::KeyPress::downKey));
    // Right, Down and Return reach sub-menu row 1, whose id is 11.
    EXPECT_TRUE (pressKey (juce::KeyPress::returnKey));

    ASSERT_EQ (choices.size(), 1u);
    EXPECT_EQ (choices[0].id, 11);
    EXPECT_TRUE (choices[0].menuClosedFirst);
}

TEST_F (DropdownMenuTest, ArrowKeysScrollTheLitRowIntoView)
{
    auto& m = showInWindow (numberedRows (30), 1.0f, [] (DropdownMenu& d) { d.maxHeight = 200; });

    for (int i = 0; i < 10; ++i)
        pressKey (juce::KeyPress::downKey);

    EXPECT_EQ (m.getHoveredIndex(), 9);
    // Ten Downs light index 9, which ends at 10 × 24 = 240, so the list scrolls just far enough to
    // show it: 240 − 200 = 40.
    EXPECT_EQ (m.getScrollOffset(), 10 * 24 - 200);

    pressKey (juce::KeyPress::returnKey);
    ASSERT_EQ (choices.size(), 1u);
    EXPECT_EQ (choices[0].id, 10);
}

//==============================================================================
TEST_F (DropdownMenuTest, TheMenuIsFreedWhenItsParentGoesFirst)
{
    auto parent = std::make_unique<juce::Component>();
    parent->setBounds (0, 0, 300, 300);
    window.addAndMakeVisible (*parent);
    show (mixedRows(), 1.0f, {}, parent.get());
    menu->showSubmenu (4);
    ASSERT_NE (menu, nullptr);

    // Destroying the parent must free the menu right away, with no choice reported.
    parent.reset();

    EXPECT_EQ (menu, nullptr);
    EXPECT_TRUE (choices.empty());
}

TEST_F (DropdownMenuTest, TheTimerRunsOnlyWhileItHasSomethingToWatch)
{
    auto& plain = showInWindow (mixedRows());
    EXPECT_FALSE (plain.isTimerRunning());
    closeMenu();

    auto& withAllMode = showInWindow (mixedRows(), 1.0f, [] (DropdownMenu& d) { d.allText = "All"; });
    // Setting allText gives the timer the Shift state to poll, so the timer runs from the start.
    EXPECT_TRUE (withAllMode.isTimerRunning());
}

//==============================================================================
class DropdownMenuPaintTest : public DropdownMenuTest
{
protected:
    juce::Image snapshot() { return window.createComponentSnapshot (window.getLocalBounds()); }

    // The darkest channel value inside an area, for telling text colours apart on the panel.
    static int darkest (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Returns the lowest red, green or blue value in the area, starting from 255, so any dark
        // stroke of text pulls it down.
        int result = 255;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                result = juce::jmin (result, (int) pixel.getRed(), (int) pixel.getGreen(), (int) pixel.getBlue());
            }

        return result;
    }

    static void expectColour (const juce::Image& image, juce::Point<int> point, juce::Colour expected, const char* what)
    {
        const auto actual = image.getPixelAt (point.x, point.y);
        // Each channel may differ by up to 2, to allow for rounding when colours are blended.
        const auto close = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 2; };
        EXPECT_TRUE (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()))
            << what << ": " << actual.toDisplayString (false) << " where " << expected.toDisplayString (false) << " was expected";
    }
};

TEST_F (DropdownMenuPaintTest, RowsShowTheirStateInTheThemeColours)
{
    const auto& theme = DropdownMenu::getSharedTheme();
    auto rows = mixedRows();

    for (auto& extra : numberedRows (10))
        rows.push_back (extra);

    auto& m = showInWindow (rows, 1.0f, [] (DropdownMenu& d) { d.maxHeight = 200; });
    movePointer (rowCentre (m, 1));
    ASSERT_EQ (m.getHoveredIndex(), 1);

    const auto image = snapshot();
    const auto panel = m.getPanelBounds().reduced (8);
    const auto rowLeft = panel.getX() + 4;
    // rowTop(i) + 12 is therefore the vertical middle of row i.
    const auto rowTop = [&] (int index) { return m.getLocalPoint (nullptr, rowCentre (m, index)).y - 11; };
    // Right of the widest text (which ends 20 px short of the panel's edge), left of the scroll bar.
    const auto besideText = panel.getRight() - 14;

    expectColour (image, { besideText, rowTop (0) + 12 }, theme.selectedBg, "ticked row");
    // The hovered row is expected in hoverBg laid over bg.
    expectColour (image, { besideText, rowTop (1) + 12 }, theme.bg.overlaidWith (theme.hoverBg), "hovered row");
    expectColour (image, { besideText, rowTop (5) + 12 }, theme.bg, "plain row");
    const auto separatorTop = rowTop (1) + 24;
    expectColour (image, { panel.getCentreX(), separatorTop + 4 }, theme.border, "separator line");
    expectColour (image, { panel.getCentreX(), separatorTop + 2 }, theme.bg, "beside the separator line");
    expectColour (image, { panel.getX(), panel.getCentreY() }, theme.border, "panel border");
    // The scroll-bar thumb is sampled 5 px inside the panel's right edge, next to the scrolled
    // rows.
    expectColour (image, { panel.getRight() - 5, rowTop (3) + 12 }, theme.bg.overlaidWith (juce::Colour (0x33000000)), "scroll bar thumb");

    // Text: a white check mark on the ticked row, dark plain text, grey disabled text, a dark arrow.
    const auto checkCell = juce::Rectangle<int> (rowLeft, rowTop (0), 24, 24);
    int whitePixels = 0;

    // A check mark counts as present when more than four pixels of the 24 × 24 check column have
    // red above 0xe0.
    for (int y = checkCell.getY(); y < checkCell.getBottom(); ++y)
        for (int x = checkCell.getX(); x < checkCell.getRight(); ++x)
            whitePixels += image.getPixelAt (x, y).getRed() > 0xe0 ? 1 : 0;

    EXPECT_GT (whitePixels, 4) << "no check mark on the ticked row";

    // Text starts after the 24 px check column and 4 px below the row's top.
    const auto textArea = [&] (int index) { return juce::Rectangle<int> (rowLeft + 24, rowTop (index) + 4, 60, 16); };
    EXPECT_LT (darkest (image, textArea (5)), 0x50) << "plain text";
    // Disabled text must be no darker than 0x9a but still drawn, so below 0xc0.
    EXPECT_GE (darkest (image, textArea (3)), 0x9e - 4) << "disabled text is grey";
    EXPECT_LT (darkest (image, textArea (3)), 0xc0) << "disabled text is drawn";
    EXPECT_LT (darkest (image, { panel.getRight() - 4 - 14, rowTop (4) + 6, 10, 12 }), 0x60) << "sub-menu arrow";

    // The shadow: darker just under the panel, the window's own colour past the margin.
    const auto under = image.getPixelAt (panel.getCentreX(), panel.getBottom() + 1);
    // The pixel just under the panel must be darker than the window, while 9 px down, past the 8
    // px margin, the window's own colour shows.
    EXPECT_LT (under.getBrightness(), window.background.getBrightness());
    expectColour (image, { panel.getCentreX(), panel.getBottom() + 9 }, window.background, "past the shadow");
}

TEST_F (DropdownMenuPaintTest, TheAllModeRowIsReadableWithTheShippedTheme)
{
    auto& m = showInWindow (mixedRows(), 1.0f, [] (DropdownMenu& d) { d.allText = "Apply to all notes"; });
    m.setAllMode (true);

    const auto panel = m.getPanelBounds().reduced (8);
    // The all-mode row fills the panel's top 18 px; dark text there must stand out against the
    // shipped theme's background.
    EXPECT_LT (darkest (snapshot(), { panel.getX() + 8, panel.getY() + 4, 60, 18 }), 0x60);
}
