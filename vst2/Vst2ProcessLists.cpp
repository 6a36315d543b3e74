/*
 * Keeps parameter changes and events in storage sized once. Vst2ParameterChanges holds up to
 * capacity queues, one point each; setting an id again reuses its queue, so the later value wins.
 * Vst2EventList keeps events sorted by offset as they are added. setWindow then selects the run of
 * events that falls inside one slice of the buffer, and getEvent reports their offsets relative to
 * that slice. clear only resets the counts, so stored entries are overwritten in place.
 */
#include "vst2/Vst2ProcessLists.h"

#include <algorithm>

namespace zarn::vst2 {

// ---- audio thread: no allocation, no lock, no I/O ----

tresult Vst2ParamQueue::queryInterface(const TUID _iid, void** obj)
{
    return answerSingleInterface<IParamValueQueue>(this, _iid, obj);
}

tresult Vst2ParamQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& v)
{
    // Only index 0 exists, matching getPointCount.
    if (index != 0)
        return kResultFalse;
    sampleOffset = offset;
    v = value;
    return kResultOk;
}

tresult Vst2ParamQueue::addPoint(int32 sampleOffset, ParamValue v, int32& index)
{
    // Each add overwrites the single point, so only the last value of a block survives.
    offset = sampleOffset;
    value = v;
    index = 0;
    return kResultOk;
}

// A capacity of zero or less still allocates one queue.
Vst2ParameterChanges::Vst2ParameterChanges(int32 capacity)
    : queues(new Vst2ParamQueue[static_cast<size_t>(std::max(capacity, 1))])
    , capacity(std::max(capacity, 1))
{}

tresult Vst2ParameterChanges::queryInterface(const TUID _iid, void** obj)
{
    return answerSingleInterface<IParameterChanges>(this, _iid, obj);
}

IParamValueQueue* Vst2ParameterChanges::getParameterData(int32 index)
{
    return index >= 0 && index < used ? &queues[static_cast<size_t>(index)] : nullptr;
}

IParamValueQueue* Vst2ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    for (int32 i = 0; i < used; ++i)
    {
        if (queues[static_cast<size_t>(i)].id == id)
        {
            index = i;
            return &queues[static_cast<size_t>(i)];
        }
    }
    // When every queue is in use the change is dropped; set then does nothing.
    if (used == capacity)
        return nullptr;
    Vst2ParamQueue& q = queues[static_cast<size_t>(used)];
    q.id = id;
    q.offset = 0;
    q.value = 0.0;
    index = used++;
    return &q;
}

void Vst2ParameterChanges::set(ParamID id, ParamValue value)
{
    int32 index = 0;
    if (IParamValueQueue* q = addParameterData(id, index))
        q->addPoint(0, value, index);
}

bool Vst2ParameterChanges::holds(ParamID id) const
{
    for (int32 i = 0; i < used; ++i)
        if (queues[static_cast<size_t>(i)].id == id)
            return true;
    return false;
}

Vst2EventList::Vst2EventList() : events(new Event[kCapacity]) {}

tresult Vst2EventList::queryInterface(const TUID _iid, void** obj)
{
    return answerSingleInterface<IEventList>(this, _iid, obj);
}

tresult Vst2EventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= windowCount)
        return kResultFalse;
    e = events[static_cast<size_t>(windowFirst + index)];
    // For a window that starts at 64 and is 64 frames long, an event at 200 becomes min(136, 63) =
    // 63, the window's last frame. With zero frames the offset is clamped to 0.
    e.sampleOffset = std::min(e.sampleOffset - windowStart, std::max(windowFrames - 1, 0));
    return kResultOk;
}

tresult Vst2EventList::addEvent(Event& e)
{
    if (used == kCapacity)
        return kOutOfMemory;
    // Keep offset order even when a host sends events unsorted.
    int32 at = used;
    // The comparison is strict, so events with equal offsets keep the order they arrived in.
    while (at > 0 && events[static_cast<size_t>(at - 1)].sampleOffset > e.sampleOffset)
    {
        events[static_cast<size_t>(at)] = events[static_cast<size_t>(at - 1)];
        --at;
    }
    events[static_cast<size_t>(at)] = e;
    ++used;
    return kResultOk;
}

// With offsets 10, 70 and 130, setWindow(64, 64, false) yields first 1 and last 2, so one event.
// With lastWindow true, every event from 70 onward is included.
void Vst2EventList::setWindow(int32 startFrame, int32 frames, bool lastWindow)
{
    int32 first = 0;
    while (first < used && events[static_cast<size_t>(first)].sampleOffset < startFrame)
        ++first;
    int32 last = first;
    while (last < used &&
           (lastWindow || events[static_cast<size_t>(last)].sampleOffset < startFrame + frames))
        ++last;
    windowFirst = first;
    windowCount = last - first;
    windowStart = startFrame;
    windowFrames = frames;
}

} // namespace zarn::vst2
