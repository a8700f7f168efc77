/*
 * Tests how the processor saves and restores its state: the block getStateInformation writes, and
 * what setStateInformation makes of a current block, of the older 20-byte layout, and of
 * truncated, malformed or foreign data. Snapshot gathers every saved setting and parameter so that
 * each case compares all of them at once; snapshotOf reads one from a processor and apply writes
 * one back. Blocks are either saved from one processor and restored into another, or built by hand
 * with stateXml and blockAround as an 8-byte header, the XML text and a trailing zero. Read cases
 * mostly start from awayFromDefaults, so any setting a restore changes, or fails to change, shows
 * up.
 */
#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
//==============================================================================
/** Everything the saved state carries, read from a processor, so that each case compares all
    of it at once and a change nobody asked for shows up too.
*/
struct Snapshot
{
    std::string keyStates; // "1" or "0" per pitch class, C first
    // Holds one velocity per pitch class, C first, in the same order as keyStates.
    std::array<int, 12> velocities {};
    int keySnapStart = 0;
    int keySnapEnd = 0;
    int releaseMode = 0;
    bool overlapNotes = false;
    bool pedalHoldsAnchor = false;
    bool autoWalkEnabled = false;
    bool modWheelToVel = false;
    bool synthEnabled = false;
    // Records whether the project itself chose the test tone. When it is false, the tests expect a
    // restore to let synthEnabled follow the user settings and a save to write no synthEnabled
    // attribute.
    bool synthEnabledFromSession = false;
    int transposeMidiCC = 0;
    int transpose = 0;
    int autoWalkSpeed = 0;
    int autoWalkUnit = 0;

    // Every field must appear here. A field left out would be ignored by operator==, and a change
    // to it would pass unnoticed.
    auto tied() const
    {
        return std::tie (keyStates, velocities, keySnapStart, keySnapEnd, releaseMode, overlapNotes, pedalHoldsAnchor,
                         autoWalkEnabled, modWheelToVel, synthEnabled, synthEnabledFromSession, transposeMidiCC,
                         transpose, autoWalkSpeed, autoWalkUnit);
    }

    bool operator== (const Snapshot& other) const { return tied() == other.tied(); }
};

// Google Test finds this overload by argument-dependent lookup and uses it to print Snapshots in
// failure messages instead of raw bytes.
void PrintTo (const Snapshot& s, std::ostream* os)
{
    *os << "{ keyStates " << s.keyStates << ", velocities";

    for (auto v : s.velocities)
        *os << ' ' << v;

    *os << ", range " << s.keySnapStart << " … " << s.keySnapEnd << ", releaseMode " << s.releaseMode
        << ", overlap " << s.overlapNotes << ", pedal " << s.pedalHoldsAnchor << ", autoWalk " << s.autoWalkEnabled
        << ", modWheelToVel " << s.modWheelToVel << ", synth " << s.synthEnabled << " (session "
        << s.synthEnabledFromSession << "), cc " << s.transposeMidiCC << ", transpose " << s.transpose << ", speed "
        << s.autoWalkSpeed << ", unit " << s.autoWalkUnit << " }";
}

Snapshot snapshotOf (const PluginProcessor& p)
{
    Snapshot s;

    for (size_t i = 0; i < 12; ++i)
    {
        s.keyStates += p.keyStates[i] ? '1' : '0';
        s.velocities[i] = p.keySnapVelocity[i];
    }

    s.keySnapStart = p.keySnapStart;
    s.keySnapEnd = p.keySnapEnd;
    s.releaseMode = p.releaseMode;
    s.overlapNotes = p.overlapNotes;
    s.pedalHoldsAnchor = p.pedalHoldsAnchor;
    s.autoWalkEnabled = p.autoWalkEnabled;
    s.modWheelToVel = p.modWheelToVel;
    s.synthEnabled = p.synthEnabled;
    s.synthEnabledFromSession = p.synthEnabledFromSession;
    s.transposeMidiCC = p.transposeMidiCC;
    // The three parameters are read through the processor's getters rather than through fields.
    s.transpose = p.getTranspose();
    s.autoWalkSpeed = p.getAutoWalkSpeed();
    s.autoWalkUnit = p.getAutoWalkUnit();
    return s;
}

// Maps the integer into the parameter's normalised 0 … 1 range and sets it through the
// host-notifying path.
void setParameter (juce::AudioParameterInt& parameter, int value)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) value));
}

// Does the inverse of snapshotOf: after apply, snapshotOf returns the same Snapshot, which the
// round-trip test checks before saving. s.keyStates must hold at least 12 characters.
void apply (PluginProcessor& p, const Snapshot& s)
{
    for (size_t i = 0; i < 12; ++i)
    {
        p.keyStates[i] = s.keyStates[i] == '1';
        p.keySnapVelocity[i] = s.velocities[i];
    }

    p.keySnapStart = s.keySnapStart;
    p.keySnapEnd = s.keySnapEnd;
    p.releaseMode = s.releaseMode;
    p.overlapNotes = s.overlapNotes;
    p.pedalHoldsAnchor = s.pedalHoldsAnchor;
    p.autoWalkEnabled = s.autoWalkEnabled;
    p.modWheelToVel = s.modWheelToVel;
    p.synthEnabled = s.synthEnabled;
    p.synthEnabledFromSession = s.synthEnabledFromSession;
    p.transposeMidiCC = s.transposeMidiCC;
    // Parameters are set through their parameter objects, so the getters in snapshotOf see the new
    // values.
    setParameter (*p.transposeParam, s.transpose);
    setParameter (*p.autoWalkSpeedParam, s.autoWalkSpeed);
    setParameter (*p.autoWalkUnitParam, s.autoWalkUnit);
}

/** A fresh processor as a host builds it. */
const Snapshot defaults { "101011010101", { 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64 }, 48, 95, 1, true, false, false, false, true, false, -1, 0, 3, 0 };

/** Every value away from its default, the integers beyond any musical range, the test tone
    switched off for this project while the machine-wide setting says on.
*/
const Snapshot awayFromDefaults { "101101010110", { 0, 1, 20, 33, 45, 64, 70, 88, 99, 101, 120, 127 }, -7, 300, 0, false, true, true, true, false, true, 74, -7, 5, 2 };

/** What a state that names no attribute and carries no parameters leaves of `before`: the scale and
    the velocities stay, the parameters stay, every other setting takes its default and the test
    tone follows the user settings again.
*/
Snapshot withAttributesMissing (Snapshot before, bool userSynthSetting)
{
    // These are the values listed in `defaults`: range 48 … 95, release mode 1, overlap on, and no
    // learned controller (-1).
    before.keySnapStart = 48;
    before.keySnapEnd = 95;
    before.releaseMode = 1;
    before.overlapNotes = true;
    before.pedalHoldsAnchor = false;
    before.autoWalkEnabled = false;
    before.modWheelToVel = false;
    // The tone takes the machine-wide setting and is no longer marked as the project's own choice.
    before.synthEnabled = userSynthSetting;
    before.synthEnabledFromSession = false;
    before.transposeMidiCC = -1;
    return before;
}

/** A processor that keeps its user settings in memory: no case reads or writes the settings file,
    and the machine-wide test-tone setting is on.
*/
std::unique_ptr<PluginProcessor> makeProcessor()
{
    auto processor = std::make_unique<PluginProcessor>();
    processor->userSettings.file = juce::File();
    processor->userSettings.synthEnabled = true;
    // synthEnabled starts equal to the user setting, so a case that expects the tone to follow the
    // user settings finds it unchanged.
    processor->synthEnabled = true;
    return processor;
}

std::unique_ptr<PluginProcessor> makeProcessor (const Snapshot& state)
{
    auto processor = makeProcessor();
    // apply runs after the defaults are set up, so the given state overwrites them field by field,
    // parameters included.
    apply (*processor, state);
    return processor;
}

juce::MemoryBlock saveState (PluginProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (PluginProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

/** The block layout written out by hand: magic "VC2!", the text's length, the text, a zero. */
juce::MemoryBlock blockAround (const std::string& text, juce::uint32 storedLength)
{
    juce::MemoryBlock block;
    block.append ("VC2!", 4);
    // The length is written little-endian, lowest byte first, so 300 gives 0x2c, 0x01, 0, 0.
    const std::array<char, 4> length { (char) (storedLength & 0xff), (char) ((storedLength >> 8) & 0xff),
                                       (char) ((storedLength >> 16) & 0xff), (char) (storedLength >> 24) };
    block.append (length.data(), 4);
    block.append (text.data(), text.size());
    // Appending one byte of "" writes its terminating zero, which becomes the block's final byte.
    block.append ("", 1);
    return block;
}

juce::MemoryBlock blockAround (const std::string& text)
{
    // The stored length matches the text, as the first test expects of a block the processor
    // writes itself.
    return blockAround (text, (juce::uint32) text.size());
}

std::string stateXml (const std::string& attributes, const std::string& children = {})
{
    // Without children the root closes itself, so stateXml("a=\"1\"") ends in <PitchRoverState
    // a="1"/>.
    return R"(<?xml version="1.0" encoding="UTF-8"?> <PitchRoverState )" + attributes
           + (children.empty() ? "/>" : ">" + children + "</PitchRoverState>");
}

std::string textOf (const juce::MemoryBlock& block)
{
    // Skips the 8-byte header and drops the trailing zero, hence the size minus 9. The block must
    // hold at least 9 bytes.
    return { static_cast<const char*> (block.getData()) + 8, block.getSize() - 9 };
}

// Collects the names in the order the parsed element holds them, so order mismatches show in the
// comparison.
std::vector<std::string> attributeNames (const juce::XmlElement& xml)
{
    std::vector<std::string> names;

    for (int i = 0; i < xml.getNumAttributes(); ++i)
        names.push_back (xml.getAttributeName (i).toStdString());

    return names;
}

std::string joined (const std::vector<std::string>& words)
{
    std::string text;

    // Words are separated by single spaces with none at either end, so an empty list gives an
    // empty string.
    for (const auto& word : words)
        text += (text.empty() ? "" : " ") + word;

    return text;
}
} // namespace

//==============================================================================
TEST (SavedState, DefaultStateIsOneLineOfXmlInTheStateBlock)
{
    auto processor = makeProcessor();

    // The block starts with 21 unrelated bytes. The magic and size checks below fail unless
    // getStateInformation replaces them rather than appending.
    juce::MemoryBlock block ("left over from before", 21);
    processor->getStateInformation (block);

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    // Bytes 4 … 7 hold the text length little-endian, which must equal the block size less the
    // 8-byte header and the trailing zero.
    EXPECT_EQ ((size_t) (bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = textOf (block);
    // No carriage return, line feed or zero may appear inside the text, so the XML sits on one
    // line.
    EXPECT_EQ (text.find_first_of (std::string ("\r\n\0", 3)), std::string::npos) << text;
    // rfind starting at position 0 can only match at the start, which makes this a prefix test.
    EXPECT_EQ (text.rfind (R"(<?xml version="1.0" encoding="UTF-8"?>)", 0), 0u) << text;

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PitchRoverState");

    const std::vector<std::pair<std::string, std::string>> expected {
        { "keyStates", "101011010101" },
        { "keySnapVelocity", "64,64,64,64,64,64,64,64,64,64,64,64" },
        { "keySnapStart", "48" },
        { "keySnapEnd", "95" },
        { "releaseMode", "1" },
        { "overlapNotes", "1" },
        { "pedalHoldsAnchor", "0" },
        { "autoWalkEnabled", "0" },
        { "modWheelToVel", "0" },
        { "transposeMidiCC", "-1" },
        { "version", "8" },
    };

    // Both the number and the order of the attributes are fixed; the loop below compares them pair
    // by pair.
    ASSERT_EQ (xml->getNumAttributes(), (int) expected.size()) << text;

    for (int i = 0; i < xml->getNumAttributes(); ++i)
    {
        EXPECT_EQ (xml->getAttributeName (i).toStdString(), expected[(size_t) i].first);
        EXPECT_EQ (xml->getAttributeValue (i).toStdString(), expected[(size_t) i].second);
    }

    ASSERT_EQ (xml->getNumChildElements(), 1);
    const auto* parameters = xml->getChildElement (0);
    EXPECT_EQ (parameters->getTagName(), "Parameters");

    std::vector<std::string> parameterValues;

    for (const auto* parameter : parameters->getChildIterator())
        parameterValues.push_back (parameter->getTagName().toStdString() + " "
                                   + parameter->getStringAttribute ("id").toStdString() + "="
                                   + juce::String (parameter->getDoubleAttribute ("value", -99.0)).toStdString());

    // The order of the parameters is the value-tree state's own.
    std::sort (parameterValues.begin(), parameterValues.end());
    // Each entry reads as tag, id and value. The three parameter defaults are speed 3, unit 0 and
    // transpose 0.
    EXPECT_EQ (joined (parameterValues), "PARAM autoWalkSpeed=3 PARAM autoWalkUnit=0 PARAM transpose=0");
}

TEST (SavedState, SynthEnabledIsWrittenInItsPlaceOnlyWhenChosenForTheProject)
{
    struct Case
    {
        bool chosenForProject;
        bool synthEnabled;
        std::string expectedNames;
    };

    // This is the attribute order without synthEnabled; when the project chose the tone,
    // synthEnabled sits between overlapNotes and pedalHoldsAnchor.
    const std::string before = "keyStates keySnapVelocity keySnapStart keySnapEnd releaseMode overlapNotes ";
    const std::string after = "pedalHoldsAnchor autoWalkEnabled modWheelToVel transposeMidiCC version";

    const Case cases[] {
        { false, false, before + after },
        { true, false, before + "synthEnabled=0 " + after },
        { true, true, before + "synthEnabled=1 " + after },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        processor->synthEnabled = c.synthEnabled;
        processor->synthEnabledFromSession = c.chosenForProject;

        // Only the attribute names and their order are compared here; of the values, only
        // synthEnabled's is checked.
        const auto xml = juce::parseXML (textOf (saveState (*processor)));
        ASSERT_NE (xml, nullptr);

        auto names = attributeNames (*xml);

        // The value of synthEnabled is appended to its name, so the comparison checks both where
        // it stands and what it says.
        for (auto& name : names)
            if (name == "synthEnabled")
                name += "=" + xml->getStringAttribute ("synthEnabled").toStdString();

        EXPECT_EQ (joined (names), c.expectedNames) << "chosen for the project: " << c.chosenForProject;
    }
}

TEST (SavedState, EverySettingAndParameterSurvivesAFreshInstance)
{
    auto original = makeProcessor (awayFromDefaults);
    // Confirms that apply reached every field before anything is saved, so a failure below lies in
    // the save or the restore.
    ASSERT_EQ (snapshotOf (*original), awayFromDefaults);

    const auto saved = saveState (*original);

    auto restored = makeProcessor();
    restore (*restored, saved);

    EXPECT_EQ (snapshotOf (*restored), awayFromDefaults);
    // Saving the restored instance must give the same bytes, so nothing is lost or reordered on
    // the way through.
    EXPECT_EQ (saveState (*restored), saved) << "saving the restored instance gives other bytes";
}

//==============================================================================
TEST (SavedState, EachAttributeTextReadsToItsValueOrFallback)
{
    constexpr auto intMax = std::numeric_limits<int>::max();
    constexpr auto intMin = std::numeric_limits<int>::min();

    struct Case
    {
        std::string name;
        std::string xml;
        std::function<void (Snapshot&)> expect;
    };

    // Builds a state whose root carries only this one attribute and has no Parameters child.
    const auto attribute = [] (const std::string& name, const std::string& text) { return stateXml (name + "=\"" + text + "\""); };

    // Leaves the expectation as withAttributesMissing made it, meaning the attribute text counted
    // for nothing.
    const auto keep = [] (Snapshot&) {};

    std::vector<Case> cases {
        { "no attribute at all", stateXml (""), keep },
        { "keyStates of 5 characters", attribute ("keyStates", "10101"), keep },
        { "keyStates of 13 characters", attribute ("keyStates", "1010110101011"), keep },
        { "keyStates empty", attribute ("keyStates", ""), keep },
        { "keyStates alternating 1 and x", attribute ("keyStates", "1x1x1x1x1x1x"),
          [] (Snapshot& s) { s.keyStates = "101010101010"; } },
        { "keyStates: only the character 1 enables", attribute ("keyStates", "TyY2 1111111"),
          [] (Snapshot& s) { s.keyStates = "000001111111"; } },
        { "keyStates counted in characters, not bytes", attribute ("keyStates", "1\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                                                                                "1"),
          [] (Snapshot& s) { s.keyStates = "100000000001"; } },

        { "keySnapVelocity limited to 0 … 127", attribute ("keySnapVelocity", "200,-5,70"),
          [] (Snapshot& s) { s.velocities[0] = 127; s.velocities[1] = 0; s.velocities[2] = 70; } },
        { "keySnapVelocity empty", attribute ("keySnapVelocity", ""), keep },
        { "keySnapVelocity read like atoi", attribute ("keySnapVelocity", " 12abc,x,+7,0x40"),
          [] (Snapshot& s) { s.velocities[0] = 12; s.velocities[1] = 0; s.velocities[2] = 7; s.velocities[3] = 0; } },
        { "keySnapVelocity with an empty token", attribute ("keySnapVelocity", "1,,3"),
          [] (Snapshot& s) { s.velocities[0] = 1; s.velocities[1] = 0; s.velocities[2] = 3; } },
        { "keySnapVelocity beyond the int range", attribute ("keySnapVelocity", "99999999999999999999,-99999999999999999999"),
          [] (Snapshot& s) { s.velocities[0] = 127; s.velocities[1] = 0; } },
        { "keySnapVelocity with 13 numbers", attribute ("keySnapVelocity", "1,2,3,4,5,6,7,8,9,10,11,12,13"),
          [] (Snapshot& s) { s.velocities = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }; } },

        { "keySnapStart not a number: as if missing", attribute ("keySnapStart", "abc"), [] (Snapshot& s) { s.keySnapStart = 48; } },
        { "keySnapStart empty: as if missing", attribute ("keySnapStart", ""), [] (Snapshot& s) { s.keySnapStart = 48; } },
        { "keySnapStart blanks before, text after", attribute ("keySnapStart", "  -12xyz"),
          [] (Snapshot& s) { s.keySnapStart = -12; } },
        { "keySnapStart above the int range", attribute ("keySnapStart", "99999999999"),
          [=] (Snapshot& s) { s.keySnapStart = intMax; } },
        { "keySnapStart below the int range", attribute ("keySnapStart", "-99999999999"),
          [=] (Snapshot& s) { s.keySnapStart = intMin; } },
        { "keySnapEnd not limited", attribute ("keySnapEnd", "1000"), [] (Snapshot& s) { s.keySnapEnd = 1000; } },
        { "keySnapEnd with a fraction", attribute ("keySnapEnd", "84.9"), [] (Snapshot& s) { s.keySnapEnd = 84; } },
        { "keySnapEnd in hexadecimal", attribute ("keySnapEnd", "0x7f"), [] (Snapshot& s) { s.keySnapEnd = 0; } },
        { "releaseMode with a plus sign", attribute ("releaseMode", "+0"), [] (Snapshot& s) { s.releaseMode = 0; } },
        { "releaseMode not limited", attribute ("releaseMode", "7"), [] (Snapshot& s) { s.releaseMode = 7; } },
        { "transposeMidiCC empty: as if missing, not bank select", attribute ("transposeMidiCC", ""), [] (Snapshot& s) { s.transposeMidiCC = -1; } },
        { "transposeMidiCC not limited", attribute ("transposeMidiCC", "128"),
          [] (Snapshot& s) { s.transposeMidiCC = 128; } },

        { "overlapNotes 0", attribute ("overlapNotes", "0"), [] (Snapshot& s) { s.overlapNotes = false; } },
        { "overlapNotes empty", attribute ("overlapNotes", ""), [] (Snapshot& s) { s.overlapNotes = false; } },
        { "overlapNotes no", attribute ("overlapNotes", "no"), [] (Snapshot& s) { s.overlapNotes = false; } },
        { "pedalHoldsAnchor blanks then 1", attribute ("pedalHoldsAnchor", " \t1"),
          [] (Snapshot& s) { s.pedalHoldsAnchor = true; } },
        { "pedalHoldsAnchor 2", attribute ("pedalHoldsAnchor", "2"), keep },
        { "pedalHoldsAnchor Yes", attribute ("pedalHoldsAnchor", "Yes"), [] (Snapshot& s) { s.pedalHoldsAnchor = true; } },
        { "autoWalkEnabled true", attribute ("autoWalkEnabled", "true"), [] (Snapshot& s) { s.autoWalkEnabled = true; } },
        { "autoWalkEnabled on", attribute ("autoWalkEnabled", "on"), keep },
        { "modWheelToVel T", attribute ("modWheelToVel", "T"), [] (Snapshot& s) { s.modWheelToVel = true; } },
        { "modWheelToVel y", attribute ("modWheelToVel", "y"), [] (Snapshot& s) { s.modWheelToVel = true; } },
        { "synthEnabled empty", attribute ("synthEnabled", ""),
          [] (Snapshot& s) { s.synthEnabled = false; s.synthEnabledFromSession = true; } },
        { "synthEnabled 0", attribute ("synthEnabled", "0"),
          [] (Snapshot& s) { s.synthEnabled = false; s.synthEnabledFromSession = true; } },
        { "synthEnabled 1", attribute ("synthEnabled", "1"),
          [] (Snapshot& s) { s.synthEnabled = true; s.synthEnabledFromSession = true; } },

        { "attribute names are case-sensitive",
          stateXml (R"(KeySnapStart="10" RELEASEMODE="0" keystates="111111111111" SynthEnabled="0")"), keep },
        { "unknown attributes are ignored", stateXml (R"(colour="blue" version="99" autoWalkSpeed="1")"), keep },
        { "the root tag in lower case", R"(<pitchroverstate keySnapStart="10"/>)",
          [] (Snapshot& s) { s.keySnapStart = 10; } },

        { "parameters", stateXml ("", R"(<Parameters><PARAM id="transpose" value="5"/><PARAM id="volume" value="1"/>)"
                                      R"(<PARAM id="autoWalkSpeed" value="1"/><PARAM id="autoWalkUnit" value="1"/></Parameters>)"),
          [] (Snapshot& s) { s.transpose = 5; s.autoWalkSpeed = 1; s.autoWalkUnit = 1; } },
        { "a parameter missing from the child takes its default",
          stateXml ("", R"(<Parameters><PARAM id="autoWalkUnit" value="1"/></Parameters>)"),
          [] (Snapshot& s) { s.transpose = 0; s.autoWalkSpeed = 3; s.autoWalkUnit = 1; } },
        { "parameters tag in lower case",
          stateXml ("", R"(<parameters><PARAM id="transpose" value="5.0"/><PARAM id="autoWalkSpeed" value="1"/>)"
                        R"(<PARAM id="autoWalkUnit" value="1"/></parameters>)"),
          [] (Snapshot& s) { s.transpose = 5; s.autoWalkSpeed = 1; s.autoWalkUnit = 1; } },
        { "parameters under a foreign tag", stateXml ("", R"(<Params><PARAM id="transpose" value="5"/></Params>)"), keep },
        { "parameter values out of range",
          stateXml ("", R"(<Parameters><PARAM id="transpose" value="100"/><PARAM id="autoWalkSpeed" value="-4"/>)"
                        R"(<PARAM id="autoWalkUnit" value="9"/></Parameters>)"),
          [] (Snapshot& s) { s.transpose = 24; s.autoWalkSpeed = 0; s.autoWalkUnit = 2; } },
        { "parameter values between steps",
          stateXml ("", R"(<Parameters><PARAM id="transpose" value="-2.4"/><PARAM id="autoWalkSpeed" value="3.6"/>)"
                        R"(<PARAM id="autoWalkUnit" value="0.6"/></Parameters>)"),
          [] (Snapshot& s) { s.transpose = -2; s.autoWalkSpeed = 4; s.autoWalkUnit = 1; } },
        { "parameter values that are not finite take the defaults",
          stateXml ("", R"(<Parameters><PARAM id="transpose" value="nan"/><PARAM id="autoWalkSpeed" value="inf"/>)"
                        R"(<PARAM id="autoWalkUnit" value="-inf"/></Parameters>)"),
          [] (Snapshot& s) { s.transpose = 0; s.autoWalkSpeed = 3; s.autoWalkUnit = 0; } },
        { "autoWalkRate after the parameters",
          stateXml (R"(autoWalkRate="6")", R"(<Parameters><PARAM id="autoWalkSpeed" value="1"/><PARAM id="autoWalkUnit" value="1"/></Parameters>)"),
          [] (Snapshot& s) { s.transpose = 0; s.autoWalkSpeed = 3; s.autoWalkUnit = 2; } },
    };

    // The rate of older versions, limited to 0 … 9; one that holds no number changes nothing
    // (the parameters keep the project's speed 5 and unit 2).
    const std::vector<std::tuple<std::string, int, int>> rates {
        { "0", 0, 0 },
        { "1", 1, 0 },
        { "2", 1, 2 },
        { "3", 2, 0 },
        { "4", 2, 2 },
        { "5", 3, 0 },
        { "6", 3, 2 },
        { "7", 4, 0 },
        { "8", 4, 2 },
        { "9", 5, 0 },
        { "42", 5, 0 },
        { "-3", 0, 0 },
        { "x", 5, 2 },
        { "", 5, 2 },
        { " 7", 4, 0 },
    };

    // Each rate row becomes a case that expects that speed and unit. For instance, "6" gives speed
    // 3 and unit 2, while "42" is limited to 9, giving 5 and 0. The values are copied into named
    // captures because C++17 lambdas cannot capture structured bindings.
    for (const auto& [text, speed, unit] : rates)
        cases.push_back ({ "autoWalkRate \"" + text + "\"", attribute ("autoWalkRate", text),
                           [speed = speed, unit = unit] (Snapshot& s) { s.autoWalkSpeed = speed; s.autoWalkUnit = unit; } });

    for (const auto& c : cases)
    {
        // Every case starts from awayFromDefaults, so any setting the restore changed, or failed
        // to reset, shows up.
        auto processor = makeProcessor (awayFromDefaults);
        restore (*processor, blockAround (c.xml));

        // A state naming no attribute resets the plain settings but keeps the scale, velocities
        // and parameters. The tone follows the user setting, which makeProcessor switched on, and
        // each case then adjusts only what its text should set.
        auto expected = withAttributesMissing (awayFromDefaults, true);
        c.expect (expected);

        EXPECT_EQ (snapshotOf (*processor), expected) << c.name << ": " << c.xml;
    }
}

TEST (SavedState, LegacyAutoWalkRateShowsAsItsNoteValue)
{
    auto processor = makeProcessor();
    // Rate 6 stands for speed 3 and unit 2 in the table above, and the parameters must show that
    // as note-value text and triplet text.
    restore (*processor, blockAround (stateXml (R"(autoWalkRate="6")")));

    EXPECT_EQ (processor->autoWalkSpeedParam->getCurrentValueAsText(), "8th");
    EXPECT_EQ (processor->autoWalkUnitParam->getCurrentValueAsText(), "Triplet");
}

TEST (SavedState, WithoutSynthEnabledTheTestToneFollowsTheUserSettings)
{
    for (const auto userSetting : { false, true })
    {
        auto processor = makeProcessor();
        processor->userSettings.synthEnabled = userSetting;
        // The tone starts opposite the user setting and marked as the project's choice, so only a
        // restore that hands it back to the user settings passes.
        processor->synthEnabled = ! userSetting;
        processor->synthEnabledFromSession = true;

        auto projectWithoutChoice = makeProcessor();
        // A default processor saves without a synthEnabled attribute, so this block carries no
        // choice for the tone.
        restore (*processor, saveState (*projectWithoutChoice));

        EXPECT_EQ (processor->synthEnabled, userSetting);
        EXPECT_FALSE (processor->synthEnabledFromSession);
        EXPECT_FALSE (juce::parseXML (textOf (saveState (*processor)))->hasAttribute ("synthEnabled"));
    }
}

//==============================================================================
TEST (SavedState, LegacyTwentyByteBlock)
{
    // A block of exactly 20 bytes is read as the oldest layout: twelve key bytes, then start and
    // end as signed little-endian 32-bit integers.
    struct Case
    {
        std::string name;
        std::vector<juce::uint8> bytes;
        std::string keyStates;
        int keySnapStart;
        int keySnapEnd;
    };

    // In these cases, 0x30 is 48 and 0x54 is 84. fb ff ff ff reads as -5 and ff ff ff 7f as the
    // largest int. The last block is exactly 20 bytes, so its magic does not matter:
    // 'V','C','2','!',12 enable C to E, three zeros leave F, F sharp and G off, '<','a','/','>'
    // enable G sharp to B, and 1 and 2 become start and end.
    const Case cases[] {
        { "C major, 48 … 84", { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0x30, 0, 0, 0, 0x54, 0, 0, 0 }, "101011010101", 48, 84 },
        { "any byte but 0 enables", { 2, 0, 0xff, 0, 0x80, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 }, "101010000001", 0, 0 },
        { "signed range", { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xfb, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f }, "000000000000", -5, std::numeric_limits<int>::max() },
        { "starting like an XML block", { 'V', 'C', '2', '!', 12, 0, 0, 0, '<', 'a', '/', '>', 1, 0, 0, 0, 2, 0, 0, 0 }, "111110001111", 1, 2 },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor (awayFromDefaults);
        // The bytes are passed straight from the vector, since restore takes a MemoryBlock.
        processor->setStateInformation (c.bytes.data(), (int) c.bytes.size());

        auto expected = awayFromDefaults;
        expected.keyStates = c.keyStates;
        expected.keySnapStart = c.keySnapStart;
        expected.keySnapEnd = c.keySnapEnd;
        // A legacy block also returns the release mode and overlap to their defaults. The
        // velocities, the other switches and the parameters keep their values.
        expected.releaseMode = 1;
        expected.overlapNotes = true;

        EXPECT_EQ (snapshotOf (*processor), expected) << c.name;
    }
}

TEST (SavedState, DataThatIsNotOurStateChangesNothing)
{
    // The array holds twenty-one bytes, one more than the legacy layout, so both the 19-byte
    // prefix and the whole array miss the 20-byte size.
    const juce::uint8 legacy[21] { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0x30, 0, 0, 0, 0x54, 0, 0, 0, 0 };
    const auto valid = stateXml (R"(keySnapStart="10")");

    std::string deep = R"(<?xml version="1.0"?><PitchRoverState keySnapStart="10">)";

    // Nests a hundred thousand open tags under an otherwise valid root; the test expects the whole
    // block to be refused.
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";

    // Each entity repeats the one before it ten times, so g would expand to ten million
    // characters.
    const std::string entities = R"(<?xml version="1.0"?><!DOCTYPE PitchRoverState [<!ENTITY a "aaaaaaaaaa">)"
                                 R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">)"
                                 R"(<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;"><!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">)"
                                 R"(<!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;"><!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;">)"
                                 R"(]><PitchRoverState keySnapStart="10" releaseMode="&g;"/>)";

    auto wrongMagic = blockAround (valid);
    // Only the last character of the magic differs.
    static_cast<char*> (wrongMagic.getData())[3] = '?';

    auto zeroFirst = blockAround (valid);
    // Byte 8 is the first byte of the text, right after the header.
    static_cast<char*> (zeroFirst.getData())[8] = 0;

    // Every block here must be refused whole: none has the 20-byte legacy size, and each fails in
    // its header, its text or its root element.
    const std::pair<std::string, juce::MemoryBlock> cases[] {
        { "nothing", {} },
        { "legacy block one byte short", { legacy, 19 } },
        { "legacy block one byte long", { legacy, 21 } },
        { "magic alone", { "VC2!", 4 } },
        { "magic and length, no text", blockAround ("", 0) },
        { "stored length 0", blockAround (valid, 0) },
        { "zero as first text byte", zeroFirst },
        { "stored length short of the text", blockAround (valid, 30) },
        { "wrong magic", wrongMagic },
        { "text without a header", { valid.data(), valid.size() } },
        { "foreign root", blockAround (R"(<OtherPlugin keySnapStart="10"/>)") },
        { "root spelled differently", blockAround (R"(<PitchRoverStates keySnapStart="10"/>)") },
        { "not XML", blockAround ("keySnapStart=10") },
        { "unclosed root", blockAround (R"(<PitchRoverState keySnapStart="10">)") },
        { "nested too deep", blockAround (deep) },
        { "entities that expand without end", blockAround (entities) },
    };

    for (const auto& [name, block] : cases)
    {
        auto processor = makeProcessor (awayFromDefaults);
        restore (*processor, block);
        EXPECT_EQ (snapshotOf (*processor), awayFromDefaults) << name;
    }
}

TEST (SavedState, EveryTruncationOfAStateChangesNothing)
{
    auto source = makeProcessor (awayFromDefaults);
    // The start differs from the -7 in awayFromDefaults, so even a truncated read that took only
    // this attribute would be caught.
    source->keySnapStart = 10;
    const auto saved = saveState (*source);

    // Cut anywhere before the trailing zero, the text is incomplete; only at exactly 20 bytes the
    // block would be read as the oldest layout.
    std::string sizesThatChangedSomething;

    // Sizes run up to two bytes short of the block, so each prefix lacks the trailing zero and at
    // least one text byte. The block missing only its zero is covered by the next test, where it
    // must still be read.
    for (size_t size = 0; size + 1 < saved.getSize(); ++size)
    {
        if (size == 20)
            continue;

        auto processor = makeProcessor (awayFromDefaults);
        processor->setStateInformation (saved.getData(), (int) size);

        // Snapshot defines only ==, hence the negation.
        if (! (snapshotOf (*processor) == awayFromDefaults))
            sizesThatChangedSomething += " " + std::to_string (size);
    }

    EXPECT_EQ (sizesThatChangedSomething, "") << "the sizes of " << saved.getSize() << " bytes, as text: " << textOf (saved);
}

TEST (SavedState, TextIsReadUpToTheEndOfTheBlock)
{
    // A stored length beyond the block, or a block that lost only its trailing zero, still holds the
    // whole text.
    auto source = makeProcessor (awayFromDefaults);
    const auto saved = saveState (*source);

    auto lengthBeyond = saved;
    // Byte 7 is the high byte of the stored length; setting it to 0x7f makes the length exceed the
    // block by far.
    static_cast<juce::uint8*> (lengthBeyond.getData())[7] = 0x7f;

    const std::pair<std::string, juce::MemoryBlock> cases[] {
        { "stored length beyond the block", lengthBeyond },
        { "trailing zero missing", { saved.getData(), saved.getSize() - 1 } },
    };

    for (const auto& [name, block] : cases)
    {
        // A default processor is used, so restoring the awayFromDefaults block must change every
        // setting for the case to pass.
        auto processor = makeProcessor();
        restore (*processor, block);
        EXPECT_EQ (snapshotOf (*processor), awayFromDefaults) << name;
    }
}
