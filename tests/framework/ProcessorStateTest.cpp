/*
 * Tests the processor's saved state and parameter mapping against a fake plug-in. getState writes
 * an 8-byte header, each control's value in control order, a 16-bit bypass, and then a tagged
 * block of pseudo-parameters. setState and setComponentState read the same prefix. They refuse a
 * stream that ends early or holds a non-finite number, and then change no value and call no
 * plug-in hook. Each fixture builds its fake plug-in through a factory passed to start(). The
 * later tests cover program recall on both threads, the opt-in debug log, and how out-of-range
 * values convert between plain and normalized form.
 */
#include "ProcessorFixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace zarn::test {

using namespace Steinberg::Vst::Mesk2VST3;

namespace {

// One int, one float, one double and one unsigned control.
CPlugIn* makeFourControls()
{
    // The four controls have values 4, 4, 8 and 4 bytes wide, so the state prefix shows each width
    // in turn.
    auto* p = new CFakePlugIn;
    p->isInstrument = true;
    p->addControl(zarn::kControlInt, -10.0f, 10.0f, "Int");
    p->addControl(zarn::kControlFloat, 0.0f, 1.0f, "Float");
    p->addControl(zarn::kControlDouble, 0.0f, 2000.0f, "Double");
    // The range 0..3 gives four steps, so the plain value 2 reads back as the normalized value 2/3
    // in the component-state test.
    p->addControl(zarn::kControlUint, 0.0f, 3.0f, "Uint").enumList = "A,B,C,D";
    p->presetNames[0] = "Factory Preset";
    return p;
}

// Values are little-endian and come in control order: 8 + 4 + 4 + 8 + 4 + 2 = 30 bytes, and the
// bypass fills the last two.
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
    // Every test in this fixture starts from a fresh processor with the four controls above.
    void SetUp() override { start(makeFourControls); }

    void setValues(int32_t i, float f, double d, uint32_t u)
    {
        plugIn()->ints[0] = i;
        plugIn()->floats[0] = f;
        plugIn()->doubles[0] = d;
        plugIn()->uints[0] = u;
        // Without this call, getState and getParamNormalized would not report the field values
        // just written, as the tests below rely on.
        processor->refreshPublishedValues(); // as the resync after a patch load does
    }
};

} // namespace

TEST_F(StateTest, WritesTheDocumentedBytes)
{
    setValues(-3, 0.25f, 1000.0, 2);
    // Bypass reaches the processor only as a parameter change inside process(), so the stream ends
    // its prefix with 0x01 0x00.
    ParameterChanges bypassOn;
    bypassOn.set(kBypassId, 1.0);
    ProcessData data;
    data.inputParameterChanges = &bypassOn;
    processor->process(data);

    MemoryStream stream;
    ASSERT_EQ(processor->getState(&stream), kResultOk);
    // The stream must be longer than the 30-byte prefix because the pseudo-parameter block follows
    // the bypass.
    ASSERT_GT(stream.bytes.size(), kFourControlState.size());
    EXPECT_EQ(std::vector<unsigned char>(stream.bytes.begin(), stream.bytes.begin() + 30), kFourControlState);
    // Older builds stop reading after bypass: the pseudo-parameters follow it.
    const std::vector<unsigned char> tail(stream.bytes.begin() + 30, stream.bytes.begin() + 42);
    // After the prefix comes a four-character tag, a 32-bit count of 14, and the first entry's id
    // bytes.
    const std::vector<unsigned char> tagCountAndFirstId = {'p', 's', 'd', 'o', 14, 0, 0, 0, 0x00, 0x08, 0, 0};
    EXPECT_EQ(tail, tagCountAndFirstId);
    // Each entry takes 12 bytes, so the total is 30 + 8 + 14 × 12 = 206 bytes.
    EXPECT_EQ(stream.bytes.size(), 30u + 8u + 14u * 12u);

    MemoryStream full;
    // A write limit of 12 bytes cannot even hold the 30-byte prefix, and getState must then answer
    // kResultFalse.
    full.writeLimit = 12;
    EXPECT_EQ(processor->getState(&full), kResultFalse);
}

TEST_F(StateTest, ReadsBackValuesAndTellsThePlugInOnce)
{
    MemoryStream stream(kFourControlState);
    // The header bytes are not checked on reading.
    stream.bytes[0] = 0x55;       // any header is accepted
    stream.bytes.push_back(0xAB); // bytes after the bypass are ignored
    ASSERT_EQ(processor->setState(&stream), kResultOk);
    EXPECT_EQ(plugIn()->ints[0], -3);
    EXPECT_EQ(plugIn()->floats[0], 0.25f);
    EXPECT_EQ(plugIn()->doubles[0], 1000.0);
    EXPECT_EQ(plugIn()->uints[0], 2u);
    EXPECT_TRUE(processor->isBypassed());
    // The plug-in hears one restore and one control change after all four values and the bypass
    // are in, not one per control.
    EXPECT_EQ(plugIn()->restoredCount, 1);
    EXPECT_EQ(plugIn()->countOf(HookCall::kControlChange), 1);
}

TEST_F(StateTest, AnyNonZeroBypassReadsAsOn)
{
    std::vector<unsigned char> bytes = kFourControlState;
    // The bypass reads as the 16-bit value 0x0200 = 512; any value other than zero counts as on.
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
    // Bytes 12..15 hold the float; here they form a NaN.
    nanFloat[12] = 0x00, nanFloat[13] = 0x00, nanFloat[14] = 0xC0, nanFloat[15] = 0x7F;
    std::vector<unsigned char> infDouble = kFourControlState;
    for (int k = 16; k < 22; ++k)
        infDouble[k] = 0;
    // Bytes 16..23 hold the double; here they form positive infinity.
    infDouble[22] = 0xF0, infDouble[23] = 0x7F;
    // The cut-off cases end at or inside a field: 20 bytes ends in the double, 28 bytes loses the
    // bypass, and 29 bytes keeps half of it.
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
    // Ids 0..3 are the four controls, followed by bypass.
    const ParamID shown[] = {0, 1, 2, 3, kBypassId};
    for (const Case& c : cases)
    {
        // These values differ from kFourControlState, so any partly applied stream would show.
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
        // On a refused stream, no hook at all reaches the plug-in.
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
    // Finite values out of range are clamped to the control's ends, not refused: 100 becomes 10,
    // -1 becomes 0, and 9 becomes 3.
    MemoryStream stream(bytes);
    ASSERT_EQ(processor->setState(&stream), kResultOk);
    EXPECT_EQ(plugIn()->ints[0], 10);
    EXPECT_EQ(plugIn()->floats[0], 0.0f);
    EXPECT_EQ(plugIn()->uints[0], 3u);
}

TEST_F(StateTest, RoundTripIsExact)
{
    // These values have more digits than a text display keeps; the state stores the raw bytes, so
    // they must compare exactly equal.
    setValues(-7, 0.123456789f, 1234.5678901234567, 3);
    MemoryStream stream;
    ASSERT_EQ(processor->getState(&stream), kResultOk);
    setValues(0, 0.0f, 0.0, 0);
    // The same stream is rewound so setState reads what getState just wrote.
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
    // The normalized value is (plain - min) / (max - min): 0.25 on 0..1 gives 0.25, 1000 on
    // 0..2000 gives 0.5, and 2 on 0..3 gives 2/3.
    EXPECT_DOUBLE_EQ(processor->getParamNormalized(1), 0.25);
    EXPECT_DOUBLE_EQ(processor->getParamNormalized(2), 0.5);
    EXPECT_DOUBLE_EQ(processor->getParamNormalized(3), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(processor->getParamNormalized(kBypassId), 1.0);

    MemoryStream shortStream(
        std::vector<unsigned char>(kFourControlState.begin(), kFourControlState.begin() + 14));
    EXPECT_EQ(processor->setComponentState(&shortStream), kResultFalse);
}

namespace {

CPlugIn* makeTwoPresets()
{
    // Preset 1 gets values on three tapers: control 1 is linear, 4 is log and 2 is volt/octave, as
    // the comments note.
    auto* p = static_cast<CFakePlugIn*>(makeDefaultFakePlugIn());
    p->presetNames[1] = "Second";
    p->controls.getAt(1)->presetValues[1] = 5.0;   // float 0..10
    p->controls.getAt(4)->presetValues[1] = 0.5;   // log taper 0..1
    p->controls.getAt(2)->presetValues[1] = 600.0; // volt/octave 20..18000
    return p;
}

} // namespace

TEST_F(ProcessorTest, PresetRecallSetsPlugInAndControllerAndRestartsFromTheTimer)
{
    processor->release();
    start(makeTwoPresets);
    CFakePlugIn& p = *plugIn();
    ComponentHandler handler;
    processor->setComponentHandler(&handler);

    // With two programs, the normalized value 1.0 selects the second.
    ASSERT_EQ(processor->setParamNormalized(kFactoryPresetsId, 1.0), kResultOk);
    EXPECT_EQ(p.floats[0], 5.0f);
    EXPECT_DOUBLE_EQ(processor->getParamNormalized(1), 0.5);
    // The log taper maps plain 0.5 to (10^0.5 - 1) / 9, which is about 2.162 / 9 ≈ 0.2403.
    EXPECT_NEAR(processor->getParamNormalized(4), (std::pow(10.0, 0.5) - 1.0) / 9.0, 1e-6);
    EXPECT_NEAR(processor->getParamNormalized(2), 0.5, 1e-3);
    EXPECT_EQ(p.countOf(HookCall::kControlChange), 1) << "one update after every value is in";
    EXPECT_EQ(p.restoredCount, 1);
    // The restart must not be sent from inside the host's own setParamNormalized call.
    EXPECT_EQ(handler.restarts, 0) << "not from inside the host's call";

    // The next block reports the recalled values; the editor's timer sends the restart once.
    ParameterChanges reported;
    ProcessData data;
    data.outputParameterChanges = &reported;
    processor->process(data);
    ParamValue value = -1.0;
    EXPECT_TRUE(reported.last(1, value));
    EXPECT_DOUBLE_EQ(value, 0.5);
    processor->receiveText("VSTGUITimerPing");
    // The second ping sends nothing, because the first one consumed the pending restart.
    processor->receiveText("VSTGUITimerPing");
    EXPECT_EQ(handler.restarts, 1);
    EXPECT_EQ(handler.lastFlags, kParamValuesChanged);

    processor->setComponentHandler(nullptr);
    // Without a handler, the recall still succeeds, and the later ping has no handler to tell.
    EXPECT_EQ(processor->setParamNormalized(kFactoryPresetsId, 0.0), kResultOk); // no handler, no crash
    processor->receiveText("VSTGUITimerPing");
}

// Hosts write the program parameter again with all the others (after a state, too): only a
// change of program recalls, on either thread, and the two threads share which is current.
TEST_F(ProcessorTest, OnlyAnotherProgramRecalls)
{
    processor->release();
    start(makeTwoPresets);
    CFakePlugIn& p = *plugIn();
    // This is the controller path; throughProcess below is the audio path, using an input
    // parameter change in process().
    const auto throughController = [&](ParamValue v) {
        processor->setParamNormalized(kFactoryPresetsId, v);
    };
    const auto throughProcess = [&](ParamValue v) {
        ParameterChanges changes;
        changes.set(kFactoryPresetsId, v);
        ProcessData data;
        data.inputParameterChanges = &changes;
        processor->process(data);
    };
    struct Step
    {
        const char* what;
        std::function<void(ParamValue)> write;
        ParamValue value;
        bool recalls;
    };
    // With two programs, 0.9 selects the same program as 1.0 and 0.2 the same as 0.0, so neither
    // counts as a change.
    const Step steps[] = {
        {"start-up program again, controller", throughController, 0.0, false},
        {"start-up program again, process", throughProcess, 0.0, false},
        {"another program, controller", throughController, 1.0, true},
        {"same again, process", throughProcess, 1.0, false},
        {"same again, controller", throughController, 0.9, false},
        {"back, process", throughProcess, 0.0, true},
        {"same again, controller", throughController, 0.2, false},
    };
    for (const Step& step : steps)
    {
        // The edit is set before each step, so a step that does not recall must leave 7.5 in
        // place.
        p.floats[0] = 7.5f; // the user's edit
        p.restoredCount = 0;
        step.write(step.value);
        EXPECT_EQ(p.restoredCount, step.recalls ? 1 : 0) << step.what;
        if (!step.recalls)
        {
            EXPECT_EQ(p.floats[0], 7.5f) << step.what;
        }
    }
}

TEST_F(ProcessorTest, OrdinaryParameterChangeDoesNotRecall)
{
    EXPECT_EQ(processor->setParamNormalized(1, 0.5), kResultOk);
    EXPECT_EQ(plugIn()->callCount, 0);
    // An id the processor does not know is refused.
    EXPECT_EQ(processor->setParamNormalized(999, 0.5), kResultFalse);
}

TEST(ProcessorDebugLog, WritesTheRecallTraceOnlyWhenAsked)
{
    const std::string path = ::testing::TempDir() + "zarn-debug-log.txt";
    // The log appends to its file, so a leftover file from an earlier run would add lines.
    std::remove(path.c_str()); // the log appends
    setenv("ZARN_DEBUG_LOG", path.c_str(), 1);
    // makeTestPlugIn is a shared factory; it is restored after release so later tests get the
    // default plug-in.
    makeTestPlugIn = [] {
        auto* p = new CFakePlugIn;
        p->isInstrument = true;
        p->addControl(zarn::kControlFloat, 0.0f, 10.0f).presetValues[1] = 5.0;
        p->presetNames[0] = "Factory Preset";
        p->presetNames[1] = "Second";
        return static_cast<CPlugIn*>(p);
    };
    auto* processor = new Processor;
    // The variable is cleared before initialize(), yet the log is still written, so the path is
    // read when the Processor is constructed.
    unsetenv("ZARN_DEBUG_LOG");
    processor->initialize(nullptr);
    processor->setParamNormalized(0, 0.3);
    processor->setParamNormalized(kFactoryPresetsId, 1.0);
    processor->release();
    makeTestPlugIn = makeDefaultFakePlugIn;

    // Every line carries the instance's tag; the text behind it is the trace.
    std::ifstream file(path);
    std::string text, line, tag;
    while (std::getline(file, line))
    {
        // Every line must start with "[zarn " and carry one "] ", and the prefix up to and
        // including it must match the first line's tag.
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
    // The whole text is compared, so any extra or missing line of the trace fails the test.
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
    // The three controls cover three tapers: volt/octave, log and linear.
    p->addControl(zarn::kControlDouble, 0.001f, 10.0f, "Attack").voltOctaveTaper = true;
    p->addControl(zarn::kControlDouble, 20.0f, 18000.0f, "Cut").logTaper = true;
    p->addControl(zarn::kControlDouble, 0.0f, 1.0f, "Mix");
    return p;
}

} // namespace

TEST_F(ProcessorTest, PlainValuesOutsideTheRangeAnswerItsEnds)
{
    // The fixture's processor is shut down before start() builds one with these controls.
    processor->terminate();
    processor->release();
    start(makeTaperedControls);
    struct Case
    {
        double plain;
        ParamValue normalized; // for every control
    };
    // Every plain value below the bottom maps to 0, and so does NaN; above the top maps to 1. For
    // example, -0.001 lies below Attack's bottom of 0.001.
    const Case cases[] = {
        {-1.0, 0.0},      {-0.001, 0.0}, {-1e9, 0.0},     {std::nan(""), 0.0},
        {-INFINITY, 0.0}, {1e9, 1.0},    {INFINITY, 1.0},
    };
    for (ParamID id = 0; id < 3; ++id)
        for (const Case& c : cases)
            EXPECT_EQ(processor->plainParamToNormalized(id, c.plain), c.normalized)
                << "parameter " << id << ", plain " << c.plain;
}

// The way there answers the same ends: an infinity is the end it points to; NaN, no position
// at all, the bottom.
TEST_F(ProcessorTest, NormalizedValuesOutsideZeroToOneAnswerTheEnds)
{
    processor->terminate();
    processor->release();
    start(makeTaperedControls);
    struct Case
    {
        ParamValue normalized;
        bool top; // else the bottom
    };
    const Case cases[] = {
        {-1.0, false}, {-INFINITY, false}, {std::nan(""), false}, {2.0, true}, {INFINITY, true},
    };
    for (ParamID id = 0; id < 3; ++id)
    {
        // The ends come from the mapping itself, so the taper's exact end values can be compared
        // with EXPECT_EQ.
        const ParamValue bottom = processor->normalizedParamToPlain(id, 0.0);
        const ParamValue top = processor->normalizedParamToPlain(id, 1.0);
        for (const Case& c : cases)
            EXPECT_EQ(processor->normalizedParamToPlain(id, c.normalized), c.top ? top : bottom)
                << "parameter " << id << ", normalized " << c.normalized;
    }
}

} // namespace zarn::test
