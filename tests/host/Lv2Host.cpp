/*
 * Hosts one LV2 plug-in through lilv for tests. The constructor reads only the LV2 core bundle and
 * the given bundle. instantiate offers URID map and unmap, options and a bounded block length,
 * refuses a plug-in that needs anything else, and connects every port to buffers owned by the
 * host. MIDI, transport positions and parameter changes are queued with a frame. run() forges them
 * in frame order into the shared atom input buffer, runs one block and returns the MIDI that the
 * plug-in wrote to its output. State can be restored from a single string property or saved and
 * restored as a LilvState. URIDs come from the host's own table and stay valid for the host's
 * lifetime.
 */
#include "Lv2Host.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Room for a few hundred events per block, far beyond what any case here sends or expects.
constexpr size_t atomBufferBytes = 64 * 1024;

// Lets Node free lilv nodes when they leave scope, early returns included.
struct NodeDeleter
{
    void operator() (LilvNode* node) const { lilv_node_free (node); }
};

using Node = std::unique_ptr<LilvNode, NodeDeleter>;
} // namespace

//==============================================================================
Lv2Host::Lv2Host (const std::string& bundlePath, const std::string& pluginUri)
    : world (lilv_world_new())
{
    // The handle is this host, so the static mapUri and unmapUri reach this object's own table.
    // The plug-in and the forge both map through it.
    mapFeatureData = { this, mapUri };
    unmapFeatureData = { this, unmapUri };

    // Only the LV2 core bundle (for the plug-in classes) and the bundle under test are read,
    // so a copy installed in ~/.lv2 or /usr/lib/lv2 can never stand in for the fresh build.
    const Node coreBundle { lilv_new_file_uri (world, nullptr, PITCHROVER_LV2_CORE_BUNDLE "/") };
    lilv_world_load_bundle (world, coreBundle.get());
    lilv_world_load_specifications (world);
    lilv_world_load_plugin_classes (world);

    // lilv needs a bundle URI that ends in a slash, so one is added when the path lacks it.
    const auto bundleDirectory = bundlePath.back() == '/' ? bundlePath : bundlePath + "/";
    const Node bundle { lilv_new_file_uri (world, nullptr, bundleDirectory.c_str()) };
    lilv_world_load_bundle (world, bundle.get());

    const Node uri { lilv_new_uri (world, pluginUri.c_str()) };
    // Stays null when the bundle has no plug-in with this URI; instantiate then returns false.
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri.get());
}

// The instance is deactivated before it is freed, because instantiate activates it. The world goes
// last, since the plugin pointer belongs to it.
Lv2Host::~Lv2Host()
{
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    lilv_world_free (world);
}

//==============================================================================
bool Lv2Host::instantiate (double sampleRate, int maxBlock, OptionalPorts optionalPorts)
{
    // A second call is refused, because the ports are already bound to the existing instance.
    if (plugin == nullptr || instance != nullptr)
        return false;

    // These are members, not locals, because the options below point at them and must stay valid
    // as long as the instance lives.
    maxBlockLength = maxBlock;
    sequenceSize = (int32_t) atomBufferBytes;
    sampleRateOption = (float) sampleRate;

    const auto intType = map (LV2_ATOM__Int);
    // The last entry, all zeros, ends the array, as LV2 options require.
    options = {
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), intType, &sequenceSize },
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_PARAMETERS__sampleRate), sizeof (float), map (LV2_ATOM__Float), &sampleRateOption },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
    };

    features = {
        { LV2_URID__map, &mapFeatureData },
        { LV2_URID__unmap, &unmapFeatureData },
        { LV2_OPTIONS__options, options.data() },
        { LV2_BUF_SIZE__boundedBlockLength, nullptr }
    };

    // featureList holds pointers into features and is rebuilt on each call. LV2 needs the final
    // null that ends the list.
    featureList.clear();

    for (const auto& feature : features)
        featureList.push_back (&feature);

    featureList.push_back (nullptr);

    // A host refuses a plug-in whose required features it lacks, so this host does too.
    const auto required = lilv_plugin_get_required_features (plugin);

    // Each required feature URI is compared as a string with the four offered. The first one that
    // is missing frees the node list and fails.
    LILV_FOREACH (nodes, i, required)
    {
        const auto* requiredUri = lilv_node_as_uri (lilv_nodes_get (required, i));
        const auto offered = std::any_of (features.begin(), features.end(),
                                          [&] (const LV2_Feature& f) { return std::strcmp (f.URI, requiredUri) == 0; });

        if (! offered)
        {
            lilv_nodes_free (required);
            return false;
        }
    }

    lilv_nodes_free (required);

    instance = lilv_plugin_instantiate (plugin, sampleRate, featureList.data());

    if (instance == nullptr)
        return false;

    lv2_atom_forge_init (&forge, &mapFeatureData);

    // lilv gives NaN where a port has no default. The control branch below falls back to 0 in that
    // case.
    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    std::vector<float> minimums (numPorts), maximums (numPorts), defaults (numPorts);
    lilv_plugin_get_port_ranges_float (plugin, minimums.data(), maximums.data(), defaults.data());

    const Node audioPort { lilv_new_uri (world, LV2_CORE__AudioPort) };
    const Node atomPort { lilv_new_uri (world, LV2_ATOM__AtomPort) };
    const Node controlPort { lilv_new_uri (world, LV2_CORE__ControlPort) };
    const Node inputPort { lilv_new_uri (world, LV2_CORE__InputPort) };
    const Node connectionOptional { lilv_new_uri (world, LV2_CORE__connectionOptional) };

    // The vectors hold uint64_t so the atom buffers are 8-byte aligned: 64 KiB gives 8192
    // elements.
    inputBuffer.assign (atomBufferBytes / sizeof (uint64_t), 0);
    outputBuffer.assign (atomBufferBytes / sizeof (uint64_t), 0);
    audioBuffers.assign (numPorts, {});
    controlValues.assign (numPorts, 0.0f);
    unconnectedPorts.clear();

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        const auto isInput = lilv_port_is_a (plugin, port, inputPort.get());

        // Only with leftUnconnected do optional ports get null, and their symbols are recorded.
        // Otherwise every port gets a buffer.
        if (optionalPorts == OptionalPorts::leftUnconnected && lilv_port_has_property (plugin, port, connectionOptional.get()))
        {
            lilv_instance_connect_port (instance, index, nullptr);
            unconnectedPorts.push_back (lilv_node_as_string (lilv_port_get_symbol (plugin, port)));
            continue;
        }

        if (lilv_port_is_a (plugin, port, audioPort.get()))
        {
            // Sized to maxBlockLength, so run must never be asked for more frames than that.
            audioBuffers[index].assign ((size_t) maxBlockLength, 0.0f);
            lilv_instance_connect_port (instance, index, audioBuffers[index].data());
        }
        else if (lilv_port_is_a (plugin, port, atomPort.get()))
        {
            // Every atom input shares inputBuffer and every atom output shares outputBuffer.
            lilv_instance_connect_port (instance, index, isInput ? inputBuffer.data() : outputBuffer.data());
        }
        else if (lilv_port_is_a (plugin, port, controlPort.get()))
        {
            controlValues[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
            lilv_instance_connect_port (instance, index, &controlValues[index]);
        }
        else
        {
            // A port this host cannot feed: a real host would refuse the plug-in as well.
            lilv_instance_free (instance);
            // Cleared, so the destructor and later calls treat the host as having no instance. It
            // was never activated, so it is not deactivated.
            instance = nullptr;
            return false;
        }
    }

    lilv_instance_activate (instance);
    return true;
}

//==============================================================================
void Lv2Host::sendMidi (int64_t frame, std::vector<uint8_t> bytes)
{
    // Events are only queued. They reach the plug-in in the next run, where frame counts from the
    // start of that block.
    QueuedEvent event;
    event.frame = frame;
    event.kind = QueuedEvent::Kind::midi;
    event.midi = std::move (bytes);
    queue.push_back (std::move (event));
}

void Lv2Host::sendNoteOn (int64_t frame, int note, int velocity, int channel)
{
    // Channels 1 to 16 become the low nibble 0 to 15. For example, channel 1, note 60 and velocity
    // 100 give 0x90 0x3C 0x64.
    sendMidi (frame, { (uint8_t) (0x90 | (channel - 1)), (uint8_t) note, (uint8_t) velocity });
}

void Lv2Host::sendNoteOff (int64_t frame, int note, int channel)
{
    // Velocity 0 is sent as the third byte.
    sendMidi (frame, { (uint8_t) (0x80 | (channel - 1)), (uint8_t) note, 0 });
}

void Lv2Host::sendPosition (int64_t frame, const Position& position)
{
    QueuedEvent event;
    event.frame = frame;
    event.kind = QueuedEvent::Kind::position;
    event.position = position;
    queue.push_back (std::move (event));
}

// Whether the value goes out as an int or a float is decided when it is written, by
// writeParameter.
void Lv2Host::sendParameter (int64_t frame, const std::string& id, float value)
{
    QueuedEvent event;
    event.frame = frame;
    event.kind = QueuedEvent::Kind::parameter;
    event.parameter = id;
    event.value = value;
    queue.push_back (std::move (event));
}

//==============================================================================
std::vector<Lv2Host::MidiEvent> Lv2Host::run (int numSamples)
{
    std::vector<MidiEvent> result;

    if (instance == nullptr)
        return result;

    writeInputSequence();

    // An output port's buffer goes in as an empty chunk whose size is the room the plug-in has.
    auto* output = reinterpret_cast<LV2_Atom_Sequence*> (outputBuffer.data());
    // The type and size tell the plug-in how much room it has: 65536 minus the 8-byte atom header
    // gives 65528 bytes.
    output->atom.type = map (LV2_ATOM__Chunk);
    output->atom.size = (uint32_t) (atomBufferBytes - sizeof (LV2_Atom));

    lilv_instance_run (instance, (uint32_t) numSamples);

    const auto midiEvent = map (LV2_MIDI__MidiEvent);

    // If the plug-in left the chunk untouched, no sequence was written and the result stays empty.
    if (output->atom.type != map (LV2_ATOM__Sequence))
        return result;

    LV2_ATOM_SEQUENCE_FOREACH (output, event)
    {
        if (event->body.type != midiEvent)
            continue;

        const auto* bytes = reinterpret_cast<const uint8_t*> (event + 1);
        // The body follows the event header directly. The frame is relative to the start of this
        // block.
        result.push_back ({ event->time.frames, std::vector<uint8_t> (bytes, bytes + event->body.size) });
    }

    return result;
}

void Lv2Host::writeInputSequence()
{
    // Events of a sequence must be in time order; those at the same frame keep the order sent.
    std::stable_sort (queue.begin(), queue.end(),
                      [] (const QueuedEvent& a, const QueuedEvent& b) { return a.frame < b.frame; });

    // The forge writes from the start of inputBuffer on each run, so the sequence from the last
    // block is overwritten.
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (inputBuffer.data()), atomBufferBytes);

    LV2_Atom_Forge_Frame sequence;
    // Unit 0 means the event times are in frames.
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);

    for (const auto& event : queue)
    {
        lv2_atom_forge_frame_time (&forge, event.frame);

        switch (event.kind)
        {
            case QueuedEvent::Kind::midi:
                lv2_atom_forge_atom (&forge, (uint32_t) event.midi.size(), map (LV2_MIDI__MidiEvent));
                lv2_atom_forge_write (&forge, event.midi.data(), (uint32_t) event.midi.size());
                break;

            case QueuedEvent::Kind::position:
                writePosition (event.position);
                break;

            case QueuedEvent::Kind::parameter:
                writeParameter (event.parameter, event.value);
                break;
        }
    }

    lv2_atom_forge_pop (&forge, &sequence);
    // Clearing the queue makes each event go into exactly one block.
    queue.clear();
}

// Writes a time:Position object with frame, speed, bar, bar beat, beat unit, beats per bar and
// tempo. The song beat is added only when the position has one.
void Lv2Host::writePosition (const Position& position)
{
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_object (&forge, &object, 0, map (LV2_TIME__Position));

    lv2_atom_forge_key (&forge, map (LV2_TIME__frame));
    lv2_atom_forge_long (&forge, position.frame);
    lv2_atom_forge_key (&forge, map (LV2_TIME__speed));
    lv2_atom_forge_float (&forge, position.speed);
    lv2_atom_forge_key (&forge, map (LV2_TIME__bar));
    lv2_atom_forge_long (&forge, position.bar);
    lv2_atom_forge_key (&forge, map (LV2_TIME__barBeat));
    lv2_atom_forge_float (&forge, position.barBeat);
    lv2_atom_forge_key (&forge, map (LV2_TIME__beatUnit));
    lv2_atom_forge_int (&forge, position.beatUnit);
    lv2_atom_forge_key (&forge, map (LV2_TIME__beatsPerBar));
    lv2_atom_forge_float (&forge, position.beatsPerBar);
    lv2_atom_forge_key (&forge, map (LV2_TIME__beatsPerMinute));
    lv2_atom_forge_float (&forge, position.beatsPerMinute);

    if (position.beat.has_value())
    {
        lv2_atom_forge_key (&forge, map (LV2_TIME__beat));
        lv2_atom_forge_double (&forge, *position.beat);
    }

    lv2_atom_forge_pop (&forge, &object);
}

void Lv2Host::writeParameter (const std::string& id, float value)
{
    const auto* pluginUri = lilv_node_as_uri (lilv_plugin_get_uri (plugin));
    // The parameter's URI is the plug-in's URI, a colon and the id, for example "<plugin
    // uri>:transpose".
    const auto parameterUri = std::string (pluginUri) + ":" + id;

    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_object (&forge, &object, 0, map (LV2_PATCH__Set));
    lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
    lv2_atom_forge_urid (&forge, map (parameterUri.c_str()));
    lv2_atom_forge_key (&forge, map (LV2_PATCH__value));

    const Node parameter { lilv_new_uri (world, parameterUri.c_str()) };
    const Node rangeProperty { lilv_new_uri (world, LILV_NS_RDFS "range") };
    // The range comes from the loaded bundle's data. An atom:Int range sends the value rounded, so
    // 2.6 becomes 3. An unknown or non-integer range sends the float as it is.
    const Node range { lilv_world_get (world, parameter.get(), rangeProperty.get(), nullptr) };

    if (range != nullptr && lilv_node_is_uri (range.get()) && std::strcmp (lilv_node_as_uri (range.get()), LV2_ATOM__Int) == 0)
        lv2_atom_forge_int (&forge, (int32_t) std::lround (value));
    else
        lv2_atom_forge_float (&forge, value);
    lv2_atom_forge_pop (&forge, &object);
}

//==============================================================================
bool Lv2Host::restoreStateProperty (const std::string& key, const std::string& value)
{
    if (instance == nullptr)
        return false;

    const auto* stateInterface = static_cast<const LV2_State_Interface*> (
        lilv_instance_get_extension_data (instance, LV2_STATE__interface));

    if (stateInterface == nullptr)
        return false;

    // Passed as the handle to the retrieve callback, which answers only for this one key. It holds
    // a reference, so value must outlive the restore call.
    struct Property
    {
        LV2_URID key;
        LV2_URID stringType;
        const std::string& value;
    };

    Property property { map (key.c_str()), map (LV2_ATOM__String), value };

    const auto retrieve = [] (LV2_State_Handle handle, uint32_t wanted, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
        const auto& p = *static_cast<const Property*> (handle);

        // Any other key gets null, which the plug-in sees as a property that is absent.
        if (wanted != p.key)
            return nullptr;

        *size = p.value.size() + 1;
        *type = p.stringType;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        // The size includes the terminating zero, as an atom:String body does. The pointer stays
        // valid because value outlives the restore.
        return p.value.c_str();
    };

    // Succeeds only when the plug-in reports LV2_STATE_SUCCESS; flags are 0.
    return stateInterface->restore (lilv_instance_get_handle (instance), retrieve, &property,
                                    0, getFeatures())
           == LV2_STATE_SUCCESS;
}

// With no directories given, the state carries no file paths. The caller owns the returned
// LilvState and frees it with lilv_state_free.
LilvState* Lv2Host::saveState()
{
    if (instance == nullptr)
        return nullptr;

    const auto getValue = [] (const char* symbol, void* userData, uint32_t* size, uint32_t* type) -> const void* {
        // Port values are read from controlValues through getPortValue.
        return static_cast<Lv2Host*> (userData)->getPortValue (symbol, size, type);
    };

    return lilv_state_new_from_instance (plugin, instance, &mapFeatureData,
                                         nullptr, nullptr, nullptr, nullptr,
                                         getValue, this,
                                         LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, getFeatures());
}

bool Lv2Host::restoreState (const LilvState* state)
{
    if (instance == nullptr || state == nullptr)
        return false;

    lilv_state_restore (state, instance, nullptr, nullptr, 0, getFeatures());
    return true;
}

// The pointer it returns points into controlValues and stays valid until the next instantiate
// reassigns that vector. An unknown symbol gives null.
const void* Lv2Host::getPortValue (const char* symbol, uint32_t* size, uint32_t* type)
{
    const Node symbolNode { lilv_new_string (world, symbol) };
    const auto* port = lilv_plugin_get_port_by_symbol (plugin, symbolNode.get());

    if (port == nullptr)
        return nullptr;

    *size = sizeof (float);
    *type = map (LV2_ATOM__Float);
    return &controlValues[lilv_port_get_index (plugin, port)];
}

//==============================================================================
LV2_URID Lv2Host::map (const char* uri)
{
    // URIDs start at 1, because LV2 reserves 0: the first new URI gets 1 and the second gets 2. A
    // URI seen before returns the URID it was given then.
    const auto found = urids.find (uri);

    if (found != urids.end())
        return found->second;

    uris.emplace_back (uri);
    const auto urid = (LV2_URID) uris.size();
    urids.emplace (uris.back(), urid);
    return urid;
}

const char* Lv2Host::unmap (LV2_URID urid) const
{
    // 0, or any number above the count mapped so far, gives null. Otherwise urid N is looked up as
    // uris[N - 1].
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

LV2_URID Lv2Host::mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    // A static trampoline, because LV2 calls a plain C function with the handle that was set in
    // the feature data.
    return static_cast<Lv2Host*> (handle)->map (uri);
}

const char* Lv2Host::unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    return static_cast<const Lv2Host*> (handle)->unmap (urid);
}
