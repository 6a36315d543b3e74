#include "framework/Processor.h"
#include "framework/ProcessorValues.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace Steinberg::Vst::Mesk2VST3 {

// The identity under which hosts know the class.
const FUID Processor::cid(0x5A41524E, 0x4B455354, 0x52554E44, 0x53500091);

namespace {

// Upper bounds for one locked-out block: events beyond this are dropped, oldest kept.
constexpr size_t kPendingEventCapacity = 4096;
// Time constant of each stage of the bypass fade: silent (-80 dB) about 12 ms after the
// switch, heard again as soon.
constexpr double kBypassFadeSeconds = 0.001;

} // namespace

// ---- UI thread: construction and destruction ----

Processor::Processor()
{
    createPlugInIfMissing();
    joystickX = 0.5;
    joystickY = 0.5;
    bypass = false;
    pendingEvents.resize(kPendingEventCapacity);
    reservePendingStorage();
    const size_t controls = plugIn != nullptr ? static_cast<size_t>(plugIn->controls.count()) : 0;
    reportedBits.assign(controls, 0);
    publishedCopy.assign(controls, ~uint64(0)); // no plain value's bits: the first publication has all
    publishedBits = std::make_unique<std::atomic<uint64>[]>(controls);
    publishedNormalizedCopy.assign(controls, 0.0);
    publishedNormalized = std::make_unique<std::atomic<double>[]>(controls);
    sentNormalized.assign(controls, 0.0);
    sentBits.assign(controls, ~uint64(0)); // no plain value's bits: nothing sent yet
    controllerBehind = std::make_unique<std::atomic<bool>[]>(controls);
    changedByPlugIn.assign(controls, 0);
    shownCount = controls; // the other parameters' slots come with them (watchParameters)
    shownValues = std::make_unique<std::atomic<double>[]>(shownCount);
    defaultNormalized.assign(controls, -1.0);
    deferredControls.assign(controls, {});
    deferredEntry.assign(controls, -1);
    hostWrites.assign(controls, {});
    writeMarks.assign(controls, kNotWritten);
    ownChange.assign(controls, 0);
    hostEdits = std::make_unique<std::atomic<double>[]>(controls);
    toldSinceHostWrite = std::make_unique<std::atomic<double>[]>(controls);
    for (size_t i = 0; i < controls; ++i)
    {
        hostEdits[i].store(std::numeric_limits<double>::quiet_NaN());
        toldSinceHostWrite[i].store(std::numeric_limits<double>::quiet_NaN());
    }
    if (plugIn != nullptr)
    {
        plugIn->valueReaders = this;
        // Nothing else runs yet, but the publication is the lock holder's by rule.
        refreshPublishedValues();
    }
}

Processor::~Processor()
{
    watchParameters(false); // a parameter the editor still holds must not tell us
    delete plugIn;
    plugIn = nullptr;
    debugLog.close();
    lcdParameters.removeAll();
}

FUnknown* Processor::createInstance(void*)
{
    try
    {
        auto* processor = new Processor;
        return static_cast<IAudioProcessor*>(processor);
    }
    catch (...)
    { // no exception crosses the module boundary
        return nullptr;
    }
}

void Processor::createPlugInIfMissing()
{
    if (plugIn != nullptr)
        return;
    plugIn = createPlugInInstance();
    if (plugIn == nullptr)
        return;
    plugIn->hostLog = &debugLog;
    latency = static_cast<int32>(plugIn->latencySamples);
    auxInput = plugIn->wantsAuxInput != 0;
}

void Processor::reservePendingStorage()
{
    // A change of every parameter at once: the controls, and the others initialize registered.
    const size_t controls = plugIn != nullptr ? static_cast<size_t>(plugIn->controls.count()) : 0;
    const size_t needed = controls + shownPseudoIds.size();
    if (pendingParameters.size() < needed)
        pendingParameters.resize(needed);
    if (queueCursors.size() < needed)
        queueCursors.resize(needed);
}

// ---- FUnknown / FObject ----

tresult Processor::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (queryInterfaceAs<IMidiMapping>(this, iid, obj))
        return kResultOk;
    if (queryInterfaceAs<IUnitInfo>(this, iid, obj))
        return kResultOk;
    if (queryInterfaceAs<zarn::IReportedChanges>(this, iid, obj))
        return kResultOk;
    return SingleComponentEffect::queryInterface(iid, obj);
}

bool Processor::isTypeOf(FClassID name, bool askBaseClass) const
{
    if (classIDsEqual(name, "Processor"))
        return true;
    return askBaseClass && SingleComponentEffect::isTypeOf(name, true);
}

// ---- UI thread: lifecycle ----

tresult Processor::setActive(TBool state)
{
    if (!state)
        return kResultOk;
    try
    {
        createPlugInIfMissing();
        if (plugIn == nullptr)
            return kResultOk;
        plugIn->audioLock.lock();
        plugIn->onActivate();
        plugIn->sampleRate = static_cast<int32>(processSetup.sampleRate);
        plugIn->prepareForAudio();
        // An activation starts from silence: nothing of an earlier run may sound again.
        plugIn->clearAudioState();
        bypassApplied = bypass.load();
        bypassFadeFactor = std::exp(-1.0 / (kBypassFadeSeconds * processSetup.sampleRate));
        bypassFadeStage = bypassFadeGain = bypassApplied ? 0.0 : 1.0;
        publishControlValues(nullptr, ChangedBy::kHost);
        plugIn->audioLock.unlock();
        return kResultOk;
    }
    catch (...)
    {
        return kResultFalse;
    }
}

tresult Processor::setupProcessing(ProcessSetup& setup)
{
    try
    {
        return setupProcessingChecked(setup);
    }
    catch (...)
    { // no exception crosses into the host
        return kResultFalse;
    }
}

tresult Processor::setupProcessingChecked(ProcessSetup& setup)
{
    if (setup.symbolicSampleSize != kSample32)
        return kResultFalse;
    // The plug-in keeps its rate as an int32: a rate that is not a positive int32 value
    // (or not a number) is refused before anything changes.
    if (!(setup.sampleRate >= 1.0 && setup.sampleRate <= static_cast<double>(kMaxInt32)))
        return kInvalidArgument;
    createPlugInIfMissing();
    if (plugIn != nullptr)
    {
        // The rate stored so far: the new one arrives with the next setActive(true).
        plugIn->audioLock.lock();
        plugIn->sampleRate = static_cast<int32>(processSetup.sampleRate);
        plugIn->prepareForAudio();
        plugIn->audioLock.unlock();
    }
    reservePendingStorage();
    return SingleComponentEffect::setupProcessing(setup);
}

tresult Processor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                      int32 numOuts)
{
    if (plugIn == nullptr || (numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
        return kResultFalse;
    if (plugIn->isInstrument)
    {
        if (numIns != 0 || numOuts != 1 || outputs[0] != SpeakerArr::kStereo)
            return kResultFalse;
    }
    else
    {
        // Frames carry two samples: wider layouts are refused rather than half served.
        if (numIns != 1 || numOuts != 1 || inputs[0] != outputs[0])
            return kResultFalse;
        const int32 channels = getChannelCount(outputs[0]);
        if (channels < 1 || channels > 2)
            return kResultFalse;
    }
    return SingleComponentEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

uint32 Processor::getLatencySamples()
{
    return static_cast<uint32>(latency > 0 ? latency : 0);
}

tresult Processor::terminate()
{
    lcdParameters.removeAll();
    meterIndices.clear();
    units.clear();
    watchParameters(false);
    return SingleComponentEffect::terminate();
}

ParamValue Processor::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    // A value beyond 0..1 is its end (the tapers are defined only inside it), an infinity
    // too, as plainParamToNormalized answers them; NaN is no position and answers the bottom.
    ParamValue unit = 0.0;
    if (!unitValueOf(valueNormalized, unit) && valueNormalized > 0.0)
        unit = 1.0;
    return SingleComponentEffect::normalizedParamToPlain(id, unit);
}

ParamValue Processor::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    // A value that is not a number is no position at all: it answers the bottom, as the
    // host view does.
    if (std::isnan(plainValue))
        return 0.0;
    // The plain value shown for the parameter's own value (hosts that keep plain values
    // write it back on reopening) is that value: the tapers' way back is not exact.
    if (Parameter* parameter = getParameterObject(id))
    {
        const ParamValue current = parameter->getNormalized();
        if (static_cast<float>(parameter->toPlain(current)) == static_cast<float>(plainValue))
            return current;
    }
    // A control's value beyond its range answers that end: the tapers are defined only
    // inside it (the volt/octave one turns a negative value into the top).
    const CControlDescriptor* control =
        id <= static_cast<ParamID>(kMaxInt32) ? controlAt(static_cast<int32>(id)) : nullptr;
    if (control != nullptr && control->isHostParameter())
    {
        const double low = std::fmin(control->minValue, control->maxValue);
        const double high = std::fmax(control->minValue, control->maxValue);
        plainValue = std::fmin(std::fmax(plainValue, low), high);
    }
    ParamValue normalized = SingleComponentEffect::plainParamToNormalized(id, plainValue);
    if (!(normalized > 0.0))
        normalized = 0.0;
    normalized = normalized < 1.0 ? normalized : 1.0;
    if (const Parameter* parameter = getParameterObject(id))
        return shownAs(*parameter, plainValue, normalized);
    return normalized;
}

ParamValue Processor::shownAs(const Parameter& parameter, ParamValue plain, ParamValue estimate)
{
    // A host keeps the plain value it was shown, as a float, and writes it back through here:
    // the answer must show that plain value again, or each reopening moves the control. The
    // tapers' fast ways there and back are not each other's inverse, so the estimate is
    // searched from.
    const auto target = static_cast<float>(plain);
    auto shown = [&parameter](ParamValue normalized) {
        return static_cast<float>(parameter.toPlain(normalized));
    };
    const float atEstimate = shown(estimate);
    if (atEstimate == target)
        return estimate;
    ParamValue low = atEstimate < target ? estimate : 0.0;
    ParamValue high = atEstimate < target ? 1.0 : estimate;
    for (int step = 0; step < 64; ++step)
    {
        const ParamValue middle = low + (high - low) * 0.5;
        if (middle <= low || middle >= high)
            break;
        const float atMiddle = shown(middle);
        if (atMiddle == target)
            return middle;
        (atMiddle < target ? low : high) = middle;
    }
    // The bisection holds for a plain value that rises with the normalized one; the fast
    // volt/octave taper's falls back a little here and there, and the bisection may step
    // over every normalized value that shows the target.
    if (const std::optional<float> near = showingNear(parameter, target, low, high))
        return *near;
    // No normalized value shows it (a value the curve steps over): the nearer end.
    return target - shown(low) <= shown(high) - target ? low : high;
}

namespace {

// How far below a plain value a taper shows at a higher normalized value, as a share of that
// plain value: the fast volt/octave taper falls back by 3.1e-5 at most (every float in 0..1
// walked, for every range of the catalogue), the other tapers never. Four times that leaves
// the walk's bounds room.
constexpr double kFallBack = 0x1p-13;
// The walk's bound: a plain value no normalized value shows costs this many evaluations.
constexpr int kMaxProbes = 1 << 12;

} // namespace

std::optional<float> Processor::showingNear(const Parameter& parameter, float target, ParamValue low,
                                            ParamValue high)
{
    // Every taper reads the normalized value as a float: the floats around the bracket are
    // walked. No float below one that shows less than target - margin shows the target, nor
    // any above one that shows more than target + margin: the walk stays between two such.
    // Nonnegative floats in the order of their bit patterns, which is the order of their values.
    auto orderOf = [](float value) -> uint64 {
        return std::bit_cast<uint32>(value);
    };
    auto floatAt = [](uint64 order) {
        return std::bit_cast<float>(static_cast<uint32>(order));
    };
    auto shown = [&parameter, &floatAt](uint64 order) {
        return static_cast<float>(parameter.toPlain(floatAt(order)));
    };
    const double margin = kFallBack * std::fabs(static_cast<double>(target));
    const uint64 top = orderOf(1.0f);
    const uint64 lowOrder = orderOf(static_cast<float>(std::fmax(low, 0.0)));
    const uint64 highOrder = std::min<uint64>(orderOf(static_cast<float>(std::fmax(high, 0.0))), top);
    uint64 first = lowOrder;
    for (uint64 step = 1; first > 0; step *= 2)
    {
        first = lowOrder > step ? lowOrder - step : 0;
        if (shown(first) < target - margin)
            break;
    }
    uint64 last = highOrder;
    for (uint64 step = 1; last < top; step *= 2)
    {
        last = std::min(highOrder + step, top);
        if (shown(last) > target + margin)
            break;
    }
    // Coarse grids first, each finer one taking the points between the last one's: a run of
    // floats that shows the target is met as soon as the grid is finer than the run.
    const uint64 span = last - first;
    const uint64 coarsest = std::bit_ceil(span + 1);
    int probes = 0;
    for (uint64 stride = coarsest; stride > 0; stride /= 2)
    {
        const uint64 advance = stride == coarsest ? stride : 2 * stride;
        for (uint64 offset = stride == coarsest ? 0 : stride; offset <= span; offset += advance)
        {
            if (++probes > kMaxProbes)
                return std::nullopt;
            if (shown(first + offset) == target)
                return floatAt(first + offset);
        }
    }
    return std::nullopt;
}

} // namespace Steinberg::Vst::Mesk2VST3
