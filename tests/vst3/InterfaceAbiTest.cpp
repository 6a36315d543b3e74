// Interface IDs and vtable order as Linux hosts see them.
#include <gtest/gtest.h>

#include "vst3/IAttributeList.h"
#include "vst3/IAudioProcessor.h"
#include "vst3/IBStream.h"
#include "vst3/IComponent.h"
#include "vst3/IComponentHandler.h"
#include "vst3/IComponentHandler2.h"
#include "vst3/IConnectionPoint.h"
#include "vst3/IEditController.h"
#include "vst3/IEditController2.h"
#include "vst3/IEventList.h"
#include "vst3/IHostApplication.h"
#include "vst3/IMessage.h"
#include "vst3/IMidiMapping.h"
#include "vst3/IParameterChanges.h"
#include "vst3/IPlugFrame.h"
#include "vst3/IPluginFactory3.h"
#include "vst3/IRunLoop.h"
#include "vst3/IUnitHandler.h"
#include "vst3/IUnitInfo.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Name is only for failure messages. The iid points at the 16 bytes the code uses, and words holds
// the four-word form it is checked against.
struct IidCase
{
    const char* name;
    const char* iid;
    uint32 words[4];
};

// The published four-word form of each ID; on Linux each word is stored big-endian.
const IidCase kIids[] = {
    {"FUnknown", FUnknown::iid, {0x00000000, 0x00000000, 0xC0000000, 0x00000046}},
    {"IPluginBase", IPluginBase::iid, {0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625}},
    {"IPluginFactory", IPluginFactory::iid, {0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F}},
    {"IPluginFactory2", IPluginFactory2::iid, {0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB}},
    {"IPluginFactory3", IPluginFactory3::iid, {0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931}},
    {"IComponent", IComponent::iid, {0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802}},
    {"IAudioProcessor", IAudioProcessor::iid, {0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D}},
    {"IEditController", IEditController::iid, {0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E}},
    {"IEditController2", IEditController2::iid, {0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038}},
    {"IMidiMapping", IMidiMapping::iid, {0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5}},
    {"IUnitInfo", IUnitInfo::iid, {0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1}},
    {"IUnitHandler", IUnitHandler::iid, {0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56}},
    {"IConnectionPoint", IConnectionPoint::iid, {0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1}},
    {"IMessage", IMessage::iid, {0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613}},
    {"IAttributeList", IAttributeList::iid, {0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4}},
    {"IBStream", IBStream::iid, {0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B}},
    {"IParameterChanges", IParameterChanges::iid, {0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D}},
    {"IParamValueQueue", IParamValueQueue::iid, {0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA}},
    {"IEventList", IEventList::iid, {0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44}},
    {"IComponentHandler", IComponentHandler::iid, {0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6}},
    {"IComponentHandler2", IComponentHandler2::iid, {0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC}},
    {"IHostApplication", IHostApplication::iid, {0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5}},
    {"IPlugView", IPlugView::iid, {0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29}},
    {"IPlugFrame", IPlugFrame::iid, {0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3}},
    {"IRunLoop", Linux::IRunLoop::iid, {0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389}},
    {"IEventHandler", Linux::IEventHandler::iid, {0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983}},
    {"ITimerHandler", Linux::ITimerHandler::iid, {0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9}},
};

// Byte b of word w is the word shifted right by 24 - 8b, so b = 0 is the top byte. For IPluginBase
// the first word 0x22888DDB gives the bytes 22 88 8D DB.
TEST(InterfaceAbi, IidsAreTheWordsInBigEndianOrder)
{
    for (const IidCase& c : kIids)
    {
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b)
                EXPECT_EQ(static_cast<uint8>(c.iid[w * 4 + b]), (c.words[w] >> (24 - 8 * b)) & 0xFF)
                    << c.name << " byte " << w * 4 + b;
    }
}

TEST(InterfaceAbi, FUnknownBytesAsHostsCompareThem)
{
    const uint8 expected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    // The raw bytes are compared with memcmp, the way hosts compare IDs, rather than through any
    // helper.
    EXPECT_EQ(0, std::memcmp(FUnknown::iid, expected, 16));
}

TEST(InterfaceAbi, IidsAreDistinct)
{
    // Each pair is compared once because j starts after i: the 27 entries give 351 pairs.
    for (size_t i = 0; i < std::size(kIids); ++i)
        for (size_t j = i + 1; j < std::size(kIids); ++j)
            EXPECT_FALSE(iidEqual(kIids[i].iid, kIids[j].iid)) << kIids[i].name << " vs " << kIids[j].name;
}

// Records which method a host reached through a raw vtable slot, as a C host calls it.
class SlotProbe : public IAudioProcessor
{
public:
    // Each override records its slot: 0 to 2 are FUnknown's methods, and 3 to 10 are
    // IAudioProcessor's in declaration order.
    tresult queryInterface(const TUID, void**) override { return hit(0); }
    uint32 addRef() override { return static_cast<uint32>(hit(1)); }
    uint32 release() override { return static_cast<uint32>(hit(2)); }
    tresult setBusArrangements(SpeakerArrangement*, int32, SpeakerArrangement*, int32) override
    {
        return hit(3);
    }
    tresult getBusArrangement(BusDirection, int32, SpeakerArrangement&) override { return hit(4); }
    tresult canProcessSampleSize(int32) override { return hit(5); }
    uint32 getLatencySamples() override { return static_cast<uint32>(hit(6)); }
    tresult setupProcessing(ProcessSetup&) override { return hit(7); }
    tresult setProcessing(TBool) override { return hit(8); }
    tresult process(ProcessData&) override { return hit(9); }
    uint32 getTailSamples() override { return static_cast<uint32>(hit(10)); }

    int lastSlot = -1;

private:
    // Returns 100 plus the slot, so a caller can check the return value as well as lastSlot.
    tresult hit(int slot)
    {
        lastSlot = slot;
        return 100 + slot;
    }
};

TEST(InterfaceAbi, AudioProcessorSlotsMatchTheCLayout)
{
    SlotProbe probe;
    // Reads the vtable pointer stored at the start of the IAudioProcessor subobject, as the Linux
    // C++ ABI lays objects out.
    void** vtable = *reinterpret_cast<void***>(static_cast<IAudioProcessor*>(&probe));
    // A C host calls every slot as fn(self, ...); slots taking only self are safe to call here.
    using SelfOnly = uint32 (*)(void*);
    // These are addRef, release, getLatencySamples and getTailSamples.
    const int selfOnlySlots[] = {1, 2, 6, 10};
    for (int slot : selfOnlySlots)
    {
        // Calls through the raw slot, passing the object as the first argument.
        reinterpret_cast<SelfOnly>(vtable[slot])(&probe);
        EXPECT_EQ(probe.lastSlot, slot);
    }
    ProcessData data;
    using Process = tresult (*)(void*, ProcessData*);
    // Slot 9 must reach process, and its return of 100 + 9 confirms the arguments arrived in
    // order.
    EXPECT_EQ(reinterpret_cast<Process>(vtable[9])(&probe, &data), 109);
}

} // namespace
