#include "ProcessorFixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zarn::test {

using namespace Steinberg::Vst::Mesk2VST3;

namespace {

// One int, one float, one double and one unsigned control.
CPlugIn* makeFourControls()
{
    auto* p = new CFakePlugIn;
    p->isInstrument = true;
    p->addControl(zarn::kControlInt, -10.0f, 10.0f, "Int");
    p->addControl(zarn::kControlFloat, 0.0f, 1.0f, "Float");
    p->addControl(zarn::kControlDouble, 0.0f, 2000.0f, "Double");
    p->addControl(zarn::kControlUint, 0.0f, 3.0f, "Uint").enumList = "A,B,C,D";
    p->presetNames[0] = "Factory Preset";
    return p;
}

const std::vector<unsigned char> kFourControlState = {
    0,    0,    0,    0,    0, 0,    0,    0,    // header
    0xFD, 0xFF, 0xFF, 0xFF,                      // int -3
    0x00, 0x00, 0x80, 0x3E,                      // float 0.25
    0,    0,    0,    0,    0, 0x40, 0x8F, 0x40, // double 1000
    0x02, 0,    0,    0,                         // unsigned 2
    0x01, 0x00,                                  // bypass on
};

class StateTest : public ProcessorTest
{
protected:
    void SetUp() override { start(makeFourControls); }

    void setValues(int32_t i, float f, double d, uint32_t u)
    {
        plugIn()->ints[0] = i;
        plugIn()->floats[0] = f;
        plugIn()->doubles[0] = d;
        plugIn()->uints[0] = u;
        processor->refreshPublishedValues(); // as the resync after a patch load does
    }
};

} // namespace

TEST_F(StateTest, WritesTheDocumentedBytes)
{
    setValues(-3, 0.25f, 1000.0, 2);
    ParameterChanges bypassOn;
    bypassOn.set(kBypassId, 1.0);
    ProcessData data;
    data.inputParameterChanges = &bypassOn;
    processor->process(data);

    MemoryStream stream;
    ASSERT_EQ(processor->getState(&stream), kResultOk);
    EXPECT_EQ(stream.bytes, kFourControlState);

    MemoryStream full;
    full.writeLimit = 12;
    EXPECT_EQ(processor->getState(&full), kResultFalse);
}

TEST_F(StateTest, ReadsBackValuesAndTellsThePlugInOnce)
{
    MemoryStream stream(kFourControlState);
    stream.bytes[0] = 0x55;       // any header is accepted
    stream.bytes.push_back(0xAB); // bytes after the bypass are ignored
    ASSERT_EQ(processor->setState(&stream), kResultOk);
    EXPECT_EQ(plugIn()->ints[0], -3);
    EXPECT_EQ(plugIn()->floats[0], 0.25f);
    EXPECT_EQ(plugIn()->doubles[0], 1000.0);
    EXPECT_EQ(plugIn()->uints[0], 2u);
    EXPECT_TRUE(processor->isBypassed());
    EXPECT_EQ(plugIn()->restoredCount, 1);
    EXPECT_EQ(plugIn()->countOf(HookCall::kControlChange), 1);
}

TEST_F(StateTest, AnyNonZeroBypassReadsAsOn)
{
    std::vector<unsigned char> bytes = kFourControlState;
    bytes[bytes.size() - 2] = 0x00;
    bytes[bytes.size() - 1] = 0x02;
    MemoryStream stream(bytes);
    ASSERT_EQ(processor->setState(&stream), kResultOk);
    EXPECT_TRUE(processor->isBypassed());
}

TEST_F(StateTest, BadStreamsChangeNothing)
{
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<unsigned char> nanFloat = kFourControlState;
    nanFloat[12] = 0x00, nanFloat[13] = 0x00, nanFloat[14] = 0xC0, nanFloat[15] = 0x7F;
    std::vector<unsigned char> infDouble = kFourControlState;
    for (int k = 16; k < 22; ++k)
        infDouble[k] = 0;
    infDouble[22] = 0xF0, infDouble[23] = 0x7F;
    const Case cases[] = {
        {"empty", {}},
        {"short header", {0, 0, 0}},
        {"ends inside the double",
         std::vector<unsigned char>(kFourControlState.begin(), kFourControlState.begin() + 20)},
        {"no bypass", std::vector<unsigned char>(kFourControlState.begin(), kFourControlState.end() - 2)},
        {"half a bypass", std::vector<unsigned char>(kFourControlState.begin(), kFourControlState.end() - 1)},
        {"NaN float", nanFloat},
        {"infinite double", infDouble},
    };
    const ParamID shown[] = {0, 1, 2, 3, kBypassId};
    for (const Case& c : cases)
    {
        setValues(7, 0.5f, 3.0, 1);
        plugIn()->forget();
        // The controller side reads with the same rule: it never shows what the engine refused.
        ParamValue before[5] = {};
        for (int k = 0; k < 5; ++k)
            before[k] = processor->getParamNormalized(shown[k]);
        MemoryStream controllerStream(c.bytes);
        EXPECT_EQ(processor->setComponentState(&controllerStream), kResultFalse) << c.what;
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(processor->getParamNormalized(shown[k]), before[k]) << c.what << ", parameter " << k;
        MemoryStream stream(c.bytes);
        EXPECT_EQ(processor->setState(&stream), kResultFalse) << c.what;
        EXPECT_EQ(plugIn()->ints[0], 7) << c.what;
        EXPECT_EQ(plugIn()->floats[0], 0.5f) << c.what;
        EXPECT_EQ(plugIn()->doubles[0], 3.0) << c.what;
        EXPECT_EQ(plugIn()->uints[0], 1u) << c.what;
        EXPECT_FALSE(processor->isBypassed()) << c.what;
        EXPECT_EQ(plugIn()->callCount, 0) << c.what;
        EXPECT_EQ(plugIn()->restoredCount, 0) << c.what;
    }
}

TEST_F(StateTest, OutOfRangeValuesAreClamped)
{
    std::vector<unsigned char> bytes = kFourControlState;
    bytes[8] = 0x64, bytes[9] = bytes[10] = bytes[11] = 0;            // int 100 > 10
    bytes[12] = 0, bytes[13] = 0, bytes[14] = 0x80, bytes[15] = 0xBF; // float -1 < 0
    bytes[24] = 0x09;                                                 // unsigned 9 > 3
    MemoryStream stream(bytes);
    ASSERT_EQ(processor->setState(&stream), kResultOk);
    EXPECT_EQ(plugIn()->ints[0], 10);
    EXPECT_EQ(plugIn()->floats[0], 0.0f);
    EXPECT_EQ(plugIn()->uints[0], 3u);
}

TEST_F(StateTest, RoundTripIsExact)
{
    setValues(-7, 0.123456789f, 1234.5678901234567, 3);
    MemoryStream stream;
    ASSERT_EQ(processor->getState(&stream), kResultOk);
    setValues(0, 0.0f, 0.0, 0);
    stream.position = 0;
    ASSERT_EQ(processor->setState(&stream), kResultOk);
    EXPECT_EQ(plugIn()->ints[0], -7);
    EXPECT_EQ(plugIn()->floats[0], 0.123456789f);
    EXPECT_EQ(plugIn()->doubles[0], 1234.5678901234567);
    EXPECT_EQ(plugIn()->uints[0], 3u);
}

TEST_F(StateTest, ComponentStateSetsTheControllerParameters)
{
    MemoryStream stream(kFourControlState);
    ASSERT_EQ(processor->setComponentState(&stream), kResultOk);
    EXPECT_DOUBLE_EQ(processor->getParamNormalized(1), 0.25);
    EXPECT_DOUBLE_EQ(processor->getParamNormalized(2), 0.5);
    EXPECT_DOUBLE_EQ(processor->getParamNormalized(3), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(processor->getParamNormalized(kBypassId), 1.0);

    MemoryStream shortStream(
        std::vector<unsigned char>(kFourControlState.begin(), kFourControlState.begin() + 14));
    EXPECT_EQ(processor->setComponentState(&shortStream), kResultFalse);
}

TEST_F(ProcessorTest, PresetRecallSetsPlugInAndControllerThenRestartsOnce)
{
    CFakePlugIn& p = *plugIn();
    p.controls.getAt(1)->presetValues[0] = 5.0;   // float 0..10
    p.controls.getAt(4)->presetValues[0] = 0.5;   // log taper 0..1
    p.controls.getAt(2)->presetValues[0] = 600.0; // volt/octave 20..18000
    ComponentHandler handler;
    processor->setComponentHandler(&handler);

    ASSERT_EQ(processor->setParamNormalized(kFactoryPresetsId, 0.0), kResultOk);
    EXPECT_EQ(p.floats[0], 5.0f);
    EXPECT_DOUBLE_EQ(processor->getParamNormalized(1), 0.5);
    EXPECT_NEAR(processor->getParamNormalized(4), (std::pow(10.0, 0.5) - 1.0) / 9.0, 1e-6);
    EXPECT_NEAR(processor->getParamNormalized(2), 0.5, 1e-3);
    EXPECT_EQ(p.countOf(HookCall::kControlChange), 1) << "one update after every value is in";
    EXPECT_EQ(p.restoredCount, 1);
    EXPECT_EQ(handler.restarts, 1);
    EXPECT_EQ(handler.lastFlags, kParamValuesChanged);

    processor->setComponentHandler(nullptr);
    EXPECT_EQ(processor->setParamNormalized(kFactoryPresetsId, 0.0), kResultOk); // no handler, no crash
}

TEST_F(ProcessorTest, OrdinaryParameterChangeDoesNotRecall)
{
    EXPECT_EQ(processor->setParamNormalized(1, 0.5), kResultOk);
    EXPECT_EQ(plugIn()->callCount, 0);
    EXPECT_EQ(processor->setParamNormalized(999, 0.5), kResultFalse);
}

TEST(ProcessorDebugLog, WritesTheRecallTraceOnlyWhenAsked)
{
    const std::string path = ::testing::TempDir() + "zarn-debug-log.txt";
    std::remove(path.c_str()); // the log appends
    setenv("ZARN_DEBUG_LOG", path.c_str(), 1);
    makeTestPlugIn = [] {
        auto* p = new CFakePlugIn;
        p->isInstrument = true;
        p->addControl(zarn::kControlFloat, 0.0f, 10.0f).presetValues[0] = 5.0;
        p->presetNames[0] = "Factory Preset";
        return static_cast<CPlugIn*>(p);
    };
    auto* processor = new Processor;
    unsetenv("ZARN_DEBUG_LOG");
    processor->initialize(nullptr);
    processor->setParamNormalized(0, 0.3);
    processor->setParamNormalized(kFactoryPresetsId, 0.0);
    processor->release();
    makeTestPlugIn = makeDefaultFakePlugIn;

    // Every line carries the instance's tag; the text behind it is the trace.
    std::ifstream file(path);
    std::string text, line, tag;
    while (std::getline(file, line))
    {
        const size_t end = line.find("] ");
        ASSERT_EQ(line.rfind("[zarn ", 0), 0u) << line;
        ASSERT_NE(end, std::string::npos) << line;
        if (tag.empty())
            tag = line.substr(0, end + 2);
        EXPECT_EQ(line.substr(0, end + 2), tag);
        text += line.substr(end + 2) + "\n";
    }
    std::remove(path.c_str());
    std::string expected = "\nsetParamNormalized()\n\n10\n";
    expected += "\nsetParamNormalized()\n\n11\n";
    for (int i = 0; i < 16; ++i)
        expected += "\nHIER";
    expected += " 1 2 3 4Nr: 0 dNormalizedValue: 0.5 fGUIWarpedVariable: 0.5\n";
    EXPECT_EQ(text, expected);
}

} // namespace zarn::test

namespace zarn::test {

namespace {

// A volt/octave control as an envelope time, beside a linear one.
CPlugIn* makeTaperedControls()
{
    auto* p = new CFakePlugIn;
    p->isInstrument = true;
    p->addControl(zarn::kControlDouble, 0.001f, 10.0f, "Attack").voltOctaveTaper = true;
    p->addControl(zarn::kControlDouble, 20.0f, 18000.0f, "Cut").logTaper = true;
    p->addControl(zarn::kControlDouble, 0.0f, 1.0f, "Mix");
    return p;
}

} // namespace

TEST_F(ProcessorTest, PlainValuesOutsideTheRangeAnswerItsEnds)
{
    start(makeTaperedControls);
    struct Case
    {
        double plain;
        ParamValue normalized; // for every control
    };
    const Case cases[] = {
        {-1.0, 0.0},      {-0.001, 0.0}, {-1e9, 0.0},     {std::nan(""), 0.0},
        {-INFINITY, 0.0}, {1e9, 1.0},    {INFINITY, 1.0},
    };
    for (ParamID id = 0; id < 3; ++id)
        for (const Case& c : cases)
            EXPECT_EQ(processor->plainParamToNormalized(id, c.plain), c.normalized)
                << "parameter " << id << ", plain " << c.plain;
}

} // namespace zarn::test
