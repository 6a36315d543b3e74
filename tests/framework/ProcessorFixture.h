/*
 * Test fixture whose start() sets the makeTestPlugIn factory before constructing, initializing,
 * preparing and activating a Processor. A test can rebuild the processor by calling start() again
 * with another factory. TearDown terminates and releases the processor, then restores the default
 * factory so that one test's override never reaches the next.
 */
#pragma once
// A Processor over a fake plug-in, initialized and activated as a host would.

#include "FakePlugIn.h"
#include "tests/support/HostDoubles.h"

#include "framework/Processor.h"

#include <gtest/gtest.h>

namespace zarn::test {

using Steinberg::Vst::Mesk2VST3::Processor;

class ProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override { start(); }
    void TearDown() override
    {
        if (processor != nullptr)
        {
            processor->terminate();
            processor->release();
        }
        makeTestPlugIn = makeDefaultFakePlugIn;
    }

    void start(CPlugIn* (*make)() = makeDefaultFakePlugIn, double sampleRate = 44100.0)
    {
        makeTestPlugIn = make;
        processor = new Processor;
        processor->initialize(nullptr);
        ProcessSetup setup{kRealtime, kSample32, 1024, sampleRate};
        processor->setupProcessing(setup);
        processor->setActive(true);
        // Clears the hook calls made during setup, so tests count only the calls they cause.
        if (plugIn() != nullptr)
            plugIn()->forget();
    }

    CFakePlugIn* plugIn() const { return static_cast<CFakePlugIn*>(processor->getPlugIn()); }

    Processor* processor = nullptr;
};

} // namespace zarn::test
