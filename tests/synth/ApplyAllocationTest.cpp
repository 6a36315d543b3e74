// The update runs on the audio thread: it must not allocate. This file replaces the global
// allocation functions of the engine's test binary with counting ones (off by default).
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

thread_local bool countingAllocations = false;
thread_local int allocationCount = 0;

void* allocate(std::size_t size) noexcept
{
    if (countingAllocations)
        ++allocationCount;
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

void* operator new(std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    std::abort(); // no exceptions in this project; a failed test allocation ends the run
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

TEST(ApplyAllocation, UpdatesAllocateNothing)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    synth->audioRunning = true;
    synth->onNoteOn(0, 60, 100);
    allocationCount = 0;
    countingAllocations = true;
    for (int i = 0; i < 4; ++i)
    {
        synth->osc1TypeEnum = 1 + i;
        synth->mod1SourceEnum = 1 + i;
        synth->mod1DestEnum = 1 + 7 * i;
        synth->LFO1SyncEnum = i % 2;
        synth->saveEnum = i % 2;
        synth->randEnum = i % 2;
        synth->mod2ButtonEnum = i % 2;
        synth->masterVoldB = -i;
        synth->applyAllControls();
        synth->setHostTempo(100.0f + i);
    }
    countingAllocations = false;
    EXPECT_EQ(allocationCount, 0);
}
