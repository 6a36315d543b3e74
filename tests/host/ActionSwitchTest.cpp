// Action switches as hosts drive them: a lane or a list turns one on, the plug-in acts and
// turns it off again, and the host, which keeps a copy of every value, writes its value again.
// Each turn on acts once, however often the host repeats it.

#include "HostSupport.h"

#include <map>
#include <optional>

namespace zarn::hosttest {
namespace {

// How a host sends the values it keeps.
enum class Sends
{
    kEveryBlock,         // every value again in every block, whatever the plug-in reported
    kWhenItsCopyDiffers, // a value that differs from its copy, which takes the plug-in's reports
};

struct Host
{
    Host(Instance& instance, Sends sends, bool editorOpen)
        : instance(instance)
        , sends(sends)
        , editorOpen(editorOpen)
    {}

    // One block with the switch's lane at `lane` (none: no lane, the host writes nothing of its
    // own) and `writes` made by the user; the host takes what it is told.
    void block(ParamID id, std::optional<ParamValue> lane, const std::map<ParamID, ParamValue>& writes = {})
    {
        test::ParameterChanges in;
        if (lane && (sends == Sends::kEveryBlock || copy[id] != *lane))
        {
            in.set(id, *lane);
            copy[id] = *lane;
        }
        for (const auto& [written, value] : writes)
        {
            in.set(written, value);
            copy[written] = value;
        }
        OutputChanges out;
        instance.render(kBlock, nullptr, &in, &out);
        if (sends == Sends::kWhenItsCopyDiffers)
            for (int32 q = 0; q < out.getParameterCount(); ++q)
            {
                IParamValueQueue* queue = out.getParameterData(q);
                ParamValue value = 0.0;
                if (out.last(queue->getParameterId(), value))
                    copy[queue->getParameterId()] = value;
            }
    }
    // After the block has been looked at: the editor's tick takes a dialog's request.
    void tick()
    {
        if (editorOpen)
            instance.processor->receiveText("VSTGUITimerPing");
    }

    Instance& instance;
    Sends sends;
    bool editorOpen;
    std::map<ParamID, ParamValue> copy;
};

// What one switch does, seen from outside: whether the block just rendered acted.
struct Watch
{
    Watch(Instance& instance, const std::string& name) : instance(instance), name(name)
    {
        if (isRoute())
            source = instance.id("mod" + name.substr(3, 1) + "SourceEnum");
    }
    bool isRoute() const { return name.rfind("mod", 0) == 0; }

    // The user's writes before a block: a cleared route's source set again.
    std::map<ParamID, ParamValue> writes() const
    {
        if (isRoute() && instance.synth().getPlainControlValue(static_cast<int32>(source)) == 0.0)
            return {{source, listValueOf(3, 15)}};
        return {};
    }
    std::vector<double> values() const
    {
        std::vector<double> all;
        for (int32 i = 0; i < instance.synth().controls.count(); ++i)
            all.push_back(instance.synth().getPlainControlValue(i));
        return all;
    }
    bool acted(const std::vector<double>& before) const
    {
        CVelmorSynthi& synth = instance.synth();
        if (name == "saveEnum")
            return synth.saveDialogRequested.exchange(false);
        if (name == "loadEnum")
            return synth.loadDialogRequested.exchange(false);
        if (isRoute())
            return synth.getPlainControlValue(static_cast<int32>(source)) == 0.0;
        std::vector<double> now = values();
        const auto self = static_cast<size_t>(instance.id(name));
        now[self] = before[self];
        return now != before;
    }

    Instance& instance;
    std::string name;
    ParamID source = 0;
};

// Blocks of 256 frames: 40 of them last a quarter of a second.
constexpr int kHeld = 40;
constexpr int kReleased = 5;

TEST(ActionSwitch, EachTurnOnActsOnceWhileTheHostKeepsSendingIt)
{
    for (const Sends sends : {Sends::kEveryBlock, Sends::kWhenItsCopyDiffers})
        for (const bool editorOpen : {false, true})
            for (const char* name : kActionSwitches)
            {
                SCOPED_TRACE(std::string(name) +
                             (sends == Sends::kEveryBlock ? ", every block" : ", on change") +
                             (editorOpen ? ", editor open" : ", editor closed"));
                const PinnedRandom pinned;
                Instance instance;
                runPastStartUp(instance);
                Host host(instance, sends, editorOpen);
                const Watch watch(instance, name);
                const ParamID id = instance.id(name);
                host.block(id, std::nullopt, watch.writes()); // a route to clear
                host.tick();

                // A lane: off, on and held, off, on and held.
                int acts = 0;
                auto run = [&](ParamValue lane, int blocks) {
                    for (int n = 0; n < blocks; ++n)
                    {
                        const std::vector<double> before = watch.values();
                        host.block(id, lane, watch.writes());
                        if (watch.acted(before))
                            ++acts;
                        host.tick();
                    }
                };
                run(0.0, kReleased);
                run(1.0, kHeld);
                EXPECT_EQ(acts, 1) << "while the lane holds the switch on";
                run(0.0, kReleased);
                EXPECT_EQ(acts, 1) << "the lane turning it off";
                run(1.0, kHeld);
                EXPECT_EQ(acts, 2) << "the lane on again";
                EXPECT_EQ(instance.processor->getParamNormalized(id), 0.0) << "the host reads it off";

                // No lane: the user sets the host's list on, twice, blocks apart.
                if (sends == Sends::kWhenItsCopyDiffers)
                {
                    auto idle = [&] {
                        for (int n = 0; n < kReleased; ++n)
                        {
                            host.block(id, std::nullopt, watch.writes());
                            host.tick();
                        }
                    };
                    idle();
                    for (int press = 0; press < 2; ++press)
                    {
                        std::map<ParamID, ParamValue> writes = watch.writes();
                        writes[id] = 1.0;
                        const std::vector<double> before = watch.values();
                        host.block(id, std::nullopt, writes);
                        acts += watch.acted(before) ? 1 : 0;
                        host.tick();
                        idle();
                    }
                    EXPECT_EQ(acts, 4) << "each time the user sets it on";
                    EXPECT_EQ(host.copy[id], 0.0);
                }
            }
}

// A host whose transport has stopped sends its writes in flushes (process calls without
// frames), between which no block passes: each click there is the user's and acts, however
// soon after the last one.
TEST(ActionSwitch, EachClickInAFlushActs)
{
    for (const char* name : kActionSwitches)
    {
        SCOPED_TRACE(name);
        const PinnedRandom pinned;
        Instance instance;
        runPastStartUp(instance);
        Host host(instance, Sends::kWhenItsCopyDiffers, false);
        const Watch watch(instance, name);
        const ParamID id = instance.id(name);
        host.block(id, std::nullopt, watch.writes());
        int acts = 0;
        for (int click = 0; click < 3; ++click)
        {
            std::map<ParamID, ParamValue> writes = watch.writes();
            if (!writes.empty()) // a cleared route set again, in a flush of its own
            {
                test::ParameterChanges set;
                for (const auto& [written, value] : writes)
                    set.set(written, value);
                instance.render(0, nullptr, &set);
            }
            const std::vector<double> before = watch.values();
            test::ParameterChanges in;
            in.set(id, 1.0);
            OutputChanges out;
            instance.render(click == 0 ? kBlock : 0, nullptr, &in, &out);
            acts += watch.acted(before) ? 1 : 0;
        }
        EXPECT_EQ(acts, 3) << "clicks that acted";
    }
}

// A project an older build saved with a switch on: the state restores it off and the host is
// told so in the next block, as of any change the plug-in makes. Nothing acts then, nor when the
// host turns it off; the next turn on acts once.
TEST(ActionSwitch, AStateThatHoldsASwitchOnRestoresItOffAndActsOnNothing)
{
    for (const char* name : kActionSwitches)
    {
        SCOPED_TRACE(name);
        const PinnedRandom pinned;
        std::vector<unsigned char> saved;
        {
            Instance older;
            older.synth().setPlainControlValue(static_cast<int32>(older.id(name)), 1.0);
            if (const Watch route(older, name); route.isRoute()) // to be cleared by a press only
                older.synth().setPlainControlValue(static_cast<int32>(route.source), 3.0);
            older.processor->refreshPublishedValues(); // what the state holds
            test::MemoryStream stream;
            ASSERT_EQ(older.processor->getState(&stream), kResultOk);
            saved = stream.bytes;
        }
        Instance instance;
        runPastStartUp(instance);
        Host host(instance, Sends::kWhenItsCopyDiffers, false);
        const Watch watch(instance, name);
        const ParamID id = instance.id(name);
        test::MemoryStream forProcessor(saved);
        ASSERT_EQ(instance.processor->setState(&forProcessor), kResultOk);
        test::MemoryStream forController(saved);
        ASSERT_EQ(instance.processor->setComponentState(&forController), kResultOk);
        host.copy[id] = 1.0; // what the host kept with the project

        int acts = 0;
        std::vector<double> before = watch.values();
        OutputChanges told;
        test::ParameterChanges none;
        instance.render(kBlock, nullptr, &none, &told);
        acts += watch.acted(before) ? 1 : 0;
        ParamValue value = -1.0;
        EXPECT_TRUE(told.last(id, value)) << "the next block tells the host";
        EXPECT_EQ(value, 0.0);
        EXPECT_EQ(instance.processor->getParamNormalized(id), 0.0);
        EXPECT_EQ(instance.synth().getPlainControlValue(static_cast<int32>(id)), 0.0);

        for (const ParamValue lane : {0.0, 1.0})
            for (int n = 0; n < kReleased; ++n)
            {
                before = watch.values();
                host.block(id, lane, watch.writes());
                acts += watch.acted(before) ? 1 : 0;
            }
        EXPECT_EQ(acts, 1) << "the host's off acts on nothing, its next on acts once";
    }
}

// Opens a project as Ardour 7 does: a new instance whose every value the host copies; the state
// to the component, to the controller's component state and, one object here, the controller's
// own state; then it reads every value back and writes each that differs from its copy in the
// next block. A state that holds a switch on (older builds kept it so) keeps the project's sound
// and routes, with the editor closed or open; the host's next on presses once.
TEST(ActionSwitch, AHostThatReadsEveryValueBackAfterAStatePressesNothing)
{
    for (const bool editorOpen : {false, true})
        for (const char* name : kActionSwitches)
        {
            SCOPED_TRACE(std::string(name) + (editorOpen ? ", editor open" : ", editor closed"));
            const PinnedRandom pinned;
            std::vector<unsigned char> saved;
            std::vector<double> project;
            {
                Instance older;
                older.render(kBlock); // some values other than the defaults
                older.synth().setPlainControlValue(static_cast<int32>(older.id("Fil 1 Cut")), 2999.65);
                older.synth().setPlainControlValue(static_cast<int32>(older.id(name)), 1.0);
                if (const Watch route(older, name); route.isRoute())
                    older.synth().setPlainControlValue(static_cast<int32>(route.source), 3.0);
                older.processor->refreshPublishedValues();
                test::MemoryStream stream;
                ASSERT_EQ(older.processor->getState(&stream), kResultOk);
                saved = stream.bytes;
                project = Watch(older, name).values();
            }
            Instance instance;
            runPastStartUp(instance);
            Host host(instance, Sends::kWhenItsCopyDiffers, editorOpen);
            std::vector<ParamID> ids;
            for (int32 k = 0; k < instance.processor->getParameterCount(); ++k)
            {
                ParameterInfo info{};
                instance.processor->getParameterInfo(k, info);
                if ((info.flags & ParameterInfo::kIsReadOnly) == 0)
                    ids.push_back(info.id);
            }
            for (const ParamID id : ids)
                host.copy[id] = instance.processor->getParamNormalized(id);

            for (int call = 0; call < 3; ++call)
            {
                test::MemoryStream stream(saved);
                ASSERT_EQ(call == 1 ? instance.processor->setComponentState(&stream)
                                    : instance.processor->setState(&stream),
                          kResultOk);
            }
            std::map<ParamID, ParamValue> differing;
            for (const ParamID id : ids)
                if (const ParamValue value = instance.processor->getParamNormalized(id);
                    value != host.copy[id])
                    differing[id] = value;
            const ParamID id = instance.id(name);
            EXPECT_EQ(instance.processor->getParamNormalized(id), 0.0)
                << "the controller shows the switch off";

            const Watch watch(instance, name);
            int acts = 0;
            std::vector<double> before = watch.values();
            host.block(id, std::nullopt, differing);
            acts += watch.acted(before) ? 1 : 0;
            host.tick();
            for (int n = 0; n < kReleased; ++n)
            {
                before = watch.values();
                host.block(id, std::nullopt);
                acts += watch.acted(before) ? 1 : 0;
                host.tick();
            }
            EXPECT_EQ(acts, 0) << "opening the project pressed the switch";
            std::vector<double> now = watch.values();
            now[id] = project[id] = 0.0;
            EXPECT_EQ(now, project) << "the project's sound and routes";
            EXPECT_EQ(host.copy[id], 0.0);

            for (int n = 0; n < kHeld; ++n)
            {
                before = watch.values();
                host.block(id, 1.0, watch.writes());
                acts += watch.acted(before) ? 1 : 0;
                host.tick();
            }
            EXPECT_EQ(acts, 1) << "the host's next on presses once";
        }
}

} // namespace
} // namespace zarn::hosttest
