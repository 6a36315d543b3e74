/*
 * Each double implements one host interface on top of StackObject, which answers queryInterface
 * for FUnknown and its own interface and ignores reference counts, so the objects live on the
 * stack or as members and release never deletes them. MemoryStream keeps a byte vector and one
 * read position. ValueQueue and BasicParameterChanges hold points and queues in fixed arrays, so a
 * full container refuses more entries instead of growing; EventList does the same with up to 64
 * events. ComponentHandler only records restart requests. StereoBlock wires two float vectors into
 * one output bus, and BusAtPageEnd places a single bus record against an inaccessible page.
 */
#pragma once
// Minimal host-side objects for driving the Processor as a host would: a memory stream,
// parameter changes, an event list and a component handler. Fixed storage, so they can be
// used inside process() without allocating once set up.

#include "vst3/IBStream.h"
#include "vst3/IComponentHandler.h"
#include "vst3/IEventList.h"
#include "vst3/IParamValueQueue.h"
#include "vst3/IParameterChanges.h"
#include "vst3/UString.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace zarn::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

// A UTF-16 text from the plug-in as UTF-8, for comparing with literals.
inline std::string ascii(const TChar* text)
{
    char buffer[256] = {};
    utf16ToUtf8(buffer, sizeof buffer, text);
    return buffer;
}

// Objects on the test's stack: reference counting is not exercised here.
template <class I>
class StackObject : public I
{
public:
    // Hands out this same object for both FUnknown and I, so a caller sees one object whichever it
    // asks for; any other id gets null and kNoInterface.
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (iidEqual(iid, FUnknown::iid) || iidEqual(iid, I::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // Both counts stay fixed at 1 and nothing is ever deleted, so the object's owner alone decides
    // its lifetime.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
};

class MemoryStream : public StackObject<IBStream>
{
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<unsigned char> bytes) : bytes(std::move(bytes)) {}

    // Copies at most what lies between position and the end: with 10 bytes, position 8 and a
    // request for 4, it copies 2 and leaves position at 10. Past the end, available is negative
    // and n is 0, so nothing moves. A short read still returns kResultOk and shows only in
    // numBytesRead.
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const int32 available = static_cast<int32>(bytes.size()) - position;
        const int32 n = numBytes < available ? numBytes : (available > 0 ? available : 0);
        if (n > 0)
            std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(n));
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return kResultOk;
    }
    // Always appends at the end, whatever position is. With writeLimit set, the write is cut to
    // what still fits: with a limit of 8, 6 bytes stored and 5 requested, it writes 2. A short
    // write still returns kResultOk and shows only in numBytesWritten.
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        int32 n = numBytes;
        if (writeLimit >= 0 && static_cast<int32>(bytes.size()) + n > writeLimit)
            n = writeLimit - static_cast<int32>(bytes.size());
        const auto* source = static_cast<const unsigned char*>(buffer);
        bytes.insert(bytes.end(), source, source + n);
        if (numBytesWritten != nullptr)
            *numBytesWritten = n;
        return kResultOk;
    }
    // The mode argument is ignored, so pos always counts from the start. A position past the end
    // is accepted, and a later read then returns no bytes.
    tresult seek(int64 pos, int32, int64* result) override
    {
        position = static_cast<int32>(pos);
        if (result != nullptr)
            *result = pos;
        return kResultOk;
    }
    tresult tell(int64* pos) override
    {
        *pos = position;
        return kResultOk;
    }

    std::vector<unsigned char> bytes;
    int32 position = 0;
    int32 writeLimit = -1; // bytes the stream accepts in total; -1 for no limit
};

class ValueQueue : public StackObject<IParamValueQueue>
{
public:
    ParamID getParameterId() override { return id; }
    int32 getPointCount() override { return count; }
    // An index out of range returns kResultFalse and leaves both outputs unchanged.
    tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override
    {
        if (index < 0 || index >= count)
            return kResultFalse;
        sampleOffset = offsets[index];
        value = values[index];
        return kResultOk;
    }
    // Points are stored in call order and are not sorted by offset. Once all 16 slots are used,
    // further points get kResultFalse and index is not written.
    tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override
    {
        if (count == kCapacity)
            return kResultFalse;
        offsets[count] = sampleOffset;
        values[count] = value;
        index = count++;
        return kResultOk;
    }

    static constexpr int32 kCapacity = 16;
    ParamID id = 0;
    int32 count = 0;
    int32 offsets[kCapacity] = {};
    ParamValue values[kCapacity] = {};
};

// Parameter changes with room for `Capacity` parameters, for input and output alike.
template <int32 Capacity>
class BasicParameterChanges : public StackObject<IParameterChanges>
{
public:
    int32 getParameterCount() override { return count; }
    IParamValueQueue* getParameterData(int32 index) override
    {
        return index >= 0 && index < count ? &queues[index] : nullptr;
    }
    // An id that is already present gets its existing queue back, so repeated set() calls for one
    // id add points to a single queue. A new queue's point count is reset here, which lets clear()
    // drop only count and reuse the old queues. Returns null once all Capacity queues are taken.
    IParamValueQueue* addParameterData(const ParamID& id, int32& index) override
    {
        for (int32 i = 0; i < count; ++i)
            if (queues[i].id == id)
            {
                index = i;
                return &queues[i];
            }
        if (count == kCapacity)
            return nullptr;
        queues[count].id = id;
        queues[count].count = 0;
        index = count;
        return &queues[count++];
    }
    // Test shorthand: one point.
    void set(ParamID id, ParamValue value, int32 offset = 0)
    {
        int32 index = 0;
        int32 point = 0;
        addParameterData(id, index)->addPoint(offset, value, point);
    }

    // The last value reported for `id`; false when none was.
    bool last(ParamID id, ParamValue& value) const
    {
        // addParameterData keeps ids unique, so the first match is the only queue for id. The
        // value comes from its latest-added point: after points 0.2 then 0.7, it is 0.7.
        for (int32 i = 0; i < count; ++i)
            if (queues[i].id == id && queues[i].count > 0)
            {
                value = queues[i].values[queues[i].count - 1];
                return true;
            }
        return false;
    }
    // Queue contents stay in place; addParameterData resets each queue's point count as it hands
    // the queue out again.
    void clear() { count = 0; }

    static constexpr int32 kCapacity = Capacity;
    ValueQueue queues[kCapacity];
    int32 count = 0;
};

using ParameterChanges = BasicParameterChanges<64>;

class EventList : public StackObject<IEventList>
{
public:
    int32 getEventCount() override { return count; }
    tresult getEvent(int32 index, Event& e) override
    {
        if (index < 0 || index >= count)
            return kResultFalse;
        e = events[index];
        return kResultOk;
    }
    tresult addEvent(Event& e) override
    {
        if (count == kCapacity)
            return kResultFalse;
        events[count++] = e;
        return kResultOk;
    }
    // The event starts zero-initialised, so fields not set here, such as the note id, are zero.
    // Once the list holds 64 events, the event is not added.
    void noteOn(int32 offset, int16 pitch, float velocity, int16 channel = 0)
    {
        Event e{};
        e.type = Event::kNoteOnEvent;
        e.sampleOffset = offset;
        e.noteOn.channel = channel;
        e.noteOn.pitch = pitch;
        e.noteOn.velocity = velocity;
        addEvent(e);
    }
    void noteOff(int32 offset, int16 pitch, float velocity = 0.0f)
    {
        Event e{};
        e.type = Event::kNoteOffEvent;
        e.sampleOffset = offset;
        e.noteOff.pitch = pitch;
        e.noteOff.velocity = velocity;
        addEvent(e);
    }
    // Packs a raw MIDI message into a chord event: root carries the channel, bassNote the status,
    // mask data1 and textLen data2. Only the text pointer is stored, so the string must outlive
    // the event.
    void rawMidi(int32 offset, int16 channel, int16 status, int16 data1, uint16 data2,
                 const char16_t* text = u"ZIMBMIDI")
    {
        Event e{};
        e.type = Event::kChordEvent;
        e.sampleOffset = offset;
        e.chord.root = channel;
        e.chord.bassNote = status;
        e.chord.mask = data1;
        e.chord.textLen = data2;
        e.chord.text = text;
        addEvent(e);
    }

    static constexpr int32 kCapacity = 64;
    Event events[kCapacity] = {};
    int32 count = 0;
};

class ComponentHandler : public StackObject<IComponentHandler>
{
public:
    tresult beginEdit(ParamID) override { return kResultOk; }
    tresult performEdit(ParamID, ParamValue) override { return kResultOk; }
    tresult endEdit(ParamID) override { return kResultOk; }
    // Only restart requests are recorded, as a count and the latest flags; the edit calls are
    // accepted and otherwise ignored.
    tresult restartComponent(int32 flags) override
    {
        ++restarts;
        lastFlags = flags;
        return kResultOk;
    }
    int restarts = 0;
    int32 lastFlags = 0;
};

// A stereo block with its own buffers.
struct StereoBlock
{
    // Both channels start filled with 7.0f, so a sample the processor leaves unwritten stays
    // distinguishable from silence. Only the outputs and numSamples are set here; HostedProcessor
    // fills the rest of ProcessData on each call.
    explicit StereoBlock(int32 frames)
        : left(static_cast<size_t>(frames), 7.0f)
        , right(static_cast<size_t>(frames), 7.0f)
    {
        channels[0] = left.data();
        channels[1] = right.data();
        bus.numChannels = 2;
        bus.channelBuffers32 = channels;
        data.numSamples = frames;
        data.numOutputs = 1;
        data.outputs = &bus;
    }
    std::vector<float> left, right;
    float* channels[2] = {};
    AudioBusBuffers bus;
    ProcessData data;
};

// One bus record at the very end of a readable page, the next page unreadable: a reach
// past the record (a second bus the host only counted) faults at once.
class BusAtPageEnd
{
public:
    // Maps two read-write pages, then makes the second inaccessible, and constructs the bus in the
    // last sizeof(AudioBusBuffers) bytes of the first. The byte right after the record is
    // therefore the first byte of the protected page. If mmap fails nothing is mapped; if mprotect
    // fails the pages stay mapped, for the destructor to free, but bus stays null.
    BusAtPageEnd()
    {
        const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            return;
        mapped = static_cast<unsigned char*>(pages);
        mapping = 2 * page;
        if (mprotect(mapped + page, page, PROT_NONE) != 0)
            return;
        bus = new (mapped + page - sizeof(AudioBusBuffers)) AudioBusBuffers;
    }
    ~BusAtPageEnd()
    {
        if (mapped != nullptr)
            munmap(mapped, mapping);
    }
    // A copy would unmap the same pages a second time.
    BusAtPageEnd(const BusAtPageEnd&) = delete;
    BusAtPageEnd& operator=(const BusAtPageEnd&) = delete;

    // Null when the pages could not be set up.
    AudioBusBuffers* bus = nullptr;

private:
    // The start and length that the destructor passes to munmap.
    unsigned char* mapped = nullptr;
    size_t mapping = 0;
};

} // namespace zarn::test
