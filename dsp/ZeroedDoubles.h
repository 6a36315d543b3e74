#pragma once
// A run of doubles that reads as +0 from the start, taken zeroed from the allocator: a run
// of fresh pages from the kernel is not written at all, so an effect's ring costs no page
// fault when it is created, only when a slot is first written. touchPages() takes those faults ahead, on
// the thread that prepares audio, so the audio thread's first write never does; it changes
// no value, and nothing depends on it but timing.
//
// An engine's rings may share one block of zero pages (CZeroedPages): one mapping, advised
// as huge pages, so its first touch costs a few faults where separate runs cost one per
// 4 KB page, and no allocator clears them at creation.

#include <cstddef>

namespace zarn {

// Zero pages for several runs: one anonymous mapping, its 2 MB-aligned part advised as
// huge pages. Handed out front to back, each run on a 64-byte boundary; never freed
// piecemeal, unmapped as a whole.
class CZeroedPages
{
public:
    // No mapping (every take() null) when bytes is 0 or the mapping fails.
    explicit CZeroedPages(size_t bytes);
    ~CZeroedPages();
    CZeroedPages(const CZeroedPages&) = delete;
    CZeroedPages& operator=(const CZeroedPages&) = delete;

    // The bytes take(count) uses of the block, alignment included.
    static constexpr size_t bytesFor(size_t count) { return (count * sizeof(double) + 63) / 64 * 64; }

    // `count` doubles from the block, reading +0; null when the block has no room left.
    double* take(size_t count);
    // Whether `run` starts inside the block.
    bool holds(const double* run) const
    {
        const char* at = reinterpret_cast<const char*>(run);
        return base != nullptr && at >= base && at < base + used;
    }

    // ---- any thread but the audio thread: may fault every page once ----
    // The whole block, once.
    void touchPages();

private:
    char* base = nullptr;
    size_t length = 0;
    size_t used = 0;
    bool touched = false;
};

class CZeroedDoubles
{
public:
    CZeroedDoubles() = default;
    explicit CZeroedDoubles(size_t count); // throws std::bad_alloc
    // From `pages` while it has room, else allocated as above; `pages` must outlive the run.
    CZeroedDoubles(CZeroedPages& pages, size_t count); // throws std::bad_alloc
    ~CZeroedDoubles();
    CZeroedDoubles(const CZeroedDoubles& other); // an allocated copy
    CZeroedDoubles& operator=(const CZeroedDoubles& other);
    CZeroedDoubles(CZeroedDoubles&& other) noexcept;
    CZeroedDoubles& operator=(CZeroedDoubles&& other) noexcept;

    double* data() const { return values; }
    size_t size() const { return count; }
    double& operator[](size_t index) const { return values[index]; }
    double* begin() const { return values; }
    double* end() const { return values + count; }
    // Whether the run lies in a block (its slots go with the block, not with the run).
    bool inBlock() const { return pages != nullptr; }

    // ---- any thread but the audio thread: may fault every page once ----
    // Once per run: its pages stay in place afterwards. A run in a block touches the block.
    void touchPages();

private:
    void release();

    double* values = nullptr;
    size_t count = 0;
    CZeroedPages* pages = nullptr; // the block the run lies in; null: allocated
    bool touched = false;
};

} // namespace zarn
