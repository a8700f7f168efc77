#pragma once

#include "ProcessorFixture.h"
#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

//==============================================================================
/**
    A prepared processor with the designed window open on it, driven as the player and the
    host would: real mouse events on the layout's elements, refresh ticks one at a time, and
    blocks played into the engine between them.

    Whatever the window stores in the machine's settings file is removed afterwards.
*/
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Opens the window anew, as the host does when the user opens it again. */
    void reopen();

    /** The layout element of a name; the test fails if the layout has none. */
    FigmaElement& element (const char* name) const;

    /** Runs refresh ticks, as the window's timer would. */
    void tick (int count = 1);

    /** Plays about one tick's worth of blocks, then ticks. */
    void playAndTick (const TimedMidiList& input = {});

    /** A left-button press and release in the middle of a component. */
    static void click (juce::Component&, juce::ModifierKeys = {});

    static void press (juce::Component&, juce::Point<float> position, juce::ModifierKeys = {});
    static void drag (juce::Component&, juce::Point<float> position, juce::Point<float> pressedAt, juce::ModifierKeys = {});
    static void release (juce::Component&, juce::Point<float> position, juce::Point<float> pressedAt, juce::ModifierKeys = {});

    /** The centre of `target` in the coordinates of `within`. */
    static juce::Point<float> centreOf (juce::Component& target, juce::Component& within);

    ProcessorFixture engine;
    PluginProcessor& processor = engine.processor;
    std::unique_ptr<PluginEditor> editor;
};

//==============================================================================
/**
    Takes the place of the window's picture and writes down every area the window is asked to
    repaint, in the layout's coordinates.
*/
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    /** Installs a recorder on the layout's root; the root owns it. */
    static RepaintRecorder& installOn (PluginEditor&);

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override {}

    std::vector<juce::Rectangle<int>> areas;

private:
    juce::Component* root = nullptr;
};
