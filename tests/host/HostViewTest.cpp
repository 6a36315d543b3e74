// What a host sees of the instrument: the values and defaults it is shown at start-up,
// the one start-up sound behind defaults and factory preset, and the changes the engine
// makes itself reaching the host.

#include "HostSupport.h"
#include "catalogue/SynthCatalogue.h"
#include "synth/PatchFile.h"
#include "vstgui/COptionMenu.h"
#include "vstgui/UIViewSwitchContainer.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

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
// value it holds, and so is the switch the host pressed, which stands off again.
void expectReportedInStep(Instance& instance, OutputChanges& reported, const std::vector<double>& before,
                          ParamID pressedByHost)
{
    int changed = 0;
    for (int32 i = 0; i < instance.synth().controls.count(); ++i)
    {
        if (!instance.synth().controls.getAt(i)->isHostParameter())
            continue;
        const double now = instance.synth().getPlainControlValue(i);
        ParamValue value = -1.0;
        const bool wasReported = reported.last(static_cast<ParamID>(i), value);
        if (static_cast<ParamID>(i) == pressedByHost)
        {
            EXPECT_TRUE(wasReported) << "the pressed switch " << i;
            EXPECT_EQ(value, 0.0) << "the pressed switch " << i;
            continue;
        }
        if (now == before[static_cast<size_t>(i)])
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
    button.set(mod1Button, 1.0);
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

// The editor's Save and Load buttons flip the value their parameter holds, and the host hands
// the edit to the next block. The switch stands off again after each press and the editor's
// tick takes that over, so every click asks for its dialog. Clicks come blocks apart (a 256-frame
// block lasts 6 ms).
TEST(HostView, EveryClickOnAPatchButtonOfTheEditorAsksForItsDialog)
{
    Instance instance;
    Processor& p = *instance.processor;
    CVelmorSynthi& synth = instance.synth();
    while (!synth.audioRunning) // before that a dialog press is dropped
        instance.render(4096);
    const std::pair<const char*, std::atomic<bool>*> buttons[] = {{"saveEnum", &synth.saveDialogRequested},
                                                                  {"loadEnum", &synth.loadDialogRequested}};
    for (const auto& [name, requested] : buttons)
    {
        const ParamID id = instance.id(name);
        for (int click = 1; click <= 3; ++click)
        {
            const ParamValue flipped = p.getParameterObject(id)->getNormalized() > 0.5 ? 0.0 : 1.0;
            p.setParamNormalized(id, flipped); // the button's parameter, then performEdit to the host
            test::ParameterChanges edit;
            edit.set(id, flipped);
            instance.render(kBlock, nullptr, &edit);
            EXPECT_TRUE(requested->exchange(false)) << name << ", click " << click;
            p.receiveText("VSTGUITimerPing");
            for (int idle = 0; idle < 8; ++idle)
                instance.render(kBlock);
        }
    }
}

TEST(HostView, PatchLoadBringsTheControllerInStepAndTellsTheHost)
{
    Instance instance;
    test::ComponentHandler handler;
    instance.processor->setComponentHandler(&handler);

    const ScratchPatch scratch;
    const char* path = scratch.path;
    instance.synth().ampEnvDec = 2.5;
    instance.synth().osc1TypeEnum = 3;
    ASSERT_TRUE(instance.synth().savePatchFile(path));
    instance.synth().ampEnvDec = 0.6;
    instance.synth().osc1TypeEnum = 1;

    ASSERT_TRUE(instance.synth().loadPatchFile(path));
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

// What a host reads right now, without a block or an editor tick: the saved state holds
// the engine's values (a project reopened from it plays them) and every parameter value is
// the engine's. Counts what lags, per side.
void expectHostReadsTheEngine(Instance& instance)
{
    test::MemoryStream saved;
    ASSERT_EQ(instance.processor->getState(&saved), kResultOk);
    Instance reopened;
    saved.position = 0;
    ASSERT_EQ(reopened.processor->setState(&saved), kResultOk);
    int staleState = 0;
    int staleParameters = 0;
    int checked = 0;
    for (int32 i = 0; i < instance.synth().controls.count(); ++i)
    {
        if (!instance.synth().controls.getAt(i)->isHostParameter())
            continue;
        ++checked;
        staleState += reopened.synth().getPlainControlValue(i) != instance.synth().getPlainControlValue(i);
        staleParameters +=
            instance.processor->getParamNormalized(static_cast<ParamID>(i)) != engineNormalized(instance, i);
    }
    EXPECT_EQ(staleState, 0) << "of " << checked << " controls in the saved state";
    EXPECT_EQ(staleParameters, 0) << "of " << checked << " parameter values";
}

TEST(HostView, LoadedAndRandomPatchesAreInTheStateAndTheHostsValuesAtOnce)
{
    const PinnedRandom pinned;
    const ScratchPatch scratch;
    const char* path = scratch.path;
    {
        Instance source; // a patch unlike the start-up sound
        test::ParameterChanges press;
        press.set(source.id("randEnum"), 1.0);
        source.render(kBlock, nullptr, &press);
        ASSERT_TRUE(source.synth().savePatchFile(path));
    }

    // The load as the editor's dialog runs it on the UI thread; no tick follows yet, and
    // a host thread may save the state at once.
    {
        SCOPED_TRACE("patch load");
        Instance instance;
        instance.render(kBlock);
        ASSERT_TRUE(instance.synth().loadPatchFile(path));
        expectHostReadsTheEngine(instance);
    }

    // The random switch from the host, in a block whose output changes the host may read or
    // not; no editor is open, so no tick follows.
    for (const bool outputs : {true, false})
    {
        SCOPED_TRACE(outputs ? "random patch, output changes read" : "random patch, no output changes");
        Instance instance;
        const std::vector<double> before = plainValues(instance);
        test::ParameterChanges press;
        press.set(instance.id("randEnum"), 1.0);
        instance.processor->setParamNormalized(instance.id("randEnum"), 1.0); // as automation does
        OutputChanges reported;
        instance.render(kBlock, nullptr, &press, outputs ? &reported : nullptr);
        ASSERT_NE(plainValues(instance), before);
        expectHostReadsTheEngine(instance);

        // A value the host writes afterwards is the one it reads back.
        const ParamID volume = instance.id("VOLUME");
        ASSERT_EQ(instance.processor->setParamNormalized(volume, 0.125), kResultOk);
        EXPECT_EQ(instance.processor->getParamNormalized(volume), 0.125);
    }
}

// The patch file of the instance's values with line `line` replaced by `text`.
std::string patchWithLine(const Instance& instance, int line, const std::string& text)
{
    std::istringstream lines(zarn::patchfile::format(instance.synth()));
    std::string out;
    int at = 0;
    for (std::string value; lines >> value; ++at)
        out += (at == line ? text : value) + "\r\n";
    return out;
}

// The patch-file line that holds control `index`.
int patchLineOf(const Instance& instance, int32 index)
{
    const uint32_t* variable = instance.synth().controls.getAt(index)->uintVariable;
    for (int line = 0; line < zarn::patchfile::kValueCount; ++line)
    {
        const zarn::SynthControlBinding& b = zarn::patchfile::binding(line);
        if (b.uintMember != nullptr && &(instance.synth().*b.uintMember) == variable)
            return line;
    }
    ADD_FAILURE() << "control " << index << " is on no patch line";
    return 0;
}

TEST(HostView, PatchValuesOutsideTheirRangeLoadAsAReopenedProjectPlaysThem)
{
    const PinnedRandom pinned;
    const ScratchPatch scratch;
    const char* path = scratch.path;

    const char* titles[] = {"Osc 1 Type Enum", "Filter 1 Type Enum", "LFO1WaveEnum", "mod1SourceEnum",
                            "mod1DestEnum"};
    for (const char* title : titles)
    {
        Instance probe;
        const int32 index = static_cast<int32>(probe.id(title));
        const auto items = static_cast<uint32_t>(probe.synth().controls.getAt(index)->maxValue) + 1;
        struct Case
        {
            std::string text;
            uint32_t expected; // the item every side holds after the load
        };
        const uint32_t before = static_cast<uint32_t>(probe.synth().getPlainControlValue(index));
        const Case cases[] = {
            {"-1", 0},           {std::to_string(items), items - 1},
            {"1000", items - 1}, {"4294967295", items - 1},
            {"nan", before}, // not a number: this line and those after it are not read
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(title) + " = " + c.text);
            Instance loaded;
            std::ofstream(path, std::ios::binary)
                << patchWithLine(loaded, patchLineOf(loaded, index), c.text);
            loaded.synth().loadPatchFile(path);
            loaded.render(kBlock);
            loaded.processor->receiveText("VSTGUITimerPing");
            EXPECT_EQ(loaded.synth().getPlainControlValue(index), c.expected) << "engine";
            EXPECT_EQ(loaded.processor->getParamNormalized(static_cast<ParamID>(index)),
                      listValueOf(static_cast<int>(c.expected), static_cast<int>(items)))
                << "host and editor";

            // The project saved now and reopened holds and plays the same.
            test::MemoryStream saved;
            ASSERT_EQ(loaded.processor->getState(&saved), kResultOk);
            Instance reopened;
            saved.position = 0;
            ASSERT_EQ(reopened.processor->setState(&saved), kResultOk);
            EXPECT_EQ(reopened.synth().getPlainControlValue(index), c.expected) << "reopened";
            reopened.render(kBlock);
            EXPECT_EQ(loaded.phrase(), reopened.phrase()) << "sound";
        }
    }
}

TEST(HostView, ListValuesBetweenItemsSnapToTheItemTheEnginePlays)
{
    Instance instance;
    int lists = 0;
    for (int32 index = 0; index < instance.synth().controls.count(); ++index)
    {
        const CControlDescriptor* control = instance.synth().controls.getAt(index);
        if (!control->isHostParameter() || control->dataType != kControlUint)
            continue;
        ++lists;
        const auto id = static_cast<ParamID>(index);
        const int items = static_cast<int>(control->maxValue) + 1;
        VSTGUI::COptionMenu menu(VSTGUI::CRect(0, 0, 10, 10), nullptr, 0, nullptr, nullptr, 0);
        for (int k = 0; k < items; ++k)
            menu.addEntry("item");
        for (int k = 0; k < items; ++k)
            for (const double offset : {-0.01, 0.01})
            {
                const double sent = listValueOf(k, items) + offset;
                if (sent < 0.0 || sent > 1.0)
                    continue;
                SCOPED_TRACE(std::string(control->name) + " at " + std::to_string(sent));
                test::ParameterChanges change;
                change.set(id, sent);
                OutputChanges reported;
                instance.render(1, nullptr, &change, &reported);
                const auto played = static_cast<int>(instance.synth().getPlainControlValue(index));
                ParamValue told = -1.0;
                ASSERT_TRUE(reported.last(id, told)) << "the host keeps a value between two items";
                EXPECT_EQ(told, listValueOf(played, items));
                EXPECT_EQ(
                    VSTGUI::UIDescriptionViewSwitchController::pageForValue(static_cast<float>(told), items),
                    played)
                    << "page";
                menu.setValueNormalized(static_cast<float>(told));
                EXPECT_EQ(menu.getCurrentIndex(), played) << "menu";
            }
    }
    EXPECT_GT(lists, 0);
}

} // namespace
} // namespace zarn::hosttest
