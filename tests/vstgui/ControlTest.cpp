#include "Harness.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using zarn::test::FrameFixture;
using zarn::test::RecordingListener;

TEST(KnobDrag, LinearClickWithoutMovementGivesOnlyBeginAndEnd)
{
    FrameFixture f;
    RecordingListener listener;
    auto* knob = new CAnimKnob(CRect(10, 10, 50, 50), &listener, 7, 10, 40, nullptr);
    f.frame->addView(knob);
    f.window.click(30, 30);
    EXPECT_EQ(listener.kinds(), "begin end");
    f.window.drag(30, 30, 30, 10);
    EXPECT_EQ(listener.events[2].what, "begin");
    EXPECT_EQ(listener.events.back().what, "end");
    EXPECT_NEAR(knob->getValue(), 20.f / 200.f, 1e-6);
}
