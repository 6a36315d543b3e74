#include <gtest/gtest.h>

#include "vst3/ModuleEntry.h"

using namespace Steinberg;

namespace {

int initCalls = 0;
int deinitCalls = 0;
bool initResult = true;

bool initHook()
{
    ++initCalls;
    return initResult;
}

bool deinitHook()
{
    ++deinitCalls;
    return true;
}

TEST(ModuleEntry, HooksRunOnOutermostEntryAndExitOnly)
{
    initCalls = deinitCalls = 0;
    int handle = 0;
    EXPECT_TRUE(enterModule(&handle, initHook));
    EXPECT_TRUE(enterModule(nullptr, initHook));
    EXPECT_EQ(getModuleHandle(), &handle);
    EXPECT_EQ(initCalls, 1);
    EXPECT_TRUE(exitModule(deinitHook));
    EXPECT_EQ(deinitCalls, 0);
    EXPECT_TRUE(exitModule(deinitHook));
    EXPECT_EQ(deinitCalls, 1);
    EXPECT_EQ(getModuleHandle(), nullptr);
    EXPECT_FALSE(exitModule(deinitHook));
    EXPECT_EQ(deinitCalls, 1);
}

TEST(ModuleEntry, FailedStartLeavesTheModuleClosed)
{
    initResult = false;
    EXPECT_FALSE(enterModule(nullptr, initHook));
    initResult = true;
    EXPECT_FALSE(exitModule(deinitHook));
    EXPECT_TRUE(enterModule(nullptr, initHook));
    EXPECT_TRUE(exitModule(deinitHook));
}

} // namespace
