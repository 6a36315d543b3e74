#pragma once
// The engine's twelve voices (and what else the render's skipped steps read: LFO 2, the
// modulation matrix, the wiring, the routes' steps). Anyone who owns the engine reads them;
// only two kinds of code change them:
// - a path that changes settings, under the write it opened (CSettingsWrite): the update,
//   note-on and note-off, the pedal, audio preparation, the start of a note that waited;
// - the render, under its pass (CRenderPass): it moves the voices' state frame by frame and
//   keys the update steps it skips on the serial that every write moves.
// So a new path into the engine that changes a voice without opening a write does not
// compile, where it would otherwise leave the render skipping a step the change needed.

#include "synth/SettingsSerial.h"
#include "synth/SynthVoice.h"

#include <span>

class CVelmorSynthi;

namespace zarn {

namespace synthtest {
struct RenderState;
}

// The render's leave to move the voices' state. Only the engine makes one, where a frame
// or a sub-block begins, and hands it down the render's calls; tests make one to leave a
// state as a frame would (a runaway loop's values).
class CRenderPass
{
    friend class ::CVelmorSynthi;
    friend struct synthtest::RenderState;
    CRenderPass() = default;
};

class CVoiceBank
{
public:
    static constexpr int kCount = 12;
    using Voices = std::span<CSynthVoice, kCount>;

    // The combs' rings from the engine's block.
    explicit CVoiceBank(CZeroedPages& ringPages)
        : voices{CSynthVoice(ringPages), CSynthVoice(ringPages), CSynthVoice(ringPages),
                 CSynthVoice(ringPages), CSynthVoice(ringPages), CSynthVoice(ringPages),
                 CSynthVoice(ringPages), CSynthVoice(ringPages), CSynthVoice(ringPages),
                 CSynthVoice(ringPages), CSynthVoice(ringPages), CSynthVoice(ringPages)}
    {
        static_assert(kCount == 12, "one ring block argument per voice");
    }
    CVoiceBank(const CVoiceBank&) = delete;
    CVoiceBank& operator=(const CVoiceBank&) = delete;

    const CSynthVoice& operator[](int v) const { return voices[v]; }
    const CSynthVoice* begin() const { return voices; }
    const CSynthVoice* end() const { return voices + kCount; }
    int indexOf(const CSynthVoice& voice) const { return static_cast<int>(&voice - voices); }

    // The voices to change under an open write.
    Voices write(const CSettingsWrite&) { return Voices(voices); }
    // The voices whose state the render moves.
    Voices render(const CRenderPass&) { return Voices(voices); }

private:
    CSynthVoice voices[kCount];
};

// One engine-wide object the render's skipped steps read (LFO 2, the modulation matrix, the
// wiring, the routes' steps), held as the voices are.
template <class T>
class CWriteGuarded
{
public:
    const T& operator*() const { return held; }
    const T* operator->() const { return &held; }
    T& write(const CSettingsWrite&) { return held; }
    T& render(const CRenderPass&) { return held; }

private:
    T held{};
};

} // namespace zarn
