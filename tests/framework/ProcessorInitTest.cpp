/*
 * Tests of what the Processor exposes after initialization: the order, titles, flags, precision
 * and ranges of its parameters, its buses and the speaker arrangements it accepts, and its
 * lifecycle and sample-rate handling. Further tests cover its behavior without a plug-in, the
 * splitting of enum item text, and its interface and type queries. Several tests terminate and
 * release the fixture's processor, then call start() with another plug-in factory to rebuild it.
 */
#include "ProcessorFixture.h"

#include "framework/Parameters.h"

#include "vst3/UString.h"

#include <string>

namespace zarn::test {

using namespace Steinberg::Vst::Mesk2VST3;

namespace {

// Returns the bus name in ASCII, or an empty string when getBusInfo fails, so a missing bus never
// equals an expected name.
std::string busName(Processor& processor, MediaType type, BusDirection direction, int32 index)
{
    BusInfo info{};
    if (processor.getBusInfo(type, direction, index, info) != kResultOk)
        return "";
    return ascii(info.name);
}

// The default plug-in (every pseudo-parameter) with a meter and an LCD control beside.
CPlugIn* makeEveryKindOfParameter()
{
    auto* p = static_cast<CFakePlugIn*>(makeDefaultFakePlugIn());
    CControlDescriptor& meter = p->addControl(zarn::kControlNone, 0.0f, 1.0f, "Meter");
    meter.controlType = zarn::kControlTypeMeter;
    meter.meterVariable = &p->meter;
    // Setting gui flag 31 on control 1 marks it as an LCD control.
    p->controls.getAt(1)->guiFlags[31] = 1;
    return p;
}

// A factory that yields no plug-in, so the Processor is built with only its own parameters.
CPlugIn* makeNoPlugIn()
{
    return nullptr;
}

} // namespace

TEST_F(ProcessorTest, ListsControlsThenPseudoParametersInOrder)
{
    // The plug-in's five controls keep their indexes as ids, and the pseudo-parameters follow in
    // this fixed, non-numeric order, with the preset list parameter last.
    const ParamID expected[] = {
        0,     1,    2,    3,    4,    32771, 32772, 32773, 32774, 32768, 32769,
        32770, 2056, 2048, 2050, 2051, 2049,  2052,  2054,  2053,  2055,  kFactoryPresetsId};
    ASSERT_EQ(processor->getParameterCount(), static_cast<int32>(std::size(expected)));
    for (int32 i = 0; i < processor->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        ASSERT_EQ(processor->getParameterInfo(i, info), kResultOk);
        EXPECT_EQ(info.id, expected[i]) << "position " << i;
        EXPECT_EQ(info.unitId, 0);
    }
}

// Whatever the controller lists, the host reads back as it set it: a parameter without a
// shown value would read 0 whatever it holds.
TEST_F(ProcessorTest, EveryListedParameterReadsBackItsValue)
{
    const struct
    {
        const char* what;
        CPlugIn* (*make)();
    } cases[] = {
        {"with a plug-in", makeEveryKindOfParameter},
        {"without one", makeNoPlugIn},
    };
    for (const auto& c : cases)
    {
        // The fixture's processor is taken down before start() builds the next one, and TearDown
        // later cleans up the last one built.
        processor->terminate();
        processor->release();
        start(c.make);
        ASSERT_GT(processor->getParameterCount(), 0) << c.what;
        for (int32 i = 0; i < processor->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            ASSERT_EQ(processor->getParameterInfo(i, info), kResultOk) << c.what;
            // Each id must accept 1.0 and read it back exactly; an id whose value is not kept
            // would read 0.
            ASSERT_EQ(processor->setParamNormalized(info.id, 1.0), kResultOk) << c.what << ", id " << info.id;
            EXPECT_EQ(processor->getParamNormalized(info.id), 1.0) << c.what << ", id " << info.id;
        }
    }
}

TEST_F(ProcessorTest, ParameterTitlesFlagsAndPrecision)
{
    struct Case
    {
        ParamID id;
        const char* title;
        int32 flags;
        int32 stepCount;
    };
    // Mode's step count of 2 gives three positions (0, 0.5 and 1), and the last of them is the
    // item named "Three" further down.
    const Case cases[] = {
        {0, "Int", ParameterInfo::kCanAutomate, 0},
        {3, "Mode", ParameterInfo::kCanAutomate | ParameterInfo::kIsList, 2},
        {kBypassId, "Bypass", ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass, 0},
        {kPitchBendId, "PitchBend", ParameterInfo::kCanAutomate, 0},
        {kSustainPedalId, "MIDI Sustain Pedal", ParameterInfo::kCanAutomate, 0},
        {kAssignButton1Id, "B1", ParameterInfo::kCanAutomate, 0},
        {kAlphaWheelId, "Alpha Wheel", ParameterInfo::kCanAutomate, 0},
        {kLcdValueId, "LCD Value", ParameterInfo::kIsReadOnly, 0},
        {kJoystickYId, "VectorJoystick Y", ParameterInfo::kCanAutomate, 0},
        {kFactoryPresetsId, "Factory Presets", ParameterInfo::kIsProgramChange | ParameterInfo::kIsList, 0},
    };
    for (const Case& c : cases)
    {
        const Parameter* parameter = processor->getParameterObject(c.id);
        ASSERT_NE(parameter, nullptr) << c.title;
        EXPECT_EQ(ascii(parameter->getInfo().title), c.title);
        EXPECT_EQ(parameter->getInfo().flags, c.flags) << c.title;
        EXPECT_EQ(parameter->getInfo().stepCount, c.stepCount) << c.title;
    }
    // Per these checks, the Int control shows 0 decimals, controls 1 and 4 show 2, and pitch bend
    // shows 1.
    EXPECT_EQ(processor->getParameterObject(0)->getPrecision(), 0);
    EXPECT_EQ(processor->getParameterObject(1)->getPrecision(), 2);
    EXPECT_EQ(processor->getParameterObject(4)->getPrecision(), 2);
    EXPECT_EQ(processor->getParameterObject(kPitchBendId)->getPrecision(), 1);
    // Pitch bend defaults to normalized 0, while joystick X defaults to the centre, 0.5.
    EXPECT_EQ(processor->getParameterObject(kPitchBendId)->getInfo().defaultNormalizedValue, 0.0);
    EXPECT_EQ(processor->getParameterObject(kJoystickXId)->getInfo().defaultNormalizedValue, 0.5);
    // Control 4 is built as a log-taper parameter and control 2 as a volt/octave parameter.
    EXPECT_NE(dynamic_cast<LogParameter*>(processor->getParameterObject(4)), nullptr);
    EXPECT_NE(dynamic_cast<VoltOctaveParameter*>(processor->getParameterObject(2)), nullptr);

    String128 item{};
    processor->getParamStringByValue(3, 1.0, item);
    EXPECT_EQ(ascii(item), "Three");
}

// The alpha wheel picks a position of the LCD list; hosts build their control from the
// ends of its range, which must run upward even when the list is empty.
TEST_F(ProcessorTest, AlphaWheelSpansTheLcdPositionsUpward)
{
    const struct
    {
        int lcdControls;
        double top;
    } cases[] = {{0, 1.0}, {1, 0.0}, {3, 2.0}};
    // The variable is static so that the capture-less lambda, passed as a plain function pointer,
    // can read it.
    static int lcdControls = 0;
    for (const auto& c : cases)
    {
        processor->terminate();
        processor->release();
        lcdControls = c.lcdControls;
        start([] {
            auto* p = static_cast<CFakePlugIn*>(makeDefaultFakePlugIn());
            for (int k = 0; k < lcdControls; ++k)
                p->controls.getAt(k)->guiFlags[31] = 1;
            return static_cast<CPlugIn*>(p);
        });
        EXPECT_EQ(processor->normalizedParamToPlain(kAlphaWheelId, 0.0), 0.0) << c.lcdControls;
        EXPECT_EQ(processor->normalizedParamToPlain(kAlphaWheelId, 1.0), c.top) << c.lcdControls;
    }
}

TEST_F(ProcessorTest, InstrumentBusesAndArrangements)
{
    // The default fake is an instrument: one audio output, no audio input and one event input.
    EXPECT_EQ(processor->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(processor->getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(processor->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(busName(*processor, kAudio, kOutput, 0), "Audio Output");
    EXPECT_EQ(busName(*processor, kEvent, kInput, 0), "Event Input");

    SpeakerArrangement stereo = SpeakerArr::kStereo;
    SpeakerArrangement mono = SpeakerArr::kMono;
    SpeakerArrangement two[2] = {stereo, stereo};
    // Only a single stereo output with no inputs is accepted: mono, two outputs or any input is
    // refused.
    EXPECT_EQ(processor->setBusArrangements(nullptr, 0, &stereo, 1), kResultOk);
    EXPECT_EQ(processor->setBusArrangements(nullptr, 0, &mono, 1), kResultFalse);
    EXPECT_EQ(processor->setBusArrangements(nullptr, 0, two, 2), kResultFalse);
    EXPECT_EQ(processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultFalse);
    EXPECT_EQ(processor->getLatencySamples(), 0u);
}

TEST_F(ProcessorTest, EffectBusesAndArrangements)
{
    processor->release();
    start([] {
        auto* p = new CFakePlugIn;
        // Asking for an aux input gives a main audio input plus a second input of bus type kAux.
        p->wantsAuxInput = 1;
        return static_cast<CPlugIn*>(p);
    });
    EXPECT_EQ(busName(*processor, kAudio, kInput, 0), "AudioInput");
    EXPECT_EQ(busName(*processor, kAudio, kInput, 1), "AuxInput");
    BusInfo aux{};
    processor->getBusInfo(kAudio, kInput, 1, aux);
    EXPECT_EQ(aux.busType, kAux);

    SpeakerArrangement mono = SpeakerArr::kMono;
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    SpeakerArrangement quad = 0xF;
    SpeakerArrangement mainAndSide[2] = {stereo, stereo};
    // Input and output must match in channel count and number one bus each, even though two input
    // buses exist.
    EXPECT_EQ(processor->setBusArrangements(&mono, 1, &mono, 1), kResultOk);
    EXPECT_EQ(processor->setBusArrangements(&stereo, 1, &mono, 1), kResultFalse);
    EXPECT_EQ(processor->setBusArrangements(mainAndSide, 2, &stereo, 1), kResultFalse);
    EXPECT_EQ(processor->setBusArrangements(&quad, 1, &quad, 1), kResultFalse); // frames hold two
}

TEST_F(ProcessorTest, LifecycleRatesAndPreparation)
{
    processor->release();
    makeTestPlugIn = makeDefaultFakePlugIn;
    processor = new Processor;
    processor->initialize(nullptr);
    // The fractional rate is truncated to 48000 on activation. setupProcessing first prepares at
    // the stored 44100, activation prepares again, and deactivation does not prepare.
    ProcessSetup setup{kRealtime, kSample32, 512, 48000.9};
    EXPECT_EQ(processor->setupProcessing(setup), kResultOk);
    EXPECT_EQ(plugIn()->sampleRateAtPrepare, 44100); // prepared at the stored rate first
    processor->setActive(true);
    EXPECT_EQ(plugIn()->sampleRate, 48000);
    EXPECT_EQ(plugIn()->prepareCount, 2);
    EXPECT_EQ(plugIn()->activateCount, 1);
    processor->setActive(false);
    EXPECT_EQ(plugIn()->prepareCount, 2);

    ProcessSetup doubles{kRealtime, kSample64, 512, 96000.0};
    // A 64-bit sample size is refused, and the rate from the earlier setup stays in force.
    EXPECT_EQ(processor->setupProcessing(doubles), kResultFalse);
    processor->setActive(true);
    EXPECT_EQ(plugIn()->sampleRate, 48000);
}

TEST_F(ProcessorTest, FailedInitializeAddsNothing)
{
    processor->terminate();
    ComponentHandler context;
    ASSERT_EQ(processor->initialize(&context), kResultOk);
    const int32 parameters = processor->getParameterCount();
    const int32 units = processor->getUnitCount();
    // A second initialize without a terminate in between is refused and adds neither parameters
    // nor units.
    EXPECT_EQ(processor->initialize(&context), kResultFalse);
    EXPECT_EQ(processor->getParameterCount(), parameters);
    EXPECT_EQ(processor->getUnitCount(), units);
    // terminate then initialize builds the same units again, not a second set.
    processor->terminate();
    // terminate empties the parameter list.
    EXPECT_EQ(processor->getParameterCount(), 0);
    processor->initialize(nullptr);
    EXPECT_EQ(processor->getUnitCount(), units);
    EXPECT_EQ(processor->getParameterCount(), parameters);
}

TEST_F(ProcessorTest, WithoutPlugInOnlyTheMidiParametersExist)
{
    processor->release();
    start([]() -> CPlugIn* { return nullptr; });
    EXPECT_EQ(processor->getPlugIn(), nullptr);
    // Without a plug-in there are 9 parameters and one unit, process still succeeds with a silent
    // output, and every state call fails.
    EXPECT_EQ(processor->getParameterCount(), 9);
    EXPECT_EQ(processor->getUnitCount(), 1);
    StereoBlock block(16);
    EXPECT_EQ(processor->process(block.data), kResultOk);
    EXPECT_EQ(block.left[3], 0.0f);
    MemoryStream stream;
    EXPECT_EQ(processor->getState(&stream), kResultFalse);
    EXPECT_EQ(processor->setState(&stream), kResultFalse);
    EXPECT_EQ(processor->setComponentState(&stream), kResultFalse);
}

TEST(ProcessorEnumItems, SplitsOnCommas)
{
    struct Case
    {
        const char* text;
        int32 index;
        const char* item; // null: no item
    };
    // Items split at commas and count from 0. The cases expect the SWITCH_ names to read OFF and
    // ON, a leading space to be kept, empty text to be one empty item, and a trailing comma to
    // give an empty last item. A negative or past-the-end index finds no item.
    const Case cases[] = {
        {"OFF,ON", 0, "OFF"},
        {"OFF,ON", 1, "ON"},
        {"OFF,ON", 2, nullptr},
        {"SWITCH_OFF,SWITCH_ON", 0, "OFF"},
        {"SWITCH_OFF,SWITCH_ON", 1, "ON"},
        {"a, b", 1, " b"},
        {"", 0, ""},
        {"", 1, nullptr},
        {"x,", 1, ""},
        {"x,y", -1, nullptr},
    };
    for (const Case& c : cases)
    {
        // The buffer holds kTextCapacity chars, the size getEnumItem writes into.
        char item[CControlDescriptor::kTextCapacity];
        const bool found = Processor::getEnumItem(c.text, c.index, item);
        EXPECT_EQ(found, c.item != nullptr) << '"' << c.text << "\" " << c.index;
        if (found && c.item != nullptr)
        {
            EXPECT_STREQ(item, c.item);
        }
    }
}

TEST_F(ProcessorTest, InterfacesAndIdentity)
{
    void* obj = nullptr;
    // addRef returns the new count, so before is the count plus one, and the release brings the
    // count back down.
    const uint32 before = processor->addRef();
    processor->release();
    ASSERT_EQ(processor->queryInterface(IUnitInfo::iid, &obj), kResultOk);
    // A successful queryInterface added one reference to the processor.
    EXPECT_EQ(processor->addRef(), before + 1);
    processor->release();
    // The default plug-in has two units, the root unit and the presets unit.
    EXPECT_EQ(static_cast<IUnitInfo*>(obj)->getUnitCount(), 2);
    static_cast<IUnitInfo*>(obj)->release();
    EXPECT_EQ(processor->queryInterface(IMidiMapping::iid, &obj), kResultOk);
    static_cast<IMidiMapping*>(obj)->release();
    // The processor does not offer a connection point.
    EXPECT_EQ(processor->queryInterface(IConnectionPoint::iid, &obj), kNoInterface);

    EXPECT_STREQ(processor->isA(), "Processor");
    EXPECT_TRUE(processor->isTypeOf("Processor", false));
    // With the base-class search on, FObject and EditController match as bases, while
    // VST3EditorDelegate is not among them.
    EXPECT_FALSE(processor->isTypeOf("FObject", false));
    EXPECT_TRUE(processor->isTypeOf("FObject", true));
    EXPECT_TRUE(processor->isTypeOf("EditController", true));
    EXPECT_FALSE(processor->isTypeOf("VST3EditorDelegate", true));
    // Asking for the "editor" view returns null here.
    EXPECT_EQ(processor->createView("editor"), nullptr);
}

} // namespace zarn::test
