#include "ui/FigmaRenderer.h"
#include "ui/PictureCache.h"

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

/** Building the layout as the first window of a process does (nothing decoded yet), or as
    every later one does (the pictures already decoded and parsed once for the process).
*/
void loadFromBinaryData (benchmark::State& state, bool firstInProcess)
{
    for (auto _ : state)
    {
        if (firstInProcess)
        {
            state.PauseTiming();
            PictureCache::getInstance()->clear();
            state.ResumeTiming();
        }

        auto renderer = std::make_unique<FigmaRenderer>();
        benchmark::DoNotOptimize (renderer->loadFromBinaryData());

        state.PauseTiming();
        renderer.reset();
        state.ResumeTiming();
    }
}

/** Full paints once the panels' snapshots are taken and every kept picture is built: with the
    window kept as one picture, with only the elements' pictures, or with none (every element
    painting its layers, as a plain component would).
*/
void paintWarm (benchmark::State& state, bool windowKeepsPicture, bool elementsKeepPictures)
{
    ScaledWindow window ((int) state.range (0));
    window.renderer.rootComponent.setBufferedToImage (windowKeepsPicture);
    window.paintAndCapture();
    FigmaElement::setPictureCachingEnabled (elementsKeepPictures);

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

BENCHMARK_CAPTURE (loadFromBinaryData, first_in_process, true)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (loadFromBinaryData, later, false)->Unit (benchmark::kMillisecond);
BENCHMARK (copyWindowSizedPicture)->Arg (800)->Arg (1200)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paintWarm, window_picture, true, true)->Arg (800)->Arg (1200)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paintWarm, element_pictures, false, true)->Arg (800)->Arg (1200)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paintWarm, layer_by_layer, false, false)->Arg (800)->Arg (1200)->Unit (benchmark::kMillisecond);
BENCHMARK (paintCold)->Arg (800)->Arg (1200)->Unit (benchmark::kMillisecond);
