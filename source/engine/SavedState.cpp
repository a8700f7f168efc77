#include "SavedState.h"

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
