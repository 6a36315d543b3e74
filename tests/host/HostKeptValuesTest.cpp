// Hosts keep a copy of every value. A host edit reaches the controller at once and the processor
// with the next process call, so a state saved between the two must hold it; the plug-in's own
// changes reach hosts as output changes, which some hand back to the controller late and some
// take into their own copy only from a restart.

#include "HostSupport.h"
#include "tests/support/HandlerDouble.h"

#include <map>

namespace zarn::hosttest {
namespace {

std::vector<unsigned char> stateOf(Instance& instance)
{
    test::MemoryStream stream;
    EXPECT_EQ(instance.processor->getState(&stream), kResultOk);
    return stream.bytes;
}

std::vector<double> plainValuesOf(Instance& instance)
{
    std::vector<double> values;
    for (int32 i = 0; i < instance.synth().controls.count(); ++i)
        values.push_back(instance.synth().getPlainControlValue(i));
    return values;
}

void restore(Instance& instance, const std::vector<unsigned char>& state)
{
    test::MemoryStream forComponent(state);
    ASSERT_EQ(instance.processor->setState(&forComponent), kResultOk);
    test::MemoryStream forController(state);
    ASSERT_EQ(instance.processor->setComponentState(&forController), kResultOk);
}

// What a new instance plays from a state, once its first update has run. A state may hold a
// control the update rewrites from another (a filter's type from its list) as it was before.
std::vector<double> restoredValuesOf(const std::vector<unsigned char>& state)
{
    Instance instance;
    restore(instance, state);
    instance.render(kBlock);
    return plainValuesOf(instance);
}

// One control of each kind a host edits, and a value for it.
struct Edit
{
    const char* title;
    ParamValue value;
};
constexpr Edit kEdits[] = {
    {"VOLUME", 0.37},                  // float, tapered
    {"Fil 1 Res", 0.615},              // double, linear
    {"Fil 1 Cut", 0.4321},             // double, the fast volt/octave taper
    {"Osc2 Oct", 0.75},                // int
    {"Filter 1 Type Enum", 5.0 / 8.0}, // list
    {"ChorusOnEnum", 1.0},             // switch
};

// A host's generic panel edits each kind of control, the plug-in inactive (a deactivated track)
// or between two blocks, the editor closed or open; the host saves before any process call.
// The state holds every edit: a new instance restored from it plays what the edited one plays
// once the host's next block brings the edits. That block changes nothing twice, and a host
// that writes its kept values into the new instance again and again moves nothing.
TEST(HostKeptValues, AnEditSavedBeforeAnyBlockBringsItIsInTheState)
{
    for (const bool active : {false, true})
        for (const bool editorOpen : {false, true})
        {
            SCOPED_TRACE(std::string(active ? "between two blocks" : "inactive") +
                         (editorOpen ? ", editor open" : ", editor closed"));
            Instance instance;
            instance.render(kBlock);
            if (!active)
                instance.processor->setActive(false);
            OutputChanges queued; // the host's next block
            for (const Edit& edit : kEdits)
            {
                ASSERT_EQ(instance.processor->setParamNormalized(instance.id(edit.title), edit.value),
                          kResultOk);
                queued.set(instance.id(edit.title), edit.value);
                if (editorOpen)
                    instance.processor->receiveText("VSTGUITimerPing");
            }
            const std::vector<unsigned char> saved = stateOf(instance);

            if (!active)
                instance.processor->setActive(true);
            OutputChanges told;
            instance.render(kBlock, nullptr, &queued, &told);
            const std::vector<double> played = plainValuesOf(instance);
            for (const Edit& edit : kEdits)
            {
                const ParamID id = instance.id(edit.title);
                ParamValue value = 0.0;
                EXPECT_TRUE(!told.last(id, value) || value == edit.value)
                    << edit.title << " told back as " << value;
                EXPECT_EQ(instance.processor->getParamNormalized(id), edit.value) << edit.title;
            }
            EXPECT_EQ(restoredValuesOf(stateOf(instance)), restoredValuesOf(saved))
                << "the block that brought the edits changed the state";
            Instance reopened;
            restore(reopened, saved);
            OutputChanges unused;
            reopened.render(kBlock, nullptr, nullptr, &unused);
            const std::vector<double> restored = plainValuesOf(reopened);
            for (const Edit& edit : kEdits)
            {
                const auto index = static_cast<size_t>(instance.id(edit.title));
                EXPECT_EQ(restored[index], played[index]) << edit.title;
                // Within the fast taper's way back; the kept values below show it plays the same.
                EXPECT_NEAR(reopened.processor->getParamNormalized(instance.id(edit.title)), edit.value, 1e-4)
                    << edit.title;
            }
            EXPECT_EQ(restored, played);
            for (int n = 0; n < 4; ++n)
            {
                OutputChanges kept;
                for (const Edit& edit : kEdits)
                    kept.set(reopened.id(edit.title),
                             reopened.processor->getParamNormalized(reopened.id(edit.title)));
                reopened.render(kBlock, nullptr, &kept, &unused);
                reopened.render(kBlock, nullptr, nullptr, &unused);
            }
            EXPECT_EQ(plainValuesOf(reopened), played) << "values moved in the reopened instance";
            EXPECT_EQ(restoredValuesOf(stateOf(reopened)), restoredValuesOf(saved));
        }
}

// A switch whose change acts is saved off, whatever the host set; the host's 1 presses once
// when its block brings it, however often it is sent again.
TEST(HostKeptValues, AnActionSwitchSetWhileInactiveIsSavedOffAndPressesOnceWhenBrought)
{
    const PinnedRandom pinned;
    Instance instance;
    runPastStartUp(instance);
    const ParamID id = instance.id("randEnum");
    const std::vector<unsigned char> before = stateOf(instance);
    instance.processor->setActive(false);
    ASSERT_EQ(instance.processor->setParamNormalized(id, 1.0), kResultOk);
    EXPECT_EQ(stateOf(instance), before) << "the state holds the switch on";

    instance.processor->setActive(true);
    int presses = 0;
    for (int n = 0; n < 6; ++n)
    {
        const std::vector<double> values = plainValuesOf(instance);
        test::ParameterChanges lane;
        lane.set(id, 1.0);
        instance.render(kBlock, nullptr, &lane);
        presses += plainValuesOf(instance) != values ? 1 : 0;
    }
    EXPECT_EQ(presses, 1);
}

// The host's copy of the output changes, as hosts that dispatch them to the controller on a
// timer of their own hand them over: as floats, the last value of each.
struct LateDispatcher
{
    void take(OutputChanges& told)
    {
        for (int32 q = 0; q < told.getParameterCount(); ++q)
        {
            const ParamID id = told.getParameterData(q)->getParameterId();
            ParamValue value = 0.0;
            if (told.last(id, value))
                cache[id] = static_cast<float>(value);
        }
    }
    void flush(Processor& processor)
    {
        for (const auto& [id, value] : cache)
            processor.setParamNormalized(id, value);
        cache.clear();
    }
    std::map<ParamID, float> cache;
};

// The plug-in draws a random patch, the host takes its report, and before the host's timer
// hands the report to the controller the plug-in loads a patch. The report arriving then is the
// host's copy of an older value, not an edit: the state holds the loaded patch.
TEST(HostKeptValues, AHostsLateCopyOfAReportNeverReplacesANewerValueOfThePlugIns)
{
    const PinnedRandom pinned;
    const ScratchPatch patch("zarn-kept-patch");
    {
        Instance source;
        source.synth().randomizePatch();
        ASSERT_TRUE(source.synth().savePatchFile(patch.path));
    }
    Instance instance;
    runPastStartUp(instance);
    LateDispatcher dispatcher;
    test::ParameterChanges press;
    press.set(instance.id("randEnum"), 1.0);
    OutputChanges told;
    instance.render(kBlock, nullptr, &press, &told);
    dispatcher.take(told);
    ASSERT_GT(dispatcher.cache.size(), 20u) << "the random patch was reported";

    ASSERT_TRUE(instance.synth().loadPatchFile(patch.path));
    const std::vector<unsigned char> loaded = stateOf(instance);
    dispatcher.flush(*instance.processor);
    EXPECT_EQ(stateOf(instance), loaded) << "the late copy of the random patch replaced the loaded one";

    // Once the host has a value of its own again, its edit counts.
    const ParamID resonance = instance.id("Fil 1 Res");
    ASSERT_EQ(instance.processor->setParamNormalized(resonance, 0.25), kResultOk);
    Instance reopened;
    restore(reopened, stateOf(instance));
    EXPECT_EQ(reopened.synth().getPlainControlValue(static_cast<int32>(resonance)), 0.25);
}

// A host in the way of those that take the plug-in's output changes to the controller only (on
// a timer) and keep their own values, as floats, from performEdit and from a restart's values
// alone.
class OwnValuesHost : public test::HandlerDouble
{
public:
    explicit OwnValuesHost(Instance& instance) : instance(instance)
    {
        for (int32 k = 0; k < instance.processor->getParameterCount(); ++k)
        {
            ParameterInfo info{};
            instance.processor->getParameterInfo(k, info);
            if ((info.flags & ParameterInfo::kIsReadOnly) == 0)
                ids.push_back(info.id);
        }
        readAll();
        instance.processor->setComponentHandler(this);
    }
    ~OwnValuesHost() { instance.processor->setComponentHandler(nullptr); }
    OwnValuesHost(const OwnValuesHost&) = delete;
    OwnValuesHost& operator=(const OwnValuesHost&) = delete;

    tresult beginEdit(ParamID) override { return kResultOk; }
    tresult performEdit(ParamID id, ParamValue value) override
    {
        values[id] = value;
        return kResultOk;
    }
    tresult endEdit(ParamID) override { return kResultOk; }
    tresult restartComponent(int32 flags) override
    {
        if ((flags & kParamValuesChanged) != 0)
        {
            readAll();
            ++restarts;
        }
        return kResultOk;
    }
    tresult setDirty(TBool) override { return kResultOk; }
    tresult requestOpenEditor(FIDString) override { return kResultOk; }
    tresult startGroupEdit() override { return kResultOk; }
    tresult finishGroupEdit() override { return kResultOk; }

    // The user sets a value in the host's own panel: the controller and the next block get it.
    void set(ParamID id, ParamValue value)
    {
        values[id] = value;
        instance.processor->setParamNormalized(id, value);
        queued.set(id, value);
    }
    // A click on a switch in the host's panel turns over the value the host shows.
    void click(ParamID id) { set(id, values[id] > 0.5 ? 0.0 : 1.0); }
    // One block, the dispatcher's timer and the editor's tick, which takes a dialog's request:
    // `seen` looks at the block before.
    template <class Seen>
    void block(Seen seen)
    {
        OutputChanges told;
        instance.render(kBlock, nullptr, &queued, &told);
        queued.clear();
        seen();
        dispatcher.take(told);
        dispatcher.flush(*instance.processor);
        instance.processor->receiveText("VSTGUITimerPing");
    }

    std::map<ParamID, ParamValue> values;
    std::vector<ParamID> ids;
    int restarts = 0;

private:
    // The host's values from the controller, each handed back to it on the timer as well.
    void readAll()
    {
        for (const ParamID id : ids)
        {
            values[id] = instance.processor->getParamNormalized(id);
            dispatcher.cache[id] = static_cast<float>(values[id]);
        }
    }

    Instance& instance;
    OutputChanges queued;
    LateDispatcher dispatcher;
};

// With the editor open, each switch clicked in the host's panel: the host shows it off again,
// the route it cleared and every value of the patch drawn, so every click acts. Blocks that
// change nothing ask for no restart.
TEST(HostKeptValues, AHostThatKeepsItsOwnValuesIsToldOfThePlugInsOwnChanges)
{
    for (const char* name : kActionSwitches)
    {
        SCOPED_TRACE(name);
        const PinnedRandom pinned;
        Instance instance;
        runPastStartUp(instance);
        OwnValuesHost host(instance);
        const ParamID id = instance.id(name);
        const std::string switchName = name;
        const bool route = switchName.rfind("mod", 0) == 0;
        const ParamID source = route ? instance.id("mod" + switchName.substr(3, 1) + "SourceEnum") : 0;
        for (int n = 0; n < 10; ++n)
            host.block([] {});
        EXPECT_EQ(host.restarts, 0) << "restarts while nothing changed";
        int acts = 0;
        for (int click = 0; click < 3; ++click)
        {
            SCOPED_TRACE("click " + std::to_string(click + 1));
            if (route)
                host.set(source, listValueOf(3, 15));
            for (int n = 0; n < 3; ++n)
                host.block([] {});
            const std::vector<double> before = plainValuesOf(instance);
            bool dialog = false;
            auto asked = [&] {
                if (switchName == "saveEnum")
                    dialog |= instance.synth().saveDialogRequested.load();
                if (switchName == "loadEnum")
                    dialog |= instance.synth().loadDialogRequested.load();
            };
            host.click(id);
            for (int n = 0; n < 3; ++n)
                host.block(asked);
            if (switchName == "saveEnum" || switchName == "loadEnum")
                acts += dialog;
            else if (route)
                acts += instance.synth().getPlainControlValue(static_cast<int32>(source)) == 0.0;
            else
                acts += plainValuesOf(instance) != before;
            EXPECT_EQ(host.values[id], 0.0) << "the host shows the switch on";
            if (route)
            {
                EXPECT_EQ(host.values[source], 0.0) << "the host shows the cleared route set";
            }
            int stale = 0;
            for (const ParamID shown : host.ids)
                stale += static_cast<float>(host.values[shown]) !=
                         static_cast<float>(instance.processor->getParamNormalized(shown));
            EXPECT_EQ(stale, 0) << "values the host shows other than the plug-in's";
        }
        EXPECT_EQ(acts, 3) << "clicks that acted";
        EXPECT_EQ(restoredValuesOf(stateOf(instance)), plainValuesOf(instance)) << "the state the host saves";
    }
}

} // namespace
} // namespace zarn::hosttest
