#pragma once
// A patch file of its own in /tmp for a test, removed at the end of the scope.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace zarn::test {

struct ScratchPatch
{
    explicit ScratchPatch(const std::string& stem = "zarn-host-patch")
    {
        const std::string pattern = "/tmp/" + stem + "-XXXXXX.zrn";
        pattern.copy(path, sizeof path - 1);
        const int fd = mkstemps(path, 4);
        EXPECT_GE(fd, 0);
        if (fd >= 0)
            close(fd);
    }
    ~ScratchPatch() { std::remove(path); }
    ScratchPatch(const ScratchPatch&) = delete;
    ScratchPatch& operator=(const ScratchPatch&) = delete;
    char path[64] = {};
};

} // namespace zarn::test
