/*
 * Tests the module entry counter. Nested enterModule calls run the init hook only on the outermost
 * entry and keep the first handle. exitModule runs the deinit hook and the registered exit hooks
 * only when the count returns to zero, and an exit with nothing entered reports false. The hooks
 * count their calls in globals shared by all tests, and each test leaves entries and exits
 * balanced so the next one starts from a closed module.
 */
#include <gtest/gtest.h>

#include "vst3/ModuleEntry.h"

using namespace Steinberg;

namespace {

int initCalls = 0;
int deinitCalls = 0;
// FailedStartLeavesTheModuleClosed sets this to false to make the init hook fail, and must set it
// back to true before entering again.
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

int exitHookCalls = 0;
bool exitHook()
{
    ++exitHookCalls;
    return true;
}

TEST(ModuleEntry, ExitHooksRunOnceAtTheLastExit)
{
    exitHookCalls = deinitCalls = 0;
    EXPECT_TRUE(enterModule(nullptr, initHook));
    EXPECT_TRUE(enterModule(nullptr, initHook));
    runAtModuleExit(exitHook);
    runAtModuleExit(exitHook); // listed once
    EXPECT_TRUE(exitModule(deinitHook));
    EXPECT_EQ(exitHookCalls, 0);
    EXPECT_TRUE(exitModule(deinitHook));
    EXPECT_EQ(exitHookCalls, 1);
    EXPECT_EQ(deinitCalls, 1);
    // the list emptied: a later entry and exit runs only what was added again
    EXPECT_TRUE(enterModule(nullptr, initHook));
    EXPECT_TRUE(exitModule(deinitHook));
    EXPECT_EQ(exitHookCalls, 1);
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
