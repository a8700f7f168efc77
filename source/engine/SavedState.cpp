#include "SavedState.h"

#include <cmath>
#include <limits>

namespace
{
/** True when the bytes are UTF-8 in its shortest form. JUCE's strings and XML parser trust what
    the first byte of a multi-byte sequence claims: a damaged, cut-off or overlong sequence makes
    them read or write past the end of the text. JUCE's own check lets overlong ones through.
*/
bool isShortestFormUtf8 (const juce::uint8* bytes, size_t size)
{
    static constexpr juce::uint32 smallestOfLength[] { 0, 0, 0x80, 0x800, 0x10000 };

    for (size_t i = 0; i < size;)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        const size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3
                                             : lead >= 0xc0   ? 2
                                                              : 0;

        if (length == 0 || lead > 0xf4 || i + length > size)
            return false;

        auto c = (juce::uint32) (lead & (0x7f >> length));

        for (size_t k = 1; k < length; ++k)
        {
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;

            c = (c << 6) | (bytes[i + k] & 0x3fu);
        }

        if (c < smallestOfLength[length] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return false;

        i += length;
    }

    return true;
}

/** JUCE's parser takes text that stops inside the root's start tag or inside the closing tags
    as a whole document; a block cut there would reset every setting after the cut. A state
    that is all there ends by closing its root.
*/
bool endsWithClosedRoot (const juce::String& text)
{
    const auto trimmed = text.trimEnd();

    if (trimmed.endsWith ("/>"))
        return true;

    const auto lastTag = trimmed.fromLastOccurrenceOf ("<", true, false);

    return lastTag.startsWith ("</") && lastTag.endsWith (">")
           && lastTag.substring (2, lastTag.length() - 1).trim().equalsIgnoreCase ("PitchRoverState");
}
} // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> SavedState::parseStateXml (const void* data, int sizeInBytes)
{
    static constexpr juce::uint32 xmlStateMagic = 0x21324356;

    if (sizeInBytes < 9 || juce::ByteOrder::littleEndianInt (data) != xmlStateMagic)
        return {};

    const auto storedLength = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (storedLength == 0)
        return {};

    const auto textLength = (size_t) juce::jmin ((juce::int64) storedLength, (juce::int64) sizeInBytes - 8);

    // The text is copied with zeros behind it, so that a multi-byte character cut off at the end
    // of a damaged block can never make the decoder read past the host's data.
    juce::MemoryBlock text (textLength + 4, true);
    text.copyFrom (juce::addBytesToPointer (data, 8), 0, textLength);

    if (! isShortestFormUtf8 (static_cast<const juce::uint8*> (text.getData()), textLength))
        return {};

    const auto xmlText = juce::String::fromUTF8 (static_cast<const char*> (text.getData()), (int) textLength);

    if (! isPlainStateText (xmlText) || ! endsWithClosedRoot (xmlText))
        return {};

    return juce::XmlDocument::parse (xmlText);
}

bool SavedState::isPlainStateText (const juce::String& text)
{
    // Saved states are flat: an element with its attributes and one level of parameters. Text
    // with document type declarations or deep nesting is not ours, and parsing it could expand
    // entities without end or recurse until the host's stack runs out.
    static constexpr int maxDepth = 16;

    if (text.contains ("<!"))
        return false;

    // The declaration is the only processing instruction a saved state has, and JUCE's parser
    // never finishes one that is followed by text inside an element ("<a><?x?>b</a>").
    if (text.trimStart().indexOf (1, "<?") >= 0)
        return false;

    auto depth = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p != '<')
            continue;

        const auto next = *(p + 1);

        if (next == '/')
            --depth;
        else if (next != '?')
            ++depth;

        if (depth > maxDepth)
            return false;

        // An element closed in its own tag ("<a/>") does not nest.
        for (auto q = p + 1; ! q.isEmpty() && *q != '<'; ++q)
        {
            if (*q == '>')
            {
                if (next != '/' && next != '?' && *(q - 1) == '/')
                    --depth;

                break;
            }
        }
    }

    return true;
}

std::optional<int> SavedState::parseInteger (const juce::String& text) noexcept
{
    // Like atoi, but a number too large for an int stops at the nearest limit instead of
    // wrapping round, and text that starts with no number at all gives none.
    auto p = text.getCharPointer().findEndOfWhitespace();
    const auto negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    if (! (*p >= '0' && *p <= '9'))
        return std::nullopt;

    juce::int64 value = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin ((juce::int64) std::numeric_limits<int>::max() + 1, value * 10 + (*p - '0'));

    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(),
                               negative ? -value : value);
}
//==============================================================================
SavedState::SavedState (juce::AudioProcessorValueTreeState& parameterState)
    : parameters (parameterState)
{
}

void SavedState::write (const Settings& settings, juce::MemoryBlock& destData) const
{
    juce::XmlElement xml ("PitchRoverState");

    juce::String scale;
    juce::StringArray velocities;

    for (size_t i = 0; i < settings.keyStates.size(); ++i)
    {
        scale << (settings.keyStates[i] ? "1" : "0");
        velocities.add (juce::String (settings.keySnapVelocity[i]));
    }

    xml.setAttribute ("keyStates", scale);
    xml.setAttribute ("keySnapVelocity", velocities.joinIntoString (","));
    xml.setAttribute ("keySnapStart", settings.keySnapStart);
    xml.setAttribute ("keySnapEnd", settings.keySnapEnd);
    xml.setAttribute ("releaseMode", settings.releaseMode);
    xml.setAttribute ("overlapNotes", settings.overlapNotes ? 1 : 0);

    // A project that never chose the test tone keeps following this machine's setting.
    if (settings.synthEnabled.has_value())
        xml.setAttribute ("synthEnabled", *settings.synthEnabled ? 1 : 0);

    xml.setAttribute ("pedalHoldsAnchor", settings.pedalHoldsAnchor ? 1 : 0);
    xml.setAttribute ("autoWalkEnabled", settings.autoWalkEnabled ? 1 : 0);
    xml.setAttribute ("modWheelToVel", settings.modWheelToVel ? 1 : 0);
    xml.setAttribute ("transposeMidiCC", settings.transposeMidiCC);
    xml.setAttribute ("version", "8");

    if (auto parameterXml = parameters.copyState().createXml())
        xml.addChildElement (parameterXml.release());

    juce::AudioProcessor::copyXmlToBinary (xml, destData);
}

SavedState::Form SavedState::read (const void* data, int sizeInBytes, Settings& settings, Extras& extras) const
{
    if (data == nullptr || sizeInBytes <= 0)
        return Form::unreadable;

    if (const auto xml = parseStateXml (data, sizeInBytes); xml != nullptr && xml->getTagName().equalsIgnoreCase ("PitchRoverState"))
    {
        readXml (*xml, settings, extras);
        return Form::xml;
    }

    if (sizeInBytes == legacyStateSize)
    {
        readLegacy (static_cast<const juce::uint8*> (data), settings);
        return Form::legacy;
    }

    return Form::unreadable;
}

void SavedState::readXml (const juce::XmlElement& xml, Settings& settings, Extras& extras) const
{
    if (const auto scale = xml.getStringAttribute ("keyStates"); scale.length() == 12)
        for (size_t i = 0; i < settings.keyStates.size(); ++i)
            settings.keyStates[i] = scale[(int) i] == '1';

    if (const auto text = xml.getStringAttribute ("keySnapVelocity"); text.isNotEmpty())
    {
        const auto tokens = juce::StringArray::fromTokens (text, ",", "");

        for (int i = 0; i < juce::jmin (tokens.size(), (int) settings.keySnapVelocity.size()); ++i)
            settings.keySnapVelocity[(size_t) i] = juce::jlimit (0, 127, parseInteger (tokens[i]).value_or (0));
    }

    const auto readInt = [&xml] (const char* name, int fallback) {
        // An attribute that holds no number counts as missing: an empty transposeMidiCC must not
        // make bank select drive the transpose.
        return parseInteger (xml.getStringAttribute (name)).value_or (fallback);
    };

    const auto readBool = [&xml] (const char* name, bool fallback) { return xml.getBoolAttribute (name, fallback); };

    settings.keySnapStart = readInt ("keySnapStart", 48);
    settings.keySnapEnd = readInt ("keySnapEnd", 95);
    settings.releaseMode = readInt ("releaseMode", 1);
    settings.overlapNotes = readBool ("overlapNotes", true);
    settings.pedalHoldsAnchor = readBool ("pedalHoldsAnchor", false);
    settings.autoWalkEnabled = readBool ("autoWalkEnabled", false);
    settings.modWheelToVel = readBool ("modWheelToVel", false);

    if (xml.hasAttribute ("synthEnabled"))
        settings.synthEnabled = readBool ("synthEnabled", false);
    else
        settings.synthEnabled.reset();

    settings.transposeMidiCC = readInt ("transposeMidiCC", -1);

    for (auto* child : xml.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        {
            extras.parameters = readParameters (*child);
            break;
        }
    }

    if (const auto oldRate = parseInteger (xml.getStringAttribute ("autoWalkRate")))
    {
        // Older versions had one rate control where there are now a speed and a unit.
        static constexpr int oldToSpeed[] { 0, 1, 1, 2, 2, 3, 3, 4, 4, 5 };
        static constexpr int oldToUnit[] { 0, 0, 2, 0, 2, 0, 2, 0, 2, 0 };

        const auto rate = (size_t) juce::jlimit (0, 9, *oldRate);
        extras.autoWalkSpeed = oldToSpeed[rate];
        extras.autoWalkUnit = oldToUnit[rate];
    }
}

juce::ValueTree SavedState::readParameters (const juce::XmlElement& xml) const
{
    // Only what the value-tree state itself writes is taken over: one entry per parameter, with
    // its id and a finite value (a missing or non-finite value gives the parameter its default).
    // Anything else in a damaged or foreign child stays out, so it can neither reach the
    // parameters nor travel on with the next save; JUCE's own XML-to-tree conversion would also
    // decode "base64:" attributes into blocks of whatever size their text claims.
    juce::ValueTree state (parameters.state.getType());

    for (const auto* child : xml.getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");

        if (parameters.getParameter (id) == nullptr || state.getChildWithProperty ("id", id).isValid())
            continue;

        juce::ValueTree parameter ("PARAM");
        parameter.setProperty ("id", id, nullptr);

        if (const auto value = child->getDoubleAttribute ("value", std::numeric_limits<double>::quiet_NaN()); std::isfinite (value))
            parameter.setProperty ("value", value, nullptr);

        state.appendChild (parameter, nullptr);
    }

    return state;
}

void SavedState::readLegacy (const juce::uint8* bytes, Settings& settings)
{
    for (size_t i = 0; i < settings.keyStates.size(); ++i)
        settings.keyStates[i] = bytes[i] != 0;

    settings.keySnapStart = (int) juce::ByteOrder::littleEndianInt (bytes + 12);
    settings.keySnapEnd = (int) juce::ByteOrder::littleEndianInt (bytes + 16);
    settings.releaseMode = 1;
    settings.overlapNotes = true;
}
