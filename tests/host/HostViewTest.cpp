// What a host sees of the instrument: the values and defaults it is shown at start-up,
// the one start-up sound behind defaults and factory preset, and the changes the engine
// makes itself reaching the host.

#include "HostSupport.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace zarn::hosttest {
namespace {

double engineNormalized(const Instance& instance, int32 index)
{
    const CControlDescriptor* control = instance.synth().controls.getAt(index);
    return hostNormalizedOf(*control, instance.synth().getPlainControlValue(index));
}

TEST(HostView, StartUpShowsWhatTheEngineHoldsAndDefaultsToIt)
{
    Instance instance;
    Processor& p = *instance.processor;
    const int32 controls = instance.synth().controls.count();
    for (int32 i = 0; i < controls; ++i)
    {
        const CControlDescriptor* control = instance.synth().controls.getAt(i);
        Parameter* parameter = p.getParameterObject(static_cast<ParamID>(i));
        if (!control->isHostParameter() || parameter == nullptr)
            continue;
        const ParameterInfo& info = parameter->getInfo();
        EXPECT_EQ(parameter->getNormalized(), engineNormalized(instance, i)) << control->name;
        EXPECT_EQ(info.defaultNormalizedValue, parameter->getNormalized()) << control->name;
    }
    for (int32 k = 0; k < p.getParameterCount(); ++k)
    {
        ParameterInfo info{};
        ASSERT_EQ(p.getParameterInfo(k, info), kResultOk);
        EXPECT_GE(info.defaultNormalizedValue, 0.0) << info.id;
        EXPECT_LE(info.defaultNormalizedValue, 1.0) << info.id;
    }
    String128 text{};
    const ParamID oscType = instance.id("Osc 1 Type Enum");
    p.getParamStringByValue(oscType, p.getParamNormalized(oscType), text);
    EXPECT_NE(text[0], 'N') << "the start-up sound plays a wavetable, not None";
}

// The one program stays where it is when a host writes it again (as hosts do with every
// parameter, after a state too); the way back to the start-up sound is reset to defaults.
TEST(HostView, ReselectingTheProgramKeepsEditsAndResetToDefaultsPlaysTheStartUpSound)
{
    const PinnedRandom pinned;
    std::vector<float> reference;
    {
        Instance fresh;
        reference = fresh.phrase();
    }
    ASSERT_GT(peakOf(reference), 0.01);

    // Moves away from the start-up values first (in a flush, which renders nothing that
    // could linger), so a recall that did nothing shows.
    auto detune = [](Instance& instance) {
        test::ParameterChanges changes;
        changes.set(instance.id("Fil 1 Cut"), 0.9);
        changes.set(instance.id("Osc 1 Type Enum"), 0.6);
        changes.set(instance.id("Decay"), 0.2);
        changes.set(instance.id("LFO1RateSyncedControl"), 0.1);
        instance.render(0, nullptr, &changes);
    };

    std::vector<float> edited;
    {
        Instance detuned;
        detune(detuned);
        edited = detuned.phrase();
    }
    ASSERT_NE(edited, reference);
    {
        Instance reselected;
        detune(reselected);
        ASSERT_EQ(reselected.processor->setParamNormalized(kFactoryPresetsId, 0.0), kResultOk);
        EXPECT_EQ(reselected.phrase(), edited) << "the program written again on the UI thread";
    }
    {
        Instance programmed;
        detune(programmed);
        test::ParameterChanges change;
        change.set(kFactoryPresetsId, 0.0);
        programmed.render(0, nullptr, &change);
        EXPECT_EQ(programmed.phrase(), edited) << "the program written again through process";
    }
    {
        Instance reset;
        detune(reset);
        OutputChanges defaults; // more room than the shared double has
        for (int32 k = 0; k < reset.processor->getParameterCount(); ++k)
        {
            ParameterInfo info{};
            reset.processor->getParameterInfo(k, info);
            if (info.id < 1000 && (info.flags & ParameterInfo::kCanAutomate) != 0)
            {
                int32 index = 0, point = 0;
                defaults.addParameterData(info.id, index)->addPoint(0, info.defaultNormalizedValue, point);
            }
        }
        reset.render(0, nullptr, &defaults);
        EXPECT_EQ(reset.phrase(), reference) << "every parameter reset to its default";
    }
}

// After each block, every control the engine changed on its own is reported with the
// value it holds; what the host itself sent is not echoed.
void expectReportedInStep(Instance& instance, OutputChanges& reported, const std::vector<double>& before,
                          ParamID sentByHost)
{
    int changed = 0;
    for (int32 i = 0; i < instance.synth().controls.count(); ++i)
    {
        if (!instance.synth().controls.getAt(i)->isHostParameter())
            continue;
        const double now = instance.synth().getPlainControlValue(i);
        ParamValue value = -1.0;
        const bool wasReported = reported.last(static_cast<ParamID>(i), value);
        if (now == before[static_cast<size_t>(i)] || static_cast<ParamID>(i) == sentByHost)
        {
            EXPECT_FALSE(wasReported) << "control " << i << " did not change on the engine's side";
            continue;
        }
        ++changed;
        EXPECT_TRUE(wasReported) << "control " << i;
        EXPECT_EQ(value, engineNormalized(instance, i)) << "control " << i;
    }
    EXPECT_GT(changed, 0);
}

std::vector<double> plainValues(const Instance& instance)
{
    std::vector<double> values;
    for (int32 i = 0; i < instance.synth().controls.count(); ++i)
        values.push_back(instance.synth().getPlainControlValue(i));
    return values;
}

TEST(HostView, EngineMadeChangesReachTheHostFromProcess)
{
    const PinnedRandom pinned;
    Instance instance;
    OutputChanges reported;
    instance.render(kBlock, nullptr, nullptr, &reported);
    EXPECT_EQ(reported.count, 0) << "nothing changed yet";

    // A random patch.
    const ParamID random = instance.id("randEnum");
    std::vector<double> before = plainValues(instance);
    test::ParameterChanges press;
    press.set(random, 1.0);
    reported.clear();
    instance.render(kBlock, nullptr, &press, &reported);
    expectReportedInStep(instance, reported, before, random);

    // A route cleared by its modulation button.
    test::ParameterChanges route;
    route.set(instance.id("mod1SourceEnum"), listValueOf(3, 15));
    route.set(instance.id("mod1DestEnum"), listValueOf(4, 28));
    route.set(instance.id("mod1Amount"), 0.8);
    instance.render(kBlock, nullptr, &route);
    before = plainValues(instance);
    test::ParameterChanges button;
    const ParamID mod1Button = instance.id("mod1ButtonEnum");
    button.set(mod1Button, instance.processor->getParamNormalized(mod1Button) > 0.5 ? 0.0 : 1.0);
    reported.clear();
    instance.render(kBlock, nullptr, &button, &reported);
    expectReportedInStep(instance, reported, before, mod1Button);

    // The only program written again: nothing changes, nothing is reported.
    test::ParameterChanges volume;
    volume.set(instance.id("VOLUME"), 0.25);
    instance.render(kBlock, nullptr, &volume);
    before = plainValues(instance);
    test::ParameterChanges program;
    program.set(kFactoryPresetsId, 0.0);
    reported.clear();
    instance.render(kBlock, nullptr, &program, &reported);
    EXPECT_EQ(reported.count, 0);
    EXPECT_EQ(plainValues(instance), before);
}

TEST(HostView, PatchLoadBringsTheControllerInStepAndTellsTheHost)
{
    Instance instance;
    test::ComponentHandler handler;
    instance.processor->setComponentHandler(&handler);

    char path[] = "/tmp/zarn-host-view-XXXXXX.zrn";
    const int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    instance.synth().ampEnvDec = 2.5;
    instance.synth().osc1TypeEnum = 3;
    ASSERT_TRUE(instance.synth().savePatchFile(path));
    instance.synth().ampEnvDec = 0.6;
    instance.synth().osc1TypeEnum = 1;

    ASSERT_TRUE(instance.synth().loadPatchFile(path));
    std::remove(path);
    instance.processor->receiveText("VSTGUITimerPing");

    EXPECT_GE(handler.restarts, 1);
    EXPECT_NE(handler.lastFlags & kParamValuesChanged, 0);
    for (const char* title : {"Decay", "Osc 1 Type Enum"})
    {
        const ParamID id = instance.id(title);
        EXPECT_EQ(instance.processor->getParamNormalized(id),
                  engineNormalized(instance, static_cast<int32>(id)))
            << title;
    }
    EXPECT_EQ(instance.synth().osc1TypeEnum, 3u);
}

} // namespace
} // namespace zarn::hosttest
