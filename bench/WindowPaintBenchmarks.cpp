#include "ui/FigmaRenderer.h"

#include <benchmark/benchmark.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
/** The layout in a window of the given width, scaled by one transform as the editor does. */
struct ScaledWindow
{
    explicit ScaledWindow (int width)
    {
        renderer.loadFromBinaryData();
        const auto scale = (float) width / (float) renderer.designWidth;
        window.setSize (width, juce::roundToInt ((float) renderer.designHeight * scale));
        renderer.rootComponent.setBounds (0, 0, renderer.designWidth, renderer.designHeight);
        renderer.rootComponent.setTransform (juce::AffineTransform::scale (scale));
        window.addAndMakeVisible (renderer.rootComponent);
        image = juce::Image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
    }

    ~ScaledWindow() { window.removeChildComponent (&renderer.rootComponent); }

    void paint()
    {
        juce::Graphics g (image);
        window.paintEntireComponent (g, true);
    }

    /** The first paint posts the panels' background snapshots; this runs them. */
    void paintAndCapture()
    {
        paint();

        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }

        paint();
    }

    FigmaRenderer renderer;
    juce::Component window;
    juce::Image image;
};

void loadFromBinaryData (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto renderer = std::make_unique<FigmaRenderer>();
        benchmark::DoNotOptimize (renderer->loadFromBinaryData());

        state.PauseTiming();
        renderer.reset();
        state.ResumeTiming();
    }
}

void paintWarm (benchmark::State& state)
{
    ScaledWindow window ((int) state.range (0));
    window.paintAndCapture();

    for (auto _ : state)
        window.paint();
}

/** Without the window's own picture: every element copies the picture it keeps. */
void paintWarmElementByElement (benchmark::State& state)
{
    ScaledWindow window ((int) state.range (0));
    window.renderer.rootComponent.setBufferedToImage (false);
    window.paintAndCapture();

    for (auto _ : state)
        window.paint();
}

/** Without any kept picture: every element paints its layers, as a plain component would. */
void paintWarmLayerByLayer (benchmark::State& state)
{
    ScaledWindow window ((int) state.range (0));
    window.renderer.rootComponent.setBufferedToImage (false);
    window.paintAndCapture();
    FigmaElement::setPictureCachingEnabled (false);

    for (auto _ : state)
        window.paint();

    FigmaElement::setPictureCachingEnabled (true);
}

void paintCold (benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto window = std::make_unique<ScaledWindow> ((int) state.range (0));
        state.ResumeTiming();

        window->paint();

        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

/** The floor: one opaque picture of the window's size copied 1:1 into the window's image. */
void copyWindowSizedPicture (benchmark::State& state)
{
    const auto width = (int) state.range (0);
    const auto height = juce::roundToInt ((float) width * 414.0f / 800.0f);
    juce::Image picture (juce::Image::RGB, width, height, false);
    picture.clear (picture.getBounds(), juce::Colour (0xff1a1a2e));
    juce::Image image (juce::Image::ARGB, width, height, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.drawImageAt (picture, 0, 0);
    }
}
} // namespace

BENCHMARK (loadFromBinaryData)->Unit (benchmark::kMillisecond);
BENCHMARK (copyWindowSizedPicture)->Arg (800)->Arg (1200)->Unit (benchmark::kMillisecond);
BENCHMARK (paintWarm)->Arg (800)->Arg (1200)->Unit (benchmark::kMillisecond);
BENCHMARK (paintWarmElementByElement)->Arg (800)->Arg (1200)->Unit (benchmark::kMillisecond);
BENCHMARK (paintWarmLayerByLayer)->Arg (800)->Arg (1200)->Unit (benchmark::kMillisecond);
BENCHMARK (paintCold)->Arg (800)->Arg (1200)->Unit (benchmark::kMillisecond);
