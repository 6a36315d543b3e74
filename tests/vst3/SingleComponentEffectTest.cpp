/*
 * Tests SingleComponentEffect, one object acting as component, audio processor and edit
 * controller, through the calls a host makes. The fixture creates a fresh Effect holding one
 * reference and TearDown releases it, so any test that adds references must release them. Effect
 * exposes the protected parameter container and processing setup for direct checks. FakeHandler
 * records host handler calls as text, and CountedContext counts the references taken on a host
 * context. The tests cover initialize and terminate, the shared reference count, buses and speaker
 * arrangements, processing setup, parameter queries and the forwarding of edits to the host.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vst3/SingleComponentEffect.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Makes the protected parameter container and processing setup reachable from the tests.
class Effect : public SingleComponentEffect
{
public:
    using SingleComponentEffect::parameters;
    using SingleComponentEffect::processSetup;
};

// A host handler; `withHandler2` decides whether it also offers IComponentHandler2.
class FakeHandler : public IComponentHandler, public IComponentHandler2
{
public:
    explicit FakeHandler(bool withHandler2) : withHandler2(withHandler2) {}

    // IComponentHandler is always offered, but IComponentHandler2 only when withHandler2 is set,
    // so tests can check the effect against either kind of host. Any other interface clears obj.
    tresult queryInterface(const TUID _iid, void** obj) override
    {
        if (queryInterfaceAs<IComponentHandler>(this, _iid, obj) ||
            (withHandler2 && queryInterfaceAs<IComponentHandler2>(this, _iid, obj)))
            return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    // Counts are plain fields and nothing is freed, so a stack object shows how many references
    // the effect holds.
    uint32 addRef() override { return ++refs; }
    uint32 release() override { return --refs; }

    tresult beginEdit(ParamID id) override { return log("begin", id); }
    tresult performEdit(ParamID id, ParamValue) override { return log("perform", id); }
    tresult endEdit(ParamID id) override { return log("end", id); }
    tresult restartComponent(int32 flags) override { return log("restart", static_cast<uint32>(flags)); }
    tresult setDirty(TBool) override { return log("dirty", 0); }
    tresult requestOpenEditor(FIDString) override { return log("open", 0); }
    tresult startGroupEdit() override { return log("group", 0); }
    tresult finishGroupEdit() override { return log("finish", 0); }

    uint32 refs = 1;
    std::vector<std::string> calls;

private:
    // Records the call name and its ID or flags, so endEdit(3) becomes end 3, and accepts every
    // call.
    tresult log(const std::string& what, uint32 value)
    {
        calls.push_back(what + " " + std::to_string(value));
        return kResultOk;
    }
    bool withHandler2;
};

class CountedContext : public FUnknown
{
public:
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++refs; }
    uint32 release() override { return --refs; }
    uint32 refs = 1;
};

class SingleComponentEffectTest : public ::testing::Test
{
protected:
    void TearDown() override { effect->release(); }
    Effect* effect = new Effect;
};

TEST_F(SingleComponentEffectTest, InitializeOnceUntilTerminate)
{
    CountedContext context;
    // initialize keeps a reference to the context, raising the count from 1 to 2. A second
    // initialize before terminate is refused. terminate gives the reference back, so the effect
    // can be initialized again.
    EXPECT_EQ(effect->initialize(&context), kResultOk);
    EXPECT_EQ(context.refs, 2u);
    EXPECT_EQ(effect->initialize(&context), kResultFalse);
    EXPECT_EQ(effect->terminate(), kResultOk);
    EXPECT_EQ(context.refs, 1u);
    EXPECT_EQ(effect->initialize(&context), kResultOk);
    effect->terminate();
}

TEST_F(SingleComponentEffectTest, HandsOutItsInterfacesButNoConnectionPoint)
{
    const InterfaceID offered[] = {FUnknown::iid,        IPluginBase::iid,     IComponent::iid,
                                   IAudioProcessor::iid, IEditController::iid, IEditController2::iid,
                                   IDependent::iid};
    for (const InterfaceID& iid : offered)
    {
        void* obj = nullptr;
        EXPECT_EQ(effect->queryInterface(iid, &obj), kResultOk);
        EXPECT_NE(obj, nullptr);
    }
    // Each successful query adds a reference, so seven interfaces raise the count from 1 to 8. The
    // loop below gives them back before TearDown.
    EXPECT_EQ(effect->getRefCount(), 1u + std::size(offered));

    void* obj = reinterpret_cast<void*>(1);
    // No connection point is offered, and obj is cleared on refusal.
    EXPECT_EQ(effect->queryInterface(IConnectionPoint::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    for (size_t i = 0; i < std::size(offered); ++i)
        effect->release();
}

TEST_F(SingleComponentEffectTest, EveryInterfaceSharesOneReferenceCount)
{
    auto* processor = static_cast<IAudioProcessor*>(effect);
    auto* controller = static_cast<IEditController*>(effect);
    processor->addRef();
    controller->addRef();
    // References taken through any interface land on the one shared count.
    EXPECT_EQ(effect->getRefCount(), 3u);
    processor->release();
    controller->release();
    EXPECT_EQ(effect->getRefCount(), 1u);
}

TEST_F(SingleComponentEffectTest, BusesAreListedAndRemovedOnTerminate)
{
    // nullptr is accepted as the context.
    effect->initialize(nullptr);
    effect->addAudioOutput(u"Audio Output", SpeakerArr::kStereo);
    effect->addEventInput(u"Event Input", 16);
    EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(effect->getBusCount(kEvent, kInput), 1);
    // A media type with no buses added answers 0.
    EXPECT_EQ(effect->getBusCount(7, kInput), 0);

    BusInfo info{};
    ASSERT_EQ(effect->getBusInfo(kAudio, kOutput, 0, info), kResultTrue);
    EXPECT_EQ(info.mediaType, kAudio);
    EXPECT_EQ(info.direction, kOutput);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(std::u16string(info.name), u"Audio Output");
    // A bus added through addAudioOutput is a main bus, active by default, with its channel count
    // of 2 taken from the stereo arrangement.
    EXPECT_EQ(info.busType, kMain);
    EXPECT_EQ(info.flags, BusInfo::kDefaultActive);
    ASSERT_EQ(effect->getBusInfo(kEvent, kInput, 0, info), kResultTrue);
    // For the event bus, channelCount holds the 16 passed to addEventInput.
    EXPECT_EQ(info.channelCount, 16);
    EXPECT_EQ(effect->getBusInfo(kAudio, kOutput, 1, info), kInvalidArgument);
    EXPECT_EQ(effect->getBusInfo(kAudio, kOutput, -1, info), kInvalidArgument);

    EXPECT_EQ(effect->activateBus(kEvent, kInput, 0, true), kResultTrue);
    EXPECT_TRUE(effect->getBusList(kEvent, kInput)->at(0)->isActive());
    // There is no event output bus, so index 0 is invalid there.
    EXPECT_EQ(effect->activateBus(kEvent, kOutput, 0, true), kInvalidArgument);

    // terminate removes every bus.
    effect->terminate();
    EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 0);
    EXPECT_EQ(effect->getBusCount(kEvent, kInput), 0);
}

TEST_F(SingleComponentEffectTest, SetupProcessingRefusesDoublePrecision)
{
    // Before any setup call, the defaults are 44100 Hz and 1024 samples per block.
    EXPECT_EQ(effect->processSetup.sampleRate, 44100.0);
    EXPECT_EQ(effect->processSetup.maxSamplesPerBlock, 1024);
    EXPECT_EQ(effect->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(effect->canProcessSampleSize(kSample64), kResultFalse);

    // The fields are, in order, process mode, sample size, maximum samples per block and sample
    // rate. The 64-bit request is refused and leaves the setup unchanged.
    ProcessSetup doubles{kRealtime, kSample64, 512, 96000.0};
    EXPECT_EQ(effect->setupProcessing(doubles), kResultFalse);
    EXPECT_EQ(effect->processSetup.sampleRate, 44100.0);

    // A 32-bit setup is taken whole, including offline mode.
    ProcessSetup floats{kOffline, kSample32, 256, 48000.0};
    EXPECT_EQ(effect->setupProcessing(floats), kResultOk);
    EXPECT_EQ(effect->processSetup.sampleRate, 48000.0);
    EXPECT_EQ(effect->processSetup.processMode, kOffline);
    EXPECT_EQ(effect->processSetup.maxSamplesPerBlock, 256);
}

TEST_F(SingleComponentEffectTest, BusArrangementsGoToTheBusesInOrder)
{
    effect->addAudioInput(u"In", SpeakerArr::kStereo);
    effect->addAudioOutput(u"Out", SpeakerArr::kStereo);
    SpeakerArrangement mono = SpeakerArr::kMono;
    SpeakerArrangement two[2] = {SpeakerArr::kMono, SpeakerArr::kMono};
    // Counts must match the buses: two inputs for one input bus is refused, a null array with a
    // count of 1 is an invalid argument, and a match is applied.
    EXPECT_EQ(effect->setBusArrangements(two, 2, &mono, 1), kResultFalse);
    EXPECT_EQ(effect->setBusArrangements(nullptr, 1, &mono, 1), kInvalidArgument);
    EXPECT_EQ(effect->setBusArrangements(&mono, 1, &mono, 1), kResultTrue);

    SpeakerArrangement arr = 0;
    ASSERT_EQ(effect->getBusArrangement(kOutput, 0, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kMono);
    BusInfo info{};
    effect->getBusInfo(kAudio, kInput, 0, info);
    // The input bus took the mono arrangement, so its channel count drops from 2 to 1.
    EXPECT_EQ(info.channelCount, 1);
    // There is only one output bus, so index 1 is invalid.
    EXPECT_EQ(effect->getBusArrangement(kOutput, 1, arr), kInvalidArgument);
}

TEST_F(SingleComponentEffectTest, UnimplementedCallsAnswerAsHostsExpect)
{
    TUID cid;
    RoutingInfo in{}, out{};
    // Calls the effect does not support answer kNotImplemented. Help and about boxes answer
    // kResultFalse, tail and latency are 0, setActive succeeds and no view is created.
    EXPECT_EQ(effect->getControllerClassId(cid), kNotImplemented);
    EXPECT_EQ(effect->setIoMode(kSimple), kNotImplemented);
    EXPECT_EQ(effect->getRoutingInfo(in, out), kNotImplemented);
    EXPECT_EQ(effect->setProcessing(true), kNotImplemented);
    // The casts pick the controller's setState and getState, which share their names with the
    // component's.
    EXPECT_EQ(static_cast<IEditController*>(effect)->setState(nullptr), kNotImplemented);
    EXPECT_EQ(static_cast<IEditController*>(effect)->getState(nullptr), kNotImplemented);
    EXPECT_EQ(effect->openHelp(false), kResultFalse);
    EXPECT_EQ(effect->openAboutBox(false), kResultFalse);
    EXPECT_EQ(effect->getTailSamples(), 0u);
    EXPECT_EQ(effect->getLatencySamples(), 0u);
    EXPECT_EQ(effect->setActive(true), kResultOk);
    EXPECT_EQ(effect->createView("editor"), nullptr);
}

TEST_F(SingleComponentEffectTest, ControllerServesItsParameters)
{
    // The range is 0..1000 with a plain default of 250, stored as normalized 0.25.
    effect->parameters.addParameter(new RangeParameter(u"Cutoff", 5, u"Hz", 0, 1000, 250));
    EXPECT_EQ(effect->getParameterCount(), 1);
    ParameterInfo info{};
    ASSERT_EQ(effect->getParameterInfo(0, info), kResultTrue);
    EXPECT_EQ(info.id, 5u);
    EXPECT_EQ(effect->getParameterInfo(1, info), kResultFalse);

    EXPECT_DOUBLE_EQ(effect->getParamNormalized(5), 0.25);
    EXPECT_EQ(effect->setParamNormalized(5, 0.5), kResultTrue);
    EXPECT_DOUBLE_EQ(effect->normalizedParamToPlain(5, 0.5), 500.0);
    EXPECT_DOUBLE_EQ(effect->plainParamToNormalized(5, 100.0), 0.1);
    // For the unknown ID 6, setting fails and both conversions return the value unchanged.
    EXPECT_EQ(effect->setParamNormalized(6, 0.5), kResultFalse);
    EXPECT_EQ(effect->normalizedParamToPlain(6, 0.3), 0.3);
    EXPECT_EQ(effect->plainParamToNormalized(6, 42.0), 42.0);

    String128 text;
    ASSERT_EQ(effect->getParamStringByValue(5, 0.5, text), kResultTrue);
    // No precision was set, so the default four digits are shown.
    EXPECT_EQ(std::u16string(text), u"500.0000");
    ParamValue v = 0;
    // The text is a writable array because getParamValueByString takes non-const text.
    char16 input[] = u"750";
    ASSERT_EQ(effect->getParamValueByString(5, input, v), kResultTrue);
    EXPECT_DOUBLE_EQ(v, 0.75);
    EXPECT_EQ(effect->getParamStringByValue(6, 0.5, text), kResultFalse);

    // terminate also empties the parameter container.
    effect->terminate();
    EXPECT_EQ(effect->getParameterCount(), 0);
}

TEST_F(SingleComponentEffectTest, EditsWithoutAHandlerAreRefusedNotCrashed)
{
    // Without a handler, edits and restart are refused, and calls that need the second handler
    // interface report kNotImplemented.
    EXPECT_EQ(effect->beginEdit(1), kResultFalse);
    EXPECT_EQ(effect->performEdit(1, 0.5), kResultFalse);
    EXPECT_EQ(effect->endEdit(1), kResultFalse);
    EXPECT_EQ(effect->restartComponent(kParamValuesChanged), kResultFalse);
    EXPECT_EQ(effect->setDirty(true), kNotImplemented);
    EXPECT_EQ(effect->startGroupEdit(), kNotImplemented);
}

TEST_F(SingleComponentEffectTest, HandlerReceivesEditsAndIsReleasedOnTerminate)
{
    FakeHandler handler(true);
    EXPECT_EQ(effect->setComponentHandler(&handler), kResultTrue);
    EXPECT_EQ(handler.refs, 3u); // as IComponentHandler and as IComponentHandler2
    effect->beginEdit(3);
    effect->performEdit(3, 0.1);
    effect->endEdit(3);
    effect->restartComponent(kParamValuesChanged);
    effect->setDirty(true);
    // Calls arrive in order. restart logs the value of kParamValuesChanged, 4, and setDirty goes
    // through the second interface.
    EXPECT_EQ(handler.calls,
              (std::vector<std::string>{"begin 3", "perform 3", "end 3", "restart 4", "dirty 0"}));
    // terminate releases both handler references and forgets the handler.
    effect->terminate();
    EXPECT_EQ(handler.refs, 1u);
    EXPECT_EQ(effect->getComponentHandler(), nullptr);
}

TEST_F(SingleComponentEffectTest, HandlerWithoutSecondInterfaceOnlyGetsTheFirst)
{
    FakeHandler handler(false);
    effect->setComponentHandler(&handler);
    // With no IComponentHandler2 on offer, setDirty is unsupported while performEdit still reaches
    // the handler.
    EXPECT_EQ(effect->setDirty(true), kNotImplemented);
    EXPECT_EQ(effect->performEdit(2, 0.0), kResultOk);
    // Setting nullptr releases the held reference, and edits are refused again.
    effect->setComponentHandler(nullptr);
    EXPECT_EQ(handler.refs, 1u);
    EXPECT_EQ(effect->performEdit(2, 0.0), kResultFalse);
}

TEST_F(SingleComponentEffectTest, IdentityNamesTheWholeChain)
{
    EXPECT_STREQ(effect->isA(), "SingleComponentEffect");
    // isTypeOf with true also matches base class names, while with false only the effect's own
    // name matches.
    for (const char* base : {"EditController", "ComponentBase", "FObject"})
    {
        EXPECT_TRUE(effect->isTypeOf(base, true)) << base;
        EXPECT_FALSE(effect->isTypeOf(base, false)) << base;
    }
    EXPECT_FALSE(effect->isTypeOf("Parameter", true));
}

TEST_F(SingleComponentEffectTest, KnobModeIsRemembered)
{
    EXPECT_EQ(effect->setKnobMode(kLinearMode), kResultTrue);
    // The knob mode is read through a static getter, so it is shared state. Setting circular mode
    // afterwards keeps linear mode from reaching later tests.
    EXPECT_EQ(EditController::getHostKnobMode(), kLinearMode);
    effect->setKnobMode(kCircularMode);
}

} // namespace
