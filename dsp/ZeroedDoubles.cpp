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

// Takes the faults of the whole pages inside [first, last) without changing a byte.
void populate(void* first, size_t bytes)
{
    const size_t page = pageBytes();
    const auto begin = reinterpret_cast<uintptr_t>(first);
    const uintptr_t end = begin + bytes;
    const uintptr_t from = (begin + page - 1) / page * page;
    const uintptr_t to = end / page * page;
#ifdef MADV_POPULATE_WRITE
    // The whole pages inside the run in one call; it writes no byte.
    if (to <= from || madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0)
        return;
#endif
    // Kernels without the advice: write one byte of each page with its own value.
    for (uintptr_t at = begin; at < end; at = (at + page) / page * page)
    {
        volatile char* byte = reinterpret_cast<char*>(at);
        *byte = *byte;
    }
}

constexpr size_t kHugePage = size_t{2} << 20;

} // namespace

CZeroedPages::CZeroedPages(size_t bytes)
{
    if (bytes == 0)
        return;
    const size_t page = pageBytes();
    const size_t wanted = (bytes + page - 1) / page * page;
    // Room to start the block on a huge-page boundary; the slack either side goes back.
    const size_t mapped = wanted + kHugePage;
    void* region = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        return;
    const auto start = reinterpret_cast<uintptr_t>(region);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start)
        munmap(region, aligned - start);
    if (start + mapped > aligned + wanted)
        munmap(reinterpret_cast<void*>(aligned + wanted), start + mapped - (aligned + wanted));
    base = reinterpret_cast<char*>(aligned);
    length = wanted;
#ifdef MADV_HUGEPAGE
    if (length >= kHugePage)
        madvise(base, length / kHugePage * kHugePage, MADV_HUGEPAGE); // a hint: without it, 4 KB pages
#endif
}

CZeroedPages::~CZeroedPages()
{
    if (base != nullptr)
        munmap(base, length);
}

double* CZeroedPages::take(size_t count)
{
    const size_t bytes = bytesFor(count);
    if (base == nullptr || count == 0 || bytes > length - used)
        return nullptr;
    auto* run = reinterpret_cast<double*>(base + used);
    used += bytes;
    return run;
}

void CZeroedPages::touchPages()
{
    if (base == nullptr || touched)
        return;
    touched = true;
    populate(base, used);
}

CZeroedDoubles::CZeroedDoubles(CZeroedPages& pages_, size_t count_)
{
    if (double* run = pages_.take(count_))
    {
        values = run;
        count = count_;
        pages = &pages_;
        return;
    }
    *this = CZeroedDoubles(count_);
}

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
    , pages(std::exchange(other.pages, nullptr))
    , touched(std::exchange(other.touched, false))
{}

CZeroedDoubles& CZeroedDoubles::operator=(CZeroedDoubles&& other) noexcept
{
    if (&other != this)
    {
        release();
        values = std::exchange(other.values, nullptr);
        count = std::exchange(other.count, 0);
        pages = std::exchange(other.pages, nullptr);
        touched = std::exchange(other.touched, false);
    }
    return *this;
}

void CZeroedDoubles::release()
{
    if (pages == nullptr)
        std::free(values); // a run in a block goes with the block
    values = nullptr;
    count = 0;
    pages = nullptr;
    touched = false;
}

void CZeroedDoubles::touchPages()
{
    if (values == nullptr || touched)
        return;
    touched = true;
    if (pages != nullptr)
        pages->touchPages();
    else
        populate(values, count * sizeof(double));
}

} // namespace zarn
