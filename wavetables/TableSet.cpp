#include "wavetables/TableSet.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include <sys/mman.h>

namespace zarn::wavetables {
namespace {

// Constant-initialised, so it exists before any instance is created.
std::mutex registryMutex;
TableSet* registryHead = nullptr; // guarded by registryMutex
bool holding = false;             // guarded by registryMutex: unused sets stay built

// The set is ~7 MB that the oscillators read at random; on huge pages it costs a handful of
// page faults to create and few TLB entries to play.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

TableSet* allocateSet()
{
    const std::size_t bytes = (sizeof(TableSet) + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, bytes);
    if (memory == nullptr)
        return nullptr;
    madvise(memory, bytes, MADV_HUGEPAGE); // only a hint: without it the set works the same
    return new (memory) TableSet;
}

void freeSet(TableSet* set)
{
    set->~TableSet();
    std::free(set);
}

bool sameKey(const TableSet& set, const CoefficientArrays& coefficients, double rate)
{
    return std::memcmp(&set.rate, &rate, sizeof rate) == 0 &&
           (set.fixedSource == &coefficients ||
            std::memcmp(set.coefficients, coefficients, sizeof(CoefficientArrays)) == 0);
}

} // namespace

TableSet* acquireTableSet(const CoefficientArrays& coefficients, double rate, bool fixed)
{
    // The lock is held through a build, so a second instance created meanwhile waits
    // for the first build and shares it instead of building its own.
    std::lock_guard<std::mutex> lock(registryMutex);
    for (TableSet* set = registryHead; set != nullptr; set = set->next)
    {
        if (sameKey(*set, coefficients, rate))
        {
            ++set->references;
            return set;
        }
    }
    TableSet* set = allocateSet();
    if (set == nullptr)
        return nullptr;
    set->rate = rate;
    std::memcpy(set->coefficients, coefficients, sizeof(CoefficientArrays));
    set->fixedSource = fixed ? &coefficients : nullptr;
    buildTables(*set);
    set->references = 1;
    set->next = registryHead;
    registryHead = set;
    return set;
}

void releaseTableSet(TableSet* set)
{
    if (set == nullptr)
        return;
    std::lock_guard<std::mutex> lock(registryMutex);
    if (--set->references > 0 || holding)
        return;
    for (TableSet** link = &registryHead; *link != nullptr; link = &(*link)->next)
    {
        if (*link == set)
        {
            *link = set->next;
            break;
        }
    }
    freeSet(set);
}

void holdTableSets()
{
    std::lock_guard<std::mutex> lock(registryMutex);
    holding = true;
}

bool releaseHeldTableSets()
{
    std::lock_guard<std::mutex> lock(registryMutex);
    holding = false;
    for (TableSet** link = &registryHead; *link != nullptr;)
    {
        TableSet* set = *link;
        if (set->references > 0)
        {
            link = &set->next;
            continue;
        }
        *link = set->next;
        freeSet(set);
    }
    return true;
}

namespace {
// Library unload without a module exit (or a process that never entered the module).
struct ReleaseAtUnload
{
    ~ReleaseAtUnload() { releaseHeldTableSets(); }
} releaseAtUnload;
} // namespace

int liveTableSetCount()
{
    std::lock_guard<std::mutex> lock(registryMutex);
    int count = 0;
    for (TableSet* set = registryHead; set != nullptr; set = set->next)
        ++count;
    return count;
}

} // namespace zarn::wavetables
