// Hosts hold their own lock while they call into the plug-in, and their component handler
// waits for that same lock: a call back from inside any of those calls never returns.
#include "ProcessorFixture.h"
#include "tests/support/HandlerDouble.h"

#include <functional>
#include <mutex>

namespace zarn::test {

using namespace Steinberg::Vst::Mesk2VST3;

namespace {

// A handler whose every method takes the host's non-recursive lock. Where a real host would
// hang, this one counts the call as made from inside the host's own call.
class LockingHandler : public HandlerDouble
{
public:
    tresult beginEdit(ParamID) override { return enter(); }
    tresult performEdit(ParamID, ParamValue) override { return enter(); }
    tresult endEdit(ParamID) override { return enter(); }
    tresult restartComponent(int32 flags) override
    {
        restartFlags |= flags;
        return enter();
    }
    tresult setDirty(TBool) override { return enter(); }
    tresult requestOpenEditor(FIDString) override { return enter(); }
    tresult startGroupEdit() override { return enter(); }
    tresult finishGroupEdit() override { return enter(); }

    std::mutex hostLock;
    int callsInside = 0;
    int callsOutside = 0;
    int32 restartFlags = 0;

private:
    tresult enter()
    {
        if (!hostLock.try_lock())
        {
            ++callsInside;
            return kResultOk;
        }
        ++callsOutside;
        hostLock.unlock();
        return kResultOk;
    }
};

CPlugIn* makeTwoPrograms()
{
    auto* p = static_cast<CFakePlugIn*>(makeDefaultFakePlugIn());
    p->presetNames[1] = "Second";
    p->controls.getAt(1)->presetValues[1] = 5.0;
    return p;
}

std::vector<unsigned char> stateOf(Processor& processor)
{
    MemoryStream stream;
    processor.getState(&stream);
    return stream.bytes;
}

} // namespace

TEST_F(ProcessorTest, NoEntryPointCallsTheHostBack)
{
    processor->release();
    start(makeTwoPrograms);
    plugIn()->floats[0] = 2.5f;
    processor->refreshPublishedValues();
    const std::vector<unsigned char> edited = stateOf(*processor);

    struct Entry
    {
        const char* name;
        std::function<tresult(Processor&)> call;
        bool asksRestart;
    };
    const Entry entries[] = {
        {"program change", [](Processor& p) { return p.setParamNormalized(kFactoryPresetsId, 1.0); }, true},
        {"setParamNormalized", [](Processor& p) { return p.setParamNormalized(1, 0.75); }, false},
        {"setParamNormalized, pseudo-parameter",
         [](Processor& p) { return p.setParamNormalized(kPitchBendId, 0.25); }, false},
        {"setState",
         [&](Processor& p) {
             MemoryStream stream(edited);
             return p.setState(&stream);
         },
         false},
        {"setComponentState",
         [&](Processor& p) {
             MemoryStream stream(edited);
             return p.setComponentState(&stream);
         },
         false},
    };
    for (const Entry& entry : entries)
    {
        SCOPED_TRACE(entry.name);
        processor->release();
        start(makeTwoPrograms);
        LockingHandler handler;
        processor->setComponentHandler(&handler);
        {
            const std::lock_guard<std::mutex> hostHoldsItsLock(handler.hostLock);
            EXPECT_EQ(entry.call(*processor), kResultOk);
        }
        EXPECT_EQ(handler.callsInside, 0) << "the host would wait for itself";

        // The editor's timer, from the host's own loop, tells the host what it must re-read.
        processor->receiveText("VSTGUITimerPing");
        EXPECT_EQ(handler.callsInside, 0);
        EXPECT_EQ((handler.restartFlags & kParamValuesChanged) != 0, entry.asksRestart);
        processor->setComponentHandler(nullptr);
    }
}

} // namespace zarn::test
