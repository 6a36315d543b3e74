/*
 * Combines processor and controller in one object. It owns four bus lists, which the add functions
 * fill and which every bus call reaches by type and direction through getBusList. Most of the
 * other IComponent and IAudioProcessor calls return fixed answers, and only setupProcessing keeps
 * host data, in processSetup. terminate clears the buses before the EditController part shuts
 * down.
 */
#include "vst3/SingleComponentEffect.h"

namespace Steinberg::Vst {

SingleComponentEffect::SingleComponentEffect() = default;

bool SingleComponentEffect::isTypeOf(FClassID name, bool askBaseClass) const
{
    return classIDsEqual(name, getFClassID()) || (askBaseClass && EditController::isTypeOf(name, true));
}

tresult SingleComponentEffect::queryInterface(const TUID _iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // Checked before any base class is asked, so no later lookup can hand the connection-point
    // interface out.
    if (iidEqual(_iid, IConnectionPoint::iid))
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // The component and processor interfaces come from this class; everything else, the controller
    // interfaces included, falls to EditController.
    if (queryInterfaceAs<IComponent>(this, _iid, obj) || queryInterfaceAs<IAudioProcessor>(this, _iid, obj))
        return kResultOk;
    return EditController::queryInterface(_iid, obj);
}

// ---- UI thread ----

tresult SingleComponentEffect::initialize(FUnknown* context)
{
    return EditController::initialize(context);
}

tresult SingleComponentEffect::terminate()
{
    // The buses go first, while the controller part is still initialized.
    removeAllBusses();
    return EditController::terminate();
}

tresult SingleComponentEffect::getControllerClassId(TUID)
{
    return kNotImplemented;
}

tresult SingleComponentEffect::setIoMode(IoMode)
{
    return kNotImplemented;
}

BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir)
{
    // Any media type other than audio or event, or a direction other than input or output, gives
    // null, which the callers turn into a count of 0 or kInvalidArgument.
    if (type == kAudio)
        return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
    if (type == kEvent)
        return dir == kInput ? &eventInputs : dir == kOutput ? &eventOutputs : nullptr;
    return nullptr;
}

int32 SingleComponentEffect::getBusCount(MediaType type, BusDirection dir)
{
    BusList* list = getBusList(type, dir);
    return list ? list->size() : 0;
}

tresult SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info)
{
    BusList* list = getBusList(type, dir);
    Bus* bus = list ? list->at(index) : nullptr;
    // A missing list or bus gives kInvalidArgument. Type and direction are filled here, the
    // remaining fields come from the bus, and its result chooses between kResultTrue and
    // kResultFalse.
    if (!bus)
        return kInvalidArgument;
    info.mediaType = type;
    info.direction = dir;
    return bus->getInfo(info) ? kResultTrue : kResultFalse;
}

tresult SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

tresult SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
    BusList* list = getBusList(type, dir);
    Bus* bus = list ? list->at(index) : nullptr;
    if (!bus)
        return kInvalidArgument;
    // Any nonzero state counts as active.
    bus->setActive(state != 0);
    return kResultTrue;
}

tresult SingleComponentEffect::setActive(TBool)
{
    // Activation is accepted for every state without changing anything.
    return kResultOk;
}

tresult SingleComponentEffect::setState(IBStream*)
{
    return kNotImplemented;
}

tresult SingleComponentEffect::getState(IBStream*)
{
    return kNotImplemented;
}

tresult SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                  SpeakerArrangement* outputs, int32 numOuts)
{
    // Negative counts, or a positive count with a null array, are invalid arguments.
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
        return kInvalidArgument;
    // More arrangements than buses are refused before any bus changes. With two inputs, numIns 3
    // gives kResultFalse, while numIns 1 sets only input 0 and input 1 keeps its arrangement.
    if (numIns > audioInputs.size() || numOuts > audioOutputs.size())
        return kResultFalse;
    // The casts rest on the audio lists holding the AudioBus objects that addAudioInput and
    // addAudioOutput create.
    for (int32 k = 0; k < numIns; ++k)
        static_cast<AudioBus*>(audioInputs.at(k))->setArrangement(inputs[k]);
    for (int32 k = 0; k < numOuts; ++k)
        static_cast<AudioBus*>(audioOutputs.at(k))->setArrangement(outputs[k]);
    return kResultTrue;
}

tresult SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    // Only the audio lists are searched; an index with no bus, or a direction other than input or
    // output, gives kInvalidArgument.
    BusList* list = getBusList(kAudio, dir);
    auto* bus = list ? static_cast<AudioBus*>(list->at(index)) : nullptr;
    if (!bus)
        return kInvalidArgument;
    arr = bus->getArrangement();
    return kResultTrue;
}

tresult SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 SingleComponentEffect::getLatencySamples()
{
    return 0;
}

tresult SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
    // The same test the host can call is applied, so a setup with any sample size other than
    // kSample32 leaves processSetup unchanged.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

tresult SingleComponentEffect::setProcessing(TBool)
{
    return kNotImplemented;
}

uint32 SingleComponentEffect::getTailSamples()
{
    return 0;
}

AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType,
                                               int32 flags)
{
    // The bus is appended, so its index is the list's size before the call.
    auto* bus = new AudioBus(name, busType, flags, arr);
    audioInputs.append(bus);
    return bus;
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType,
                                                int32 flags)
{
    auto* bus = new AudioBus(name, busType, flags, arr);
    audioOutputs.append(bus);
    return bus;
}

EventBus* SingleComponentEffect::addEventInput(const TChar* name, int32 channels, BusType busType,
                                               int32 flags)
{
    // Event buses take a channel count in place of an arrangement, 16 by default.
    auto* bus = new EventBus(name, busType, flags, channels);
    eventInputs.append(bus);
    return bus;
}

EventBus* SingleComponentEffect::addEventOutput(const TChar* name, int32 channels, BusType busType,
                                                int32 flags)
{
    auto* bus = new EventBus(name, busType, flags, channels);
    eventOutputs.append(bus);
    return bus;
}

void SingleComponentEffect::removeAudioBusses()
{
    audioInputs.clear();
    audioOutputs.clear();
}

void SingleComponentEffect::removeEventBusses()
{
    eventInputs.clear();
    eventOutputs.clear();
}

void SingleComponentEffect::removeAllBusses()
{
    // Audio buses go first, then event buses; afterwards every bus count is 0.
    removeAudioBusses();
    removeEventBusses();
}

// ---- audio thread ----

tresult SingleComponentEffect::process(ProcessData&)
{
    // Every block is answered with kNotImplemented.
    return kNotImplemented;
}

} // namespace Steinberg::Vst
