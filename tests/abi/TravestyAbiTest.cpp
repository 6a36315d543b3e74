// Our VST 3 interface layer against an independent statement of the ABI: Debian's
// dpf-source pure-C headers, read by a C translation unit (TravestyLayout.c). Every
// interface ID, every method's vtable slot and every record's size and field offsets must
// agree, so a wrong ID, a method out of order or a field in the wrong place fails here.

#include "TravestyLayout.h"

#include "vst3/IAttributeList.h"
#include "vst3/IAudioProcessor.h"
#include "vst3/IBStream.h"
#include "vst3/IComponent.h"
#include "vst3/IComponentHandler.h"
#include "vst3/IComponentHandler2.h"
#include "vst3/IConnectionPoint.h"
#include "vst3/IEditController.h"
#include "vst3/IEventHandler.h"
#include "vst3/IEventList.h"
#include "vst3/IHostApplication.h"
#include "vst3/IMessage.h"
#include "vst3/IMidiMapping.h"
#include "vst3/IParamValueQueue.h"
#include "vst3/IParameterChanges.h"
#include "vst3/IPlugFrame.h"
#include "vst3/IPlugView.h"
#include "vst3/IPluginFactory3.h"
#include "vst3/IRunLoop.h"
#include "vst3/ITimerHandler.h"
#include "vst3/IUnitInfo.h"
#include "vst3/Structs.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zarn::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The vtable slot of a virtual member function. In the Itanium C++ ABI (g++ and clang on
// Linux) a pointer to a virtual member holds 1 + the byte offset of its vtable entry.
template <class Method>
int slotOf(Method method)
{
    // The Itanium representation is two words, a function address or vtable offset followed by a
    // this-adjustment; a member pointer of any other size stops the build here instead of being
    // misread.
    static_assert(sizeof(Method) == 2 * sizeof(std::uintptr_t));
    std::uintptr_t words[2];
    // Copying the bytes out reads the member pointer's representation, since a member pointer
    // cannot be cast to an integer.
    std::memcpy(words, &method, sizeof words);
    // A non-virtual function's address is even, so its low bit is clear; a virtual entry is stored
    // as its offset plus 1, which is odd.
    if ((words[0] & 1u) == 0)
        return -1; // not virtual: no slot at all
    // Slots count the whole vtable, inherited entries included. With 8-byte pointers
    // queryInterface stores 1 and gives (1 - 1) / 8 = 0, release stores 17 and gives 2, and
    // IPluginBase::initialize, after FUnknown's three entries, stores 25 and gives slot 3.
    return static_cast<int>((words[0] - 1) / sizeof(void*));
}

// One method to match against the C side's travestySlots by interface and method name, both in the
// C headers' spelling; slot is computed from our C++ declaration.
struct Slot
{
    std::string interfaceName;
    // The C side's spelling, so "ref" here stands for our addRef.
    std::string method;
    // -1 marks a member that is not virtual.
    int slot;
};

#define OUR_SLOT(C, I, c, m)                                                                                 \
    Slot                                                                                                     \
    {                                                                                                        \
#C, #c, slotOf(&I::m)                                                                                \
    }

// Built once on first use and reused by every loop below. Each interface lists only the methods it
// declares itself; inherited ones appear once, under the interface that declares them, and the
// slot-count check relies on that. Order carries no meaning, since matching is by name.
const std::vector<Slot>& ourSlots()
{
    // Adding a method to one of our interfaces needs a row here and on the C side, or the count
    // check fails.
    static const std::vector<Slot> slots = {
        OUR_SLOT(v3_funknown, FUnknown, query_interface, queryInterface),
        OUR_SLOT(v3_funknown, FUnknown, ref, addRef),
        OUR_SLOT(v3_funknown, FUnknown, unref, release),
        OUR_SLOT(v3_plugin_base, IPluginBase, initialize, initialize),
        OUR_SLOT(v3_plugin_base, IPluginBase, terminate, terminate),
        OUR_SLOT(v3_component, IComponent, get_controller_class_id, getControllerClassId),
        OUR_SLOT(v3_component, IComponent, set_io_mode, setIoMode),
        OUR_SLOT(v3_component, IComponent, get_bus_count, getBusCount),
        OUR_SLOT(v3_component, IComponent, get_bus_info, getBusInfo),
        OUR_SLOT(v3_component, IComponent, get_routing_info, getRoutingInfo),
        OUR_SLOT(v3_component, IComponent, activate_bus, activateBus),
        OUR_SLOT(v3_component, IComponent, set_active, setActive),
        OUR_SLOT(v3_component, IComponent, set_state, setState),
        OUR_SLOT(v3_component, IComponent, get_state, getState),
        OUR_SLOT(v3_bstream, IBStream, read, read),
        OUR_SLOT(v3_bstream, IBStream, write, write),
        OUR_SLOT(v3_bstream, IBStream, seek, seek),
        OUR_SLOT(v3_bstream, IBStream, tell, tell),
        OUR_SLOT(v3_audio_processor, IAudioProcessor, set_bus_arrangements, setBusArrangements),
        OUR_SLOT(v3_audio_processor, IAudioProcessor, get_bus_arrangement, getBusArrangement),
        OUR_SLOT(v3_audio_processor, IAudioProcessor, can_process_sample_size, canProcessSampleSize),
        OUR_SLOT(v3_audio_processor, IAudioProcessor, get_latency_samples, getLatencySamples),
        OUR_SLOT(v3_audio_processor, IAudioProcessor, setup_processing, setupProcessing),
        OUR_SLOT(v3_audio_processor, IAudioProcessor, set_processing, setProcessing),
        OUR_SLOT(v3_audio_processor, IAudioProcessor, process, process),
        OUR_SLOT(v3_audio_processor, IAudioProcessor, get_tail_samples, getTailSamples),
        OUR_SLOT(v3_param_value_queue, IParamValueQueue, get_param_id, getParameterId),
        OUR_SLOT(v3_param_value_queue, IParamValueQueue, get_point_count, getPointCount),
        OUR_SLOT(v3_param_value_queue, IParamValueQueue, get_point, getPoint),
        OUR_SLOT(v3_param_value_queue, IParamValueQueue, add_point, addPoint),
        OUR_SLOT(v3_param_changes, IParameterChanges, get_param_count, getParameterCount),
        OUR_SLOT(v3_param_changes, IParameterChanges, get_param_data, getParameterData),
        OUR_SLOT(v3_param_changes, IParameterChanges, add_param_data, addParameterData),
        OUR_SLOT(v3_event_list, IEventList, get_event_count, getEventCount),
        OUR_SLOT(v3_event_list, IEventList, get_event, getEvent),
        OUR_SLOT(v3_event_list, IEventList, add_event, addEvent),
        OUR_SLOT(v3_component_handler, IComponentHandler, begin_edit, beginEdit),
        OUR_SLOT(v3_component_handler, IComponentHandler, perform_edit, performEdit),
        OUR_SLOT(v3_component_handler, IComponentHandler, end_edit, endEdit),
        OUR_SLOT(v3_component_handler, IComponentHandler, restart_component, restartComponent),
        OUR_SLOT(v3_component_handler2, IComponentHandler2, set_dirty, setDirty),
        OUR_SLOT(v3_component_handler2, IComponentHandler2, request_open_editor, requestOpenEditor),
        OUR_SLOT(v3_component_handler2, IComponentHandler2, start_group_edit, startGroupEdit),
        OUR_SLOT(v3_component_handler2, IComponentHandler2, finish_group_edit, finishGroupEdit),
        OUR_SLOT(v3_edit_controller, IEditController, set_component_state, setComponentState),
        OUR_SLOT(v3_edit_controller, IEditController, set_state, setState),
        OUR_SLOT(v3_edit_controller, IEditController, get_state, getState),
        OUR_SLOT(v3_edit_controller, IEditController, get_parameter_count, getParameterCount),
        OUR_SLOT(v3_edit_controller, IEditController, get_parameter_info, getParameterInfo),
        OUR_SLOT(v3_edit_controller, IEditController, get_parameter_string_for_value, getParamStringByValue),
        OUR_SLOT(v3_edit_controller, IEditController, get_parameter_value_for_string, getParamValueByString),
        OUR_SLOT(v3_edit_controller, IEditController, normalised_parameter_to_plain, normalizedParamToPlain),
        OUR_SLOT(v3_edit_controller, IEditController, plain_parameter_to_normalised, plainParamToNormalized),
        OUR_SLOT(v3_edit_controller, IEditController, get_parameter_normalised, getParamNormalized),
        OUR_SLOT(v3_edit_controller, IEditController, set_parameter_normalised, setParamNormalized),
        OUR_SLOT(v3_edit_controller, IEditController, set_component_handler, setComponentHandler),
        OUR_SLOT(v3_edit_controller, IEditController, create_view, createView),
        OUR_SLOT(v3_midi_mapping, IMidiMapping, get_midi_controller_assignment, getMidiControllerAssignment),
        OUR_SLOT(v3_plugin_factory, IPluginFactory, get_factory_info, getFactoryInfo),
        OUR_SLOT(v3_plugin_factory, IPluginFactory, num_classes, countClasses),
        OUR_SLOT(v3_plugin_factory, IPluginFactory, get_class_info, getClassInfo),
        OUR_SLOT(v3_plugin_factory, IPluginFactory, create_instance, createInstance),
        OUR_SLOT(v3_plugin_factory_2, IPluginFactory2, get_class_info_2, getClassInfo2),
        OUR_SLOT(v3_plugin_factory_3, IPluginFactory3, get_class_info_utf16, getClassInfoUnicode),
        OUR_SLOT(v3_plugin_factory_3, IPluginFactory3, set_host_context, setHostContext),
        OUR_SLOT(v3_host_application, IHostApplication, get_name, getName),
        OUR_SLOT(v3_host_application, IHostApplication, create_instance, createInstance),
        OUR_SLOT(v3_attribute_list, IAttributeList, set_int, setInt),
        OUR_SLOT(v3_attribute_list, IAttributeList, get_int, getInt),
        OUR_SLOT(v3_attribute_list, IAttributeList, set_float, setFloat),
        OUR_SLOT(v3_attribute_list, IAttributeList, get_float, getFloat),
        OUR_SLOT(v3_attribute_list, IAttributeList, set_string, setString),
        OUR_SLOT(v3_attribute_list, IAttributeList, get_string, getString),
        OUR_SLOT(v3_attribute_list, IAttributeList, set_binary, setBinary),
        OUR_SLOT(v3_attribute_list, IAttributeList, get_binary, getBinary),
        OUR_SLOT(v3_message, IMessage, get_message_id, getMessageID),
        OUR_SLOT(v3_message, IMessage, set_message_id, setMessageID),
        OUR_SLOT(v3_message, IMessage, get_attributes, getAttributes),
        OUR_SLOT(v3_connection_point, IConnectionPoint, connect, connect),
        OUR_SLOT(v3_connection_point, IConnectionPoint, disconnect, disconnect),
        OUR_SLOT(v3_connection_point, IConnectionPoint, notify, notify),
        OUR_SLOT(v3_unit_information, IUnitInfo, get_unit_count, getUnitCount),
        OUR_SLOT(v3_unit_information, IUnitInfo, get_unit_info, getUnitInfo),
        OUR_SLOT(v3_unit_information, IUnitInfo, get_program_list_count, getProgramListCount),
        OUR_SLOT(v3_unit_information, IUnitInfo, get_program_list_info, getProgramListInfo),
        OUR_SLOT(v3_unit_information, IUnitInfo, get_program_name, getProgramName),
        OUR_SLOT(v3_unit_information, IUnitInfo, get_program_info, getProgramInfo),
        OUR_SLOT(v3_unit_information, IUnitInfo, has_program_pitch_names, hasProgramPitchNames),
        OUR_SLOT(v3_unit_information, IUnitInfo, get_program_pitch_name, getProgramPitchName),
        OUR_SLOT(v3_unit_information, IUnitInfo, get_selected_unit, getSelectedUnit),
        OUR_SLOT(v3_unit_information, IUnitInfo, select_unit, selectUnit),
        OUR_SLOT(v3_unit_information, IUnitInfo, get_unit_by_bus, getUnitByBus),
        OUR_SLOT(v3_unit_information, IUnitInfo, set_unit_program_data, setUnitProgramData),
        OUR_SLOT(v3_plugin_view, IPlugView, is_platform_type_supported, isPlatformTypeSupported),
        OUR_SLOT(v3_plugin_view, IPlugView, attached, attached),
        OUR_SLOT(v3_plugin_view, IPlugView, removed, removed),
        OUR_SLOT(v3_plugin_view, IPlugView, on_wheel, onWheel),
        OUR_SLOT(v3_plugin_view, IPlugView, on_key_down, onKeyDown),
        OUR_SLOT(v3_plugin_view, IPlugView, on_key_up, onKeyUp),
        OUR_SLOT(v3_plugin_view, IPlugView, get_size, getSize),
        OUR_SLOT(v3_plugin_view, IPlugView, on_size, onSize),
        OUR_SLOT(v3_plugin_view, IPlugView, on_focus, onFocus),
        OUR_SLOT(v3_plugin_view, IPlugView, set_frame, setFrame),
        OUR_SLOT(v3_plugin_view, IPlugView, can_resize, canResize),
        OUR_SLOT(v3_plugin_view, IPlugView, check_size_constraint, checkSizeConstraint),
        OUR_SLOT(v3_plugin_frame, IPlugFrame, resize_view, resizeView),
        OUR_SLOT(v3_event_handler, Linux::IEventHandler, on_fd_is_set, onFDIsSet),
        OUR_SLOT(v3_timer_handler, Linux::ITimerHandler, on_timer, onTimer),
        OUR_SLOT(v3_run_loop, Linux::IRunLoop, register_event_handler, registerEventHandler),
        OUR_SLOT(v3_run_loop, Linux::IRunLoop, unregister_event_handler, unregisterEventHandler),
        OUR_SLOT(v3_run_loop, Linux::IRunLoop, register_timer, registerTimer),
        OUR_SLOT(v3_run_loop, Linux::IRunLoop, unregister_timer, unregisterTimer),
    };
    // Returns the one static vector, so the nested loops in the tests do not rebuild or copy it.
    return slots;
}

// Pairs the C side's interface name with our interface ID.
struct Interface
{
    // Also the key the slot-count loop uses to group ourSlots rows, so it must match the names
    // used there.
    std::string interfaceName;
    // Read as 16 raw bytes by the ID test, so our ID's byte order must equal the C side's exactly.
    const char* iid;
};

// Same pattern as ourSlots: one static list, built on first use, matched by name.
const std::vector<Interface>& ourInterfaces()
{
    static const std::vector<Interface> interfaces = {
        {"v3_funknown", FUnknown::iid},
        {"v3_plugin_base", IPluginBase::iid},
        {"v3_component", IComponent::iid},
        {"v3_bstream", IBStream::iid},
        {"v3_audio_processor", IAudioProcessor::iid},
        {"v3_param_value_queue", IParamValueQueue::iid},
        {"v3_param_changes", IParameterChanges::iid},
        {"v3_event_list", IEventList::iid},
        {"v3_component_handler", IComponentHandler::iid},
        {"v3_component_handler2", IComponentHandler2::iid},
        {"v3_edit_controller", IEditController::iid},
        {"v3_midi_mapping", IMidiMapping::iid},
        {"v3_plugin_factory", IPluginFactory::iid},
        {"v3_plugin_factory_2", IPluginFactory2::iid},
        {"v3_plugin_factory_3", IPluginFactory3::iid},
        {"v3_host_application", IHostApplication::iid},
        {"v3_attribute_list", IAttributeList::iid},
        {"v3_message", IMessage::iid},
        {"v3_connection_point", IConnectionPoint::iid},
        {"v3_unit_information", IUnitInfo::iid},
        {"v3_plugin_view", IPlugView::iid},
        {"v3_plugin_frame", IPlugFrame::iid},
        {"v3_event_handler", Linux::IEventHandler::iid},
        {"v3_timer_handler", Linux::ITimerHandler::iid},
        {"v3_run_loop", Linux::IRunLoop::iid},
    };
    return interfaces;
}

// One size or offset to compare; a row with an empty field name holds the whole record's size.
struct Field
{
    std::string record;
    std::string field;
    // offsetof taken on our C++ record.
    size_t offset;
    // For an array field this is the whole array, so a text buffer of the wrong length fails as
    // well as a misplaced one.
    size_t size;
};

// A size row gets an empty field name and offset 0, so the C side must list its whole-record sizes
// under an empty field name too for the lookup to find them.
#define OUR_SIZE(C, S)                                                                                       \
    Field                                                                                                    \
    {                                                                                                        \
#C, "", 0, sizeof(S)                                                                                 \
    }
// sizeof(S::f) names the member without an object. Members of a union, such as the Event payloads,
// each get their own row, so every alternative's offset and size is checked, not only the union as
// a whole.
#define OUR_FIELD(C, c, S, f)                                                                                \
    Field                                                                                                    \
    {                                                                                                        \
#C, #c, offsetof(S, f), sizeof(S::f)                                                                 \
    }

// Within each record the size row comes first for reading only; the lookup goes by record and
// field name.
const std::vector<Field>& ourFields()
{
    static const std::vector<Field> fields = {
        OUR_SIZE(v3_factory_info, PFactoryInfo),
        OUR_FIELD(v3_factory_info, vendor, PFactoryInfo, vendor),
        OUR_FIELD(v3_factory_info, url, PFactoryInfo, url),
        OUR_FIELD(v3_factory_info, email, PFactoryInfo, email),
        OUR_FIELD(v3_factory_info, flags, PFactoryInfo, flags),
        OUR_SIZE(v3_class_info, PClassInfo),
        OUR_FIELD(v3_class_info, class_id, PClassInfo, cid),
        OUR_FIELD(v3_class_info, cardinality, PClassInfo, cardinality),
        OUR_FIELD(v3_class_info, category, PClassInfo, category),
        OUR_FIELD(v3_class_info, name, PClassInfo, name),
        OUR_SIZE(v3_class_info_2, PClassInfo2),
        OUR_FIELD(v3_class_info_2, class_id, PClassInfo2, cid),
        OUR_FIELD(v3_class_info_2, cardinality, PClassInfo2, cardinality),
        OUR_FIELD(v3_class_info_2, category, PClassInfo2, category),
        OUR_FIELD(v3_class_info_2, name, PClassInfo2, name),
        OUR_FIELD(v3_class_info_2, class_flags, PClassInfo2, classFlags),
        OUR_FIELD(v3_class_info_2, sub_categories, PClassInfo2, subCategories),
        OUR_FIELD(v3_class_info_2, vendor, PClassInfo2, vendor),
        OUR_FIELD(v3_class_info_2, version, PClassInfo2, version),
        OUR_FIELD(v3_class_info_2, sdk_version, PClassInfo2, sdkVersion),
        OUR_SIZE(v3_class_info_3, PClassInfoW),
        OUR_FIELD(v3_class_info_3, class_id, PClassInfoW, cid),
        OUR_FIELD(v3_class_info_3, cardinality, PClassInfoW, cardinality),
        OUR_FIELD(v3_class_info_3, category, PClassInfoW, category),
        OUR_FIELD(v3_class_info_3, name, PClassInfoW, name),
        OUR_FIELD(v3_class_info_3, class_flags, PClassInfoW, classFlags),
        OUR_FIELD(v3_class_info_3, sub_categories, PClassInfoW, subCategories),
        OUR_FIELD(v3_class_info_3, vendor, PClassInfoW, vendor),
        OUR_FIELD(v3_class_info_3, version, PClassInfoW, version),
        OUR_FIELD(v3_class_info_3, sdk_version, PClassInfoW, sdkVersion),
        OUR_SIZE(v3_bus_info, BusInfo),
        OUR_FIELD(v3_bus_info, media_type, BusInfo, mediaType),
        OUR_FIELD(v3_bus_info, direction, BusInfo, direction),
        OUR_FIELD(v3_bus_info, channel_count, BusInfo, channelCount),
        OUR_FIELD(v3_bus_info, bus_name, BusInfo, name),
        OUR_FIELD(v3_bus_info, bus_type, BusInfo, busType),
        OUR_FIELD(v3_bus_info, flags, BusInfo, flags),
        OUR_SIZE(v3_routing_info, RoutingInfo),
        OUR_FIELD(v3_routing_info, media_type, RoutingInfo, mediaType),
        OUR_FIELD(v3_routing_info, bus_idx, RoutingInfo, busIndex),
        OUR_FIELD(v3_routing_info, channel, RoutingInfo, channel),
        OUR_SIZE(v3_process_setup, ProcessSetup),
        OUR_FIELD(v3_process_setup, process_mode, ProcessSetup, processMode),
        OUR_FIELD(v3_process_setup, symbolic_sample_size, ProcessSetup, symbolicSampleSize),
        OUR_FIELD(v3_process_setup, max_block_size, ProcessSetup, maxSamplesPerBlock),
        OUR_FIELD(v3_process_setup, sample_rate, ProcessSetup, sampleRate),
        OUR_SIZE(v3_audio_bus_buffers, AudioBusBuffers),
        OUR_FIELD(v3_audio_bus_buffers, num_channels, AudioBusBuffers, numChannels),
        OUR_FIELD(v3_audio_bus_buffers, channel_silence_bitset, AudioBusBuffers, silenceFlags),
        OUR_FIELD(v3_audio_bus_buffers, channel_buffers_32, AudioBusBuffers, channelBuffers32),
        OUR_FIELD(v3_audio_bus_buffers, channel_buffers_64, AudioBusBuffers, channelBuffers64),
        OUR_SIZE(v3_chord, Chord),
        OUR_FIELD(v3_chord, key_note, Chord, keyNote),
        OUR_FIELD(v3_chord, root_note, Chord, rootNote),
        OUR_FIELD(v3_chord, chord_mask, Chord, chordMask),
        OUR_SIZE(v3_frame_rate, FrameRate),
        OUR_FIELD(v3_frame_rate, fps, FrameRate, framesPerSecond),
        OUR_FIELD(v3_frame_rate, flags, FrameRate, flags),
        OUR_SIZE(v3_process_context, ProcessContext),
        OUR_FIELD(v3_process_context, state, ProcessContext, state),
        OUR_FIELD(v3_process_context, sample_rate, ProcessContext, sampleRate),
        OUR_FIELD(v3_process_context, project_time_in_samples, ProcessContext, projectTimeSamples),
        OUR_FIELD(v3_process_context, system_time_ns, ProcessContext, systemTime),
        OUR_FIELD(v3_process_context, continuous_time_in_samples, ProcessContext, continousTimeSamples),
        OUR_FIELD(v3_process_context, project_time_quarters, ProcessContext, projectTimeMusic),
        OUR_FIELD(v3_process_context, bar_position_quarters, ProcessContext, barPositionMusic),
        OUR_FIELD(v3_process_context, cycle_start_quarters, ProcessContext, cycleStartMusic),
        OUR_FIELD(v3_process_context, cycle_end_quarters, ProcessContext, cycleEndMusic),
        OUR_FIELD(v3_process_context, bpm, ProcessContext, tempo),
        OUR_FIELD(v3_process_context, time_sig_numerator, ProcessContext, timeSigNumerator),
        OUR_FIELD(v3_process_context, time_sig_denom, ProcessContext, timeSigDenominator),
        OUR_FIELD(v3_process_context, chord, ProcessContext, chord),
        OUR_FIELD(v3_process_context, smpte_offset_subframes, ProcessContext, smpteOffsetSubframes),
        OUR_FIELD(v3_process_context, frame_rate, ProcessContext, frameRate),
        OUR_FIELD(v3_process_context, samples_to_next_clock, ProcessContext, samplesToNextClock),
        OUR_SIZE(v3_process_data, ProcessData),
        OUR_FIELD(v3_process_data, process_mode, ProcessData, processMode),
        OUR_FIELD(v3_process_data, symbolic_sample_size, ProcessData, symbolicSampleSize),
        OUR_FIELD(v3_process_data, nframes, ProcessData, numSamples),
        OUR_FIELD(v3_process_data, num_input_buses, ProcessData, numInputs),
        OUR_FIELD(v3_process_data, num_output_buses, ProcessData, numOutputs),
        OUR_FIELD(v3_process_data, inputs, ProcessData, inputs),
        OUR_FIELD(v3_process_data, outputs, ProcessData, outputs),
        OUR_FIELD(v3_process_data, input_params, ProcessData, inputParameterChanges),
        OUR_FIELD(v3_process_data, output_params, ProcessData, outputParameterChanges),
        OUR_FIELD(v3_process_data, input_events, ProcessData, inputEvents),
        OUR_FIELD(v3_process_data, output_events, ProcessData, outputEvents),
        OUR_FIELD(v3_process_data, ctx, ProcessData, processContext),
        OUR_SIZE(v3_event_note_on, NoteOnEvent),
        OUR_FIELD(v3_event_note_on, channel, NoteOnEvent, channel),
        OUR_FIELD(v3_event_note_on, pitch, NoteOnEvent, pitch),
        OUR_FIELD(v3_event_note_on, tuning, NoteOnEvent, tuning),
        OUR_FIELD(v3_event_note_on, velocity, NoteOnEvent, velocity),
        OUR_FIELD(v3_event_note_on, length, NoteOnEvent, length),
        OUR_FIELD(v3_event_note_on, note_id, NoteOnEvent, noteId),
        OUR_SIZE(v3_event_note_off, NoteOffEvent),
        OUR_FIELD(v3_event_note_off, channel, NoteOffEvent, channel),
        OUR_FIELD(v3_event_note_off, pitch, NoteOffEvent, pitch),
        OUR_FIELD(v3_event_note_off, velocity, NoteOffEvent, velocity),
        OUR_FIELD(v3_event_note_off, note_id, NoteOffEvent, noteId),
        OUR_FIELD(v3_event_note_off, tuning, NoteOffEvent, tuning),
        OUR_SIZE(v3_event_data, DataEvent),
        OUR_FIELD(v3_event_data, size, DataEvent, size),
        OUR_FIELD(v3_event_data, type, DataEvent, type),
        OUR_FIELD(v3_event_data, bytes, DataEvent, bytes),
        OUR_SIZE(v3_event_poly_pressure, PolyPressureEvent),
        OUR_FIELD(v3_event_poly_pressure, channel, PolyPressureEvent, channel),
        OUR_FIELD(v3_event_poly_pressure, pitch, PolyPressureEvent, pitch),
        OUR_FIELD(v3_event_poly_pressure, pressure, PolyPressureEvent, pressure),
        OUR_FIELD(v3_event_poly_pressure, note_id, PolyPressureEvent, noteId),
        OUR_SIZE(v3_event_chord, ChordEvent),
        OUR_FIELD(v3_event_chord, root, ChordEvent, root),
        OUR_FIELD(v3_event_chord, bass_note, ChordEvent, bassNote),
        OUR_FIELD(v3_event_chord, mask, ChordEvent, mask),
        OUR_FIELD(v3_event_chord, text_len, ChordEvent, textLen),
        OUR_FIELD(v3_event_chord, text, ChordEvent, text),
        OUR_SIZE(v3_event_scale, ScaleEvent),
        OUR_FIELD(v3_event_scale, root, ScaleEvent, root),
        OUR_FIELD(v3_event_scale, mask, ScaleEvent, mask),
        OUR_FIELD(v3_event_scale, text_len, ScaleEvent, textLen),
        OUR_FIELD(v3_event_scale, text, ScaleEvent, text),
        OUR_SIZE(v3_event_legacy_midi_cc_out, LegacyMIDICCOutEvent),
        OUR_FIELD(v3_event_legacy_midi_cc_out, cc_number, LegacyMIDICCOutEvent, controlNumber),
        OUR_FIELD(v3_event_legacy_midi_cc_out, channel, LegacyMIDICCOutEvent, channel),
        OUR_FIELD(v3_event_legacy_midi_cc_out, value, LegacyMIDICCOutEvent, value),
        OUR_FIELD(v3_event_legacy_midi_cc_out, value2, LegacyMIDICCOutEvent, value2),
        OUR_SIZE(v3_event_note_expression_value, NoteExpressionValueEvent),
        OUR_FIELD(v3_event_note_expression_value, type_id, NoteExpressionValueEvent, typeId),
        OUR_FIELD(v3_event_note_expression_value, note_id, NoteExpressionValueEvent, noteId),
        OUR_FIELD(v3_event_note_expression_value, value, NoteExpressionValueEvent, value),
        OUR_SIZE(v3_event, Event),
        OUR_FIELD(v3_event, bus_index, Event, busIndex),
        OUR_FIELD(v3_event, sample_offset, Event, sampleOffset),
        OUR_FIELD(v3_event, ppq_position, Event, ppqPosition),
        OUR_FIELD(v3_event, flags, Event, flags),
        OUR_FIELD(v3_event, type, Event, type),
        OUR_FIELD(v3_event, note_on, Event, noteOn),
        OUR_FIELD(v3_event, note_off, Event, noteOff),
        OUR_FIELD(v3_event, data, Event, data),
        OUR_FIELD(v3_event, poly_pressure, Event, polyPressure),
        OUR_FIELD(v3_event, chord, Event, chord),
        OUR_FIELD(v3_event, scale, Event, scale),
        OUR_FIELD(v3_event, midi_cc_out, Event, midiCCOut),
        OUR_FIELD(v3_event, note_exp_value, Event, noteExpressionValue),
        OUR_SIZE(v3_param_info, ParameterInfo),
        OUR_FIELD(v3_param_info, param_id, ParameterInfo, id),
        OUR_FIELD(v3_param_info, title, ParameterInfo, title),
        OUR_FIELD(v3_param_info, short_title, ParameterInfo, shortTitle),
        OUR_FIELD(v3_param_info, units, ParameterInfo, units),
        OUR_FIELD(v3_param_info, step_count, ParameterInfo, stepCount),
        OUR_FIELD(v3_param_info, default_normalised_value, ParameterInfo, defaultNormalizedValue),
        OUR_FIELD(v3_param_info, unit_id, ParameterInfo, unitId),
        OUR_FIELD(v3_param_info, flags, ParameterInfo, flags),
        OUR_SIZE(v3_unit_info, UnitInfo),
        OUR_FIELD(v3_unit_info, id, UnitInfo, id),
        OUR_FIELD(v3_unit_info, parent_unit_id, UnitInfo, parentUnitId),
        OUR_FIELD(v3_unit_info, name, UnitInfo, name),
        OUR_FIELD(v3_unit_info, program_list_id, UnitInfo, programListId),
        OUR_SIZE(v3_program_list_info, ProgramListInfo),
        OUR_FIELD(v3_program_list_info, id, ProgramListInfo, id),
        OUR_FIELD(v3_program_list_info, name, ProgramListInfo, name),
        OUR_FIELD(v3_program_list_info, programCount, ProgramListInfo, programCount),
        OUR_SIZE(v3_view_rect, ViewRect),
        OUR_FIELD(v3_view_rect, left, ViewRect, left),
        OUR_FIELD(v3_view_rect, top, ViewRect, top),
        OUR_FIELD(v3_view_rect, right, ViewRect, right),
        OUR_FIELD(v3_view_rect, bottom, ViewRect, bottom),
    };
    // Returns the one static vector, as ourSlots does.
    return fields;
}

// Both sides must list the same number of interfaces because the loop walks only the C side;
// without the count check an extra interface of ours would never be compared.
TEST(TravestyAbi, EveryInterfaceIdMatches)
{
    // ASSERT ends the test on a count mismatch, before the per-name lookups run.
    ASSERT_EQ(ourInterfaces().size(), travestyInterfaceCount) << "an interface is left out on one side";
    for (size_t i = 0; i < travestyInterfaceCount; ++i)
    {
        const TravestyInterface& theirs = travestyInterfaces[i];
        const Interface* ours = nullptr;
        // No break, so if a name appeared twice among ours the later entry would be the one
        // compared.
        for (const Interface& candidate : ourInterfaces())
            if (candidate.interfaceName == theirs.interfaceName)
                ours = &candidate;
        // A C-side name with no entry of ours ends the test here; with equal counts this also
        // means one of ours carries a name the C side lacks.
        ASSERT_NE(ours, nullptr) << theirs.interfaceName;
        // EXPECT rather than ASSERT, so every wrong ID is reported in one run.
        EXPECT_EQ(std::memcmp(ours->iid, theirs.iid, 16), 0) << theirs.interfaceName;
    }
}

// Two checks: each listed method's slot, then each interface's table length.
TEST(TravestyAbi, EveryMethodSitsInItsSlot)
{
    // Count first, as for the IDs, so a method listed only on our side cannot go unseen.
    ASSERT_EQ(ourSlots().size(), travestySlotCount) << "a method is left out on one side";
    for (size_t i = 0; i < travestySlotCount; ++i)
    {
        const TravestySlot& theirs = travestySlots[i];
        const Slot* ours = nullptr;
        for (const Slot& candidate : ourSlots())
            if (candidate.interfaceName == theirs.interfaceName && candidate.method == theirs.method)
                ours = &candidate;
        ASSERT_NE(ours, nullptr) << theirs.interfaceName << "::" << theirs.method;
        // A method declared out of order, or a virtual added or dropped before it, shifts every
        // later slot of that interface and of interfaces derived from it, and fails here.
        EXPECT_EQ(ours->slot, theirs.slot) << theirs.interfaceName << "::" << theirs.method;
    }
    // No interface of ours has a slot beyond the table the host expects.
    for (size_t i = 0; i < travestyInterfaceCount; ++i)
    {
        // -1 stands for an interface with none of our methods listed; such an interface must then
        // have a slot count of 0.
        int last = -1;
        for (const Slot& slot : ourSlots())
            if (slot.interfaceName == travestyInterfaces[i].interfaceName)
                last = std::max(last, slot.slot);
        // The highest slot we list for an interface, plus one, must equal the C side's table
        // length. For v3_plugin_base our slots are 3 and 4, so last is 4 and the C side must
        // report 5, counting FUnknown's three inherited entries. A trailing method missing from
        // both lists, which the per-method loop cannot see, fails here.
        EXPECT_EQ(last + 1, travestyInterfaces[i].slotCount) << travestyInterfaces[i].interfaceName;
    }
}

// Same pattern for records: count, then a lookup by record and field name, then offset and size.
TEST(TravestyAbi, EveryRecordHasItsSizeAndFieldOffsets)
{
    ASSERT_EQ(ourFields().size(), travestyFieldCount) << "a field is left out on one side";
    for (size_t i = 0; i < travestyFieldCount; ++i)
    {
        const TravestyField& theirs = travestyFields[i];
        const Field* ours = nullptr;
        for (const Field& candidate : ourFields())
            if (candidate.record == theirs.record && candidate.field == theirs.field)
                ours = &candidate;
        // The message names record.field, which is empty after the dot for a whole-record size
        // row.
        ASSERT_NE(ours, nullptr) << theirs.record << "." << theirs.field;
        EXPECT_EQ(ours->offset, theirs.offset) << theirs.record << "." << theirs.field;
        // Offset and size are compared but not type, so two fields of equal size and different
        // types pass.
        EXPECT_EQ(ours->size, theirs.size) << theirs.record << "." << theirs.field;
    }
}

} // namespace
} // namespace zarn::test
