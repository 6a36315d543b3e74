// The editor side of the Processor that needs no view: the timer's resync and its request flag.
#include "ProcessorFixture.h"

#include "vst3/Parameter.h"

#include <cmath>

namespace zarn::test {

namespace {

// Raises a new refresh request while the resync is busy setting parameters.
class RequestDuringResync : public Steinberg::FObject
{
public:
    explicit RequestDuringResync(CPlugIn* plugIn) : plugIn(plugIn) {}
    void update(Steinberg::FUnknown*, Steinberg::int32) override { plugIn->requestGuiRefresh(); }

private:
    CPlugIn* plugIn;
};

// Runs a block that publishes a new value of control 0 (the plug-in's own change) while the
// resync writes that control's parameter: after the resync took its snapshot and before it
// clears the control's mark, as an audio thread may.
class PublishDuringResync : public Steinberg::FObject
{
public:
    explicit PublishDuringResync(Processor* processor) : processor(processor) {}
    void update(Steinberg::FUnknown*, Steinberg::int32) override
    {
        if (published)
            return;
        published = true;
        static_cast<CFakePlugIn*>(processor->getPlugIn())->ints[0] = 7;
        StereoBlock block(32);
        processor->process(block.data);
    }
    bool published = false;

private:
    Processor* processor;
};

} // namespace

// A change the plug-in publishes while the resync takes the one before keeps its mark: the
// host reads the newer value at once, and the next resync takes it over.
TEST_F(ProcessorTest, ResyncKeepsTheMarkOfAPublicationBetweenItsTwoSteps)
{
    plugIn()->ints[0] = 5; // "Int", 0..10
    StereoBlock block(32);
    processor->process(block.data);
    EXPECT_DOUBLE_EQ(processor->getParamNormalized(0), 0.5);

    PublishDuringResync audioThread(processor);
    Parameter* parameter = processor->getParameterObject(0);
    ASSERT_NE(parameter, nullptr);
    parameter->addDependent(&audioThread);
    processor->syncParametersFromPlugIn();
    parameter->removeDependent(&audioThread);
    ASSERT_TRUE(audioThread.published);
    EXPECT_DOUBLE_EQ(parameter->getNormalized(), 0.5); // the value the snapshot held
    EXPECT_DOUBLE_EQ(processor->getParamNormalized(0), 0.7);
    processor->syncParametersFromPlugIn();
    EXPECT_DOUBLE_EQ(parameter->getNormalized(), 0.7);
    EXPECT_DOUBLE_EQ(processor->getParamNormalized(0), 0.7);
}

TEST_F(ProcessorTest, ResyncInvertsTheLogTaper)
{
    plugIn()->doubles[1] = 0.5; // "Level", log taper, 0..1
    plugIn()->requestGuiRefresh();
    processor->receiveText("VSTGUITimerPing");
    const double v = processor->getParamNormalized(4);
    EXPECT_NEAR(v, (std::sqrt(10.0) - 1.0) / 9.0, 1e-6);
    // The parameter's plain value is the plug-in's value again, so the knob stays put.
    EXPECT_NEAR(processor->normalizedParamToPlain(4, v), 0.5, 1e-6);
}

TEST_F(ProcessorTest, RequestRaisedDuringResyncIsKeptForTheNextTick)
{
    RequestDuringResync listener(plugIn());
    Parameter* parameter = processor->getParameterObject(0);
    ASSERT_NE(parameter, nullptr);
    parameter->addDependent(&listener);
    plugIn()->ints[0] = 5;
    plugIn()->requestGuiRefresh();
    processor->receiveText("VSTGUITimerPing");
    parameter->removeDependent(&listener);
    EXPECT_DOUBLE_EQ(processor->getParamNormalized(0), 0.5);
    EXPECT_EQ(plugIn()->guiRefreshRequested.load(), 1);
    processor->receiveText("VSTGUITimerPing");
    EXPECT_EQ(plugIn()->guiRefreshRequested.load(), 0);
}

} // namespace zarn::test
