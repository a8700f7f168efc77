/*
 * Turns incoming notes into a walk along a scale of twelve pitch classes: the first held key plays
 * its note snapped to the scale and becomes the anchor, and each further key moves the sounding
 * note by as many scale steps as it lies from the anchor. processBlock runs its stages in a fixed
 * order, from a postponed key-state notice and the transport through the on-screen keyboard, owed
 * note-offs, controllers and notes to the auto walk's ticks, gathering all output in blockOutput
 * and swapping it into the host's buffer at the end. Keys outside the playable range set the scale
 * instead of playing. The auto walk repeats or keeps stepping the note on the host's beat grid or
 * a free-running clock, steered by the held keys and the wheels, and a switchable sine test tone
 * follows the notes the engine starts and ends.
 */
#include "PluginProcessor.h"

#include "editor/PluginEditor.h"

#include "MidiEventView.h"
#include "SavedState.h"
#include "SineSound.h"
#include "SineVoice.h"
#include "SteppedIntParameter.h"

#include <cmath>

namespace
{
// The test tone's voice count, and so how many of its notes can sound together.
constexpr int numTestToneVoices = 16;
// Every test-tone note goes to this channel, whichever channel the MIDI note itself goes out on.
constexpr int testToneChannel = 1;
// Standard MIDI controller numbers: 64 the sustain pedal, 1 the mod wheel.
constexpr int sustainPedal = 64;
constexpr int modWheel = 1;

const juce::StringArray speedNames { "Whole", "Half", "Quarter", "8th", "16th", "32nd" };
const juce::StringArray unitNames { "Straight", "Dotted", "Triplet" };

// Example: note -1 gives ((-1 % 12) + 12) % 12 = 11, where -1 % 12 alone is -1 in C++; negative
// keys come from a negative transpose.
int pitchClass (int note) noexcept
{
    return ((note % 12) + 12) % 12;
}

juce::String transposeToText (int value, int)
{
    // Example: 5 shows as "+5", 0 as "0" and -12 as "-12", the form textToTranspose reads back.
    return value > 0 ? "+" + juce::String (value) : juce::String (value);
}

int textToTranspose (const juce::String& text)
{
    // Example: " +7 " trims to "7" and reads 7, "-3" reads -3, and text with no number reads 0.
    return text.trim().trimCharactersAtStart ("+").getIntValue();
}

juce::String nameOrNumber (const juce::StringArray& names, int value)
{
    // A value outside the list shows as its number, so an out-of-range value never prints an empty
    // name.
    return juce::isPositiveAndBelow (value, names.size()) ? names[value] : juce::String (value);
}

int nameToIndex (const juce::StringArray& names, const juce::String& text)
{
    // Names match ignoring case; anything else is read as a number, so "quarter" and "2" both give
    // 2.
    const auto index = names.indexOf (text.trim(), true);
    return index >= 0 ? index : text.getIntValue();
}

/** The first byte of a channel message, for a channel 1 … 16 (others are clamped into it). */
juce::uint8 statusByte (int type, int channel) noexcept
{
    // Example: type 0x90 on channel 1 gives 0x90, on channel 16 gives 0x9F, and channels 0 and 20
    // clamp to 0x90 and 0x9F.
    return (juce::uint8) (type | juce::jlimit (0, 15, channel - 1));
}

int clampToNote (int value) noexcept
{
    return juce::jlimit (0, 127, value);
}

} // namespace

//==============================================================================
PluginProcessor::PluginProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), false)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Parameters", createParameterLayout()),
      blockOutput (out),
      savedState (parameters)
{
    // The scale starts as C major and every pitch class's key-snap velocity as 64.
    static constexpr bool cMajor[12] { true, false, true, false, true, true, false, true, false, true, false, true };

    for (size_t i = 0; i < keyStates.size(); ++i)
    {
        keyStates[i] = cMajor[i];
        keySnapVelocity[i] = 64;
    }

    // handleEvents caps the press order at maxHeldKeyOrder, so with this room reserved its
    // push_back never reallocates on the audio thread.
    heldKeyOrder.reserve ((size_t) maxHeldKeyOrder);

    // The keyboard state's note calls reach this processor; the destructor unregisters before the
    // members go.
    keyboardState.addListener (this);

    synth.addSound (new SineSound());

    for (int i = 0; i < numTestToneVoices; ++i)
        synth.addVoice (new SineVoice());

    // Any of these casts may give nullptr; the getters and setParameterIfChanged then fall back to
    // the layout's defaults or do nothing.
    transposeParam = dynamic_cast<juce::AudioParameterInt*> (parameters.getParameter ("transpose"));
    autoWalkSpeedParam = dynamic_cast<juce::AudioParameterInt*> (parameters.getParameter ("autoWalkSpeed"));
    autoWalkUnitParam = dynamic_cast<juce::AudioParameterInt*> (parameters.getParameter ("autoWalkUnit"));

    // The weak reference that a learned controller's notification carries is made on the audio
    // thread; creating its shared holder here keeps that from allocating or racing later.
    juce::WeakReference<PluginProcessor> { this };

    // The test tone's switch starts from the machine's settings; a session that stores its own
    // value overrides it in setStateInformation.
    userSettings.file = UserSettings::getDefaultFile();
    userSettings.load();
    synthEnabled = userSettings.synthEnabled.load();
}

PluginProcessor::~PluginProcessor()
{
    keyboardState.removeListener (this);
    // Invalidates weak references, so a MIDI-learn notice still queued on the message thread finds
    // no processor and does nothing.
    masterReference.clear();
}

juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Transpose in semitones, -24 … 24, starting at 0.
    layout.add (std::make_unique<SteppedIntParameter> (
        juce::ParameterID { "transpose", 1 }, "Transpose", -24, 24, 0,
        juce::AudioParameterIntAttributes()
            .withLabel ("st")
            .withStringFromValueFunction (transposeToText)
            .withValueFromStringFunction (textToTranspose)));

    // Speed index 0 … 5 from whole to 32nd, starting at 3, the 8th.
    layout.add (std::make_unique<SteppedIntParameter> (
        juce::ParameterID { "autoWalkSpeed", 1 }, "Auto Walk Speed", 0, 5, 3,
        juce::AudioParameterIntAttributes()
            .withStringFromValueFunction ([] (int value, int) { return nameOrNumber (speedNames, value); })
            .withValueFromStringFunction ([] (const juce::String& text) { return nameToIndex (speedNames, text); })));

    // Unit index 0 straight, 1 dotted, 2 triplet, starting at straight.
    layout.add (std::make_unique<SteppedIntParameter> (
        juce::ParameterID { "autoWalkUnit", 1 }, "Auto Walk Unit", 0, 2, 0,
        juce::AudioParameterIntAttributes()
            .withStringFromValueFunction ([] (int value, int) { return nameOrNumber (unitNames, value); })
            .withValueFromStringFunction ([] (const juce::String& text) { return nameToIndex (unitNames, text); })));

    return layout;
}

//==============================================================================
void PluginProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    synth.setCurrentPlaybackSampleRate (sampleRate);
    // Example: at 48 kHz this is 96 samples, the gap endNoteAfterOverlap leaves between a new note
    // and the old one's end; never less than 1.
    overlapSamples = juce::jmax (1, juce::roundToInt (sampleRate * 0.002));

    // Room for a busy block's output up front, so the audio thread never grows it.
    out.ensureSize ((size_t) juce::jmax (16384, samplesPerBlock * 8));
    // The LV2 transport carry-forward starts afresh with the new rate and block size.
    transportFollower.reset();
}

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new PluginEditor (*this);
}

//==============================================================================
int PluginProcessor::getTranspose() const noexcept
{
    return transposeParam != nullptr ? transposeParam->get() : 0;
}

int PluginProcessor::getAutoWalkSpeed() const noexcept
{
    // Without the parameter each getter returns that parameter's default: transpose 0, speed 3,
    // unit 0.
    return autoWalkSpeedParam != nullptr ? autoWalkSpeedParam->get() : 3;
}

int PluginProcessor::getAutoWalkUnit() const noexcept
{
    return autoWalkUnitParam != nullptr ? autoWalkUnitParam->get() : 0;
}

double PluginProcessor::getAutoWalkRatePPQ (int speed, int unit) noexcept
{
    // Step lengths in quarter notes, whole (4) down to 32nd (0.125). Example: speed 3 dotted is
    // 0.5 × 1.5 = 0.75, speed 2 triplet is 1 × 2 / 3 ≈ 0.667, and any other unit keeps the base.
    static constexpr double basePPQ[] { 4.0, 2.0, 1.0, 0.5, 0.25, 0.125 };

    const auto base = basePPQ[juce::jlimit (0, 5, speed)];

    if (unit == 1)
        return base * 1.5;

    if (unit == 2)
        return base * 2.0 / 3.0;

    return base;
}

void PluginProcessor::setParameterIfChanged (juce::AudioParameterInt* parameter, int newValue)
{
    // Only a real change reaches the host, so a repeated controller value or an unchanged restored
    // value sends no notification.
    if (parameter != nullptr && parameter->get() != newValue)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) newValue));
}

//==============================================================================
bool PluginProcessor::isInScale (int note) const noexcept
{
    return keyStates[(size_t) pitchClass (note)].load (std::memory_order_relaxed);
}

bool PluginProcessor::isPlayable (int note) const noexcept
{
    // The playable range is inclusive at both ends; notes outside it belong to key snap.
    return note >= keySnapStart.load() && note <= keySnapEnd.load();
}

int PluginProcessor::snapToScale (int note) const noexcept
{
    // At each distance one semitone up is tried before one down, so ties go up. Example: in C
    // major, 61 tries 62 first and gets it. With no class in the scale, the clamped note comes
    // back unchanged.
    const auto n = clampToNote (note);

    if (isInScale (n))
        return n;

    for (int d = 1; d <= 11; ++d)
    {
        if (n + d <= 127 && isInScale (n + d))
            return n + d;

        if (n - d >= 0 && isInScale (n - d))
            return n - d;
    }

    return n;
}

int PluginProcessor::snapToScaleUnclamped (int note) const noexcept
{
    // The same search without clamping or range checks, for walk positions that a transpose pushes
    // outside 0 … 127.
    if (isInScale (note))
        return note;

    for (int d = 1; d <= 11; ++d)
    {
        if (isInScale (note + d))
            return note + d;

        if (isInScale (note - d))
            return note - d;
    }

    return note;
}

int PluginProcessor::walkScaleSteps (int position, int steps) const noexcept
{
    // Zero steps leaves the loop unrun and the position unchanged.
    const auto direction = steps > 0 ? 1 : -1;

    for (auto remaining = std::abs (steps); remaining > 0;)
    {
        position += direction;

        // With no pitch class in the scale the walk would never arrive; it stops where it
        // leaves the range that any transposed key can reach.
        if (position < walkGuardLow || position > walkGuardHigh)
            break;

        if (isInScale (position))
            --remaining;
    }

    return position;
}

//==============================================================================
void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    // Read once, so every stage of this block sees the same switch even if the editor flips it
    // mid-block.
    autoWalkOnThisBlock = autoWalkEnabled.load();
    // out is cleared here because the previous block's swap left the host's old input in it.
    out.clear();
    blockOutput.clear();

    // Comes first, so a scale change that found the listener lock taken last block is announced
    // before this block changes anything.
    deliverPostponedKeyStateChange();
    silenceTestToneWhenSwitchedOff();

    // Every note this block gives the test tone goes in under one hold of its lock.
    const TestToneSynthesiser::ScopedNoteLock testToneLock (synth, testToneWasOn);

    const auto position = readTransport (numSamples);
    resetOnTransposeOrTransportStart (position);
    // Merged into the host's buffer before any pass reads it, so on-screen notes go through the
    // same stages as incoming ones.
    mergeOnScreenKeyboard (midiMessages, numSamples);
    // Note-offs owed from the last block go out before this block's notes can start anything new.
    sendDeferredNoteOffs (numSamples);
    handleControllers (midiMessages);
    handleEvents (midiMessages, numSamples);
    runAutoWalk (position, numSamples);
    autoWalkClock.finishBlock();

    // write() fills out, and the swap after it hands that to the host in place of its input, which
    // becomes the buffer cleared at the next block's start.
    blockOutput.write();
    midiMessages.swapWith (out);

    // Output channels with no matching input carry no host audio, so they are silenced before the
    // tone is added.
    for (auto channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    renderTestTone (buffer);
}

void PluginProcessor::deliverPostponedKeyStateChange()
{
    // The flag is set when notifyKeyStatesChanged found the listener lock taken.
    if (keyStateChangePostponed)
        notifyKeyStatesChanged();
}

void PluginProcessor::silenceTestToneWhenSwitchedOff()
{
    // While the tone is off its voices hear no note-offs; any still sounding would hang on
    // and come back the moment it is switched on again.
    const auto testToneOn = synthEnabled.load();

    // Channel 0 reaches every channel, and without tail-off the voices stop at once.
    if (testToneWasOn && ! testToneOn)
        synth.allNotesOff (0, false);

    testToneWasOn = testToneOn;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> PluginProcessor::readTransport (int numSamples)
{
    juce::Optional<juce::AudioPlayHead::PositionInfo> position;

    if (auto* host = getPlayHead())
        position = host->getPosition();

    // LV2 hosts report the transport only when it changes; in between, carry it forward so the
    // engine sees what every other format reports for each block.
    if (wrapperType == wrapperType_LV2)
        position = transportFollower.follow (position, numSamples, getSampleRate());

    return position;
}

void PluginProcessor::resetOnTransposeOrTransportStart (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position)
{
    auto justStarted = false;

    // Without a play head the start of playback can't be seen, so only a transpose change resets.
    if (getPlayHead() != nullptr)
    {
        const auto isPlaying = position.hasValue() && position->getIsPlaying();
        justStarted = isPlaying && ! wasPlaying;
        wasPlaying = isPlaying;
    }

    const auto transpose = getTranspose();

    // A new transpose gives every held key another key number, so the held state no longer matches
    // and the engine starts over.
    if (transpose != lastTranspose)
    {
        lastTranspose = transpose;
        resetEngine();
    }
    else if (justStarted)
    {
        resetEngine();
    }
}

void PluginProcessor::resetEngine()
{
    // Kept before the fields are cleared, for the note-off and all-notes-off sent last.
    const auto rememberedNote = soundingNote;
    const auto rememberedChannel = soundingChannel;

    soundingNote = -1;
    soundingKey = -1;

    // Tail-off is allowed here, unlike when the tone is switched off.
    if (testToneWasOn)
        synth.allNotesOff (testToneChannel, true);

    forgetHeldKeys();
    keySnapHeld.clear();
    anchorKey = -1;
    anchorNote = -1;
    currentNote = -1;
    displayNote = -1;
    stepInterval = 0;
    stepKey = -1;

    // A legato note-off still owed may sit on another channel than the sounding note, where the
    // all-notes-off below would not reach it, so it goes out now rather than being dropped.
    for (int i = 0; i < numPendingNoteOffs; ++i)
        blockOutput.add (juce::MidiMessage::noteOff (pendingNoteOffs[(size_t) i].channel, pendingNoteOffs[(size_t) i].note, (juce::uint8) 0), 0);

    numPendingNoteOffs = 0;

    pedalDown = false;
    pedalHeldNote = -1;
    resetAutoWalk();
    // 8192 is the pitch wheel's centre, so the walk loses any bend.
    pitchWheelValue = 8192;

    if (rememberedNote >= 0)
        blockOutput.add (juce::MidiMessage::noteOff (rememberedChannel, rememberedNote, (juce::uint8) 0), 0);

    // Controller 123, all notes off, on the last note's channel after its own note-off, at the
    // block's first sample.
    addAllNotesOff (rememberedChannel, 0);
}

void PluginProcessor::forgetHeldKeys()
{
    heldKeys.clear();
    heldKeyOrder.clear();
    activeKeys.clear();
}

void PluginProcessor::mergeOnScreenKeyboard (juce::MidiBuffer& midiMessages, int numSamples)
{
    // An empty block has no place to put the queued notes; they wait for the next one.
    if (numSamples <= 0)
        return;

    // The flag is cleared before the pass, so a note queued during it marks the next block and
    // is taken then at the latest. With no events and nothing queued, the pass (and its lock)
    // would do nothing.
    if (! keyboardStateChanged.exchange (false) && midiMessages.isEmpty())
        return;

    // The true flag injects the keyboard state's queued notes into the host's buffer across the
    // whole block.
    keyboardState.processNextMidiBuffer (midiMessages, 0, numSamples, true);
}

void PluginProcessor::sendDeferredNoteOffs (int numSamples)
{
    for (int i = 0; i < numPendingNoteOffs; ++i)
    {
        const auto& pending = pendingNoteOffs[(size_t) i];
        // Example: an owed offset of 40 in a 32-sample block goes out at sample 31.
        addNoteOff (pending.channel, pending.note, juce::jmax (0, juce::jmin (numSamples - 1, pending.offset)));
    }

    numPendingNoteOffs = 0;
}

//==============================================================================
void PluginProcessor::handleControllers (const juce::MidiBuffer& midiMessages)
{
    for (const auto metadata : MidiEventView { midiMessages })
    {
        // Only complete control changes, status 0xB0 … 0xBF, are handled.
        if (metadata.numBytes < 3 || (metadata.data[0] & 0xf0) != 0xb0)
            continue;

        const int controller = metadata.data[1] & 0x7f;
        const int value = metadata.data[2] & 0x7f;

        // The first controller of any number after arming is learned, the arm clears in the same
        // step, and the check below already lets that same message move the transpose.
        if (midiLearnArmed.exchange (false))
        {
            transposeMidiCC = controller;
            postMidiLearnCompleted (controller);
        }

        // Maps 0 … 127 onto -24 … 24. Example: 0 gives -24; 64 gives 48 × 64 / 127 = 24 by integer
        // division, so 0; 127 gives 24.
        if (const auto learned = transposeMidiCC.load(); learned >= 0 && learned == controller && transposeParam != nullptr)
            setParameterIfChanged (transposeParam, juce::jmin (48 * value / 127, 48) - 24);

        // Only pressing the pedal depends on the setting: a pedal already holding the anchor
        // lets go of it when it comes up, even if the setting was switched off meanwhile.
        if (controller == sustainPedal)
        {
            // Values of 64 and above count as pressed.
            if (value >= 64)
            {
                if (pedalHoldsAnchor)
                    pedalDown = true;
            }
            else if (pedalDown)
            {
                pedalDown = false;

                if (pedalHeldNote >= 0)
                    releasePedal (metadata.samplePosition);
            }
        }

        // tick() uses this as the walk's velocity when modWheelToVel is set.
        if (controller == modWheel)
            modWheelValue = value;
    }
}

void PluginProcessor::handleEvents (const juce::MidiBuffer& midiMessages, int numSamples)
{
    // Read once, so every note of the block maps to keys with the same transpose.
    const auto transpose = getTranspose();

    for (const auto metadata : MidiEventView { midiMessages })
    {
        const auto* data = metadata.data;
        const auto sample = metadata.samplePosition;
        const auto status = data[0] & 0xf0;
        // A note-on of velocity 0 falls through to the release path below, as a note-off.
        if (status == 0x80 || status == 0x90)
        {
            // A note message cut short by the host has no velocity: it can only be dropped.
            if (metadata.numBytes < 3)
                continue;

            const int note = data[1] & 0x7f;
            const int velocity = data[2] & 0x7f;
            const int channel = (data[0] & 0x0f) + 1;
            // The key may lie outside 0 … 127; KeySet covers -128 … 255.
            const int key = note + transpose;

            if (status == 0x90 && velocity > 0)
            {
                // A key outside the range sets the scale instead of playing, and is not passed on.
                if (! isPlayable (note))
                {
                    pressKeySnapKey (note, velocity);
                    continue;
                }

                if (heldKeys.isEmpty())
                    pressAnchor (note, key, velocity, channel, sample);
                else
                    pressWalkKey (note, key, velocity, channel, sample, numSamples);

                heldKeys.insert (key);
                activeKeys.insert (key);

                // Dropping the oldest entry keeps the list within the room reserved in the
                // constructor.
                if (heldKeyOrder.size() >= (size_t) maxHeldKeyOrder)
                    heldKeyOrder.erase (heldKeyOrder.begin());

                heldKeyOrder.push_back (key);
                continue;
            }

            // The range may have moved while the key was down, even between two presses of it:
            // a key is released from whatever it was pressed as, and only a key held as neither
            // falls back to the range.
            const auto heldAsKeySnap = keySnapHeld.contains (note);
            const auto heldAsPlayable = heldKeys.contains (key);

            // Both branches may run, for a note held as a key-snap key and, after the range moved,
            // pressed again as a playable key.
            if (heldAsKeySnap || (! heldAsPlayable && ! isPlayable (note)))
                releaseKeySnapKey (note);

            if (heldAsPlayable || (! heldAsKeySnap && isPlayable (note)))
                releasePlayableKey (note, key, sample);

            continue;
        }

        const auto isPitchWheel = status == 0xe0 && metadata.numBytes >= 3;
        const auto isModWheel = status == 0xb0 && metadata.numBytes >= 3 && (data[1] & 0x7f) == modWheel;

        if (isPitchWheel)
        {
            // Example: data bytes 0 and 64 give 0 + 128 × 64 = 8192, the centre.
            pitchWheelValue = (data[1] & 0x7f) + 128 * (data[2] & 0x7f);
            pitchWheelFromEditor = false;
        }

        const auto walkRuns = autoWalkOnThisBlock
                              && (autoWalkState == AutoWalkState::repeating || autoWalkState == AutoWalkState::walking);

        // While the walk runs the wheels steer it, so they are not passed on as well.
        if (walkRuns && (isPitchWheel || isModWheel))
            continue;

        // Everything else goes out unchanged, including the controllers handled above, the sustain
        // pedal among them.
        blockOutput.add (data, metadata.numBytes, sample);
    }
}

//==============================================================================
void PluginProcessor::pressKeySnapKey (int note, int velocity)
{
    activeKeys.insert (note);

    // Example: with nothing held and key snap not additive, pressing an E outside the range makes
    // E the whole scale; further key-snap keys while it is held add to it.
    if (keySnapHeld.isEmpty() && ! keySnapAdditive)
        for (auto& state : keyStates)
            state = false;

    keyStates[(size_t) pitchClass (note)] = true;
    notifyKeyStatesChanged();

    keySnapHeld.insert (note);
    // The velocity is kept per pitch class and saved with the settings.
    keySnapVelocity[(size_t) pitchClass (note)] = velocity;
}

void PluginProcessor::releaseKeySnapKey (int note)
{
    keySnapHeld.erase (note);
    activeKeys.erase (note);
}

void PluginProcessor::pressAnchor (int note, int key, int velocity, int channel, int sample)
{
    anchorKey = key;
    anchorNote = note;
    // The walk keeps its position unclamped; only the note played is snapped into 0 … 127 when
    // that position falls outside. Example: transpose +24 on note 110 gives key 134, which plays
    // the note snapped from 127.
    walkPosition = snapToScaleUnclamped (key);

    const auto output = juce::isPositiveAndNotGreaterThan (walkPosition, 127) ? walkPosition : snapToScale (key);

    // Nothing should still sound when a new line begins; if something does, it ends here
    // instead of hanging on forever.
    releaseSoundingNote (sample);

    displayNote = output;
    currentNote = output;
    soundingNote = output;
    soundingChannel = channel;
    soundingKey = key;

    addNoteOn (channel, output, velocity, sample);

    // With the auto walk on, the anchor's note also starts the repeating clock from this sample.
    if (autoWalkOnThisBlock)
        startAutoWalkOnAnchor (velocity, channel, output, sample);
}

int PluginProcessor::countScaleSteps (int note, int key) const noexcept
{
    // The anchor in note terms: anchorKey minus this key's transpose.
    const auto anchor = anchorKey - (key - note);
    const auto snappedAnchor = snapToScale (anchor);
    const auto distance = note - snappedAnchor;

    auto steps = 0;

    if (distance != 0)
    {
        const auto direction = distance > 0 ? 1 : -1;
        auto count = 0;

        // Example: in C major with the anchor on 60 and note 64, k = 1 … 4 finds 62 and 64 in the
        // scale, so 2 steps; a key between two scale notes still counts 1.
        for (int k = 1; k <= std::abs (distance); ++k)
            if (isInScale (snappedAnchor + k * direction))
                ++count;

        steps = direction * juce::jmax (count, 1);
    }

    // The interval as played decides the direction, so that a key above the anchor never
    // walks down or stands still, and pressing the anchor again climbs one step.
    const auto interval = note - anchor;

    if (interval > 0 && steps <= 0)
        steps = 1;
    else if (interval < 0 && steps >= 0)
        steps = -1;
    else if (interval == 0 && steps == 0)
        steps = 1;

    return steps;
}

void PluginProcessor::pressWalkKey (int note, int key, int velocity, int channel, int sample, int numSamples)
{
    const auto steps = countScaleSteps (note, key);

    stepInterval = key - anchorKey;
    stepKey = key;

    // While the walk runs, the key only sets how many steps each tick takes; no note starts here.
    if (autoWalkOnThisBlock && (autoWalkState == AutoWalkState::repeating || autoWalkState == AutoWalkState::walking))
    {
        handAutoWalkWalkKey (steps, velocity, channel);
        return;
    }

    // Steps from where the walk stands, not from the anchor, so each press moves on from the last.
    walkPosition = walkScaleSteps (walkPosition, steps);

    auto output = currentNote.load();

    // A position outside 0 … 127 keeps the current note; only with none sounding is the position
    // snapped into range.
    if (juce::isPositiveAndNotGreaterThan (walkPosition, 127))
        output = walkPosition;
    else if (output < 0)
        output = snapToScale (walkPosition);

    const auto oldNote = soundingNote;
    const auto oldChannel = soundingChannel;

    displayNote = output;
    currentNote = output;
    soundingNote = output;
    soundingChannel = channel;
    soundingKey = key;

    if (oldNote >= 0)
    {
        // A repeated note ends at once, before its new note-on, since a late note-off would cut
        // off the new note.
        if (output != oldNote && overlapNotes)
            endNoteAfterOverlap (oldChannel, oldNote, sample, numSamples);
        else
            addNoteOff (oldChannel, oldNote, sample);
    }

    addNoteOn (channel, output, velocity, sample);

    // A manual step while the walk is armed or stopped sets it walking from this note.
    if (autoWalkOnThisBlock)
        continueAutoWalkAfterManualStep (steps, velocity, channel, output, sample);
}

void PluginProcessor::letGoOfKey (int key)
{
    // A key pressed twice without a release is listed twice in the press order; one release
    // takes its first entry.
    heldKeys.erase (key);
    activeKeys.erase (key);

    if (const auto it = std::find (heldKeyOrder.begin(), heldKeyOrder.end(), key); it != heldKeyOrder.end())
        heldKeyOrder.erase (it);
}

int PluginProcessor::oldestHeldKey() const noexcept
{
    for (auto key : heldKeyOrder)
        if (heldKeys.contains (key))
            return key;

    return -1;
}

int PluginProcessor::newestHeldKey() const noexcept
{
    for (auto it = heldKeyOrder.rbegin(); it != heldKeyOrder.rend(); ++it)
        if (heldKeys.contains (*it))
            return *it;

    return -1;
}

void PluginProcessor::releasePlayableKey (int note, int key, int sample)
{
    // While the pedal holds the anchor, its release is only remembered; the key stays held until
    // the pedal comes up.
    if (pedalHoldsAnchor && pedalDown && key == anchorKey)
    {
        pedalHeldNote = note;
        return;
    }

    // Worked out from the pair rather than read again, so the key and note stay consistent.
    const auto transpose = key - note;

    letGoOfKey (key);

    const auto keysLeft = heldKeys.size();

    // With no key left down nothing may go on sounding, whichever key started the note.
    const auto release = keysLeft == 0 || (releaseMode != 0 && key == soundingKey);

    if (key == anchorKey && keysLeft > 0)
    {
        // The oldest key still held becomes the anchor, its note worked back through the same
        // transpose.
        anchorKey = oldestHeldKey();
        anchorNote = anchorKey - transpose;
    }

    if (key == stepKey)
    {
        stepInterval = 0;
        stepKey = -1;
    }

    // Clears entries that duplicate presses left behind.
    if (keysLeft == 0)
        heldKeyOrder.clear();

    // A running walk ends its note itself, in releaseAutoWalk.
    if (autoWalkOnThisBlock && autoWalkState != AutoWalkState::off)
        releaseAutoWalk (keysLeft, sample);
    else if (release)
        releaseSoundingNote (sample);

    if (keysLeft == 0)
    {
        displayNote = -1;
        currentNote = -1;
        soundingKey = -1;
        anchorKey = -1;
        anchorNote = -1;
    }
}

void PluginProcessor::releasePedal (int sample)
{
    const auto transpose = getTranspose();
    const auto key = pedalHeldNote + transpose;
    pedalHeldNote = -1;

    letGoOfKey (key);

    // The pedal hands the anchor to the key pressed last, the one the player is on now.
    if (! heldKeys.isEmpty())
    {
        anchorKey = newestHeldKey();
        anchorNote = anchorKey - transpose;
        return;
    }

    releaseSoundingNote (sample);
    forgetHeldKeys();
    anchorKey = -1;
    anchorNote = -1;
    currentNote = -1;
    displayNote = -1;
    stepKey = -1;
    stepInterval = 0;

    if (autoWalkOnThisBlock && autoWalkState != AutoWalkState::off)
        releaseAutoWalk (0, sample);
}

//==============================================================================
void PluginProcessor::resetAutoWalk()
{
    // Armed waits for the next anchor to start; off means the walk is switched off.
    autoWalkState = autoWalkOnThisBlock ? AutoWalkState::armed : AutoWalkState::off;
    autoWalkSteps = 0;
    autoWalkNote = -1;
    autoWalkClock.reset();
}

void PluginProcessor::startAutoWalkOnAnchor (int velocity, int channel, int note, int sample)
{
    autoWalkState = AutoWalkState::repeating;
    autoWalkSteps = 0;
    autoWalkVelocity = velocity;
    autoWalkNote = note;
    autoWalkNoteChannel = channel;
    autoWalkChannel = channel;
    restartTickCount (sample);
}

void PluginProcessor::restartTickCount (int sample)
{
    autoWalkClock.restart (sample);
}

void PluginProcessor::handAutoWalkWalkKey (int steps, int velocity, int channel)
{
    autoWalkState = AutoWalkState::walking;
    autoWalkSteps = steps;
    autoWalkVelocity = velocity;
    autoWalkChannel = channel;
}

void PluginProcessor::continueAutoWalkAfterManualStep (int steps, int velocity, int channel, int note, int sample)
{
    autoWalkState = AutoWalkState::walking;
    autoWalkSteps = steps;
    autoWalkVelocity = velocity;
    autoWalkChannel = channel;
    autoWalkNote = note;
    autoWalkNoteChannel = channel;
    restartTickCount (sample);
}

void PluginProcessor::releaseAutoWalk (int keysLeft, int sample)
{
    // The last key up ends the walk's note, centres the wheel and waits for the next anchor.
    if (keysLeft == 0)
    {
        autoWalkState = AutoWalkState::armed;
        autoWalkSteps = 0;
        autoWalkNote = -1;
        pitchWheelValue = 8192;
        releaseSoundingNote (sample);
        return;
    }

    // Down to one key, the walk goes back to repeating the note it is on.
    if (keysLeft == 1 && autoWalkState == AutoWalkState::walking)
    {
        autoWalkState = AutoWalkState::repeating;
        autoWalkSteps = 0;
    }
}

void PluginProcessor::runAutoWalk (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position, int numSamples)
{
    if (! autoWalkOnThisBlock)
    {
        // Switched off: the state and clock are dropped once, and nothing ticks.
        if (autoWalkState != AutoWalkState::off)
        {
            autoWalkState = AutoWalkState::off;
            autoWalkSteps = 0;
            autoWalkClock.reset();
        }

        return;
    }

    if (autoWalkState == AutoWalkState::off || autoWalkState == AutoWalkState::armed)
        return;

    // With no sample rate yet no tick can be placed.
    if (getSampleRate() <= 0.0)
        return;

    const auto stepPpq = getAutoWalkRatePPQ (getAutoWalkSpeed(), getAutoWalkUnit());
    // Beat-grid ticks need a playing transport with a position; anything else runs free at the
    // last tempo.
    const auto synced = position.hasValue() && position->getIsPlaying() && position->getPpqPosition().hasValue();
    const auto numTicks = synced ? autoWalkClock.computeSyncedTicks (*position->getPpqPosition(), position->getBpm(), stepPpq, getSampleRate(), numSamples)
                                 : autoWalkClock.computeFreeRunningTicks (stepPpq, getSampleRate(), numSamples);

    if (numTicks == 0)
        return;

    // Worked out once for all of this block's ticks.
    const auto stepsPerTick = getStepsPerTick();

    for (int i = 0; i < numTicks; ++i)
        tick (autoWalkClock.getTickOffset (i), stepsPerTick, numSamples);
}

int PluginProcessor::getStepsPerTick() const noexcept
{
    auto numInScale = 0;

    for (auto& state : keyStates)
        if (state.load (std::memory_order_relaxed))
            ++numInScale;

    // Example: with 7 classes and autoWalkSteps 0, the wheel at 16383 gives a bend of about
    // 0.99988, and 7 × 0.99988 rounds to 7 steps; centred it gives 0, so the walk repeats.
    const auto bend = (pitchWheelValue.load() - 8192) / 8192.0;

    // Fully up or down the wheel adds or removes one octave's worth of scale steps per tick.
    return (int) std::round (autoWalkSteps + juce::jmax (numInScale, 1) * bend);
}

void PluginProcessor::tick (int offset, int stepsPerTick, int numSamples)
{
    // If the scale changed since the last step, the walk first moves onto it.
    currentNote = snapToScale (currentNote);
    walkPosition = snapToScaleUnclamped (walkPosition);

    auto newNote = currentNote.load();

    // Zero steps repeat the current note.
    if (stepsPerTick != 0)
    {
        walkPosition = walkScaleSteps (walkPosition, stepsPerTick);

        // A position outside 0 … 127 leaves the note where it was while the position moves on.
        if (juce::isPositiveAndNotGreaterThan (walkPosition, 127))
            newNote = walkPosition;

        currentNote = newNote;
    }

    const auto previousNote = autoWalkNote;
    const auto previousChannel = autoWalkNoteChannel;
    // Legato only when the note changes; a repeat is ended first so a late note-off can't cut it.
    const auto legato = overlapNotes && newNote != previousNote;

    if (previousNote >= 0 && ! legato)
        addNoteOff (previousChannel, previousNote, offset);

    const auto modWheelVelocity = modWheelValue.load();
    // A mod wheel above 0 replaces the walk's velocity when that option is on; the clamp below
    // keeps every tick's note-on at 1 … 127, never velocity 0.
    const auto velocity = (modWheelToVel && modWheelVelocity > 0) ? modWheelVelocity : autoWalkVelocity;

    addNoteOn (autoWalkChannel, newNote, juce::jlimit (1, 127, velocity), offset);

    if (previousNote >= 0 && legato)
        endNoteAfterOverlap (previousChannel, previousNote, offset, numSamples);

    // The tick's note is the one sounding now, on the channel it was started on, so whatever
    // ends it later reaches it.
    autoWalkNote = newNote;
    autoWalkNoteChannel = autoWalkChannel;
    soundingNote = newNote;
    soundingChannel = autoWalkChannel;
    displayNote = newNote;
}

//==============================================================================
void PluginProcessor::addNoteOn (int channel, int note, int velocity, int sample)
{
    // The velocity goes through a byte before the clamp, and the note keeps only its low seven
    // bits.
    blockOutput.addThreeBytes (statusByte (0x90, channel), (juce::uint8) (note & 0x7f), (juce::uint8) juce::jlimit (0, 127, (int) (juce::uint8) velocity), sample);

    // The test tone hears every note on its own channel, at velocity / 127.
    if (testToneWasOn)
        synth.startNoteWhileLocked (testToneChannel, note & 0x7f, (float) velocity / 127.0f);
}

void PluginProcessor::addNoteOff (int channel, int note, int sample)
{
    blockOutput.addThreeBytes (statusByte (0x80, channel), (juce::uint8) (note & 0x7f), 0, sample);

    // The test tone's note is released with tail-off.
    if (testToneWasOn)
        synth.stopNoteWhileLocked (testToneChannel, note & 0x7f, 0.0f, true);
}

void PluginProcessor::addAllNotesOff (int channel, int sample)
{
    blockOutput.addThreeBytes (statusByte (0xb0, channel), 123, 0, sample);
}

void PluginProcessor::endNoteAfterOverlap (int channel, int note, int sample, int numSamples)
{
    // The old note ends a moment after the new one starts, so the line stays legato.
    const auto noteOffSample = sample + overlapSamples;

    // Example: at 48 kHz, 96 samples of overlap from sample 450 of a 512-sample block reach 546,
    // so the note-off waits for sample 34 of the next block.
    if (noteOffSample < numSamples)
    {
        addNoteOff (channel, note, noteOffSample);
        return;
    }

    // Should the queue ever fill, ending the note at once still beats losing its note-off.
    if (numPendingNoteOffs == maxDeferredNoteOffs)
    {
        addNoteOff (channel, note, sample);
        return;
    }

    // The offset is kept relative to the next block's start.
    pendingNoteOffs[(size_t) numPendingNoteOffs++] = { channel, note, noteOffSample - numSamples };
}

void PluginProcessor::releaseSoundingNote (int sample)
{
    // Nothing sounding means nothing to end.
    if (soundingNote < 0)
        return;

    addNoteOff (soundingChannel, soundingNote, sample);
    soundingNote = -1;
    soundingKey = -1;
}

//==============================================================================
void PluginProcessor::renderTestTone (juce::AudioBuffer<float>& buffer)
{
    if (! testToneWasOn)
        return;

    // An Audio Unit MIDI effect has no audio path to play into.
    if (wrapperType == wrapperType_AudioUnit && isMidiEffect())
        return;

    // A block with no samples or channels has nothing to render.
    if (buffer.getNumSamples() > 0 && buffer.getNumChannels() > 0)
        synth.renderNextBlock (buffer, noMidiForTestTone, 0, buffer.getNumSamples());
}

//==============================================================================
void PluginProcessor::addKeyStateListener (KeyStateListener* listener)
{
    // The editor's thread takes the lock fully; notifyKeyStatesChanged on the audio thread only
    // tries it.
    const std::lock_guard<std::mutex> lock (keyStateListenersLock);
    keyStateListeners.add (listener);
}

void PluginProcessor::removeKeyStateListener (KeyStateListener* listener)
{
    const std::lock_guard<std::mutex> lock (keyStateListenersLock);
    keyStateListeners.remove (listener);
}

void PluginProcessor::addMidiLearnListener (MidiLearnListener* listener)
{
    midiLearnListeners.add (listener);
}

void PluginProcessor::removeMidiLearnListener (MidiLearnListener* listener)
{
    midiLearnListeners.remove (listener);
}

void PluginProcessor::notifyKeyStatesChanged()
{
    // The audio thread never waits: if the lock is taken, the notice is marked postponed and
    // deliverPostponedKeyStateChange sends it at the next block.
    const std::unique_lock<std::mutex> lock (keyStateListenersLock, std::try_to_lock);

    if (! lock.owns_lock())
    {
        keyStateChangePostponed = true;
        return;
    }

    keyStateChangePostponed = false;
    keyStateListeners.call ([] (KeyStateListener& listener) { listener.keyStatesChanged(); });
}

void PluginProcessor::postMidiLearnCompleted (int controllerNumber)
{
    // Without a message manager there is no queue to post to; the learned controller is still
    // kept.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    // The processor may be gone when the message runs; the weak reference then yields nullptr.
    juce::MessageManager::callAsync ([weakThis = juce::WeakReference<PluginProcessor> { this }, controllerNumber] {
        if (auto* processor = weakThis.get())
            processor->midiLearnListeners.call ([controllerNumber] (MidiLearnListener& listener) { listener.midiLearnCompleted (controllerNumber); });
    });
}

//==============================================================================
SavedState::Settings PluginProcessor::getSettings() const
{
    SavedState::Settings settings;

    for (size_t i = 0; i < keyStates.size(); ++i)
    {
        settings.keyStates[i] = keyStates[i];
        settings.keySnapVelocity[i] = keySnapVelocity[i];
    }

    settings.keySnapStart = keySnapStart;
    settings.keySnapEnd = keySnapEnd;
    settings.releaseMode = releaseMode;
    settings.overlapNotes = overlapNotes;
    settings.pedalHoldsAnchor = pedalHoldsAnchor;
    settings.autoWalkEnabled = autoWalkEnabled;
    settings.modWheelToVel = modWheelToVel;

    // The switch is saved only when a session set it; otherwise it is left out and the machine's
    // setting applies on load.
    if (synthEnabledFromSession)
        settings.synthEnabled = synthEnabled.load();

    settings.transposeMidiCC = transposeMidiCC;
    return settings;
}

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    savedState.write (getSettings(), destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Starting from the current settings, any field the stored form lacks keeps its present value.
    auto settings = getSettings();
    SavedState::Extras extras;
    const auto form = savedState.read (data, sizeInBytes, settings, extras);

    if (form == SavedState::Form::unreadable)
        return;

    for (size_t i = 0; i < keyStates.size(); ++i)
        keyStates[i] = settings.keyStates[i];

    keySnapStart = settings.keySnapStart;
    keySnapEnd = settings.keySnapEnd;
    releaseMode = settings.releaseMode;
    overlapNotes = settings.overlapNotes;

    // The first versions' block held only the scale and the range.
    if (form == SavedState::Form::legacy)
        return;

    for (size_t i = 0; i < keySnapVelocity.size(); ++i)
        keySnapVelocity[i] = settings.keySnapVelocity[i];

    pedalHoldsAnchor = settings.pedalHoldsAnchor;
    autoWalkEnabled = settings.autoWalkEnabled;
    modWheelToVel = settings.modWheelToVel;
    // A session with no stored switch falls back to the machine's setting.
    synthEnabled = settings.synthEnabled.value_or (userSettings.synthEnabled.load());
    synthEnabledFromSession = settings.synthEnabled.has_value();
    transposeMidiCC = settings.transposeMidiCC;

    // Restores the parameters when the stored block carries them.
    if (extras.parameters.isValid())
        parameters.replaceState (extras.parameters);

    // Speed and unit stored outside the parameter tree are applied after it, through the
    // host-notifying setter.
    if (extras.autoWalkSpeed.has_value())
        setParameterIfChanged (autoWalkSpeedParam, *extras.autoWalkSpeed);

    if (extras.autoWalkUnit.has_value())
        setParameterIfChanged (autoWalkUnitParam, *extras.autoWalkUnit);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The entry point the JUCE plugin wrappers call to create the processor.
    return new PluginProcessor();
}
