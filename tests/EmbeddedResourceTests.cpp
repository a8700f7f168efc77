/*
 * Checks the named resources generated into UIBinaryData and the file-name lookup in
 * EmbeddedResources. identifierFor and identifierHash restate on their own the rules the tests
 * expect: the identifier made from a file name, and the 31-multiplier string hash over it. The
 * tests walk the generated list alongside the original file names, so they cover whatever files
 * were embedded, and pin two known resources to their symbols. Lookups by identifier or by file
 * name must match exactly, and every miss must give null and a size of 0.
 */
#include "ui/EmbeddedResources.h"

#include <UIBinaryData.h>

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace
{
// The identifier a resource gets: "." becomes "_", and every other character that is not a
// letter, digit or "_" is dropped.
std::string identifierFor (const std::string& fileName)
{
    // Example: "figma-elements.json" drops the hyphen and turns the dot into "_", giving
    // "figmaelements_json". A comma in a font file name is dropped the same way.
    std::string identifier;

    for (const auto c : fileName)
    {
        if (c == '.')
            identifier += '_';
        else if (std::isalnum (static_cast<unsigned char> (c)) || c == '_')
            identifier += c;
    }

    return identifier;
}

juce::uint32 identifierHash (const char* identifier)
{
    juce::uint32 hash = 0;

    // The unsigned 32-bit arithmetic wraps modulo 2^32. The cast adds bytes above 127 as 128 to
    // 255, not as negatives. Example: "ab" gives 97, then 31 × 97 + 98 = 3105.
    for (auto* c = identifier; *c != 0; ++c)
        hash = 31 * hash + static_cast<unsigned char> (*c);

    return hash;
}
} // namespace

TEST (EmbeddedResources, IdentifiersAreTheFileNamesWithDotsAsUnderscoresAndNoPunctuation)
{
    struct Case
    {
        const char* fileName;
        const char* identifier;
    };

    // clang-format off
    const Case examples[] = {
        { "figma-elements.json",                      "figmaelements_json" },
        { "theme.json",                               "theme_json" },
        { "DMSans-Italic-VariableFont_opsz,wght.ttf", "DMSansItalicVariableFont_opszwght_ttf" },
    };
    // clang-format on

    for (const auto& e : examples)
        EXPECT_EQ (identifierFor (e.fileName), e.identifier);

    // Every resource the generator wrote, whatever files the folder holds.
    ASSERT_GT (UIBinaryData::namedResourceListSize, 0);

    // namedResourceList and originalFilenames are parallel arrays, so entry i of each names the
    // same resource.
    for (int i = 0; i < UIBinaryData::namedResourceListSize; ++i)
    {
        SCOPED_TRACE (UIBinaryData::originalFilenames[i]);
        EXPECT_EQ (UIBinaryData::namedResourceList[i], identifierFor (UIBinaryData::originalFilenames[i]));
    }

    EXPECT_STREQ (UIBinaryData::getNamedResourceOriginalFilename ("figmaelements_json"), "figma-elements.json");
    EXPECT_STREQ (UIBinaryData::getNamedResourceOriginalFilename ("theme_json"), "theme.json");
}

TEST (EmbeddedResources, EveryIdentifierFindsItsOwnBytesAndFileName)
{
    for (int i = 0; i < UIBinaryData::namedResourceListSize; ++i)
    {
        const auto* identifier = UIBinaryData::namedResourceList[i];
        SCOPED_TRACE (identifier);

        // size starts at -1, so a lookup that never writes it fails the check that follows.
        int size = -1;
        EXPECT_NE (UIBinaryData::getNamedResource (identifier, size), nullptr);
        EXPECT_GT (size, 0);
        EXPECT_STREQ (UIBinaryData::getNamedResourceOriginalFilename (identifier), UIBinaryData::originalFilenames[i]);
    }

    int size = -1;
    // The two known resources must come back as their generated symbols, with the generated sizes.
    EXPECT_EQ (UIBinaryData::getNamedResource ("figmaelements_json", size), UIBinaryData::figmaelements_json);
    EXPECT_EQ (size, UIBinaryData::figmaelements_jsonSize);
    EXPECT_EQ (UIBinaryData::getNamedResource ("theme_json", size), UIBinaryData::theme_json);
    EXPECT_EQ (size, UIBinaryData::theme_jsonSize);
}

TEST (EmbeddedResources, UnknownIdentifiersFindNothing)
{
    // The cases are the file name itself, an upper-case form, a one-letter-short prefix, an empty
    // string and null. Each must give null and write 0 into size.
    for (const char* identifier : { "figma-elements.json", "FIGMAELEMENTS_JSON", "figmaelements_jso", "", static_cast<const char*> (nullptr) })
    {
        SCOPED_TRACE (identifier == nullptr ? "(null)" : identifier);
        int size = -1;
        EXPECT_EQ (UIBinaryData::getNamedResource (identifier, size), nullptr);
        EXPECT_EQ (size, 0);
    }

    // A file name is not an identifier, so the identifier lookup must not accept it.
    EXPECT_EQ (UIBinaryData::getNamedResourceOriginalFilename ("figma-elements.json"), nullptr);
}

TEST (EmbeddedResources, IdentifierHashesAreDistinctUnderTheDocumentedMultiplier)
{
    // The generator keeps h = 31·h + c only while no two identifiers collide; otherwise it
    // quietly switches to another multiplier. A file whose identifier collides must be renamed.
    std::set<juce::uint32> hashes;

    // insert reports false in second when the hash is already present, which marks a collision.
    for (int i = 0; i < UIBinaryData::namedResourceListSize; ++i)
        EXPECT_TRUE (hashes.insert (identifierHash (UIBinaryData::namedResourceList[i])).second)
            << UIBinaryData::namedResourceList[i];
}

TEST (EmbeddedResources, FileNameLookupIsExactAndCaseSensitive)
{
    struct Case
    {
        const char* request;
        const char* expected;
        int expectedSize;
    };

    // clang-format off
    const Case cases[] = {
        { "figma-elements.json",  UIBinaryData::figmaelements_json, UIBinaryData::figmaelements_jsonSize },
        { "theme.json",           UIBinaryData::theme_json,         UIBinaryData::theme_jsonSize },
        { "Figma-Elements.json",  nullptr, 0 },
        { "FIGMA-ELEMENTS.JSON",  nullptr, 0 },
        { "figma-elements.JSON",  nullptr, 0 },
        { "figmaelements_json",   nullptr, 0 },
        { "figma-elements.json ", nullptr, 0 },
        { "elements.json",        nullptr, 0 },
        { "",                     nullptr, 0 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // The quotes make a trailing space visible in the trace.
        SCOPED_TRACE (std::string ("\"") + c.request + "\"");
        int size = -1;
        // Only the exact original name matches. Changes of case, the identifier form, a trailing
        // space and a bare suffix all miss.
        EXPECT_EQ (EmbeddedResources::getResourceByFileName (c.request, size), c.expected);
        EXPECT_EQ (size, c.expectedSize);
    }
}

TEST (EmbeddedResources, EveryOriginalFileNameFindsTheSameBytesAsItsIdentifier)
{
    for (int i = 0; i < UIBinaryData::namedResourceListSize; ++i)
    {
        SCOPED_TRACE (UIBinaryData::originalFilenames[i]);

        int expectedSize = -1;
        const auto* expected = UIBinaryData::getNamedResource (UIBinaryData::namedResourceList[i], expectedSize);

        int size = -1;
        // fromUTF8 decodes any non-ASCII bytes of the stored name, so the lookup is handed the
        // name as written.
        EXPECT_EQ (EmbeddedResources::getResourceByFileName (juce::String::fromUTF8 (UIBinaryData::originalFilenames[i]), size), expected);
        EXPECT_EQ (size, expectedSize);
    }
}
