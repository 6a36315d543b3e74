#pragma once
// The serial the render keys its skipped update steps on (Render.cpp): while it stands
// still and neither glide nor a route moves their inputs, a voice's pitch-to-increment,
// cutoff-to-coefficients and LFO-table steps would repeat themselves, so they are skipped.
//
// Only a CSettingsWrite moves the serial, and it moves as the write opens. Every path into
// the engine that can change what those steps read opens one before it writes anything
// (the update, note-on, note-off, the pedal, audio preparation, the start of a note that
// waited for its voice), and the functions that write settings below those paths take the
// open write as their first argument: they cannot run without one, so none of them can
// forget the move. The voices and LFO 2 are writable only through an open write or the
// render's pass (VoiceBank.h). Reading the serial is a plain load.

#include <cstdint>

namespace zarn {

class CSettingsWrite;

class CSettingsSerial
{
public:
    operator uint32_t() const { return serial; }

private:
    friend class CSettingsWrite;
    uint32_t serial = 1;
};

// Proof that the settings may change from here on: the render sees a new serial at its
// next frame and runs every update step once.
class [[nodiscard]] CSettingsWrite
{
public:
    explicit CSettingsWrite(CSettingsSerial& serial) { ++serial.serial; }
    CSettingsWrite(const CSettingsWrite&) = delete;
    CSettingsWrite& operator=(const CSettingsWrite&) = delete;
};

} // namespace zarn
