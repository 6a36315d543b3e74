// Patch-file loading from arbitrary text, then audio: whatever the file holds, the update
// that follows keeps every float and double control inside its range and the voices and
// effects render finite samples.

#include "fuzz/FuzzSupport.h"
#include "synth/VelmorSynthi.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace zarn::fuzz;

// A short phrase: a patch that breaks the voices or effects shows within a few frames, and
// rendering is what a run spends its time on.
constexpr int kFrames = 16;

// One scratch file per fuzzing process, removed at exit; loading reads from a path as the
// dialog does. In memory where the system has a tmpfs there: rewriting a file on a disk
// file system every input cost a fifth of the run.
struct ScratchFile
{
    ScratchFile()
    {
        const char* dir = std::getenv("TMPDIR");
        if (dir == nullptr)
            dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        path = std::string(dir) + "/zarn-fuzz-patch-" + std::to_string(getpid()) + ".zrn";
    }
    ~ScratchFile() { std::remove(path.c_str()); }
    std::string path;
};

const std::string& scratchPath()
{
    static const ScratchFile file;
    return file.path;
}

bool renderFinite(CVelmorSynthi& synth, int frames)
{
    float in[2] = {0.0f, 0.0f};
    for (int i = 0; i < frames; ++i)
    {
        float out[2] = {0.0f, 0.0f};
        synth.processFrame(in, out, 2, 2);
        if (!allFinite(out, 2))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(scratchPath().c_str(), "wb");
    if (file == nullptr)
        fail("cannot write the scratch patch file");
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // One instance for the whole run. Between inputs it goes back to its start-up sound,
    // silent, and is prepared again, as the adapter does when a host reactivates it.
    static const std::unique_ptr<CVelmorSynthi> synth = std::make_unique<CVelmorSynthi>();
    static const zarn::CSynthControls startup = *synth;
    static_cast<zarn::CSynthControls&>(*synth) = startup;
    synth->clearAudioState();
    synth->sampleRate = 44100;
    synth->prepareForAudio();
    synth->loadPatchFile(scratchPath());
    requireControlsInRange(*synth, false);

    for (int k = 0; k < 4; ++k)
        synth->onNoteOn(0, 43 + 7 * k, 100);
    if (!renderFinite(*synth, kFrames))
        fail("non-finite sample while notes hold");
    for (int k = 0; k < 4; ++k)
        synth->onNoteOff(0, 43 + 7 * k, 0, false);
    if (!renderFinite(*synth, kFrames))
        fail("non-finite sample in the release");
    return 0;
}
