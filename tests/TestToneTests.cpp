#include "ProcessorFixture.h"
#include "engine/SineSound.h"
#include "engine/SineVoice.h"
#include "engine/TestToneSynthesiser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

// The test tone at 44.1 kHz: a sine of 440 × 2^((note − 69) / 12) Hz whose peak is
// 0.3 × velocity / 127, with a linear attack of 10 ms (441 samples) and a linear release
// of 100 ms (4410 samples from full level).
namespace
{
double frequencyOf (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

double sineAt (juce::int64 sample, double frequency)
{
    return std::sin (juce::MathConstants<double>::twoPi * std::fmod ((double) sample * frequency / 44100.0, 1.0));
}

/** The envelope read back from the recorded audio where the sine is far from zero. */
std::vector<std::pair<juce::int64, double>> envelopeOf (const std::vector<float>& audio, juce::int64 from, juce::int64 to,
                                                        double frequency, double level)
{
    std::vector<std::pair<juce::int64, double>> points;

    for (auto i = from; i < to; ++i)
    {
        const auto sine = sineAt (i, frequency);

        if (std::abs (sine) > 0.5)
            points.emplace_back (i, audio[(size_t) i] / (sine * level));
    }

    return points;
}

std::vector<int> notesOfActiveVoices (juce::Synthesiser& synth, bool keyDownOnly)
{
    std::vector<int> notes;

    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = synth.getVoice (i); voice->isVoiceActive() && (voice->isKeyDown() || ! keyDownOnly))
            notes.push_back (voice->getCurrentlyPlayingNote());

    std::sort (notes.begin(), notes.end());
    return notes;
}

float peakOf (const std::vector<float>& audio, size_t from = 0)
{
    float peak = 0.0f;

    for (auto i = from; i < audio.size(); ++i)
        peak = std::max (peak, std::abs (audio[i]));

    return peak;
}
} // namespace

//==============================================================================
TEST (TestTone, ANoteSoundsAtItsPitchAndPeak)
{
    struct Case
    {
        int note, velocity;
        double frequency, peak;
    };

    // clang-format off
    const Case cases[] = {
        { 69, 127, 440.0, 0.3 },
        { 60, 127, 261.6256, 0.3 },
        { 81, 64, 880.0, 0.3 * 64.0 / 127.0 },
        { 48, 1, 130.8128, 0.3 / 127.0 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        ProcessorFixture rover;
        rover.recordAudio = true;
        rover.play ({ { 0, noteOn (c.note, c.velocity) } }, 8192);

        ASSERT_NEAR (frequencyOf (c.note), c.frequency, 1.0e-4);

        // After the attack, every sample of both channels is the sine itself.
        for (juce::int64 i = 441; i < 8192; ++i)
        {
            const auto expected = c.peak * sineAt (i, c.frequency);
            ASSERT_NEAR (rover.audio[0][(size_t) i], expected, 2.0e-5 + 1.0e-4 * c.peak) << "sample " << i;
            ASSERT_EQ (rover.audio[1][(size_t) i], rover.audio[0][(size_t) i]) << "sample " << i;
        }

        EXPECT_NEAR (peakOf (rover.audio[0], 441), c.peak, 1.0e-3 * c.peak);
    }
}

TEST (TestTone, AttackRisesOver441SamplesAndReleaseFallsOver4410)
{
    ProcessorFixture rover;
    rover.recordAudio = true;
    const auto frequency = frequencyOf (69);

    // The key goes up in the middle of the block that starts at 20480: the voice is told when
    // the block's events are handled, so its release runs from the block's first sample.
    rover.play ({ { 0, noteOn (69, 127) }, { 20580, noteOff (69) } }, 20480 + 8192);
    const auto& audio = rover.audio[0];

    for (const auto& [i, envelope] : envelopeOf (audio, 0, 1000, frequency, 0.3))
        ASSERT_NEAR (envelope, std::min (1.0, (double) (i + 1) / 441.0), 1.0e-4) << "attack sample " << i;

    constexpr juce::int64 releaseStart = 20480;

    for (const auto& [i, envelope] : envelopeOf (audio, releaseStart - 1000, releaseStart + 4300, frequency, 0.3))
        ASSERT_NEAR (envelope, std::min (1.0, 1.0 - (double) (i - releaseStart + 1) / 4410.0), 1.0e-4) << "release sample " << i;

    juce::int64 lastSound = 0;

    for (juce::int64 i = 0; i < (juce::int64) audio.size(); ++i)
        if (audio[(size_t) i] != 0.0f)
            lastSound = i;

    EXPECT_GE (lastSound - releaseStart + 1, 4409);
    EXPECT_LE (lastSound - releaseStart + 1, 4411);
    EXPECT_TRUE (notesOfActiveVoices (rover.processor.synth, false).empty());
}

TEST (TestTone, AStopWithoutTailOffSilencesTheVoiceAtOnce)
{
    juce::Synthesiser synth;
    synth.addSound (new SineSound());
    synth.addVoice (new SineVoice());
    synth.setCurrentPlaybackSampleRate (44100.0);

    juce::AudioBuffer<float> buffer (1, 2048);
    buffer.clear();
    const juce::MidiBuffer noMidi;

    synth.noteOn (1, 69, 1.0f);
    synth.renderNextBlock (buffer, noMidi, 0, 1024);
    synth.noteOff (1, 69, 0.0f, false);
    synth.renderNextBlock (buffer, noMidi, 1024, 1024);

    EXPECT_GT (buffer.getMagnitude (0, 512, 512), 0.29f);
    EXPECT_EQ (buffer.getMagnitude (0, 1024, 1024), 0.0f);
    EXPECT_FALSE (synth.getVoice (0)->isVoiceActive());
}

TEST (TestTone, SineVoicePlaysOnlyTheSineSoundWhichPlaysEverything)
{
    struct OtherSound : juce::SynthesiserSound
    {
        bool appliesToNote (int) override { return true; }
        bool appliesToChannel (int) override { return true; }
    };

    SineVoice voice;
    const juce::SynthesiserSound::Ptr sine (new SineSound()), other (new OtherSound());

    EXPECT_TRUE (voice.canPlaySound (sine.get()));
    EXPECT_FALSE (voice.canPlaySound (other.get()));

    for (int i : { 0, 60, 127 })
        EXPECT_TRUE (sine->appliesToNote (i));

    for (int i : { 1, 10, 16 })
        EXPECT_TRUE (sine->appliesToChannel (i));
}

//==============================================================================
TEST (TestTone, VoicesFollowTheGeneratedLine)
{
    ProcessorFixture rover;
    auto& synth = rover.processor.synth;

    // Channel 5 comes out on channel 5, but the test tone always plays on its channel 1.
    rover.play ({ { 0, noteOn (60, 100, 5) }, { 502, noteOn (62, 100, 5) } }, 512);
    EXPECT_EQ (notesOfActiveVoices (synth, true), (std::vector<int> { 60, 62 }));

    for (int i = 0; i < synth.getNumVoices(); ++i)
    {
        if (synth.getVoice (i)->isVoiceActive())
        {
            EXPECT_TRUE (synth.getVoice (i)->isPlayingChannel (1));
        }
    }

    // 60's note-off was deferred into this block, and so is its end in the test tone.
    rover.play (512);
    EXPECT_EQ (notesOfActiveVoices (synth, true), (std::vector<int> { 62 }));
    EXPECT_EQ (notesOfActiveVoices (synth, false), (std::vector<int> { 60, 62 }));

    // A reset lets every voice go: within the release time all are free again.
    rover.setTranspose (3);
    rover.play (512 + 4410);
    EXPECT_TRUE (notesOfActiveVoices (synth, false).empty());
}

TEST (TestTone, NothingReachesTheVoicesWhileTheToneIsOff)
{
    ProcessorFixture rover;
    rover.recordAudio = true;
    rover.processor.synthEnabled = false;
    auto& synth = rover.processor.synth;

    rover.play ({ { 0, noteOn (60) }, { 100, noteOn (62) } }, 1024);

    EXPECT_TRUE (notesOfActiveVoices (synth, false).empty());
    EXPECT_EQ (peakOf (rover.audio[0]), 0.0f);
    EXPECT_EQ (peakOf (rover.audio[1]), 0.0f);

    // Switched on while 62 sounds: 62 stays silent, the next note is heard.
    rover.processor.synthEnabled = true;
    rover.play (1024);
    EXPECT_TRUE (notesOfActiveVoices (synth, false).empty());

    rover.play ({ { 2100, noteOn (64) } }, 1024);
    EXPECT_EQ (notesOfActiveVoices (synth, false), (std::vector<int> { 65 }));
    EXPECT_GT (peakOf (rover.audio[0], 2048), 0.0f);
}

//==============================================================================
TEST (TestTone, PicksAndStealsTheVoicesJuceWouldPick)
{
    // Many notes over few voices, held, let go and left to die away in short blocks, with and
    // without tail-off: every note lands on the voice JUCE's own synthesiser gives it.
    juce::Synthesiser reference;
    TestToneSynthesiser synth;

    for (auto* s : { &reference, static_cast<juce::Synthesiser*> (&synth) })
    {
        s->addSound (new SineSound());

        for (int i = 0; i < 6; ++i)
            s->addVoice (new SineVoice());

        s->setCurrentPlaybackSampleRate (44100.0);
    }

    std::mt19937 random (7);
    juce::AudioBuffer<float> buffer (1, 1024);
    const juce::MidiBuffer noMidi;

    for (int step = 0; step < 4000; ++step)
    {
        const auto note = 60 + (int) (random() % 12);
        const auto action = random() % 8;

        for (auto* s : { &reference, static_cast<juce::Synthesiser*> (&synth) })
        {
            if (action < 4)
                s->noteOn (1, note, 0.8f);
            else if (action < 7)
                s->noteOff (1, note, 0.0f, action != 6);
            else
                s->renderNextBlock (buffer, noMidi, 0, 1024);
        }

        for (int i = 0; i < 6; ++i)
        {
            ASSERT_EQ (synth.getVoice (i)->getCurrentlyPlayingNote(), reference.getVoice (i)->getCurrentlyPlayingNote()) << "step " << step;
            ASSERT_EQ (synth.getVoice (i)->isKeyDown(), reference.getVoice (i)->isKeyDown()) << "step " << step;
        }
    }
}
