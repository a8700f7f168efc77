#include "FigmaRenderer.h"

#include "ColourStrings.h"
#include "EmbeddedResources.h"
#include "SvgFilmstrip.h"
#include "widgets/DropdownMenu.h"

namespace
{
std::string typefaceKey (const juce::String& family, int weight)
{
    return (family + "|" + juce::String (weight)).toStdString();
}

juce::String readResourceText (const juce::String& fileName, bool& found)
{
    int size = 0;
    const auto* data = EmbeddedResources::getResourceByFileName (fileName, size);
    found = data != nullptr;
    return found ? juce::String::fromUTF8 (data, size) : juce::String();
}
} // namespace

FigmaRenderer::FigmaRenderer() = default;
FigmaRenderer::~FigmaRenderer() = default;

bool FigmaRenderer::loadFromBinaryData()
{
    loadFontsFromBinaryData();
    loadTheme();

    bool found = false;
    const auto layout = juce::JSON::parse (readResourceText ("figma-elements.json", found));

    if (! found || ! layout.isObject())
        return false;

    designWidth = (int) layout["width"];
    designHeight = (int) layout["height"];
    rootComponent.setSize (designWidth, designHeight);

    if (const auto* entries = layout["elements"].getArray())
        for (const auto& entry : *entries)
            buildElement (entry, &rootComponent);

    return true;
}

void FigmaRenderer::loadFontsFromBinaryData()
{
    struct FontFile
    {
        const char* fileName;
        const char* family;
        int weight;
    };

    static const FontFile fonts[] {
        { "DMSans-VariableFont_opsz,wght.ttf", "DM Sans", 400 },
        { "DMSans-Bold.ttf", "DM Sans", 700 },
        { "DMSans-Italic-VariableFont_opsz,wght.ttf", "DM Sans", 410 },
        { "Roboto-VariableFont_wdth,wght.ttf", "Roboto", 400 },
    };

    for (const auto& font : fonts)
    {
        int size = 0;

        if (const auto* data = EmbeddedResources::getResourceByFileName (font.fileName, size))
            if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size))
                typefaces[typefaceKey (font.family, font.weight)] = typeface;
    }

    // The design tool's files name Lexend where the plug-in ships DM Sans.
    if (auto regular = getTypeface ("DM Sans", 400))
        typefaces[typefaceKey ("Lexend", 400)] = regular;
}

void FigmaRenderer::loadTheme()
{
    bool found = false;
    const auto theme = juce::JSON::parse (readResourceText ("theme.json", found));
    const auto menu = theme["menu"];

    if (! found || ! menu.isObject())
        return;

    DropdownMenu::Theme result;
    result.bg = parseThemeColour (menu["bg"].toString());
    result.text = parseThemeColour (menu["text"].toString());
    result.border = parseThemeColour (menu["border"].toString());
    result.hoverBg = parseThemeColour (menu["hoverBg"].toString());
    result.selectedBg = parseThemeColour (menu["selectedBg"].toString());
    result.selectedText = parseThemeColour (menu["selectedText"].toString());
    result.itemHeight = (int) menu["itemHeight"];
    result.headerHeight = (int) menu["headerHeight"];
    result.separatorHeight = (int) menu["separatorHeight"];
    result.padding = (int) menu["padding"];
    result.leftPad = (int) menu["leftPad"];
    result.cornerRadius = (int) menu["cornerRadius"];
    result.shadowMargin = (int) menu["shadowMargin"];

    if (const auto fonts = theme["fonts"]; fonts.isObject())
    {
        result.menuSize = (float) (int) fonts["menuSize"];
        result.menuHeaderSize = (float) (int) fonts["menuHeaderSize"];
    }

    result.typeface = getTypeface ("DM Sans", 400);
    result.boldTypeface = getTypeface ("DM Sans", 700);
    DropdownMenu::getSharedTheme() = result;
}

void FigmaRenderer::buildElement (const juce::var& json, juce::Component* parent)
{
    if (! json.isObject() || parent == nullptr)
        return;

    // (Being built: only names and bounds so far.)
    auto* element = elements.add (std::make_unique<FigmaElement>());
    element->name = json["name"].toString();
    element->layoutBounds = { (float) json["x"], (float) json["y"], (float) json["width"], (float) json["height"] };
    element->roundedBounds = element->layoutBounds.toNearestInt();
    element->setBounds (element->roundedBounds);

    if (element->name.isNotEmpty())
        elementsByName[element->name.toStdString()] = element;

    parent->addAndMakeVisible (element);

    if (const auto* children = json["children"].getArray())
        for (const auto& child : *children)
            buildElement (child, element);
}

void FigmaRenderer::applyVisuals (FigmaElement&, const juce::var&)
{
}

std::vector<std::unique_ptr<juce::Drawable>> FigmaRenderer::splitSvgFilmstrip (const juce::String& fileName, int numFrames)
{
    const auto key = (fileName + "|" + juce::String (numFrames)).toStdString();
    std::vector<std::unique_ptr<juce::Drawable>> result;

    if (const auto cached = drawableCache.find (key); cached != drawableCache.end())
    {
        for (const auto& drawable : cached->second)
            result.push_back (drawable->createCopy());

        return result;
    }

    bool found = false;
    const auto text = readResourceText (fileName, found);

    if (! found || juce::XmlDocument::parse (text) == nullptr)
    {
        juce::Logger::outputDebugString ("FigmaRenderer: failed to parse SVG XML: " + fileName);
        return result;
    }

    result = SvgFilmstrip::split (text, numFrames);

    auto& cache = drawableCache[key];

    for (const auto& drawable : result)
        cache.push_back (drawable->createCopy());

    return result;
}

juce::Typeface::Ptr FigmaRenderer::getTypeface (const juce::String& family, int weight) const
{
    const auto found = typefaces.find (typefaceKey (family, weight));
    return found != typefaces.end() ? found->second : nullptr;
}

FigmaElement* FigmaRenderer::findElement (const juce::String& name) const
{
    const auto found = elementsByName.find (name.toStdString());
    return found != elementsByName.end() ? found->second : nullptr;
}

juce::Slider* FigmaRenderer::getSlider (const juce::String& name) const
{
    const auto found = componentsByName.find (name.toStdString());
    return found != componentsByName.end() ? dynamic_cast<juce::Slider*> (found->second) : nullptr;
}
