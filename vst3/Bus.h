// Buses of a component: audio buses with a speaker arrangement, event buses with a channel count,
// and the per-media, per-direction lists that own them.
// Threads: set up and changed on the UI thread; the audio thread only reads them.
#pragma once

#include <vector>

#include "vst3/FObject.h"

namespace Steinberg::Vst {

class Bus : public FObject
{
public:
    Bus(const TChar* name, BusType busType, int32 flags);

    const TChar* getName() const { return name; }
    BusType getBusType() const { return busType; }
    int32 getFlags() const { return flags; }
    bool isActive() const { return active; }
    void setActive(bool state) { active = state; }

    // Fills the name, type and flags (and the channel count in the subclasses).
    virtual bool getInfo(BusInfo& info);

protected:
    String128 name{};
    BusType busType;
    int32 flags;
    bool active = false; // hosts activate buses explicitly
};

class EventBus : public Bus
{
public:
    EventBus(const TChar* name, BusType busType, int32 flags, int32 channelCount)
        : Bus(name, busType, flags)
        , channelCount(channelCount)
    {}
    bool getInfo(BusInfo& info) override;

private:
    int32 channelCount;
};

class AudioBus : public Bus
{
public:
    AudioBus(const TChar* name, BusType busType, int32 flags, SpeakerArrangement arrangement)
        : Bus(name, busType, flags)
        , arrangement(arrangement)
    {}
    SpeakerArrangement getArrangement() const { return arrangement; }
    void setArrangement(SpeakerArrangement arr) { arrangement = arr; }
    bool getInfo(BusInfo& info) override;

private:
    SpeakerArrangement arrangement;
};

class BusList
{
public:
    BusList(MediaType type, BusDirection direction) : type(type), direction(direction) {}
    BusList(const BusList&) = delete;
    BusList& operator=(const BusList&) = delete;
    ~BusList() { clear(); }

    MediaType getType() const { return type; }
    BusDirection getDirection() const { return direction; }
    int32 size() const { return static_cast<int32>(buses.size()); }
    // Null for an index outside the list.
    Bus* at(int32 index) const;
    // Takes over the caller's reference.
    void append(Bus* bus);
    void clear();

private:
    MediaType type;
    BusDirection direction;
    std::vector<Bus*> buses;
};

} // namespace Steinberg::Vst
