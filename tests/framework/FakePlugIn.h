#pragma once
// A plug-in that records the hooks the adapter calls, in fixed storage so that it can
// run inside process() without allocating.

#include "framework/PlugIn.h"

#include <cstdint>
#include <vector>

struct HookCall
{
    enum Kind
    {
        kNoteOn,
        kNoteOff,
        kModWheel,
        kPitchBend,
        kMidiClock,
        kMidiMessage,
        kControlChange,
        kTempo
    };
    Kind kind;
    int32_t a = 0, b = 0, c = 0, d = 0;
    float value = 0.0f;
    uint32_t frame = 0; // frames rendered before the call
};

class CFakePlugIn : public CPlugIn
{
public:
    CFakePlugIn();

    // Appends a host-parameter control bound to the next free slot of its type.
    CControlDescriptor& addControl(int32_t dataType, float min, float max, const char* name = "Ctl");

    bool prepareForAudio() override;
    bool onActivate() override;
    bool processFrame(float* in, float* out, uint32_t inChannels, uint32_t outChannels) override;
    bool processChannelBuffers(float** in, float** out, uint32_t channels, uint32_t frames) override;
    // Records what the update sees: c the first uint, d the first int, value the first float.
    bool onControlChange(int32_t controlId) override;
    bool updatesFromValuesOnly(const CControlDescriptor& control) const override;
    bool onNoteOn(int32_t channel, int32_t note, int32_t velocity) override;
    bool onNoteOff(int32_t channel, int32_t note, int32_t velocity, bool allNotesOff) override;
    bool onModWheel(int32_t channel, int32_t value) override;
    bool onPitchBend(int32_t channel, int32_t bend, float normalized) override;
    bool onMidiClock() override;
    bool onMidiMessage(uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2) override;
    bool setHostTempo(float bpm) override;
    void onStateRestored() override;

    int countOf(HookCall::Kind kind) const;
    const HookCall* firstOf(HookCall::Kind kind) const;
    // The recorded calls in order, those of one kind left out.
    std::vector<HookCall> callsBesides(HookCall::Kind kind) const;
    void forget() { callCount = 0; }

    static constexpr int kMaxCalls = 512;
    HookCall calls[kMaxCalls];
    int callCount = 0;

    int32_t ints[8] = {};
    float floats[8] = {};
    double doubles[8] = {};
    uint32_t uints[8] = {};
    float meter = 0.0f;
    // Bit k set: the update of control k (list position) only follows the values.
    uint32_t valueOnlyControls = 0;

    int prepareCount = 0;
    int activateCount = 0;
    int restoredCount = 0;
    int32_t sampleRateAtPrepare = 0;
    uint32_t framesRendered = 0;
    uint32_t lastFrameChannels[2] = {};
    // Output level while rendering: the frame counter itself, so timing shows in the audio.
    bool writeFrameIndex = true;

private:
    void record(HookCall::Kind kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0,
                float value = 0.0f);
    int used[4] = {};
};

// Which plug-in createPlugInInstance() makes in this test program; null makes it fail.
extern CPlugIn* (*makeTestPlugIn)();
CPlugIn* makeDefaultFakePlugIn();
