#include "dsp/ZeroedDoubles.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace zarn {

namespace {

size_t pageBytes()
{
    static const size_t bytes = [] {
        const long size = sysconf(_SC_PAGESIZE);
        return size > 0 ? static_cast<size_t>(size) : size_t{4096};
    }();
    return bytes;
}

} // namespace

CZeroedDoubles::CZeroedDoubles(size_t count_) : count(count_)
{
    if (count == 0)
        return;
    // calloc takes large runs straight from the kernel as zero pages and writes none of
    // them; a run it reuses from the heap it clears, as any value-initialised array.
    values = static_cast<double*>(std::calloc(count, sizeof(double)));
    if (values == nullptr)
    {
        count = 0;
        throw std::bad_alloc();
    }
}

CZeroedDoubles::~CZeroedDoubles()
{
    release();
}

CZeroedDoubles::CZeroedDoubles(const CZeroedDoubles& other) : CZeroedDoubles(other.count)
{
    if (count != 0)
        std::memcpy(values, other.values, count * sizeof(double));
}

CZeroedDoubles& CZeroedDoubles::operator=(const CZeroedDoubles& other)
{
    if (&other != this)
        *this = CZeroedDoubles(other);
    return *this;
}

CZeroedDoubles::CZeroedDoubles(CZeroedDoubles&& other) noexcept
    : values(std::exchange(other.values, nullptr))
    , count(std::exchange(other.count, 0))
{}

CZeroedDoubles& CZeroedDoubles::operator=(CZeroedDoubles&& other) noexcept
{
    if (&other != this)
    {
        release();
        values = std::exchange(other.values, nullptr);
        count = std::exchange(other.count, 0);
        touched = std::exchange(other.touched, false);
    }
    return *this;
}

void CZeroedDoubles::release()
{
    std::free(values);
    values = nullptr;
    count = 0;
    touched = false;
}

void CZeroedDoubles::touchPages()
{
    if (values == nullptr || touched)
        return;
    touched = true;
    const size_t page = pageBytes();
    const auto first = reinterpret_cast<uintptr_t>(values);
    const uintptr_t last = first + count * sizeof(double);
    const uintptr_t from = (first + page - 1) / page * page;
    const uintptr_t to = last / page * page;
#ifdef MADV_POPULATE_WRITE
    // The whole pages inside the run in one call; it writes no byte.
    if (to <= from || madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0)
        return;
#endif
    // Kernels without the advice: write one slot of each page with its own value.
    const size_t stride = page / sizeof(double);
    for (size_t i = 0; i < count; i += stride)
    {
        volatile double* slot = values + i;
        *slot = *slot;
    }
}

} // namespace zarn
