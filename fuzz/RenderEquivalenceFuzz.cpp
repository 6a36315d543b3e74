// One run of engine calls drawn from the bytes (notes, control changes, MIDI messages, tempo,
// runs of frames) played twice on fresh engines: once as a host's blocks arrive, on the lanes
// in sub-blocks of drawn sizes with a run of control changes taken as the host adapter takes
// them (one update for the writes that need only their values), once on the scalar parts
// frame by frame with a settings write before every frame, so that no frame skips an update
// step, and an update after every change. The two must give the same samples bit for bit: a
// path that changes settings without a write plays a stale pitch or cutoff in the first, a
// write that acts but is taken by value alone loses its action, and a lane step that parts
// from the scalar one any sample.

#include "fuzz/FuzzSupport.h"
#include "platform/Random.h"
#include "synth/RenderPath.h"
#include "synth/VelmorSynthi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace zarn::fuzz;

enum class Play
{
    kBlocks, // the lanes where the processor has them, in sub-blocks
    kFrames  // the scalar parts, one frame per call, each after a settings write
};

// A run of frames stays short: the frame-by-frame play is the slow one, and a stale step
// is heard within a frame or two.
constexpr uint32_t kMaxRun = 160;
constexpr uint32_t kTail = 64;
constexpr unsigned kSeed = 20261214;

// A byte's worth of choice: the draws stay short, so that short inputs reach far.
uint32_t pick(ByteReader& in, uint32_t count)
{
    return in.byte() % count;
}

// The run in sub-blocks of drawn sizes, or frame by frame after a settings write each. Both
// plays draw the sizes, so that they read the same bytes.
void renderRun(CVelmorSynthi& synth, Play play, ByteReader& in, uint32_t frames, std::vector<float>& out)
{
    float left[CPlugIn::kMaxSubBlockFrames];
    float right[CPlugIn::kMaxSubBlockFrames];
    for (uint32_t done = 0; done < frames;)
    {
        const uint32_t n = std::min(1u + pick(in, CPlugIn::kMaxSubBlockFrames), frames - done);
        if (play == Play::kBlocks)
            synth.processFrames(left, right, n);
        else
            for (uint32_t k = 0; k < n; ++k)
            {
                (void)synth.writeSettings();
                float input[2] = {0.0f, 0.0f};
                float frame[2] = {0.0f, 0.0f};
                synth.processFrame(input, frame, 2, 2);
                left[k] = frame[0];
                right[k] = frame[1];
            }
        for (uint32_t k = 0; k < n; ++k)
        {
            out.push_back(left[k]);
            out.push_back(right[k]);
        }
        done += n;
    }
}

// The update the control writes that wait are owed: the last such control's id.
struct Owed
{
    bool any = false;
    int32_t controlId = 0;
};

void settle(CVelmorSynthi& synth, Owed& owed)
{
    if (owed.any)
        synth.onControlChange(owed.controlId);
    owed.any = false;
}

// As the host adapter takes a step's changes: a write the update needs to see only by its
// value waits for the step's one update; a write that acts gets the update the earlier ones
// are owed first, which must not see it yet, then one of its own.
void takeAsTheAdapter(CVelmorSynthi& synth, int32_t index, float value, Owed& owed)
{
    const CControlDescriptor& control = *synth.controls.getAt(index);
    const double before = synth.getPlainControlValue(index);
    synth.storeNormalizedControlValue(index, value);
    if (synth.updatesFromValuesOnly(control))
    {
        owed = {true, control.controlId};
        return;
    }
    if (owed.any)
    {
        synth.setPlainControlValue(index, before);
        settle(synth, owed);
        synth.storeNormalizedControlValue(index, value);
    }
    synth.onControlChange(control.controlId);
}

std::vector<float> play(const uint8_t* data, size_t size, Play how)
{
    zarn::pinRandomSeed(kSeed);
    zarn::seedRandom(kSeed);
    ByteReader in(data, size);
    auto synth = std::make_unique<CVelmorSynthi>();
    // mostly the start-up rate: other rates move every rate-scaled step
    static constexpr int32_t kRates[] = {44100, 44100, 48000, 96000, 22050};
    synth->sampleRate = kRates[pick(in, sizeof kRates / sizeof kRates[0])];
    synth->prepareForAudio();
    const int32_t controls = synth->controls.count();
    std::vector<float> out;
    Owed owed;
    for (int call = 0; call < 64 && !in.empty(); ++call)
    {
        const uint8_t channel = 0; // the engine listens on every channel until a control says otherwise
        const uint32_t kind = pick(in, 8);
        if (kind != 3 && kind != 4)
            settle(*synth, owed);
        switch (kind)
        {
        case 0:
        case 1:
            synth->onNoteOn(channel, static_cast<int32_t>(pick(in, 128)),
                            1 + static_cast<int32_t>(pick(in, 127)));
            break;
        case 2:
            synth->onNoteOff(channel, static_cast<int32_t>(pick(in, 128)), 0, pick(in, 16) == 0);
            break;
        case 3:
        case 4:
        {
            const auto index = static_cast<int32_t>(pick(in, static_cast<uint32_t>(controls)));
            const auto value = static_cast<float>(in.unit());
            if (how == Play::kFrames)
                synth->setNormalizedControlValue(index, value);
            else
                takeAsTheAdapter(*synth, index, value, owed);
            break;
        }
        case 5:
        {
            // the pedal, the mod wheel, all notes off, pitch bend
            static constexpr uint8_t kStatus[] = {0xB0, 0xB0, 0xB0, 0xE0};
            static constexpr uint8_t kFirst[] = {64, 1, 123, 0};
            const uint32_t m = pick(in, 4);
            const uint8_t first = m == 3 ? static_cast<uint8_t>(pick(in, 128)) : kFirst[m];
            synth->onMidiMessage(channel, kStatus[m], first, static_cast<uint8_t>(pick(in, 128)));
            break;
        }
        case 6:
            synth->setHostTempo(static_cast<float>(20.0 + 380.0 * in.unit()));
            break;
        default:
            renderRun(*synth, how, in, 1 + pick(in, kMaxRun), out);
            break;
        }
    }
    settle(*synth, owed);
    // a change after the last run is heard too
    ByteReader none(nullptr, 0);
    renderRun(*synth, how, none, kTail, out);
    zarn::unpinRandomSeed();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zarn::selectRenderPath(zarn::RenderPath::kLanes); // where the processor has none: the scalar parts
    const std::vector<float> blocks = play(data, size, Play::kBlocks);
    zarn::selectRenderPath(zarn::RenderPath::kScalar);
    const std::vector<float> frames = play(data, size, Play::kFrames);
    if (blocks.size() != frames.size())
        fail("the plays rendered different lengths", static_cast<long>(blocks.size()));
    for (size_t i = 0; i < blocks.size(); ++i)
        if (std::memcmp(&blocks[i], &frames[i], sizeof(float)) != 0)
        {
            std::fprintf(stderr, "frame %zu, %s: %.9g in blocks on the lanes, %.9g frame by frame\n", i / 2,
                         i % 2 == 0 ? "left" : "right", blocks[i], frames[i]);
            fail("the plays part", static_cast<long>(i / 2));
        }
    return 0;
}
