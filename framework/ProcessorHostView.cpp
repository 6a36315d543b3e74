// What the host sees of the control values: the snapshot published for lock-free readers,
// the engine's own changes reported from process, and the controller kept in step.
#include "framework/Processor.h"
#include "framework/ProcessorValues.h"

#include "vst3/IParamValueQueue.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace Steinberg::Vst::Mesk2VST3 {

namespace {

uint64 bitsOf(double value)
{
    uint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double valueOf(uint64 bits)
{
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

// ---- any thread: conversions without parameter objects ----

ParamValue hostNormalizedOf(const CControlDescriptor& control, double plain)
{
    double normalized = 0.0;
    const double min = control.minValue;
    const double range = static_cast<double>(control.maxValue) - min;
    if (control.logTaper)
    {
        // LogParameter::toNormalized, step for step.
        if (range != 0.0)
        {
            const float e = static_cast<float>((plain - min) / range);
            normalized = static_cast<float>((powf(10.0f, e) - 1.0) / 9.0);
        }
    }
    else if (control.voltOctaveTaper)
    {
        normalized = Processor::voltOctaveToNormalized(static_cast<float>(plain), control);
    }
    else if (range != 0.0)
    {
        normalized = (plain - min) / range;
    }
    // The fast taper lands a hair below 0 at the bottom of its range; hosts reject that.
    if (!(normalized > 0.0))
        return 0.0;
    return normalized < 1.0 ? normalized : 1.0;
}

double defaultPlainOf(const CControlDescriptor& control)
{
    float initial = 0.0f;
    switch (control.dataType)
    {
    case kControlInt:
        initial = control.initialIntValue;
        break;
    case kControlFloat:
        initial = control.initialFloatValue;
        break;
    case kControlDouble:
        initial = control.initialDoubleValue;
        break;
    case kControlUint:
        initial = control.initialUintValue;
        break;
    default:
        break;
    }
    const double exact = control.presetValues[0];
    return static_cast<float>(exact) == initial ? exact : initial;
}

uint64 publishedBitsOf(double plain)
{
    return bitsOf(plain);
}

double publishedPlainOf(uint64 bits)
{
    return valueOf(bits);
}

// ---- lock held (audio thread in process, or the UI thread) ----

void Processor::publishControlValues(IParameterChanges* changes, ChangedBy changedBy)
{
    const int32 count = static_cast<int32>(publishedCopy.size());
    bool changed = false;
    bool behind = false;
    bool ownReported = false;
    const bool endsCall = changedBy == ChangedBy::kProcess;
    const bool byPlugIn = endsCall || changedBy == ChangedBy::kPlugIn;
    // A control the host did not write changes on the plug-in's own when a write acted (the
    // patch a switch drew, a cleared route) or no write came; beside writes that only set
    // values, it follows them (a filter type rewritten from its list). Only process keeps
    // these marks: the caller of process reads ownChange after it without the lock.
    const bool unwrittenOwn = actedInCall || !hostWroteInCall;
    for (int32 i = 0; i < count; ++i)
    {
        const size_t at = static_cast<size_t>(i);
        bool own = changedBy == ChangedBy::kPlugIn;
        if (endsCall)
        {
            const uint8_t mark = writeMarks[at];
            own = mark == kOwnAnswer || (mark == kNotWritten && unwrittenOwn);
            ownChange[at] = own;
            writeMarks[at] = kNotWritten;
        }
        const CControlDescriptor* control = controlAt(i);
        const uint64 bits = bitsOf(control != nullptr ? zarn::plainValueOf(*control) : 0.0);
        // A value the host sent again for the plain value held is shown as sent, too.
        if (bits != publishedCopy[at] ||
            (bits == sentBits[at] && sentNormalized[at] != publishedNormalizedCopy[at]))
        {
            publishedCopy[at] = bits;
            publishedNormalizedCopy[at] = hostValueOf(at, bits);
            changed = true;
        }
        if (bits == reportedBits[at] || (changes == nullptr && changedBy == ChangedBy::kProgram))
        {
            if (endsCall)
                ownChange[at] = 0;
            continue;
        }
        reportedBits[at] = bits;
        if (byPlugIn)
        {
            changedByPlugIn[at] = 1;
            behind = true;
        }
        const bool hostParameter = control != nullptr && control->isHostParameter();
        ownReported |= own && hostParameter;
        // Newer than an edit the host set before and no process call has brought: the host's
        // write took its own edit away already.
        hostEdits[at].store(std::numeric_limits<double>::quiet_NaN(), std::memory_order_relaxed);
        if (changes == nullptr || !hostParameter)
            continue;
        int32 queueIndex = 0;
        IParamValueQueue* queue = changes->addParameterData(static_cast<ParamID>(i), queueIndex);
        int32 pointIndex = 0;
        if (queue != nullptr && queue->addPoint(0, publishedNormalizedCopy[at], pointIndex) == kResultOk)
            toldSinceHostWrite[at].store(publishedNormalizedCopy[at], std::memory_order_relaxed);
    }
    if (endsCall)
        hostWroteInCall = actedInCall = false;
    // The values are stored with release and read with acquire rather than between fences,
    // which ThreadSanitizer cannot follow: a reader that reads any new value sees the odd
    // serial after it. On x86 both are plain moves, as the fences were.
    if (changed)
    {
        const uint32 serial = publishedSerial.load(std::memory_order_relaxed);
        publishedSerial.store(serial + 1, std::memory_order_relaxed);
        for (size_t i = 0; i < static_cast<size_t>(count); ++i)
        {
            publishedBits[i].store(publishedCopy[i], std::memory_order_release);
            publishedNormalized[i].store(publishedNormalizedCopy[i], std::memory_order_release);
        }
        publishedSerial.store(serial + 2, std::memory_order_release);
    }
    // Only once the snapshot holds them: a reader that sees the mark reads the new value.
    if (behind)
        for (int32 i = 0; i < count; ++i)
            if (changedByPlugIn[static_cast<size_t>(i)] != 0)
            {
                changedByPlugIn[static_cast<size_t>(i)] = 0;
                controllerBehind[static_cast<size_t>(i)].store(true, std::memory_order_release);
            }
    if (ownReported)
        ownChangeUntold.store(true, std::memory_order_release);
}

ParamValue Processor::hostValueOf(size_t index, uint64 bits) const
{
    if (bits == sentBits[index])
        return sentNormalized[index];
    const CControlDescriptor* control = controlAt(static_cast<int32>(index));
    return control != nullptr ? hostNormalizedOf(*control, valueOf(bits)) : 0.0;
}

void Processor::controlValuesChangedByPlugIn()
{
    publishControlValues(nullptr, ChangedBy::kPlugIn);
}

// ---- any thread, no lock ----

void Processor::readPublishedValues(std::vector<uint64>& bits, std::vector<ParamValue>* normalized) const
{
    const size_t count = publishedCopy.size();
    bits.resize(count);
    if (normalized != nullptr)
        normalized->resize(count);
    for (;;)
    {
        const uint32 before = publishedSerial.load(std::memory_order_acquire);
        if ((before & 1u) == 0)
        {
            for (size_t i = 0; i < count; ++i)
                bits[i] = publishedBits[i].load(std::memory_order_acquire);
            if (normalized != nullptr)
                for (size_t i = 0; i < count; ++i)
                    (*normalized)[i] = publishedNormalized[i].load(std::memory_order_acquire);
            if (publishedSerial.load(std::memory_order_relaxed) == before)
                return;
        }
        std::this_thread::yield(); // a block is publishing: it takes microseconds
    }
}

// ---- UI thread ----

void Processor::refreshPublishedValues()
{
    if (plugIn == nullptr)
        return;
    plugIn->audioLock.lock();
    publishControlValues(nullptr, ChangedBy::kHost);
    plugIn->audioLock.unlock();
}

bool Processor::syncParametersFromPlugIn(bool quietly)
{
    if (plugIn == nullptr)
        return false;
    std::vector<uint64> bits;
    std::vector<ParamValue> normalized;
    readPublishedValues(bits, &normalized);
    bool changed = false;
    resyncing = true;
    for (size_t i = 0; i < bits.size(); ++i)
    {
        const auto id = static_cast<ParamID>(i);
        const CControlDescriptor* control = controlAt(static_cast<int32>(i));
        if (control == nullptr || !control->isHostParameter() || getParameterObject(id) == nullptr)
            continue;
        // The controller holds the host's edit, which no process call has brought yet.
        if (!std::isnan(hostEdits[i].load(std::memory_order_relaxed)) &&
            !controllerBehind[i].load(std::memory_order_acquire))
            continue;
        const ParamValue before = EditController::getParamNormalized(id);
        const ParamValue value = normalized[i];
        if (quietly)
            EditController::setParamNormalized(id, value);
        else
            static_cast<IEditController*>(this)->setParamNormalized(id, value);
        changed |= EditController::getParamNormalized(id) != before;
        // The parameter holds the plug-in's change now. The mark goes first, then the value
        // is checked again: a publication after the exchange sets the mark anew (after its
        // value), one before it shows here as a value newer than the one taken, which keeps
        // its mark. No mark is lost between the two steps.
        if (controllerBehind[i].exchange(false, std::memory_order_acq_rel) &&
            publishedBits[i].load(std::memory_order_acquire) != bits[i])
            controllerBehind[i].store(true, std::memory_order_release);
    }
    resyncing = false;
    return changed;
}

ParamValue Processor::getParamNormalized(ParamID tag)
{
    const size_t at = tag;
    if (at < publishedCopy.size() && controllerBehind[at].load(std::memory_order_acquire))
        if (const CControlDescriptor* control = controlAt(static_cast<int32>(tag));
            control != nullptr && control->isHostParameter())
            return publishedNormalized[at].load(std::memory_order_acquire);
    // Not the parameter object itself: the UI thread writes it unguarded.
    const int32 slot = shownSlotOf(tag);
    return slot >= 0 ? shownValues[static_cast<size_t>(slot)].load(std::memory_order_acquire) : 0.0;
}

int32 Processor::shownSlotOf(ParamID id) const
{
    const size_t controls = publishedCopy.size();
    if (id < controls)
        return static_cast<int32>(id);
    for (size_t k = 0; k < shownPseudoIds.size(); ++k)
        if (shownPseudoIds[k] == id)
            return static_cast<int32>(controls + k);
    return -1;
}

void Processor::watchParameters(bool watch)
{
    if (watch)
    {
        // A slot for every parameter registered beyond the controls: none can be left out.
        const size_t controls = publishedCopy.size();
        shownPseudoIds.clear();
        for (int32 k = 0; k < parameters.getParameterCount(); ++k)
            if (const Parameter* parameter = parameters.getParameterByIndex(k);
                parameter != nullptr && parameter->getInfo().id >= controls)
                shownPseudoIds.push_back(parameter->getInfo().id);
        if (controls + shownPseudoIds.size() != shownCount)
        {
            shownCount = controls + shownPseudoIds.size();
            shownValues = std::make_unique<std::atomic<double>[]>(shownCount);
        }
    }
    for (size_t slot = 0; slot < shownCount; ++slot)
        shownValues[slot].store(0.0, std::memory_order_release); // an id without a parameter reads 0
    for (int32 k = 0; k < parameters.getParameterCount(); ++k)
    {
        Parameter* parameter = parameters.getParameterByIndex(k);
        if (parameter == nullptr)
            continue;
        if (!watch)
        {
            parameter->removeDependent(this);
            continue;
        }
        parameter->addDependent(this);
        if (const int32 slot = shownSlotOf(parameter->getInfo().id); slot >= 0)
            shownValues[static_cast<size_t>(slot)].store(parameter->getNormalized(),
                                                         std::memory_order_release);
    }
}

void Processor::requestRestart(int32 flags)
{
    pendingRestartFlags.fetch_or(flags);
}

void Processor::sendPendingRestart()
{
    const int32 flags = pendingRestartFlags.exchange(0);
    if (flags == 0)
        return;
    if (IComponentHandler* handler = getComponentHandler())
        handler->restartComponent(flags);
}

int32 Processor::storedPseudoIndex(ParamID id)
{
    for (size_t k = 0; k < kStoredPseudoIds.size(); ++k)
        if (kStoredPseudoIds[k] == id)
            return static_cast<int32>(k);
    return -1;
}

} // namespace Steinberg::Vst::Mesk2VST3
