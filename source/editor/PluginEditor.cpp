/*
 * Shows the loaded layout scaled to the window, keeps its elements in step with the processor, and
 * writes the user's gestures back into the processor. The constructor loads the layout through the
 * given function; on success it adds the layout's root, wires element callbacks to processor
 * fields and parameters, and builds the extra components (keyboard, glow, version label) inside
 * the layout's own parents. A 33 ms timer calls updateDisplays, which compares each processor
 * value with the last one shown (the last* fields, shown, shownTranspose, shownGlowAlpha) and
 * touches an element only when it differs. When the layout fails to load, the renderer is dropped
 * and the editor paints just its background, while the timer still runs and returns early.
 */
#include "PluginEditor.h"

#include "widgets/DropdownMenu.h"

#include <algorithm>
#include <cstring>

namespace
{
const juce::Colour backgroundColour { 0xff1a1a2e };
const juce::Colour highlightColour { 0xfff1ffcc };

// At 33 ms the refresh runs about 30 times a second, so tick counts below read roughly as
// thirtieths of a second.
constexpr int refreshIntervalMs = 33;

// The keyboard reaches past the layout's keys by this much on either side, for the outer
// halves of the range handles, and this much above them, for the handles and the anchor marker.
constexpr int keyboardSideMargin = 8;
// Both margins are also subtracted from the template's bounds when the keyboard is placed and
// added to each key's bounds, so the two must stay in step.
constexpr int keyboardHandleRoom = 42;

// The mask is padded by this much on every side so the 20-pixel blur has room to fade out before
// the image edge instead of being clipped.
constexpr int glowMargin = 40;
constexpr int glowBlurRadius = 20;
// The level is multiplied by this once per tick: after k ticks it is 0.85^k, which first drops
// below 0.01 at k = 29, about a second at 33 ms.
constexpr float glowDecayPerTick = 0.85f;

// 30 ticks at 33 ms keeps the version text up for about one second after the title is pressed.
constexpr int versionTextTicks = 30;
// The transpose is clamped to two octaves either way by setTranspose.
constexpr int lowestTranspose = -24;
constexpr int highestTranspose = 24;

/** The walk indicator's overlay for a flash level: the highlight at a third of the flash. */
juce::Colour walkOverlayFor (float flash)
{
    // No flash, or a negative one, gives a fully transparent colour, which is what the indicators
    // compare against to skip repaints.
    if (flash <= 0.0f)
        return juce::Colour (0x00000000u);

    // A full flash of 1.0 gives alpha 0.33, which is a byte of 84; the 255 clamp only comes into
    // play for flashes of about 3 or more.
    const auto alpha = 0.33f * flash;
    return highlightColour.withAlpha ((juce::uint8) (alpha >= 1.0f ? 255 : juce::roundToInt (alpha * 255.0f)));
}
} // namespace

//==============================================================================
PluginEditor::GlowComponent::GlowComponent (juce::Image picture) : image (std::move (picture))
{
    // The glow reaches over the panel below the button; clicks must still get there.
    setInterceptsMouseClicks (false, false);
}

// An image that failed to build draws nothing rather than failing.
void PluginEditor::GlowComponent::paint (juce::Graphics& g)
{
    if (image.isValid())
        g.drawImageAt (image, 0, 0);
}

//==============================================================================
PluginEditor::PluginEditor (PluginProcessor& p)
    : PluginEditor (p, [] (FigmaRenderer& layout) { return layout.loadFromBinaryData(); })
{
}

// The layout loader is passed in so the loading step can be swapped; the one-argument constructor
// uses the bundled binary data.
PluginEditor::PluginEditor (PluginProcessor& p, const std::function<bool (FigmaRenderer&)>& loadLayout)
    : AudioProcessorEditor (p), processorRef (p)
{
    // Both registrations are undone in the destructor before the editor goes away.
    processorRef.addKeyStateListener (this);
    processorRef.addMidiLearnListener (this);

    sizeLimits.setSizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    // The constrainer takes width over height, the inverse of heightPerWidth, so resizing keeps
    // the layout's proportions.
    sizeLimits.setFixedAspectRatio ((double) (1.0f / heightPerWidth));
    setResizable (true, true);
    setConstrainer (&sizeLimits);
    setOpaque (true);

    // A width from a damaged settings file would open a window of any size, and make a picture
    // of the whole window at that size.
    const auto width = juce::jlimit (minimumWidth, maximumWidth, processorRef.userSettings.windowWidth);
    // setSize runs before the renderer exists, so the resized call it triggers finds no layout to
    // scale; the explicit resized below does that.
    setSize (width, juce::roundToInt ((float) width * heightPerWidth));

    renderer = std::make_unique<FigmaRenderer>();

    // Root is added before wiring because the wiring adds components to the layout's parents and
    // looks elements up by name; resized then applies the scale transform.
    if (loadLayout (*renderer))
    {
        addAndMakeVisible (renderer->rootComponent);
        wireControls();
        resized();
    }
    else
    {
        renderer.reset();
    }

    // The timer starts even without a layout; updateDisplays returns at once in that case.
    startTimer (refreshIntervalMs);
}

PluginEditor::~PluginEditor()
{
    // The timer stops first so no refresh runs while listeners and components are being torn down.
    stopTimer();
    processorRef.userSettings.save();
    processorRef.removeKeyStateListener (this);
    processorRef.removeMidiLearnListener (this);

    // The label, glow and keyboard sit inside components owned by the renderer, so they are freed
    // while those parents still exist, and the renderer last.
    versionLabel.reset();
    glow.reset();
    keyboard.reset();
    renderer.reset();
}

//==============================================================================
void PluginEditor::paint (juce::Graphics& g)
{
    // The editor is marked opaque, so it must cover its whole area; this also is all that shows
    // when no layout loaded.
    g.fillAll (backgroundColour);
}

void PluginEditor::resized()
{
    // The designWidth check keeps the scale from dividing by zero; for a 1200-pixel window over an
    // 800-pixel design the root is drawn at 1.5 times.
    if (renderer != nullptr && renderer->designWidth > 0)
    {
        renderer->rootComponent.setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) renderer->designWidth));
        renderer->rootComponent.setBounds (0, 0, renderer->designWidth, renderer->designHeight);
    }

    // The constructor's own sizing, and whatever the host does before the window shows, is not
    // the user's choice.
    if (hasTicked)
        processorRef.userSettings.windowWidth = getWidth();
}

// Sizes set before the first tick are not saved as the user's width; once this flag is set every
// resize is.
void PluginEditor::timerCallback()
{
    hasTicked = true;
    updateDisplays();
}

// Key states are polled by the timer in syncKeyboard, so this notification needs no work of its
// own.
void PluginEditor::keyStatesChanged()
{
}

void PluginEditor::midiLearnCompleted (int)
{
    // The menu reads the learned controller afresh whenever it opens.
}

//==============================================================================
FigmaElement* PluginEditor::findElement (const char* name) const
{
    // With no layout every lookup yields null, and the callers below skip null elements.
    return renderer != nullptr ? renderer->findElement (name) : nullptr;
}

// Accepts a lookup result directly, so a missing element is simply skipped.
void PluginEditor::setToggleState (FigmaElement* element, bool shouldBeOn)
{
    if (element == nullptr)
        return;

    element->isToggled = shouldBeOn;
    // The element's frame rule is applied again after the flag changes so its look follows the new
    // toggle state.
    element->applyFrameRule();
}

void PluginEditor::setParameter (juce::AudioParameterInt* parameter, int value)
{
    // Only a change is sent to the host; the integer is mapped to the parameter's 0 to 1 range by
    // the parameter itself.
    if (parameter != nullptr && parameter->get() != value)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value));
}

// Maps a key element's name to a MIDI note as semitone + 12 × octave + 24: "c4" gives 72 and
// "csharp2" gives 1 + 24 + 24 = 49. Matching is case sensitive.
int PluginEditor::nameToMidi (const juce::String& keyName)
{
    struct Prefix
    {
        const char* text;
        int semitone;
    };

    // Sharps first: "csharp2" also begins with "c".
    static constexpr Prefix prefixes[] {
        { "csharp", 1 },
        { "dsharp", 3 },
        { "fsharp", 6 },
        { "gsharp", 8 },
        { "asharp", 10 },
        { "c", 0 },
        { "d", 2 },
        { "e", 4 },
        { "f", 5 },
        { "g", 7 },
        { "a", 9 },
        { "b", 11 },
    };

    // Prefixes are tried in order; one whose remainder is not all digits falls through to the
    // next, so "csharp" with no octave is tried as "c" and then rejected.
    for (const auto& prefix : prefixes)
    {
        if (! keyName.startsWith (prefix.text))
            continue;

        const auto octave = keyName.substring ((int) std::strlen (prefix.text));

        // An empty remainder, as in a bare "a", is rejected so it does not read as octave 0.
        if (octave.isNotEmpty() && octave.containsOnly ("0123456789"))
            return prefix.semitone + 12 * octave.getIntValue() + 24;
    }

    // Names that are not keys give -1, which buildKeyboard uses to skip non-key children.
    return -1;
}

//==============================================================================
void PluginEditor::updateDisplays()
{
    if (renderer == nullptr)
        return;

    // The keyboard exists only when the layout had a "keyboard" element, and the walk indicators
    // are placed relative to it.
    if (keyboard != nullptr)
    {
        syncKeyboard();
        syncWalkIndicators();
    }

    updateWheels();

    const auto speed = processorRef.getAutoWalkSpeed();
    const auto unit = processorRef.getAutoWalkUnit();
    const bool autoWalk = processorRef.autoWalkEnabled;

    // Speed, unit and the auto walk are re-shown together because a button press in either group
    // can also switch the auto walk on.
    if (speed != lastSpeed || unit != lastUnit || autoWalk != lastAutoWalk)
    {
        lastSpeed = speed;
        lastUnit = unit;
        lastAutoWalk = autoWalk;
        setSpeedButtonStates (speed);
        setUnitButtonStates (unit);
        setToggleState (findElement ("auto_walk"), autoWalk);
    }

    if (const bool modWheelToVel = processorRef.modWheelToVel; modWheelToVel != lastModWheelToVel)
    {
        lastModWheelToVel = modWheelToVel;
        setToggleState (findElement ("mw_to_vel"), modWheelToVel);
    }

    updateTransposeDisplay();

    if (const bool testTone = processorRef.synthEnabled; testTone != lastTestTone)
    {
        lastTestTone = testTone;
        setToggleState (findElement ("test_tone"), testTone);
    }

    updateGlow();

    // The countdown only runs while the label exists and is above zero; reaching zero hides the
    // text again.
    if (versionLabelTicks > 0 && versionLabel != nullptr && --versionLabelTicks == 0)
        versionLabel->setAlpha (0.0f);

    // A release mode of 0 is shown as the lead toggle being on, matching what its callback writes
    // back.
    if (const auto lead = processorRef.releaseMode == 0; lead != lastSynthLeadMode)
    {
        lastSynthLeadMode = lead;
        setToggleState (findElement ("synth_lead_mode"), lead);
    }
}

void PluginEditor::updateWheels()
{
    // While the user holds a wheel, the polled value is not written into it, so the drag is not
    // fought; 0 to 127 maps onto the slider's 0 to 1.
    if (modWheel != nullptr && ! modWheel->isMouseButtonDown())
        modWheel->setValue (processorRef.modWheelValue * (1.0 / 127.0), juce::dontSendNotification);

    if (pitchWheel != nullptr && ! pitchWheel->isMouseButtonDown())
    {
        // The on-screen wheel springs back to the centre once the mouse lets go of it.
        if (processorRef.pitchWheelFromEditor)
        {
            // 8192 is the centre of the 14-bit pitch range; the flag set by the wheel's callback
            // marks that the last value came from the screen.
            processorRef.pitchWheelValue = 8192;
            processorRef.pitchWheelFromEditor = false;
        }

        // The 14-bit value 0 to 16383 maps onto 0 to 1, so the centre shows at about 0.5.
        pitchWheel->setValue (processorRef.pitchWheelValue * (1.0 / 16383.0), juce::dontSendNotification);
    }
}

void PluginEditor::updateGlow()
{
    if (glow == nullptr)
        return;

    if (processorRef.synthEnabled)
    {
        // A note of -1 leaves the glow decaying; a new non-negative note, or the same note after a
        // -1, lights it to full again.
        const int note = processorRef.displayNote;

        if (note >= 0 && note != lastGlowNote)
            glowLevel = 1.0f;

        lastGlowNote = note;
        // The level is decayed in the same tick it is lit, so a new note first shows at 0.85.
        glowLevel *= glowDecayPerTick;

        // Below 0.01 the level snaps to zero so the decay ends instead of shrinking for ever.
        if (glowLevel < 0.01f)
            glowLevel = 0.0f;
    }
    else
    {
        lastGlowNote = -1;
        glowLevel = 0.0f;
    }

    // The component keeps its alpha as a byte; a level that lands on the same byte shows nothing new.
    if (const auto alpha = juce::roundToInt (glowLevel * 255.0f); alpha != shownGlowAlpha)
    {
        // The byte is remembered so setAlpha and its repaint happen only when the shown alpha
        // actually changes.
        shownGlowAlpha = alpha;
        glow->setAlpha (glowLevel);
    }
}

void PluginEditor::setSpeedButtonStates (int speedIndex)
{
    // Radio-style: the button at the index is on and every other one off; an index outside the
    // group leaves all of them off.
    for (size_t i = 0; i < speedNames.size(); ++i)
        setToggleState (findElement (speedNames[i]), (int) i == speedIndex);
}

void PluginEditor::setUnitButtonStates (int unitIndex)
{
    for (size_t i = 0; i < unitNames.size(); ++i)
        setToggleState (findElement (unitNames[i]), (int) i == unitIndex);
}

void PluginEditor::updateTransposeDisplay()
{
    // The text is made only when the value moved: the refresh runs this every tick.
    const auto semitones = processorRef.getTranspose();

    // Without a readout element nothing is shown, and shownTranspose stays unset.
    if (transposeReadout == nullptr || semitones == shownTranspose)
        return;

    shownTranspose = semitones;
    // Positive values get an explicit sign: 3 shows as "+3", 0 as "0" and -5 as "-5".
    const auto text = semitones > 0 ? "+" + juce::String (semitones) : juce::String (semitones);

    // The comparison with the element's text also covers a text that matches even though
    // shownTranspose differs, such as the first call.
    if (text != transposeReadout->textContent)
    {
        transposeReadout->textContent = text;
        transposeReadout->repaint();
    }
}

//==============================================================================
void PluginEditor::syncKeyboard()
{
    // The twelve pitch-class states are copied out first so the comparison and the copy into the
    // keyboard see one consistent set.
    std::array<bool, 12> scale;

    for (size_t i = 0; i < scale.size(); ++i)
        scale[i] = processorRef.keyStates[i];

    if (scale != shown.keyStates)
    {
        shown.keyStates = scale;
        std::copy (scale.begin(), scale.end(), keyboard->keyStates);
        keyboard->repaint();
    }

    // The lit keys are read without a lock: the audio thread never waits for the window.
    activeKeysScratch.clear();
    // The scratch vector was reserved for every possible key in buildKeyboard, so clearing and
    // refilling it each tick does not allocate.
    processorRef.activeKeys.forEach ([this] (int key) { activeKeysScratch.push_back (key); });

    const int anchor = processorRef.anchorNote;
    const int stepKey = processorRef.stepKey;
    const int stepInterval = processorRef.stepInterval;

    // Any change among the lit keys, anchor or step sends all four together, since setActiveNotes
    // takes them as one call.
    if (activeKeysScratch != shown.activeKeys || anchor != shown.anchorNote || stepKey != shown.stepKey || stepInterval != shown.stepInterval)
    {
        shown.activeKeys = activeKeysScratch;
        shown.anchorNote = anchor;
        shown.stepKey = stepKey;
        shown.stepInterval = stepInterval;
        keyboard->setActiveNotes (activeKeysScratch, anchor, stepKey, stepInterval);
    }

    if (const int walkNote = processorRef.currentNote; walkNote != shown.cursorNote)
    {
        shown.cursorNote = walkNote;
        keyboard->setCursorNote (walkNote);
    }
}

void PluginEditor::syncWalkIndicators()
{
    if (walkDownIndicator == nullptr || walkUpIndicator == nullptr)
        return;

    const auto& keys = keyboard->keys;
    // The anchor is looked up among the keyboard's own keys, so an anchor note with no key on
    // screen hides the indicators.
    const auto anchorKey = std::find_if (keys.begin(), keys.end(), [this] (const PianoKeyboard::KeyInfo& key) { return key.note == keyboard->anchorNote; });
    const auto hasAnchor = keyboard->anchorNote >= 0 && ! keyboard->activeNotes.empty() && anchorKey != keys.end();
    // Key bounds are in the keyboard's coordinates; adding the keyboard's x gives the centre in
    // the coordinates the indicators share.
    const auto centre = hasAnchor ? (float) keyboard->getX() + anchorKey->bounds.getCentreX() : -1.0f;

    // A negative centre is the marker for no anchor, so both indicators are hidden until one
    // returns.
    if (centre < 0.0f)
    {
        walkDownIndicator->setVisible (false);
        walkUpIndicator->setVisible (false);
        return;
    }

    // The pair straddles the anchor key with a 6-pixel gap between them.
    const auto y = walkDownIndicator->roundedBounds.getY();
    // With the anchor centre at 100, the down indicator's right edge lands at 97 and the up
    // indicator's left edge at 103; their y stays where the layout put them.
    walkDownIndicator->setBounds (juce::roundToInt (centre - 3.0f) - walkDownIndicator->getWidth(), y, walkDownIndicator->getWidth(), walkDownIndicator->getHeight());
    walkUpIndicator->setBounds (juce::roundToInt (centre + 3.0f), y, walkUpIndicator->getWidth(), walkUpIndicator->getHeight());

    for (auto [indicator, flash] : { std::pair (walkDownIndicator, keyboard->downFlash), std::pair (walkUpIndicator, keyboard->upFlash) })
    {
        indicator->setVisible (true);

        // The overlay is stored and repainted only when the flash level yields a different colour.
        if (const auto overlay = walkOverlayFor (flash); overlay != indicator->overlayColour)
        {
            indicator->overlayColour = overlay;
            indicator->repaint();
        }
    }
}

//==============================================================================
template <size_t numButtons>
void PluginEditor::wireButtonGroup (std::array<FigmaElement*, numButtons>& buttons, const std::array<const char*, numButtons>& names,
                                    FigmaElement* autoWalk, juce::AudioParameterInt* parameter, int (PluginProcessor::*currentIndex)() const noexcept,
                                    bool& dragging, void (PluginEditor::*showIndex) (int))
{
    // The lambdas keep references to the member arrays and the drag flag, which live as long as
    // the editor; the flag is shared by the whole group so a drag begun on one button continues
    // across the others.
    for (size_t i = 0; i < numButtons; ++i)
    {
        // The array slot is filled even when the element is missing, leaving null there for the
        // drag search to skip.
        auto* button = buttons[i] = findElement (names[i]);

        if (button == nullptr)
            continue;

        // Each rate button is paired with the auto walk element for hovering.
        button->hoverPartner = autoWalk;

        // A rate is of use only to the auto walk, so choosing one switches it on.
        button->onMouseDown = [this, index = (int) i, parameter, &dragging, showIndex] (FigmaElement*, const juce::MouseEvent&) {
            processorRef.autoWalkEnabled = true;
            // The index is clamped to the group's size before it is written to the parameter.
            setParameter (parameter, juce::jlimit (0, (int) numButtons - 1, index));
            (this->*showIndex) (index);
            dragging = true;
        };

        // Dragging along the row chooses whichever button the pointer is over.
        button->onMouseDrag = [this, &buttons, parameter, currentIndex, &dragging, showIndex] (FigmaElement*, const juce::MouseEvent& e) {
            if (! dragging)
                return;

            const auto pointer = e.getScreenPosition();

            // Buttons are hit-tested in screen coordinates, so the test holds under the root's
            // scale transform.
            for (size_t target = 0; target < numButtons; ++target)
            {
                if (buttons[target] != nullptr && buttons[target]->getScreenBounds().contains (pointer))
                {
                    // The parameter is written only when the pointer moves onto a different button
                    // than the current one.
                    if ((int) target != (processorRef.*currentIndex)())
                    {
                        setParameter (parameter, (int) target);
                        (this->*showIndex) ((int) target);
                    }

                    // The search stops at the first button under the pointer; a pointer over no
                    // button leaves the choice unchanged.
                    return;
                }
            }
        };

        // The element flips its own toggle on release; the group shows the parameter again.
        button->onClick = [this, currentIndex, &dragging, showIndex] (FigmaElement*, const juce::MouseEvent&) {
            // Ending the drag and re-showing the parameter undoes the toggle the element flipped
            // on its own release.
            dragging = false;
            (this->*showIndex) ((processorRef.*currentIndex)());
        };
    }

    (this->*showIndex) ((processorRef.*currentIndex)());
}

// The keyboard is built last, after the transpose and wheel wiring.
void PluginEditor::wireControls()
{
    wireTitle();
    wireTestTone();

    if (auto* lead = findElement ("synth_lead_mode"))
    {
        setToggleState (lead, processorRef.releaseMode == 0);
        // The toggle state is written back as a release mode: on means 0, off means 1.
        lead->onValueChange = [this] (FigmaElement* element, float) { processorRef.releaseMode = element->isToggled ? 0 : 1; };
    }

    auto* autoWalk = findElement ("auto_walk");
    setToggleState (autoWalk, processorRef.autoWalkEnabled);

    if (autoWalk != nullptr)
        autoWalk->onValueChange = [this] (FigmaElement* element, float) { processorRef.autoWalkEnabled = element->isToggled; };

    // The speed and unit groups share one wiring routine; each passes its own parameter, getter,
    // drag flag and display method.
    wireButtonGroup (speedButtons, speedNames, autoWalk, processorRef.autoWalkSpeedParam, &PluginProcessor::getAutoWalkSpeed, speedDragging, &PluginEditor::setSpeedButtonStates);
    wireButtonGroup (unitButtons, unitNames, autoWalk, processorRef.autoWalkUnitParam, &PluginProcessor::getAutoWalkUnit, unitDragging, &PluginEditor::setUnitButtonStates);

    if (auto* velocity = findElement ("mw_to_vel"))
    {
        velocity->hoverPartner = autoWalk;
        setToggleState (velocity, processorRef.modWheelToVel);
        // Switching the mod wheel to velocity also turns the auto walk on.
        velocity->onValueChange = [this] (FigmaElement* element, float) {
            // The mod wheel only sets the velocity of the auto walk's notes.
            processorRef.autoWalkEnabled = true;
            processorRef.modWheelToVel = element->isToggled;
        };
    }

    wireTranspose();
    wireWheels();
    buildKeyboard();
}

void PluginEditor::wireTitle()
{
    auto* title = findElement ("title");

    if (title == nullptr)
        return;

    versionLabel = std::make_unique<juce::Label>();
    versionLabel->setText ("v" JucePlugin_VersionString, juce::dontSendNotification);
    // The label uses the layout's DM Sans at weight 400, 14 points, without extra letter spacing.
    versionLabel->setFont (FigmaElement::makeFont (renderer->getTypeface ("DM Sans", 400), 14.0f, 0.0f));
    versionLabel->setColour (juce::Label::textColourId, highlightColour);
    versionLabel->setJustificationType (juce::Justification::bottomLeft);
    // The label sits 4 pixels to the right of the title, bottom-aligned with it, in the title's
    // parent's coordinates.
    versionLabel->setBounds (title->getRight() + 4, title->getBottom() - 18, 60, 18);
    // Hidden until the title is pressed; the tick countdown in updateDisplays hides it again.
    versionLabel->setAlpha (0.0f);

    if (auto* parent = title->getParentComponent())
        parent->addAndMakeVisible (*versionLabel);

    // The title takes clicks itself but not its children, so a press anywhere on it lands in this
    // handler.
    title->setInterceptsMouseClicks (true, false);
    title->onMouseDown = [this] (FigmaElement*, const juce::MouseEvent&) {
        versionLabel->setAlpha (1.0f);
        // Each press restarts the countdown from 30 ticks.
        versionLabelTicks = versionTextTicks;
    };
}

void PluginEditor::wireTestTone()
{
    auto* testTone = findElement ("test_tone");

    if (testTone == nullptr)
        return;

    // An Audio Unit MIDI effect has no audio path, so there is no tone to switch.
    if (processorRef.wrapperType == juce::AudioProcessor::wrapperType_AudioUnit && processorRef.isMidiEffect())
    {
        testTone->setVisible (false);
        return;
    }

    testTone->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setToggleState (testTone, processorRef.synthEnabled);

    testTone->onValueChange = [this] (FigmaElement* element, float) {
        const auto on = element->isToggled;
        processorRef.synthEnabled = on;
        // Along with the session flag, the choice is saved to the user settings at once, so it
        // survives a host that never closes the editor.
        processorRef.synthEnabledFromSession = true;
        processorRef.userSettings.synthEnabled = on;
        processorRef.userSettings.save();
    };

    buildGlow (*testTone);
}

void PluginEditor::buildGlow (FigmaElement& testTone)
{
    const auto w = testTone.roundedBounds.getWidth();
    const auto h = testTone.roundedBounds.getHeight();

    // A soft halo of the button's shape: its pill, blurred, in the highlight colour.
    juce::Image mask (juce::Image::SingleChannel, w + 2 * glowMargin, h + 2 * glowMargin, true);

    {
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);
        // The corner radius is half the height, giving fully rounded ends.
        g.fillRoundedRectangle (juce::Rectangle<int> (glowMargin, glowMargin, w, h).toFloat(), (float) h / 2.0f);
    }

    // The blur runs on the single-channel mask before it is coloured, so only alpha is blurred.
    FigmaElement::applySingleChannelBoxBlur (mask, glowBlurRadius);

    juce::Image picture (juce::Image::ARGB, mask.getWidth(), mask.getHeight(), true);

    {
        juce::Graphics g (picture);
        g.setColour (highlightColour);
        // Drawing with the alpha filled from the current brush paints the mask's shape in the
        // highlight colour.
        g.drawImageAt (mask, 0, 0, true);
    }

    glow = std::make_unique<GlowComponent> (picture);
    // The glow is offset by the margin on both axes so the unblurred pill lines up with the
    // button.
    glow->setBounds (testTone.getX() - glowMargin, testTone.getY() - glowMargin, mask.getWidth(), mask.getHeight());
    glow->setAlpha (0.0f);

    if (auto* parent = testTone.getParentComponent())
    {
        parent->addAndMakeVisible (*glow);
        // Placed behind the button so the button is drawn on top of its own halo.
        glow->toBehind (&testTone);
    }
}

void PluginEditor::wireTranspose()
{
    auto* panel = findElement ("transpose");

    // Kept, like the wheels, so the refresh never looks an element up by name.
    transposeReadout = findElement ("transpose_slider");

    if (auto* readout = transposeReadout)
    {
        readout->setInterceptsMouseClicks (true, false);
        readout->hoverPartner = panel;
        readout->setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
        updateTransposeDisplay();

        readout->onMouseDown = [this] (FigmaElement* element, const juce::MouseEvent& e) {
            // A popup click opens the learn menu, a command-click resets to 0, and any other press
            // starts a drag from the current value.
            if (e.mods.isPopupMenu())
            {
                showMidiLearnMenu (*element);
            }
            else if (e.mods.isCommandDown())
            {
                setTranspose (0);
            }
            else
            {
                transposeDragging = true;
                transposeDragStartY = e.y;
                transposeDragStartValue = processorRef.getTranspose();
            }
        };

        // Upwards raises the value: a semitone per 10 pixels, per 40 with Shift for fine steps.
        readout->onMouseDrag = [this] (FigmaElement*, const juce::MouseEvent& e) {
            if (transposeDragging)
                setTranspose (transposeDragStartValue + (transposeDragStartY - e.y) / (e.mods.isShiftDown() ? 40 : 10));
        };

        // The release ends the drag; further drag events are then ignored.
        readout->onClick = [this] (FigmaElement*, const juce::MouseEvent&) { transposeDragging = false; };
        readout->onDoubleClick = [this] (FigmaElement*, const juce::MouseEvent&) { setTranspose (0); };
    }

    for (const auto& [name, step] : { std::pair ("transpose_inc", 1), std::pair ("transpose_dec", -1) })
    {
        if (auto* button = findElement (name))
        {
            // Momentary buttons act on each press without keeping a toggled state.
            button->isMomentary = true;
            button->hoverPartner = panel;
            // A structured binding cannot be captured directly in C++17, so the step is copied
            // into the lambda by name.
            button->onValueChange = [this, step = step] (FigmaElement*, float) { setTranspose (processorRef.getTranspose() + step); };
        }
    }
}

void PluginEditor::setTranspose (int semitones)
{
    // Values past ±24 are clamped before reaching the parameter, and the readout is refreshed at
    // once instead of waiting for the next tick.
    setParameter (processorRef.transposeParam, juce::jlimit (lowestTranspose, highestTranspose, semitones));
    updateTransposeDisplay();
}

void PluginEditor::showMidiLearnMenu (FigmaElement& readout)
{
    // The choice acts on the state the menu showed, whatever happens while it is open.
    const bool learning = processorRef.midiLearnArmed;
    const int controller = processorRef.transposeMidiCC;

    // Item 1 toggles learning; item 2, clearing the learned controller, is added only when one is
    // set.
    std::vector<DropdownMenu::Item> items (1);
    items[0].id = 1;
    items[0].text = learning ? "Cancel MIDI Learn" : "MIDI Learn";

    if (controller >= 0)
    {
        items.emplace_back();
        items[1].id = 2;
        items[1].text = "Clear MIDI CC " + juce::String (controller);
    }

    // The menu frees itself when it closes, and with the window if that closes first.
    auto* menu = new DropdownMenu();
    // The callback captures the processor rather than the editor, so it does not need the editor
    // to still exist.
    menu->onSelect = [&processor = processorRef, learning] (int id, bool) {
        if (id == 1)
            processor.midiLearnArmed = ! learning;
        else if (id == 2)
            processor.transposeMidiCC = -1;
    };

    // The menu is given the editor's current scale, window width over design width, so it is sized
    // to match the layout.
    menu->showAt (readout.getScreenBounds().getBottomLeft(), items, (float) getWidth() / (float) renderer->designWidth, false, this);
}

void PluginEditor::wireWheels()
{
    modWheel = renderer->getSlider ("modwheel");
    pitchWheel = renderer->getSlider ("pitchwheel");

    if (modWheel != nullptr)
        modWheel->onValueChange = [this] { processorRef.modWheelValue = juce::jlimit (0, 127, juce::roundToInt (modWheel->getValue() * 127.0)); };

    if (pitchWheel != nullptr)
    {
        pitchWheel->onValueChange = [this] {
            // The flag tells updateWheels to spring the wheel back to the centre once the mouse is
            // released.
            processorRef.pitchWheelValue = juce::jlimit (0, 16383, juce::roundToInt (pitchWheel->getValue() * 16383.0));
            processorRef.pitchWheelFromEditor = true;
        };
    }
}

//==============================================================================
void PluginEditor::buildKeyboard()
{
    if (auto* keysTemplate = findElement ("keyboard"))
    {
        keyboard = std::make_unique<PianoKeyboard>();

        std::vector<PianoKeyboard::KeyInfo> keys;

        for (auto* child : keysTemplate->getChildren())
        {
            auto* element = dynamic_cast<FigmaElement*> (child);
            // Children that are not layout elements, or whose names are not keys, are skipped.
            const auto note = element != nullptr ? nameToMidi (element->name) : -1;

            if (note < 0)
                continue;

            PianoKeyboard::KeyInfo key;
            key.note = note;
            // A key counts as black when its name contains "sharp", matching the prefixes in
            // nameToMidi.
            key.isBlack = element->name.contains ("sharp");
            key.label = element->textContent;
            // The keyboard sits left by the side margin and up by the handle room from the
            // template, so key bounds are shifted by the same amounts.
            key.bounds = element->layoutBounds.translated ((float) keyboardSideMargin, (float) keyboardHandleRoom);

            if (element->hasTextBounds)
            {
                key.hasLabel = true;
                key.fontSize = element->fontSize;
                key.labelBounds = element->textBounds.toFloat();
                key.labelColour = element->textColour;
                key.kerning = element->letterSpacing;
            }

            if (element->hasShadow)
            {
                key.hasShadow = true;
                key.shadow = element->shadow;
            }

            keys.push_back (std::move (key));
        }

        keyboard->setKeyLayout (std::move (keys));
        keyboard->loadImages (*renderer);
        keyboard->handleBaseline = keyboardHandleRoom;

        // From here on the keyboard owns the range: its handles write it into the engine.
        keyboard->rangeStart = processorRef.keySnapStart;
        keyboard->rangeEnd = processorRef.keySnapEnd;

        // The states go into both the keyboard and shown, so the first sync finds no change and
        // does not repaint.
        for (size_t i = 0; i < shown.keyStates.size(); ++i)
            keyboard->keyStates[i] = shown.keyStates[i] = processorRef.keyStates[i];

        keyboard->repaint();

        // Handle drags write the range straight into the processor fields.
        keyboard->onRangeChanged = [this] (int start, int end) {
            processorRef.keySnapStart = start;
            processorRef.keySnapEnd = end;
        };

        // A Shift chord on the screen adds its keys to the scale instead of replacing it.
        keyboard->onNoteOn = [this] (int note, float velocity, bool shift) {
            // The Shift flag is set before the note-on so the engine sees it with the chord;
            // releasing the chord clears it.
            processorRef.keySnapAdditive = shift;
            processorRef.keyboardState.noteOn (1, note, velocity);
        };

        keyboard->onNoteOff = [this] (int note) { processorRef.keyboardState.noteOff (1, note, 0.0f); };
        keyboard->onChordReleased = [this] { processorRef.keySnapAdditive = false; };

        const auto area = keysTemplate->getBounds();
        keyboard->setBounds (area.getX() - keyboardSideMargin, area.getY() - keyboardHandleRoom,
                             area.getWidth() + 2 * keyboardSideMargin, area.getHeight() + keyboardHandleRoom);
        renderer->rootComponent.addAndMakeVisible (*keyboard);

        // The keyboard is sent behind the mod wheel only when both share the root as parent, so
        // the wheel stays drawn over any overlap.
        if (auto* modWheelElement = findElement ("modwheel"); modWheelElement != nullptr && modWheelElement->getParentComponent() == &renderer->rootComponent)
            keyboard->toBehind (modWheelElement);

        // The template is hidden because the keyboard component now draws its keys.
        keysTemplate->setVisible (false);

        // Room for every key there can be, so that copying the lit keys never allocates.
        activeKeysScratch.reserve ((size_t) (KeySet::highestKey - KeySet::lowestKey + 1));
        shown.activeKeys.reserve (activeKeysScratch.capacity());
    }

    // The indicators start hidden; syncWalkIndicators shows and places them once an anchor key is
    // found.
    walkDownIndicator = findElement ("walk_down");
    walkUpIndicator = findElement ("walk_up");

    for (auto* indicator : { walkDownIndicator, walkUpIndicator })
        if (indicator != nullptr)
            indicator->setVisible (false);
}
