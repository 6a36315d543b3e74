/*
 * Supplies this test program's plug-in and records the calls the adapter makes into it. A static
 * initializer registers makeConfiguredPlugIn, which reads the makeTestPlugIn pointer on each call,
 * so a test can swap the maker or null it before starting a processor. addControl binds each
 * control to fixed per-type value arrays. The hook overrides append HookCall entries to a fixed
 * array, each stamped with the frame counter that the render methods advance, so tests can tell
 * where in the audio a call arrived. countOf, firstOf and callsBesides read those entries back.
 */
#include "FakePlugIn.h"

#include "framework/PlugInFactory.h"

// The default maker; tests reassign this pointer to build other plug-ins.
CPlugIn* (*makeTestPlugIn)() = makeDefaultFakePlugIn;

namespace {

CPlugIn* makeConfiguredPlugIn()
{
    // The pointer is read at each creation, not at registration, so a later change still takes
    // effect. A null pointer makes creation return null.
    return makeTestPlugIn != nullptr ? makeTestPlugIn() : nullptr;
}

// This test program's plug-in, registered before main() as the module registers its own.
const bool registered = (zarn::setPlugInMaker(&makeConfiguredPlugIn), true);

} // namespace

// An instrument with five controls. Int and Float take slot 0 of their arrays. Cutoff and Level
// are both doubles, so they take doubles[0] and doubles[1]. Mode takes uints[0].
CPlugIn* makeDefaultFakePlugIn()
{
    auto* plugIn = new CFakePlugIn;
    plugIn->isInstrument = true;
    plugIn->passAllMidi = true;
    plugIn->addControl(zarn::kControlInt, 0.0f, 10.0f, "Int");
    plugIn->addControl(zarn::kControlFloat, 0.0f, 10.0f, "Float");
    plugIn->addControl(zarn::kControlDouble, 20.0f, 18000.0f, "Cutoff").voltOctaveTaper = true;
    plugIn->addControl(zarn::kControlUint, 0.0f, 2.0f, "Mode").enumList = "One,Two,Three";
    plugIn->addControl(zarn::kControlDouble, 0.0f, 1.0f, "Level").logTaper = true;
    plugIn->presetNames[0] = "Factory Preset";
    return plugIn;
}

CFakePlugIn::CFakePlugIn() = default;

CControlDescriptor& CFakePlugIn::addControl(int32_t dataType, float min, float max, const char* name)
{
    CControlDescriptor record;
    record.controlType = zarn::kControlTypeParameter;
    // The id is 100 plus the list position; updatesFromValuesOnly reverses this to find the
    // control's bit.
    record.controlId = 100 + controls.count();
    record.dataType = dataType;
    record.minValue = min;
    record.maxValue = max;
    record.name = name;
    // Each of the four value types hands out its next slot in turn: for example, a second Double
    // control takes doubles[1]. Any other type takes slot 0 and gets no bound variable.
    const int slot = dataType >= 0 && dataType < 4 ? used[dataType]++ : 0;
    switch (dataType)
    {
    case zarn::kControlInt:
        record.intVariable = &ints[slot];
        break;
    case zarn::kControlFloat:
        record.floatVariable = &floats[slot];
        break;
    case zarn::kControlDouble:
        record.doubleVariable = &doubles[slot];
        break;
    case zarn::kControlUint:
        record.uintVariable = &uints[slot];
        break;
    default:
        break;
    }
    controls.append(record);
    // Returns the stored entry, not the local record, so edits a caller chains on, such as
    // enumList, reach the list itself.
    return *controls.getAt(controls.count() - 1);
}

// Once kMaxCalls entries are stored, further calls are dropped instead of growing the array, so
// recording never allocates. The frame field is the number of frames rendered before the call.
void CFakePlugIn::record(HookCall::Kind kind, int32_t a, int32_t b, int32_t c, int32_t d, float value)
{
    if (callCount >= kMaxCalls)
        return;
    HookCall& call = calls[callCount++];
    call.kind = kind;
    call.a = a;
    call.b = b;
    call.c = c;
    call.d = d;
    call.value = value;
    call.frame = framesRendered;
}

int CFakePlugIn::countOf(HookCall::Kind kind) const
{
    int n = 0;
    for (int i = 0; i < callCount; ++i)
        n += calls[i].kind == kind ? 1 : 0;
    return n;
}

std::vector<HookCall> CFakePlugIn::callsBesides(HookCall::Kind kind) const
{
    std::vector<HookCall> kept;
    for (int i = 0; i < callCount; ++i)
        if (calls[i].kind != kind)
            kept.push_back(calls[i]);
    return kept;
}

const HookCall* CFakePlugIn::firstOf(HookCall::Kind kind) const
{
    for (int i = 0; i < callCount; ++i)
        if (calls[i].kind == kind)
            return &calls[i];
    return nullptr;
}

bool CFakePlugIn::prepareForAudio()
{
    ++prepareCount;
    // Keeps the sample rate as it stood at prepare time, for tests that change the rate
    // afterwards.
    sampleRateAtPrepare = sampleRate;
    return true;
}

bool CFakePlugIn::onActivate()
{
    ++activateCount;
    return true;
}

// Writes only out[0] and out[1]: the frame counter and its negation, or 0 when writeFrameIndex is
// off. It then advances the counter. For example, the fourth frame writes 3 and -3.
bool CFakePlugIn::processFrame(float*, float* out, uint32_t inChannels, uint32_t outChannels)
{
    lastFrameChannels[0] = inChannels;
    lastFrameChannels[1] = outChannels;
    const float level = writeFrameIndex ? static_cast<float>(framesRendered) : 0.0f;
    out[0] = level;
    out[1] = -level;
    ++framesRendered;
    return true;
}

// Every channel gets framesRendered plus the sample's index in the block. After a 64-frame block
// starting at 0, the next block starts at 64.
bool CFakePlugIn::processChannelBuffers(float**, float** out, uint32_t channels, uint32_t frames)
{
    for (uint32_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c)
            out[c][i] = static_cast<float>(framesRendered + i);
    framesRendered += frames;
    return true;
}

bool CFakePlugIn::onControlChange(int32_t controlId)
{
    // Snapshots the first uint, int and float as they stand at the moment of the update.
    record(HookCall::kControlChange, controlId, 0, static_cast<int32_t>(uints[0]), ints[0], floats[0]);
    return true;
}

bool CFakePlugIn::updatesFromValuesOnly(const CControlDescriptor& control) const
{
    // Maps the id back to its list position: id 103 checks bit 3. Ids outside 100 to 131 have no
    // bit and give false.
    const int32_t position = control.controlId - 100;
    return position >= 0 && position < 32 && ((valueOnlyControls >> position) & 1u) != 0;
}

bool CFakePlugIn::onNoteOn(int32_t channel, int32_t note, int32_t velocity)
{
    record(HookCall::kNoteOn, channel, note, velocity);
    return true;
}

bool CFakePlugIn::onNoteOff(int32_t channel, int32_t note, int32_t velocity, bool allNotesOff)
{
    // The all-notes-off flag is stored in d as 1 or 0.
    record(HookCall::kNoteOff, channel, note, velocity, allNotesOff ? 1 : 0);
    return true;
}

bool CFakePlugIn::onModWheel(int32_t channel, int32_t value)
{
    record(HookCall::kModWheel, channel, value);
    return true;
}

bool CFakePlugIn::onPitchBend(int32_t channel, int32_t bend, float normalized)
{
    // The raw bend goes in b and the normalized bend in value.
    record(HookCall::kPitchBend, channel, bend, 0, 0, normalized);
    return true;
}

bool CFakePlugIn::onMidiClock()
{
    record(HookCall::kMidiClock);
    return true;
}

bool CFakePlugIn::onMidiMessage(uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2)
{
    record(HookCall::kMidiMessage, channel, status, data1, data2);
    return true;
}

bool CFakePlugIn::setHostTempo(float bpm)
{
    // The tempo travels in value; the integer fields stay 0.
    record(HookCall::kTempo, 0, 0, 0, 0, bpm);
    return true;
}

void CFakePlugIn::onStateRestored()
{
    ++restoredCount;
}
