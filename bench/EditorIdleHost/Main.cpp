#include "editor/PluginEditor.h"

#include <iostream>

/*  A tiny host that shows, in a real top-level window, either Pitch Rover's window on a prepared
    processor with nothing playing, or an empty component of the same size, and then idles for a
    while; bench/EditorIdleCpu.sh runs both and compares the CPU time they use.

        PitchRoverEditorIdleHost editor|empty [width] [seconds]
*/
namespace
{
/** The host's window: an opaque frame around whatever it shows. */
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::Component& content)
    {
        setOpaque (true);
        setBounds (content.getLocalBounds().withPosition (40, 40));
        addAndMakeVisible (content);
        addToDesktop (0);
        setVisible (true);
    }

    ~HostWindow() override
    {
        removeFromDesktop();
        deleteAllChildren();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostWindow)
};
} // namespace

int main (int argc, char** argv)
{
    const auto mode = juce::String (argc > 1 ? argv[1] : "");

    if (mode != "editor" && mode != "empty")
    {
        std::cerr << "usage: PitchRoverEditorIdleHost editor|empty [width] [seconds]\n";
        return 2;
    }

    const auto width = juce::jlimit (PluginEditor::minimumWidth, PluginEditor::maximumWidth, argc > 2 ? juce::String (argv[2]).getIntValue() : 800);
    const auto seconds = juce::jlimit (1, 3600, argc > 3 ? juce::String (argv[3]).getIntValue() : 15);

    const juce::ScopedJuceInitialiser_GUI juceRunning;

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "no display\n";
        return 1;
    }

    PluginProcessor processor;
    processor.setRateAndBufferSizeDetails (44100.0, 512);
    processor.prepareToPlay (44100.0, 512);
    processor.userSettings.windowWidth = width;

    std::unique_ptr<juce::Component> content;

    if (mode == "editor")
    {
        content.reset (processor.createEditor());
    }
    else
    {
        content = std::make_unique<juce::Component>();
        content->setSize (width, juce::roundToInt ((float) width * PluginEditor::heightPerWidth));
    }

    auto window = std::make_unique<HostWindow> (*content.release());
    std::cout << mode << " " << window->getWidth() << " x " << window->getHeight() << std::endl;

    juce::Timer::callAfterDelay (seconds * 1000, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    juce::MessageManager::getInstance()->runDispatchLoop();

    window.reset();
    processor.releaseResources();
    return 0;
}
