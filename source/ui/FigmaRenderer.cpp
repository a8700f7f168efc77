/*
 * Turns the embedded layout JSON into a tree of FigmaElement components under rootComponent, after
 * registering the embedded fonts and filling the dropdown menus' shared theme. loadFromBinaryData
 * runs fonts, then theme, then layout, because both the theme and each element look their
 * typefaces up in the map the font step fills. buildElement reads one JSON object into a new
 * element, takes its pictures from PictureCache, recurses into the children, and last of all puts
 * a FilmstripSlider over any element of 128 or more frames. Elements are owned by `elements` and
 * sliders by `ownedComponents`; the two name maps only point into them, and a later element with a
 * duplicate name replaces the earlier entry.
 */
#include "FigmaRenderer.h"

#include "ColourStrings.h"
#include "EmbeddedResources.h"
#include "PictureCache.h"
#include "widgets/DropdownMenu.h"
#include "widgets/FilmstripSlider.h"

#include <cmath>

namespace
{
// Map key for a family and weight, e.g. "DM Sans" and 700 give "DM Sans|700"; lookups match only
// the exact weight, with no nearest-weight fallback.
std::string typefaceKey (const juce::String& family, int weight)
{
    return (family + "|" + juce::String (weight)).toStdString();
}

// `found` tells a missing resource apart from one that is present, since the missing case also
// returns an empty string.
juce::String readResourceText (const juce::String& fileName, bool& found)
{
    int size = 0;
    const auto* data = EmbeddedResources::getResourceByFileName (fileName, size);
    found = data != nullptr;
    return found ? juce::String::fromUTF8 (data, size) : juce::String();
}

/** JUCE counts arrays as objects too; the layout and theme mean JSON objects. */
bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

/** A layout "shadow" or "innerShadow" object: colour with its alpha, blur of at least 1,
    whole-pixel offset.
*/
juce::DropShadow readShadow (const juce::var& settings)
{
    // Missing keys read as 0. For example, blur 0.4 rounds to 0 and is raised to 1, and offsets
    // 1.6 and -0.3 become 2 and 0.
    return { parseHexColour (settings["color"].toString(), (float) settings["alpha"]),
             juce::jmax (1, juce::roundToInt ((double) settings["blur"])),
             { juce::roundToInt ((double) settings["offsetX"]), juce::roundToInt ((double) settings["offsetY"]) } };
}
} // namespace

FigmaRenderer::FigmaRenderer()
{
    // The whole window is kept as one picture at the window's scale: a full repaint copies it,
    // and a change repaints only its own area into it, from the pictures the elements keep.
    rootComponent.setBufferedToImage (true);
}
FigmaRenderer::~FigmaRenderer() = default;

// Fonts must be registered before loadTheme and buildLayout, which both look typefaces up by
// family and weight; the theme is loaded even when the layout is missing.
bool FigmaRenderer::loadFromBinaryData()
{
    loadFontsFromBinaryData();
    loadTheme();

    bool found = false;
    const auto layout = juce::JSON::parse (readResourceText ("figma-elements.json", found));
    // The short-circuit keeps a missing file from reaching buildLayout at all.
    return found && buildLayout (layout);
}

bool FigmaRenderer::buildLayout (const juce::var& layout)
{
    if (! isJsonObject (layout))
        return false;

    // A layout without width or height sets them to 0, replacing the header defaults.
    designWidth = (int) layout["width"];
    designHeight = (int) layout["height"];
    rootComponent.setSize (designWidth, designHeight);

    // A missing or non-array "elements" builds nothing but still counts as success.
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

        // A resource that is missing, or that JUCE cannot turn into a typeface, is skipped and
        // leaves its key unset.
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
    // Indexing a var that is not an object gives a void var, so a missing or unparsed theme also
    // ends up failing the object check below.
    const auto menu = theme["menu"];

    // When the early return is taken, the shared theme keeps whatever it already held.
    if (! found || ! isJsonObject (menu))
        return;

    DropdownMenu::Theme result;
    result.bg = parseThemeColour (menu["bg"].toString());
    result.text = parseThemeColour (menu["text"].toString());
    result.border = parseThemeColour (menu["border"].toString());
    result.hoverBg = parseThemeColour (menu["hoverBg"].toString());
    result.selectedBg = parseThemeColour (menu["selectedBg"].toString());
    result.selectedText = parseThemeColour (menu["selectedText"].toString());
    // Numeric fields missing from "menu" read as 0.
    result.itemHeight = (int) menu["itemHeight"];
    result.headerHeight = (int) menu["headerHeight"];
    result.separatorHeight = (int) menu["separatorHeight"];
    result.padding = (int) menu["padding"];
    result.leftPad = (int) menu["leftPad"];
    result.cornerRadius = (int) menu["cornerRadius"];
    result.shadowMargin = (int) menu["shadowMargin"];

    if (const auto fonts = theme["fonts"]; isJsonObject (fonts))
    {
        // Going through int drops any fraction, e.g. 13.5 becomes 13.0; without a "fonts" object
        // the sizes keep the Theme defaults.
        result.menuSize = (float) (int) fonts["menuSize"];
        result.menuHeaderSize = (float) (int) fonts["menuHeaderSize"];
    }

    // Null if that family and weight was not registered by loadFontsFromBinaryData.
    result.typeface = getTypeface ("DM Sans", 400);
    result.boldTypeface = getTypeface ("DM Sans", 700);
    DropdownMenu::getSharedTheme() = result;
}

void FigmaRenderer::buildElement (const juce::var& json, juce::Component* parent)
{
    if (! isJsonObject (json) || parent == nullptr)
        return;

    // Added to the owner array first, so every element built is owned even if it is skipped for a
    // slider or never found by name.
    auto* element = elements.add (std::make_unique<FigmaElement>());
    std::shared_ptr<PictureCache::SvgStrip> wheelStrip;
    element->name = json["name"].toString();
    // layoutBounds keeps the fractional design values, while the component sits at the rounded
    // ones; x 10.4 and width 20.6 give 10 and 21.
    element->layoutBounds = { (float) json["x"], (float) json["y"], (float) json["width"], (float) json["height"] };
    element->roundedBounds = element->layoutBounds.toNearestInt();
    element->isBg = (bool) json["isBg"];
    element->setBounds (element->roundedBounds);

    // These optional keys are written only when present, so absent ones keep FigmaElement's
    // defaults.
    if (json.hasProperty ("opacity"))
        element->opacity = (float) json["opacity"];

    if (json.hasProperty ("numFrames"))
        element->numFrames = (int) json["numFrames"];

    if (json.hasProperty ("isHorizontal"))
        element->isHorizontal = (bool) json["isHorizontal"];

    // A picture of one frame is a decoration: clicks go to its children and what lies below.
    if (element->numFrames <= 1)
        element->setInterceptsMouseClicks (false, true);

    if (const auto imgFile = json["imgFile"].toString(); imgFile.isNotEmpty())
    {
        // The 128-frame threshold matches addSliderIfContinuous: such SVGs keep one shared, lazily
        // filled strip, while shorter SVG strips are copied out in full right away.
        if (imgFile.endsWithIgnoreCase (".svg") && element->numFrames >= 128)
        {
            // A wheel shows one frame at a time: its frames are made as they are first shown.
            wheelStrip = PictureCache::getInstance()->getSvgStrip (imgFile, element->numFrames);

            if (wheelStrip == nullptr)
                juce::Logger::outputDebugString ("FigmaRenderer: failed to parse SVG XML: " + imgFile);
        }
        else if (imgFile.endsWithIgnoreCase (".svg"))
        {
            element->frameDrawables = splitSvgFilmstrip (imgFile, element->numFrames);
        }
        else
        {
            auto& pictures = *PictureCache::getInstance();
            const auto picture = pictures.getImage (imgFile);

            // A single-frame picture is stored even when it failed to decode; a multi-frame one is
            // cut only when it decoded.
            if (element->numFrames < 2)
                element->image = picture;
            else if (picture.isValid())
                element->frameImages = pictures.getFrames (imgFile, picture, element->numFrames, element->isHorizontal);
        }
    }

    if (json.hasProperty ("textContent"))
        element->textContent = json["textContent"].toString();

    if (json.hasProperty ("dynamicText"))
        element->dynamicText = (bool) json["dynamicText"];

    // Visuals are applied before the "text" object, so any text-style key present in both takes
    // the "text" value.
    if (json.hasProperty ("visuals"))
        applyVisuals (*element, json["visuals"]);

    if (const auto& shadow = json["shadow"]; isJsonObject (shadow))
    {
        element->hasShadow = true;
        element->shadow = readShadow (shadow);
        // Spread is kept beside the DropShadow, which has no field for it.
        element->shadowSpread = juce::roundToInt ((double) shadow["spread"]);
    }

    if (const auto& innerShadow = json["innerShadow"]; isJsonObject (innerShadow))
    {
        // Parsed like a drop shadow, so it gets the same colour, blur floor and rounding, but is
        // stored as separate fields.
        const auto settings = readShadow (innerShadow);
        element->hasInnerShadow = true;
        element->innerShadowColour = settings.colour;
        element->innerShadowRadius = settings.radius;
        element->innerShadowOffset = settings.offset;
    }

    // A blurred panel is solid glass: it keeps clicks from reaching what lies under it.
    if (json.hasProperty ("backgroundBlur"))
    {
        element->hasBackgroundBlur = true;
        element->backgroundBlurRadius = (float) json["backgroundBlur"];
        // Coming after the frame-count rule, this turns click interception back on even for a
        // one-frame picture.
        element->setInterceptsMouseClicks (true, true);
    }

    if (const auto& text = json["text"]; isJsonObject (text))
    {
        readTextStyle (*element, text);

        // All four keys are needed; otherwise hasTextBounds stays false and the height check below
        // is skipped.
        if (text.hasProperty ("x") && text.hasProperty ("y") && text.hasProperty ("width") && text.hasProperty ("height"))
        {
            element->textBounds = { (int) text["x"], (int) text["y"], (int) text["width"], (int) text["height"] };
            element->hasTextBounds = true;
        }
    }

    // Runs after both visuals and text style could set family and weight; an unregistered pair
    // leaves the element's typeface untouched.
    if (element->fontFamily.isNotEmpty())
        if (const auto found = typefaces.find (typefaceKey (element->fontFamily, element->fontWeight)); found != typefaces.end())
            element->typeface = found->second;

    // Text whose box needs more height than the element grows the component downwards; the
    // pictures keep drawing at the layout height.
    if (element->fontSize > 0.0f && element->hasTextBounds)
    {
        const auto& box = element->textBounds;
        // For example, with fontSize 14 and a box at y 3 that is 12 high: ceil(2.8) = 3, plus
        // max(14, 12) = 14, plus 3 gives 20, so an 18-high element grows to 20; it never shrinks.
        const auto needed = (int) std::ceil (element->fontSize * 0.2f) + juce::jmax ((int) std::ceil (element->fontSize), box.getHeight()) + box.getY();

        if (element->roundedBounds.getHeight() < needed)
            element->setSize (element->getWidth(), needed);
    }

    if (element->name.isNotEmpty())
        elementsByName[element->name.toStdString()] = element;

    // The element joins its parent before its own children are built and added to it.
    parent->addAndMakeVisible (element);

    if (const auto* children = json["children"].getArray())
        for (const auto& child : *children)
            buildElement (child, element);

    // Runs after the children are added, so a slider lands in front of them.
    addSliderIfContinuous (*element, std::move (wheelStrip));
}

void FigmaRenderer::addSliderIfContinuous (FigmaElement& element, std::shared_ptr<PictureCache::SvgStrip> strip)
{
    // Slider sources are tried in order: the lazily filled wheel strip, then copied SVG frames,
    // then raster frames; with none of them, nothing is built.
    if (element.numFrames < 128)
        return;

    std::unique_ptr<FilmstripSlider> slider;

    if (strip != nullptr && strip->getNumDrawables() > 0)
    {
        const auto available = strip->getNumDrawables();
        // The lambda holds a shared_ptr, so the strip outlives a cache clear for as long as the
        // slider keeps the lambda, and each request gets its own copy. `available` can be 1 when
        // the SVG had too few nested frames.
        slider = std::make_unique<FilmstripSlider> ([strip] (int index) -> std::unique_ptr<juce::Drawable> {
            const auto* drawable = strip->getDrawable (index);
            return drawable != nullptr ? drawable->createCopy() : nullptr;
        }, available, element.numFrames);
    }
    else if (! element.frameDrawables.empty())
        slider = std::make_unique<FilmstripSlider> (std::move (element.frameDrawables), element.numFrames);
    else if (! element.frameImages.isEmpty())
        slider = std::make_unique<FilmstripSlider> (element.frameImages, element.numFrames);

    if (slider == nullptr)
        return;

    // A moved-from vector is left in an unspecified state, so it is cleared to be empty in every
    // branch.
    element.frameDrawables.clear();
    // Uses the element's current bounds, including any height the text check added.
    slider->setBounds (element.getLocalBounds());
    element.addAndMakeVisible (slider.get());

    // The slider now shows the value; the element only draws its fill and outline behind it.
    element.textContent.clear();
    element.image = {};
    element.frameImages.clear();
    // The element stops taking clicks itself, but its children, the slider among them, still
    // receive them.
    element.setInterceptsMouseClicks (false, true);

    componentsByName[element.name.toStdString()] = slider.get();
    // Ownership moves here last, after the map already holds the raw pointer.
    ownedComponents.add (std::move (slider));
}

void FigmaRenderer::readTextStyle (FigmaElement& element, const juce::var& style) const
{
    // Only keys present in `style` are written, so calling this twice layers the second style over
    // the first.
    if (style.hasProperty ("color"))
        element.textColour = parseHexColour (style["color"].toString(), 1.0f);

    if (style.hasProperty ("fontSize"))
        element.fontSize = (float) style["fontSize"];

    if (style.hasProperty ("fontFamily"))
        element.fontFamily = style["fontFamily"].toString();

    if (style.hasProperty ("fontWeight"))
        element.fontWeight = (int) style["fontWeight"];

    if (style.hasProperty ("textAlignHorizontal"))
    {
        const auto alignment = style["textAlignHorizontal"].toString();
        // The comparison is case-sensitive; anything but "CENTER" or "RIGHT", including "LEFT",
        // gives topLeft.
        element.justification = alignment == "CENTER"  ? juce::Justification::centredTop
                                : alignment == "RIGHT" ? juce::Justification::topRight
                                                       : juce::Justification::topLeft;
    }

    if (style.hasProperty ("letterSpacing"))
        element.letterSpacing = (float) style["letterSpacing"] / 100.0f;
}

void FigmaRenderer::applyVisuals (FigmaElement& element, const juce::var& visuals)
{
    if (! isJsonObject (visuals))
        return;

    // "bg" takes precedence over "fills"; only the first fill and the first stroke colour are
    // read.
    if (visuals.hasProperty ("bg"))
    {
        const auto alpha = visuals.hasProperty ("bgOpacity") ? (float) visuals["bgOpacity"] : 1.0f;
        element.fillColour = parseHexColour (visuals["bg"].toString(), alpha);
    }
    else if (const auto* fills = visuals["fills"].getArray(); fills != nullptr && ! fills->isEmpty())
    {
        element.fillColour = parseHexColour (fills->getReference (0)["color"].toString(), 1.0f);
    }

    if (const auto* strokes = visuals["strokes"].getArray(); strokes != nullptr && ! strokes->isEmpty())
        element.strokeColour = parseHexColour (strokes->getReference (0)["color"].toString(), 1.0f);

    if (visuals.hasProperty ("strokeWeight"))
        element.strokeWeight = (float) visuals["strokeWeight"];

    // Presence alone turns the gradient on; a missing centre or edge coordinate reads as 0.
    if (const auto& gradient = visuals["radialGradient"]; visuals.hasProperty ("radialGradient"))
    {
        element.hasRadialGradient = true;
        element.gradientCentre = { (float) gradient["cx"], (float) gradient["cy"] };
        element.gradientEdge = { (float) gradient["ex"], (float) gradient["ey"] };

        if (const auto* stops = gradient["stops"].getArray())
        {
            for (const auto& stop : *stops)
            {
                // Stops that are not objects are skipped, and the rest are appended in the order
                // given.
                if (! isJsonObject (stop))
                    continue;

                const auto alpha = stop.hasProperty ("alpha") ? (float) stop["alpha"] : 1.0f;
                element.gradientStops.push_back ({ (float) stop["pos"], parseHexColour (stop["color"].toString(), alpha) });
            }
        }
    }

    if (visuals.hasProperty ("radius"))
        element.cornerRadius = (float) visuals["radius"];

    // Visuals can carry the same text-style keys as the "text" object.
    readTextStyle (element, visuals);
}

std::vector<std::unique_ptr<juce::Drawable>> FigmaRenderer::splitSvgFilmstrip (const juce::String& fileName, int numFrames)
{
    std::vector<std::unique_ptr<juce::Drawable>> frames;

    // On failure the result stays empty and only a debug message is written.
    if (! PictureCache::getInstance()->getSvgFrames (fileName, numFrames, frames))
        juce::Logger::outputDebugString ("FigmaRenderer: failed to parse SVG XML: " + fileName);

    return frames;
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
    // Gives null as well when the component stored under the name is not a juce::Slider.
    return found != componentsByName.end() ? dynamic_cast<juce::Slider*> (found->second) : nullptr;
}
