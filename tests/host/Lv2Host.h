#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

//==============================================================================
/**
    A minimal LV2 host built on lilv, the library that LV2 hosts such as Jalv,
    Carla and Ardour's LV2 support rest on.

    It loads one bundle from disk (never the user's installed plug-ins), creates
    the plug-in with the features its Turtle asks for, connects every port and
    runs it block by block. Everything a host sends goes through the plug-in's
    atom input port as it would in a DAW: MIDI, patch:Set messages for the
    parameters and time:Position objects for the transport. What the plug-in
    writes to its atom output port comes back as MIDI events.
*/
class Lv2Host
{
public:
    struct MidiEvent
    {
        int64_t frame = 0; /**< within the block, or absolute where stated */
        std::vector<uint8_t> bytes;

        bool operator== (const MidiEvent& other) const { return frame == other.frame && bytes == other.bytes; }
    };

    /** The fields of an LV2 time:Position object. Ardour leaves out the beat; a
        missing beat is sent as no time:beat key at all.
    */
    struct Position
    {
        float speed = 1.0f; /**< 0 stopped, 1 rolling */
        float beatsPerMinute = 120.0f;
        int64_t frame = 0;
        std::optional<double> beat; /**< quarter notes since the song start */
        int64_t bar = 0;
        float barBeat = 0.0f;
        float beatsPerBar = 4.0f;
        int beatUnit = 4;
    };

    /** Loads the bundle and looks up the plug-in; instantiate() creates it. */
    Lv2Host (const std::string& bundlePath, const std::string& pluginUri);
    ~Lv2Host();

    Lv2Host (const Lv2Host&) = delete;
    Lv2Host& operator= (const Lv2Host&) = delete;

    /** The plug-in's description as lilv read it, or nullptr if the bundle lacks it. */
    const LilvPlugin* getPlugin() const noexcept { return plugin; }
    LilvWorld* getWorld() const noexcept { return world; }

    /** Which ports a host connects: all of them, or only those the Turtle requires. */
    enum class OptionalPorts
    {
        connected,
        leftUnconnected
    };

    /** Creates and activates an instance with the features of the plug-in's Turtle.
        Ports left unconnected get a null buffer, as a host that skips them would give.
    */
    bool instantiate (double sampleRate, int maxBlockLength, OptionalPorts optionalPorts = OptionalPorts::connected);

    /** The symbols of the ports the last instantiate() left unconnected. */
    const std::vector<std::string>& getUnconnectedPorts() const noexcept { return unconnectedPorts; }

    //==============================================================================
    /** Queues messages for the next run(); frames are within that block. */
    void sendMidi (int64_t frame, std::vector<uint8_t> bytes);
    void sendNoteOn (int64_t frame, int note, int velocity = 100, int channel = 1);
    void sendNoteOff (int64_t frame, int note, int channel = 1);
    void sendPosition (int64_t frame, const Position& position);
    /** A patch:Set of the parameter whose URI ends in ":" + id, with its plain value: an
        atom:Int, rounded, if the Turtle gives the parameter that range, else an atom:Float.
    */
    void sendParameter (int64_t frame, const std::string& id, float value);

    /** Runs one block and returns the MIDI the plug-in wrote, in output order. */
    std::vector<MidiEvent> run (int numSamples);

    //==============================================================================
    /** Hands the plug-in a state through its state:interface, as a host loading a
        project does; key is the property URI, value an atom:String.
    */
    bool restoreStateProperty (const std::string& key, const std::string& value);

    /** The plug-in's state as lilv saves it for a host's project or preset. */
    LilvState* saveState();
    bool restoreState (const LilvState* state);

    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID urid) const;

    /** The URID features given to the plug-in, for lilv's state functions. */
    LV2_URID_Map* getMapFeature() noexcept { return &mapFeatureData; }
    LV2_URID_Unmap* getUnmapFeature() noexcept { return &unmapFeatureData; }

private:
    struct QueuedEvent
    {
        enum class Kind
        {
            midi,
            position,
            parameter
        };

        int64_t frame = 0;
        Kind kind = Kind::midi;
        std::vector<uint8_t> midi;
        Position position;
        std::string parameter;
        float value = 0.0f;
    };

    void writeInputSequence();
    void writePosition (const Position& position);
    void writeParameter (const std::string& id, float value);
    const void* getPortValue (const char* symbol, uint32_t* size, uint32_t* type);
    const LV2_Feature* const* getFeatures() const noexcept { return featureList.data(); }

    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID urid);

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;

    // deque: the strings never move, so the pointers handed out by unmap stay valid
    std::deque<std::string> uris;
    std::unordered_map<std::string, LV2_URID> urids;

    LV2_URID_Map mapFeatureData {};
    LV2_URID_Unmap unmapFeatureData {};
    int32_t minBlockLength = 1, maxBlockLength = 0, sequenceSize = 0;
    float sampleRateOption = 0.0f;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featureList;

    std::vector<uint64_t> inputBuffer, outputBuffer; // 64-bit words keep atoms aligned
    std::vector<std::vector<float>> audioBuffers;
    std::vector<float> controlValues;
    std::vector<std::string> unconnectedPorts;

    LV2_Atom_Forge forge {};
    std::vector<QueuedEvent> queue;
};
