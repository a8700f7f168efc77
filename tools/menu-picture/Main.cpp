#include "ui/FigmaRenderer.h"
#include "widgets/DropdownMenu.h"

#include <iostream>

namespace
{
using Item = DropdownMenu::Item;

Item row (const juce::String& text, int id, bool ticked = false, bool enabled = true)
{
    Item item;
    item.text = text;
    item.id = id;
    item.ticked = ticked;
    item.enabled = enabled;
    return item;
}

std::vector<Item> sampleRows()
{
    Item separator;
    separator.isSeparator = true;

    auto scale = row ("Scale", 0);
    scale.subItems = { row ("Major", 10, true), row ("Natural minor", 11), row ("Dorian", 12), row ("Mixolydian", 13) };

    auto octave = row ("Octave", 3);
    octave.prefix = "C4";

    std::vector<Item> rows { row ("MIDI Learn", 1, true), row ("Clear MIDI CC", 2, false, false), separator, scale, octave, row ("Reset transpose", 4), separator };

    for (int i = 1; i <= 8; ++i)
        rows.push_back (row ("Preset " + juce::String (i), 100 + i));

    return rows;
}

// The editor's dark background behind the menu, so the shadow shows as it does in the plug-in.
struct Backdrop : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2f2f2f)); }
};

bool writePicture (float scale, const juce::File& file)
{
    // Drawn offscreen: the menu lives inside its parent exactly as in the editor, but nothing
    // goes on the screen.
    Backdrop window;
    window.setBounds (0, 0, juce::roundToInt (420 * scale), juce::roundToInt (300 * scale));

    // The menu frees itself once it has closed; the safe pointer sees that happen.
    juce::Component::SafePointer<DropdownMenu> menu (new DropdownMenu());
    menu->maxHeight = 200;
    menu->showAt (window.localPointToGlobal (juce::Point<int> (juce::roundToInt (20 * scale), juce::roundToInt (20 * scale))),
                  sampleRows(), scale, false, &window);
    menu->handleItemHover (1);
    menu->handleItemHover (3);
    menu->getOpenSubmenu()->handleItemHover (2);

    const auto image = window.createComponentSnapshot (window.getLocalBounds());
    menu->dismiss();

    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: PitchRoverMenuPicture OUT-FOLDER\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceRunning;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    folder.createDirectory();

    // Fills the menus' shared theme from the embedded "theme.json" and fonts, as the editor does.
    FigmaRenderer renderer;
    renderer.loadFromBinaryData();

    for (const auto& [scale, name] : { std::pair<float, const char*> { 1.0f, "menu-1x.png" }, { 1.5f, "menu-1.5x.png" } })
    {
        if (! writePicture (scale, folder.getChildFile (name)))
        {
            std::cerr << "could not write " << folder.getChildFile (name).getFullPathName() << "\n";
            return 1;
        }

        std::cout << folder.getChildFile (name).getFullPathName() << "\n";
    }

    return 0;
}
