#include "synth/EditorState.h"

// ---- owner thread (audio, or UI under audioLock): never waits ----
bool zarn::CEditorStateExchange::tryPublish(const zarn::CEditorState& state)
{
    if (busy.test_and_set(std::memory_order_acquire))
    {
        publishPending = true;
        return false;
    }
    shared = state;
    serial.fetch_add(1, std::memory_order_relaxed);
    busy.clear(std::memory_order_release);
    publishPending = false;
    return true;
}

// ---- UI thread: the editor's timer ----
bool zarn::CEditorStateExchange::read(zarn::CEditorState& out, uint32_t& lastSerial)
{
    while (busy.test_and_set(std::memory_order_acquire))
    {
        // the owner holds the flag only for one small copy
    }
    const uint32_t now = serial.load(std::memory_order_relaxed);
    const bool changed = now != lastSerial;
    if (changed)
    {
        out = shared;
        lastSerial = now;
    }
    busy.clear(std::memory_order_release);
    return changed;
}
