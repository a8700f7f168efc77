#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace
{
/** Keeps count of the notes the plug-in has started and not yet ended, per channel. */
class SoundingNotes
{
public:
    /** Takes one output message; returns a complaint if the message itself is malformed. */
    std::string take (const TimedMidi& event)
    {
        const auto& message = event.message;
        const auto* data = message.getRawData();

        if (message.isNoteOnOrOff())
        {
            if (message.getRawDataSize() != 3 || data[1] > 127 || data[2] > 127)
                return "malformed note message " + describe (event);

            auto& count = counts[{ message.getChannel(), message.getNoteNumber() }];

            if (message.isNoteOn())
                ++count;
            else
                count = std::max (0, count - 1);
        }
        else if (message.isAllNotesOff())
        {
            for (auto& [key, count] : counts)
                if (key.first == message.getChannel())
                    count = 0;
        }

        return {};
    }

    /** The notes still sounding, each with the history of its channel that led there. */
    std::vector<std::string> stillSounding (const TimedMidiList& output) const
    {
        std::vector<std::string> notes;

        for (const auto& [key, count] : counts)
        {
            if (count <= 0)
                continue;

            std::string history;

            for (const auto& event : output)
                if (event.message.getChannel() == key.first
                    && (event.message.isAllNotesOff() || (event.message.isNoteOnOrOff() && event.message.getNoteNumber() == key.second)))
                    history += " " + describe (event);

            notes.push_back (std::to_string (key.first) + ":" + std::to_string (key.second) + " x" + std::to_string (count) + " after" + history);
        }

        return notes;
    }

private:
    std::map<std::pair<int, int>, int> counts;
};

/** A player and a host doing everything at once, at random. */
class RandomSession
{
public:
    RandomSession (ProcessorFixture& fixtureToUse, juce::int64 seed) : fixture (fixtureToUse), random (seed) {}

    void playBlocks (int numBlocks)
    {
        for (int block = 0; block < numBlocks; ++block)
        {
            changeHostAndSettings();

            const auto blockSize = random.nextInt (20) == 0 ? 0 : 1 + random.nextInt (1024);
            // Times are drawn first and sorted, so that the events reach the plug-in in the order
            // the player made them and a key is never let go of before it was pressed.
            std::vector<int> offsets ((size_t) random.nextInt (7));

            for (auto& offset : offsets)
                offset = random.nextInt (juce::jmax (1, blockSize));

            std::sort (offsets.begin(), offsets.end());

            TimedMidiList input;

            for (auto offset : offsets)
                input.push_back ({ fixture.now() + offset, nextEvent() });

            inputLog.insert (inputLog.end(), input.begin(), input.end());
            check (fixture.playBlock (input, blockSize));
        }
    }

    /** Lets go of every key and the pedal, then plays on until every legato tail is out. */
    void releaseEverything()
    {
        TimedMidiList input;

        for (const auto& [channel, note] : heldKeys)
            input.push_back ({ fixture.now(), noteOff (note, channel) });

        for (int channel = 1; channel <= numChannels; ++channel)
            input.push_back ({ fixture.now(), controller (64, 0, channel) });

        heldKeys.clear();
        inputLog.insert (inputLog.end(), input.begin(), input.end());
        check (fixture.playBlock (input, 256));
        check (fixture.play (44100));
    }

    std::vector<std::string> problems;
    SoundingNotes sounding;
    TimedMidiList inputLog;

private:
    static constexpr int numChannels = 3;

    void check (const TimedMidiList& output)
    {
        for (const auto& event : output)
            if (const auto complaint = sounding.take (event); ! complaint.empty())
                problems.push_back (complaint);
    }

    juce::MidiMessage nextEvent()
    {
        const auto channel = 1 + random.nextInt (numChannels);
        const auto choice = random.nextInt (100);

        if (choice < 70)
        {
            // Mostly keys around the playable range, some far outside it to set the scale.
            const auto note = random.nextInt (4) == 0 ? random.nextInt (128) : 40 + random.nextInt (64);

            if (heldKeys.count ({ channel, note }) > 0 && random.nextBool())
            {
                heldKeys.erase ({ channel, note });
                return random.nextBool() ? noteOff (note, channel) : noteOn (note, 0, channel);
            }

            if (random.nextInt (4) == 0 && ! heldKeys.empty())
            {
                const auto key = *std::next (heldKeys.begin(), random.nextInt ((int) heldKeys.size()));
                heldKeys.erase (key);
                return noteOff (key.second, key.first);
            }

            heldKeys.insert ({ channel, note });
            return noteOn (note, 1 + random.nextInt (127), channel);
        }

        if (choice < 78)
            return controller (64, random.nextBool() ? 127 : 0, channel);

        if (choice < 84)
            return controller (1, random.nextInt (128), channel);

        if (choice < 90)
            return pitchWheel (random.nextInt (16384), channel);

        if (choice < 94)
            return controller (20, random.nextInt (128), channel);

        if (choice < 97)
            return juce::MidiMessage::programChange (channel, random.nextInt (128));

        return juce::MidiMessage::aftertouchChange (channel, random.nextInt (128), random.nextInt (128));
    }

    void changeHostAndSettings()
    {
        auto& processor = fixture.processor;
        const auto oneIn = [this] (int n) { return random.nextInt (n) == 0; };

        if (oneIn (40))
            fixture.setTranspose (random.nextInt (49) - 24);

        if (oneIn (30))
            processor.autoWalkEnabled = ! processor.autoWalkEnabled;

        if (oneIn (40))
            fixture.setAutoWalkRate (random.nextInt (6), random.nextInt (3));

        if (oneIn (50))
            processor.releaseMode = random.nextInt (2);

        if (oneIn (50))
            processor.overlapNotes = random.nextBool();

        if (oneIn (50))
            processor.pedalHoldsAnchor = random.nextBool();

        if (oneIn (50))
            processor.modWheelToVel = random.nextBool();

        if (oneIn (50))
            processor.synthEnabled = random.nextBool();

        if (oneIn (60))
            processor.transposeMidiCC = random.nextBool() ? 20 : -1;

        if (oneIn (60))
            processor.keySnapAdditive = random.nextBool();

        if (oneIn (80))
        {
            // The range handles dragged while keys are down.
            processor.keySnapStart = 30 + random.nextInt (40);
            processor.keySnapEnd = 50 + random.nextInt (60);
        }

        if (oneIn (25))
        {
            switch (random.nextInt (5))
            {
                case 0:
                    fixture.playHead.play (random.nextDouble() * 64.0, 60.0 + random.nextInt (180));
                    break;
                case 1:
                    fixture.playHead.stop (random.nextDouble() * 64.0);
                    break;
                case 2:
                    fixture.playHead.reportNoPosition();
                    break;
                case 3:
                    fixture.playHead.play (fixture.playHead.getPpqPosition(), 40.0 + random.nextInt (260));
                    break;
                default:
                    fixture.detachPlayHead();
                    fixture.attachPlayHead();
                    break;
            }
        }
    }

    ProcessorFixture& fixture;
    juce::Random random;
    std::set<std::pair<int, int>> heldKeys;
};
} // namespace

// Whatever the player, the host and the settings do, once every key and the pedal are up,
// every note the plug-in started has been ended, and every note it sent was a valid one.
TEST (NoStuckNotes, RandomSessionsEndWithEveryNoteEnded)
{
    for (juce::int64 seed = 1; seed <= 200; ++seed)
    {
        ProcessorFixture fixture;
        RandomSession session (fixture, seed);

        for (int phrase = 0; phrase < 8; ++phrase)
        {
            session.playBlocks (60);
            session.releaseEverything();

            const auto stillSounding = session.sounding.stillSounding (fixture.output);

            ASSERT_TRUE (session.problems.empty()) << "seed " << seed << ": " << session.problems.front();
            ASSERT_TRUE (stillSounding.empty()) << "seed " << seed << ", phrase " << phrase << ": still sounding "
                                                << ::testing::PrintToString (stillSounding);
        }

        // The test tone must not drone on either, whether it was on or off at the time.
        fixture.processor.synthEnabled = true;
        fixture.play (44100);

        for (int i = 0; i < fixture.processor.synth.getNumVoices(); ++i)
            ASSERT_FALSE (fixture.processor.synth.getVoice (i)->isVoiceActive()) << "seed " << seed << ", voice " << i;
    }
}
