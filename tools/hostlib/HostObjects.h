#pragma once
// The host-side objects a plug-in talks to during hosting: the application
// context, the component handler, a memory stream, and the per-block
// parameter-change and event lists. Each keeps its own reference count; the
// host owns them on the stack or by value, so a count reaching zero frees nothing.
#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "vst3/IBStream.h"
#include "vst3/IComponentHandler.h"
#include "vst3/IEventList.h"
#include "vst3/IHostApplication.h"
#include "vst3/IParameterChanges.h"

namespace zarn::host {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Shared reference-count bookkeeping for host objects that live as long as the host does.
class HostRefCount
{
public:
    uint32 add() { return ++count; }
    uint32 remove() { return --count; }

private:
    std::atomic<uint32> count{1};
};

class HostApplication final : public IHostApplication
{
public:
    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return refs.add(); }
    uint32 release() override { return refs.remove(); }
    tresult getName(String128 name) override;
    tresult createInstance(TUID cid, TUID _iid, void** obj) override;

private:
    HostRefCount refs;
};

// Records what the controller tells the host; an offline host acts on nothing.
class ComponentHandler final : public IComponentHandler
{
public:
    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return refs.add(); }
    uint32 release() override { return refs.remove(); }
    tresult beginEdit(ParamID) override { return kResultOk; }
    tresult performEdit(ParamID, ParamValue) override
    {
        ++edits;
        return kResultOk;
    }
    tresult endEdit(ParamID) override { return kResultOk; }
    tresult restartComponent(int32 flags) override
    {
        restartFlags.push_back(flags);
        return kResultOk;
    }

    int edits = 0;
    std::vector<int32> restartFlags;

private:
    HostRefCount refs;
};

class MemoryStream final : public IBStream
{
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : data(std::move(bytes)) {}

    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return refs.add(); }
    uint32 release() override { return refs.remove(); }
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult seek(int64 pos, int32 mode, int64* result) override;
    tresult tell(int64* pos) override;

    const std::vector<uint8_t>& bytes() const { return data; }
    void rewind() { position = 0; }

private:
    HostRefCount refs;
    std::vector<uint8_t> data;
    int64 position = 0;
};

class ParamValueQueue final : public IParamValueQueue
{
public:
    explicit ParamValueQueue(ParamID id = 0) : id(id) {}
    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return refs.add(); }
    uint32 release() override { return refs.remove(); }
    ParamID getParameterId() override { return id; }
    int32 getPointCount() override { return static_cast<int32>(points.size()); }
    tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
    tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

private:
    struct Point
    {
        int32 offset;
        ParamValue value;
    };
    HostRefCount refs;
    ParamID id;
    std::vector<Point> points;
};

class ParameterChanges final : public IParameterChanges
{
public:
    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return refs.add(); }
    uint32 release() override { return refs.remove(); }
    int32 getParameterCount() override { return static_cast<int32>(queues.size()); }
    IParamValueQueue* getParameterData(int32 index) override;
    IParamValueQueue* addParameterData(const ParamID& id, int32& index) override;

    // Adds a point to the queue of `id`, creating the queue on first use.
    void add(ParamID id, int32 sampleOffset, ParamValue value);
    void clear() { queues.clear(); }

private:
    HostRefCount refs;
    std::deque<ParamValueQueue> queues; // stable addresses: the plug-in keeps queue pointers
};

class EventList final : public IEventList
{
public:
    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return refs.add(); }
    uint32 release() override { return refs.remove(); }
    int32 getEventCount() override { return static_cast<int32>(events.size()); }
    tresult getEvent(int32 index, Event& e) override;
    tresult addEvent(Event& e) override;

    void clear() { events.clear(); }

private:
    HostRefCount refs;
    std::vector<Event> events;
};

} // namespace zarn::host
