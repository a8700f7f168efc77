#include "RollingPlayHead.h"
#include "editor/PluginEditor.h"

#include <benchmark/benchmark.h>

#if __has_include(<valgrind/callgrind.h>)
 #include <valgrind/callgrind.h>
#else
 #define CALLGRIND_TOGGLE_COLLECT
 #define CALLGRIND_DUMP_STATS_AT(name) (void) (name)
#endif

#include <chrono>
#include <ctime>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/*  The window as the player sees it: the editor inside a real top-level window on the display
    (run these under Xvfb; without a display they are skipped).

    The refresh benchmarks time the editor's timer callback alone, with the editor's own timer
    stopped so that nothing else consumes what a tick should find. Under callgrind, run with
    --collect-atstart=no: only the timed parts are collected, each run of a tick benchmark ends
    with a profile named after it and its number of ticks, and opening the window writes one
    profile for the constructor and one for showing it up to the first paint, each time it opens
    (bench/EditorCallgrind.sh reads them).
*/
namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsBetween (Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli> (end - start).count();
}

/** CPU time of the calling thread, which the machine's other work doesn't stretch the way it
    stretches wall-clock time.
*/
double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}

bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** Runs the message loop until the condition holds, sleeping in the loop between events. */
bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

    while (! condition())
    {
        if (Clock::now() > deadline)
            return false;

        juce::dispatchNextMessageOnSystemQueue (false);
    }

    return true;
}

void dispatchPending()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

//==============================================================================
/**
    A host's top-level window around the editor. It notes when a paint of the whole window has
    finished, and writes down every area its contents ask to repaint (in window coordinates)
    without disturbing the pictures kept further down.
*/
class HostWindow : public juce::Component
{
public:
    HostWindow()
    {
        setOpaque (true);
        setCachedComponentImage (recorder = new Recorder());
    }

    ~HostWindow() override { removeFromDesktop(); }

    void show (juce::Component& content)
    {
        setBounds (content.getLocalBounds().withPosition (40, 40));
        addAndMakeVisible (content);
        addToDesktop (0);
        setVisible (true);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    void paintOverChildren (juce::Graphics&) override
    {
        ++paintsFinished;

        if (onPaintFinished != nullptr)
            onPaintFinished();
    }

    /** Paints what is waiting now, as the window's next frame would. */
    void paintPending()
    {
        dispatchPending();

        if (auto* peer = getPeer())
            peer->performAnyPendingRepaintsNow();
    }

    std::vector<juce::Rectangle<int>>& repaints() { return recorder->areas; }

    int paintsFinished = 0;

    /** Called at the end of every paint of the whole window. */
    std::function<void()> onPaintFinished;

private:
    /** The top-level window paints through its peer, never through this, so only the
        invalidations pass through it, on their way to the peer.
    */
    struct Recorder : public juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        void releaseResources() override {}

        bool invalidateAll() override
        {
            areas.push_back ({ 0, 0, 1 << 20, 1 << 20 });
            return true;
        }

        bool invalidate (const juce::Rectangle<int>& area) override
        {
            areas.push_back (area);
            return true;
        }

        std::vector<juce::Rectangle<int>> areas;
    };

    Recorder* recorder = nullptr;
};

/** A prepared processor and the buffers a host keeps between blocks. */
struct PreparedProcessor
{
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;

    PreparedProcessor() : audio (2, blockSize)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        midi.ensureSize (4096);
    }

    /** About one refresh period of audio (33 ms at 44.1 kHz) in host-sized blocks. */
    void playOneTick()
    {
        for (int remaining = 1455; remaining > 0; remaining -= blockSize)
        {
            const auto length = std::min (remaining, blockSize);
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, length);
            block.clear();
            processor.processBlock (block, midi);
            midi.clear();

            if (playHead != nullptr)
                playHead->advance (length, sampleRate);
        }
    }

    void send (const juce::MidiMessage& message) { midi.addEvent (message, 0); }

    PluginProcessor processor;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    RollingPlayHead* playHead = nullptr;
};

//==============================================================================
bool backgroundsCaptured (const PluginEditor& editor)
{
    for (const auto* element : editor.getRenderer()->elements)
        if (element->hasBackgroundBlur && element->isShowing() && ! element->getBlurredBackground().isValid())
            return false;

    return true;
}

/** Constructor to the first finished paint of the window, at the width the user last chose.

    The first paint asks the panels to take their blurred backgrounds, in calls that run before
    the next paint: that paint, the first of the complete window, is complete_ms. The first
    window a process opens pays for everything JUCE keeps afterwards (glyphs, fonts); its time
    to the first paint is first_open_ms. open_cpu_ms is the message thread's CPU time from the
    constructor to the first paint (the X server's work is not in it).
*/
void editorOpenToFirstPaint (benchmark::State& state)
{
    static double firstOpenMs = -1.0;

    if (! hasDisplay())
    {
        state.SkipWithError ("needs a display (run under Xvfb)");
        return;
    }

    PreparedProcessor host;
    double constructMs = 0.0, showToPaintMs = 0.0, completeMs = 0.0, openCpuMs = 0.0;

    for (auto _ : state)
    {
        host.processor.userSettings.windowWidth = (int) state.range (0);
        HostWindow window;
        std::unique_ptr<PluginEditor> editor;
        Clock::time_point firstPaint, completePaint;
        double firstPaintCpu = 0.0;
        bool complete = false;

        // Several paints and posted calls can run within one turn of the message loop, so the
        // window notes the moments itself.
        window.onPaintFinished = [&] {
            if (window.paintsFinished == 1)
            {
                firstPaint = Clock::now();
                firstPaintCpu = threadCpuMilliseconds();
                CALLGRIND_DUMP_STATS_AT ("show to first paint");
            }

            if (! complete && backgroundsCaptured (*editor))
            {
                completePaint = Clock::now();
                CALLGRIND_DUMP_STATS_AT ("first paint to complete paint");
                CALLGRIND_TOGGLE_COLLECT;
                complete = true;
            }
        };

        CALLGRIND_TOGGLE_COLLECT;
        const auto start = Clock::now();
        const auto startCpu = threadCpuMilliseconds();
        editor = std::make_unique<PluginEditor> (host.processor);
        const auto constructed = Clock::now();
        CALLGRIND_DUMP_STATS_AT ("editor constructor");
        window.show (*editor);

        if (! dispatchUntil ([&] { return complete; }))
        {
            state.SkipWithError ("the window never painted completely");
            break;
        }

        if (firstOpenMs < 0.0)
            firstOpenMs = millisecondsBetween (start, firstPaint);

        state.SetIterationTime (std::chrono::duration<double> (firstPaint - start).count());
        constructMs += millisecondsBetween (start, constructed);
        showToPaintMs += millisecondsBetween (constructed, firstPaint);
        completeMs += millisecondsBetween (start, completePaint);
        openCpuMs += firstPaintCpu - startCpu;

        window.removeFromDesktop();
        window.removeChildComponent (editor.get());
        editor.reset();
        dispatchPending();
    }

    state.counters["construct_ms"] = benchmark::Counter (constructMs, benchmark::Counter::kAvgIterations);
    state.counters["show_to_paint_ms"] = benchmark::Counter (showToPaintMs, benchmark::Counter::kAvgIterations);
    state.counters["complete_ms"] = benchmark::Counter (completeMs, benchmark::Counter::kAvgIterations);
    state.counters["open_cpu_ms"] = benchmark::Counter (openCpuMs, benchmark::Counter::kAvgIterations);
    state.counters["first_open_ms"] = firstOpenMs;
}

//==============================================================================
/**
    The editor open on a prepared processor in a real window, its first paints done and the
    panels' backgrounds taken, with its own refresh stopped so that the benchmark ticks it.
*/
struct OpenWindow
{
    explicit OpenWindow (int width)
    {
        host.processor.userSettings.windowWidth = width;
        editor = std::make_unique<PluginEditor> (host.processor);
        editor->stopTimer();
        window.show (*editor);
        dispatchUntil ([&] { return window.paintsFinished > 0; });

        // The panels take their blurred backgrounds in calls posted by the first paint.
        const auto settleUntil = Clock::now() + std::chrono::milliseconds (300);
        dispatchUntil ([&] { return Clock::now() > settleUntil; });
        window.paintPending();
    }

    ~OpenWindow()
    {
        window.removeFromDesktop();
        window.removeChildComponent (editor.get());
        editor.reset();
        dispatchPending();
    }

    /** One refresh tick, timed; the repaints it asked for are left in the window's list. */
    double timedTick()
    {
        window.repaints().clear();
        CALLGRIND_TOGGLE_COLLECT;
        const auto start = Clock::now();
        editor->timerCallback();
        const auto end = Clock::now();
        CALLGRIND_TOGGLE_COLLECT;
        return std::chrono::duration<double> (end - start).count();
    }

    /** Which parts of the window one tick's repaints fell in. */
    struct RepaintCounts
    {
        int keyboard = 0, walkDown = 0, walkUp = 0, glow = 0, other = 0;
    };

    /** The walk indicators repaint whole and may lie over the keyboard: an area counts as
        theirs when it is all of one of them. The glow reaches past its panel, which clips its
        repaints, so anything within it counts as the glow's.
    */
    RepaintCounts classifyRepaints()
    {
        const auto areaOf = [this] (juce::Component* c) {
            return c == nullptr ? juce::Rectangle<int>() : window.getLocalArea (c, c->getLocalBounds());
        };

        const auto isAllOf = [] (juce::Rectangle<int> area, juce::Rectangle<int> component) {
            return ! component.isEmpty() && component.expanded (1).contains (area) && area.contains (component.reduced (1));
        };

        const auto* renderer = editor->getRenderer();
        const auto keyboardArea = areaOf (editor->getKeyboard()).expanded (1);
        const auto walkDownArea = areaOf (renderer->findElement ("walk_down"));
        const auto walkUpArea = areaOf (renderer->findElement ("walk_up"));
        const auto glowArea = areaOf (glow);

        RepaintCounts counts;

        for (const auto& area : window.repaints())
        {
            if (isAllOf (area, walkDownArea))
                ++counts.walkDown;
            else if (isAllOf (area, walkUpArea))
                ++counts.walkUp;
            else if (glowArea.expanded (1).contains (area))
                ++counts.glow;
            else if (keyboardArea.contains (area))
                ++counts.keyboard;
            else
                ++counts.other;
        }

        return counts;
    }

    PreparedProcessor host;
    HostWindow window;
    std::unique_ptr<PluginEditor> editor;
    juce::Component* glow = nullptr;
};

/** Ends a callgrind profile of the ticks just timed, named with their number. */
void dumpTickProfile (const benchmark::State& state, const std::string& benchmarkName)
{
    const auto name = benchmarkName + " ticks=" + std::to_string (state.iterations());
    CALLGRIND_DUMP_STATS_AT (name.c_str());
}

void setParameter (juce::AudioParameterInt* parameter, int value)
{
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value));
}

/** A tick with nothing new in the engine: settings away from their defaults, an anchor held,
    the glow long faded. Back to back, or with the window running for 33 ms between ticks as it
    would on screen (untimed), which leaves less of the editor in the processor's caches.
*/
void editorTickIdle (benchmark::State& state, bool windowRunsBetweenTicks)
{
    if (! hasDisplay())
    {
        state.SkipWithError ("needs a display (run under Xvfb)");
        return;
    }

    OpenWindow open (800);
    auto& processor = open.host.processor;
    processor.synthEnabled = true;
    processor.modWheelToVel = true;
    processor.modWheelValue = 90;
    processor.pitchWheelValue = 10000;
    setParameter (processor.autoWalkSpeedParam, 1);
    setParameter (processor.autoWalkUnitParam, 2);
    setParameter (processor.transposeParam, 3);

    open.host.send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));

    for (int i = 0; i < 40; ++i)
    {
        open.host.playOneTick();
        open.editor->timerCallback();
        open.window.paintPending();
    }

    double repaints = 0.0;

    for (auto _ : state)
    {
        state.SetIterationTime (open.timedTick());
        repaints += (double) open.window.repaints().size();

        if (windowRunsBetweenTicks)
        {
            const auto nextTick = Clock::now() + std::chrono::milliseconds (33);
            dispatchUntil ([&] { return Clock::now() >= nextTick; });
        }
    }

    dumpTickProfile (state, std::string ("editorTickIdle/") + (windowRunsBetweenTicks ? "on_screen" : "back_to_back"));
    state.counters["repaints"] = benchmark::Counter (repaints, benchmark::Counter::kAvgIterations);
}

/**
    Ticks while the auto walk runs at a 32nd note with the transport playing at the given tempo
    (at 120 bpm a step every other tick, at 240 bpm one every tick), the anchor held and the walk
    key turning between up and down every 16 ticks so that the line keeps moving and the walk
    indicators flash; the test tone is on, so the glow lights with every new note. Between ticks,
    untimed, the engine plays a tick's worth of blocks and the window runs for 33 ms as it would
    on screen: the keyboard animates and the window paints.
*/
void editorTickWalking (benchmark::State& state)
{
    if (! hasDisplay())
    {
        state.SkipWithError ("needs a display (run under Xvfb)");
        return;
    }

    OpenWindow open (800);
    auto& host = open.host;
    RollingPlayHead playHead ((double) state.range (0));
    host.processor.setPlayHead (&playHead);
    host.playHead = &playHead;
    host.processor.synthEnabled = true;
    host.processor.autoWalkEnabled = true;
    setParameter (host.processor.autoWalkSpeedParam, 5);
    setParameter (host.processor.autoWalkUnitParam, 0);

    for (auto* child : open.editor->getRenderer()->rootComponent.getChildren())
        if (dynamic_cast<PluginEditor::GlowComponent*> (child) != nullptr)
            open.glow = child;

    host.send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    host.playOneTick();
    open.editor->timerCallback();

    constexpr int upKey = 62, downKey = 59;
    int walkKey = upKey, ticks = 0, stepsShown = 0, lastNote = host.processor.currentNote;
    OpenWindow::RepaintCounts total;

    for (auto _ : state)
    {
        if (ticks++ % 16 == 0)
        {
            host.send (juce::MidiMessage::noteOff (1, walkKey));
            walkKey = walkKey == upKey ? downKey : upKey;
            host.send (juce::MidiMessage::noteOn (1, walkKey, (juce::uint8) 100));
        }

        host.playOneTick();
        state.SetIterationTime (open.timedTick());

        const auto counts = open.classifyRepaints();
        total.keyboard += counts.keyboard;
        total.walkDown += counts.walkDown;
        total.walkUp += counts.walkUp;
        total.glow += counts.glow;
        total.other += counts.other;

        if (const int note = host.processor.currentNote; note != lastNote)
        {
            ++stepsShown;
            lastNote = note;
        }

        const auto nextTick = Clock::now() + std::chrono::milliseconds (33);
        dispatchUntil ([&] { return Clock::now() >= nextTick; });
    }

    dumpTickProfile (state, "editorTickWalking/" + std::to_string (state.range (0)));
    host.processor.setPlayHead (nullptr);
    host.playHead = nullptr;

    const auto perTick = [] (int count) { return benchmark::Counter ((double) count, benchmark::Counter::kAvgIterations); };
    state.counters["keyboard"] = perTick (total.keyboard);
    state.counters["walk_down"] = perTick (total.walkDown);
    state.counters["walk_up"] = perTick (total.walkUp);
    state.counters["glow"] = perTick (total.glow);
    state.counters["other"] = perTick (total.other);
    state.counters["new_note"] = perTick (stepsShown);
}
} // namespace

BENCHMARK (editorOpenToFirstPaint)->Arg (800)->Arg (1200)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK_CAPTURE (editorTickIdle, back_to_back, false)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (editorTickIdle, on_screen, true)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (300);
BENCHMARK (editorTickWalking)->Arg (120)->Arg (240)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (600);
