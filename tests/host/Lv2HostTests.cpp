#include "JuceStateString.h"
#include "Lv2Host.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <ostream>

// Lets GoogleTest print the events of a failed comparison as "@188 80 3c 00".
std::ostream& operator<< (std::ostream& os, const Lv2Host::MidiEvent& event)
{
    os << '@' << event.frame;

    for (auto byte : event.bytes)
        os << ' ' << juce::String::toHexString ((int) byte).paddedLeft ('0', 2);

    return os;
}

namespace
{
using Event = Lv2Host::MidiEvent;
using Bytes = std::vector<uint8_t>;

constexpr double sampleRate = 44100.0;
constexpr int overlap = 88; // 2 ms at 44.1 kHz: the old note ends this long after the new one starts

const std::string pluginUri = PITCHROVER_LV2_URI;

// PITCHROVER_LV2_BUNDLE in the environment points the tests at another copy, such as the one
// the Debian package installs.
const std::string bundlePath = [] {
    const auto* fromEnvironment = std::getenv ("PITCHROVER_LV2_BUNDLE");
    return std::string (fromEnvironment != nullptr ? fromEnvironment : PITCHROVER_LV2_BUNDLE);
}();

Bytes noteOn (int note, int velocity = 100) { return { 0x90, (uint8_t) note, (uint8_t) velocity }; }
Bytes noteOff (int note) { return { 0x80, (uint8_t) note, 0 }; }
Bytes allNotesOff() { return { 0xb0, 123, 0 }; }

std::unique_ptr<Lv2Host> loadPlugin()
{
    auto host = std::make_unique<Lv2Host> (bundlePath, pluginUri);
    return host->instantiate (sampleRate, 4096) ? std::move (host) : nullptr;
}

bool enableAutoWalk (Lv2Host& host)
{
    return host.restoreStateProperty (pluginUri + ":StateString",
                                      makeJuceStateString (R"(<?xml version="1.0" encoding="UTF-8"?>)"
                                                       R"(<PitchRoverState autoWalkEnabled="1"/>)"));
}

std::string nodeText (const LilvNode* node)
{
    return node == nullptr ? std::string() : lilv_node_as_string (node);
}
} // namespace

//==============================================================================
TEST (Lv2Bundle, LoadsUnderItsUriWithMidiInAndOut)
{
    Lv2Host host (bundlePath, pluginUri);
    const auto* plugin = host.getPlugin();
    ASSERT_NE (plugin, nullptr) << "no plug-in " << pluginUri << " in " << bundlePath;

    auto* name = lilv_plugin_get_name (plugin);
    EXPECT_EQ (nodeText (name), "Pitch Rover");
    lilv_node_free (name);

    // lilv finds the binary's descriptor by the manifest's URI: if the two differed, no host
    // could create the plug-in.
    EXPECT_TRUE (host.instantiate (sampleRate, 512));

    auto* world = host.getWorld();
    auto* atomPort = lilv_new_uri (world, LV2_ATOM__AtomPort);
    auto* inputPort = lilv_new_uri (world, LV2_CORE__InputPort);
    auto* midiEvent = lilv_new_uri (world, LV2_MIDI__MidiEvent);
    auto* timePosition = lilv_new_uri (world, LV2_TIME__Position);

    int midiInputs = 0, midiOutputs = 0, transportInputs = 0;

    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);

        if (! lilv_port_is_a (plugin, port, atomPort))
            continue;

        const auto isInput = lilv_port_is_a (plugin, port, inputPort);

        if (lilv_port_supports_event (plugin, port, midiEvent))
            ++(isInput ? midiInputs : midiOutputs);

        if (isInput && lilv_port_supports_event (plugin, port, timePosition))
            ++transportInputs;
    }

    EXPECT_EQ (midiInputs, 1);
    EXPECT_EQ (midiOutputs, 1);
    EXPECT_EQ (transportInputs, 1);

    for (auto* node : { atomPort, inputPort, midiEvent, timePosition })
        lilv_node_free (node);
}

// Hosts such as Ardour, Carla and Qtractor offer a plug-in for MIDI tracks' MIDI-effect slots
// by its class.
TEST (Lv2Bundle, ClassIsMidiPlugin)
{
    Lv2Host host (bundlePath, pluginUri);
    ASSERT_NE (host.getPlugin(), nullptr);

    const auto* pluginClass = lilv_plugin_get_class (host.getPlugin());
    ASSERT_NE (pluginClass, nullptr);
    EXPECT_EQ (nodeText (lilv_plugin_class_get_uri (pluginClass)), LV2_CORE_PREFIX "MIDIPlugin")
        << "the class lilv reports is " << nodeText (lilv_plugin_class_get_label (pluginClass));
}

// Each parameter is a whole number (an atom:Int): hosts offer its values by the texts the
// plug-in shows, and a host that picks a value by its text sends the number beside that text.
TEST (Lv2Bundle, ListsItsThreeParametersAsWholeNumbersWithTheirTexts)
{
    using ScalePoints = std::map<float, std::string>;

    struct ParameterInfo
    {
        std::string label;
        float minimum, maximum, defaultValue;
        ScalePoints scalePoints;
        bool integer = true;
    };

    const auto transposeTexts = [] {
        ScalePoints points;

        for (int value = -24; value <= 24; ++value)
            points[(float) value] = (value > 0 ? "+" : "") + std::to_string (value);

        return points;
    };

    const std::map<std::string, ParameterInfo> expected {
        { pluginUri + ":transpose", { "Transpose", -24.0f, 24.0f, 0.0f, transposeTexts() } },
        { pluginUri + ":autoWalkSpeed", { "Auto Walk Speed", 0.0f, 5.0f, 3.0f, { { 0.0f, "Whole" }, { 1.0f, "Half" }, { 2.0f, "Quarter" }, { 3.0f, "8th" }, { 4.0f, "16th" }, { 5.0f, "32nd" } } } },
        { pluginUri + ":autoWalkUnit", { "Auto Walk Unit", 0.0f, 2.0f, 0.0f, { { 0.0f, "Straight" }, { 1.0f, "Dotted" }, { 2.0f, "Triplet" } } } },
    };

    Lv2Host host (bundlePath, pluginUri);
    ASSERT_NE (host.getPlugin(), nullptr);
    auto* world = host.getWorld();

    auto* writable = lilv_new_uri (world, LV2_PATCH__writable);
    auto* label = lilv_new_uri (world, LILV_NS_RDFS "label");
    auto* value = lilv_new_uri (world, LILV_NS_RDF "value");
    auto* minimum = lilv_new_uri (world, LV2_CORE__minimum);
    auto* maximum = lilv_new_uri (world, LV2_CORE__maximum);
    auto* defaultValue = lilv_new_uri (world, LV2_CORE__default);
    auto* range = lilv_new_uri (world, LILV_NS_RDFS "range");
    auto* scalePoint = lilv_new_uri (world, LV2_CORE__scalePoint);

    const auto number = [&] (const LilvNode* subject, const LilvNode* predicate) {
        auto* node = lilv_world_get (world, subject, predicate, nullptr);
        const auto result = node != nullptr ? lilv_node_as_float (node) : std::nanf ("");
        lilv_node_free (node);
        return result;
    };

    const auto text = [&] (const LilvNode* subject, const LilvNode* predicate) {
        auto* node = lilv_world_get (world, subject, predicate, nullptr);
        const auto result = nodeText (node);
        lilv_node_free (node);
        return result;
    };

    std::map<std::string, ParameterInfo> found;
    auto* parameters = lilv_plugin_get_value (host.getPlugin(), writable);

    LILV_FOREACH (nodes, i, parameters)
    {
        const auto* parameter = lilv_nodes_get (parameters, i);
        ScalePoints points;
        auto* pointNodes = lilv_world_find_nodes (world, parameter, scalePoint, nullptr);

        LILV_FOREACH (nodes, p, pointNodes)
        {
            const auto* point = lilv_nodes_get (pointNodes, p);
            points[number (point, value)] = text (point, label);
        }

        lilv_nodes_free (pointNodes);

        found[nodeText (parameter)] = { text (parameter, label),
                                        number (parameter, minimum),
                                        number (parameter, maximum),
                                        number (parameter, defaultValue),
                                        points,
                                        text (parameter, range) == LV2_ATOM__Int };
    }

    lilv_nodes_free (parameters);

    for (auto* node : { writable, label, value, minimum, maximum, defaultValue, range, scalePoint })
        lilv_node_free (node);

    ASSERT_EQ (found.size(), expected.size());

    for (const auto& [uri, info] : expected)
    {
        SCOPED_TRACE (uri);
        ASSERT_EQ (found.count (uri), 1u);
        const auto& actual = found.at (uri);
        EXPECT_EQ (actual.label, info.label);
        EXPECT_EQ (actual.minimum, info.minimum);
        EXPECT_EQ (actual.maximum, info.maximum);
        EXPECT_EQ (actual.defaultValue, info.defaultValue);
        EXPECT_EQ (actual.integer, info.integer);
        EXPECT_EQ (actual.scalePoints, info.scalePoints);
    }
}

//==============================================================================
namespace
{
struct Block
{
    std::vector<Event> in;
    std::optional<float> transpose; // a patch:Set at the block start
    std::vector<Event> expected;
};

struct WalkCase
{
    const char* name;
    std::vector<Block> blocks;
};

constexpr int walkBlockLength = 512;

// C major, playable range 48 ... 95, transpose 0: the plug-in's defaults.
const WalkCase walkCases[] = {
    { "hold 60, press 62: the walk steps up and 60 ends 88 samples after 62 starts",
      { { { { 10, noteOn (60) } }, {}, { { 10, noteOn (60) } } },
        { { { 100, noteOn (62, 90) } }, {}, { { 100, noteOn (62, 90) }, { 100 + overlap, noteOff (60) } } } } },

    { "a step near the block end ends the old note in the next block",
      { { { { 0, noteOn (60) } }, {}, { { 0, noteOn (60) } } },
        { { { 502, noteOn (62) } }, {}, { { 502, noteOn (62) } } },
        { {}, {}, { { 502 + overlap - walkBlockLength, noteOff (60) } } } } },

    { "the key-snap chord C#2 F#2 makes the scale C# and F#",
      { { { { 0, noteOn (37) }, { 0, noteOn (42) } }, {}, {} },
        { { { 5, noteOff (37) }, { 5, noteOff (42) }, { 10, noteOn (60) } }, {}, { { 10, noteOn (61) } } },
        { { { 20, noteOn (62) } }, {}, { { 20, noteOn (66) }, { 20 + overlap, noteOff (61) } } } } },

    { "a transpose change ends the line; the next key is a new anchor, transposed",
      { { { { 0, noteOn (60) } }, {}, { { 0, noteOn (60) } } },
        { { { 50, noteOn (62) } }, 5.0f, { { 0, noteOff (60) }, { 0, allNotesOff() }, { 50, noteOn (67) } } } } },
};
} // namespace

TEST (Lv2Walk, PlaysThroughTheAtomPorts)
{
    for (const auto& c : walkCases)
    {
        SCOPED_TRACE (c.name);
        auto host = loadPlugin();
        ASSERT_NE (host, nullptr);

        for (size_t b = 0; b < c.blocks.size(); ++b)
        {
            SCOPED_TRACE ("block " + std::to_string (b));
            const auto& block = c.blocks[b];

            if (block.transpose.has_value())
                host->sendParameter (0, "transpose", *block.transpose);

            for (const auto& event : block.in)
                host->sendMidi (event.frame, event.bytes);

            EXPECT_EQ (host->run (walkBlockLength), block.expected);
        }
    }
}

// A host may leave any port the Turtle calls optional without a buffer, and the plug-in must
// play on. JUCE's wrapper reads every audio input without looking for a buffer, so no audio
// port may be among them.
TEST (Lv2Walk, PlaysWithEveryOptionalPortLeftUnconnected)
{
    for (const auto blockLength : { 128, walkBlockLength, 4096 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (blockLength));
        Lv2Host host (bundlePath, pluginUri);
        ASSERT_TRUE (host.instantiate (sampleRate, 4096, Lv2Host::OptionalPorts::leftUnconnected));
        EXPECT_FALSE (host.getUnconnectedPorts().empty());

        host.sendNoteOn (10, 60);
        EXPECT_EQ (host.run (blockLength), (std::vector<Event> { { 10, noteOn (60) } }));
        host.sendNoteOn (20, 62, 90);
        EXPECT_EQ (host.run (blockLength), (std::vector<Event> { { 20, noteOn (62, 90) }, { 20 + overlap, noteOff (60) } }));
        host.sendNoteOff (5, 62);
        EXPECT_EQ (host.run (blockLength), (std::vector<Event> { { 5, noteOff (62) } }));
    }
}

namespace
{
/** The value of the parameter's scale point with this text, as a host reads it to offer it. */
std::optional<float> scalePointValue (Lv2Host& host, const std::string& id, const std::string& text)
{
    auto* world = host.getWorld();
    auto* parameter = lilv_new_uri (world, (pluginUri + ":" + id).c_str());
    auto* scalePoint = lilv_new_uri (world, LV2_CORE__scalePoint);
    auto* label = lilv_new_uri (world, LILV_NS_RDFS "label");
    auto* value = lilv_new_uri (world, LILV_NS_RDF "value");

    std::optional<float> result;
    auto* points = lilv_world_find_nodes (world, parameter, scalePoint, nullptr);

    LILV_FOREACH (nodes, i, points)
    {
        const auto* point = lilv_nodes_get (points, i);
        auto* pointLabel = lilv_world_get (world, point, label, nullptr);
        auto* pointValue = lilv_world_get (world, point, value, nullptr);

        if (nodeText (pointLabel) == text && pointValue != nullptr)
            result = lilv_node_as_float (pointValue);

        lilv_node_free (pointLabel);
        lilv_node_free (pointValue);
    }

    lilv_nodes_free (points);

    for (auto* node : { parameter, scalePoint, label, value })
        lilv_node_free (node);

    return result;
}

struct NoteValueCase
{
    const char* speed;
    const char* unit;
    double samplesPerTick; // at the free-running 120 bpm
};

const NoteValueCase noteValueCases[] = {
    { "16th", "Straight", 5512.5 },
    { "8th", "Dotted", 16537.5 },
    { "Quarter", "Triplet", 14700.0 },
};
} // namespace

// With no transport the auto walk strikes the held anchor again at every tick of the chosen
// note value, so the distance between its notes shows what the host set.
TEST (Lv2Parameters, AValuePickedByItsTextSetsThatNoteValue)
{
    for (const auto& c : noteValueCases)
    {
        SCOPED_TRACE (std::string (c.speed) + " " + c.unit);
        auto host = loadPlugin();
        ASSERT_NE (host, nullptr);
        ASSERT_TRUE (enableAutoWalk (*host));

        const auto speed = scalePointValue (*host, "autoWalkSpeed", c.speed);
        const auto unit = scalePointValue (*host, "autoWalkUnit", c.unit);
        ASSERT_TRUE (speed.has_value() && unit.has_value());

        host->sendParameter (0, "autoWalkSpeed", *speed);
        host->sendParameter (0, "autoWalkUnit", *unit);
        host->sendNoteOn (0, 60);

        std::vector<int64_t> strikes;
        constexpr int blockLength = 512;

        for (int64_t start = 0; start < 4 * c.samplesPerTick; start += blockLength)
            for (const auto& event : host->run (blockLength))
                if (event.bytes == noteOn (60))
                    strikes.push_back (start + event.frame);

        ASSERT_GE (strikes.size(), 4u) << ::testing::PrintToString (strikes);

        for (size_t i = 1; i < strikes.size(); ++i)
            EXPECT_NEAR ((double) strikes[i], (double) i * c.samplesPerTick, 1.0) << "strike " << i;
    }
}

TEST (Lv2State, TravelsThroughAHostProjectToASecondInstance)
{
    // The Turtle text a host writes into its project for one plug-in's state.
    const auto projectText = [] (Lv2Host& host) {
        std::string text;

        if (auto* state = host.saveState())
        {
            if (auto* turtle = lilv_state_to_string (host.getWorld(), host.getMapFeature(), host.getUnmapFeature(),
                                                     state, "urn:pitch-rover:test-state", nullptr))
            {
                text = turtle;
                lilv_free (turtle);
            }

            lilv_state_free (state);
        }

        return text;
    };

    auto first = loadPlugin();
    ASSERT_NE (first, nullptr);

    first->sendNoteOn (0, 37);
    first->sendNoteOn (0, 42);
    first->sendParameter (0, "transpose", 5.0f);
    first->run (256);

    const auto saved = projectText (*first);
    ASSERT_FALSE (saved.empty());

    auto second = loadPlugin();
    ASSERT_NE (second, nullptr);
    auto* loaded = lilv_state_new_from_string (second->getWorld(), second->getMapFeature(), saved.c_str());
    ASSERT_NE (loaded, nullptr);
    EXPECT_TRUE (second->restoreState (loaded));
    lilv_state_free (loaded);

    EXPECT_EQ (projectText (*second), saved);

    // The restored transpose differs from the one the engine last played with, so the first
    // block sends the all-notes-off of a transpose change. Then 60 plays 60 + 5 = 65, which the
    // restored scale C# F# snaps up to 66.
    EXPECT_EQ (second->run (256), (std::vector<Event> { { 0, allNotesOff() } }));
    second->sendNoteOn (10, 60);
    EXPECT_EQ (second->run (256), (std::vector<Event> { { 10, noteOn (66) } }));
}

//==============================================================================
namespace
{
/** The host's transport as it plays from frame 0 at beat 0: the tempo may change and the
        play position may jump (a locate) at given moments. Moments are counted in frames
        played since the start; the song position (time:frame) jumps with a locate.
    */
class HostTimeline
{
public:
    explicit HostTimeline (double bpm) { segments.push_back ({ 0, 0, 0.0, bpm }); }

    void changeTempo (int64_t played, double bpm)
    {
        const auto now = at (played);
        segments.push_back ({ played, now.songFrame, now.beat, bpm });
    }

    /** A jump to a beat; the song frame is where that beat lies at the tempo then. */
    void locate (int64_t played, double beat)
    {
        const auto bpm = at (played).bpm;
        segments.push_back ({ played, (int64_t) std::llround (beat * 60.0 * sampleRate / bpm), beat, bpm });
    }

    struct Moment
    {
        int64_t songFrame;
        double beat, bpm;
    };

    Moment at (int64_t played) const
    {
        const auto& s = segmentAt (played);
        const auto elapsed = played - s.played;
        return { s.songFrame + elapsed, s.beat + (double) elapsed * s.bpm / (60.0 * sampleRate), s.bpm };
    }

    bool changesAt (int64_t played) const
    {
        return std::any_of (segments.begin() + 1, segments.end(), [&] (const Segment& s) { return s.played == played; });
    }

    /** Where, in frames played, the transport passes each multiple of step (in beats). */
    std::vector<double> gridCrossings (double step, int64_t length) const
    {
        std::vector<double> crossings;

        for (size_t i = 0; i < segments.size(); ++i)
        {
            const auto& s = segments[i];
            const auto end = i + 1 < segments.size() ? segments[i + 1].played : length;
            const auto framesPerBeat = 60.0 * sampleRate / s.bpm;

            for (auto line = (std::floor (s.beat / step) + 1.0) * step;; line += step)
            {
                const auto played = (double) s.played + (line - s.beat) * framesPerBeat;

                if (played >= (double) end)
                    break;

                crossings.push_back (played);
            }
        }

        return crossings;
    }

private:
    struct Segment
    {
        int64_t played, songFrame;
        double beat, bpm;
    };

    const Segment& segmentAt (int64_t played) const
    {
        const Segment* found = &segments.front();

        for (const auto& segment : segments)
            if (segment.played <= played)
                found = &segment;

        return *found;
    }

    std::vector<Segment> segments;
};

/** What the host does in each block.

        Like Ardour 7, it sends time:Position only when it judges the transport changed: at
        roll start, on a locate, when the tempo changes, and re-sent once per beat. With
        sendBeat false it also leaves out time:beat, as Ardour does; bar and beat-in-bar, the
        time signature, the tempo and the frame always go out.
    */
struct Transport
{
    HostTimeline timeline;
    bool sendBeat;
    int blockLength;
    int64_t length; // frames to play
};

/** Plays the transport from its start with the keys given at frames played; returns the
        plug-in's MIDI, its frames counted the same way.
    */
std::vector<Event> play (Lv2Host& host, const Transport& transport, const std::vector<Event>& keys)
{
    std::vector<Event> out;
    auto lastBeatSent = -1.0;

    for (int64_t start = 0; start + transport.blockLength <= transport.length; start += transport.blockLength)
    {
        const auto now = transport.timeline.at (start);

        if (start == 0 || transport.timeline.changesAt (start) || std::floor (now.beat) != std::floor (lastBeatSent))
        {
            Lv2Host::Position position;
            position.frame = now.songFrame;
            position.beatsPerMinute = (float) now.bpm;
            position.bar = (int64_t) std::floor (now.beat / 4.0);
            position.barBeat = (float) (now.beat - 4.0 * (double) position.bar);

            if (transport.sendBeat)
                position.beat = now.beat;

            host.sendPosition (0, position);
            lastBeatSent = now.beat;
        }

        for (const auto& key : keys)
            if (key.frame >= start && key.frame < start + transport.blockLength)
                host.sendMidi (key.frame - start, key.bytes);

        for (auto event : host.run (transport.blockLength))
        {
            event.frame += start;
            out.push_back (std::move (event));
        }
    }

    return out;
}

struct TransportCase
{
    const char* name;
    bool sendBeat;
    int blockLength;
};

const TransportCase transportCases[] = {
    { "as Ardour: no time:beat, 64-sample blocks", false, 64 },
    { "with time:beat, 64-sample blocks", true, 64 },
    { "no time:beat, 1000-sample blocks", false, 1000 },
};

/** 120 bpm; after about two beats a locate back to beat 0.8, after about four more the
        tempo changes to 90 bpm, both on block boundaries. Without time:beat the plug-in works
        the beat out from the song frame, which is exact only while the tempo has been constant
        since the song start, so the locate comes before the tempo change.
    */
Transport makeTransport (const TransportCase& c, double seconds)
{
    const auto onBlock = [&] (double frames) { return (int64_t) c.blockLength * std::llround (frames / c.blockLength); };

    HostTimeline timeline (120.0);
    timeline.locate (onBlock (44100.0), 0.8);
    timeline.changeTempo (onBlock (132300.0), 90.0);
    return { timeline, c.sendBeat, c.blockLength, (int64_t) (seconds * sampleRate) };
}
} // namespace

TEST (Lv2Transport, HeldAnchorSurvivesResentPositionsLocatesAndATempoChange)
{
    for (const auto& c : transportCases)
    {
        SCOPED_TRACE (c.name);
        auto host = loadPlugin();
        ASSERT_NE (host, nullptr);

        const auto transport = makeTransport (c, 4.0);

        // At the start of a block, so that even in 64-sample blocks the old note's note-off
        // lands within the next block and keeps its full 88-sample overlap.
        const int64_t walkFrame = 150016;

        // A host that reported no position in the blocks between updates would look like a
        // transport that stops and starts again, and every restart ends the line.
        const auto out = play (*host, transport, { { 0, noteOn (60) }, { walkFrame, noteOn (62) } });

        const std::vector<Event> expected {
            { 0, allNotesOff() }, // the roll start resets the line before the anchor arrives
            { 0, noteOn (60) },
            { walkFrame, noteOn (62) },
            { walkFrame + overlap, noteOff (60) },
        };

        EXPECT_EQ (out, expected);
    }
}

TEST (Lv2Transport, AutoWalkTicksStayOnTheHostsBeatGrid)
{
    constexpr double eighth = 0.5; // the default auto-walk step: an 8th, in quarter notes

    for (const auto& c : transportCases)
    {
        SCOPED_TRACE (c.name);
        auto host = loadPlugin();
        ASSERT_NE (host, nullptr);
        ASSERT_TRUE (enableAutoWalk (*host));

        const auto transport = makeTransport (c, 8.0);
        const auto out = play (*host, transport, { { 0, noteOn (60) } });

        // The anchor alone is held, so every tick strikes 60 again: its note-off and note-on
        // at the same sample, on each 8th of the host's grid.
        const auto expectedTicks = transport.timeline.gridCrossings (eighth, transport.length);
        std::vector<int64_t> ticks;

        for (size_t i = 0; i < out.size(); ++i)
        {
            if (out[i].bytes != noteOn (60) || out[i].frame == 0)
                continue;

            ASSERT_GE (i, 1u);
            EXPECT_EQ (out[i - 1], (Event { out[i].frame, noteOff (60) }));
            ticks.push_back (out[i].frame);
        }

        EXPECT_GT (expectedTicks.size(), 20u);
        ASSERT_EQ (ticks.size(), expectedTicks.size()) << ::testing::PrintToString (ticks);

        // A tick's sample offset is truncated within its block, so it may land up to one sample
        // before the exact grid line.
        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR ((double) ticks[i], expectedTicks[i], 1.0) << "tick " << i + 1;

        EXPECT_EQ (std::count_if (out.begin(), out.end(), [] (const Event& e) { return e.bytes == allNotesOff(); }), 1)
            << "only the roll start may reset the line";
    }
}
