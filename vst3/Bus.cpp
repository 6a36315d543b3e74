/*
 * Fills BusInfo for each bus kind and owns buses in a list: a subclass sets the channel count,
 * then the base fills name, type and flags, and the list releases each reference it holds on
 * clear.
 */
#include "vst3/Bus.h"

#include "vst3/UString.h"

namespace Steinberg::Vst {

Bus::Bus(const TChar* name, BusType busType, int32 flags) : busType(busType), flags(flags)
{
    copyString16(this->name, 128, name);
}

bool Bus::getInfo(BusInfo& info)
{
    copyString16(info.name, 128, name);
    info.busType = busType;
    info.flags = static_cast<uint32>(flags);
    return true;
}

bool EventBus::getInfo(BusInfo& info)
{
    info.channelCount = channelCount;
    return Bus::getInfo(info);
}

bool AudioBus::getInfo(BusInfo& info)
{
    // The channel count is the number of set speaker bits, so kStereo gives 2 and kMono gives 1.
    info.channelCount = getChannelCount(arrangement);
    return Bus::getInfo(info);
}

Bus* BusList::at(int32 index) const
{
    if (index < 0 || index >= size())
        return nullptr;
    return buses[static_cast<size_t>(index)];
}

void BusList::append(Bus* bus)
{
    if (bus)
        buses.push_back(bus);
}

void BusList::clear()
{
    std::vector<Bus*> old;
    // The list is already empty before any release runs.
    old.swap(buses);
    for (Bus* bus : old)
        bus->release();
}

} // namespace Steinberg::Vst
