#pragma once
// Counts heap allocations made on the current thread while a scope is open.

namespace zarn::test {

class AllocationScope
{
public:
    AllocationScope();
    ~AllocationScope();
    int count() const;
};

} // namespace zarn::test
