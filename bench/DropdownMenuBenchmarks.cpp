#include "ui/FigmaRenderer.h"
#include "widgets/DropdownMenu.h"

#include <benchmark/benchmark.h>

namespace
{
// Painting a scrolling menu costs the rows in view, not the length of the list: a list of a
// thousand rows should paint about as fast as one of ten under the same height limit.
void paintScrollingMenu (benchmark::State& state)
{
    FigmaRenderer renderer;
    renderer.loadFromBinaryData();

    std::vector<DropdownMenu::Item> rows ((size_t) state.range (0));

    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].text = "Preset " + juce::String ((int) i + 1);

    // Offscreen, inside a parent, as the editor shows it; it frees itself at shutdown.
    juce::Component parent;
    parent.setBounds (0, 0, 400, 400);
    juce::Component::SafePointer<DropdownMenu> menu (new DropdownMenu());
    menu->maxHeight = 200;
    menu->showAt ({ 20, 20 }, rows, 1.0f, false, &parent);

    juce::Image image (juce::Image::ARGB, 400, 400, true);
    juce::Graphics g (image);

    for (auto _ : state)
        menu->paint (g);

    menu->dismiss();
}
} // namespace

BENCHMARK (paintScrollingMenu)->Arg (10)->Arg (1000);
