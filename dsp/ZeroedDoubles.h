#pragma once
// A run of doubles that reads as +0 from the start, taken zeroed from the allocator: a run
// of fresh pages from the kernel is not written at all, so an effect's ring costs no page
// fault when it is created, only when a slot is first written. touchPages() takes those faults ahead, on
// the thread that prepares audio, so the audio thread's first write never does; it changes
// no value, and nothing depends on it but timing.

#include <cstddef>

namespace zarn {

class CZeroedDoubles
{
public:
    CZeroedDoubles() = default;
    explicit CZeroedDoubles(size_t count); // throws std::bad_alloc
    ~CZeroedDoubles();
    CZeroedDoubles(const CZeroedDoubles& other);
    CZeroedDoubles& operator=(const CZeroedDoubles& other);
    CZeroedDoubles(CZeroedDoubles&& other) noexcept;
    CZeroedDoubles& operator=(CZeroedDoubles&& other) noexcept;

    double* data() const { return values; }
    size_t size() const { return count; }
    double& operator[](size_t index) const { return values[index]; }
    double* begin() const { return values; }
    double* end() const { return values + count; }

    // ---- any thread but the audio thread: may fault every page once ----
    // Once per run: its pages stay in place afterwards.
    void touchPages();

private:
    void release();

    double* values = nullptr;
    size_t count = 0;
    bool touched = false;
};

} // namespace zarn
