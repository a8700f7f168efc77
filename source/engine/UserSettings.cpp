/*
 * Keeps the window width and the test-tone switch in a small XML file. load finds the child
 * elements under a fixed root tag in any letter case, and keeps the defaults for anything absent
 * or unreadable. save builds a fresh document in a temporary file and moves it over the target
 * only after its length has been checked. The destructor saves, so values changed after
 * construction reach the disk without an explicit save.
 */
#include "UserSettings.h"

namespace
{
const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, juce::StringRef tagName)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tagName))
            return child;

    return nullptr;
}
} // namespace

UserSettings::~UserSettings()
{
    save();
}

juce::File UserSettings::getDefaultFile()
{
#if JUCE_LINUX || JUCE_BSD
    // Linux and BSD use the per-user application data folder; other platforms use the shared
    // documents folder.
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#else
    const auto folder = juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
#endif

    return folder.getChildFile ("Larkfield Audio").getChildFile ("Pitch Rover").getChildFile ("settings.xml");
}

void UserSettings::load()
{
    // An unset path, or a file not yet written, leaves every default in place.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;

    const auto xml = juce::XmlDocument::parse (file);

    // The root tag must match exactly, while its children are found in any letter case.
    if (xml == nullptr || xml->getTagName() != "PitchRoverSettings")
        return;

    if (const auto* windowSize = findChildIgnoringCase (*xml, "WindowSize"))
        windowWidth = windowSize->getIntAttribute ("width", defaultWindowWidth);

    if (const auto* synth = findChildIgnoringCase (*xml, "Synth"))
        synthEnabled = synth->getBoolAttribute ("enabled", true);
}

void UserSettings::save() const
{
    if (file.getFullPathName().isEmpty())
        return;

    file.getParentDirectory().createDirectory();

    juce::XmlElement root ("PitchRoverSettings");
    root.createNewChildElement ("WindowSize")->setAttribute ("width", windowWidth);
    // Written as 1 or 0, which getBoolAttribute reads back.
    root.createNewChildElement ("Synth")->setAttribute ("enabled", synthEnabled ? 1 : 0);

    // The temporary file sits beside the target and is deleted when it goes out of scope. Every
    // early return below therefore leaves the old file as it was.
    juce::TemporaryFile temporary (file);
    juce::int64 bytesWritten = 0;

    {
        // The inner scope closes the stream before the file's size is checked.
        auto stream = temporary.getFile().createOutputStream();

        if (stream == nullptr || ! stream->openedOk())
            return;

        root.writeTo (*stream);
        stream->flush();

        if (stream->getStatus().failed())
            return;

        bytesWritten = stream->getPosition();
    }

    // JUCE's file stream reports a write that stopped part of the way (a full disk, a used-up
    // quota) as a success, so the file must be as long as what went into it before it replaces
    // the old one.
    if (temporary.getFile().getSize() != bytesWritten)
        return;

    temporary.overwriteTargetFileWithTemporary();
}
