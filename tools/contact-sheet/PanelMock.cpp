/*
 * Draws a mock of the plug-in window from the layout file figma-elements.json. render parses it,
 * scales the graphics from design units to the requested pixel width and hands the element tree to
 * MockPainter. The painter walks elements depth first, painting each picture at the frame its
 * State names, but diverts the keyboard element into a key list and the two walk elements into a
 * lookup. Those are painted last, over everything else: white keys, black-key shadows, black keys,
 * range handles, anchor, cursor dot and walk indicators. playingState and alternateState are two
 * preset States.
 */
#include "PanelMock.h"

#include "editor/PluginEditor.h"

namespace
{
struct Key
{
    int note;
    bool isBlack;
    juce::Rectangle<float> bounds; // layout units, relative to the window
    juce::String label;
    float labelWidth;
};

bool isBlackKey (int note)
{
    // For example note 61 gives pitch class 1, a black key; negative notes never get here, as
    // collectKeys skips them.
    const auto pitchClass = note % 12;
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

juce::Rectangle<float> boundsOf (const juce::var& element, juce::Point<float> origin)
{
    // Layout positions are relative to the parent element, so a child at x 10 inside a parent at
    // (100, 50) lands at x 110 in the window.
    return { origin.x + (float) element["x"], origin.y + (float) element["y"],
             (float) element["width"], (float) element["height"] };
}

class MockPainter
{
public:
    MockPainter (const ArtFolder& a, const PanelMock::State& s) : art (a), state (s) {}

    void paint (juce::Graphics& g, const juce::var& layout)
    {
        // render calls this only when elements is an array, which this dereference relies on.
        for (const auto& element : *layout["elements"].getArray())
            paintElement (g, element, {});

        paintKeyboard (g);
    }

private:
    void paintElement (juce::Graphics& g, const juce::var& element, juce::Point<float> origin)
    {
        const auto name = element["name"].toString();
        const auto bounds = boundsOf (element, origin);

        if (name == "keyboard")
        {
            collectKeys (element, bounds.getPosition());
            // The layout's own key children are never painted; paintKeyboard draws the collected
            // keys after all other elements.
            return; // the live keyboard replaces the layout's keys
        }

        if (name == "walk_down" || name == "walk_up")
        {
            // Kept by name and drawn later beside the anchor key; their layout x is not used.
            walkIndicators.set (name, element);
            return; // shown beside the anchor key, if any
        }

        // The element is painted before its children so children sit on top, each placed relative
        // to this element's position.
        paintPicture (g, element, name, bounds);

        if (auto* children = element["children"].getArray())
            for (const auto& child : *children)
                paintElement (g, child, bounds.getPosition());
    }

    void paintPicture (juce::Graphics& g, const juce::var& element, const juce::String& name, juce::Rectangle<float> bounds)
    {
        const auto imgFile = element["imgFile"].toString();
        const auto numFrames = element.hasProperty ("numFrames") ? (int) element["numFrames"] : 1;

        if (imgFile.endsWithIgnoreCase (".svg"))
        {
            auto frames = art.loadFrames (imgFile, numFrames);

            if (frames.empty())
                return;

            // Elements missing from the State show frame 0.
            auto frame = state.frames.count (name) != 0 ? state.frames.at (name) : 0;

            if (numFrames >= 128)
                frame = juce::roundToInt ((float) (numFrames - 1) * (name == "modwheel" ? state.modWheel : state.pitchWheel));

            // Clamped so a State frame past the strip's end, or a strip that came back as one
            // whole drawable, still picks a real frame.
            auto& drawable = *frames[(size_t) juce::jlimit (0, (int) frames.size() - 1, frame)];

            if (element.hasProperty ("shadow"))
                paintShadow (g, drawable, bounds, element["shadow"]);

            drawable.draw (g, 1.0f, juce::AffineTransform::translation (bounds.getPosition()));
        }
        else if (imgFile.isNotEmpty())
        {
            g.drawImage (art.loadImage (imgFile), bounds);
        }
        else if (element["dynamicText"])
        {
            // The transpose read-out: a plain fill with the value, as the element paints it.
            const auto& visuals = element["visuals"];
            // Colours are stored as "#rrggbb"; the "ff" prefix makes them opaque ARGB, so
            // "#1a1a2e" becomes "ff1a1a2e".
            g.setColour (juce::Colour::fromString ("ff" + visuals["bg"].toString().trimCharactersAtStart ("#")));
            g.fillRect (bounds);
            g.setColour (juce::Colour::fromString ("ff" + visuals["color"].toString().trimCharactersAtStart ("#")));
            g.setFont (art.font ((float) visuals["fontSize"], (int) visuals["fontWeight"]));
            const auto& text = element["text"];
            const auto fontHeight = juce::roundToInt ((float) visuals["fontSize"]);
            // Centres the line on the text box with integer halves: text y 4, height 20, font size
            // 15 gives 4 - 7 + 10 = 7.
            const juce::Rectangle<float> box (bounds.getX() + (float) text["x"],
                                              bounds.getY() + (float) ((int) text["y"] - fontHeight / 2 + (int) text["height"] / 2),
                                              bounds.getWidth() - (float) text["x"], (float) fontHeight);
            g.drawText (state.transposeText, box, juce::Justification::centredTop, true);
        }
    }

    void paintShadow (juce::Graphics& g, juce::Drawable& drawable, juce::Rectangle<float> bounds, const juce::var& shadow)
    {
        // Rendered at the window's scale, so the shadow is as soft as the element's own.
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto size = bounds.getSmallestIntegerContainer().withZeroOrigin() * scale;
        juce::Image silhouette (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);

        {
            juce::Graphics sg (silhouette);
            drawable.draw (sg, 1.0f, juce::AffineTransform::scale (scale));
        }

        const auto alpha = (float) shadow["alpha"];
        const juce::DropShadow dropShadow (juce::Colours::black.withAlpha (alpha), juce::roundToInt ((float) shadow["blur"] * scale), {});
        // 80 pixels of padding on each side give the blur room to spread beyond the silhouette.
        juce::Image shadowImage (juce::Image::ARGB, size.getWidth() + 160, size.getHeight() + 160, true);

        {
            juce::Graphics sg (shadowImage);
            sg.setOrigin (80, 80);
            dropShadow.drawForImage (sg, silhouette);
        }

        // The padding is taken off in physical pixels before shrinking back to layout units, then
        // the result is moved to the element's position.
        g.drawImageTransformed (shadowImage, juce::AffineTransform::translation (-80.0f, -80.0f)
                                                 .scaled (1.0f / scale)
                                                 .translated (bounds.getPosition()));
    }

    void collectKeys (const juce::var& keyboard, juce::Point<float> origin)
    {
        // Kept as the top edge of the keyboard, which handles and the anchor are placed against.
        keyboardOrigin = origin;

        for (const auto& child : *keyboard["children"].getArray())
        {
            const auto note = PluginEditor::nameToMidi (child["name"].toString());

            // Children whose names do not map to a note are not keys and are skipped.
            if (note < 0)
                continue;

            const auto& text = child["text"];
            keys.push_back (Key { note, isBlackKey (note), boundsOf (child, origin),
                                  child["textContent"].toString(), (float) text["width"] });
        }

        std::stable_sort (keys.begin(), keys.end(), [] (const Key& a, const Key& b) {
            // White keys come first and each colour runs in ascending pitch; stable_sort keeps
            // duplicates in layout order, and keyFor returns the first match.
            return a.isBlack != b.isBlack ? ! a.isBlack : a.note < b.note;
        });
    }

    const Key* keyFor (int note) const
    {
        for (const auto& key : keys)
            if (key.note == note)
                return &key;

        return nullptr;
    }

    void paintKey (juce::Graphics& g, const Key& key)
    {
        static const char* spriteFiles[] = {
            "pno_key_playable_active_white.svg", "pno_key_playable_active_black.svg",
            "pno_key_playable_inactive_white.svg", "pno_key_playable_inactive_black.svg",
            "pno_key_keysnap_active_white.svg", "pno_key_keysnap_active_black.svg",
            "pno_key_keysnap_inactive_white.svg", "pno_key_keysnap_inactive_black.svg"
        };

        const auto playable = key.note >= state.rangeStart && key.note <= state.rangeEnd;
        // Picks one of eight sprite files: unplayable adds 4, a pitch class off in the scale adds
        // 2, black adds 1, so a playable off-scale black key gives 3,
        // pno_key_playable_inactive_black.
        const auto pair = (playable ? 0 : 4) + (state.keyStates[(size_t) (key.note % 12)] ? 0 : 2) + (key.isBlack ? 1 : 0);

        // Loaded on first use and cached for this painter; an empty result is retried on the next
        // key.
        if (sprites[pair].empty())
            sprites[pair] = art.loadFrames (spriteFiles[pair], 2);

        // Each sprite needs two frames, normal and lit.
        if (sprites[pair].size() < 2)
            return;

        auto& sprite = *sprites[pair][state.litNotes.count (key.note) != 0 ? 1 : 0];
        sprite.drawWithin (g, key.bounds, juce::RectanglePlacement::stretchToFit, 1.0f);

        // The anchor tint appears only while at least one note is lit.
        if (key.note == state.anchorNote && ! state.litNotes.empty())
        {
            // The anchor tint covers exactly the sprite's opaque pixels, as the keyboard does.
            juce::Graphics::ScopedSaveState save (g);
            juce::Path outline = sprite.getOutlineAsPath();
            outline.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                        .getTransformToFit (sprite.getDrawableBounds(), key.bounds));
            g.reduceClipRegion (outline);
            g.setColour (juce::Colour (key.isBlack ? 0x7700ff00u : 0x5500ff00u));
            g.fillRect (key.bounds);
        }

        if (! key.isBlack && key.label.isNotEmpty())
        {
            auto font = art.font (10.406142f, 700);
            font.setExtraKerningFactor (0.08f);
            g.setFont (font);
            g.setColour (juce::Colours::black);
            g.drawText (key.label, juce::Rectangle<float> (key.bounds.getX() + 4.0f, key.bounds.getY() + 53.01889f, key.labelWidth, 14.0f),
                        juce::Justification::centredLeft, false);
        }
    }

    void paintKeyboard (juce::Graphics& g)
    {
        for (const auto& key : keys)
            if (! key.isBlack)
                paintKey (g, key);

        // Drawn after every white key and before any black key, so the shadow falls on the white
        // keys but not on the black ones.
        const juce::DropShadow blackKeyShadow (juce::Colour (0x59000000), 10, { 0, 4 });

        for (const auto& key : keys)
            if (key.isBlack)
                blackKeyShadow.drawForRectangle (g, key.bounds.toNearestInt());

        for (const auto& key : keys)
            if (key.isBlack)
                paintKey (g, key);

        const auto baseline = keyboardOrigin.y;
        auto handle = art.loadFrames ("handle.svg", 1);

        if (! handle.empty())
        {
            // Handles are centred on the left edge of the range's first key and the right edge of
            // its last, sitting just above the keyboard; a range note with no key gets no handle.
            if (const auto* start = keyFor (state.rangeStart))
                handle[0]->drawWithin (g, { (float) juce::roundToInt (start->bounds.getX()) - 7.0f, baseline - 19.0f, 14.0f, 19.0f },
                                       juce::RectanglePlacement::stretchToFit, 1.0f);

            if (const auto* end = keyFor (state.rangeEnd))
                handle[0]->drawWithin (g, { (float) juce::roundToInt (end->bounds.getRight()) - 7.0f, baseline - 19.0f, 14.0f, 19.0f },
                                       juce::RectanglePlacement::stretchToFit, 1.0f);
        }

        // The anchor and cursor are shown only while some note is lit.
        const auto* anchorKey = state.litNotes.empty() ? nullptr : keyFor (state.anchorNote);
        auto anchor = art.loadFrames ("anchor.svg", 1);

        if (anchorKey != nullptr && ! anchor.empty())
            anchor[0]->drawWithin (g, { anchorKey->bounds.getCentreX() - 7.0f, baseline - 9.5f - 7.0f, 14.0f, 14.0f },
                                   juce::RectanglePlacement::centred, 1.0f);

        if (const auto* cursorKey = state.litNotes.empty() ? nullptr : keyFor (state.cursorNote))
        {
            const juce::Point<float> centre (cursorKey->bounds.getCentreX(),
                                             cursorKey->bounds.getY() + (cursorKey->isBlack ? 0.7f : 0.8f) * cursorKey->bounds.getHeight());

            // Largest circle first, so each smaller one paints over the last.
            for (const auto& [diameter, colour] : { std::pair { 24.0f, 0x2664c8ffu }, { 16.0f, 0x4c64c8ffu }, { 13.0f, 0x99000000u }, { 9.0f, 0xff64c8ffu } })
            {
                g.setColour (juce::Colour (colour));
                g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
            }
        }

        if (anchorKey != nullptr && walkIndicators.contains ("walk_down") && walkIndicators.contains ("walk_up"))
        {
            const auto cx = anchorKey->bounds.getCentreX();

            for (const auto& [name, flash] : { std::pair { juce::String ("walk_down"), state.downFlash }, { juce::String ("walk_up"), state.upFlash } })
            {
                const auto& element = walkIndicators[name];
                const auto width = (float) element["width"];
                // walk_down sits left of the anchor centre and walk_up right of it, each 3 units
                // away, with x rounded to whole units.
                const auto x = name == "walk_down" ? (float) juce::roundToInt (cx - 3.0f) - width : (float) juce::roundToInt (cx + 3.0f);
                // Both take walk_down's y so they stay level.
                const juce::Rectangle<float> bounds (x, (float) walkIndicators["walk_down"]["y"], width, (float) element["height"]);
                auto frames = art.loadFrames (element["imgFile"].toString(), 3);

                if (! frames.empty())
                    frames[0]->draw (g, 1.0f, juce::AffineTransform::translation (bounds.getPosition()));

                if (flash > 0.0f)
                {
                    // The flash tint is a third of the flash value, capped at 1: upFlash 0.8 gives
                    // alpha 0.264.
                    g.setColour (juce::Colour (0xfff1ffcc).withAlpha (juce::jmin (1.0f, 0.33f * flash)));
                    g.fillRect (bounds);
                }
            }
        }
    }

    const ArtFolder& art;
    const PanelMock::State& state;
    std::vector<Key> keys;
    juce::Point<float> keyboardOrigin;
    juce::NamedValueSet walkIndicators;
    // One cached strip per sprite file, indexed as computed in paintKey.
    std::vector<std::unique_ptr<juce::Drawable>> sprites[8];
};
} // namespace

PanelMock::State PanelMock::playingState()
{
    State state;
    // Frame numbers are looked up by element name in paintPicture and clamped there.
    state.frames = { { "test_tone", 1 }, { "synth_lead_mode", 0 }, { "auto_walk", 1 }, { "speed_8th", 1 }, { "straight", 1 }, { "triplet", 4 }, { "mw_to_vel", 1 } };
    state.modWheel = 0.35f;
    state.pitchWheel = 64.0f / 127.0f;

    // Pitch classes of C major; the range stays at its default 48 to 95.
    for (auto pitchClass : { 0, 2, 4, 5, 7, 9, 11 })
        state.keyStates[(size_t) pitchClass] = true;

    state.litNotes = { 60, 64 };
    state.anchorNote = 60;
    state.cursorNote = 64;
    state.upFlash = 0.8f;
    return state;
}

PanelMock::State PanelMock::alternateState()
{
    State state;
    state.frames = { { "test_tone", 0 }, { "synth_lead_mode", 1 }, { "auto_walk", 0 }, { "speed_whole", 1 }, { "speed_16th", 4 }, { "triplet", 1 }, { "dotted", 2 }, { "mw_to_vel", 0 }, { "transpose_inc", 2 }, { "transpose_dec", 1 } };
    state.modWheel = 1.0f;
    state.pitchWheel = 0.0f;

    // Pitch classes of D major.
    for (auto pitchClass : { 2, 4, 6, 7, 9, 11, 1 })
        state.keyStates[(size_t) pitchClass] = true;

    state.rangeStart = 41;
    state.rangeEnd = 88;
    // Note 30 lies below the range 41 to 88, so its key, if the layout has one, uses a keysnap
    // sprite.
    state.litNotes = { 30, 74, 69 };
    state.anchorNote = 74;
    state.cursorNote = 69;
    state.downFlash = 1.0f;
    state.transposeText = "-12";
    return state;
}

juce::Image PanelMock::render (const ArtFolder& art, const State& state, int width)
{
    const auto layout = juce::JSON::parse (art.loadText ("figma-elements.json"));
    // A missing or non-JSON file gives a layout with no width or height; jmax keeps the divisor at
    // 1, and the isArray check below then skips painting.
    const auto designWidth = juce::jmax (1, (int) layout["width"]);
    const auto designHeight = juce::jmax (1, (int) layout["height"]);
    // For example a width of 1200 over an 800-unit layout gives 1.5, and the image height is the
    // layout height times 1.5, rounded.
    const auto scale = (float) width / (float) designWidth;

    juce::Image image (juce::Image::ARGB, width, juce::roundToInt ((float) designHeight * scale), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff1a1a2e));
    // Everything the painter draws after this is in layout units.
    g.addTransform (juce::AffineTransform::scale (scale));

    if (layout["elements"].isArray())
        MockPainter (art, state).paint (g, layout);

    return image;
}
