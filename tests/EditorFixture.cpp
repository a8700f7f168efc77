/*
 * Gives each editor test a freshly created editor for the fixture's processor, along with helpers
 * that find layout elements by name, run the editor's timer by hand and send synthetic mouse
 * events. A recorder attached to the root logs each area the root asks to repaint. TearDown frees
 * the editor before it clears held modifier keys and the settings file, so neither leaks into the
 * next test.
 */
#include "EditorFixture.h"

#include "WindowFixture.h"

void EditorFixture::SetUp()
{
    reopen();
}

void EditorFixture::TearDown()
{
    editor.reset();
    juce::ModifierKeys::currentModifiers = {};

    // The processor would save the settings once more when it goes.
    UserSettings::getDefaultFile().deleteFile();
    processor.userSettings.file = juce::File();
}

void EditorFixture::reopen()
{
    // The old editor is freed before the new one is created, so two editors never exist at once
    // for the same processor.
    editor.reset();
    // The cast gives nullptr if createEditor returns something other than a PluginEditor, and the
    // assert below then fails.
    editor.reset (dynamic_cast<PluginEditor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (editor->getRenderer(), nullptr);
}

FigmaElement& EditorFixture::element (const char* name) const
{
    auto* found = editor->getRenderer()->findElement (name);
    EXPECT_NE (found, nullptr) << "the layout has no element \"" << name << "\"";

    // EXPECT only records the failure, so the throw stops the caller from dereferencing a null
    // element.
    if (found == nullptr)
        throw std::runtime_error (name);

    return *found;
}

void EditorFixture::tick (int count)
{
    for (int i = 0; i < count; ++i)
        editor->timerCallback();
}

void EditorFixture::playAndTick (const TimedMidiList& input)
{
    // 33 ms at 44.1 kHz.
    engine.play (input, 1455);
    tick();
}

void EditorFixture::click (juce::Component& target, juce::ModifierKeys mods)
{
    const auto centre = target.getLocalBounds().toFloat().getCentre();
    press (target, centre, mods);
    // A click presses and releases at the target's centre, which is also the press position.
    release (target, centre, centre, mods);
}

void EditorFixture::press (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods)
{
    // Press and drag add the left-button flag; release sends only the caller's modifiers, because
    // the button is up by then.
    target.mouseDown (WindowFixture::mouseEvent (target, position, mods.withFlags (juce::ModifierKeys::leftButtonModifier)));
}

void EditorFixture::drag (juce::Component& target, juce::Point<float> position, juce::Point<float> pressedAt, juce::ModifierKeys mods)
{
    target.mouseDrag (WindowFixture::mouseEvent (target, position, mods.withFlags (juce::ModifierKeys::leftButtonModifier), pressedAt));
}

void EditorFixture::release (juce::Component& target, juce::Point<float> position, juce::Point<float> pressedAt, juce::ModifierKeys mods)
{
    target.mouseUp (WindowFixture::mouseEvent (target, position, mods, pressedAt));
}

juce::Point<float> EditorFixture::centreOf (juce::Component& target, juce::Component& within)
{
    return within.getLocalPoint (&target, target.getLocalBounds().toFloat().getCentre());
}

//==============================================================================
RepaintRecorder& RepaintRecorder::installOn (PluginEditor& editor)
{
    auto& root = editor.getRenderer()->rootComponent;
    auto* recorder = new RepaintRecorder();
    recorder->root = &root;
    // The root takes ownership through setCachedComponentImage, so the caller gets a reference and
    // must not delete the recorder.
    root.setCachedComponentImage (recorder);

    // Installing it repaints the whole root once.
    recorder->areas.clear();
    return *recorder;
}

bool RepaintRecorder::invalidateAll()
{
    // A full invalidation is logged as the root's whole local bounds, and returning true reports
    // it as handled.
    areas.push_back (root->getLocalBounds());
    return true;
}

bool RepaintRecorder::invalidate (const juce::Rectangle<int>& area)
{
    areas.push_back (area);
    return true;
}
