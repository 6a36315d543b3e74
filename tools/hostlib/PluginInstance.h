#pragma once
// One plug-in instance driven through its VST 3 interfaces in the order hosts
// use: create, initialize, set up, activate, process blocks, deactivate,
// terminate, release. The instance must be a single component (processor and
// controller in one object).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tools/hostlib/HostObjects.h"
#include "tools/hostlib/MidiSchedule.h"
#include "tools/hostlib/PluginModule.h"
#include "vst3/IAudioProcessor.h"
#include "vst3/IComponent.h"
#include "vst3/IEditController.h"
#include "vst3/IMidiMapping.h"

namespace zarn::host {

class PluginInstance
{
public:
    static std::unique_ptr<PluginInstance> create(PluginModule& module, const ClassInfo& cls,
                                                  std::string& error);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    IComponent* component() const { return componentPtr.get(); }
    IAudioProcessor* processor() const { return processorPtr.get(); }
    IEditController* controller() const { return controllerPtr.get(); }
    ComponentHandler& componentHandler() { return handler; }

    // Stereo output, no input; setupProcessing, setActive(true), setProcessing(true).
    bool activate(double sampleRate, int32 maxBlockSize, std::string& error);
    void deactivate();
    bool active() const { return isActive; }

    // Sets a parameter as a host does after an edit: the controller's value now,
    // and a change for the processor at the start of the next block.
    void setParameter(ParamID id, ParamValue normalized);
    // The processor's half of it only: a change at the start of the next block (a DAW
    // forwarding an edit that the plug-in's own editor made).
    void queueChange(ParamID id, ParamValue normalized) { pending.add(id, 0, normalized); }

    // Renders one block into `left`/`right`. `midi` frames count from the start
    // of the block. Controllers, channel pressure and pitch bend travel as
    // parameter changes through the controller's MIDI mapping.
    tresult processBlock(float* left, float* right, int32 frames, std::span<const TimedMidi> midi,
                         double tempo);

    // The component state through the ABI; loading sets processor and controller.
    bool saveState(std::vector<uint8_t>& bytes);
    bool loadState(const std::vector<uint8_t>& bytes);

    // The parameter a MIDI controller (0..127, 128 pressure, 129 pitch bend) drives, if any.
    bool mapController(int16 channel, int32 controllerNumber, ParamID& id);

private:
    PluginInstance() = default;
    void addMidi(const TimedMidi& m, int32 offset);

    HostApplication hostApp;
    ComponentHandler handler;
    IPtr<IComponent> componentPtr;
    IPtr<IAudioProcessor> processorPtr;
    IPtr<IEditController> controllerPtr;
    IPtr<IMidiMapping> midiMappingPtr;
    bool initialized = false;
    bool isActive = false;
    double rate = 44100.0;
    int64 framesDone = 0;

    ParameterChanges pending; // host-side edits waiting for the next block
    ParameterChanges changes;
    EventList events;
    ProcessContext context{};
};

} // namespace zarn::host
