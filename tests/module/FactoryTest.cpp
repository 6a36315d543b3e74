// What a host learns from the module before playing: factory, class, buses, parameters.
#include <algorithm>
#include <set>

#include "tests/module/ModuleFixture.h"

namespace zarn::host::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Id the last parameter in the list must have: the program-change list of presets.
constexpr ParamID kPresetList = 0x70727374; // 'prst'

// Narrows each UTF-16 unit of the title to a char, stopping at the first zero or after the 128
// units the title buffer holds.
std::string title(const ParameterInfo& info)
{
    std::string s;
    for (int i = 0; i < 128 && info.title[i]; ++i)
        s += static_cast<char>(info.title[i]);
    return s;
}

// Collects the infos in index order. A failed getParameterInfo is reported with its index, but its
// zeroed info is still pushed, so the list length always equals the parameter count.
std::vector<ParameterInfo> parameters(IEditController* controller)
{
    std::vector<ParameterInfo> list;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        EXPECT_EQ(controller->getParameterInfo(i, info), kResultOk) << i;
        list.push_back(info);
    }
    return list;
}

using FactoryTest = ModuleFixture;

TEST_F(FactoryTest, AnnouncesOneInstrumentClassOfTheVendor)
{
    EXPECT_EQ(module->factoryInfo().vendor, "KestrunDSP");
    EXPECT_EQ(module->factoryInfo().url, "");
    EXPECT_EQ(module->factoryInfo().email, "");
    // Only the unicode flag may be set.
    EXPECT_EQ(module->factoryInfo().flags, PFactoryInfo::kUnicode);

    ASSERT_EQ(module->classes().size(), 1u);
    const ClassInfo& cls = module->classes()[0];
    EXPECT_EQ(cls.name, "Zarn_0_9_1");
    EXPECT_EQ(cls.category, "Audio Module Class");
    EXPECT_EQ(cls.subCategories, "Instrument|Synth");
    // The largest int32 as the cardinality.
    EXPECT_EQ(cls.cardinality, 0x7FFFFFFF);
    EXPECT_EQ(cls.classFlags, 0u);
    EXPECT_EQ(cls.vendor, "");
    EXPECT_EQ(cls.version, "1.0.0.0");
    EXPECT_EQ(cls.sdkVersion, "VST 3.6.5");
}

TEST_F(FactoryTest, UnknownClassIdCreatesNothing)
{
    // Only the first three bytes are set and the rest are zero, giving an id that must match no
    // class the factory announces.
    char unknown[16] = {1, 2, 3};
    // obj starts non-null so the test can see createInstance clear it on failure.
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_NE(module->factory()->createInstance(unknown, IComponent::iid, &obj), kResultOk);
    EXPECT_EQ(obj, nullptr);
}

TEST_F(FactoryTest, EachInstanceIsIndependent)
{
    auto a = newInstance();
    auto b = newInstance();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->component(), b->component());
    // Volume is control 0 in both; changing one leaves the other alone.
    const double before = b->controller()->getParamNormalized(0);
    // Moves a's control 0 to the far side of 0.5 from b's value, so a change is certain whatever
    // the default: a before of 0.3 sets 0.9.
    a->controller()->setParamNormalized(0, before > 0.5 ? 0.1 : 0.9);
    EXPECT_EQ(b->controller()->getParamNormalized(0), before);
}

TEST_F(FactoryTest, OneStereoOutputAndOneEventInputNoAudioInput)
{
    auto instance = newInstance();
    ASSERT_TRUE(instance);
    IComponent* c = instance->component();
    EXPECT_EQ(c->getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(c->getBusCount(kEvent, kOutput), 0);
    ASSERT_EQ(c->getBusCount(kAudio, kOutput), 1);
    BusInfo out{};
    ASSERT_EQ(c->getBusInfo(kAudio, kOutput, 0, out), kResultOk);
    EXPECT_EQ(out.channelCount, 2);
    EXPECT_EQ(out.busType, kMain);
    ASSERT_EQ(c->getBusCount(kEvent, kInput), 1);
    BusInfo events{};
    ASSERT_EQ(c->getBusInfo(kEvent, kInput, 0, events), kResultOk);
    EXPECT_EQ(events.channelCount, 16);

    SpeakerArrangement stereo = SpeakerArr::kStereo, mono = SpeakerArr::kMono;
    // Only no audio input with one stereo output is accepted; a mono output or any audio input is
    // refused.
    EXPECT_EQ(instance->processor()->setBusArrangements(nullptr, 0, &stereo, 1), kResultOk);
    EXPECT_NE(instance->processor()->setBusArrangements(nullptr, 0, &mono, 1), kResultOk);
    EXPECT_NE(instance->processor()->setBusArrangements(&stereo, 1, &stereo, 1), kResultOk);
    EXPECT_EQ(instance->processor()->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_NE(instance->processor()->canProcessSampleSize(kSample64), kResultTrue);
}

TEST_F(FactoryTest, ParametersAreTheControlsThenThePseudoParameters)
{
    auto instance = newInstance();
    ASSERT_TRUE(instance);
    const std::vector<ParameterInfo> list = parameters(instance->controller());

    // The controls come first, numbered from 0 without a gap.
    size_t controls = 0;
    // Counts the leading entries whose id equals their position: ids 0, 1, 2 followed by 32771
    // stop the count at 3.
    while (controls < list.size() && list[controls].id == controls)
        ++controls;
    EXPECT_GT(controls, 0u);

    // The pseudo ids in the exact order they must follow the controls; nothing else may come after
    // them.
    const std::vector<ParamID> pseudo = {32771, 32772, 32773, 32774, 32768, 32769, 32770, 2056,       2048,
                                         2050,  2051,  2049,  2052,  2054,  2053,  2055,  kPresetList};
    ASSERT_EQ(list.size(), controls + pseudo.size());
    for (size_t i = 0; i < pseudo.size(); ++i)
        EXPECT_EQ(list[controls + i].id, pseudo[i]) << "position " << controls + i;

    std::set<ParamID> unique;
    for (const ParameterInfo& p : list)
        EXPECT_TRUE(unique.insert(p.id).second) << "duplicate id " << p.id;

    // Offset 7 after the controls holds id 2056, the eighth pseudo id.
    const ParameterInfo& bypass = list[controls + 7];
    EXPECT_EQ(title(bypass), "Bypass");
    EXPECT_EQ(bypass.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);
    const ParameterInfo& presets = list.back();
    EXPECT_EQ(title(presets), "Factory Presets");
    EXPECT_EQ(presets.flags, ParameterInfo::kIsProgramChange | ParameterInfo::kIsList);
}

TEST_F(FactoryTest, MidiControllersMapOntoThePseudoParameters)
{
    auto instance = newInstance();
    ASSERT_TRUE(instance);
    struct Case
    {
        int32 controller;
        ParamID id;
    };
    // 128 and 129 are the VST 3 SDK's controller numbers for channel aftertouch and pitch bend,
    // past the 7-bit MIDI range.
    for (Case c : {Case{1, 2049},
                   {7, 2050},
                   {10, 2051},
                   {11, 2052},
                   {64, 2053},
                   {123, 2055},
                   {128, 2054},
                   {129, 2048}})
    {
        // Reset for each case, so a mapping that leaves id untouched fails the next check.
        ParamID id = 0;
        EXPECT_TRUE(instance->mapController(3, c.controller, id)) << c.controller;
        EXPECT_EQ(id, c.id) << c.controller;
    }
    // Controller 2 on channel 0 has no mapping, so the call must return false.
    ParamID id = 1234;
    EXPECT_FALSE(instance->mapController(0, 2, id));
}

} // namespace
} // namespace zarn::host::test
