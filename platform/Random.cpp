#include "platform/Random.h"

#include <atomic>
#include <ctime>

namespace zarn {
namespace {

// The classic C-library linear congruential generator (next = next * 1103515245 + 12345,
// output bits 16..30), so a seed gives the same sequence on every platform.
std::atomic<unsigned> state{1};
std::atomic<bool> pinned{false};
std::atomic<unsigned> pinnedSeed{1};

} // namespace

int randomInt()
{
    // One atomic step of the sequence: instances on different audio threads each take
    // their own value, none is drawn twice, and no thread ever waits on a lock.
    unsigned current = state.load(std::memory_order_relaxed);
    unsigned next = 0;
    do
        next = current * 1103515245u + 12345u;
    while (!state.compare_exchange_weak(current, next, std::memory_order_relaxed));
    return static_cast<int>((next / 65536u) % 32768u);
}

void seedRandom(unsigned seed)
{
    state.store(seed, std::memory_order_relaxed);
}

void seedRandomFromClock()
{
    if (pinned.load(std::memory_order_relaxed))
        seedRandom(pinnedSeed.load(std::memory_order_relaxed));
    else
        seedRandom(static_cast<unsigned>(std::time(nullptr)));
}

void pinRandomSeed(unsigned seed)
{
    pinnedSeed.store(seed, std::memory_order_relaxed);
    pinned.store(true, std::memory_order_relaxed);
}

void unpinRandomSeed()
{
    pinned.store(false, std::memory_order_relaxed);
}

} // namespace zarn
