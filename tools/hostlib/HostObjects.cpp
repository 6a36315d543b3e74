/*
 * Implements the host-side VST 3 objects a plug-in is handed. Each queryInterface answers a single
 * interface. MemoryStream is a growable byte buffer with one read/write cursor. ParameterChanges
 * keeps one ParamValueQueue per parameter id, with points sorted by offset. EventList keeps events
 * in the order they were added.
 */
#include "tools/hostlib/HostObjects.h"

#include <algorithm>
#include <cstring>

namespace zarn::host {

// ---- host application ----

tresult HostApplication::queryInterface(const TUID _iid, void** obj)
{
    return answerSingleInterface<IHostApplication>(this, _iid, obj);
}

tresult HostApplication::getName(String128 name)
{
    // Copies the ASCII name into the UTF-16 String128 one unit per char, stopping at 127 so there
    // is room for the terminator; "zarn-host" fills units 0 to 8 and puts 0 at 9.
    const char* text = "zarn-host";
    size_t i = 0;
    for (; text[i] && i < 127; ++i)
        name[i] = static_cast<char16>(text[i]);
    name[i] = 0;
    return kResultOk;
}

tresult HostApplication::createInstance(TUID, TUID, void** obj)
{
    // No messages or attribute lists: the plug-in is a single component.
    if (obj)
        *obj = nullptr;
    return kResultFalse;
}

tresult ComponentHandler::queryInterface(const TUID _iid, void** obj)
{
    return answerSingleInterface<IComponentHandler>(this, _iid, obj);
}

// ---- memory stream ----

tresult MemoryStream::queryInterface(const TUID _iid, void** obj)
{
    return answerSingleInterface<IBStream>(this, _iid, obj);
}

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytes < 0 || (numBytes > 0 && !buffer))
        return kInvalidArgument;
    // A cursor at or past the end (seek allows that) leaves 0 available, so the read succeeds with
    // 0 bytes; 10 bytes at position 8 asked for 5 gives 2 and leaves position at 10.
    const int64 available = std::max<int64>(0, static_cast<int64>(data.size()) - position);
    const int32 n = static_cast<int32>(std::min<int64>(numBytes, available));
    if (n > 0)
        std::memcpy(buffer, data.data() + position, static_cast<size_t>(n));
    position += n;
    if (numBytesRead)
        *numBytesRead = n;
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0 || (numBytes > 0 && !buffer))
        return kInvalidArgument;
    // Writing past the end grows the buffer, and resize zero-fills any gap left by seeking beyond
    // it: size 4, position 6, two bytes written gives size 8 with bytes 4 and 5 zero.
    const size_t end = static_cast<size_t>(position) + static_cast<size_t>(numBytes);
    if (end > data.size())
        data.resize(end);
    if (numBytes > 0)
        std::memcpy(data.data() + position, buffer, static_cast<size_t>(numBytes));
    position += numBytes;
    if (numBytesWritten)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
    int64 base = 0;
    if (mode == kIBSeekCur)
        base = position;
    else if (mode == kIBSeekEnd)
        base = static_cast<int64>(data.size());
    else if (mode != kIBSeekSet)
        return kInvalidArgument;
    // Only a negative target is refused; a position beyond the end is accepted and takes effect on
    // the next read or write.
    if (base + pos < 0)
        return kInvalidArgument;
    position = base + pos;
    if (result)
        *result = position;
    return kResultOk;
}

tresult MemoryStream::tell(int64* pos)
{
    if (!pos)
        return kInvalidArgument;
    *pos = position;
    return kResultOk;
}

// ---- parameter changes ----

tresult ParamValueQueue::queryInterface(const TUID _iid, void** obj)
{
    return answerSingleInterface<IParamValueQueue>(this, _iid, obj);
}

tresult ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kResultFalse;
    sampleOffset = points[static_cast<size_t>(index)].offset;
    value = points[static_cast<size_t>(index)].value;
    return kResultOk;
}

tresult ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    // Points stay ordered by offset; a second point at one offset replaces the first.
    auto it = std::lower_bound(points.begin(), points.end(), sampleOffset,
                               [](const Point& p, int32 offset) { return p.offset < offset; });
    // Offsets {0, 64} plus 32 inserts at index 1 and moves 64 to index 2, so indices reported
    // earlier can shift.
    if (it != points.end() && it->offset == sampleOffset)
        it->value = value;
    else
        it = points.insert(it, Point{sampleOffset, value});
    index = static_cast<int32>(it - points.begin());
    return kResultOk;
}

tresult ParameterChanges::queryInterface(const TUID _iid, void** obj)
{
    return answerSingleInterface<IParameterChanges>(this, _iid, obj);
}

IParamValueQueue* ParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || index >= getParameterCount())
        return nullptr;
    return &queues[static_cast<size_t>(index)];
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    // Linear search keeps one queue per id; a repeated id gets the existing queue and its index
    // back.
    for (size_t i = 0; i < queues.size(); ++i)
    {
        if (queues[i].getParameterId() == id)
        {
            index = static_cast<int32>(i);
            return &queues[i];
        }
    }
    // The deque keeps earlier queues at their addresses when one is appended, so pointers already
    // returned stay valid until clear.
    queues.emplace_back(id);
    index = static_cast<int32>(queues.size() - 1);
    return &queues.back();
}

void ParameterChanges::add(ParamID id, int32 sampleOffset, ParamValue value)
{
    int32 index = 0;
    int32 point = 0;
    // The indices are not needed here; because a second point at the same offset replaces the
    // first, repeated adds at one offset keep only the last value.
    addParameterData(id, index)->addPoint(sampleOffset, value, point);
}

// ---- events ----

tresult EventList::queryInterface(const TUID _iid, void** obj)
{
    return answerSingleInterface<IEventList>(this, _iid, obj);
}

tresult EventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= getEventCount())
        return kResultFalse;
    e = events[static_cast<size_t>(index)];
    return kResultOk;
}

tresult EventList::addEvent(Event& e)
{
    events.push_back(e);
    return kResultOk;
}

} // namespace zarn::host
