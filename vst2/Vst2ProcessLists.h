#pragma once
// Fixed-capacity parameter-change and event lists that the VST 2 adapter hands
// to the processor. Storage is sized once when the adapter opens; filling and
// reading them on the audio thread never allocates.
#include <memory>

#include "vst3/IEventList.h"
#include "vst3/IParameterChanges.h"

namespace zarn::vst2 {

using namespace Steinberg;
using namespace Steinberg::Vst;

// One point per parameter per block: the processor reads only the last point.
class Vst2ParamQueue final : public IParamValueQueue
{
public:
    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return 1; } // owned by the adapter, never freed through a count
    uint32 release() override { return 1; }
    ParamID getParameterId() override { return id; }
    int32 getPointCount() override { return 1; }
    tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
    tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

    ParamID id = 0;
    int32 offset = 0;
    ParamValue value = 0.0;
};

class Vst2ParameterChanges final : public IParameterChanges
{
public:
    explicit Vst2ParameterChanges(int32 capacity);
    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    int32 getParameterCount() override { return used; }
    IParamValueQueue* getParameterData(int32 index) override;
    IParamValueQueue* addParameterData(const ParamID& id, int32& index) override;

    // ---- audio thread ----
    void set(ParamID id, ParamValue value);
    void clear() { used = 0; }
    bool holds(ParamID id) const;

private:
    std::unique_ptr<Vst2ParamQueue[]> queues;
    int32 capacity = 0;
    int32 used = 0;
};

// Events of one host buffer, ordered by offset. A window hands the processor
// the events of one slice of the buffer with offsets counted from its start.
class Vst2EventList final : public IEventList
{
public:
    static constexpr int32 kCapacity = 1024; // events beyond this in one buffer are dropped

    Vst2EventList();
    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    int32 getEventCount() override { return windowCount; }
    tresult getEvent(int32 index, Event& e) override;
    tresult addEvent(Event& e) override;

    // ---- audio thread ----
    int32 size() const { return used; }
    // The last window also takes events stamped at or past the buffer's end, at its last frame.
    void setWindow(int32 startFrame, int32 frames, bool lastWindow);
    void clear() { used = windowFirst = windowCount = windowStart = windowFrames = 0; }

private:
    std::unique_ptr<Event[]> events;
    int32 used = 0;
    int32 windowFirst = 0;
    int32 windowCount = 0;
    int32 windowStart = 0;
    int32 windowFrames = 0;
};

} // namespace zarn::vst2
