/*
 * Loads the module afresh for each test from a path fixed at build time, then makes instances of
 * its audio processor class, either only created or also activated. SetUp must succeed first,
 * since newInstance dereferences module and its class.
 */
#pragma once
// Loads the built bundle through the host library, as a DAW would, for tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/hostlib/PluginInstance.h"
#include "tools/hostlib/PluginModule.h"

namespace zarn::host::test {

inline const std::string& bundlePath()
{
    // ZARN_BUNDLE_DIR comes from the build; the string is built once, on the first call.
    static const std::string path = ZARN_BUNDLE_DIR;
    return path;
}

class ModuleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        module = PluginModule::load(bundlePath(), error);
        ASSERT_TRUE(module) << error;
        ASSERT_TRUE(module->audioProcessorClass());
    }

    std::unique_ptr<PluginInstance> newInstance()
    {
        std::string error;
        // On failure the error is reported without stopping the test and null is returned, so
        // callers assert on the result.
        auto instance = PluginInstance::create(*module, *module->audioProcessorClass(), error);
        EXPECT_TRUE(instance) << error;
        return instance;
    }

    // A failed activation is reported, but the instance is still returned to the caller.
    std::unique_ptr<PluginInstance> activeInstance(double sampleRate = 44100.0, int32_t blockSize = 256)
    {
        auto instance = newInstance();
        std::string error;
        if (instance)
        {
            EXPECT_TRUE(instance->activate(sampleRate, blockSize, error)) << error;
        }
        return instance;
    }

    std::unique_ptr<PluginModule> module;
};

} // namespace zarn::host::test
