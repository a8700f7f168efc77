#include "engine/PluginProcessor.h"
#include "engine/UserSettings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <utility>

#include <sys/resource.h>

namespace
{
/** The window width and test-tone flag that loading a file gives. */
std::pair<int, bool> loadedFrom (const juce::File& file)
{
    UserSettings settings;
    settings.file = file;
    settings.load();
    settings.file = juce::File(); // only reading here: nothing is saved when it goes
    return { settings.windowWidth, settings.synthEnabled };
}

/** A folder of its own for each test, removed afterwards. It lies in the scratch home the test
        program makes for itself, so test programs running side by side never share it.
    */
class UserSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("pitch-rover-settings", {}, false);
        ASSERT_TRUE (folder.createDirectory());
        file = folder.getChildFile ("settings.xml");
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** Everything in the folder, by name; a temporary file left behind shows up here. */
    std::string folderContents() const
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getRelativePathFrom (folder));

        names.sort (false);
        return names.joinIntoString (" ").toStdString();
    }

    juce::File folder, file;
};

/** Limits how many bytes this process may write into any one file, like a full disk or a used-up
    quota would; root is held to it as well. The kernel's signal for going past it is ignored, so
    the write only fails.
*/
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t maxBytes)
    {
        getrlimit (RLIMIT_FSIZE, &original);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);

        auto limited = original;
        limited.rlim_cur = maxBytes;
        applied = setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &original);
        std::signal (SIGXFSZ, previousHandler);
    }

    bool applied = false;

private:
    rlimit original {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace

//==============================================================================
TEST_F (UserSettingsTest, SpellingOfTheFile)
{
    struct Case
    {
        std::string name;
        std::string content;
        int windowWidth;
        bool synthEnabled;
    };

    const Case cases[] {
        { "as written", R"(<PitchRoverSettings><WindowSize width="1000"/><Synth enabled="0"/></PitchRoverSettings>)", 1000, false },
        { "root in lower case", R"(<pitchroversettings><WindowSize width="1000"/><Synth enabled="0"/></pitchroversettings>)", 800, true },
        { "root in upper case", R"(<PITCHROVERSETTINGS><WindowSize width="1000"/><Synth enabled="0"/></PITCHROVERSETTINGS>)", 800, true },
        { "children in lower case", R"(<PitchRoverSettings><windowsize width="1000"/><synth enabled="0"/></PitchRoverSettings>)", 1000, false },
        { "children in upper case", R"(<PitchRoverSettings><WINDOWSIZE width="640"/><SYNTH enabled="no"/></PitchRoverSettings>)", 640, false },
        { "children without attributes", R"(<PitchRoverSettings><WindowSize/><Synth/></PitchRoverSettings>)", 800, true },
        { "first WindowSize wins", R"(<PitchRoverSettings><WindowSize width="900"/><WindowSize width="1100"/></PitchRoverSettings>)", 900, true },
        { "children under another element", R"(<PitchRoverSettings><Old><WindowSize width="900"/></Old></PitchRoverSettings>)", 800, true },
        { "foreign root", R"(<Settings><WindowSize width="1000"/><Synth enabled="0"/></Settings>)", 800, true },
        { "empty file", "", 800, true },
        { "not XML", "width=1000", 800, true },
        { "cut short", R"(<PitchRoverSettings><WindowSize width="1000"/><Synth enab)", 800, true },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithData (c.content.data(), c.content.size()));
        EXPECT_EQ (loadedFrom (file), std::make_pair (c.windowWidth, c.synthEnabled)) << c.name;
    }
}

TEST_F (UserSettingsTest, NoFileOrAFolderInItsPlaceLeavesTheDefaults)
{
    for (const auto makeFolder : { false, true })
    {
        if (makeFolder)
        {
            ASSERT_TRUE (file.createDirectory());
        }

        EXPECT_EQ (loadedFrom (file), std::make_pair (800, true)) << (makeFolder ? "a folder" : "no file");
    }
}

TEST_F (UserSettingsTest, SavedFileReadsBackAndIsJucesDefaultXmlFormat)
{
    {
        UserSettings settings;
        settings.file = file;
        settings.windowWidth = 1037;
        settings.synthEnabled = false;
        settings.save();
        settings.file = juce::File();
    }

    EXPECT_EQ (file.loadFileAsString().toStdString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
               "<PitchRoverSettings>\r\n"
               "  <WindowSize width=\"1037\"/>\r\n"
               "  <Synth enabled=\"0\"/>\r\n"
               "</PitchRoverSettings>\r\n");

    EXPECT_EQ (loadedFrom (file), std::make_pair (1037, false));
    EXPECT_EQ (folderContents(), "settings.xml");
}

TEST_F (UserSettingsTest, DestroyingTheSettingsSavesThemAndMakesTheirFolders)
{
    const auto nested = folder.getChildFile ("Larkfield Audio/Pitch Rover/settings.xml");

    {
        UserSettings settings;
        settings.file = nested;
        settings.windowWidth = 1200;
    }

    EXPECT_EQ (loadedFrom (nested), std::make_pair (1200, true));
}

TEST_F (UserSettingsTest, AFailedWriteLeavesTheOldFileWhole)
{
    const std::string oldContent = R"(<PitchRoverSettings><WindowSize width="1000"/><Synth enabled="0"/></PitchRoverSettings>)";

    // 0: nothing can be written at all; 16: the write stops part of the way, as on a disk that
    // fills up while the file is being written.
    for (const auto limit : { rlim_t { 0 }, rlim_t { 16 } })
    {
        file.replaceWithData (oldContent.data(), oldContent.size());

        UserSettings settings;
        settings.file = file;
        settings.windowWidth = 640;

        {
            const ScopedFileSizeLimit fileSizeLimit (limit);
            ASSERT_TRUE (fileSizeLimit.applied);
            settings.save();
        }

        settings.file = juce::File();

        EXPECT_EQ (file.loadFileAsString().toStdString(), oldContent) << "limit " << limit;
        EXPECT_EQ (folderContents(), "settings.xml") << "limit " << limit;
    }
}

TEST_F (UserSettingsTest, AFolderThatCannotBeMadeIsSkippedSilently)
{
    // A regular file where the settings folder should be: no one, root included, can create
    // anything beneath it.
    const auto blocker = folder.getChildFile ("Larkfield Audio");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    {
        UserSettings settings;
        settings.file = blocker.getChildFile ("Pitch Rover/settings.xml");
        settings.save();
    }

    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
    EXPECT_EQ (folderContents(), "Larkfield Audio");
}

//==============================================================================
TEST (UserSettingsLocation, OnLinuxTheFileLivesInTheUsersConfigurationFolder)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Larkfield Audio/Pitch Rover/settings.xml");

    EXPECT_EQ (UserSettings::getDefaultFile(), expected);
    EXPECT_TRUE (UserSettings::getDefaultFile().isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
}

TEST (UserSettingsLocation, TheProcessorLoadsTheFileWhenBuiltAndSavesItWhenDestroyed)
{
    // The test program points HOME at a scratch folder, so this is not the real user's file.
    const auto file = UserSettings::getDefaultFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (R"(<PitchRoverSettings><WindowSize width="1000"/><Synth enabled="0"/></PitchRoverSettings>)"));

    {
        PluginProcessor processor;
        EXPECT_EQ (processor.userSettings.file, file);
        EXPECT_EQ (processor.userSettings.windowWidth, 1000);
        EXPECT_FALSE (processor.userSettings.synthEnabled);
        EXPECT_FALSE (processor.synthEnabled);
        EXPECT_FALSE (processor.synthEnabledFromSession);

        processor.userSettings.windowWidth = 1100;
    }

    const auto saved = loadedFrom (file);

    // Later tests build processors too; they must find no settings file.
    file.deleteFile();

    EXPECT_EQ (saved, std::make_pair (1100, false));
}
