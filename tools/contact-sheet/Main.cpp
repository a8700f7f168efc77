/*
 * Command-line entry point that renders either the contact sheet or the panel mock from the art in
 * a resources folder and writes it as a PNG. Arguments are the mode, the folder and the output
 * path, with an optional width and --alternate for the mock. It exits with 2 for bad usage, 1 for
 * a missing folder or a failed write, and 0 after printing the output path and size.
 */
#include "ArtFolder.h"
#include "ContactSheet.h"
#include "PanelMock.h"

#include <iostream>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    // Deleted first because a JUCE FileOutputStream appends to an existing file, which would leave
    // old bytes after the new image.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

int usage()
{
    std::cerr << "usage: PitchRoverContactSheet sheet RESOURCES OUT.png\n"
                 "       PitchRoverContactSheet mock RESOURCES OUT.png [WIDTH] [--alternate]\n";
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    // Must live for the whole run, as font and image handling need JUCE's GUI subsystems started.
    const juce::ScopedJuceInitialiser_GUI juceRunning;
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Needs the mode, the resources folder and the output file at least.
    if (args.size() < 3 || (args[0] != "sheet" && args[0] != "mock"))
        return usage();

    const auto resources = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (args[2]);

    if (! resources.isDirectory())
    {
        std::cerr << "no such folder: " << resources.getFullPathName() << "\n";
        return 1;
    }

    const ArtFolder art (resources);
    juce::Image image;

    if (args[0] == "sheet")
    {
        image = ContactSheet::render (art);
    }
    else
    {
        // The width is read only from the fourth argument and only when it is all digits, then
        // clamped: "90" gives 200, "9000" gives 4000; anything else, "--alternate" included, gives
        // 1200.
        const auto width = args.size() > 3 && args[3].containsOnly ("0123456789") ? juce::jlimit (200, 4000, args[3].getIntValue()) : 1200;
        // --alternate is honoured in any position after the mode.
        image = PanelMock::render (art, args.contains ("--alternate") ? PanelMock::alternateState() : PanelMock::playingState(), width);
    }

    if (! writePng (image, output))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << output.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return 0;
}
