#pragma once
// Whether a ring's pages are in place: a write to them cannot fault.

#include "dsp/ZeroedDoubles.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace zarn::test {

// Whether every whole page inside the run is mapped.
inline bool pagesInPlace(const zarn::CZeroedDoubles& run)
{
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<uintptr_t>(run.data());
    const uintptr_t from = (first + page - 1) / page * page;
    const uintptr_t to = (first + run.size() * sizeof(double)) / page * page;
    if (to <= from)
        return true;
    std::vector<unsigned char> resident((to - from) / page);
    if (mincore(reinterpret_cast<void*>(from), to - from, resident.data()) != 0)
        return false;
    for (unsigned char r : resident)
        if ((r & 1) == 0)
            return false;
    return true;
}

} // namespace zarn::test
